// Changing the segments' timing curves (see curve_commands.h).
#include "curve_commands.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "edits.h"
#include "model/segment_curves.h"
#include "ui/history.h"
#include "platform/win/translations.h"

namespace {

// The curves of slots from..to before and after a change.
class CurvesStep final : public UndoStep {
public:
    // before and after hold the same run of slots starting at from.
    CurvesStep(int from, std::vector<TimingCurve> before, std::vector<TimingCurve> after)
        : from_(from), before_(std::move(before)), after_(std::move(after)) {}
    void Undo() override { Put(before_); }
    void Redo() override { Put(after_); }
    size_t Bytes() const override {
        // The measure covers both vectors' capacity, not just their size.
        return sizeof *this + (before_.capacity() + after_.capacity()) * sizeof(TimingCurve);
    }

private:
    void Put(const std::vector<TimingCurve>& curves) {
        // The curves are written back starting at from_, one per slot.
        std::copy(curves.begin(), curves.end(), SegmentCurves + from_);
        ShowDocumentState();
    }
    int from_;
    std::vector<TimingCurve> before_, after_;
};

}  // namespace

void SetCurvesCommand(int from, int to, const TimingCurve& curve) {
    // Reversed ends are swapped before clamping: (12, -3) becomes (-3, 12), then (0, 12).
    if (from > to) std::swap(from, to);
    from = std::clamp(from, 0, kSlotCount - 1);
    to = std::clamp(to, 0, kSlotCount - 1);
    // If all slots already hold the curve, nothing changes and no step is recorded.
    if (std::all_of(SegmentCurves + from, SegmentCurves + to + 1,
                    [&](const TimingCurve& c) { return c == curve; }))
        return;
    // The old curves are copied before the fill so undo can put each slot's own curve back.
    std::vector<TimingCurve> before(SegmentCurves + from, SegmentCurves + to + 1);
    std::fill(SegmentCurves + from, SegmentCurves + to + 1, curve);
    std::vector<TimingCurve> after(SegmentCurves + from, SegmentCurves + to + 1);
    const QString text = from == to ? TrText("CurveCommands", "カーブ %1").arg(from)
                                    : TrText("CurveCommands", "カーブ %1～%2").arg(from).arg(to);
    RecordStep(text, std::make_unique<CurvesStep>(from, std::move(before), std::move(after)));
    // Refreshed after recording, because RecordStep does not redraw the pages.
    ShowDocumentState();
}
