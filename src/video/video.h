// Rendering the dance to a video: the frames the editor shows while playing a
// range of slots, one per playback step, drawn offscreen by the same DrawFrame
// and handed to an encoder (ffmpeg through a pipe, or PNG files) that runs
// beside the renderer.
//
// The first frame shows slot `from`'s pose; then come the playback's own steps
// of every segment up to `to`, the last frame of each pass showing slot `to`'s
// pose exactly. Further passes (loops) first return from `to` to `from` as
// the editor's looping playback does. The frame rate is the editor's:
// 1000 / 17 frames per second.
//
// Everything the export touches (poses, playback state, camera, display
// switches, the device, the font and the shade ramp) is put back afterwards,
// so the editor can export the open document without disturbing it.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "encoder.h"
#include "soundtrack.h"
#include "camera/camera_track.h"
#include "model/motion.h"
#include "render/stage_load.h"

struct VideoOptions {
    int from = 0, to = 0;  // slot range, from < to
    bool perSlot = false;  // each segment at the speed of its end slot; else `speed`
    int speed = 5;         // the common step in hundredths, 1..25 (the speed slider)
    int loops = 1;         // passes over the range
    int width = 780, height = 640;
    bool toon = false;
    int shade = 2;          // 1..4: light, normal, dark, black
    float outline = 0.05f;  // outline width: 0.02 thin, 0.05 normal, 0.09 thick
    bool grid = true;       // floor grid and world axes
    bool markers = false;   // part markers, the selected part's axes and box
    bool text = false;      // status text
    bool fixedCamera = false;
    // Through the camera track when it has keys: each frame shows the track's
    // shot at its time on the dance's axis (StepsToSlot's steps of 17 ms,
    // a further pass at the first's times). Else with smoothFollow the view's
    // camera (CameraX, CameraY, Mz) orbits the smooth follow of the figure's
    // body centre. Else the follow or fixed camera (fixedCamera).
    CameraTrack track;
    bool smoothFollow = false;
    int red = 100, green = 100, blue = 100;
    VideoSong song;  // sound for MP4 and WebM (see soundtrack.h)
};

constexpr int kVideoMinWidth = 16, kVideoMinHeight = 16;
constexpr int kVideoMaxWidth = 7680, kVideoMaxHeight = 4320;
// More frames than this (about 4.7 hours) are refused rather than rendered.
constexpr int64_t kVideoMaxFrames = 1000000;

// The format named by the output: a path ending in "/" (or an existing
// folder) is a PNG sequence, else .mp4, .webm or .gif. False with *why for an
// unknown extension or a folder that does not exist.
bool VideoFormatFor(const QString& output, VideoFormat* format, QString* why);
// Checks what can be checked without the document (size, range bounds, speed,
// loops, shade, the output's folder). False with *why (Japanese).
bool CheckVideoOptions(const VideoOptions& options, VideoFormat format, QString* why);
// Number of frames the export of `data` gives: 1 + the steps of every
// segment. 0 with *why when the range is empty, a segment's speed never
// reaches its end, or the count exceeds kVideoMaxFrames.
int64_t CountVideoFrames(const _MOTIONDATA& data, const VideoOptions& options, QString* why);
// Steps playback takes over one segment at speed `speed` (the same float sums
// as playback); 0 when it never ends or exceeds `limit`.
int64_t SegmentSteps(float speed, int64_t limit);

// Playback steps from slot 0's pose to slot `slot`'s on the editor's time
// axis at the export's speeds; a segment that never ends counts as none, as
// when the editor plays a range with its song (playback/locked_playback.h).
int64_t StepsToSlot(const _MOTIONDATA& data, const VideoOptions& options, int slot);
// Where the song lies under the export of `data` with `frames` frames
// (CountVideoFrames): the range's first frame on the axis, and with loops a
// pass and its way back as the piece that repeats.
SoundtrackPlan PlanVideoSoundtrack(const _MOTIONDATA& data, const VideoOptions& options, int64_t frames);

// Called after every frame handed to the encoder; return false to cancel.
using VideoProgress = std::function<bool(int64_t done, int64_t total)>;

// The offscreen device the frames are drawn on, in place of the editor's
// while it exists (lpD3DDevice, the font and the mesh hook are swapped in and
// restored by the destructor). Meshes may be loaded while it is open.
class VideoRenderer {
public:
    VideoRenderer();
    ~VideoRenderer();
    VideoRenderer(const VideoRenderer&) = delete;
    VideoRenderer& operator=(const VideoRenderer&) = delete;

    // Makes a width x height target: EGL without a display when it can be had,
    // else an offscreen context of the platform. False with *why.
    bool Open(int width, int height, QString* why);
    // The renderer's name (for the benchmark).
    const char* RendererName() const;

    // Renders `data` to `output` in `format`. The output appears only when
    // everything went well: a failure or a cancel leaves nothing behind.
    // `data` and every global the frame reads are as before afterwards.
    bool Render(_MOTIONDATA* data, const VideoOptions& options, VideoFormat format, const QString& output,
                const VideoProgress& progress, QString* why);
    // Renders a stage: every dancer at each step from the first to the end of
    // the last one's dance (StageSteps), each figure at the timing its
    // SetStageTiming gave. The camera is the fixed one with
    // options.fixedCamera, else one framing every dancer (FrameStage). The
    // song is options.song; the slot range and loops are not used.
    bool RenderStage(LoadedStage* stage, const VideoOptions& options, VideoFormat format,
                     const QString& output, const VideoProgress& progress, QString* why);
    // The picture last drawn, as RGBA bytes, bottom row first (for measuring).
    bool ReadFrame(unsigned char* rgba);
    // True when the last Render stopped because progress asked it to.
    bool Cancelled() const { return cancelled_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool cancelled_ = false;
};
