// kavtool render FILE.mod -o OUT.(mp4|webm|gif) | -o DIR/: the dance as the
// editor plays it, drawn offscreen (no display needed) and encoded by ffmpeg,
// or written as numbered PNG files; --audio puts a song under an MP4 or WebM.
// kavtool render STAGE.stage -o OUT [--audio]: every dancer of a stage, from
// the start to the end of the last one's dance, with the stage's song.
// Exit 0 when the output is complete, 1 with the reason otherwise (nothing is
// left behind), 2 for a wrong command line.
#include <signal.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common.h"
#include "platform/win/paths.h"
#include "platform/win/translations.h"
#include "render/meshes.h"
#include "render/mod_load.h"
#include "render/stage_load.h"
#include "video/video.h"

namespace {

// Adapts ReleasePartMeshes to the callback form FreeTree takes at the end of KavtoolRenderCommand;
// the context pointer is ignored, which is why nullptr is passed there.
void ReleasePart(MOTIONOBJ* part, void*) { ReleasePartMeshes(part); }

// Both bounds are inclusive, and *out is left untouched on failure, so a refused value never
// replaces a default: "26" for --speed (1..25) fails and o->speed keeps what it had.
bool ParseInt(const QString& text, int lo, int hi, int* out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// The options into *o; false with *why for a value that cannot be taken.
bool ReadOptions(const QCommandLineParser& p, VideoOptions* o, QString* why) {
    // An option that is absent succeeds and keeps the VideoOptions default. A bad value fails with
    // a message naming the option, the value given and both bounds.
    auto number = [&](const char* name, int lo, int hi, int* out) {
        const QString n = QLatin1String(name);
        if (!p.isSet(n)) return true;
        if (ParseInt(p.value(n), lo, hi, out)) return true;
        *why = QCoreApplication::translate("kavtool", "--%1 %2: %3 から %4 までの数を指定してください。")
                   .arg(n, p.value(n), QString::number(lo), QString::number(hi));
        return false;
    };
    // Range bounds are checked with the rest below, so that one message says it.
    if (!number("from", -1000000, 1000000, &o->from) || !number("to", -1000000, 1000000, &o->to))
        return false;
    // Evaluation stops at the first refused option, so *why describes only that one; for example
    // --shade 5 with --loops 0 reports --loops, which is checked first.
    if (!number("speed", 1, 25, &o->speed) || !number("loops", 1, 1000, &o->loops) ||
        !number("shade", 1, 4, &o->shade))
        return false;
    // Only the two words are accepted. When the option is absent, perSlot keeps what the caller
    // set, which lets RenderStage default to true before calling this.
    if (p.isSet(QStringLiteral("speeds"))) {
        const QString v = p.value(QStringLiteral("speeds"));
        if (v == QLatin1String("per-slot"))
            o->perSlot = true;
        else if (v == QLatin1String("common"))
            o->perSlot = false;
        else {
            *why =
                QCoreApplication::translate("kavtool", "--speeds %1: common か per-slot を指定してください。")
                    .arg(v);
            return false;
        }
    }
    // Each word maps to a fixed outline value; any other word, including an empty one, is refused.
    if (p.isSet(QStringLiteral("outline"))) {
        const QString v = p.value(QStringLiteral("outline"));
        if (v == QLatin1String("thin"))
            o->outline = 0.02f;
        else if (v == QLatin1String("normal"))
            o->outline = 0.05f;
        else if (v == QLatin1String("thick"))
            o->outline = 0.09f;
        else {
            *why = QCoreApplication::translate(
                       "kavtool", "--outline %1: thin、normal、thick のどれかを指定してください。")
                       .arg(v);
            return false;
        }
    }
    // "780x640" splits into exactly two parts. "780x640x1" or "780" gives a different count and is
    // refused. Each side must lie in 0..1048576. When the height fails, width may already be
    // written, but the false return stops the caller.
    if (p.isSet(QStringLiteral("size"))) {
        const QString v = p.value(QStringLiteral("size"));
        const QStringList wh = v.split(QLatin1Char('x'));
        if (wh.size() != 2 || !ParseInt(wh[0], 0, 1 << 20, &o->width) ||
            !ParseInt(wh[1], 0, 1 << 20, &o->height)) {
            *why =
                QCoreApplication::translate("kavtool", "--size %1: 幅x高さ (例 780x640) で指定してください。")
                    .arg(v);
            return false;
        }
    }
    // "100,100,100" must split into exactly three integers in 0..255; a fourth field or a blank
    // field is refused.
    if (p.isSet(QStringLiteral("background"))) {
        const QString v = p.value(QStringLiteral("background"));
        const QStringList rgb = v.split(QLatin1Char(','));
        if (rgb.size() != 3 || !ParseInt(rgb[0], 0, 255, &o->red) || !ParseInt(rgb[1], 0, 255, &o->green) ||
            !ParseInt(rgb[2], 0, 255, &o->blue)) {
            *why = QCoreApplication::translate(
                       "kavtool", "--background %1: 0 から 255 までの R,G,B で指定してください。")
                       .arg(v);
            return false;
        }
    }
    // The path is stored as typed. The choreography path makes it absolute later, before the
    // working directory changes.
    if (p.isSet(QStringLiteral("audio"))) {
        o->song.path = p.value(QStringLiteral("audio"));
        if (o->song.path.isEmpty()) {
            *why = QCoreApplication::translate("kavtool", "--audio: 曲のファイルを指定してください。");
            return false;
        }
    }
    // This must run after the --audio block, because it tests the song path that block fills in. A
    // stage never reaches this check with an offset, since RenderStage refuses --audio-offset
    // before calling here.
    if (p.isSet(QStringLiteral("audio-offset"))) {
        const QString v = p.value(QStringLiteral("audio-offset"));
        if (o->song.path.isEmpty()) {
            *why = QCoreApplication::translate("kavtool",
                                               "--audio-offset は --audio と一緒に指定してください。");
            return false;
        }
        bool ok = false;
        o->song.offset = v.toDouble(&ok);
        if (!ok || !std::isfinite(o->song.offset)) {
            *why = QCoreApplication::translate("kavtool",
                                               "--audio-offset %1: 秒数 (例 -1.5) を指定してください。")
                       .arg(v);
            return false;
        }
    }
    // The flags are set before the word is validated; an unknown word still returns false. "auto",
    // "view" and "track" all leave both flags false. Whether "track" is used is decided by the
    // caller through o->track.
    if (p.isSet(QStringLiteral("camera"))) {
        const QString v = p.value(QStringLiteral("camera"));
        o->fixedCamera = v == QLatin1String("fixed");
        o->smoothFollow = v == QLatin1String("smooth");
        if (v != QLatin1String("fixed") && v != QLatin1String("auto") && v != QLatin1String("view") &&
            v != QLatin1String("smooth") && v != QLatin1String("track")) {
            *why = QCoreApplication::translate(
                       "kavtool", "--camera %1: track、auto、smooth、fixed のどれかを指定してください。")
                       .arg(v);
            return false;
        }
    }
    // Plain switches; --no-grid is the only inverted one, so the grid is drawn by default.
    o->toon = p.isSet(QStringLiteral("toon"));
    o->markers = p.isSet(QStringLiteral("guides"));
    o->grid = !p.isSet(QStringLiteral("no-grid"));
    o->text = p.isSet(QStringLiteral("text"));
    return true;
}

// Ctrl-C or a kill asks the export to stop, so that it can remove what it began.
volatile sig_atomic_t gStop = 0;
// The handler only stores to a volatile sig_atomic_t. ProgressLine reads the flag on its next call
// and returns false to ask the renderer to stop.
void OnStopSignal(int) { gStop = 1; }

// "12/345 フレーム  残り 3 秒" (in the user's language) over itself, on a terminal only.
class ProgressLine {
public:
    // The line is drawn only when standard error is a terminal, so redirected logs get no
    // carriage-return noise. The translated pattern is looked up once rather than for every frame.
    ProgressLine()
        : on_(isatty(STDERR_FILENO) == 1),
          pattern_(QCoreApplication::translate("kavtool", "%1/%2 フレーム  残り %3 秒")) {
        clock_.start();
    }
    // Ends the last overwritten line so that whatever follows starts on a fresh line. Nothing is
    // written if no progress was ever drawn.
    ~ProgressLine() {
        if (on_ && shown_) std::fputs("\n", stderr);
    }
    // Returning false is the request to stop, and it happens only after a signal. Redraws are
    // throttled to one per 100 ms, except the final frame. The remaining time is extrapolated in
    // whole seconds: 2000 ms for 50 of 250 frames gives 2000*200/50/1000 = 8. The trailing spaces
    // cover leftovers of a longer previous line.
    bool operator()(int64_t done, int64_t total) {
        if (gStop) return false;
        if (!on_) return true;
        const qint64 ms = clock_.elapsed();
        if (done != total && ms - last_ < 100) return true;
        last_ = ms;
        const qint64 left = done > 0 ? ms * (total - done) / done / 1000 : 0;
        std::fprintf(stderr, "\r%s   ", Utf8(pattern_.arg(done).arg(total).arg(left)).c_str());
        std::fflush(stderr);
        shown_ = true;
        return true;
    }

private:
    bool on_, shown_ = false;
    QString pattern_;  // the line's words, looked up once
    QElapsedTimer clock_;
    // Starting 1000 ms in the past makes the very first call draw even though the clock has barely
    // started.
    qint64 last_ = -1000;
};

// kavtool render STAGE.stage ...: the parser has read the command line.
int RenderStage(const QCommandLineParser& p, const QString& stageFile) {
    // These options only make sense for a single choreography, so a stage refuses them outright
    // rather than ignoring them.
    for (const char* own : {"from", "to", "loops", "audio-offset", "guides", "text"})
        if (p.isSet(QLatin1String(own)))
            return Fail(QCoreApplication::translate("kavtool", "--%1 はステージには使えません。")
                            .arg(QLatin1String(own)));
    // Only the camera modes that frame the whole stage pass: fixed, auto and view (or none).
    const QString camera = p.value(QStringLiteral("camera"));
    if (camera == QLatin1String("track") || camera == QLatin1String("smooth"))
        return Fail(QCoreApplication::translate("kavtool", "--%1 はステージには使えません。")
                        .arg(QStringLiteral("camera ") + camera));
    VideoOptions o;
    // Set before ReadOptions, which changes perSlot only when --speeds is given.
    o.perSlot = true;  // each dancer at its slots' own speeds unless told
    QString why;
    if (!ReadOptions(p, &o, &why)) return Fail(why);
    // A --speed without --speeds switches to the common speed, so the number given actually takes
    // effect.
    if (p.isSet(QStringLiteral("speed")) && !p.isSet(QStringLiteral("speeds"))) o.perSlot = false;
    QString output = p.value(QStringLiteral("output"));
    VideoFormat format;
    // For a stage, from and to never come from the command line; these fixed values are what
    // CheckVideoOptions sees.
    o.from = 0, o.to = 1;
    if (!VideoFormatFor(output, &format, &why) || !CheckVideoOptions(o, format, &why)) return Fail(why);
    // For a PNG folder, "out/" becomes ".../out", so later code gets a folder path without the
    // trailing slash.
    output = QFileInfo(output).absoluteFilePath();
    if (format == VideoFormat::PngSequence && output.endsWith(QLatin1Char('/'))) output.chop(1);

    // The renderer is opened at the final size before anything is loaded, so a size it cannot open
    // fails early.
    VideoRenderer renderer;
    if (!renderer.Open(o.width, o.height, &why)) return Fail(why);
    // Declared after the renderer: the figures' meshes go while the device is still there.
    LoadedStage stage;
    if (!LoadStage(stageFile, true, &stage, &why)) return Fail(why);
    // Fail's return value is discarded here, so stage notices are printed as warnings and
    // rendering continues.
    for (const QString& line : stage.notices) Fail(line);
    // A relative song path is resolved against the stage file's own folder, not the current
    // directory: a stage at /w/a.stage naming "song.ogg" plays /w/song.ogg.
    if (p.isSet(QStringLiteral("stage-audio"))) {
        if (!stage.stage.music)
            return Fail(
                QCoreApplication::translate("kavtool", "%1: ステージに曲がありません。").arg(stageFile));
        const QString song = QString::fromUtf8(stage.stage.music->path.c_str());
        o.song.path =
            QFileInfo(song).isAbsolute() ? song : QFileInfo(stage.path).absoluteDir().filePath(song);
        o.song.offset = stage.stage.music->offset;
        if (!CheckVideoSong(o.song, format, &why)) return Fail(why);
    }
    // --speed is a percentage of one: --speed 5 gives a factor of 0.05.
    SetStageTiming(&stage, o.perSlot, float(o.speed) / 100.0f);
    // The handlers are installed only now, so Ctrl-C during loading still ends the process the
    // usual way. During rendering it becomes a cancel that lets the renderer remove partial
    // output.
    struct sigaction stop {};
    stop.sa_handler = &OnStopSignal;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    ProgressLine line;
    // Cancelled tells a stop requested by a signal apart from a real failure, so the message
    // matches the cause.
    if (!renderer.RenderStage(&stage, o, format, output, std::ref(line), &why))
        return renderer.Cancelled() ? Fail(QCoreApplication::translate("kavtool", "中止しました。"))
                                    : Fail(why);
    return 0;
}

}  // namespace

// main passes the whole command line here, so argv[1] is the word "render"; the positional check
// below expects it as files[0].
int KavtoolRenderCommand(int argc, char** argv) {
    // No display at all (a server, CI): Qt's offscreen platform serves the
    // fonts and images, and EGL the drawing.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The GUI application must exist before any translation, parsing or offscreen drawing takes
    // place.
    QGuiApplication app(argc, argv);
    // The same language as every other command: the locale's, so that the
    // reasons of the files and meshes read below are in it too.
    InstallLanguage(SystemIsEnglish());

    QCommandLineParser p;
    p.setApplicationDescription(QCoreApplication::translate("kavtool", "振り付けを動画に書き出します。"));
    p.addPositionalArgument(QStringLiteral("FILE.mod"),
                            QCoreApplication::translate("kavtool", "振り付けファイル"),
                            QStringLiteral("render FILE.mod"));
    p.addOptions({
        {{QStringLiteral("o"), QStringLiteral("output")},
         QCoreApplication::translate("kavtool", "OUT.mp4、OUT.webm、OUT.gif、または PNG 連番のフォルダ DIR/"),
         QStringLiteral("OUT")},
        {QStringLiteral("from"), QCoreApplication::translate("kavtool", "開始番号"), QStringLiteral("A")},
        {QStringLiteral("to"), QCoreApplication::translate("kavtool", "終了番号"), QStringLiteral("B")},
        {QStringLiteral("speeds"),
         QCoreApplication::translate("kavtool", "common (共通の速度) か per-slot (番号ごとの速度)"),
         QStringLiteral("MODE")},
        {QStringLiteral("speed"), QCoreApplication::translate("kavtool", "共通の速度 1..25 (既定 5)"),
         QStringLiteral("V")},
        {QStringLiteral("loops"), QCoreApplication::translate("kavtool", "範囲を繰り返す回数 (既定 1)"),
         QStringLiteral("N")},
        {QStringLiteral("size"), QCoreApplication::translate("kavtool", "幅x高さ (既定 780x640)"),
         QStringLiteral("WxH")},
        {QStringLiteral("toon"), QCoreApplication::translate("kavtool", "トゥーン表示")},
        {QStringLiteral("shade"), QCoreApplication::translate("kavtool", "影の濃さ 1..4 (既定 2)"),
         QStringLiteral("N")},
        {QStringLiteral("outline"),
         QCoreApplication::translate("kavtool", "輪郭線 thin|normal|thick (既定 normal)"),
         QStringLiteral("W")},
        {QStringLiteral("guides"), QCoreApplication::translate("kavtool", "パーツの印と選択中の箱を描く")},
        {QStringLiteral("no-grid"), QCoreApplication::translate("kavtool", "床の格子と軸を描かない")},
        {QStringLiteral("text"), QCoreApplication::translate("kavtool", "状態の文字を描く")},
        {QStringLiteral("background"), QCoreApplication::translate("kavtool", "背景色 (既定 100,100,100)"),
         QStringLiteral("R,G,B")},
        {QStringLiteral("audio"),
         QCoreApplication::translate("kavtool", "曲を音として入れる (MP4 と WebM のみ)"),
         QStringLiteral("SONG")},
        {QStringLiteral("camera"),
         QCoreApplication::translate(
             "kavtool",
             "track: カメラトラックで写す (トラックがあれば既定)。auto (ほかの既定、view とも): "
             "選択中のパーツを追う\n"
             "（ステージでは踊り手みんなが入るように写す）。smooth: 体の中心をなめらかに追う。\n"
             "fixed: 原点のまわりを回る固定カメラ"),
         QStringLiteral("MODE")},
        {QStringLiteral("audio-offset"),
         QCoreApplication::translate("kavtool",
                                     "0 番の姿勢と一緒に鳴る曲の位置 (秒、負なら曲が後から始まる。既定 0)"),
         QStringLiteral("S")},
    });
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QCoreApplication::translate("kavtool", "この使い方を表示する。"));
    p.addOption(help);
    // A stage brings its own song: there --audio is a switch (its value is the stage's).
    QCommandLineOption stageAudio(QStringLiteral("stage-audio"));
    // Hidden from help because the user never types it; it only appears when --audio is rewritten
    // below.
    stageAudio.setFlags(QCommandLineOption::HiddenFromHelp);
    p.addOption(stageAudio);
    QStringList arguments = app.arguments();
    // Skips the program name. Any non-option word ending in ".stage", in any letter case, switches
    // the whole command to stage mode.
    const bool isStage = std::any_of(arguments.begin() + 1, arguments.end(), [](const QString& a) {
        return !a.startsWith(QLatin1Char('-')) && a.endsWith(QLatin1String(".stage"), Qt::CaseInsensitive);
    });
    // Only the exact word --audio is rewritten. Because --stage-audio takes no value, a song name
    // typed after it becomes an extra positional argument and fails the count check below.
    if (isStage)
        for (QString& a : arguments)
            if (a == QLatin1String("--audio")) a = QStringLiteral("--stage-audio");
    if (!p.parse(arguments)) {
        std::fprintf(stderr, "kavtool render: %s\n", Utf8(p.errorText()).c_str());
        return 2;
    }
    if (p.isSet(help)) {
        std::fputs(Utf8(p.helpText()).c_str(), stdout);
        return 0;
    }
    const QStringList files = p.positionalArguments();
    // Exactly "render" plus one input file, with -o always required. --from and --to are required
    // only for a choreography.
    if (files.size() != 2 || files[0] != QLatin1String("render") || !p.isSet(QStringLiteral("output")) ||
        (!isStage && (!p.isSet(QStringLiteral("from")) || !p.isSet(QStringLiteral("to"))))) {
        std::fputs(
            "usage: kavtool render FILE.mod -o OUT.(mp4|webm|gif)|DIR/ --from A --to B\n"
            "         [--speeds common|per-slot] [--speed V] [--loops N] [--size WxH]\n"
            "         [--toon] [--shade 1..4] [--outline thin|normal|thick]\n"
            "         [--guides] [--no-grid] [--text] [--background R,G,B]\n"
            "         [--camera track|auto|smooth|fixed] [--audio SONG [--audio-offset S]]\n"
            "       kavtool render STAGE.stage -o OUT.(mp4|webm|gif)|DIR/ [--audio]\n"
            "         [--speeds common|per-slot] [--speed V] [--size WxH] [--camera fixed|auto] ...\n",
            stderr);
        return 2;
    }
    if (isStage) return RenderStage(p, files[1]);

