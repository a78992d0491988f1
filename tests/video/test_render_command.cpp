// kavtool render from the outside, with no display: what ffprobe finds in the
// files it writes, and every refusal exits 1 with one message and nothing
// written.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>

#include "files/companion.h"
#include "render/mod_load.h"
#include "video/video.h"

namespace {

// Built from a compile-time source-tree path, so every test reads the demo from the checkout
// rather than from the temporary folder.
const QString kDemo = QStringLiteral(KAV_SOURCE_DIR "/samples/demo.mod");

// One run's result; `exit` stays -1 unless the process ended normally, so a crash never passes for
// exit code 0 or 1.
struct Outcome {
    int exit = -1;
    QString err;
};

// Runs `kavtool render` with the display variables removed, so every render here must work without
// a screen. A non-null `path` replaces PATH entirely, which lets a test hide ffmpeg or put a fake
// one first; a null QString keeps the inherited PATH. Only standard error is kept, because the
// tests check messages, not output.
Outcome Kavtool(const QStringList& args, const QString& path = QString()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!path.isNull()) env.insert(QStringLiteral("PATH"), path);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KAVTOOL_PATH), QStringList{QStringLiteral("render")} + args);
    p.waitForFinished(120000);
    // exitCode() is read only for a normal exit; a signal or crash is reported as -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

// ffprobe's answer for the first video stream, "key=value" lines.
QString Probe(const QString& file) {
    // -count_frames makes ffprobe decode the whole stream, so nb_read_frames is the number of
    // frames actually stored, not a header estimate; default=nw=1 prints bare key=value lines.
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
             QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,pix_fmt,width,height,nb_read_frames"), QStringLiteral("-of"),
             QStringLiteral("default=nw=1"), file});
    // A failed or timed-out probe gives an empty string, which can never equal an expected line
    // set.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Frames of the demo from slot 0 to 2 at each slot's own speed.
int64_t DemoFrames() {
    // Counts the frames with the library itself, using the same range and per-slot speeds as the
    // render arguments below, so the expected count follows the code rather than a fixed number.
    // The document is zeroed, set up by GameInit, then freed with FreeTree.
    _MOTIONDATA doc{};
    GameInit(&doc);
    EXPECT_EQ(ReadModFile(kDemo, &doc).error, ModLoadError::None);
    VideoOptions o;
    o.from = 0, o.to = 2, o.perSlot = true;
    QString why;
    const int64_t n = CountVideoFrames(doc, o, &why);
    FreeTree(&doc, nullptr, nullptr);
    return n;
}

// Counts every entry, hidden ones included, so a leftover temporary or partial file makes a folder
// non-empty.
int Entries(const QString& dir) {
    return int(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size());
}

