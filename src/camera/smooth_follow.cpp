// The critically damped springs of the smooth follow (see smooth_follow.h).
#include "smooth_follow.h"

#include <cmath>

namespace {
// e^-u (1 + u + u²/2 + u³/6) = 0.01 at u = w t = 10.045: the remaining 1 %
// of a jump through both springs.
constexpr double kSettleOmegaTime = 10.0451;
}  // namespace

SmoothFollow::SmoothFollow(double settleSeconds)
    : omega_(kSettleOmegaTime / (settleSeconds > 1e-3 ? settleSeconds : 1e-3)) {}

void SmoothFollow::Reset(const D3DXVECTOR3& at) {
    const double p[3] = {at.x, at.y, at.z};
    for (int i = 0; i < 3; ++i) x1_[i] = x2_[i] = p[i], v1_[i] = v2_[i] = 0;
    started_ = true;
}

D3DXVECTOR3 SmoothFollow::Step(const D3DXVECTOR3& goal, double seconds) {
    if (!started_) {
        Reset(goal);
        return goal;
    }
    const double g[3] = {goal.x, goal.y, goal.z};
    const double t = seconds > 0 ? seconds : 0, w = omega_;
    const double decay = std::exp(-w * t);
    for (int i = 0; i < 3; ++i) {
        // Measured from the goal: y1 = (a + b t) e^-wt; y2 = z e^-wt with
        // z'' = w² (a + b t), so z = c + d t + w² (a t²/2 + b t³/6).
        const double a = x1_[i] - g[i], b = v1_[i] + w * a;
        const double c = x2_[i] - g[i], d = v2_[i] + w * c;
        const double z = c + d * t + w * w * (a * t * t / 2 + b * t * t * t / 6);
        const double dz = d + w * w * (a * t + b * t * t / 2);
        x1_[i] = g[i] + (a + b * t) * decay;
        v1_[i] = (b - w * (a + b * t)) * decay;
        x2_[i] = g[i] + z * decay;
        v2_[i] = (dz - w * z) * decay;
    }
    return Position();
}
