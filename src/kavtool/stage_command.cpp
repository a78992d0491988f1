// kavtool stage check STAGE.stage: what a stage holds, or why it is refused.
// kavtool stage pose STAGE.stage --step K [--json]: every dancer's world
// matrices at step K of the stage (for scripts and for checking a render).
// kavtool stage arrange STAGE.stage --formation F --spacing S -o OUT.stage:
// the dancers placed in a formation, in their order, everything else kept.
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_table.h"
#include "common.h"
#include "json.h"
#include "platform/os/number_text.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "render/stage_load.h"
#include "stage/formation.h"

namespace {

// Prints the stage usage to standard error and returns 2, the exit status for a wrong command
// line; every malformed argument path below ends here.
int Usage() {
    std::fputs(Utf8(KavtoolUsage("stage")).c_str(), stderr);
    return 2;
}

QString Number(double v) { return QString::fromStdString(NumberText(v)); }

// Loads the stage with its notices on standard error; false after printing why.
bool Load(const char* file, LoadedStage* stage, int* status) {
    QString why;
    // On failure, the status is whatever Fail returns for the message, and the caller returns it
    // unchanged.
    if (!LoadStage(QString::fromLocal8Bit(file), false, stage, &why)) {
        *status = Fail(why);
        return false;
    }
    // Notices are reported but do not stop the command; Fail's return value is ignored here.
    for (const QString& line : stage->notices) Fail(line);
    return true;
}

int Check(const char* file) {
    LoadedStage s;
    // Stays 1 unless Load fails, in which case Load overwrites it with Fail's status.
    int status = 1;
    if (!Load(file, &s, &status)) return status;
    QString out = QCoreApplication::translate("kavtool", "%1: 踊り手 %2 人、振り付け %3 つ\n")
                      .arg(QString::fromLocal8Bit(file))
                      .arg(s.stage.dancers.size())
                      .arg(s.figures.size());
    if (s.stage.music) {
        const CompanionMusic& m = *s.stage.music;
        // The tempo is optional: with no BPM stored, the line shows the unknown-tempo text in
        // place of a number.
        out += QCoreApplication::translate("kavtool", "曲: %1（ずれ %2 秒、%3）\n")
                   .arg(QString::fromUtf8(m.path.c_str()), Number(m.offset),
                        m.bpm ? QStringLiteral("%1 BPM").arg(Number(*m.bpm))
                              : QCoreApplication::translate("kavtool", "テンポ不明"));
    } else {
        out += QCoreApplication::translate("kavtool", "曲: なし\n");
    }
    for (size_t i = 0; i < s.stage.dancers.size(); ++i) {
        const StageDancer& d = s.stage.dancers[i];
        // figureOf[i] indexes figures, so the slot range and step count printed for this dancer
        // are those of the figure it was given.
        const StageFigure& f = *s.figures[s.figureOf[i]];
        out += QCoreApplication::translate(
                   "kavtool", "%1. %2  位置 (%3, %4)  向き %5°  %6  遅れ %7 拍 + %8 秒 = %9 ステップ\n")
                   .arg(i + 1)
                   .arg(QString::fromUtf8(d.mod.c_str()), Number(d.x), Number(d.z), Number(d.facing),
                        d.mirror ? QCoreApplication::translate("kavtool", "左右反転")
                                 : QCoreApplication::translate("kavtool", "反転なし"),
                        Number(d.delayBeats), Number(d.delaySeconds))
                   .arg(StageDelaySteps(s, i));
        out += QCoreApplication::translate("kavtool", "   スロット %1 から %2 まで、%3 ステップ\n")
                   .arg(f.timing.from)
                   .arg(f.timing.to)
                   .arg(DanceSteps(f.data, f.timing));
    }
    std::fputs(Utf8(out).c_str(), stdout);
    return 0;
}

int Pose(const char* file, int64_t step, bool json) {
    LoadedStage s;
    int status = 1;
    if (!Load(file, &s, &status)) return status;
    // With --json, the output is {"step": K, "dancers": [...]}, where each element holds "mod"
    // followed by the text WorldMatricesText produces; without it, a plain block is printed for
    // each dancer.
    std::string out = json ? "{\"step\": " + std::to_string(step) + ", \"dancers\": [" : "";
    for (size_t i = 0; i < s.stage.dancers.size(); ++i) {
        // Each dancer is posed at the step and its figure's matrices are read in the same
        // iteration, before the next dancer is posed.
        PoseStageDancer(&s, i, step);
        _MOTIONDATA* data = &s.figures[s.figureOf[i]]->data;
        const std::string mod = JsonString(s.stage.dancers[i].mod);
        if (json)
            out += (i ? ", " : "") + std::string("{\"mod\": ") + mod + ", " + WorldMatricesText(data, true) +
                   "}";
        else
            out += "dancer " + std::to_string(i + 1) + " " + mod + "\n" + WorldMatricesText(data, false);
    }
    if (json) out += "]}\n";
    // The whole output is written at once with fwrite, so no printf formatting touches it.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

int Arrange(const char* file, const char* formation, const char* spacingText, const char* output) {
    const struct {
        const char* name;
        Formation f;
    } kinds[] = {{"line", Formation::Line},
                 {"two-lines", Formation::TwoLines},
                 {"v", Formation::V},
                 {"circle", Formation::Circle},
                 {"grid", Formation::Grid}};
    // Formation names match exactly and case-sensitively, so "Line" is refused.
    const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                   [&](const auto& k) { return std::strcmp(k.name, formation) == 0; });
    double spacing = 0;
    // Written as !(a && b) so that a NaN spacing, for which both comparisons are false, is refused
    // like 0 or 200.
    if (kind == std::end(kinds) || !ParseNumber(spacingText, &spacing) ||
        !(spacing >= 0.01 && spacing <= 100))
        return Usage();
    const QString in = QString::fromLocal8Bit(file);
    FileBytes bytes;
    // Arrange reads and rewrites the stage text alone, through ReadStage and WriteStage, without
    // calling LoadStage.
    const FileReadResult r = ReadRegularFile(file, kStageMaxBytes, &bytes);
    if (!r) return Fail(in + QStringLiteral(": ") + QString::fromUtf8(FileReadErrorText(r)));
    Stage stage;
    std::string why;
    if (!ReadStage(std::string_view(reinterpret_cast<const char*>(bytes.data.get()), bytes.size), &stage,
                   &why))
        return Fail(in + QStringLiteral(": ") + QString::fromUtf8(why));
    // Each left-out line is reported, but arranging still goes on.
    for (const std::string& line : stage.leftOut) Fail(in + QStringLiteral(": ") + QString::fromUtf8(line));
    ArrangeStage(&stage, kind->f, spacing);
    // The output is written in one atomic step; "why" is reused for the write error.
    if (!WriteFileAtomically(output, WriteStage(stage), &why))
        return Fail(QCoreApplication::translate("kavtool", "%1: 保存できませんでした。%2")
                        .arg(QString::fromLocal8Bit(output), QString::fromUtf8(why)));
    return 0;
}

}  // namespace

