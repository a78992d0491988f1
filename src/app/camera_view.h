// "カメラ" → "カメラで見る": the 3-D view seen through the document's camera
// track at the dance's time of each frame: the play head's while the dance
// plays, the time cursor's while it is dragged or where it was placed, else
// the current slot's pose. Moving the view by hand (orbit, zoom) leaves it.
#pragma once

#include <cmath>

#include "camera/camera_track.h"
#include "camera/smooth_follow.h"

struct _MOTIONDATA;

class CameraView {
public:
    void SetOn(bool on);
    bool On() const { return on_; }
    // The time cursor's song seconds while it is dragged; NaN once let go.
    void SetScrub(double songSeconds) { scrub_ = songSeconds; }
    // The shot of this frame, or null when it is off or the track has no
    // keys. `placedCursor` is the time cursor's song seconds where it was
    // placed, NaN when it stands at the current slot. *left turns true when
    // the view was moved by hand since the last frame: it is off then.
    const CameraShot* Frame(const _MOTIONDATA& data, double placedCursor, bool* left);

private:
    void Remember();
    bool on_ = false;
    double scrub_ = std::nan("");
    float pitch_ = 0, yaw_ = 0, distance_ = 0;  // the view's own camera when last seen
    SmoothFollow follow_;
    CameraShot shot_;
};

// Seconds on the dance's time axis the view shows (see CameraView).
double ViewedDanceSeconds(const _MOTIONDATA& data, double scrubbed, double placedCursor);
