// Posing a dancer: the pose at a step equals playback's frame bit for bit,
// the mirror is the mirror paste, the placement turns and moves the figure,
// delays count whole steps, and formations keep the dancers' order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "demo_figure.h"
#include "model/pose_tools.h"
#include "model/segment_curves.h"
#include "playback/anime.h"
#include "stage/formation.h"
#include "stage/stage_pose.h"

namespace {

// Slots 0..4 of the demo figure hold turned arms and a moving body.
void Choreograph(DemoFigure* f) {
    // Each slot gets its own arm turns, body offset and speed, so every pair of slots differs and
    // any error in blending between them shows.
    for (int n = 0; n < 5; ++n) {
        f->part[kRArm]->mSlotRot[n] = AnglesToRotation(0, 0, 30.0f * float(n));
        f->part[kLArm]->mSlotRot[n] = AnglesToRotation(10.0f * float(n), 0, -5.0f * float(n));
        f->part[kWhole]->vSlotOffset[n] = D3DXVECTOR3(0.1f * float(n), 0, -0.3f * float(n));
        Cha.Speed[n] = 0.05f + 0.03f * float(n);
    }
}

}  // namespace

// The reference frames come from playback's own Anime run step by step on Cha; PoseAtStep on a
// copy must then match frame k bit for bit (memcmp, no tolerance), with k held to 0..total.
TEST(StagePose, EveryStepIsPlaybacksFrame) {
    TimingCurve curves[kSlotCount] = {};
    ASSERT_TRUE(ParseCurveText("in-out", &curves[2], nullptr));
    // A control point with y 1.6 carries the blend past its target before it settles, which tests
    // values outside 0..1.
    ASSERT_TRUE(ParseCurveText("bezier:0.2,1.6,0.4,1", &curves[3], nullptr));  // overshoots
    const struct {
        DanceTiming timing;
    } cases[] = {{{0, 4, true, 0}}, {{1, 4, false, 0.07f}}, {{0, 2, false, 0.011f}}};
    for (const auto& c : cases) {
        const DanceTiming& t = c.timing;
        DemoFigure played;
        Choreograph(&played);
        // Playback reads the global SegmentCurves, so the test curves are copied in before the
        // reference run and cleared again before PoseAtStep.
        std::copy(curves, curves + kSlotCount, SegmentCurves);
        // The video's playback: slot `from`'s pose, then one Anime a frame, the
        // pass ending on the last slot's own pose.
        for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) {
            p->mRot = p->mSlotRot[t.from];
            p->vOffset = p->vSlotOffset[t.from];
        }
        Btflg = t.perSlot ? 3 : 2;
        AnimeFramePlus = t.common;
        // Playback begins heading from slot `from` toward the next slot, at frame 0 of that move.
        Cha.StartNo = t.from, Cha.EndNo = t.to, Cha.Loop = 1, Cha.Playing = 1;
        Cha.PlayNo = t.from + 1, Cha.AnimeFrame = 0;
        AnimeLoop(&Cha, Cha.pTop, Cha.pTop);

        _MOTIONDATA posed = Cha;  // the same tree, posed apart below
        const int64_t total = DanceSteps(Cha, t);
        ASSERT_GT(total, 0);
        std::vector<std::vector<std::pair<D3DXMATRIX, D3DXVECTOR3>>> frames;
        // frames[k] is the pose after k calls to Anime, with frames[0] being slot `from`'s own
        // pose.
        for (int64_t k = 0; k <= total; ++k) {
            if (k > 0) {
                const int32_t before = Cha.PlayNo;
                Anime(&Cha);
                // When PlayNo leaves EndNo the pass is over; setting slot `to`'s own pose makes
                // the last frame equal that slot exactly, as the video's playback does.
                if (before == Cha.EndNo && Cha.PlayNo != before)
                    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) {
                        p->mRot = p->mSlotRot[t.to];
                        p->vOffset = p->vSlotOffset[t.to];
                    }
            }
            frames.emplace_back();
            for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop))
                frames.back().push_back({p->mRot, p->vOffset});
        }
        // After total steps PlayNo has come back to `from`, which shows DanceSteps counts exactly
        // one pass.
        EXPECT_EQ(Cha.PlayNo, t.from) << "the pass ended on the last frame";
        std::fill(SegmentCurves, SegmentCurves + kSlotCount, TimingCurve{});  // PoseAtStep takes its own
        // k runs three steps past each end: before 0 the pose must hold at frame 0 and after total
        // at the last frame.
        for (int64_t k = -3; k <= total + 3; ++k) {
            PoseAtStep(&posed, curves, t, k);
            const auto& want = frames[size_t(std::clamp<int64_t>(k, 0, total))];
            size_t i = 0;
            for (MOTIONOBJ* p = posed.pTop; p; p = NextInWalk(p, posed.pTop), ++i) {
                ASSERT_EQ(std::memcmp(&p->mRot, &want[i].first, sizeof(D3DXMATRIX)), 0)
                    << "from " << t.from << " step " << k << " part " << i;
                ASSERT_EQ(std::memcmp(&p->vOffset, &want[i].second, sizeof(D3DXVECTOR3)), 0)
                    << "from " << t.from << " step " << k << " part " << i;
            }
        }
        // Btflg is global; resetting it keeps a later case or test from inheriting this playback
        // mode.
        Btflg = 0;
    }
}

