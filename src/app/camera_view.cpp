// The view through the camera track (see camera_view.h).
#include "camera_view.h"

#include <algorithm>

#include "camera/body_centre.h"
#include "model/motion.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "render/view_state.h"

// Picks the time shown in this order: the running play head, then a finite scrub time, then the
// placed cursor, then slot No's time, each less the music offset; with a = 2, b = 4 and AnimeFrame
// 0.25 it gives 2.5 − offset.
double ViewedDanceSeconds(const _MOTIONDATA& data, double scrubbed, double placedCursor) {
    const double offset = DocumentMusic().offset;
    if (data.Playing == 1 && data.PlayNo >= 1 && data.PlayNo < kSlotCount) {
        // The play head: the way through the segment ending at PlayNo.
        const double a = SlotSongTime(data.PlayNo - 1), b = SlotSongTime(data.PlayNo);
        // A non-finite frame counts as 0 and the rest is held to 0–1, so the head stays within its
        // segment.
        const double f = std::isfinite(data.AnimeFrame) ? std::clamp(double(data.AnimeFrame), 0.0, 1.0) : 0.0;
        return a + (b - a) * f - offset;
    }
    if (std::isfinite(scrubbed)) return scrubbed - offset;
    if (std::isfinite(placedCursor)) return placedCursor - offset;
    return SlotSongTime(No) - offset;
}

void CameraView::SetOn(bool on) {
    on_ = on;
    follow_.Stop();
    // Takes the current camera as the reference that Frame compares against.
    Remember();
}

void CameraView::Remember() { pitch_ = CameraX, yaw_ = CameraY, distance_ = Mz; }

const CameraShot* CameraView::Frame(const _MOTIONDATA& data, double placedCursor, bool* left) {
    if (!on_) return nullptr;
    // Any change to the camera since Remember turns the view off and reports it through *left.
    if (CameraX != pitch_ || CameraY != yaw_ || Mz != distance_) {
        SetOn(false);
        *left = true;
        return nullptr;
    }
    const CameraTrack track = DocumentCameraTrack();
    if (track.Empty() || !data.pTop) return nullptr;
    CameraAnchors at;
    at.centre = at.smooth = BodyCentre(data.pTop);
    // The follow filter advances a fixed 0.017 s per call.
    if (UsesSmoothFollow(track)) at.smooth = follow_.Step(at.centre, 0.017);
    shot_ = ShotAt(track, ViewedDanceSeconds(data, scrub_, placedCursor), at);
    // Points at a member that the next call overwrites.
    return &shot_;
}
