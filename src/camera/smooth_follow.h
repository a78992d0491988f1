// The smooth follow: a point that goes after a moving goal (the figure's body
// centre) through two critically damped springs in a row, the second
// following the first. Every pole of the pair sits at -w, so a goal that jumps
// and stays is reached without overshoot, within 1 % `settle` seconds later;
// and the camera's acceleration rises and falls smoothly where the goal's
// speed changes at once (a key pose), instead of jumping with it as one
// spring's would, which is what the eye sees as a jerk.
//
// Each step is the springs' exact motion over the step towards the goal held
// still, so neither a long step nor a short one makes them ring.
#pragma once

#include "platform/math/d3dx_math.h"

// The time the follow takes to come within 1 % of a sudden move, seconds.
constexpr double kSmoothSettleSeconds = 0.5;

class SmoothFollow {
public:
    explicit SmoothFollow(double settleSeconds = kSmoothSettleSeconds);
    // At rest at `at`.
    void Reset(const D3DXVECTOR3& at);
    // `seconds` further on towards `goal`; the first step after construction
    // or Reset() starts at rest on the goal. Returns the new position.
    D3DXVECTOR3 Step(const D3DXVECTOR3& goal, double seconds);
    D3DXVECTOR3 Position() const { return {float(x2_[0]), float(x2_[1]), float(x2_[2])}; }
    bool Started() const { return started_; }
    void Stop() { started_ = false; }

private:
    double omega_;
    bool started_ = false;
    // The first spring (x1, v1) and the second (x2, v2), per axis.
    double x1_[3] = {}, v1_[3] = {}, x2_[3] = {}, v2_[3] = {};
};
