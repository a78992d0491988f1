// kavtool export and kavtool mod pose: a choreography as glTF 2.0, and the
// editor's world matrices at a slot (for scripts and for checking an export).
//
//   kavtool export FILE.mod -o OUT.glb|OUT.gltf [--from A --to B]
//                  [--speeds common|per-slot] [--speed V] [--bake] [--strict]
//   kavtool mod pose FILE.mod SLOT [--json]
//
// Both play every segment with its timing curve from the companion file.
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "command_table.h"
#include "common.h"
#include "export/gltf_export.h"
#include "platform/win/paths.h"
#include "json.h"
#include "platform/os/number_text.h"
#include "render/stage_load.h"

namespace {

// The usage of `verb`'s forms of `command` on standard error.
int Usage(const char* command = "export", const char* verb = nullptr) {
    std::fputs(Utf8(KavtoolUsage(command, verb)).c_str(), stderr);
    return 2;
}

// --help asked for: the usage on standard output, and success.
bool AsksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

int Help(const char* command = "export", const char* verb = nullptr) {
    std::fputs(Utf8(KavtoolHelp(command, verb)).c_str(), stdout);
    return 0;
}

// A whole decimal integer, nothing before or after.
bool Int(const char* s, int* out) {
    const char* end = s + std::strlen(s);
    const auto r = std::from_chars(s, end, *out);
    return r.ec == std::errc() && r.ptr == end && end != s;
}

bool Float(const char* s, float* out) { return ParseNumber(s, out); }

// kavtool export STAGE.stage -o OUT: every dancer, each figure from slot 0 to
// its last stored slot at its own speeds (or the common one).
int ExportStage(const char* input, const char* output, const GltfExportOptions& o) {
    LoadedStage stage;
    QString why;
    const QString in = QString::fromLocal8Bit(input);
    if (!LoadStage(in, false, &stage, &why)) return Fail(why);
    for (const QString& line : stage.notices) Fail(line);
    SetStageTiming(&stage, !o.commonSpeed, o.speed);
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
    const GltfExportResult r = ExportStageGltf(
        figures, dancers, SplitPath(in).name.section(QLatin1Char('.'), 0, 0), QString::fromLocal8Bit(output));
    for (const QString& w : r.warnings) Fail(QCoreApplication::translate("kavtool", "警告: %1").arg(w));
    TellFoundElsewhere(r.foundByTrailingPart, r.foundBesideFile);
    if (!r.ok) return Fail(r.error);
    return 0;
}

}  // namespace

std::string WorldMatricesText(_MOTIONDATA* doc, bool json) {
    std::string out = json ? "\"parts\": [" : "";
    int i = 0;
    std::map<const MOTIONOBJ*, int> index;
    for (MOTIONOBJ* p = doc->pTop; p; p = NextInWalk(p, doc->pTop), ++i) {
        index[p] = i;
        const int parent = p->pParent ? index[p->pParent] : -1;
        const std::string name = NameText(p->Name, json);
        const std::string world = FloatsText(&p->mWorld._11, 16, json);
        const std::string pos = FloatsText(&p->vWorldPos.x, 3, json);
        if (json) {
            out += (i ? ", " : "") + std::string("{\"name\": ") + name +
                   ", \"parent\": " + std::to_string(parent) + ", \"world\": " + world +
                   ", \"position\": " + pos + "}";
        } else {
            out += std::to_string(i) + " " + name + " (parent " + std::to_string(parent) + ")\n";
            out += "  world " + world + "\n  position " + pos + "\n";
        }
    }
    if (json) out += "]";
    return out;
}

// kavtool mod pose FILE.mod SLOT [--json]; argv[0] is "mod". With --from, the
// frame of a playback instead (KavtoolPoseStepCommand).
int KavtoolPoseCommand(int argc, char** argv) {
    if (AsksForHelp(argc, argv)) return Help("mod", "pose");
    for (int i = 3; i < argc; ++i)
        if (std::strcmp(argv[i], "--from") == 0) return KavtoolPoseStepCommand(argc, argv);
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[4], "--json") == 0)) return Usage("mod", "pose");
    int slot;
    if (!Int(argv[3], &slot)) return Usage("mod", "pose");
    if (slot < 0 || slot >= kSlotCount)
        return Fail(QCoreApplication::translate("kavtool", "スロットは 0 から %1 までです（指定: %2）。")
                        .arg(kSlotCount - 1)
                        .arg(slot));
    _MOTIONDATA doc{};
    int status = 1;
    if (!LoadChoreography(QString::fromLocal8Bit(argv[2]), &doc, &status)) return status;
    ComposeSlot(&doc, slot);
    const bool json = argc == 5;
    std::string out = json ? "{\"slot\": " + std::to_string(slot) + ", " : "";
    out += WorldMatricesText(&doc, json);
    if (json) out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    FreeTree(&doc, nullptr, nullptr);
    return 0;
}

// kavtool export ...; argv[0] is "export".
int KavtoolExportCommand(int argc, char** argv) {
    if (AsksForHelp(argc, argv)) return Help();
    const char* input = nullptr;
    const char* output = nullptr;
    GltfExportOptions o;
    bool speedsGiven = false, speedGiven = false, fromGiven = false, toGiven = false;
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
        } else if (a == "--speeds" && hasValue) {
            const std::string v = argv[++i];
            if (v != "common" && v != "per-slot") return Usage();
            o.commonSpeed = v == "common";
            speedsGiven = true;
        } else if (a == "--speed" && hasValue) {
            if (!Float(argv[++i], &o.speed)) return Usage();
            speedGiven = true;
        } else if (a == "--bake") {
            o.bake = true;
        } else if (a == "--strict") {
            o.strict = true;
        } else if (!a.empty() && a[0] != '-' && !input) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    if (!input || !output) return Usage();
    // A common step given alone means the common speeds.
    if (speedGiven && speedsGiven && !o.commonSpeed) return Usage();
    if (speedGiven) o.commonSpeed = true;
    // Inside, -1 stands for the default; given on the command line it is out of range.
    if ((fromGiven && o.from < 0) || (toGiven && o.to < 0))
        return Fail(ExportRangeRefusal(fromGiven ? o.from : 0, toGiven ? o.to : o.from));

    if (QString::fromLocal8Bit(input).endsWith(QLatin1String(".stage"), Qt::CaseInsensitive)) {
        if (fromGiven || toGiven || o.bake)
            return Fail(
                QCoreApplication::translate("kavtool", "--from、--to、--bake はステージには使えません。"));
        return ExportStage(input, output, o);
    }
    _MOTIONDATA doc{};
    int status = 1;
    if (!LoadChoreography(QString::fromLocal8Bit(input), &doc, &status)) return status;
    CameraTrack track;
    if (!LoadSegmentCurves(QString::fromLocal8Bit(input), &status, &track)) {
        FreeTree(&doc, nullptr, nullptr);
        return status;
    }
    o.camera = &track;  // the companion's camera track, when it has one
    const QString out = QString::fromLocal8Bit(output);
    const QString title = QFileInfo(QString::fromLocal8Bit(input)).completeBaseName();
    o.modFolder = QFileInfo(QString::fromLocal8Bit(input)).absolutePath();
    const GltfExportResult r = ExportGltf(doc, title, out, o);
    FreeTree(&doc, nullptr, nullptr);
    for (const QString& w : r.warnings) Fail(QCoreApplication::translate("kavtool", "警告: %1").arg(w));
    TellFoundElsewhere(r.foundByTrailingPart, r.foundBesideFile);
    if (!r.ok) return Fail(r.error);
    return 0;
}