    VideoOptions o;
    QString why;
    if (!ReadOptions(p, &o, &why)) return Fail(why);
    QString output = p.value(QStringLiteral("output"));
    VideoFormat format;
    if (!VideoFormatFor(output, &format, &why) || !CheckVideoOptions(o, format, &why)) return Fail(why);
    // Absolute before the start folder moves to the choreography's.
    const bool folder = format == VideoFormat::PngSequence;
    output = QFileInfo(output).absoluteFilePath();
    if (folder && output.endsWith(QLatin1Char('/'))) output.chop(1);
    if (!o.song.path.isEmpty()) o.song.path = QFileInfo(o.song.path).absoluteFilePath();
    const QFileInfo in(files[1]);

    VideoRenderer renderer;
    if (!renderer.Open(o.width, o.height, &why)) return Fail(why);

    // Meshes are stored relative to the choreography's folder.
    if (in.isFile()) {
        // Only an existing file moves the working directory; otherwise the load below fails and
        // reports the reason itself.
        SetCurrentDirectoryA(QFile::encodeName(in.absolutePath()).constData());
        RememberStartDirectory();
    }
    GameInit(&Cha);
    const QString name = in.filePath();
    const ModLoadResult r = LoadModWithMeshes(in.absoluteFilePath(), &Cha);
    // status holds 0 or Fail's return code. Every later step runs only while it is still 0, so the
    // first refusal is the one reported.
    int status = r.error == ModLoadError::None ? 0 : Fail(RefusalText(name, r));
    // Every segment plays with its timing curve, as in the editor, and the
    // camera track is used unless another camera is asked for.
    CameraTrack track;
    // LoadSegmentCurves may set status itself; a false return forces 1 in any case.
    if (status == 0 && !LoadSegmentCurves(in.absoluteFilePath(), &status, &track)) status = 1;
    const QString camera = p.value(QStringLiteral("camera"));
    // The camera track is used when no camera mode is given or when track is asked for; auto,
    // view, smooth and fixed leave o.track empty.
    if (status == 0 && (camera.isEmpty() || camera == QLatin1String("track"))) o.track = std::move(track);
    // An explicit --camera track on a file with no track is refused rather than quietly using
    // another camera.
    if (status == 0 && camera == QLatin1String("track") && o.track.Empty())
        status = Fail(QCoreApplication::translate("kavtool", "%1: カメラトラックがありません。").arg(name));
    // Missing or unreadable X files are reported as warnings, and the affected parts are drawn
    // without meshes.
    if (status == 0) {
        for (const QString& m : r.missing)
            Fail(QCoreApplication::translate("kavtool",
                                             "%1: X ファイルが見つかりません (メッシュなしで描きます)。")
                     .arg(m));
        for (const QString& m : r.unreadable)
            Fail(QCoreApplication::translate("kavtool", "%1 (メッシュなしで描きます)").arg(m));
        TellFoundElsewhere(r.foundByTrailingPart, r.foundBesideFile);
        struct sigaction stop {};
        stop.sa_handler = &OnStopSignal;
        sigaction(SIGINT, &stop, nullptr);
        sigaction(SIGTERM, &stop, nullptr);
        ProgressLine line;
        if (!renderer.Render(&Cha, o, format, output, std::ref(line), &why))
            status = renderer.Cancelled() ? Fail(QCoreApplication::translate("kavtool", "中止しました。"))
                                          : Fail(why);
    }
    // Runs on every path after GameInit, including failed loads. The meshes are released while the
    // renderer, declared earlier and destroyed later, still holds its device.
    FreeTree(&Cha, &ReleasePart, nullptr);
    return status;
}
