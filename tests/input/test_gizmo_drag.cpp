// Rings, arrows and reach in the view, driven through the drag step with the
// cursor placed by the test, under an oblique camera like the editor's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "input/gizmo_drag.h"
#include "input/input.h"
#include "input/reach_drag.h"
#include "model/tree_fixture.h"
#include "model/two_bone_ik.h"
#include "render/gizmo.h"

namespace {

constexpr float kDeg = D3DX_PI / 180.0f;

// Compares bit for bit with no tolerance, so it holds only for a matrix left untouched or written
// back with identical bits, which is what the "unchanged" checks need.
bool Same(const D3DXMATRIX& a, const D3DXMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// root - body - shoulder - arm - hand, the arm with two children; the camera
// looks at the arm from above, front and side.
class ViewDrag : public ::testing::Test {
protected:
    // Each level gets its own offset and a turn about a different axis, so the arm's axes end up
    // oblique in the world and no ring or arrow lines up with the screen.
    void SetUp() override {
        body = AddChild(doc.root(), "body");
        shoulder = AddChild(body, "shoulder");
        arm = AddChild(shoulder, "arm");
        hand = AddChild(arm, "hand");
        thumb = AddChild(arm, "thumb");
        body->vOffset = {0, 1, 0};
        D3DXMatrixRotationY(&body->mRot, 0.4f);
        shoulder->vOffset = {0.5f, 0.6f, 0};
        D3DXMatrixRotationZ(&shoulder->mRot, 0.3f);
        arm->vOffset = {0.9f, -0.2f, 0};
        D3DXMatrixRotationX(&arm->mRot, 0.2f);
        hand->vOffset = {0.2f, -1.2f, 0.1f};
        thumb->vOffset = {0.1f, -0.8f, 0.2f};
        // Compose must follow any change to offsets or rotations, since Origin, BuildGizmo and the
        // later checks read mWorld and the world positions it fills.
        Compose();
        ViewWidth = kViewWidth, ViewHeight = kViewHeight;
        const D3DXVECTOR3 eye(-6, 5, -7), at(0, 1, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&mView, &eye, &at, &up);
        // The vertical opening is 60 degrees (pi/3), which the arrow test relies on when it takes
        // tan(30 degrees) for the pixel size.
        D3DXMatrixPerspectiveFovLH(&mProj, 1.0471975803375244f, ViewAspect(), 1.0f, 2000.0f);
        // Rotate mode, gizmo shown, drag axis 1 and NoChildflg 0; the flags and pGet are globals,
        // so each test sets what it needs on top of these.
        Modeflg = 0, Zikuflg = 1, NoChildflg = 0, Gizmoflg = 1, Lineflg = 1, Markflg = 1;
        pGet = arm;
    }
    // Releasing here ends any gizmo or reach drag that a failed ASSERT left held, so it cannot
    // leak into the next test.
    void TearDown() override {
        POINT ignored;
        GizmoRelease(&ignored);
        ReachRelease();
    }
    void Compose() {
        Trans(doc.root(), doc.root());
        Gousei(doc.root(), doc.root());
    }
    // Projects with the same view, projection and viewport the gizmo code uses, so the test's
    // pixels and the hit tests agree; s.z is depth and is not used.
    static D3DXVECTOR3 Screen(const D3DXVECTOR3& w) {
        const GizmoView v = CurrentGizmoView();
        D3DXVECTOR3 s;
        D3DXVec3Project(&s, &w, &v.viewport, &v.proj, &v.view, nullptr);
        return s;
    }
    // The translation row of the world matrix: the part's origin in the world.
    static D3DXVECTOR3 Origin(const MOTIONOBJ* p) { return {p->mWorld._41, p->mWorld._42, p->mWorld._43}; }
    // The drag step with the cursor at (x, y), as the frame runs it.
    static void StepTo(float x, float y) {
        // The cursor is rounded to whole pixels as a real cursor would be, so expectations
        // elsewhere round the same sums with lround.
        checkpt = {int(std::lround(x)), int(std::lround(y))};
        UpdateProc(&Cha);
    }

    FreshDocument doc;
    MOTIONOBJ *body, *shoulder, *arm, *hand, *thumb;
};

// The turn R of a part whose rotation went from r0 to r1 = R r0.
D3DXMATRIX TurnBetween(const D3DXMATRIX& r0, const D3DXMATRIX& r1) {
    D3DXMATRIX inv;
    D3DXMatrixInverse(&inv, nullptr, &r0);
    // Since r1 = R r0 in D3DX's row-vector order, multiplying r1 by r0's inverse on the right
    // leaves R; with an identity r0, R is r1 itself.
    return r1 * inv;
}

TEST_F(ViewDrag, AQuarterSweepAroundARingTurnsAQuarterAboutItsAxisAndTheHandLeadsIt) {
    // Three rings, each with children turning along and kept, for six runs; each run puts the
    // rotations back at its end.
    for (int axis = 0; axis < 3; ++axis) {
        for (int32_t keep : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "axis " << axis << " children kept " << keep);
            const D3DXMATRIX rot0 = arm->mRot, hand0 = hand->mRot, thumb0 = thumb->mRot;
            NoChildflg = keep;
            const Gizmo g = BuildGizmo(arm, kGizmoRings, CurrentGizmoView());
            ASSERT_EQ(g.kind, kGizmoRings);
            // A point of the ring, clear of the other rings, where the ring is seen most openly.
            const D3DXVECTOR3 c = Screen(g.origin);
            D3DXVECTOR3 press{};
            float widest = 0;
            // widest starts at 0, so the first segment that hits only this ring and no marker is
            // taken, and then any farther one replaces it.
            for (int k = 0; k < kRingSegments; ++k) {
                const D3DXVECTOR3 s = Screen(RingPoint(g, axis, k));
                if (GizmoHandleAt(g, CurrentGizmoView(), s.x, s.y) != axis || MarkerNear(s.x, s.y)) continue;
                if (std::hypot(s.x - c.x, s.y - c.y) > widest)
                    press = s, widest = std::hypot(s.x - c.x, s.y - c.y);
            }
            ASSERT_TRUE(GizmoPress(int(std::lround(press.x)), int(std::lround(press.y))));
            // A quarter turn clockwise on the screen, in uneven steps.
            const float r = std::hypot(press.x - c.x, press.y - c.y),
                        a0 = std::atan2(press.y - c.y, press.x - c.x);
            // The steps are uneven and include tiny ones (20 to 21, 89 to 90), so the turn must
            // follow the cursor's angle, not the step count; screen y grows downwards, so rising
            // angles sweep clockwise.
            for (float done : {0.0f, 3.0f, 20.0f, 21.0f, 55.0f, 89.0f, 90.0f})
                StepTo(c.x + r * std::cos(a0 + done * kDeg), c.y + r * std::sin(a0 + done * kDeg));
            POINT click;
            // GizmoRelease returns true only for a click, so after a 90-degree drag it must be
            // false.
            EXPECT_FALSE(GizmoRelease(&click)) << "a drag is no click";
            EXPECT_EQ(Zikuflg, axis + 1) << "the axis taken becomes the drag axis";

            const D3DXMATRIX turn = TurnBetween(rot0, arm->mRot);
            // A unit vector along the ring's axis must come out of the turn unchanged if the turn
            // is about that axis.
            D3DXVECTOR3 unit(0, 0, 0), turned;
            (&unit.x)[axis] = 1;
            D3DXVec3TransformNormal(&turned, &unit, &turn);
            const D3DXVECTOR3 off = turned - unit;
            EXPECT_NEAR(D3DXVec3Length(&off), 0, 1e-4f) << "about the ring's own axis";
            // For a rotation by theta the trace is 1 + 2 cos theta; a quarter turn gives trace 1,
            // cosine 0 and 90 degrees. The clamp keeps acos defined when rounding pushes the value
            // past 1.
            const float cosine = (turn._11 + turn._22 + turn._33 - 1) / 2;
            EXPECT_NEAR(std::acos(std::clamp(cosine, -1.0f, 1.0f)) / kDeg, 90, 2);
            // The ring's point under the press went the way the hand went.
            D3DXVECTOR3 under = RingPoint(g, axis, 0);
            // Starting from segment 0, keeps the ring point whose projection lies nearest the
            // pressed pixel.
            for (int k = 1; k < kRingSegments; ++k) {
                const D3DXVECTOR3 s = Screen(RingPoint(g, axis, k)), best = Screen(under);
                if (std::hypot(s.x - press.x, s.y - press.y) < std::hypot(best.x - press.x, best.y - press.y))
                    under = RingPoint(g, axis, k);
            }
            // world0 is read before Compose, while mWorld still holds the pose from before the
            // drag; dropping the translation leaves only the orientation.
            D3DXMATRIX world0 = arm->mWorld, inverse0;
            world0._41 = world0._42 = world0._43 = 0;
            D3DXMatrixInverse(&inverse0, nullptr, &world0);
            Compose();
            D3DXMATRIX world1 = arm->mWorld;
            world1._41 = world1._42 = world1._43 = 0;
            // carry takes a direction in the old world orientation to the new one, so it moves the
            // ring point as the part moved it.
            const D3DXMATRIX carry = inverse0 * world1;
            D3DXVECTOR3 rel = under - g.origin, carried;
            D3DXVec3TransformNormal(&carried, &rel, &carry);
            const D3DXVECTOR3 s1 = Screen(g.origin + carried);
            float swept = std::atan2(s1.y - c.y, s1.x - c.x) - a0;
            // atan2 differences can jump by a full turn; folding into -pi..pi turns, say, -350
            // degrees into +10.
            if (swept < -D3DX_PI) swept += 2 * D3DX_PI;
            if (swept > D3DX_PI) swept -= 2 * D3DX_PI;
            EXPECT_GT(swept / kDeg, 30) << "the ring turns the way the cursor sweeps";
            // Children turn with the part, or keep their world orientation.
            EXPECT_EQ(Same(hand->mRot, hand0) && Same(thumb->mRot, thumb0), keep == 0);
            arm->mRot = rot0, hand->mRot = hand0, thumb->mRot = thumb0;
            Compose();
        }
    }
}

TEST_F(ViewDrag, AnArrowMovesAlongItsParentsAxisByTheTravelAlongItOnTheScreen) {
    // Move mode, so the gizmo shows arrows and a drag changes vOffset.
    Modeflg = 1;
    struct Case {
        int axis;
        float dx, dy;  // the cursor's travel, pixels
    } cases[] = {{0, 40, 0}, {0, -25, 30}, {1, 0, -60}, {1, 33, 12}, {2, -50, -5}, {2, 7, 45}};
    // The length of a pixel at the arm's depth, from the camera's opening (60 degrees over the height).
    D3DXVECTOR3 inView;
    const D3DXVECTOR3 o = Origin(arm);
    D3DXVec3TransformCoord(&inView, &o, &mView);
    // The view's height at depth z is 2 z tan(30 degrees); e.g. at depth 10 over 600 pixels a
    // pixel is about 0.019 units. o is taken once, and each case restores the offset, so it stays
    // the arm's origin.
    const float unitsPerPixel = 2 * inView.z * std::tan(30 * kDeg) / float(ViewHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "axis " << c.axis << " by " << c.dx << "," << c.dy);
        const D3DXVECTOR3 offset0 = arm->vOffset, world0 = Origin(arm);
        const D3DXMATRIX rot0 = arm->mRot;
        // Two thirds along the arrow on the screen.
        const D3DXVECTOR3 foot = Screen(Origin(arm));
        // Row c.axis of the shoulder's world matrix: the parent's axis in the world, along which
        // the arm's offset moves.
        D3DXVECTOR3 axisWorld(shoulder->mWorld.m[c.axis][0], shoulder->mWorld.m[c.axis][1],
                              shoulder->mWorld.m[c.axis][2]);
        // A world length of kArrowPixels pixels at the arm's depth along the axis; its projection
        // gives the arrow's direction on the screen.
        const D3DXVECTOR3 tip = Screen(o + axisWorld * (kArrowPixels * unitsPerPixel));
        const float px = foot.x + (tip.x - foot.x) * 0.66f, py = foot.y + (tip.y - foot.y) * 0.66f;
        ASSERT_TRUE(GizmoPress(int(std::lround(px)), int(std::lround(py))));
        // Only the end point is checked, so the move must follow the total travel from the press,
        // not the sum of the steps.
        StepTo(px + c.dx * 0.5f, py + c.dy * 0.5f);
        StepTo(px + c.dx, py + c.dy);
        POINT click;
        EXPECT_FALSE(GizmoRelease(&click));
        EXPECT_EQ(Zikuflg, c.axis + 1);
        const float len = std::hypot(tip.x - foot.x, tip.y - foot.y);
        // The travel between the rounded press and end pixels, projected onto the arrow's unit
        // screen direction; e.g. 40 pixels right along an arrow pointing right gives 40.
        const float along = (std::lround(px + c.dx) - std::lround(px)) * (tip.x - foot.x) / len +
                            (std::lround(py + c.dy) - std::lround(py)) * (tip.y - foot.y) / len;
        // Only the dragged axis's component of vOffset changes, by that travel times the pixel
        // size; the other two stay put.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((&arm->vOffset.x)[k] - (&offset0.x)[k], k == c.axis ? along * unitsPerPixel : 0,
                        1e-4f);
        EXPECT_TRUE(Same(arm->mRot, rot0));
        Compose();
        D3DXVECTOR3 moved = Origin(arm) - world0, across;
        // A zero cross product means the origin moved parallel to the parent's axis in the world.
        D3DXVec3Cross(&across, &moved, &axisWorld);
        EXPECT_NEAR(D3DXVec3Length(&across), 0, 1e-4f) << "along the parent's axis in the world";
        arm->vOffset = offset0;
        Compose();
    }
}

