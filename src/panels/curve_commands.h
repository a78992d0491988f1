// The timing curves of segments as the user changes them: one curve for a run
// of slots, as one undo step.
#pragma once

#include "platform/math/timing_curve.h"

// The segments that arrive at slots from..to (clamped to the slots, in either
// order) take `curve`. One undo step that puts back each slot's own curve; it
// marks the document changed. Nothing is recorded when every one of them has
// that curve already.
void SetCurvesCommand(int from, int to, const TimingCurve& curve);
