// The document's segment curves (see segment_curves.h).
#include "segment_curves.h"

TimingCurve SegmentCurves[kSlotCount];

void ResetSegmentCurves() {
    for (TimingCurve& c : SegmentCurves) c = TimingCurve{};
}

bool AnySegmentCurve() {
    // Stops at the first entry that is not linear, so true needs only one curved segment.
    for (const TimingCurve& c : SegmentCurves)
        if (!c.IsLinear()) return true;
    // Reached only when all kSlotCount entries are linear.
    return false;
}