// MirrorPose swaps the sides: each arm gets the mirrored rotation of the other arm, the body's
// offset flips its x, and mirroring twice gives back the same bits.
TEST(StagePose, TheMirrorRaisesTheOtherArm) {
    DemoFigure f;
    f.part[kRArm]->mRot = AnglesToRotation(0, 0, 80);
    f.part[kLArm]->mRot = AnglesToRotation(20, 0, 0);
    f.part[kWhole]->vOffset = D3DXVECTOR3(0.5f, 0, 1);
    const D3DXMATRIX right = f.part[kRArm]->mRot, left = f.part[kLArm]->mRot;
    MirrorPose(f.root());
    const D3DXMATRIX wantLeft = MirrorRotation(right), wantRight = MirrorRotation(left);
    EXPECT_EQ(std::memcmp(&f.part[kLArm]->mRot, &wantLeft, sizeof wantLeft), 0);
    EXPECT_EQ(std::memcmp(&f.part[kRArm]->mRot, &wantRight, sizeof wantRight), 0);
    EXPECT_EQ(f.part[kWhole]->vOffset, D3DXVECTOR3(-0.5f, 0, 1));
    // Twice is the pose itself.
    MirrorPose(f.root());
    EXPECT_EQ(std::memcmp(&f.part[kRArm]->mRot, &right, sizeof right), 0);
}

