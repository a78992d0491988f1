// The camera track's shots and matrices (see camera_track.h).
#include "camera_track.h"

#include <algorithm>
#include <cmath>

namespace {

// Degrees to radians as a float, for the orbit yaw and pitch, the roll and the field of view.
constexpr float kRad = 0.01745329238474369f;

// Figure and Smooth keys add their anchor's position to the stored offset; World keys and any
// other value keep the position unchanged.
D3DXVECTOR3 Placed(const D3DXVECTOR3& v, CameraAnchor anchor, const CameraAnchors& anchors) {
    switch (anchor) {
        case CameraAnchor::Figure:
            return v + anchors.centre;
        case CameraAnchor::Smooth:
            return v + anchors.smooth;
        case CameraAnchor::World:
            break;
    }
    return v;
}

CameraShot ShotOf(const CameraKey& key, const CameraAnchors& anchors) {
    return {Placed(key.eye, key.anchor, anchors), Placed(key.target, key.anchor, anchors), key.roll, key.fov};
}

}  // namespace

// A stable sort matters: with two keys at one time, ShotAt's upper_bound lands past both and uses
// the later one as added.
void SortCameraKeys(CameraTrack* track) {
    std::stable_sort(track->keys.begin(), track->keys.end(),
                     [](const CameraKey& a, const CameraKey& b) { return a.time < b.time; });
}

bool UsesSmoothFollow(const CameraTrack& track) {
    return std::any_of(track.keys.begin(), track.keys.end(),
                       [](const CameraKey& k) { return k.anchor == CameraAnchor::Smooth; });
}

CameraShot ShotAt(const CameraTrack& track, double time, const CameraAnchors& anchors) {
    if (track.keys.empty()) return {};
    // The last key at or before `time`.
    const auto next = std::upper_bound(track.keys.begin(), track.keys.end(), time,
                                       [](double t, const CameraKey& k) { return t < k.time; });
    // Every key lies after `time`, so the first key's shot is held.
    if (next == track.keys.begin()) return ShotOf(track.keys.front(), anchors);
    const CameraKey& a = *(next - 1);
    // The earlier key is held when it is the last, when it cuts, or when the next key has the same
    // or an earlier time, which would make the division below zero or negative.
    if (next == track.keys.end() || a.cut || !(next->time > a.time)) return ShotOf(a, anchors);
    const CameraKey& b = *next;
    // The fraction of the span passed goes through the earlier key's curve: keys at 1 s and 3 s,
    // asked at 2 s, give 0.5 before the curve.
    const float w = CurveWeight(a.curve, float((time - a.time) / (b.time - a.time)));
    const CameraShot from = ShotOf(a, anchors), to = ShotOf(b, anchors);
    CameraShot s;
    D3DXVec3Lerp(&s.eye, &from.eye, &to.eye, w);
    D3DXVec3Lerp(&s.target, &from.target, &to.target, w);
    s.roll = from.roll + (to.roll - from.roll) * w;
    // An overshooting curve must not turn the lens inside out.
    s.fov = std::clamp(from.fov + (to.fov - from.fov) * w, kCameraMinFov, kCameraMaxFov);
    return s;
}

CameraShot OrbitShot(const D3DXVECTOR3& target, float pitch, float yaw, float distance) {
    D3DXMATRIX turn;
    // The offset (0, 0, distance) is turned by yaw and pitch; with a negative distance and both
    // angles zero the eye sits behind the target on the -z side.
    D3DXMatrixRotationYawPitchRoll(&turn, yaw * kRad, pitch * kRad, 0.0f);
    const D3DXVECTOR3 back(0.0f, 0.0f, distance);
    D3DXVECTOR3 eye;
    D3DXVec3TransformCoord(&eye, &back, &turn);
    // Past the vertical the cosine goes negative (pitch 120°: cos is -0.5), so the roll of 180
    // turns the picture over.
    return {eye + target, target, std::cos(pitch * kRad) < 0 ? 180.0f : 0.0f, kCameraDefaultFov};
}

void ShotView(const CameraShot& shot, D3DXMATRIX* view) {
    D3DXVECTOR3 target = shot.target;
    D3DXVECTOR3 forward = target - shot.eye;
    // When the eye is on the target there is no line of sight, so the camera looks along +z from
    // the eye.
    if (D3DXVec3Length(&forward) < 1e-6f) {
        forward = {0, 0, 1};
        target = shot.eye + forward;
    }
    D3DXVec3Normalize(&forward, &forward);
    // Straight up or down, world up gives no direction: the camera's top then faces +z.
    D3DXVECTOR3 up0(0, 1, 0);
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &up0, &forward);
    // The cross product vanishes when the line of sight is parallel to +y, and the look-at would
    // then have no defined sideways axis.
    if (D3DXVec3Length(&side) < 1e-4f) up0 = {0, 0, 1};
    D3DXVECTOR3 up = up0;
    if (shot.roll != 0.0f) {
        D3DXMATRIX turn;
        // The roll turns the up vector about the line of sight, positive degrees as
        // D3DXMatrixRotationAxis takes them.
        D3DXMatrixRotationAxis(&turn, &forward, shot.roll * kRad);
        D3DXVec3TransformNormal(&up, &up0, &turn);
    }
    D3DXMatrixLookAtLH(view, &shot.eye, &target, &up);
}

void ShotProjection(const CameraShot& shot, float aspect, D3DXMATRIX* projection) {
    // The clamp is repeated here because a shot need not come from ShotAt, e.g. a hand-built one
    // with a field of view of 0.
    const float fov = std::clamp(shot.fov, kCameraMinFov, kCameraMaxFov);
    D3DXMatrixPerspectiveFovLH(projection, fov * kRad, aspect, 1.0f, 2000.0f);
}
