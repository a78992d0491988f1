// The body centre and the smooth follow of it: no overshoot, settled in its
// time, and far steadier than a camera fastened to the figure's root.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/body_centre.h"
#include "camera/smooth_follow.h"
#include "demo_figure.h"

namespace {

constexpr double kFrame = 0.017;  // the editor's frame

// The demo figure with spheres for sizes: a big trunk, a head, thin limbs.
struct SizedFigure : DemoFigure {
    SizedFigure() {
        for (int i = 0; i < kDemoCount; ++i) {
            const bool trunk = i == 1 || i == 11;
            part[i]->BSphere = {{0, trunk ? 0.5f : -0.3f, 0}, trunk ? 0.6f : i == kFace ? 0.3f : 0.12f};
            part[i]->BBox = {{0.1f, 0.1f, 0.1f}, {-0.1f, -0.1f, -0.1f}};
        }
        part[0]->BSphere.fRadius = 0;  // the root has no mesh
        Pose();
    }
    void Pose() {
        Trans(root(), root());
        Gousei(root(), root());
    }
};

float Lerp(float a, float b, double w) { return float(a + (b - a) * w); }

}  // namespace

// The centre weighs the parts by their volume: a hand moved a metre (with the
// part it carries) moves it by their share, the whole figure moved moves it
// as much.
TEST(BodyCentre, PartsWeighedByTheirSize) {
    SizedFigure f;
    const D3DXVECTOR3 still = BodyCentre(f.root());
    double total = 0;
    for (MOTIONOBJ* p : f.part) total += std::pow(double(p->BSphere.fRadius), 3);
    const double handShare = 2 * std::pow(0.12, 3) / total;
    f.part[kRHand]->vOffset.x += 1;
    f.Pose();
    EXPECT_NEAR(BodyCentre(f.root()).x - still.x, handShare, 1e-5);
    f.part[kRHand]->vOffset.x -= 1;
    f.part[kWhole]->vOffset = {2, 0, -1};
    f.Pose();
    const D3DXVECTOR3 moved = BodyCentre(f.root());
    EXPECT_NEAR(moved.x - still.x, 2, 1e-5);
    EXPECT_NEAR(moved.z - still.z, -1, 1e-5);
}

// A scripted dance whose figure moves 2 m along x, at once or in 0.1 s: the
// follow never passes the new place nor turns back, and has come within 1 %
// of it the set time after the move ended, whatever the frame length.
TEST(SmoothFollow, NoOvershootAndSettledInItsTime) {
    const struct {
        double frame, moveSeconds, settle;
    } cases[] = {{kFrame, 0, kSmoothSettleSeconds},
                 {kFrame, 0.1, kSmoothSettleSeconds},
                 {1.0 / 60, 0, 1.0},
                 {0.1, 0.3, kSmoothSettleSeconds}};
    for (const auto& c : cases) {
        SizedFigure f;
        SmoothFollow follow(c.settle);
        const D3DXVECTOR3 start = follow.Step(BodyCentre(f.root()), c.frame);
        double last = start.x, time = 0, settledAt = -1;
        const double moveAt = 0.5;
        for (int frame = 1; time < 4; ++frame) {
            time = frame * c.frame;
            const double w = c.moveSeconds > 0 ? std::clamp((time - moveAt) / c.moveSeconds, 0.0, 1.0)
                                               : double(time >= moveAt);
            f.part[kWhole]->vOffset.x = float(2 * w);
            f.Pose();
            const D3DXVECTOR3 at = follow.Step(BodyCentre(f.root()), c.frame);
            const double gone = at.x - start.x;
            EXPECT_LE(gone, 2 + 1e-5) << "overshoot at " << time << " s, frame " << c.frame;
            EXPECT_GE(at.x, last - 1e-6) << "turned back at " << time << " s";
            last = at.x;
            if (std::fabs(gone - 2) > 0.02)
                settledAt = -1;
            else if (settledAt < 0)
                settledAt = time;
        }
        ASSERT_GE(settledAt, 0) << c.frame;
        EXPECT_LE(settledAt - (moveAt + c.moveSeconds), c.settle + c.frame + 1e-9) << c.frame;
        // ... and not much sooner: the set time is what the springs take.
        EXPECT_GE(settledAt - (moveAt + c.moveSeconds), 0.6 * c.settle) << c.frame;
    }
}

// A dance of key poses half a second apart (the figure stepping side to side
// and bobbing, its arms swinging): the largest second difference of the
// camera's position, frame to frame, is at most a tenth of a camera fastened
// to the root part.
TEST(SmoothFollow, ATenthOfTheJerksOfFollowingTheRoot) {
    SizedFigure f;
    const D3DXVECTOR3 offset(0, 2, -8);  // where both cameras sit from what they follow
    const D3DXVECTOR3 root[] = {{0, 0, 0},         {0.6f, -0.2f, 0}, {0, 0, 0.3f},
                                {-0.6f, -0.3f, 0}, {0, 0, 0},        {1.5f, -0.1f, 0.5f},
                                {1.5f, 0, 0.5f},   {0.2f, -0.2f, 0}, {0, 0, 0}};
    const float arm[] = {0, 1.2f, -0.8f, 1.5f, -1.2f, 0.4f, 1.0f, -0.5f, 0};
    const int perKey = 29;  // 0.493 s a pose
    SmoothFollow follow;
    std::vector<D3DXVECTOR3> plain, smooth;
    for (int frame = 0; frame <= perKey * 8; ++frame) {
        const int k = std::min(frame / perKey, 7);
        const double w = double(frame - k * perKey) / perKey;
        f.part[kWhole]->vOffset = {Lerp(root[k].x, root[k + 1].x, w), Lerp(root[k].y, root[k + 1].y, w),
                                   Lerp(root[k].z, root[k + 1].z, w)};
        D3DXMatrixRotationX(&f.part[kRArm]->mRot, Lerp(arm[k], arm[k + 1], w));
        D3DXMatrixRotationX(&f.part[kLArm]->mRot, -Lerp(arm[k], arm[k + 1], w));
        f.Pose();
        plain.push_back(f.part[kWhole]->vWorldPos + offset);
        smooth.push_back(follow.Step(BodyCentre(f.root()), kFrame) + offset);
    }
    auto jerk = [](const std::vector<D3DXVECTOR3>& path) {
        double most = 0;
        for (size_t i = 2; i < path.size(); ++i) {
            const D3DXVECTOR3 d = path[i] - path[i - 1] * 2.0f + path[i - 2];
            most = std::max(most, double(D3DXVec3Length(&d)));
        }
        return most;
    };
    ASSERT_GT(jerk(plain), 0.01);
    EXPECT_LE(jerk(smooth), jerk(plain) / 10) << jerk(smooth) << " against " << jerk(plain);
}
