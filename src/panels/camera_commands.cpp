// The camera track's commands (see camera_commands.h).
#include "camera_commands.h"

#include <cmath>

#include "camera/auto_camera.h"
#include "camera/body_centre.h"
#include "edits.h"
#include "file_commands.h"
#include "model/segment_curves.h"
#include "music_doc.h"
#include "platform/win/translations.h"
#include "playback/locked_playback.h"
#include "render/view_state.h"
#include "stage/stage_pose.h"

// With a song and a finite cursor, song seconds become dance seconds by subtracting the offset:
// cursor 12.5 with offset 2 gives 10.5. Otherwise the current slot's start time at the slots' own
// speeds is used.
double CameraKeyTime(double cursor) {
    const MusicSettings& music = DocumentMusic();
    double t = music.HasSong() && std::isfinite(cursor) ? cursor - music.offset
                                                        : TimeRange(Cha, 3, AnimeFramePlus, No, No).slotTime;
    // Snapping works in song time: the dance time plus offset picks the nearest beat, and the
    // beat's time minus offset returns to dance time. This also applies to the slot-time path.
    if (music.HasSong() && music.hasGrid) {
        const double beat = music.grid.NearestBeatIndex(t + music.offset);
        t = music.grid.BeatTime(beat) - music.offset;
    }
    return t;
}

void RecordCameraKeyCommand(double cursor) {
    // A whole copy is kept unchanged for the undo step, while track is edited.
    const CameraTrack before = DocumentCameraTrack();
    CameraTrack track = before;
    CameraKey key;
    key.time = CameraKeyTime(cursor);
    key.eye = CameraPos;
    // The view looks along its matrix' third column, as far as the orbit is long.
    const D3DXVECTOR3 ahead(mView._13, mView._23, mView._33);
    // The target lies at the orbit distance |Mz| along the view from the eye.
    key.target = CameraPos + ahead * std::fabs(Mz);
    key.fov = kCameraDefaultFov;
    // Any key within a microsecond of the new time is dropped, so recording at an existing time
    // replaces that key.
    std::erase_if(track.keys, [&key](const CameraKey& k) { return std::fabs(k.time - key.time) < 1e-6; });
    track.keys.push_back(key);
    // The key was appended at the end, so the track is sorted again to keep keys in time order.
    SortCameraKeys(&track);
    SetDocumentCameraTrack(track);
    RecordCameraChange(TrText("CameraCommands", "カメラキーを記録"), before);
}

namespace {

// Runs `edit` on a copy of the track's key `index` and records the change,
// when the index is in the track and the edit changed something.
template <typename Edit>
void EditCameraKey(int index, const QString& text, Edit edit) {
    // The index is checked against the unedited track before any edit reaches keys[index].
    const CameraTrack before = DocumentCameraTrack();
    if (index < 0 || size_t(index) >= before.keys.size()) return;
    CameraTrack track = before;
    edit(&track);
    SortCameraKeys(&track);
    // The track is sorted before the comparison, so an edit that changes nothing records no step.
    if (track == before) return;
    SetDocumentCameraTrack(track);
    RecordCameraChange(text, before);
}

}  // namespace

void MoveCameraKeyCommand(int index, double seconds) {
    // NaN or infinite seconds are dropped before any capture.
    if (!std::isfinite(seconds)) return;
    EditCameraKey(index, TrText("CameraCommands", "カメラキーを移動"), [&](CameraTrack* t) {
        CameraKey key = t->keys[size_t(index)];
        key.time = seconds;
        // The key's own entry is erased first so it cannot match itself. Then any other key within
        // a microsecond of the target is removed: moving to 4.0 onto a key at 4.0 replaces it.
        t->keys.erase(t->keys.begin() + index);
        std::erase_if(t->keys, [&key](const CameraKey& k) { return std::fabs(k.time - key.time) < 1e-6; });
        t->keys.push_back(key);
    });
}

