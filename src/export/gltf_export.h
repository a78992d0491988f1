// glTF 2.0 export of a choreography: one node per part in tree order, one mesh
// per X file, and one animation whose keys are the stored slots (or, baked,
// every step of the editor's playback), timed as the editor plays them. A
// segment with a timing curve other than linear is always baked, step by step.
//
// Coordinates: the editor is left-handed with row vectors, glTF right-handed
// with column vectors. Mirroring z (S = diag(1, 1, -1)) turns a world matrix M
// into S M S: positions and translations get -z, a rotation quaternion
// (x, y, z, w) becomes (-x, -y, z, w), and every triangle is written with its
// corners reversed, so that the picture is neither mirrored nor inside out.
//
// The file is written by tinygltf and replaces the target atomically; on any
// failure nothing is left behind. No display and no OpenGL are needed.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "camera/camera_track.h"
#include "model/motion.h"
#include "model/segment_curves.h"
#include "stage/stage_pose.h"

// One playback step of the editor's frame loop.
constexpr double kExportStepSeconds = 0.017;
// Longest animation written: a million steps, about 4.7 hours. A tiny speed
// in a file would otherwise make the step count, and with --bake the file,
// grow without bound.
constexpr int64_t kExportMaxSteps = 1000000;
// Baked samples (steps times parts) at most: 4M samples are about 120 MB of
// keys, held a few times over while the file is built.
constexpr int64_t kExportMaxBakedSamples = int64_t(1) << 22;
// The editor's common step before anyone moves the slider.
constexpr float kExportDefaultSpeed = 0.05f;

struct GltfExportOptions {
    int from = -1;             // first slot; -1: slot 0
    int to = -1;               // last slot; -1: the last slot holding a stored pose
    bool commonSpeed = false;  // every segment at `speed` instead of the file's per-slot speeds
    float speed = kExportDefaultSpeed;
    bool bake = false;  // one key per playback step instead of one per slot
    // A linear segment keyed at its first, next-to-last and last playback
    // step instead of at its slot: the editor's weight grows by the speed
    // each step and its last step may overshoot the slot, which keys at the
    // slots alone cannot show. With these keys a reader's own interpolation
    // gives every playback step exactly, for a few keys more. The range's
    // last step is its last slot's own pose, where playing it once ends.
    bool everyStepExact = false;
    // The timing curve of each segment (kSlotCount of them; the document's by
    // default). A linear segment has one key at its slot; an eased or held
    // one is baked with a key at every playback step, since glTF's own
    // interpolation between the slots could not follow the curve. Null: every
    // segment linear.
    const TimingCurve* curves = SegmentCurves;
    // The camera track (null or no keys: none): written as a perspective
    // camera on a node of its own at the scene's top, keyed at every
    // playback step with the track's shot at that step's time on the
    // dance's axis. Its lens is the first key's (glTF animates no lens).
    // Keys that follow the figure are not written (a warning says so).
    const CameraTrack* camera = nullptr;
    float cameraAspect = 4.0f / 3.0f;
    bool strict = false;  // a missing or unreadable mesh or texture fails the export
    // The choreography file's folder (empty: not known): a mesh not found
    // from the current directory is also looked for under it (a Windows
    // absolute path by its trailing part).
    QString modFolder;
};

struct GltfExportResult {
    bool ok = false;
    QString error;         // Japanese, when !ok
    QStringList warnings;  // Japanese: missing meshes and textures, an export without animation
    std::vector<QString> foundByTrailingPart;  // "stored → found" for meshes found by their trailing part
    std::vector<QString> foundBesideFile;      // "stored → found" for meshes found under modFolder
    int from = 0, to = 0;                      // the slots exported
    bool animated = false;                     // false when the range holds no stored pose
    int64_t keys = 0;                          // keys of every channel
    int64_t steps = 0;                         // playback steps from the first key to the last
};

// Called before each part's mesh is read (`done` of `total`) and once at the
// end with done == total. Returning false cancels the export.
using ExportProgress = std::function<bool(int done, int total)>;

// The last slot in which any part holds something other than the never-stored
// pose (identity rotation, zero offset); -1 when there is none.
int LastStoredSlot(const MOTIONOBJ* root);
// Why a slot range cannot be exported, or empty.
QString ExportRangeRefusal(int from, int to);
// Steps the editor's playback takes for one segment at `speed`: the frame
// grows by `speed` each step and the segment ends on the step that takes it
// to 1 or beyond. -1 when it never ends (a speed of 0, negative or not a
// number) or takes more than `cap` steps.
int64_t PlaybackSteps(float speed, int64_t cap);

// Writes `doc` to `outPath` (".glb" binary, ".gltf" JSON beside a ".bin" and
// the textures as PNG files). Meshes and textures are looked up as the editor
// does, relative to the current directory (meshes named by Windows absolute
// paths by their trailing part, also under options.modFolder). `title` names the animation. The
// document is only read.
GltfExportResult ExportGltf(const _MOTIONDATA& doc, const QString& title, const QString& outPath,
                            const GltfExportOptions& options, const ExportProgress& progress = {});

// The editor's pose at `slot`: every part's slot loaded, then world positions
// and world matrices composed as the frame loop composes them. Changes the
// current pose of `doc`, nothing else.
void ComposeSlot(_MOTIONDATA* doc, int slot);

// A stage as glTF 2.0: a node tree per dancer, its root node standing at the
// dancer's place and facing, the figure's parts below it, and one animation
// with each dancer's own channels, a key at every playback step of the stage
// (the dancer's pose at step - delay, mirrored when it is), so that every
// reader plays what the editor plays. Dancers of one figure share its
// meshes. Each figure's meshes and textures are looked up from its own
// folder, as the stage renders them, never from the working directory. The
// figures' current poses change; nothing else does.
struct GltfStageFigure {
    _MOTIONDATA* doc = nullptr;
    const TimingCurve* curves = nullptr;  // kSlotCount of them; null: every segment linear
    DanceTiming timing;
    QString modFolder;  // the .mod's folder: its meshes and textures are looked up from there
};
struct GltfStageDancer {
    size_t figure = 0;   // index into the figures
    QString name;        // the dancer node's name
    StageDancer dancer;  // place, facing and mirror
    int64_t delay = 0;   // steps
};
GltfExportResult ExportStageGltf(const std::vector<GltfStageFigure>& figures,
                                 const std::vector<GltfStageDancer>& dancers, const QString& title,
                                 const QString& outPath, const ExportProgress& progress = {});