TEST_F(ViewDrag, OnlyADragThatStartsOnARingTurnsAndAClickThereIsLeftToThePick) {
    const Gizmo g = BuildGizmo(arm, kGizmoRings, CurrentGizmoView());
    // Segment 10 of ring 2; the two asserts below make sure the press hits a handle and not a
    // marker, so the cases depend only on their own settings.
    const D3DXVECTOR3 ring = Screen(RingPoint(g, 2, 10)), centre = Screen(g.origin);
    const D3DXVECTOR3 marker = Screen(hand->vWorldPos);
    ASSERT_GE(GizmoHandleAt(g, CurrentGizmoView(), ring.x, ring.y), 0);
    ASSERT_FALSE(MarkerNear(int(ring.x), int(ring.y)));
    struct Case {
        const char* name;
        int32_t gizmos, mode;
        float x, y, move;  // press, and how far the cursor goes to the right before the release
        bool taken, click;
    } cases[] = {
        {"a click on a ring", 1, 0, ring.x, ring.y, 0, true, true},
        {"a tremble on a ring is still a click", 1, 0, ring.x, ring.y, 2, true, true},
        {"a drag from a ring", 1, 0, ring.x, ring.y, 20, true, false},
        {"a press beside the gizmo", 1, 0, centre.x + 150, centre.y, 20, false, false},
        {"a press on a marker", 1, 0, marker.x, marker.y, 20, false, false},
        {"the gizmo off", 0, 0, ring.x, ring.y, 20, false, false},
        {"IK mode shows none", 1, kReachMode, ring.x, ring.y, 20, false, false},
    };
    // The mode and gizmo flags are set per case, and the rotation is put back after each, so the
    // cases do not affect each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gizmoflg = c.gizmos, Modeflg = c.mode;
        const D3DXMATRIX rot0 = arm->mRot;
        const POINT press{int(std::lround(c.x)), int(std::lround(c.y))};
        EXPECT_EQ(GizmoPress(press.x, press.y), c.taken);
        checkpt = {press.x + int(c.move), press.y};
        // GizmoDragStep reports whether a gizmo drag is running, so it follows whether the press
        // was taken; the 2-pixel move still ends as a click, the 20-pixel one as a drag.
        EXPECT_EQ(GizmoDragStep(checkpt), c.taken);
        POINT click{-1, -1};
        EXPECT_EQ(GizmoRelease(&click), c.click);
        if (c.click) EXPECT_TRUE(click.x == press.x && click.y == press.y);
        // The rotation stays only when the press was not taken or ended as a click.
        EXPECT_EQ(Same(arm->mRot, rot0), !c.taken || c.click);
        arm->mRot = rot0;
    }
}

