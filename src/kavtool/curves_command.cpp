// kavtool mod ease and kavtool mod pose --from: the timing curves of a
// choreography from the command line, and the pose of any frame of its
// playback with them.
//
//   kavtool mod ease FILE.mod --slots A-B --curve linear|in|out|in-out|hold|bezier:X1,Y1,X2,Y2
//                    -o OUT.mod
//   kavtool mod pose FILE.mod --from A --step K [--speeds common|per-slot] [--speed V] [--json]
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "command_table.h"
#include "common.h"
#include "json.h"
#include "model/segment_curves.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "playback/anime.h"
#include "playback/locked_playback.h"

namespace {

// The usage of the forms of `mod verb` on standard error.
int Usage(const char* verb) {
    std::fputs(Utf8(KavtoolUsage("mod", verb)).c_str(), stderr);
    return 2;
}

bool AsksForHelp(int argc, char** argv) {
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
    return false;
}

// A whole decimal integer, nothing before or after.
bool Int(std::string_view s, int64_t* out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// The most frames `mod pose --step` goes into a playback.
constexpr int64_t kMaxStep = 1000000;

}  // namespace

// kavtool mod ease ...; argv[0] is "mod".
int KavtoolEaseCommand(int argc, char** argv) {
    if (AsksForHelp(argc, argv)) {
        std::fputs(Utf8(KavtoolHelp("mod", "ease")).c_str(), stdout);
        return 0;
    }
    const char *input = nullptr, *output = nullptr, *slotText = nullptr, *curveText = nullptr;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue && !output)
            output = argv[++i];
        else if (a == "--slots" && hasValue && !slotText)
            slotText = argv[++i];
        else if (a == "--curve" && hasValue && !curveText)
            curveText = argv[++i];
        else if (!a.empty() && a[0] != '-' && !input)
            input = argv[i];
        else
            return Usage("ease");
    }
    if (!input || !output || !slotText || !curveText) return Usage("ease");

    // The slots: "A-B" or one slot "A".
    const std::string_view range = slotText;
    const size_t dash = range.find('-', 1);
    int64_t from = 0, to = 0;
    if (!Int(range.substr(0, dash), &from) ||
        !Int(dash == std::string_view::npos ? range : range.substr(dash + 1), &to))
        return Fail(QCoreApplication::translate("kavtool",
                                                "--slots %1: 番号の範囲を A-B（例 3-7）で指定してください。")
                        .arg(QString::fromLocal8Bit(slotText)));
    if (from < 0 || to >= kSlotCount || from > to)
        return Fail(QCoreApplication::translate("kavtool",
                                                "--slots %1: スロットは 0 から %2 まで、"
                                                "始めが終わりより後にならないように指定してください。")
                        .arg(QString::fromLocal8Bit(slotText))
                        .arg(kSlotCount - 1));
    TimingCurve curve;
    std::string why;
    if (!ParseCurveText(curveText, &curve, &why))
        return Fail(QStringLiteral("--curve: ") + QString::fromUtf8(why));

    // The choreography, checked as the editor reads it, and its companion.
    const QString in = QString::fromLocal8Bit(input), out = QString::fromLocal8Bit(output);
    std::string image;
    _MOTIONDATA doc{};
    int32_t count = 0;
    if (!ReadModImage(in, &image, &doc, &count)) return 1;
    FreeTree(&doc, nullptr, nullptr);
    int status = 1;
    std::optional<Companion> read;
    if (!ReadCompanionBeside(in, &read, &status)) return status;
    Companion c = read.value_or(Companion{});
    TimingCurve curves[kSlotCount];
    CurvesFromCompanion(c.curves, curves);
    for (int64_t n = from; n <= to; ++n) curves[n] = curve;
    c.curves = CompanionCurvesOf(curves);
    if (c.music)
        c.music->path =
            MovedSongPath(c.music->path, QFileInfo(in).absolutePath(), QFileInfo(out).absolutePath());
    if (!WriteModWithCompanion(out, image, c)) return 1;
    std::printf("slots %d-%d: %s\n", int(from), int(to), CurveText(curve).c_str());
    return 0;
}

