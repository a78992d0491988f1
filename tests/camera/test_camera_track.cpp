// The camera track's shots between keys and the matrices of a shot.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera_track.h"

namespace {

CameraKey Key(double time, D3DXVECTOR3 eye, D3DXVECTOR3 target, float fov = 60, float roll = 0) {
    CameraKey k;
    k.time = time, k.eye = eye, k.target = target, k.fov = fov, k.roll = roll;
    return k;
}

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

TimingCurve Curve(const char* text) {
    TimingCurve c;
    EXPECT_TRUE(ParseCurveText(text, &c, nullptr)) << text;
    return c;
}

}  // namespace

TEST(CameraTrack, ShotsBetweenKeys) {
    const CameraAnchors anchors{{1, 0, 0}, {0, 0, 3}};
    const float inOut = CurveWeight(Curve("in-out"), 0.25f);
    struct Case {
        const char* what;
        bool cut;
        const char* curve;
        CameraAnchor second;
        double time;
        D3DXVECTOR3 eye;
        float fov;
    } cases[] = {
        {"before the first key", false, "linear", CameraAnchor::World, -1, {0, 0, -10}, 40},
        {"on the first key", false, "linear", CameraAnchor::World, 2, {0, 0, -10}, 40},
        {"half way, straight", false, "linear", CameraAnchor::World, 3, {2, 0, -10}, 50},
        {"a quarter, eased", false, "in-out", CameraAnchor::World, 2.5, {4 * inOut, 0, -10}, 40 + 20 * inOut},
        {"a cut holds", true, "linear", CameraAnchor::World, 3.99, {0, 0, -10}, 40},
        {"a cut arrives", true, "linear", CameraAnchor::World, 4, {4, 0, -10}, 60},
        {"after the last", false, "linear", CameraAnchor::World, 9, {4, 0, -10}, 60},
        {"to a key on the figure", false, "linear", CameraAnchor::Figure, 4, {5, 0, -10}, 60},
        {"to a key on the smooth follow", false, "linear", CameraAnchor::Smooth, 3, {2, 0, -8.5f}, 50},
    };
    for (const Case& c : cases) {
        CameraTrack track;
        track.keys = {Key(2, {0, 0, -10}, {0, 0, 0}, 40), Key(4, {4, 0, -10}, {0, 1, 0}, 60)};
        track.keys[0].cut = c.cut;
        track.keys[0].curve = Curve(c.curve);
        track.keys[1].anchor = c.second;
        const CameraShot s = ShotAt(track, c.time, anchors);
        ExpectNear(s.eye, c.eye, c.what);
        EXPECT_NEAR(s.fov, c.fov, 1e-4) << c.what;
    }
}

// Keys added out of order are put in time order, keys of one time kept as they came.
TEST(CameraTrack, SortKeepsKeysOfOneTimeInOrder) {
    CameraTrack track;
    track.keys = {Key(3, {1, 0, 0}, {}), Key(1, {2, 0, 0}, {}), Key(3, {3, 0, 0}, {}), Key(0, {4, 0, 0}, {})};
    SortCameraKeys(&track);
    const float order[] = {4, 2, 1, 3};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(track.keys[i].eye.x, order[i]) << i;
}

// The view of a shot is the look-at of its eye and target with world up,
// turned about the line of sight by the roll; the projection has its field
// of view.
TEST(CameraTrack, ViewAndProjection) {
    const CameraShot plain{{3, 4, -8}, {0, 1, 0}, 0, 60};
    D3DXMATRIX view, want;
    ShotView(plain, &view);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXMatrixLookAtLH(&want, &plain.eye, &plain.target, &up);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(view.m[i / 4][i % 4], want.m[i / 4][i % 4], 1e-5) << i;

    // A point straight above the target: up the picture without roll, to a
    // side at 90 degrees, down it at 180.
    const struct {
        float roll;
        float x, y;  // the sign of the point's place in view space
    } rolls[] = {{0, 0, 1}, {90, 1, 0}, {-90, -1, 0}, {180, 0, -1}};
    for (const auto& r : rolls) {
        CameraShot s = plain;
        s.eye = {0, 1, -10};
        s.roll = r.roll;
        ShotView(s, &view);
        D3DXVECTOR3 seen;
        const D3DXVECTOR3 above(0, 3, 0);
        D3DXVec3TransformCoord(&seen, &above, &view);
        EXPECT_NEAR(seen.x, 2 * r.x, 1e-4) << r.roll;
        EXPECT_NEAR(seen.y, 2 * r.y, 1e-4) << r.roll;
    }

    for (const float fov : {30.0f, 60.0f, 90.0f}) {
        D3DXMATRIX p;
        ShotProjection({{}, {}, 0, fov}, 1.5f, &p);
        EXPECT_NEAR(p._22, 1.0f / std::tan(fov * 3.14159265f / 360), 1e-4) << fov;
        EXPECT_NEAR(p._11, p._22 / 1.5f, 1e-4) << fov;
    }
}

// The view's orbit camera as a shot gives the view's own matrix, upside down
// past the vertical too.
TEST(CameraTrack, OrbitShotIsTheViewsCamera) {
    for (const float pitch : {30.0f, 0.0f, 89.0f, 120.0f, 200.0f, 300.0f}) {
        const D3DXVECTOR3 target(1, 2, 3);
        D3DXMATRIX turn, want, view;
        D3DXMatrixRotationYawPitchRoll(&turn, 135 * 0.0174532925f, pitch * 0.0174532925f, 0);
        const D3DXVECTOR3 back(0, 0, -10), up0(0, 1, 0);
        D3DXVECTOR3 eye, up;
        D3DXVec3TransformCoord(&eye, &back, &turn);
        D3DXVec3TransformNormal(&up, &up0, &turn);
        eye += target;
        D3DXMatrixLookAtLH(&want, &eye, &target, &up);
        ShotView(OrbitShot(target, pitch, 135, -10), &view);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(view.m[i / 4][i % 4], want.m[i / 4][i % 4], 1e-4) << pitch;
    }
}

// Looking straight down still gives a view (world up is along the line of sight).
TEST(CameraTrack, StraightDownIsAView) {
    D3DXMATRIX view;
    ShotView({{0, 10, 0}, {0, 0, 0}, 0, 60}, &view);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(view.m[i / 4][i % 4])) << i;
    D3DXVECTOR3 seen;
    const D3DXVECTOR3 origin(0, 0, 0);
    D3DXVec3TransformCoord(&seen, &origin, &view);
    EXPECT_NEAR(seen.z, 10, 1e-4);
}
