// kavtool camera-auto FILE.mod -o OUT.mod [--variant N]: the automatic camera
// pass from the song's bars and sections in FILE.dance, written with the
// choreography as OUT.mod and OUT.dance. The figure's meshes give its
// extent, so they are loaded on an offscreen device as for a video.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "camera/auto_camera.h"
#include "camera/body_centre.h"
#include "command_table.h"
#include "common.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "platform/win/translations.h"
#include "playback/locked_playback.h"
#include "render/meshes.h"
#include "render/mod_load.h"
#include "render/view_state.h"
#include "stage/stage_pose.h"
#include "video/video.h"

namespace {

// FreeTree's callback shape; the user pointer is ignored and each part's meshes are released.
void ReleasePart(MOTIONOBJ* part, void*) { ReleasePartMeshes(part); }

// The bars and sections of the companion's song on the dance's time axis, up to `end`.
AutoCameraMusic MusicOnTheDance(const CompanionMusic& m, double end) {
    std::vector<AutoCameraMusic::Section> sections;
    for (const auto& s : m.sections) sections.push_back({s.start, s.end});
    // This dereferences bpm and beatsPerBar, so the caller must have checked both, as the command
    // does before calling it.
    return BarsOnTheDance(*m.bpm, m.firstBeat, *m.beatsPerBar, m.barBeat, m.offset, sections, end);
}

}  // namespace

int KavtoolCameraAutoCommand(int argc, char** argv) {
    // With no display and no platform chosen, Qt is made to run offscreen, so the command works
    // without a screen; the QGuiApplication that follows is needed for the offscreen device.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallLanguage(SystemIsEnglish());
    const char *input = nullptr, *output = nullptr;
    unsigned variant = 0;
    // The loop starts at 2 because argv[1] is the word "camera-auto"; this form takes the
    // program's whole command line.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(Utf8(KavtoolHelp("camera-auto")).c_str(), stdout);
            return 0;
        }
        // A second -o, or an -o with no value after it, falls through to the usage error, because
        // "-o" starts with '-'.
        if (a == "-o" && hasValue && !output) {
            output = argv[++i];
        } else if (a == "--variant" && hasValue) {
            const char* v = argv[++i];
            // The whole argument must parse as an unsigned number: "3x" stops early and fails the
            // *r.ptr test, while "-1" and "" fail from_chars itself; either case exits with 2.
            const auto r = std::from_chars(v, v + std::strlen(v), variant);
            if (r.ec != std::errc() || *r.ptr) {
                std::fputs(Utf8(KavtoolUsage("camera-auto")).c_str(), stderr);
                return 2;
            }
        } else if (!a.empty() && a[0] != '-' && !input) {
            input = argv[i];
        } else {
            std::fputs(Utf8(KavtoolUsage("camera-auto")).c_str(), stderr);
            return 2;
        }
    }
    if (!input || !output) {
        std::fputs(Utf8(KavtoolUsage("camera-auto")).c_str(), stderr);
        return 2;
    }
    // The paths are made absolute before the current directory is changed below, so they still
    // name the files the user meant.
    const QString in = QFileInfo(QString::fromLocal8Bit(input)).absoluteFilePath();
    const QString out = QFileInfo(QString::fromLocal8Bit(output)).absoluteFilePath();

    // Only the file's raw bytes are kept, to be written unchanged as OUT.mod; the decoded document
    // is freed at once.
    std::string image;
    {
        _MOTIONDATA doc{};
        int32_t count = 0;
        if (!ReadModImage(in, &image, &doc, &count)) return 1;
        FreeTree(&doc, nullptr, nullptr);
    }
    int status = 1;
    std::optional<Companion> read;
    // A missing companion returns true with read empty; the check below then refuses that case,
    // because the song's tempo and bars are required.
    if (!ReadCompanionBeside(in, &read, &status)) return status;
    if (!read || !read->music || !read->music->bpm || !read->music->beatsPerBar)
        return Fail(
            QCoreApplication::translate(
                "kavtool", "%1: 曲のテンポと小節が分かりません（エディタの「音楽」で曲を調べてください）。")
                .arg(QString::fromLocal8Bit(input)));
    Companion c = std::move(*read);
    TimingCurve curves[kSlotCount];
    CurvesFromCompanion(c.curves, curves);

    // The figure with its meshes, for the parts' boxes.
    VideoRenderer renderer;
    QString why;
    if (!renderer.Open(kVideoMinWidth, kVideoMinHeight, &why)) return Fail(why);
    // The .mod's folder becomes the current directory and is remembered before the figure and its
    // meshes are loaded.
    SetCurrentDirectoryA(QFile::encodeName(QFileInfo(in).absolutePath()).constData());
    RememberStartDirectory();
    GameInit(&Cha);
    const ModLoadResult r = LoadModWithMeshes(in, &Cha);
    if (r.error != ModLoadError::None) {
        FreeTree(&Cha, &ReleasePart, nullptr);
        return Fail(RefusalText(QString::fromLocal8Bit(input), r));
    }
    // The dance runs from slot 0 through the last danced slot.
    const DanceTiming timing{0, LastDancedSlot(Cha.pTop), true, 0.05f};
    const int64_t steps = DanceSteps(Cha, timing);
    std::vector<FigureBox> boxes;
    // Boxes are made only for a step count in (0, kVideoMaxFrames); otherwise the list stays empty
    // and the size check below refuses the file. The meshes are freed right after, since only the
    // boxes are needed.
    if (steps > 0 && steps < kVideoMaxFrames) boxes = FigureBoxesAtSteps(&Cha, curves, timing, steps);
    FreeTree(&Cha, &ReleasePart, nullptr);
    if (boxes.size() < 2)
        return Fail(QCoreApplication::translate("kavtool",
                                                "%1: 踊りがありません（スロット 1 から先にポーズがない、"
                                                "または速度が 0 の区間があります）。")
                        .arg(QString::fromLocal8Bit(input)));

    AutoCameraOptions options;
    options.aspect = ViewAspect();  // the view's and a video's at the start size
    options.variant = variant;
    // The song's bars are taken up to the dance's length in seconds: steps times kStepSeconds.
    const AutoCameraMusic music = MusicOnTheDance(*c.music, double(steps) * kStepSeconds);
    c.camera = AutoCamera(music, boxes, kStepSeconds, options);
    if (c.camera.Empty())
        return Fail(QCoreApplication::translate("kavtool", "%1: 踊りの間に小節の頭がありません。")
                        .arg(QString::fromLocal8Bit(input)));
    // The song path is rebased from the input folder to the output folder so that OUT.dance still
    // finds the song: with the input in /a, a stored "song.ogg" becomes "song.ogg" for output in
    // /a, but "/a/song.ogg" for output in /b.
    c.music->path = MovedSongPath(c.music->path, QFileInfo(in).absolutePath(), QFileInfo(out).absolutePath());
    if (!WriteModWithCompanion(out, image, c)) return 1;
    int cuts = 0;
    // Adds the cut flag of every key except the last.
    for (size_t i = 1; i < c.camera.keys.size(); ++i) cuts += c.camera.keys[i - 1].cut;
    std::printf("camera: %d keys, %d cuts\n", int(c.camera.keys.size()), cuts);
    return 0;
}