// Each test gets a fresh temporary folder that is removed afterwards; SetUp stops the test at once
// if ffprobe is not on PATH, since most checks depend on it.
class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            << "ffprobe missing (package ffmpeg)";
    }
    QString Out(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(RenderCommand, VideosOpenWithTheirCodecSizeAndExactFrameCount) {
    const int64_t frames = DemoFrames();
    // More than two frames makes an off-by-one in the count or the range visible.
    ASSERT_GT(frames, 2);
    struct Case {
        const char* name;
        const char* size;
        QString expect;
    };
    const Case cases[] = {
        {"out.mp4", "160x128", QStringLiteral("codec_name=h264\nwidth=160\nheight=128\npix_fmt=yuv420p\n")},
        {"out.webm", "96x80", QStringLiteral("codec_name=vp9\nwidth=96\nheight=80\npix_fmt=yuv420p\n")},
        {"out.gif", "96x80", QStringLiteral("codec_name=gif\nwidth=96\nheight=80\npix_fmt=bgra\n")},
    };
    for (const Case& c : cases) {
        const QString out = Out(QLatin1String(c.name));
        const Outcome r =
            Kavtool({kDemo, QStringLiteral("-o"), out, QStringLiteral("--from"), QStringLiteral("0"),
                     QStringLiteral("--to"), QStringLiteral("2"), QStringLiteral("--speeds"),
                     QStringLiteral("per-slot"), QStringLiteral("--size"), QLatin1String(c.size)});
        ASSERT_EQ(r.exit, 0) << c.name << ": " << r.err.toStdString();
        // The frame count is appended after the format's own keys, because ffprobe prints
        // nb_read_frames last.
        EXPECT_EQ(Probe(out), c.expect + QStringLiteral("nb_read_frames=%1\n").arg(frames)) << c.name;
    }
    // Only the outputs: no temporary is left beside them.
    EXPECT_EQ(Entries(dir_.path()), 3);
}

TEST_F(RenderCommand, MeshesNamedByWindowsAbsolutePathsAreFoundAndToldOnStandardError) {
    // The demo as it was saved on Windows: every mesh an absolute path, the
    // meshes carried over beside the file.
    _MOTIONDATA doc{};
    GameInit(&doc);
    ASSERT_EQ(ReadModFile(kDemo, &doc).error, ModLoadError::None);
    QSet<QByteArray> meshes;
    // Each named mesh gets a Windows prefix; a leading ".\\" is removed first, so ".\\a.x" becomes
    // the prefix followed by "a.x".
    for (MOTIONOBJ* p = doc.pTop; p; p = NextInWalk(p, doc.pTop)) {
        if (!p->XName[0]) continue;
        QByteArray name(p->XName);
        if (name.startsWith(".\\")) name.remove(0, 2);
        name.prepend("C:\\Users\\me\\dance\\");
        // Keeps the rewritten name short enough for the fixed buffer; the memset clears the whole
        // buffer, so the copied bytes are followed by zeros.
        ASSERT_LT(name.size(), 255);
        std::memset(p->XName, 0, sizeof p->XName);
        std::memcpy(p->XName, name.constData(), size_t(name.size()));
        // A set, so a mesh used by several objects counts once; the arrow count below expects one
        // report per distinct name.
        meshes.insert(name);
    }
    // Encoded before FreeTree, because encoding reads the tree.
    const std::string bytes = ModEncode(&doc, doc.pTop);
    FreeTree(&doc, nullptr, nullptr);
    ASSERT_FALSE(meshes.isEmpty());
    // The sample parts are copied next to dance.mod; the tool must find each mesh by the end of
    // its Windows path among these copies.
    ASSERT_TRUE(QDir().mkpath(Out(QStringLiteral("in/parts"))));
    ASSERT_TRUE(QDir().mkpath(Out(QStringLiteral("png"))));
    const QDir parts(QStringLiteral(KAV_SOURCE_DIR "/samples/parts"));
    for (const QString& f : parts.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(parts.filePath(f), Out(QStringLiteral("in/parts/") + f)));
    {
        QFile f(Out(QStringLiteral("in/dance.mod")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qsizetype(bytes.size()));
    }

    // An output ending in a slash names a folder, so this run writes images into png/.
    const Outcome r =
        Kavtool({Out(QStringLiteral("in/dance.mod")), QStringLiteral("-o"), Out(QStringLiteral("png/")),
                 QStringLiteral("--from"), QStringLiteral("0"), QStringLiteral("--to"), QStringLiteral("1"),
                 QStringLiteral("--size"), QStringLiteral("32x32")});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("見つかりません"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral(
        "kavtool: 次のファイルは Windows の絶対パスから、末尾が一致する場所で見つけました:\n")))
        << r.err.toStdString();
    // One arrow line for each distinct rewritten mesh name.
    EXPECT_EQ(r.err.count(QStringLiteral("→")), meshes.size()) << r.err.toStdString();
}

TEST_F(RenderCommand, RefusalsSayWhyExitOneAndWriteNothing) {
    const QString bad = Out(QStringLiteral("in/bad.mod"));
    ASSERT_TRUE(QDir().mkpath(Out(QStringLiteral("in"))));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 300 arbitrary bytes, which the loader has to refuse as the wrong kind of file.
        f.write(QByteArray(300, 'x'));
    }
    const QString stage = Out(QStringLiteral("in/one.stage")), empty = Out(QStringLiteral("in/empty.stage"));
    // One stage lists the demo as its single dancer; the other has an empty dancer list.
    for (const auto& [file, dancers] :
         {std::pair{stage, "{\"mod\": \"" + kDemo.toUtf8() + "\"}"}, std::pair{empty, QByteArray()}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": [" + dancers + "]}");
    }
    const QString outDir = Out(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(outDir));
    const QString mp4 = outDir + QStringLiteral("/v.mp4");
    struct Case {
        QStringList args;
        QString message;
    };
    // Builds the --from/--to pair; most cases combine a valid range with one bad argument, so each
    // case tests a single refusal.
    auto range = [](const char* a, const char* b) {
        return QStringList{QStringLiteral("--from"), QLatin1String(a), QStringLiteral("--to"),
                           QLatin1String(b)};
    };
    const QStringList ok = range("0", "2");
    // Cases in order: an unreadable file, an empty range, ranges past each end, a reversed range,
    // sizes just outside both bounds, an odd width, a missing folder for a file and for a folder,
    // an unsupported extension, a range given for a stage, a stage with no dancers, and a missing
    // stage file named in its message.
    const Case cases[] = {
        {QStringList{bad, QStringLiteral("-o"), mp4} + ok, QStringLiteral("ファイルが違います")},
        {QStringList{kDemo, QStringLiteral("-o"), mp4} + range("1", "1"), QStringLiteral("範囲が空です")},
        {QStringList{kDemo, QStringLiteral("-o"), mp4} + range("0", "200"), QStringLiteral("0 から 199")},
        {QStringList{kDemo, QStringLiteral("-o"), mp4} + range("-1", "2"), QStringLiteral("0 から 199")},
        {QStringList{kDemo, QStringLiteral("-o"), mp4} + range("2", "1"),
         QStringLiteral("終了番号を開始番号より")},
        {QStringList{kDemo, QStringLiteral("-o"), mp4, QStringLiteral("--size"), QStringLiteral("15x16")} +
             ok,
         QStringLiteral("大きさは 16×16 から 7680×4320")},
        {QStringList{kDemo, QStringLiteral("-o"), mp4, QStringLiteral("--size"),
                     QStringLiteral("7680x4322")} +
             ok,
         QStringLiteral("大きさは 16×16 から 7680×4320")},
        {QStringList{kDemo, QStringLiteral("-o"), mp4, QStringLiteral("--size"), QStringLiteral("101x64")} +
             ok,
         QStringLiteral("偶数")},
        {QStringList{kDemo, QStringLiteral("-o"), outDir + QStringLiteral("/none/v.mp4")} + ok,
         QStringLiteral("フォルダがありません")},
        {QStringList{kDemo, QStringLiteral("-o"), outDir + QStringLiteral("/none/")} + ok,
         QStringLiteral("フォルダがありません")},
        {QStringList{kDemo, QStringLiteral("-o"), outDir + QStringLiteral("/v.avi")} + ok,
         QStringLiteral(".avi")},
        // A stage: its own range, and a dancer list that leaves none to draw.
        {QStringList{stage, QStringLiteral("-o"), mp4} + ok, QStringLiteral("--from")},
        {QStringList{empty, QStringLiteral("-o"), mp4}, QStringLiteral("踊り手がいません")},
        {QStringList{Out(QStringLiteral("in/none.stage")), QStringLiteral("-o"), mp4},
         QStringLiteral("none.stage")},
    };
    // Every case shares outDir, so a file left by any refusal also fails the case that produced it
    // and each case after it.
    for (const Case& c : cases) {
        const Outcome r = Kavtool(c.args);
        EXPECT_EQ(r.exit, 1) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // Exactly one "kavtool:" prefix: each refusal prints one message, not a chain of errors.
        EXPECT_EQ(r.err.count(QStringLiteral("kavtool:")), 1) << "one message: " << r.err.toStdString();
        EXPECT_EQ(Entries(outDir), 0) << c.args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(RenderCommand, MissingOrFailingEncoderExitsOneAndLeavesNoFile) {
    const QString outDir = Out(QStringLiteral("out"));
    const QString bin = Out(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(outDir));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QStringList args = {kDemo,
                              QStringLiteral("-o"),
                              outDir + QStringLiteral("/v.mp4"),
                              QStringLiteral("--from"),
                              QStringLiteral("0"),
                              QStringLiteral("--to"),
                              QStringLiteral("2"),
                              QStringLiteral("--size"),
                              QStringLiteral("64x64")};

    // PATH is only the empty bin folder, so no ffmpeg can be found; the message must give the
    // install hint.
    Outcome r = Kavtool(args, bin);
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("apt-get install ffmpeg"))) << r.err.toStdString();
    EXPECT_EQ(Entries(outDir), 0);

    // An encoder killed half-way, after it has begun its file.
    {
        QFile f(bin + QStringLiteral("/ffmpeg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "#!/bin/sh\nfor last; do :; done\necho partial > \"$last\"\nhead -c 40000 >/dev/null\n"
            "kill -9 $$\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The fake comes first; /usr/bin and /bin follow so sh, head and kill resolve.
    r = Kavtool(args, bin + QStringLiteral(":/usr/bin:/bin"));
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("シグナル 9"))) << r.err.toStdString();
    // The partial file the script wrote must have been removed.
    EXPECT_EQ(Entries(outDir), 0);
}

}  // namespace

