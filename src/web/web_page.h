// The dance as one web page: a single HTML file that holds the figure (the
// glTF export of the range, binary, in base64), the song's piece under it
// (Opus in WebM, in base64) and the player (page/player.js), so that it opens
// anywhere, offline, from a disk: nothing is fetched when it is viewed.
//
// Time 0 of the page is slot `from`'s pose; K playback steps later (17 ms
// each, at the file's own speeds, timing curves included) the page shows the
// editor's K-th step exactly: the glTF is keyed for that
// (GltfExportOptions::everyStepExact). The song's piece is the one the video
// export puts under the same frames: the song sounds `songOffset` seconds
// ahead of slot 0's pose.
//
// The page's data lists its figures, each a .glb; the player poses and draws
// every one on the one clock. A choreography gives one. A stage gives one
// .glb of every dancer (the stage's glTF export: each dancer's node stands
// at its place, its keys already delayed and mirrored), and the page names
// the dancers in the stage's order, as `kavtool stage pose --json` lists them.
//
// A camera track goes into the page as the shot of every playback step
// (eye, target, roll, field of view), worked out here by the video's own
// code, so that the page sees each step as `kavtool render --camera track`
// does, figure-following keys and the smooth follow included.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "camera/camera_track.h"
#include "export/gltf_export.h"

// Opus bits a second of the song's piece: a 3-minute song is about 2 MB.
constexpr int kWebPageSongBitrate = 96000;

struct WebPageOptions {
    int from = -1;  // first slot; -1: slot 0
    int to = -1;    // last slot; -1: the last slot holding a stored pose
    bool loop = false;
    QString songPath;       // empty: a page without sound
    double songOffset = 0;  // song seconds that sound with slot 0's pose
    const TimingCurve* curves = SegmentCurves;
    QString modFolder;  // the choreography's folder (meshes are looked for under it too)
    // Toon shading as the editor's: the shade ramp 1..4 (effect/effectN.bmp
    // from the current directory, else the built-in one) and the outline's width.
    bool toon = false;
    int shade = 2;
    float outline = 0.05f;
    // The view the page opens with: the follow camera's angles in degrees
    // (about y, then x) and distance, as the editor's, and the background.
    float yaw = 135.0f, pitch = 30.0f, distance = -10.0f;
    int red = 100, green = 100, blue = 100;
    bool grid = true;  // the floor grid and the world axes
    // The camera track (null or no keys: none); the page's view follows it
    // until the viewer turns the view. Keys on the dance's axis from slot 0.
    const CameraTrack* camera = nullptr;
    // A stage's view: the camera turns about this fixed point instead of
    // following the first figure.
    bool fixedTarget = false;
    D3DXVECTOR3 target{0, 0, 0};
};

struct WebPageResult {
    bool ok = false;
    QString error;         // Japanese, when !ok
    QStringList warnings;  // Japanese
    std::vector<QString> foundByTrailingPart, foundBesideFile;
    int from = 0, to = 0;
    double seconds = 0;  // the dance's length on the page
    int64_t figureBytes = 0, songBytes = 0, playerBytes = 0;
};

// The player's script as it goes into every page.
QByteArray WebPlayerScript();

// Writes the page of `doc` to `outPath` (replaced atomically; nothing is left
// on failure). `title` names the page. The song is cut and encoded by the
// ffmpeg program. The document is left as it was (for a camera track its
// pose is changed while the shots are worked out, then put back).
WebPageResult ExportWebPage(const _MOTIONDATA& doc, const QString& title, const QString& outPath,
                            const WebPageOptions& options, const ExportProgress& progress = {});

// Most playback steps whose camera shots go into a page: 8 floats each.
constexpr int64_t kWebPageMaxCameraSteps = 1000000;

// The page of a stage: every dancer on one floor, the song under step 0 at
// `options.songOffset`. The figures' poses change. `options.from` and `to`
// are not used: each figure dances its own timing.
WebPageResult ExportStageWebPage(const std::vector<GltfStageFigure>& figures,
                                 const std::vector<GltfStageDancer>& dancers, const QString& title,
                                 const QString& outPath, const WebPageOptions& options,
                                 const ExportProgress& progress = {});
