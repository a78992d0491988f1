// kavtool export-html: the dance as one self-contained web page.
//
//   kavtool export-html FILE.mod|STAGE.stage -o DANCE.html [--from A --to B]
//                       [--audio SONG [--audio-offset S]] [--loop]
//                       [--toon [--shade 1..4] [--outline thin|normal|thick]] [--no-grid]
//
// The song is the companion file's (a stage's own) unless --audio names
// another; its offset is the companion's for its own song, else
// --audio-offset (0 by default). The companion's camera track goes into the
// page. A stage plays every figure from slot 0 to its last stored slot, as
// its video and glTF export do: --from and --to are refused there.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <charconv>
#include <cmath>
#include <optional>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_table.h"
#include "common.h"
#include "platform/os/number_text.h"
#include "platform/win/paths.h"
#include "render/stage_load.h"
#include "web/web_page.h"

namespace {

int Usage() {
    std::fputs(Utf8(KavtoolUsage("export-html", nullptr)).c_str(), stderr);
    return 2;
}

bool Int(const char* s, int* out) {
    const char* end = s + std::strlen(s);
    const auto r = std::from_chars(s, end, *out);
    return r.ec == std::errc() && r.ptr == end && end != s;
}

// The page of a stage: every dancer, the stage's song unless --audio names
// another, seen from the camera that frames them all.
int StagePage(const QString& in, const QString& output, const char* audio, WebPageOptions o) {
    LoadedStage stage;
    QString why;
    if (!LoadStage(in, false, &stage, &why)) return Fail(why);
    for (const QString& line : stage.notices) Fail(line);
    SetStageTiming(&stage, true, kExportDefaultSpeed);
    if (audio) {
        o.songPath = QString::fromLocal8Bit(audio);
    } else if (stage.stage.music && !stage.stage.music->path.empty()) {
        const QString song = QString::fromStdString(stage.stage.music->path);
        o.songPath = QFileInfo(song).isAbsolute() ? song : QFileInfo(stage.path).absoluteDir().filePath(song);
        o.songOffset = stage.stage.music->offset;
    }
    const StageView view = FrameStage(&stage);
    o.fixedTarget = true;
    o.target = view.target;
    o.distance = -view.distance;
    std::vector<GltfStageFigure> figures;
    for (const auto& f : stage.figures)
        figures.push_back({&f->data, f->curves, f->timing, SplitPath(f->path).folder});
    std::vector<GltfStageDancer> dancers;
    for (size_t i = 0; i < stage.stage.dancers.size(); ++i) {
        const StageDancer& d = stage.stage.dancers[i];
        dancers.push_back(
            {stage.figureOf[i],
             QStringLiteral("%1 %2").arg(i + 1).arg(SplitPath(QString::fromUtf8(d.mod.c_str())).name), d,
             StageDelaySteps(stage, i)});
    }
    const QString title = QFileInfo(in).completeBaseName();
    const WebPageResult r = ExportStageWebPage(figures, dancers, title, output, o);
    for (const QString& w : r.warnings) Fail(QCoreApplication::translate("kavtool", "警告: %1").arg(w));
    TellFoundElsewhere(r.foundByTrailingPart, r.foundBesideFile);
    if (!r.ok) return Fail(r.error);
    return 0;
}

}  // namespace

// kavtool export-html ...; argv[0] is "export-html".
int KavtoolWebPageCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Utf8(KavtoolHelp("export-html", nullptr)).c_str(), stdout);
            return 0;
        }
    const char* input = nullptr;
    const char* output = nullptr;
    const char* audio = nullptr;
    WebPageOptions o;
    bool fromGiven = false, toGiven = false, offsetGiven = false, shadeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue) {
            output = argv[++i];
        } else if (a == "--from" && hasValue) {
            if (!Int(argv[++i], &o.from)) return Usage();
            fromGiven = true;
        } else if (a == "--to" && hasValue) {
            if (!Int(argv[++i], &o.to)) return Usage();
            toGiven = true;
        } else if (a == "--audio" && hasValue) {
            audio = argv[++i];
        } else if (a == "--audio-offset" && hasValue) {
            if (!ParseNumber(argv[++i], &o.songOffset) || !std::isfinite(o.songOffset)) return Usage();
            offsetGiven = true;
        } else if (a == "--loop") {
            o.loop = true;
        } else if (a == "--no-grid") {
            o.grid = false;
        } else if (a == "--toon") {
            o.toon = true;
        } else if (a == "--shade" && hasValue) {
            if (!Int(argv[++i], &o.shade) || o.shade < 1 || o.shade > 4) return Usage();
            shadeGiven = true;
        } else if (a == "--outline" && hasValue) {
            const std::string v = argv[++i];
            if (v == "thin")
                o.outline = 0.02f;
            else if (v == "normal")
                o.outline = 0.05f;
            else if (v == "thick")
                o.outline = 0.09f;
            else
                return Usage();
            shadeGiven = true;
        } else if (!a.empty() && a[0] != '-' && !input) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    if (!input || !output || (offsetGiven && !audio) || (shadeGiven && !o.toon)) return Usage();
    if ((fromGiven && o.from < 0) || (toGiven && o.to < 0))
        return Fail(ExportRangeRefusal(fromGiven ? o.from : 0, toGiven ? o.to : o.from));

    const QString in = QString::fromLocal8Bit(input);
    if (in.endsWith(QLatin1String(".stage"), Qt::CaseInsensitive)) {
        if (fromGiven || toGiven)
            return Fail(QCoreApplication::translate("kavtool", "--%1 はステージには使えません。")
                            .arg(QLatin1String(fromGiven ? "from" : "to")));
        return StagePage(in, QString::fromLocal8Bit(output), audio, o);
    }
    _MOTIONDATA doc{};
    int status = 1;
    if (!LoadChoreography(in, &doc, &status)) return status;
    std::optional<Companion> companion;
    CameraTrack track;
    if (!LoadSegmentCurves(in, &status, &track) || !ReadCompanionBeside(in, &companion, &status)) {
        FreeTree(&doc, nullptr, nullptr);
        return status;
    }
    o.modFolder = QFileInfo(in).absolutePath();
    if (audio) {
        o.songPath = QString::fromLocal8Bit(audio);
    } else if (companion && companion->music && !companion->music->path.empty()) {
        // The companion's path is relative to the choreography's folder.
        o.songPath = QDir(o.modFolder).filePath(QString::fromStdString(companion->music->path));
        o.songOffset = companion->music->offset;
    }
    o.camera = &track;  // the companion's camera track, when it has one
    const QString title = QFileInfo(in).completeBaseName();
    const WebPageResult r = ExportWebPage(doc, title, QString::fromLocal8Bit(output), o);
    FreeTree(&doc, nullptr, nullptr);
    for (const QString& w : r.warnings) Fail(QCoreApplication::translate("kavtool", "警告: %1").arg(w));
    TellFoundElsewhere(r.foundByTrailingPart, r.foundBesideFile);
    if (!r.ok) return Fail(r.error);
    return 0;
}
