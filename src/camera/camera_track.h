// A camera track: shots keyed on the dance's time axis (seconds from slot 0's
// pose, the timeline's ruler), each saying where the camera is, what it looks
// at, its roll and field of view, and how it gets to the next key.
//
// A key's eye and target are world positions, or offsets from the figure's
// body centre (body_centre.h) so that the shot goes along with the dancer:
// exactly, or through the smooth follow (smooth_follow.h), which leaves out
// the small motions of arms and legs and never overshoots.
//
// No Qt, no I/O.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/d3dx_math.h"
#include "platform/math/timing_curve.h"

enum class CameraAnchor : uint8_t {
    World,   // eye and target are world positions
    Figure,  // offsets from the figure's body centre at that moment
    Smooth,  // offsets from the smooth follow of the body centre
};

// Field of view, degrees (vertical); the view's own is 60.
constexpr float kCameraMinFov = 1.0f, kCameraMaxFov = 170.0f;
constexpr float kCameraDefaultFov = 60.0f;

struct CameraKey {
    double time = 0;  // seconds on the dance's time axis
    D3DXVECTOR3 eye{0, 5, -10};
    D3DXVECTOR3 target{0, 0, 0};
    float roll = 0;  // degrees: the camera turned about its line of sight
    float fov = kCameraDefaultFov;
    CameraAnchor anchor = CameraAnchor::World;
    // To the next key: a cut holds this shot until the next key's time;
    // otherwise the camera moves there along `curve`.
    bool cut = false;
    TimingCurve curve;
    bool operator==(const CameraKey&) const = default;
};

struct CameraTrack {
    std::vector<CameraKey> keys;  // in time order (SortCameraKeys)
    bool Empty() const { return keys.empty(); }
    bool operator==(const CameraTrack&) const = default;
};

// Puts the keys in time order, keys of one time in the order they came.
void SortCameraKeys(CameraTrack* track);

// What the camera sees at one moment, in world space.
struct CameraShot {
    D3DXVECTOR3 eye{0, 5, -10};
    D3DXVECTOR3 target{0, 0, 0};
    float roll = 0;  // degrees
    float fov = kCameraDefaultFov;
    bool operator==(const CameraShot&) const = default;
};

// Where the anchors are at the moment asked for.
struct CameraAnchors {
    D3DXVECTOR3 centre{0, 0, 0};  // the figure's body centre
    D3DXVECTOR3 smooth{0, 0, 0};  // its smooth follow
};

// The shot of a non-empty track at `time`: before the first key the first
// key's, after the last the last's; between two keys the first's until the
// second's time when it cuts, else both keys placed by `anchors` and mixed
// by the first key's curve (positions, roll and field of view alike).
CameraShot ShotAt(const CameraTrack& track, double time, const CameraAnchors& anchors);
// Whether a key of the track follows the figure smoothly (the caller then
// runs a smooth follow to fill CameraAnchors::smooth).
bool UsesSmoothFollow(const CameraTrack& track);

// The editor's orbit camera as a shot: `distance` behind `target` (Mz, a
// negative number), turned by pitch and yaw in degrees (CameraX, CameraY);
// a pitch past the vertical turns the picture upside down, as the view does.
CameraShot OrbitShot(const D3DXVECTOR3& target, float pitch, float yaw, float distance);

// The view matrix of a shot: a left-handed look-at from eye to target with
// world up (+y) turned by the roll about the line of sight.
void ShotView(const CameraShot& shot, D3DXMATRIX* view);
// The projection the editor's view uses (near 1, far 2000) with the shot's
// field of view and the given aspect ratio.
void ShotProjection(const CameraShot& shot, float aspect, D3DXMATRIX* projection);
