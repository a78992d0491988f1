// The dance as one web page (see web_page.h).
#include "web_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <string>

#include "camera/body_centre.h"
#include "camera/smooth_follow.h"
#include "platform/d3d/d3dx_mesh.h"
#include "platform/d3d/mesh_file.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "render/toon.h"
#include "stage/stage_pose.h"
#include "video/encoder.h"
#include "video/soundtrack.h"
#include "video/video.h"

namespace {

// Bounds of what is read back from the temporary folder.
constexpr uint64_t kMaxFigureBytes = uint64_t(1) << 30;
constexpr uint64_t kMaxSongBytes = uint64_t(1) << 30;

QByteArray Resource(const char* name) {
    QFile f(QStringLiteral(":/web/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool ReadBack(const QString& path, uint64_t limit, QByteArray* out) {
    FileBytes bytes;
    if (!ReadRegularFile(QStringToLocal(path), limit, &bytes)) return false;
    *out = QByteArray(reinterpret_cast<const char*>(bytes.data.get()), qsizetype(bytes.size));
    return true;
}

// Playback steps from slot 0's pose to slot `slot`'s at the file's speeds; a
// segment that never ends counts as none, as the video's song plan counts it.
int64_t StepsToSlot(const _MOTIONDATA& doc, int slot) {
    int64_t steps = 0;
    for (int n = 1; n <= slot && n < kSlotCount; ++n) steps += SegmentSteps(doc.Speed[n], kVideoMaxFrames);
    return steps;
}

// The song's piece under `frames` frames from `firstStep` steps after slot
// 0's pose, as Opus in WebM.
bool EncodeSong(const WebPageOptions& o, int64_t firstStep, int64_t frames, const QString& out,
                QString* why) {
    const VideoSong song{QFileInfo(o.songPath).absoluteFilePath(), o.songOffset};
    if (!CheckVideoSong(song, VideoFormat::WebM, why)) return false;
    const QString ffmpeg = FindFfmpeg();
    if (ffmpeg.isEmpty()) {
        *why = QCoreApplication::translate("WebPage",
                                           "曲を入れるには ffmpeg が要ります。パッケージ ffmpeg "
                                           "を入れてください (sudo apt-get install ffmpeg)。");
        return false;
    }
    const SoundtrackPlan plan = PlanSoundtrack(song, firstStep, frames, frames);
    // Only files: a playlist or a crafted container cannot make ffmpeg reach
    // anything but the disk.
    QProcess p;
    p.setProgram(ffmpeg);
    p.setArguments({QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-nostdin"), QStringLiteral("-protocol_whitelist"), QStringLiteral("file"),
                    QStringLiteral("-i"), QStringLiteral("file:") + song.path,
                    QStringLiteral("-filter_complex"), QString::fromLatin1(SoundtrackPieceFilters(plan)),
                    QStringLiteral("-c:a"), QStringLiteral("libopus"), QStringLiteral("-b:a"),
                    QString::number(kWebPageSongBitrate), QStringLiteral("-f"), QStringLiteral("webm"),
                    QStringLiteral("-y"), QStringLiteral("file:") + out});
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(-1)) {
        *why = QCoreApplication::translate("WebPage", "%1 を起動できません: %2").arg(ffmpeg, p.errorString());
        return false;
    }
    // Only the end of what ffmpeg says is kept: a broken file can make it say a lot.
    QByteArray said;
    while (!p.waitForFinished(100)) {
        said += p.readAllStandardError();
        if (said.size() > 4000) said = said.right(2000);
        if (p.state() == QProcess::NotRunning) break;
    }
    said += p.readAllStandardError();
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo(out).size() > 0) return true;
    QString detail = QString::fromLocal8Bit(said.trimmed());
    const qsizetype cut = detail.lastIndexOf(QLatin1Char('\n'));
    if (cut >= 0) detail = detail.mid(cut + 1);
    *why = QCoreApplication::translate("WebPage", "%1: 曲を音として読めません。").arg(o.songPath);
    if (!detail.isEmpty()) *why += QStringLiteral(" (") + detail + QLatin1Char(')');
    return false;
}

// Text for an HTML element's content.
QByteArray HtmlText(const QString& s) { return s.toHtmlEscaped().toUtf8(); }

// The template with each @NAME@ replaced once, in one pass: a value that
// holds such a word is not read again.
QByteArray FillTemplate(const QByteArray& page, const std::vector<std::pair<QByteArray, QByteArray>>& fill) {
    QByteArray out;
    qsizetype at = 0;
    while (true) {
        const qsizetype open = page.indexOf('@', at);
        const qsizetype close = open < 0 ? -1 : page.indexOf('@', open + 1);
        if (close < 0) break;
        const QByteArray name = page.mid(open + 1, close - open - 1);
        const auto it =
            std::find_if(fill.begin(), fill.end(), [&](const auto& f) { return f.first == name; });
        if (it == fill.end()) {
            out += page.mid(at, close - at);
            at = close;
            continue;
        }
        out += page.mid(at, open - at) + it->second;
        at = close + 1;
    }
    return out + page.mid(at);
}

// The toon ramp `level` as a PNG: the editor's file when it can be read, else
// the same ramp built in.
QByteArray RampPng(int level) {
    QImage ramp;
    if (const char* name = RampFileName(level)) ramp = QImage(QString::fromLatin1(name));
    if (ramp.isNull()) ramp = ToImage(BuiltinRamp(level));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ramp.convertToFormat(QImage::Format_RGB888).save(&out, "PNG");
    return png;
}

// Every part's pose and bounds as they were, put back when this goes.
class KeptPose {
public:
    explicit KeptPose(MOTIONOBJ* root) : root_(root) {
        for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root))
            kept_.push_back({p->mWorld, p->mRot, p->vOffset, p->vWorldPos, p->vAnimNow, p->qStart, p->qEnd,
                             p->qNow, p->BSphere});
    }
    ~KeptPose() {
        size_t i = 0;
        for (MOTIONOBJ* p = root_; p && i < kept_.size(); p = NextInWalk(p, root_), ++i) {
            const Kept& k = kept_[i];
            p->mWorld = k.world, p->mRot = k.rot, p->vOffset = k.offset, p->vWorldPos = k.worldPos;
            p->vAnimNow = k.animNow, p->qStart = k.start, p->qEnd = k.end, p->qNow = k.now;
            p->BSphere = k.sphere;
        }
    }
    KeptPose(const KeptPose&) = delete;
    KeptPose& operator=(const KeptPose&) = delete;

