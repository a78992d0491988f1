// The automatic camera pass on a scripted dance to a song of known bars and
// sections: every cut on a downbeat, none two beats from another, and the
// figure's projected parts inside the frame's safe area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "camera/auto_camera.h"
#include "camera/body_centre.h"
#include "demo_figure.h"

namespace {

constexpr double kStep = 0.017;

// The demo figure with boxes for its meshes, dancing 48 s: swaying in the
// first and last 16 s, travelling, bouncing and swinging its arms between.
struct Dancer : DemoFigure {
    Dancer() {
        for (int i = 1; i < kDemoCount; ++i) {
            const bool trunk = i == 1 || i == 11;
            const float r = trunk ? 0.5f : 0.15f;
            part[i]->BBox = {{r, trunk ? 1.0f : 0.1f, r}, {-r, trunk ? 0.0f : -0.6f, -r}};
            part[i]->BSphere = {{0, 0, 0}, r};
        }
    }
    void PoseAt(double t) {
        const bool lively = t >= 16 && t < 32;
        const double beat = t / 0.5;
        part[kWhole]->vOffset = lively ? D3DXVECTOR3(float(1.5 * std::sin(beat * 0.4)),
                                                     float(-0.25 * std::fabs(std::sin(beat * 3.14159))),
                                                     float(0.8 * std::cos(beat * 0.3)))
                                       : D3DXVECTOR3(float(0.1 * std::sin(beat)), 0, 0);
        const float swing = float((lively ? 1.4 : 0.3) * std::sin(beat * 1.5708));
        D3DXMatrixRotationX(&part[kRArm]->mRot, swing);
        D3DXMatrixRotationZ(&part[kLArm]->mRot, -swing);
        Trans(root(), root());
        Gousei(root(), root());
    }
};

}  // namespace

TEST(AutoCamera, CutsOnDownbeatsAndTheFigureInTheSafeArea) {
    Dancer dancer;
    const double end = 48;
    std::vector<FigureBox> boxes;
    for (int64_t k = 0; k * kStep <= end; ++k) {
        dancer.PoseAt(k * kStep);
        FigureBox box{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
        ForEachBodyCorner(dancer.root(), [&](const D3DXVECTOR3& c) {
            box.lo = {std::min(box.lo.x, c.x), std::min(box.lo.y, c.y), std::min(box.lo.z, c.z)};
            box.hi = {std::max(box.hi.x, c.x), std::max(box.hi.y, c.y), std::max(box.hi.z, c.z)};
        });
        boxes.push_back(box);
    }
    // 120 beats a minute, four a bar, the first downbeat 0.3 s in.
    AutoCameraMusic music;
    music.beat = 0.5;
    for (double t = 0.3; t < end; t += 2) music.downbeats.push_back(t);
    music.sections = {{0, 16.3}, {16.3, 32.3}, {32.3, 48}};

    for (const unsigned variant : {0u, 1u, 7u}) {
        AutoCameraOptions options;
        options.variant = variant;
        const CameraTrack track = AutoCamera(music, boxes, kStep, options);
        ASSERT_GE(track.keys.size(), 6u) << variant;
        EXPECT_EQ(track.keys[0].time, 0) << variant;

        // The cuts: every key after a cut, where the shot jumps.
        std::vector<double> cuts;
        for (size_t i = 1; i < track.keys.size(); ++i)
            if (track.keys[i - 1].cut) cuts.push_back(track.keys[i].time);
        ASSERT_GE(cuts.size(), 5u) << variant;
        for (const double t : cuts) {
            double nearest = 1e9;
            for (const double d : music.downbeats) nearest = std::min(nearest, std::fabs(d - t));
            EXPECT_LE(nearest, kStep) << "a cut at " << t << " s, variant " << variant;
        }
        cuts.insert(cuts.begin(), 0.0);
        for (size_t i = 1; i < cuts.size(); ++i)
            EXPECT_GE(cuts[i] - cuts[i - 1], 2 * music.beat - 1e-9) << cuts[i] << " s, variant " << variant;
        EXPECT_GE(end - cuts.back(), 2 * music.beat - 1e-9) << variant;

        // Every part's box, projected through the shot of each frame.
        int64_t inside = 0, frames = 0;
        for (int64_t k = 0; k * kStep <= end; ++k, ++frames) {
            dancer.PoseAt(k * kStep);
            const CameraShot shot = ShotAt(track, k * kStep, {});
            D3DXMATRIX view, projection, both;
            ShotView(shot, &view);
            ShotProjection(shot, options.aspect, &projection);
            D3DXMatrixMultiply(&both, &view, &projection);
            bool in = true;
            ForEachBodyCorner(dancer.root(), [&](const D3DXVECTOR3& c) {
                D3DXVECTOR3 seen, onScreen;
                D3DXVec3TransformCoord(&seen, &c, &view);
                D3DXVec3TransformCoord(&onScreen, &c, &both);
                in = in && seen.z > 1 && std::fabs(onScreen.x) <= 0.9f && std::fabs(onScreen.y) <= 0.9f;
            });
            inside += in;
        }
        EXPECT_GE(double(inside), 0.99 * double(frames))
            << inside << " of " << frames << ", variant " << variant;
    }
}
