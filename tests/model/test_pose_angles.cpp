// A part's rotation as X, Y and Z angles in degrees, and back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "model/pose_tools.h"

namespace {

// Compares all 16 floats as bytes, so a -0 where +0 is wanted, or a difference in the last bit,
// fails.
bool SameBits(const D3DXMATRIX& a, const D3DXMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Checks every entry within eps, including the translation row, for cases where only closeness can
// be promised.
void ExpectClose(const D3DXMATRIX& a, const D3DXMATRIX& b, float eps) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << r << "," << c;
}

}  // namespace

// With two of the three angles 0, the result must match D3DX's single-axis rotation bit for bit,
// not merely closely, and all zeros must give the identity exactly.
TEST(Angles, OneTypedAngleGivesExactlyThatTurn) {
    const struct {
        float x, y, z;
        D3DXMATRIX* (*turn)(D3DXMATRIX*, float);
        float deg;
    } cases[] = {
        {0, 45, 0, D3DXMatrixRotationY, 45},
        {30, 0, 0, D3DXMatrixRotationX, 30},
        {0, 0, -120, D3DXMatrixRotationZ, -120},
        {0, 90, 0, D3DXMatrixRotationY, 90},
    };
    for (const auto& c : cases) {
        D3DXMATRIX want;
        c.turn(&want, c.deg * 0.017453292f);
        EXPECT_TRUE(SameBits(AnglesToRotation(c.x, c.y, c.z), want)) << c.x << " " << c.y << " " << c.z;
    }
    EXPECT_TRUE(SameBits(AnglesToRotation(0, 0, 0), kIdentityMatrix));
}

TEST(Angles, TypingIntoOneBoxOfAnUnturnedPartTurnsItByThatAngleAlone) {
    float x, y, z;
    RotationToAngles(kIdentityMatrix, &x, &y, &z);
    // The unturned part reads back as +0 in all three angles, never -0, and those values fed back
    // with 45 in Y alone give the plain Y turn.
    EXPECT_TRUE(x == 0 && y == 0 && z == 0 && !std::signbit(x) && !std::signbit(y) && !std::signbit(z));
    D3DXMATRIX want;
    D3DXMatrixRotationY(&want, 45 * kDegToRad);
    EXPECT_TRUE(SameBits(AnglesToRotation(x, 45, z), want));

    // A turn about one axis reads back with the other two boxes exactly 0.
    const struct {
        D3DXMATRIX* (*turn)(D3DXMATRIX*, float);
        int axis;
    } turns[] = {{D3DXMatrixRotationX, 0}, {D3DXMatrixRotationY, 1}, {D3DXMatrixRotationZ, 2}};
    for (const auto& t : turns) {
        D3DXMATRIX m;
        t.turn(&m, 37 * kDegToRad);
        float a[3];
        RotationToAngles(m, &a[0], &a[1], &a[2]);
        for (int i = 0; i < 3; ++i) {
            if (i == t.axis) {
                EXPECT_NEAR(a[i], 37, 1e-4f);
            } else {
                // Each axis not turned about must read back as exactly +0, neither a small residue
                // nor -0.
                EXPECT_TRUE(a[i] == 0 && !std::signbit(a[i])) << t.axis << ": " << a[i];
            }
        }
    }
}

TEST(Angles, TheOrderIsZThenXThenYAsInYawPitchRoll) {
    D3DXMATRIX ypr;
    D3DXMatrixRotationYawPitchRoll(&ypr, 20 * kDegToRad, -35 * kDegToRad, 110 * kDegToRad);
    // D3DX's yaw-pitch-roll turns about Z (roll) first, then X (pitch), then Y (yaw); so X maps to
    // pitch, Y to yaw and Z to roll, and the match is exact.
    EXPECT_TRUE(SameBits(AnglesToRotation(-35, 20, 110), ypr));
    EXPECT_NE(kAngleOrderText[0], '\0');
}

TEST(Angles, ReadBackWithinATenThousandthOfADegreeAwayFromTheLock) {
    const float cases[][3] = {
        {10, 20, 30},  {-45, 120, -170},          {80, -30, 60},
        {-85, 175, 5}, {0.001f, -0.002f, 0.003f}, {60, -179, 179},
    };
    for (const auto& c : cases) {
        float x, y, z;
        // Round trip from angles to matrix and back; the cases keep X well inside ±90 and include
        // Y near ±180 and angles of a few thousandths of a degree.
        RotationToAngles(AnglesToRotation(c[0], c[1], c[2]), &x, &y, &z);
        EXPECT_NEAR(x, c[0], 1e-4f) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_NEAR(y, c[1], 1e-4f) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_NEAR(z, c[2], 1e-4f) << c[0] << " " << c[1] << " " << c[2];
    }
}

// At X = +-90 only Y - Z (or Y + Z) is fixed by the matrix: the angles read
// then rebuild the same rotation, with X at the lock.
TEST(Angles, AtTheLockTheAnglesStillRebuildTheRotation) {
    const float cases[][3] = {
        {90, 30, 10}, {-90, -60, 45}, {89.9999f, 30, 10}, {-89.99f, 100, -20}, {90, 0, 0}, {89.999f, 0, 170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2]);
        const D3DXMATRIX m = AnglesToRotation(c[0], c[1], c[2]);
        float x, y, z;
        RotationToAngles(m, &x, &y, &z);
        EXPECT_NEAR(x, c[0], 0.01f);
        EXPECT_LE(std::fabs(x), 90.0f);
        // Exactly at the lock the split between Y and Z is free, and the reader puts all of it
        // into Z.
        if (std::fabs(c[0]) == 90) {
            EXPECT_EQ(y, 0) << "the whole turn goes to Z";
        }
        // Here the angles need not equal the ones typed, so the check is that they rebuild the
        // same matrix.
        ExpectClose(AnglesToRotation(x, y, z), m, 1e-5f);
    }
}