TEST_F(ViewDrag, IkModeCarriesTheMarkerUnderTheCursorInThePlaneFacingTheCamera) {
    Modeflg = kReachMode;
    pGet = hand;
    const D3DXVECTOR3 start = Screen(Origin(hand)), o = Origin(hand);
    // The third column of a left-handed look-at matrix is the camera's viewing direction in world
    // space: the normal of the plane facing the camera.
    const D3DXVECTOR3 eye(mView._13, mView._23, mView._33);
    const D3DXMATRIX shoulder0 = shoulder->mRot, arm0 = arm->mRot, hand0 = hand->mRot, body0 = body->mRot;
    // 15 pixels off the marker lies outside the press range, so no reach starts.
    EXPECT_FALSE(ReachPress(int(start.x) + 15, int(start.y))) << "away from the marker";
    ASSERT_TRUE(ReachPress(int(std::lround(start.x)), int(std::lround(start.y))));
    // The chain the reach turns starts two parts above the hand: arm and shoulder.
    EXPECT_EQ(ReachChainTop(), shoulder);
    const float steps[][2] = {{5, 3}, {20, -10}, {-18, -25}, {-30, 12}};
    for (const auto& d : steps) {
        StepTo(start.x + d[0], start.y + d[1]);
        Compose();
        const D3DXVECTOR3 at = Screen(Origin(hand));
        // After each step the hand's marker lands on the rounded cursor pixel within 0.05 of a
        // pixel.
        EXPECT_NEAR(at.x, std::lround(start.x + d[0]), 0.05f);
        EXPECT_NEAR(at.y, std::lround(start.y + d[1]), 0.05f);
        const D3DXVECTOR3 off = Origin(hand) - o;
        // The offset's component along the viewing direction stays zero, so the hand stays in the
        // plane through its start facing the camera.
        EXPECT_NEAR(D3DXVec3Dot(&off, &eye) / D3DXVec3Length(&eye), 0, 1e-3f) << "in the plane";
    }
    ReachRelease();
    // Only the chain's two parts turn: at least one of shoulder and arm changed, while hand and
    // body are untouched.
    EXPECT_FALSE(Same(shoulder->mRot, shoulder0) && Same(arm->mRot, arm0));
    EXPECT_TRUE(Same(hand->mRot, hand0) && Same(body->mRot, body0));
    // Parts without two bones below the root do not reach.
    for (MOTIONOBJ* p : {body, shoulder}) {
        pGet = p;
        // The press lands right on each part's own marker, so the false result comes from the
        // chain, not from the distance.
        const D3DXVECTOR3 s = Screen(Origin(p));
        EXPECT_FALSE(ReachPress(int(std::lround(s.x)), int(std::lround(s.y))));
    }
}

}  // namespace