private:
    struct Kept {
        D3DXMATRIX world, rot;
        D3DXVECTOR3 offset, worldPos, animNow;
        D3DXQUATERNION start, end, now;
        BSPHERE sphere;
    };
    MOTIONOBJ* root_;
    std::vector<Kept> kept_;
};

// Parts without bounds (no mesh on a device: kavtool) get them from their
// mesh files, as the renderer computes them when it loads the meshes: the
// body centre weighs the parts by them.
void FillMissingBounds(MOTIONOBJ* root, const QString& folder) {
    std::map<QString, BSPHERE> read;
    for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root)) {
        if (p->BSphere.fRadius > 0.0f || !p->XName[0]) continue;
        const QString path = LookUpStoredPath(p->XName, folder).path;
        auto it = read.find(path);
        if (it == read.end()) {
            BSPHERE sphere{D3DXVECTOR3(0, 0, 0), 0.0f};
            XMeshData x;
            std::string why;
            if (QFileInfo(path).isFile() && ReadMeshFile(QStringToLocal(path), &x, &why) &&
                !x.vertices.empty())
                D3DXComputeBoundingSphere(reinterpret_cast<const D3DXVECTOR3*>(x.vertices[0].pos),
                                          DWORD(x.vertices.size()), sizeof(XVertex), &sphere.vCenter,
                                          &sphere.fRadius);
            it = read.emplace(path, sphere).first;
        }
        p->BSphere = it->second;
    }
}

// The track's shot at each of the page's steps 0..steps (step 0: slot
// `from`'s pose, `firstStep` steps after slot 0's), as the video's frames
// take them: the figure posed at the step, its body centre, the smooth
// follow stepped once per frame from rest. Eight floats a step: eye,
// target, roll, field of view. Throws std::bad_alloc.
std::vector<float> TrackShots(_MOTIONDATA* doc, const TimingCurve* curves, int from, int to, int64_t steps,
                              int64_t firstStep, const CameraTrack& track, const QString& folder) {
    const TimingCurve linear[kSlotCount] = {};
    const DanceTiming timing{from, to, true};
    KeptPose kept(doc->pTop);
    FillMissingBounds(doc->pTop, folder);
    std::vector<float> out;
    out.reserve(size_t(steps + 1) * 8);
    SmoothFollow follow;
    for (int64_t k = 0; k <= steps; ++k) {
        PoseAtStep(doc, curves ? curves : linear, timing, k);
        Trans(doc->pTop, doc->pTop);
        Gousei(doc->pTop, doc->pTop);
        CameraAnchors at;
        at.centre = at.smooth = BodyCentre(doc->pTop);
        // The video's first frame is drawn twice, the first time to aim the follow.
        if (k == 0) follow.Step(at.centre, 0.0);
        at.smooth = follow.Step(at.centre, kExportStepSeconds);
        const CameraShot shot = ShotAt(track, double(firstStep + k) * kExportStepSeconds, at);
        const float values[] = {shot.eye.x,    shot.eye.y,    shot.eye.z, shot.target.x,
                                shot.target.y, shot.target.z, shot.roll,  shot.fov};
        out.insert(out.end(), std::begin(values), std::end(values));
    }
    return out;
}