// kavtool stage ...; argv[0] is "stage".
int KavtoolStageCommand(int argc, char** argv) {
    // A --help or -h anywhere wins over every other check, even on an otherwise wrong line, and
    // exits 0.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Utf8(KavtoolHelp("stage")).c_str(), stdout);
            return 0;
        }
    // argc counts argv[0] ("stage"), so check takes exactly one file.
    if (argc == 3 && std::strcmp(argv[1], "check") == 0) return Check(argv[2]);
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "pose") == 0 &&
        std::strcmp(argv[3], "--step") == 0) {
        // A sixth argument is allowed only if it is --json.
        const bool json = argc == 6;
        if (json && std::strcmp(argv[5], "--json") != 0) return Usage();
        int64_t step = 0;
        const char* end = argv[4] + std::strlen(argv[4]);
        const auto r = std::from_chars(argv[4], end, step);
        // The step must be the whole argument and fit in int64: "12x" stops at 'x', "+5" and " 5"
        // are refused, a value past int64 fails with ec set, and a negative step is accepted.
        if (r.ec != std::errc() || r.ptr != end || end == argv[4]) return Usage();
        return Pose(argv[2], step, json);
    }
    // The arrange options are accepted only in this fixed order and at these positions.
    if (argc == 9 && std::strcmp(argv[1], "arrange") == 0 && std::strcmp(argv[3], "--formation") == 0 &&
        std::strcmp(argv[5], "--spacing") == 0 && std::strcmp(argv[7], "-o") == 0)
        return Arrange(argv[2], argv[4], argv[6], argv[8]);
    return Usage();
}
