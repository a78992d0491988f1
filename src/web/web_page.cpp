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
#include <string>

#include "platform/d3d/d3dx_mesh.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "render/toon.h"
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

// The song's piece under `frames` frames from slot `from`, as Opus in WebM.
bool EncodeSong(const _MOTIONDATA& doc, const WebPageOptions& o, int from, int64_t frames, const QString& out,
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
    const SoundtrackPlan plan = PlanSoundtrack(song, StepsToSlot(doc, from), frames, frames);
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

}  // namespace

QByteArray WebPlayerScript() { return Resource("player.js"); }

WebPageResult ExportWebPage(const _MOTIONDATA& doc, const QString& title, const QString& outPath,
                            const WebPageOptions& o, const ExportProgress& progress) {
    WebPageResult r;
    const QByteArray page = Resource("page.html"), player = WebPlayerScript();
    if (page.isEmpty() || player.isEmpty()) {
        r.error = QCoreApplication::translate("WebPage", "プレーヤーが組み込まれていません。");
        return r;
    }
    QTemporaryDir temp;
    if (!temp.isValid()) {
        r.error = QCoreApplication::translate("WebPage", "一時フォルダを作れませんでした。%1")
                      .arg(temp.errorString());
        return r;
    }

    // The figure: the glTF export, keyed so that every playback step is the editor's.
    GltfExportOptions g;
    g.from = o.from;
    g.to = o.to;
    g.curves = o.curves;
    g.modFolder = o.modFolder;
    g.everyStepExact = true;
    const QString glbPath = temp.filePath(QStringLiteral("figure.glb"));
    const GltfExportResult e = ExportGltf(doc, title, glbPath, g, progress);
    r.warnings = e.warnings;
    r.foundByTrailingPart = e.foundByTrailingPart;
    r.foundBesideFile = e.foundBesideFile;
    if (!e.ok) {
        r.error = e.error;
        return r;
    }
    r.from = e.from;
    r.to = e.to;
    r.seconds = double(e.steps) * kExportStepSeconds;
    QByteArray glb;
    if (!ReadBack(glbPath, kMaxFigureBytes, &glb)) {
        r.error = QCoreApplication::translate("WebPage", "一時フォルダの glTF を読み返せませんでした。");
        return r;
    }

    // The song's piece: as many frames as the dance has steps, and the last pose's.
    QByteArray song;
    if (!o.songPath.isEmpty()) {
        const QString songPath = temp.filePath(QStringLiteral("song.webm"));
        if (!EncodeSong(doc, o, e.from, e.steps + 1, songPath, &r.error)) return r;
        if (!ReadBack(songPath, kMaxSongBytes, &song)) {
            r.error = QCoreApplication::translate("WebPage", "一時フォルダの曲を読み返せませんでした。");
            return r;
        }
    }

    QJsonObject data;
    data[QStringLiteral("title")] = title;
    data[QStringLiteral("step")] = kExportStepSeconds;
    data[QStringLiteral("duration")] = r.seconds;
    data[QStringLiteral("loop")] = o.loop;
    data[QStringLiteral("figures")] = QJsonArray{QJsonObject{
        {QStringLiteral("name"), title}, {QStringLiteral("glb"), QString::fromLatin1(glb.toBase64())}}};
    if (!song.isEmpty()) {
        data[QStringLiteral("audio")] = QString::fromLatin1(song.toBase64());
        data[QStringLiteral("audioType")] = QStringLiteral("audio/webm");
    }
    // The editor's view as it opens: camera angles in degrees, distance, background.
    data[QStringLiteral("camera")] = QJsonObject{{QStringLiteral("yaw"), double(o.yaw)},
                                                 {QStringLiteral("pitch"), double(o.pitch)},
                                                 {QStringLiteral("distance"), double(o.distance)}};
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
                            {"DATA", json},
                            {"PLAYER", player}});
    std::string why;
    if (!WriteFileAtomically(QStringToLocal(outPath), std::string(html.constData(), size_t(html.size())),
                             &why)) {
        r.error = QCoreApplication::translate("WebPage", "%1 に書き出せませんでした。%2")
                      .arg(outPath, QString::fromUtf8(why));
        return r;
    }
    r.figureBytes = glb.size();
    r.songBytes = song.size();
    r.playerBytes = player.size();
    r.ok = true;
    return r;
}