// Floats as the page reads them: a Float32Array's bytes, little-endian.
QByteArray FloatBytes(const std::vector<float>& values) {
    static_assert(sizeof(float) == 4);
    QByteArray out(qsizetype(values.size() * 4), Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        for (int b = 0; b < 4; ++b) out[qsizetype(i * 4 + b)] = char((bits >> (8 * b)) & 0xff);
    }
    return out;
}

// What a page holds besides the song and the player.
struct PageFigure {
    QByteArray glb;
    int64_t steps = 0;      // playback steps of the dance on the page
    int64_t firstStep = 0;  // steps from slot 0's pose to the page's time 0 (where the song is cut)
    QJsonObject figure;     // what the player is told of the figure besides its .glb
    QByteArray shots;       // the camera track's shots (TrackShots), or empty
};

// The song's piece, the data and the file: the page once its figure is made.
void FinishPage(const QString& title, const QString& outPath, const WebPageOptions& o,
                const QTemporaryDir& temp, PageFigure f, WebPageResult* r) {
    const QByteArray page = Resource("page.html"), player = WebPlayerScript();
    r->seconds = double(f.steps) * kExportStepSeconds;
    // The song's piece: as many frames as the dance has steps, and the last pose's.
    QByteArray song;
    if (!o.songPath.isEmpty()) {
        const QString songPath = temp.filePath(QStringLiteral("song.webm"));
        if (!EncodeSong(o, f.firstStep, f.steps + 1, songPath, &r->error)) return;
        if (!ReadBack(songPath, kMaxSongBytes, &song)) {
            r->error = QCoreApplication::translate("WebPage", "一時フォルダの曲を読み返せませんでした。");
            return;
        }
    }

    QJsonObject data;
    data[QStringLiteral("title")] = title;
    data[QStringLiteral("step")] = kExportStepSeconds;
    data[QStringLiteral("duration")] = r->seconds;
    data[QStringLiteral("loop")] = o.loop;
    f.figure[QStringLiteral("glb")] = QString::fromLatin1(f.glb.toBase64());
    data[QStringLiteral("figures")] = QJsonArray{f.figure};
    if (!song.isEmpty()) {
        data[QStringLiteral("audio")] = QString::fromLatin1(song.toBase64());
        data[QStringLiteral("audioType")] = QStringLiteral("audio/webm");
    }
    // The editor's view as it opens: camera angles in degrees, distance, background.
    QJsonObject camera{{QStringLiteral("yaw"), double(o.yaw)},
                       {QStringLiteral("pitch"), double(o.pitch)},
                       {QStringLiteral("distance"), double(o.distance)}};
    if (o.fixedTarget)
        camera[QStringLiteral("target")] =
            QJsonArray{double(o.target.x), double(o.target.y), double(o.target.z)};
    data[QStringLiteral("camera")] = camera;
    if (!f.shots.isEmpty()) data[QStringLiteral("track")] = QString::fromLatin1(f.shots.toBase64());
    data[QStringLiteral("background")] = QJsonArray{o.red, o.green, o.blue};
    data[QStringLiteral("grid")] = o.grid;
    if (o.toon)
        data[QStringLiteral("toon")] =
            QJsonObject{{QStringLiteral("ramp"), QString::fromLatin1(RampPng(o.shade).toBase64())},
                        {QStringLiteral("outline"), double(o.outline)}};
    data[QStringLiteral("labels")] =
        QJsonObject{{QStringLiteral("play"), QCoreApplication::translate("WebPage", "再生")},
                    {QStringLiteral("pause"), QCoreApplication::translate("WebPage", "一時停止")}};
    // Inside a script element "</script" would end it: '<' goes escaped.
    QByteArray json = QJsonDocument(data).toJson(QJsonDocument::Compact);
    json.replace("<", "\\u003c");

    const QByteArray html =
        FillTemplate(page, {{"TITLE", HtmlText(title)},
                            {"START", HtmlText(QCoreApplication::translate("WebPage", "▶ 再生"))},
                            {"LOOP", HtmlText(QCoreApplication::translate("WebPage", "繰り返す"))},
                            {"TRACK", HtmlText(QCoreApplication::translate("WebPage", "カメラトラック"))},
                            {"DATA", json},
                            {"PLAYER", player}});
    std::string why;
    if (!WriteFileAtomically(QStringToLocal(outPath), std::string(html.constData(), size_t(html.size())),
                             &why)) {
        r->error = QCoreApplication::translate("WebPage", "%1 に書き出せませんでした。%2")
                       .arg(outPath, QString::fromUtf8(why));
        return;
    }
    r->figureBytes = f.glb.size();
    r->songBytes = song.size();
    r->playerBytes = player.size();
    r->ok = true;
}

