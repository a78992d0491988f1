// Playback through timing curves: a linear segment plays exactly the poses it
// always has, an eased one puts the part where its curve says, and a held one
// keeps the start pose until its last step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/segment_curves.h"
#include "playback/anime.h"
#include "tree_fixture.h"

namespace {

// The root and one part that turns 90° about Y from slot 0 to slot 1; its
// other slots hold turns and offsets of their own, so every segment moves.
struct Turn : FreshDocument {
    MOTIONOBJ* part;
    Turn() {
        part = AddChild(root(), "p");
        for (int n = 1; n < kSlotCount; ++n) {
            D3DXMatrixRotationYawPitchRoll(&part->mSlotRot[n], 0.3f * float(n), 0.1f * float(n % 5),
                                           -0.05f * float(n));
            part->vSlotOffset[n] = D3DXVECTOR3(float(n), 0.5f * float(n % 3), -float(n));
        }
        D3DXMatrixRotationY(&part->mSlotRot[1], float(M_PI / 2));
        part->vSlotOffset[1] = D3DXVECTOR3(0, 0, 0);
    }
    ~Turn() {
        ResetSegmentCurves();
        Btflg = 0;
    }
    // Playback as it stands once slot `from` is reached, heading for the next.
    void StartAt(int from, int to, int mode) {
        for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) {
            p->mRot = p->mSlotRot[from];
            p->vOffset = p->vSlotOffset[from];
        }
        Btflg = mode;
        Cha.StartNo = from;
        Cha.EndNo = to;
        Cha.Loop = 0;
        Cha.Playing = 1;
        Cha.PlayNo = from + 1;
        Cha.AnimeFrame = 0.0f;
        AnimeLoop(&Cha, Cha.pTop, Cha.pTop);
    }
    // The part's turn about Y in degrees.
    double Degrees() const { return std::atan2(part->mRot._31, part->mRot._33) * 180.0 / M_PI; }
};

}  // namespace

// With every segment linear the weight is the fraction itself: each step's
// quaternion and offset are the slerp and lerp at the playback's own float
// sums, bit for bit, overshoot of a segment's last step included.
TEST(PlaybackCurves, LinearSegmentsPlayTheFractionItselfBitForBit) {
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Turn t;
        for (int n = 0; n < kSlotCount; ++n) Cha.Speed[n] = 0.013f * float(n % 7 + 1);
        AnimeFramePlus = 0.07f;
        t.StartAt(2, 12, mode);
        float frame = 0.0f;
        int segment = 3, steps = 0;
        while (Cha.Playing == 1 && steps < 5000) {
            // The segment's ends as this step finds them.
            const D3DXMATRIX ms = t.part->mAnimStart, me = t.part->mAnimEnd;
            const D3DXVECTOR3 vs = t.part->vAnimStart, ve = t.part->vAnimEnd;
            frame += mode == 2 ? AnimeFramePlus : Cha.Speed[segment];
            Anime(&Cha);
            ++steps;
            if (Cha.Playing != 1) break;  // ended on the last slot's own pose
            D3DXQUATERNION qs, qe, q;
            D3DXVECTOR3 v;
            D3DXQuaternionRotationMatrix(&qs, &ms);
            D3DXQuaternionRotationMatrix(&qe, &me);
            D3DXQuaternionSlerp(&q, &qs, &qe, frame);
            D3DXVec3Lerp(&v, &vs, &ve, frame);
            ASSERT_EQ(std::memcmp(&q, &t.part->qNow, sizeof q), 0) << "step " << steps;
            ASSERT_EQ(std::memcmp(&v, &t.part->vOffset, sizeof v), 0) << "step " << steps;
            if (frame >= 1.0f) frame = 0.0f, ++segment;
        }
        EXPECT_EQ(segment, 12);
    }
}

// A part turning 90° about Y stands at 90° × y(s) on every step, y(s) the
// curve's weight at the step's fraction; at the middle of the segment the
// weights are those of the CSS curves.
TEST(PlaybackCurves, EachPresetTurnsThePartByItsWeight) {
    const struct {
        const char* curve;
        double half;  // weight at fraction 0.5
    } cases[] = {
        {"linear", 0.5}, {"in", 0.3154}, {"out", 0.6846}, {"in-out", 0.5}, {"bezier:0.2,1.6,0.4,1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve);
        Turn t;
        std::string why;
        ASSERT_TRUE(ParseCurveText(c.curve, &SegmentCurves[1], &why)) << why;
        AnimeFramePlus = 0.0625f;  // 16 steps, exact sums
        t.StartAt(0, 1, 2);
        for (int k = 1; k <= 16; ++k) {
            Anime(&Cha);
            if (Cha.Playing != 1) break;
            const float fraction = 0.0625f * float(k);
            EXPECT_NEAR(t.Degrees(), 90.0 * CurveWeight(SegmentCurves[1], fraction), 1e-3) << "step " << k;
            if (k == 8 && c.half >= 0) {
                EXPECT_NEAR(t.Degrees(), 90.0 * c.half, 0.01);
            }
        }
        EXPECT_NEAR(t.Degrees(), 90.0, 1e-3) << "the segment ends on the arriving pose";
    }
}

TEST(PlaybackCurves, HoldShowsTheStartPoseOnEveryStepButTheLast) {
    for (int mode : {2, 3}) {
        Turn t;
        SegmentCurves[1] = PresetCurve(CurveKind::Hold);
        AnimeFramePlus = 0.07f;  // 15 steps, the last overshooting to 1.05
        Cha.Speed[1] = 0.07f;
        t.StartAt(0, 2, mode);
        for (int k = 1; k < 15; ++k) {
            Anime(&Cha);
            ASSERT_EQ(Cha.PlayNo, 1);
            EXPECT_NEAR(t.Degrees(), 0.0, 1e-6) << "step " << k;
            EXPECT_EQ(t.part->vOffset, D3DXVECTOR3(0, 0, 0));
        }
        Anime(&Cha);
        EXPECT_EQ(Cha.PlayNo, 2) << "the 15th step ends the segment";
        EXPECT_NEAR(t.Degrees(), 90.0, 1e-4);
    }
}
