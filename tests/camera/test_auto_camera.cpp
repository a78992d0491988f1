// The automatic camera pass on a scripted dance to a song of known bars and
// sections: every cut on a downbeat, none two beats from another, and the
// figure's projected parts (or, in a close shot, their upper body's share)
// inside the frame's safe area.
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

// The points spanning a part's box cut at height `waist`, keeping the part
// above it: the box's corners above and where its edges cross (the box's
// eight corners in ForEachBodyCorner's order: bit 0 x, bit 1 y, bit 2 z).
template <class F>
void UpperCorners(const D3DXVECTOR3 (&c)[8], float waist, F&& point) {
    for (int i = 0; i < 8; ++i) {
        if (c[i].y >= waist) point(c[i]);
        for (int bit : {1, 2, 4}) {
            const int j = i ^ bit;
            if (j < i || (c[i].y >= waist) == (c[j].y >= waist)) continue;
            const float f = (waist - c[i].y) / (c[j].y - c[i].y);
            point(c[i] + (c[j] - c[i]) * f);
        }
    }
}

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

    int closeShots = 0;
    for (const unsigned variant : {0u, 1u, 7u}) {
        AutoCameraOptions options;
        options.variant = variant;
        std::vector<AutoShot> shots;
        const CameraTrack track = AutoCamera(music, boxes, kStep, options, &shots);
        ASSERT_FALSE(shots.empty()) << variant;
        EXPECT_FALSE(shots.front().close || shots.back().close)
            << "opening and closing wide, variant " << variant;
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

        // Every part's box, projected through the shot of each frame; in a
        // close shot, the part of it above the waist (half the figure's height).
        int64_t inside = 0, frames = 0;
        for (int64_t k = 0; k * kStep <= end; ++k, ++frames) {
            const double t = k * kStep;
            dancer.PoseAt(t);
            const CameraShot shot = ShotAt(track, t, {});
            D3DXMATRIX view, projection, both;
            ShotView(shot, &view);
            ShotProjection(shot, options.aspect, &projection);
            D3DXMatrixMultiply(&both, &view, &projection);
            bool close = false;
            for (const AutoShot& s : shots)
                if (t >= s.start && t < s.end) close = s.close;
            const float waist = (boxes[size_t(k)].lo.y + boxes[size_t(k)].hi.y) / 2;
            bool in = true;
            auto check = [&](const D3DXVECTOR3& c) {
                D3DXVECTOR3 seen, onScreen;
                D3DXVec3TransformCoord(&seen, &c, &view);
                D3DXVec3TransformCoord(&onScreen, &c, &both);
                in = in && seen.z > 1 && std::fabs(onScreen.x) <= 0.9f && std::fabs(onScreen.y) <= 0.9f;
            };
            D3DXVECTOR3 part[8];
            int n = 0;
            ForEachBodyCorner(dancer.root(), [&](const D3DXVECTOR3& c) {
                if (!close) return check(c);
                part[n++] = c;
                if (n < 8) return;
                n = 0;
                UpperCorners(part, waist, check);
            });
            inside += in;
        }
        for (const AutoShot& s : shots) closeShots += s.close;
        EXPECT_GE(double(inside), 0.99 * double(frames))
            << inside << " of " << frames << ", variant " << variant;
    }
    EXPECT_GT(closeShots, 0) << "the lively section has close shots";
}