// The page's start: the player built in and a temporary folder; false with r->error.
bool StartPage(const QTemporaryDir& temp, WebPageResult* r) {
    if (Resource("page.html").isEmpty() || WebPlayerScript().isEmpty()) {
        r->error = QCoreApplication::translate("WebPage", "プレーヤーが組み込まれていません。");
        return false;
    }
    if (!temp.isValid()) {
        r->error = QCoreApplication::translate("WebPage", "一時フォルダを作れませんでした。%1")
                       .arg(temp.errorString());
        return false;
    }
    return true;
}

// What the figure's glTF export tells the page's caller; false when it failed.
bool TakeGltfResult(const GltfExportResult& e, WebPageResult* r) {
    r->warnings = e.warnings;
    r->foundByTrailingPart = e.foundByTrailingPart;
    r->foundBesideFile = e.foundBesideFile;
    if (!e.ok) r->error = e.error;
    return e.ok;
}

}  // namespace

QByteArray WebPlayerScript() { return Resource("player.js"); }

WebPageResult ExportWebPage(const _MOTIONDATA& doc, const QString& title, const QString& outPath,
                            const WebPageOptions& o, const ExportProgress& progress) {
    WebPageResult r;
    QTemporaryDir temp;
    if (!StartPage(temp, &r)) return r;

    // The figure: the glTF export, keyed so that every playback step is the editor's.
    GltfExportOptions g;
    g.from = o.from;
    g.to = o.to;
    g.curves = o.curves;
    g.modFolder = o.modFolder;
    g.everyStepExact = true;
    const QString glbPath = temp.filePath(QStringLiteral("figure.glb"));
    const GltfExportResult e = ExportGltf(doc, title, glbPath, g, progress);
    if (!TakeGltfResult(e, &r)) return r;
    r.from = e.from;
    r.to = e.to;
    PageFigure f;
    f.steps = e.steps;
    f.firstStep = StepsToSlot(doc, e.from);
    f.figure[QStringLiteral("name")] = title;
    if (!ReadBack(glbPath, kMaxFigureBytes, &f.glb)) {
        r.error = QCoreApplication::translate("WebPage", "一時フォルダの glTF を読み返せませんでした。");
        return r;
    }
    if (o.camera && !o.camera->Empty()) {
        if (e.steps >= kWebPageMaxCameraSteps) {
            r.error = QCoreApplication::translate(
                          "WebPage", "カメラトラックを入れるには踊りが長すぎます（%1 ステップ、上限は %2）。")
                          .arg(e.steps + 1)
                          .arg(kWebPageMaxCameraSteps);
            return r;
        }
        try {
            // Posed here and put back as it was: the caller's document is only lent.
            f.shots = FloatBytes(TrackShots(const_cast<_MOTIONDATA*>(&doc), o.curves, e.from, e.to, e.steps,
                                            f.firstStep, *o.camera, o.modFolder));
        } catch (const std::bad_alloc&) {
            r.error = QCoreApplication::translate("WebPage", "メモリが足りません。");
            return r;
        }
    }
    FinishPage(title, outPath, o, temp, std::move(f), &r);
    return r;
}

WebPageResult ExportStageWebPage(const std::vector<GltfStageFigure>& figures,
                                 const std::vector<GltfStageDancer>& dancers, const QString& title,
                                 const QString& outPath, const WebPageOptions& o,
                                 const ExportProgress& progress) {
    WebPageResult r;
    QTemporaryDir temp;
    if (!StartPage(temp, &r)) return r;
    const QString glbPath = temp.filePath(QStringLiteral("stage.glb"));
    const GltfExportResult e = ExportStageGltf(figures, dancers, title, glbPath, progress);
    if (!TakeGltfResult(e, &r)) return r;
    PageFigure f;
    f.steps = e.steps;
    f.figure[QStringLiteral("name")] = title;
    // The dancers in the stage's order, each by its "mod" as the stage names it.
    QJsonArray names;
    for (const GltfStageDancer& d : dancers) names.append(QString::fromUtf8(d.dancer.mod.c_str()));
    f.figure[QStringLiteral("dancers")] = names;
    if (!ReadBack(glbPath, kMaxFigureBytes, &f.glb)) {
        r.error = QCoreApplication::translate("WebPage", "一時フォルダの glTF を読み返せませんでした。");
        return r;
    }
    FinishPage(title, outPath, o, temp, std::move(f), &r);
    return r;
}