// The fixed camera orbits the world origin whatever it shows: a choreography
// through it and a stage of that one dancer at the origin give the same
// frames, byte for byte, and they differ from the follow camera's.
TEST_F(RenderCommand, TheFixedCameraShowsAModAsAStageOfItAtTheOrigin) {
    // A stage whose single dancer is the demo, given without a position, so it stands at the
    // origin.
    const QString stage = Out(QStringLiteral("one.stage"));
    {
        QFile f(stage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": [{\"mod\": \"" +
                kDemo.toUtf8() + "\"}]}");
    }
    // The stage run gets no range, because a range given for a stage is refused (see the refusals
    // above).
    const QStringList size = {QStringLiteral("--size"), QStringLiteral("98x80")};
    const QStringList range = {QStringLiteral("--from"),   QStringLiteral("0"),
                               QStringLiteral("--to"),     QStringLiteral("7"),
                               QStringLiteral("--speeds"), QStringLiteral("per-slot")};
    const QStringList fixed = {QStringLiteral("--camera"), QStringLiteral("fixed")};
    for (const char* d : {"mod", "stage", "follow"}) ASSERT_TRUE(QDir().mkpath(Out(QLatin1String(d))));
    ASSERT_EQ(
        Kavtool(QStringList{kDemo, QStringLiteral("-o"), Out(QStringLiteral("mod/"))} + size + range + fixed)
            .exit,
        0);
    ASSERT_EQ(
        Kavtool(QStringList{stage, QStringLiteral("-o"), Out(QStringLiteral("stage/"))} + size + fixed).exit,
        0);
    ASSERT_EQ(
        Kavtool(QStringList{kDemo, QStringLiteral("-o"), Out(QStringLiteral("follow/"))} + size + range).exit,
        0);
    // Sorted by name, so the list comparison below also checks that both runs wrote frames under
    // the same names.
    const QStringList frames = QDir(Out(QStringLiteral("mod"))).entryList(QDir::Files, QDir::Name);
    ASSERT_GT(frames.size(), 50);
    ASSERT_EQ(QDir(Out(QStringLiteral("stage"))).entryList(QDir::Files), frames);
    auto bytes = [&](const char* d, const QString& name) {
        QFile f(Out(QLatin1String(d)) + QLatin1Char('/') + name);
        // An unopened file reads as empty, so a missing frame makes a mismatch instead of an
        // error.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    int differFromFollow = 0;
    for (const QString& name : frames) {
        EXPECT_EQ(bytes("mod", name), bytes("stage", name)) << name.toStdString();
        differFromFollow += bytes("mod", name) != bytes("follow", name);
    }
    // At least one frame differs, so the fixed camera really is not the follow camera.
    EXPECT_GT(differFromFollow, 0);
    // An unknown camera value exits 1 and names that value in its message.
    const Outcome wrong = Kavtool(QStringList{kDemo, QStringLiteral("-o"), Out(QStringLiteral("x.mp4")),
                                              QStringLiteral("--camera"), QStringLiteral("sideways")} +
                                  range);
    EXPECT_EQ(wrong.exit, 1);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("sideways"))) << wrong.err.toStdString();
}

