// Matrix, vector and quaternion math against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/d3dx_math.h"

namespace {

// Compares the three components one by one, each within eps; passing eps 0 asks for exact
// equality, as LerpAndBounds does for values that floats hold exactly.
void ExpectNear(const D3DXVECTOR3& v, float x, float y, float z, float eps = 1e-3f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Checks all sixteen entries and names the row and column of each one that differs, so a wrong
// sign in one cell is easy to find.
void ExpectNear(const D3DXMATRIX& a, const D3DXMATRIX& b, float eps = 1e-5f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << "at " << i << "," << j;
}

// A quarter turn in radians, rounded to float, so its cosine is only near zero; this is why the
// rotation checks allow about 1e-6.
const float kQuarter = 1.5707964f;

}  // namespace

// A quarter turn about each axis, left-handed, row vectors: where the unit
// axes go.
TEST(Math, AxisRotationsTurnTheUnitAxesLeftHanded) {
    // Each case holds a rotation builder, since X, Y and Z take the same arguments, plus a unit
    // axis and where that axis must land.
    struct Case {
        D3DXMATRIX* (*rot)(D3DXMATRIX*, float);
        D3DXVECTOR3 in, out;
    } cases[] = {
        {D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},  {D3DXMatrixRotationX, {0, 0, 1}, {0, -1, 0}},
        {D3DXMatrixRotationY, {1, 0, 0}, {0, 0, -1}}, {D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
        {D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},  {D3DXMatrixRotationZ, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX m;
        c.rot(&m, kQuarter);
        D3DXVECTOR3 v;
        // Vectors are rows and multiply on the left, so the result is the row of the matrix picked
        // by the unit axis. For example, Z's second row is (-s, c, 0), which sends (0, 1, 0) to
        // (-1, 0, 0).
        D3DXVec3TransformCoord(&v, &c.in, &m);
        ExpectNear(v, c.out.x, c.out.y, c.out.z, 1e-6f);
    }
}

TEST(Math, RotationTablesHaveTheirRows) {
    const float a = 0.3f, c = std::cos(a), s = std::sin(a);
    D3DXMATRIX m;
    // Each row is where that axis goes. X's second row, (0, c, s), tilts +y toward +z.
    ExpectNear(*D3DXMatrixRotationX(&m, a), D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1));
    ExpectNear(*D3DXMatrixRotationY(&m, a), D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1));
    ExpectNear(*D3DXMatrixRotationZ(&m, a), D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST(Math, ProductAppliesTheLeftMatrixFirst) {
    // Rotate about Z then move by (5, 0, 0): (0, 1, 0) -> (-1, 0, 0) -> (4, 0, 0).
    D3DXMATRIX r, t, m;
    D3DXMatrixRotationZ(&r, kQuarter);
    D3DXMatrixTranslation(&t, 5, 0, 0);
    // The product is r times t, and a row vector meets r first, so it is turned before it is
    // moved.
    D3DXMatrixMultiply(&m, &r, &t);
    D3DXVECTOR3 v(0, 1, 0);
    D3DXVec3TransformCoord(&v, &v, &m);
    ExpectNear(v, 4, 0, 0, 1e-6f);
    // r's fourth row is (0, 0, 0, 1), so the product copies t's translation row exactly, and no
    // tolerance is needed.
    EXPECT_NEAR(m._41, 5.0f, 0);
}

TEST(Math, InverseUndoesAndSingularIsRefused) {
    D3DXMATRIX a, b, m, inv, id;
    D3DXMatrixRotationYawPitchRoll(&a, 0.4f, -1.1f, 2.0f);
    D3DXMatrixTranslation(&b, 1, -2, 3);
    m = a * b;
    // A null determinant pointer is accepted when the caller does not want it.
    ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
    ExpectNear(m * inv, *D3DXMatrixIdentity(&id));

    const D3DXMATRIX zero(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Set to 1 first, so the check below proves the call wrote 0 rather than leaving the value
    // alone.
    float det = 1;
    EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &zero), nullptr);
    EXPECT_EQ(det, 0.0f);
}

// The editor's starting camera: pitch 30, yaw 135, distance 10.
TEST(Math, StartingCameraEyeAndUp) {
    D3DXMATRIX cam;
    // Pitch 30 raises the eye to y = 10·sin30 = 5. The horizontal 8.66 is split by yaw 135 into x
    // = -6.124 and z = 6.124.
    D3DXMatrixRotationYawPitchRoll(&cam, 135 * 0.01745329238474369f, 30 * 0.01745329238474369f, 0);
    D3DXVECTOR3 eye(0, 0, -10), up(0, 1, 0);
    D3DXVec3TransformCoord(&eye, &eye, &cam);
    D3DXVec3TransformCoord(&up, &up, &cam);
    ExpectNear(eye, -6.124f, 5.000f, 6.124f);
    ExpectNear(up, 0.354f, 0.866f, -0.354f);

    // Looking at the origin puts it straight ahead on the view's +z axis.
    D3DXMATRIX view;
    const D3DXVECTOR3 origin(0, 0, 0);
    D3DXMatrixLookAtLH(&view, &eye, &origin, &up);
    D3DXVECTOR3 o;
    D3DXVec3TransformCoord(&o, &origin, &view);
    // The eye is 10 from the origin, so the origin lies 10 ahead on the view's z axis.
    ExpectNear(o, 0, 0, 10);
}

TEST(Math, PerspectiveMapsNearAndFarToZeroAndOne) {
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovLH(&proj, 1.0471975803375244f, 1.3333333730697632f, 1.0f, 2000.0f);
    // The edge point sits half the field of view above the axis at depth 10, so it projects onto y
    // = 1, the top of clip space.
    const D3DXVECTOR3 nearPt(0, 0, 1), farPt(0, 0, 2000), edge(0, std::tan(0.5235988f) * 10, 10);
    D3DXVECTOR3 v;
    ExpectNear(*D3DXVec3TransformCoord(&v, &nearPt, &proj), 0, 0, 0, 1e-5f);
    ExpectNear(*D3DXVec3TransformCoord(&v, &farPt, &proj), 0, 0, 1, 1e-5f);
    EXPECT_NEAR(D3DXVec3TransformCoord(&v, &edge, &proj)->y, 1.0f, 1e-5f);

    // The fields are x, y, width, height, then the minimum and maximum depth.
    const D3DVIEWPORT9 vp{0, 0, 780, 640, 0, 1};
    // Clip y = 1 maps to the top row, 0, and clip x = 0 maps to the middle column, 780/2 = 390.
    D3DXVec3Project(&v, &edge, &vp, &proj, nullptr, nullptr);
    EXPECT_NEAR(v.x, 390.0f, 1e-3f);
    EXPECT_NEAR(v.y, 0.0f, 1e-3f);
}

// Unprojecting a projected point gives the point back, under a camera that
// looks from off-axis (the picking ray of a click is built this way).
TEST(Math, UnprojectUndoesProject) {
    D3DXMATRIX proj, view;
    D3DXMatrixPerspectiveFovLH(&proj, 1.0471975803375244f, 1.3333333730697632f, 1.0f, 2000.0f);
    const D3DXVECTOR3 eye(30, 40, -120), at(0, 10, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The viewport starts at a nonzero corner, so both directions must apply the offset and take
    // it away again.
    const D3DVIEWPORT9 vp{10, 20, 780, 640, 0, 1};
    for (const D3DXVECTOR3 p : {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(12, -7, 35), D3DXVECTOR3(-40, 25, -60)}) {
        D3DXVECTOR3 screen, back;
        D3DXVec3Project(&screen, &p, &vp, &proj, &view, nullptr);
        ASSERT_NE(D3DXVec3Unproject(&back, &screen, &vp, &proj, &view, nullptr), nullptr);
        ExpectNear(back, p.x, p.y, p.z, 2e-2f);
    }
}

TEST(Math, QuaternionRoundTripsEveryBranchOfTheConversion) {
    // Angles that put the largest term in w, x, y and z in turn.
    const float angles[][3] = {
        {0.1f, 0.2f, 0.3f}, {0, 3.0f, 0}, {3.0f, 0, 0}, {0, 0, 3.0f}, {2.5f, -2.9f, 1.7f}};
    for (const auto& a : angles) {
        D3DXMATRIX m, back;
        D3DXMatrixRotationYawPitchRoll(&m, a[0], a[1], a[2]);
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &m);
        // A rotation's quaternion has unit length.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        // Rebuilding the matrix checks the quaternion up to sign, since q and -q give the same
        // matrix.
        ExpectNear(*D3DXMatrixRotationQuaternion(&back, &q), m);
    }
}

TEST(Math, SlerpEndsMiddleAndExtrapolation) {
    // From identity to a quarter turn about Y.
    D3DXMATRIX m;
    D3DXQUATERNION a, b, q;
    D3DXQuaternionRotationMatrix(&a, D3DXMatrixIdentity(&m));
    D3DXQuaternionRotationMatrix(&b, D3DXMatrixRotationY(&m, kQuarter));
    struct Case {
        float t, angle;
    } cases[] = {{0, 0}, {1, kQuarter}, {0.5f, kQuarter / 2}, {1.05f, kQuarter * 1.05f}};
    for (const Case& c : cases) {
        D3DXQuaternionSlerp(&q, &a, &b, c.t);
        D3DXMATRIX got, want;
        ExpectNear(*D3DXMatrixRotationQuaternion(&got, &q), *D3DXMatrixRotationY(&want, c.angle));
    }
}

TEST(Math, SlerpTakesTheShortArcAcrossOppositeSigns) {
    // b and -b are the same rotation; both must give the same path.
    D3DXMATRIX m;
    D3DXQUATERNION a, b, nb, q1, q2;
    D3DXQuaternionRotationMatrix(&a, D3DXMatrixRotationZ(&m, 0.2f));
    D3DXQuaternionRotationMatrix(&b, D3DXMatrixRotationZ(&m, 1.0f));
    // The negated quaternion starts on the far side of a, so a plain interpolation would take the
    // long way round.
    nb = D3DXQUATERNION(-b.x, -b.y, -b.z, -b.w);
    D3DXQuaternionSlerp(&q1, &a, &b, 0.5f);
    D3DXQuaternionSlerp(&q2, &a, &nb, 0.5f);
    D3DXMATRIX r1, r2, want;
    D3DXMatrixRotationQuaternion(&r1, &q1);
    D3DXMatrixRotationQuaternion(&r2, &q2);
    // Halfway from 0.2 to 1.0 is 0.6.
    ExpectNear(r1, *D3DXMatrixRotationZ(&want, 0.6f));
    ExpectNear(r2, want);
}

TEST(Math, SlerpOfEqualRotationsStaysPut) {
    D3DXMATRIX m;
    D3DXQUATERNION a, q;
    D3DXQuaternionRotationMatrix(&a, D3DXMatrixRotationX(&m, 0.7f));
    // The two ends are the same, so the angle between them is zero.
    D3DXQuaternionSlerp(&q, &a, &a, 0.37f);
    EXPECT_FLOAT_EQ(q.x, a.x);
    EXPECT_FLOAT_EQ(q.w, a.w);
}

TEST(Math, LerpAndBounds) {
    const D3DXVECTOR3 a(0, 2, -4), b(10, 4, 4);
    D3DXVECTOR3 v;
    // Each component moves a quarter of the way: 0 + 2.5, 2 + 0.5 and -4 + 2.
    ExpectNear(*D3DXVec3Lerp(&v, &a, &b, 0.25f), 2.5f, 2.5f, -2, 0);

    // The pad makes the stride wider than a vector. If the stride were ignored, the 9s would be
    // read as coordinates.
    struct V {
        D3DXVECTOR3 p;
        float pad;
    } verts[] = {{{1, 2, 3}, 9}, {{-1, 0, 5}, 9}, {{3, -2, 4}, 9}};
    D3DXVECTOR3 lo, hi, c;
    float r;
    ASSERT_EQ(D3DXComputeBoundingBox(&verts[0].p, 3, sizeof(V), &lo, &hi), S_OK);
    ExpectNear(lo, -1, -2, 3, 0);
    ExpectNear(hi, 3, 2, 5, 0);
    ASSERT_EQ(D3DXComputeBoundingSphere(&verts[0].p, 3, sizeof(V), &c, &r), S_OK);
    // The centre is the mean of the three points, (1, 0, 4). The farthest point, (3, -2, 4), lies
    // √8 from it; the other two lie √5 away.
    ExpectNear(c, 1, 0, 4, 1e-6f);
    EXPECT_NEAR(r, std::sqrt(8.0f), 1e-5f);
}
