// Reach with two bones: the part's origin on the target, lengths kept, the
// rest of the pose untouched, and a bend that never jumps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "model/two_bone_ik.h"
#include "tree_fixture.h"

namespace {

D3DXVECTOR3 Origin(const MOTIONOBJ* p) {
    const D3DXMATRIX w = ComposedWorld(p);
    return {w._41, w._42, w._43};
}
float Dist(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 d = a - b;
    return D3DXVec3Length(&d);
}
bool Same(const D3DXMATRIX& a, const D3DXMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// root - body - shoulder (grandparent) - arm (parent) - hand (the part) - finger.
struct Arm : FreshDocument {
    MOTIONOBJ *body, *shoulder, *arm, *hand, *finger;
    explicit Arm(bool straight) {
        body = AddChild(root(), "body");
        shoulder = AddChild(body, "shoulder");
        arm = AddChild(shoulder, "arm");
        hand = AddChild(arm, "hand");
        finger = AddChild(hand, "finger");
        D3DXMatrixRotationY(&root()->mRot, 0.3f);
        body->vOffset = {0, 2, 0};
        D3DXMatrixRotationZ(&body->mRot, 0.2f);
        shoulder->vOffset = {0.5f, 1, 0};
        D3DXMatrixRotationX(&shoulder->mRot, 0.4f);
        arm->vOffset = {0.1f, -1, 0};
        hand->vOffset = straight ? D3DXVECTOR3(0.08f, -0.8f, 0) : D3DXVECTOR3(0.5f, -0.6f, 0.1f);
        D3DXMatrixRotationY(&hand->mRot, 0.7f);
        finger->vOffset = {0, -0.2f, 0};
        D3DXMatrixRotationZ(&finger->mRot, 0.1f);
    }
    float Upper() const { return D3DXVec3Length(&arm->vOffset); }
    float Lower() const { return D3DXVec3Length(&hand->vOffset); }
};

// The normal of the chain's bend plane, its length the sine of the bend.
D3DXVECTOR3 Bend(const Arm& a) {
    D3DXVECTOR3 upper = Origin(a.arm) - Origin(a.shoulder), lower = Origin(a.hand) - Origin(a.arm), n;
    D3DXVec3Cross(&n, &upper, &lower);
    return n;
}

const D3DXVECTOR3 kEye(0.6f, -0.3f, 0.74f);

TEST(TwoBoneReach, PlacesTheOriginKeepsLengthsAndLeavesTheRestAlone) {
    struct Case {
        const char* name;
        bool straight;
        D3DXVECTOR3 offset;  // target from the shoulder's origin, in units of the chain's reach
        bool reachable;
    } cases[] = {
        {"bent, nearer", false, {0.3f, -0.5f, 0.2f}, true},
        {"bent, aside", false, {-0.6f, 0.2f, 0.4f}, true},
        {"bent, behind", false, {0.1f, 0.3f, -0.8f}, true},
        {"straight, folded a little", true, {0.2f, -0.9f, 0.1f}, true},
        {"straight, folded far", true, {0.05f, -0.3f, 0}, true},
        {"bent, out of reach", false, {2, -1, 1}, false},
        {"straight, out of reach along itself", true, {0.2f, -3, 0}, false},
        {"straight, out of reach aside", true, {3, 0.5f, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arm a(c.straight);
        const float reach = a.Upper() + a.Lower();
        const D3DXVECTOR3 g = Origin(a.shoulder);
        const D3DXVECTOR3 target = g + c.offset * reach;
        const D3DXVECTOR3 bend0 = Bend(a);
        const D3DXMATRIX handRot = a.hand->mRot, fingerRot = a.finger->mRot, bodyRot = a.body->mRot;
        const D3DXVECTOR3 offsets[] = {a.arm->vOffset, a.hand->vOffset, a.finger->vOffset};
        ASSERT_TRUE(ReachWithTwoBones(a.hand, target, kEye));
        const D3DXVECTOR3 p = Origin(a.hand), q = Origin(a.arm);
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z}) ASSERT_TRUE(std::isfinite(v));
        if (c.reachable) {
            EXPECT_LT(Dist(p, target), 1e-3f);
            // A bent chain bends to the same side as before.
            const D3DXVECTOR3 bend1 = Bend(a);
            if (!c.straight) {
                EXPECT_GT(D3DXVec3Dot(&bend0, &bend1), 0);
            }
        } else {
            // Straightened towards the target.
            D3DXVECTOR3 toTarget = target - g, toPart = p - g;
            D3DXVec3Normalize(&toTarget, &toTarget);
            EXPECT_NEAR(D3DXVec3Length(&toPart), reach, 1e-3f);
            D3DXVec3Normalize(&toPart, &toPart);
            EXPECT_GT(D3DXVec3Dot(&toTarget, &toPart), 1 - 1e-5f);
        }
        EXPECT_NEAR(Dist(q, g), a.Upper(), 1e-4f);
        EXPECT_NEAR(Dist(p, q), a.Lower(), 1e-4f);
        EXPECT_TRUE(a.arm->vOffset == offsets[0] && a.hand->vOffset == offsets[1] &&
                    a.finger->vOffset == offsets[2]);
        EXPECT_TRUE(Same(a.hand->mRot, handRot) && Same(a.finger->mRot, fingerRot));
        EXPECT_TRUE(Same(a.body->mRot, bodyRot));
        EXPECT_TRUE(Origin(a.shoulder) == g);
    }
}

TEST(TwoBoneReach, BendKeepsItsSideAndSweepsWithoutAJump) {
    // The target swept in small steps along lines through full stretch and,
    // for the straight chain, across the chain's own line: from one step to
    // the next the elbow moves little, always solving from the pose at the
    // press, as a drag does.
    struct Case {
        const char* name;
        bool straight;
        D3DXVECTOR3 from, to;  // in units of reach from the shoulder
    } cases[] = {
        {"bent, in and out of reach", false, {0.3f, -0.4f, 0.1f}, {1.4f, -1.2f, 0.3f}},
        {"straight, in and out of reach", true, {0.05f, -0.4f, 0}, {0.1f, -1.5f, 0}},
        {"straight, across its line", true, {-0.4f, -0.6f, 0.05f}, {0.5f, -0.6f, -0.05f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arm a(c.straight);
        const D3DXMATRIX shoulder0 = a.shoulder->mRot, arm0 = a.arm->mRot;
        const float reach = a.Upper() + a.Lower();
        const D3DXVECTOR3 g = Origin(a.shoulder);
        D3DXVECTOR3 last{};
        constexpr int kSteps = 400;
        for (int i = 0; i <= kSteps; ++i) {
            a.shoulder->mRot = shoulder0, a.arm->mRot = arm0;
            D3DXVECTOR3 t;
            D3DXVec3Lerp(&t, &c.from, &c.to, float(i) / kSteps);
            ASSERT_TRUE(ReachWithTwoBones(a.hand, g + t * reach, kEye));
            const D3DXVECTOR3 elbow = Origin(a.arm);
            if (i > 0) {
                ASSERT_LT(Dist(elbow, last), 0.05f * reach) << "step " << i;
            }
            last = elbow;
        }
    }
}

TEST(TwoBoneReach, PartsWithoutTwoBonesBelowTheRootAreRefused) {
    Arm a(false);
    MOTIONOBJ* zero = AddChild(a.finger, "zero");  // no length below the hand
    zero->vOffset = {0, 0, 0};
    a.finger->vOffset = {0, 0, 0};
    for (MOTIONOBJ* p : {a.root(), a.body, a.shoulder}) EXPECT_FALSE(CanReach(p));
    const D3DXMATRIX before[] = {a.root()->mRot, a.body->mRot, a.shoulder->mRot};
    for (MOTIONOBJ* p : {a.root(), a.body, a.shoulder, zero})
        EXPECT_FALSE(ReachWithTwoBones(p, {1, 1, 1}, kEye));
    EXPECT_TRUE(Same(a.root()->mRot, before[0]) && Same(a.body->mRot, before[1]) &&
                Same(a.shoulder->mRot, before[2]));
    // The target on the grandparent's origin itself: a fold, still finite.
    EXPECT_TRUE(ReachWithTwoBones(a.hand, Origin(a.shoulder), kEye));
    const D3DXVECTOR3 p = Origin(a.hand);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
}

}  // namespace