// The cameras a choreography and a stage take: a track only where there is
// one, the smooth follow only for a choreography.
TEST_F(RenderCommand, CamerasTakenAndRefused) {
    const QString stage = Out(QStringLiteral("one.stage"));
    {
        QFile f(stage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": [{\"mod\": \"" +
                kDemo.toUtf8() + "\"}]}");
    }
    // The stage runs get none of these, the size included, so they render at the default size.
    const QStringList range = {QStringLiteral("--from"), QStringLiteral("0"),      QStringLiteral("--to"),
                               QStringLiteral("1"),      QStringLiteral("--size"), QStringLiteral("49x40")};
    const struct {
        QString file;
        const char* camera;
        int exit;
        const char* says;
    } cases[] = {
        {kDemo, "smooth", 0, ""},
        {kDemo, "view", 0, ""},
        {kDemo, "track", 1, "カメラトラックがありません"},
        {stage, "track", 1, "--camera track はステージには使えません"},
        {stage, "smooth", 1, "--camera smooth はステージには使えません"},
    };
    // Each case writes to its own folder, so the empty-folder check for a refusal cannot see an
    // earlier success's files.
    int n = 0;
    for (const auto& c : cases) {
        const QString out = Out(QStringLiteral("out%1/").arg(n++));
        ASSERT_TRUE(QDir().mkpath(out));
        const Outcome r = Kavtool(QStringList{c.file, QStringLiteral("-o"), out, QStringLiteral("--camera"),
                                              QLatin1String(c.camera)} +
                                  (c.file == kDemo ? range : QStringList{}));
        EXPECT_EQ(r.exit, c.exit) << c.camera << ": " << r.err.toStdString();
        // An empty expectation is contained in any string, so successful cases pass this check
        // whatever they print.
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.camera << ": " << r.err.toStdString();
        if (c.exit != 0) EXPECT_EQ(Entries(out), 0) << c.camera;
    }
}