// The figure is turned about the vertical axis by facing and then moved by (x, z): facing 90 turns
// local (0,1,1) into (1,1,0), and facing 180 at (5,5) turns (1,0,0) into (-1,0,0) and moves it to
// (4,0,5). vWorldPos and the world matrix's translation row must agree.
TEST(StagePose, PlacementTurnsAboutTheVerticalThenMoves) {
    const struct {
        double x, z, facing;
        D3DXVECTOR3 local, world;
    } cases[] = {
        {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
        {2, -1, 0, {1, 2, 3}, {3, 2, 2}},
        {0, 0, 90, {0, 1, 1}, {1, 1, 0}},
        {5, 5, 180, {1, 0, 0}, {4, 0, 5}},
    };
    for (const auto& c : cases) {
        StageDancer d;
        d.x = c.x, d.z = c.z, d.facing = c.facing;
        DemoFigure f;
        f.part[kRHand]->vOffset = c.local;  // the hand alone, its parents at the origin
        for (int i = 0; i < kDemoCount; ++i)
            if (i != kRHand) f.part[i]->vOffset = D3DXVECTOR3(0, 0, 0);
        Trans(f.root(), f.root());
        Gousei(f.root(), f.root());
        PlaceFigure(f.root(), DancerPlacement(d));
        const D3DXVECTOR3 pos = f.part[kRHand]->vWorldPos;
        const D3DXVECTOR3 fromMatrix(f.part[kRHand]->mWorld._41, f.part[kRHand]->mWorld._42,
                                     f.part[kRHand]->mWorld._43);
        for (const D3DXVECTOR3& got : {pos, fromMatrix}) {
            EXPECT_NEAR(got.x, c.world.x, 1e-5) << c.facing;
            EXPECT_NEAR(got.y, c.world.y, 1e-5) << c.facing;
            EXPECT_NEAR(got.z, c.world.z, 1e-5) << c.facing;
        }
    }
}

TEST(StagePose, DelaysCountTheNearestWholeStep) {
    StageDancer d;
    d.delayBeats = 2;
    d.delaySeconds = 0.017 * 3;
    // At 120 bpm, 2 beats are 1 s, or 58.8 steps; 0.051 s adds 3.0, so the total of 61.8 rounds to
    // 62. Rounding is done once on the total, not on each part.
    EXPECT_EQ(DelaySteps(DancerDelaySeconds(d, 120.0)), 59 + 3);  // 2 beats = 1 s = 58.8 steps
    EXPECT_EQ(DelaySteps(DancerDelaySeconds(d, std::nullopt)), 3);
    EXPECT_EQ(DelaySteps(0.0), 0);
}

// Places are spaced `spacing` apart and centred on x = 0: for five dancers TwoLines puts three in
// front at z 1 and two behind, shifted half a spacing, and Grid fills rows of three from the
// front; one dancer stands at the origin and zero gives none.
TEST(StagePose, FormationsKeepTheOrderAndTheSpacing) {
    const struct {
        Formation f;
        size_t count;
        std::vector<FloorPlace> want;  // empty: only the neighbour checks
    } cases[] = {
        {Formation::Line, 3, {{-2, 0}, {0, 0}, {2, 0}}},
        {Formation::TwoLines, 5, {{-2, 1}, {0, 1}, {2, 1}, {-1, -1}, {1, -1}}},
        {Formation::V, 4, {}},
        {Formation::Circle, 6, {}},
        {Formation::Grid, 5, {{-2, 1}, {0, 1}, {2, 1}, {-2, -1}, {0, -1}}},
        {Formation::Line, 1, {{0, 0}}},
        {Formation::Circle, 1, {{0, 0}}},
        {Formation::V, 0, {}},
    };
    for (const auto& c : cases) {
        const std::vector<FloorPlace> got = FormationPlaces(c.f, c.count, 2.0);
        ASSERT_EQ(got.size(), c.count) << int(c.f);
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.want[i].x, 1e-9) << int(c.f) << " dancer " << i;
            EXPECT_NEAR(got[i].z, c.want[i].z, 1e-9) << int(c.f) << " dancer " << i;
        }
    }
    // A V: the first at the point in front, each arm's dancers `spacing` apart, mirrored.
    const std::vector<FloorPlace> v = FormationPlaces(Formation::V, 5, 2.0);
    // The first dancer is foremost; v[1] and v[3] are neighbours on one arm and v[1] mirrors v[2]
    // across x = 0, so the dancers after the first alternate between the arms.
    for (size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i].z, v[0].z + 1e-9);
    EXPECT_NEAR(std::hypot(v[3].x - v[1].x, v[3].z - v[1].z), 2.0, 1e-9);
    EXPECT_NEAR(std::hypot(v[1].x - v[0].x, v[1].z - v[0].z), 2.0, 1e-9);
    EXPECT_NEAR(v[1].x, -v[2].x, 1e-9);
    // A circle: neighbours `spacing` apart, the first in front.
    const std::vector<FloorPlace> ring = FormationPlaces(Formation::Circle, 6, 2.0);
    for (size_t i = 0; i < ring.size(); ++i) {
        const FloorPlace& a = ring[i];
        // The modulo wraps to the first dancer, so the last and first are checked as neighbours
        // too.
        const FloorPlace& b = ring[(i + 1) % ring.size()];
        EXPECT_NEAR(std::hypot(a.x - b.x, a.z - b.z), 2.0, 1e-9);
    }
    EXPECT_NEAR(ring[0].x, 0, 1e-9);
    EXPECT_GT(ring[0].z, 0);

    // ArrangeStage moves the dancers but leaves their other fields alone: with spacing 1.5 a line
    // of three stands at x -1.5, 0 and 1.5, while facing 45 and mirror stay as set.
    Stage s;
    s.dancers.resize(3);
    s.dancers[1].facing = 45, s.dancers[1].mirror = true;
    ArrangeStage(&s, Formation::Line, 1.5);
    EXPECT_EQ(s.dancers[0].x, -1.5);
    EXPECT_EQ(s.dancers[2].x, 1.5);
    EXPECT_EQ(s.dancers[1].facing, 45);
    EXPECT_TRUE(s.dancers[1].mirror);
}