void RemoveCameraKeyCommand(int index) {
    EditCameraKey(index, TrText("CameraCommands", "カメラキーを削除"),
                  [&](CameraTrack* t) { t->keys.erase(t->keys.begin() + index); });
}

void SetCameraKeyNextCommand(int index, bool cut, const TimingCurve& curve) {
    EditCameraKey(index, TrText("CameraCommands", "カメラキーのつなぎ方"), [&](CameraTrack* t) {
        CameraKey& k = t->keys[size_t(index)];
        k.cut = cut;
        // A cut has no transition, so its curve is reset to the default.
        k.curve = cut ? TimingCurve{} : curve;
    });
}

bool AutoCameraCommand(unsigned variant, QString* why) {
    const MusicSettings& music = DocumentMusic();
    // The refusal leaves the track untouched and explains why through *why.
    if (!music.HasSong() || !music.hasGrid || music.beatsPerBar == 0) {
        *why = TrText("CameraCommands",
                      "曲のテンポと小節が分かりません。「音楽」で曲を開き、テンポと小節を調べてください。");
        return false;
    }
    // The timing covers slot 0 to the last danced slot at the current slider speed.
    const DanceTiming timing{0, LastDancedSlot(Cha.pTop), true, AnimeFramePlus};
    const int64_t steps = DanceSteps(Cha, timing);
    // Zero steps means no dance. More than ten times the per-segment limit is refused too.
    if (steps <= 0 || steps > kMaxSegmentSteps * 10) {
        *why = TrText("CameraCommands",
                      "踊りがありません（スロット 1 から先にポーズがないか、速度が 0 の区間があります）。");
        return false;
    }
    // The dance posed step by step, and the pose and the playback's own
    // state of each part put back afterwards (the dance may be playing).
    const PoseCapture held = CaptureAllPoses();
    struct Playing {
        D3DXQUATERNION start, end, now;
        D3DXVECTOR3 at;
    };
    std::vector<Playing> playing;
    // Each part's playback quaternions and animated position are saved in walk order. They are
    // restored below by position, which assumes the walk gives the same order.
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop))
        playing.push_back({p->qStart, p->qEnd, p->qNow, p->vAnimNow});
    // This poses the figure at each step, so the parts' live pose and playback state are
    // overwritten and restored next.
    const std::vector<FigureBox> boxes = FigureBoxesAtSteps(&Cha, SegmentCurves, timing, steps);
    // Each part gets back its live rotation and offset from before the pass.
    for (const PoseCapture::Entry& e : held.parts) {
        e.part->mRot = e.rot;
        e.part->vOffset = e.offset;
    }
    size_t i = 0;
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop), ++i)
        p->qStart = playing[i].start, p->qEnd = playing[i].end, p->qNow = playing[i].now,
        p->vAnimNow = playing[i].at;
    // Run on the restored tree before building the camera.
    Trans(Cha.pTop, Cha.pTop);
    Gousei(Cha.pTop, Cha.pTop);

    std::vector<AutoCameraMusic::Section> sections;
    // Only each section's start and end are handed to the camera.
    for (const auto& s : music.sections) sections.push_back({s.start, s.end});
    AutoCameraOptions options;
    options.aspect = ViewAspect();
    options.variant = variant;
    const CameraTrack track =
        AutoCamera(BarsOnTheDance(music.grid.bpm, music.grid.firstBeat, music.beatsPerBar, music.barBeat,
                                  music.offset, sections, double(steps) * kStepSeconds),
                   boxes, kStepSeconds, options);
    // No bar line during the dance gives an empty track, which is refused rather than stored.
    if (track.Empty()) {
        *why = TrText("CameraCommands", "踊りの間に小節の頭がありません。");
        return false;
    }
    // The whole track is replaced, as one undo step.
    const CameraTrack before = DocumentCameraTrack();
    SetDocumentCameraTrack(track);
    RecordCameraChange(TrText("CameraCommands", "カメラを自動で付ける"), before);
    return true;
}