// kavtool camera-auto: the track in OUT.dance beside the same .mod, its cuts
// on the song's downbeats, and the render taking it; no song with bars, no
// files.
TEST_F(RenderCommand, CameraAutoWritesATrackOnTheBarsThatRenderTakes) {
    // The parts folder is linked beside the copied demo so its meshes resolve from the temporary
    // folder.
    ASSERT_TRUE(QFile::link(QStringLiteral(KAV_SOURCE_DIR "/samples/parts"), Out(QStringLiteral("parts"))));
    ASSERT_TRUE(QFile::copy(kDemo, Out(QStringLiteral("demo.mod"))));
    // Runs `kavtool camera-auto`; it removes only DISPLAY.
    auto run = [](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KAVTOOL_PATH), QStringList{QStringLiteral("camera-auto")} + args);
        p.waitForFinished(120000);
        return Outcome{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    };
    const QStringList args = {Out(QStringLiteral("demo.mod")), QStringLiteral("-o"),
                              Out(QStringLiteral("out.mod"))};
    // No song: refused, nothing written.
    const Outcome none = run(args);
    EXPECT_EQ(none.exit, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("小節"))) << none.err.toStdString();
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("out.mod"))));
    {
        QFile f(Out(QStringLiteral("demo.dance")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // bpm 400 makes a beat 60/400 = 0.15 s; four beats make a 0.6 s bar; barBeat 1 puts each
        // downbeat one beat after the beat grid; offset 0.5 links dance time to song time.
        f.write(R"({"format": "kavelin-dance", "version": 1, "music": {"path": "song.mp3", "offset": 0.5,
            "bpm": 400, "firstBeat": 0.1, "beatsPerBar": 4, "barBeat": 1}})");
    }
    const Outcome made = run(args);
    ASSERT_EQ(made.exit, 0) << made.err.toStdString();
    QFile dance(Out(QStringLiteral("out.dance")));
    ASSERT_TRUE(dance.open(QIODevice::ReadOnly));
    const QByteArray text = dance.readAll();
    Companion c;
    std::string why;
    ASSERT_TRUE(ReadCompanion(std::string_view(text.constData(), size_t(text.size())), &c, &why)) << why;
    ASSERT_GE(c.camera.keys.size(), 2u) << text.toStdString();
    // Downbeats: beat 1 of every four from 0.1 s of song, 0.5 s before the dance's.
    const double beat = 0.15;
    int cuts = 0;
    for (size_t i = 1; i < c.camera.keys.size(); ++i) {
        if (!c.camera.keys[i - 1].cut) continue;
        ++cuts;
        // The key after each cut-flagged key must sit on a downbeat: for a time of 0.35 s, (0.35 +
        // 0.5 − 0.1 − 0.15) / 0.6 = 1 bar exactly.
        const double bars = (c.camera.keys[i].time + 0.5 - 0.1 - beat) / (4 * beat);
        EXPECT_NEAR(bars, std::round(bars), 1e-6) << c.camera.keys[i].time;
    }
    EXPECT_GE(cuts, 1);
    QFile in(kDemo), out(Out(QStringLiteral("out.mod")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadOnly));
    // The choreography is copied unchanged; the track goes only into out.dance.
    EXPECT_EQ(in.readAll(), out.readAll());
    ASSERT_TRUE(c.music);
    EXPECT_EQ(c.music->path, "song.mp3");

    ASSERT_TRUE(QDir().mkpath(Out(QStringLiteral("png"))));
    // Rendering with --camera track now succeeds, where the plain demo was refused, because
    // out.dance beside out.mod supplies the track.
    const Outcome shot =
        Kavtool({Out(QStringLiteral("out.mod")), QStringLiteral("-o"), Out(QStringLiteral("png/")),
                 QStringLiteral("--from"), QStringLiteral("0"), QStringLiteral("--to"), QStringLiteral("2"),
                 QStringLiteral("--size"), QStringLiteral("49x40"), QStringLiteral("--camera"),
                 QStringLiteral("track")});
    EXPECT_EQ(shot.exit, 0) << shot.err.toStdString();
}