// kavtool mod pose FILE.mod --from A --step K ...; argv[0] is "mod".
int KavtoolPoseStepCommand(int argc, char** argv) {
    const char* input = nullptr;
    int64_t from = -1, step = -1, speed = 5;
    bool perSlot = false, json = false, fromGiven = false, stepGiven = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--from" && hasValue) {
            if (!Int(argv[++i], &from)) return Usage("pose");
            fromGiven = true;
        } else if (a == "--step" && hasValue) {
            if (!Int(argv[++i], &step)) return Usage("pose");
            stepGiven = true;
        } else if (a == "--speed" && hasValue) {
            if (!Int(argv[++i], &speed)) return Usage("pose");
        } else if (a == "--speeds" && hasValue) {
            const std::string v = argv[++i];
            if (v != "common" && v != "per-slot") return Usage("pose");
            perSlot = v == "per-slot";
        } else if (a == "--json") {
            json = true;
        } else if (!a.empty() && a[0] != '-' && !input && i == 2) {
            input = argv[i];
        } else {
            return Usage("pose");
        }
    }
    if (!input || !fromGiven || !stepGiven) return Usage("pose");
    if (from < 0 || from >= kSlotCount)
        return Fail(QCoreApplication::translate("kavtool", "--from %1: スロットは 0 から %2 までです。")
                        .arg(from)
                        .arg(kSlotCount - 1));
    if (step < 0 || step > kMaxStep)
        return Fail(
            QCoreApplication::translate("kavtool", "--step %1: 0 から %2 までのフレームを指定してください。")
                .arg(step)
                .arg(kMaxStep));
    if (speed < 1 || speed > 25)
        return Fail(
            QCoreApplication::translate("kavtool", "--speed %1: 1 から 25 までの数を指定してください。")
                .arg(speed));

    const QString in = QString::fromLocal8Bit(input);
    int status = 1;
    if (!LoadChoreography(in, &Cha, &status)) return status;
    if (!LoadSegmentCurves(in, &status)) {
        FreeTree(&Cha, nullptr, nullptr);
        return status;
    }
    // Playback as the video starts it: on slot A's pose, heading for A + 1,
    // on to the last slot. Frame K is the playback's K-th step: the segment
    // it falls in is found from the step counts, and there the frame sum is
    // taken to the step before, so that one Anime plays the frame itself.
    Btflg = perSlot ? 3 : 2;
    AnimeFramePlus = float(speed) / 100.0f;
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) {
        p->mRot = p->mSlotRot[from];
        p->vOffset = p->vSlotOffset[from];
    }
    int playing = int(from);
    float fraction = 0.0f, weight = 0.0f;
    if (step > 0) {
        int64_t before = 0;
        int n = int(from) + 1;
        for (; n < kSlotCount; ++n) {
            const int64_t k = SegmentSteps(ArrivingSpeed(Cha, Btflg, AnimeFramePlus, n));
            if (k == 0 || step <= before + k) break;  // a segment that never ends holds every later step
            before += k;
        }
        if (n >= kSlotCount) {
            FreeTree(&Cha, nullptr, nullptr);
            return Fail(
                QCoreApplication::translate(
                    "kavtool", "--step %1: スロット %2 から %3 までの再生は %4 フレームで終わります。")
                    .arg(step)
                    .arg(from)
                    .arg(kSlotCount - 1)
                    .arg(before));
        }
        const float add = ArrivingSpeed(Cha, Btflg, AnimeFramePlus, n);
        float frame = 0.0f;
        for (int64_t j = 1; j < step - before; ++j) frame += add;
        Cha.StartNo = int32_t(from);
        Cha.EndNo = kSlotCount - 1;
        Cha.Loop = 0;
        Cha.StartReq = 0;
        Cha.Playing = 1;
        Cha.PlayNo = n;
        AnimeLoop(&Cha, Cha.pTop, Cha.pTop);
        Cha.AnimeFrame = frame;
        fraction = frame + add;
        playing = n;
        weight = CurveWeight(SegmentCurves[n], fraction);
        Anime(&Cha);
    }
    Trans(Cha.pTop, Cha.pTop);
    Gousei(Cha.pTop, Cha.pTop);
    std::string out;
    if (json)
        out = "{\"from\": " + std::to_string(from) + ", \"step\": " + std::to_string(step) +
              ", \"playing\": " + std::to_string(playing) + ", \"fraction\": " + FloatText(fraction, true) +
              ", \"weight\": " + FloatText(weight, true) + ", " + WorldMatricesText(&Cha, true) + "}\n";
    else
        out = "from " + std::to_string(from) + " step " + std::to_string(step) + ": towards slot " +
              std::to_string(playing) + ", fraction " + FloatText(fraction, false) + ", weight " +
              FloatText(weight, false) + "\n" + WorldMatricesText(&Cha, false);
    std::fwrite(out.data(), 1, out.size(), stdout);
    FreeTree(&Cha, nullptr, nullptr);
    return 0;
}
