// The timing curve of every segment of the choreography being edited: entry n
// shapes the motion that arrives at slot n. All linear for a new document and
// for a .mod opened without its companion file.
#pragma once

#include "model/motion.h"
#include "platform/math/timing_curve.h"

extern TimingCurve SegmentCurves[kSlotCount];

// Every segment linear.
void ResetSegmentCurves();
// Whether any segment has a curve other than linear.
bool AnySegmentCurve();
