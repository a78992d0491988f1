// kavtool export-html: the page opens from file:// in headless Chromium with
// nothing fetched and no error, shows the editor's own playback steps (timing
// curves and overshooting steps included), every dancer of a stage where
// kavtool stage pose puts it, draws the frame kavtool render draws (through
// the camera track too), keeps the dance on the song's clock, and stays small.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const QString kSamples = QStringLiteral(KAV_SOURCE_DIR "/samples");
constexpr double kStep = 0.017;

struct ToolRun {
    int code;
    QByteArray out, err;
};

// Runs a program in the samples' folder (meshes are found from there).
ToolRun RunProgram(const QString& program, const QStringList& args, int timeoutMs = 180000) {
    QProcess p;
    p.setWorkingDirectory(kSamples);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, "timed out"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

ToolRun Kavtool(const QStringList& args) { return RunProgram(QStringLiteral(KAVTOOL_PATH), args); }

class WebPage : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Out(const QString& name) const { return dir.filePath(name); }

    // Makes the page of `mod` with `extra` options; false (and a failure) when kavtool refuses.
    bool MakePage(const QString& mod, const QString& page, const QStringList& extra = {}) {
        const ToolRun r =
            Kavtool(QStringList{QStringLiteral("export-html"), mod, QStringLiteral("-o"), page} + extra);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return r.code == 0;
    }

    // Opens `page` in Chromium and runs `plan` (see drive_page.js).
    QJsonObject Drive(const QString& page, const QJsonObject& plan) {
        const QString planFile = Out(QStringLiteral("plan.json"));
        QFile f(planFile);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(plan).toJson());
        f.close();
        const ToolRun r =
            RunProgram(QStringLiteral(KAV_NODE), {QStringLiteral(KAV_SOURCE_DIR "/tests/web/drive_page.js"),
                                                  QStringLiteral(KAV_CHROMIUM), page, planFile});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonObject report = QJsonDocument::fromJson(r.out).object();
        EXPECT_TRUE(report[QStringLiteral("ok")].toBool())
            << report[QStringLiteral("failure")].toString().toStdString() << "\n"
            << report[QStringLiteral("stderr")].toString().toStdString() << r.err.toStdString();
        // Opened from the disk with every host unreachable: no error, no request.
        EXPECT_TRUE(report[QStringLiteral("errors")].toArray().isEmpty())
            << QJsonDocument(report[QStringLiteral("errors")].toArray()).toJson().toStdString();
        return report;
    }
};

// The data the page carries, parsed from its script element.
QJsonObject PageData(const QByteArray& html) {
    const QByteArray open = "<script id=\"kavelin-data\" type=\"application/json\">";
    const qsizetype from = html.indexOf(open);
    const qsizetype to = html.indexOf("</script>", from);
    if (from < 0 || to < 0) return {};
    return QJsonDocument::fromJson(html.mid(from + open.size(), to - from - open.size())).object();
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A rendered frame against the page's picture: at most 2 % of the figure's
// pixels (where either is not the background) differ by more than 24 levels.
void ExpectSamePicture(const QString& wantFile, const QString& gotFile, const std::string& what) {
    const QImage want = QImage(wantFile).convertToFormat(QImage::Format_RGB32);
    const QImage got = QImage(gotFile).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), want.size()) << what;
    const QRgb background = qRgb(100, 100, 100);
    int figure = 0, differ = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb a = want.pixel(x, y), b = got.pixel(x, y);
            if (a == background && b == background) continue;
            ++figure;
            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                    std::abs(qBlue(a) - qBlue(b))});
            if (d > 24) ++differ;
        }
    EXPECT_GT(figure, 5000) << what << ": the figure is missing";
    EXPECT_LE(differ, figure / 50) << what << ": " << differ << " of " << figure << " pixels differ";
}

// The page's matrices of one dancer against kavtool's parts (name, world).
void ExpectSameParts(const QJsonObject& shown, const QJsonArray& parts, const std::string& what) {
    ASSERT_EQ(shown.size(), parts.size()) << what;
    for (const QJsonValue& v : parts) {
        const QJsonObject part = v.toObject();
        const QString name = part[QStringLiteral("name")].toString();
        const QJsonArray world = part[QStringLiteral("world")].toArray();
        const QJsonArray page = shown[name].toArray();
        ASSERT_EQ(page.size(), 16) << what << " part " << name.toStdString();
        for (qsizetype e = 0; e < 16; ++e)
            EXPECT_NEAR(page[e].toDouble(), world[e].toDouble(), 1e-4)
                << what << " part " << name.toStdString() << " element " << e;
    }
}

}  // namespace

TEST_F(WebPage, ShowsTheEditorsPlaybackStepsWithTimingCurves) {
    // Eased and held segments beside the demo's uneven speeds, whose last step
    // of a segment overshoots its slot; the range starts past slot 0.
    const QString eased = Out(QStringLiteral("eased.mod")), curves = Out(QStringLiteral("curves.mod"));
    ASSERT_EQ(Kavtool({QStringLiteral("mod"), QStringLiteral("ease"), QStringLiteral("demo.mod"),
                       QStringLiteral("--slots"), QStringLiteral("3-4"), QStringLiteral("--curve"),
                       QStringLiteral("in-out"), QStringLiteral("-o"), eased})
                  .code,
              0);
    ASSERT_EQ(Kavtool({QStringLiteral("mod"), QStringLiteral("ease"), eased, QStringLiteral("--slots"),
                       QStringLiteral("6-6"), QStringLiteral("--curve"), QStringLiteral("hold"),
                       QStringLiteral("-o"), curves})
                  .code,
              0);
    const QString page = Out(QStringLiteral("curves.html"));
    ASSERT_TRUE(MakePage(
        curves, page,
        {QStringLiteral("--from"), QStringLiteral("1"), QStringLiteral("--to"), QStringLiteral("7")}));
    // Slot 2 is reached at step 15 (0.07), 3 at 32 (0.06: the 17th step
    // overshoots), 4 at 52 eased, 5 at 72 or 73, 6 at 85 held, 7 at 102.
    const int steps[] = {0, 1, 8, 15, 31, 32, 40, 61, 80, 95};
    QJsonArray moments;
    for (int k : steps) moments.append(k * kStep);
    const QJsonObject report = Drive(page, QJsonObject{{QStringLiteral("moments"), moments}});
    const QJsonArray got = report[QStringLiteral("matrices")].toArray();
    ASSERT_EQ(got.size(), qsizetype(std::size(steps)));
    for (size_t i = 0; i < std::size(steps); ++i) {
        const ToolRun want =
            Kavtool({QStringLiteral("mod"), QStringLiteral("pose"), curves, QStringLiteral("--from"),
                     QStringLiteral("1"), QStringLiteral("--step"), QString::number(steps[i]),
                     QStringLiteral("--speeds"), QStringLiteral("per-slot"), QStringLiteral("--json")});
        ASSERT_EQ(want.code, 0) << want.err.toStdString();
        const QJsonArray parts =
            QJsonDocument::fromJson(want.out).object()[QStringLiteral("parts")].toArray();
        ExpectSameParts(got[qsizetype(i)].toObject(), parts, "step " + std::to_string(steps[i]));
    }
}

TEST_F(WebPage, AStageShowsEveryDancerWhereKavtoolStagePosePutsIt) {
    const QString song = Out(QStringLiteral("song.wav")), other = Out(QStringLiteral("other.wav"));
    for (const auto& [file, tone] : {std::pair{song, 440}, std::pair{other, 660}})
        ASSERT_EQ(
            RunProgram(QStringLiteral("ffmpeg"),
                       {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=frequency=%1:duration=4").arg(tone), file})
                .code,
            0);
    // One dancer as it is, one placed and turned, one mirrored and delayed 0.5 s (29 steps).
    const QString demo = QDir(kSamples).absoluteFilePath(QStringLiteral("demo.mod"));
    const QString stage = Out(QStringLiteral("trio.stage"));
    ASSERT_TRUE(WriteText(stage, QStringLiteral(R"({"format": "kavelin-stage", "version": 1,
        "music": {"path": "song.wav", "offset": 0.5},
        "dancers": [{"mod": "%1"},
                    {"mod": "%1", "x": 2.5, "z": -1, "facing": 90},
                    {"mod": "%1", "x": -2, "z": 1.5, "facing": -30, "mirror": true, "delaySeconds": 0.5}]})")
                                     .arg(demo)
                                     .toUtf8()));
    const QString page = Out(QStringLiteral("trio.html"));
    ASSERT_TRUE(MakePage(stage, page));
    const QJsonObject data = PageData(ReadAll(page));
    const int last = int(std::lround(data[QStringLiteral("duration")].toDouble() / kStep));
    ASSERT_GT(last, 100);
    EXPECT_FALSE(data[QStringLiteral("audio")].toString().isEmpty()) << "the stage's song is missing";

    // Before and at the delayed dancer's start, mid-dance, and past the first ones' end.
    const int steps[] = {0, 12, 29, 30, 57, 90, last - 29, last - 5, last};
    QJsonArray moments;
    for (int k : steps) moments.append(k * kStep);
    // And the picture, seen from the camera that frames every dancer, as kavtool render draws it.
    const QString frames = Out(QStringLiteral("frames"));
    ASSERT_TRUE(QDir().mkpath(frames));
    const ToolRun render = Kavtool({QStringLiteral("render"), stage, QStringLiteral("-o"),
                                    frames + QLatin1Char('/'), QStringLiteral("--no-grid")});
    ASSERT_EQ(render.code, 0) << render.err.toStdString();
    const int pictured[] = {30, last - 29};
    QJsonArray pictures;
    for (int k : pictured)
        pictures.append(QJsonObject{{QStringLiteral("at"), k * kStep},
                                    {QStringLiteral("out"), Out(QStringLiteral("page%1.png").arg(k))}});
    const QJsonObject report = Drive(page, QJsonObject{{QStringLiteral("moments"), moments},
                                                       {QStringLiteral("everyDancer"), true},
                                                       {QStringLiteral("pictures"), pictures}});
    for (int k : pictured)
        ExpectSamePicture(frames + QStringLiteral("/%1.png").arg(k, 6, 10, QLatin1Char('0')),
                          Out(QStringLiteral("page%1.png").arg(k)), "stage, step " + std::to_string(k));
    const QJsonArray got = report[QStringLiteral("matrices")].toArray();
    ASSERT_EQ(got.size(), qsizetype(std::size(steps)));
    for (size_t i = 0; i < std::size(steps); ++i) {
        const ToolRun want =
            Kavtool({QStringLiteral("stage"), QStringLiteral("pose"), stage, QStringLiteral("--step"),
                     QString::number(steps[i]), QStringLiteral("--json")});
        ASSERT_EQ(want.code, 0) << want.err.toStdString();
        const QJsonArray dancers =
            QJsonDocument::fromJson(want.out).object()[QStringLiteral("dancers")].toArray();
        const QJsonArray shown = got[qsizetype(i)].toArray();
        ASSERT_EQ(shown.size(), dancers.size()) << "step " << steps[i];
        for (qsizetype d = 0; d < dancers.size(); ++d) {
            const QJsonObject dancer = dancers[d].toObject();
            if (i == 0)
                EXPECT_EQ(report[QStringLiteral("dancers")].toArray()[d].toString(),
                          dancer[QStringLiteral("mod")].toString());
            ExpectSameParts(shown[d].toObject(), dancer[QStringLiteral("parts")].toArray(),
                            "step " + std::to_string(steps[i]) + " dancer " + std::to_string(d));
        }
    }

    // --audio puts another song in the stage's place.
    const QString otherPage = Out(QStringLiteral("other.html"));
    ASSERT_TRUE(MakePage(stage, otherPage, {QStringLiteral("--audio"), other}));
    const QString otherSong = PageData(ReadAll(otherPage))[QStringLiteral("audio")].toString();
    EXPECT_FALSE(otherSong.isEmpty());
    EXPECT_NE(otherSong, data[QStringLiteral("audio")].toString())
        << "--audio did not replace the stage's song";

    // Each figure dances its own slots: a range of slots is refused for a stage.
    for (const char* option : {"--from", "--to"}) {
        const QString refused = Out(QStringLiteral("ranged.html"));
        const ToolRun r = Kavtool({QStringLiteral("export-html"), stage, QStringLiteral("-o"), refused,
                                   QLatin1String(option), QStringLiteral("1")});
        EXPECT_EQ(r.code, 1) << option;
        EXPECT_TRUE(r.err.contains(option)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(refused)) << option;
    }
}

TEST_F(WebPage, DrawsTheFrameKavtoolRenderDraws) {
    const struct {
        const char* name;
        QStringList shading;  // the same options to both programs
    } cases[] = {
        {"lit", {}},
        {"toon", {QStringLiteral("--toon")}},
        {"toon, dark ramp, thick outline",
         {QStringLiteral("--toon"), QStringLiteral("--shade"), QStringLiteral("3"),
          QStringLiteral("--outline"), QStringLiteral("thick")}},
    };
    for (const auto& c : cases) {
        const QString frames = Out(QStringLiteral("frames-%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(frames));
        const ToolRun render =
            Kavtool(QStringList{QStringLiteral("render"), QStringLiteral("demo.mod"), QStringLiteral("-o"),
                                frames + QLatin1Char('/'), QStringLiteral("--from"), QStringLiteral("0"),
                                QStringLiteral("--to"), QStringLiteral("7"), QStringLiteral("--speeds"),
                                QStringLiteral("per-slot"), QStringLiteral("--no-grid")} +
                    c.shading);
        ASSERT_EQ(render.code, 0) << c.name << ": " << render.err.toStdString();
        // At rest, turning, with the camera catching up with a rising figure,
        // and the last frame, resting on slot 7's own pose.
        const int last = int(QDir(frames).entryList(QDir::Files).size()) - 1;
        ASSERT_GT(last, 90);
        const int steps[] = {0, 30, 60, 90, last};
        const QString page = Out(QStringLiteral("demo.html"));
        ASSERT_TRUE(MakePage(QStringLiteral("demo.mod"), page, c.shading)) << c.name;
        QJsonArray pictures;
        for (int k : steps)
            pictures.append(QJsonObject{{QStringLiteral("at"), k * kStep},
                                        {QStringLiteral("out"), Out(QStringLiteral("page%1.png").arg(k))}});
        Drive(page, QJsonObject{{QStringLiteral("width"), 780},
                                {QStringLiteral("height"), 640},
                                {QStringLiteral("pictures"), pictures}});
        for (int k : steps)
            ExpectSamePicture(frames + QStringLiteral("/%1.png").arg(k, 6, 10, QLatin1Char('0')),
                              Out(QStringLiteral("page%1.png").arg(k)),
                              std::string(c.name) + ", step " + std::to_string(k));
    }
}

TEST_F(WebPage, FollowsTheCameraTrackAsKavtoolRenderDoes) {
    // The demo beside its meshes, with a track of every anchor and way to the
    // next key: a world shot held until a cut, a linear move from a shot on
    // the figure to a rolled, narrow one on the smooth follow, eased to a
    // world shot from above.
    ASSERT_TRUE(QFile::copy(kSamples + QStringLiteral("/demo.mod"), Out(QStringLiteral("track.mod"))));
    ASSERT_TRUE(QFile::link(kSamples + QStringLiteral("/parts"), Out(QStringLiteral("parts"))));
    ASSERT_TRUE(WriteText(Out(QStringLiteral("track.dance")), R"({"format": "kavelin-dance", "version": 1,
        "camera": {"keys": [
          {"time": 0, "eye": [4, 3, -6], "target": [0, 1, 0], "anchor": "world", "next": "cut"},
          {"time": 0.4, "eye": [1, 0.5, -5], "target": [0, 0.2, 0], "fov": 50, "anchor": "figure", "next": "linear"},
          {"time": 1.0, "eye": [-3, 1.5, -4], "target": [0, 0, 0], "roll": 15, "fov": 40, "anchor": "smooth",
           "next": "in-out"},
          {"time": 1.6, "eye": [0, 7, -6], "target": [0, 1, 0], "fov": 70, "anchor": "world"}]}})"));
    const QString mod = Out(QStringLiteral("track.mod")), frames = Out(QStringLiteral("frames"));
    ASSERT_TRUE(QDir().mkpath(frames));
    const ToolRun render =
        Kavtool({QStringLiteral("render"), mod, QStringLiteral("-o"), frames + QLatin1Char('/'),
                 QStringLiteral("--from"), QStringLiteral("0"), QStringLiteral("--to"), QStringLiteral("7"),
                 QStringLiteral("--speeds"), QStringLiteral("per-slot"), QStringLiteral("--no-grid"),
                 QStringLiteral("--camera"), QStringLiteral("track")});
    ASSERT_EQ(render.code, 0) << render.err.toStdString();
    const QString page = Out(QStringLiteral("track.html"));
    ASSERT_TRUE(MakePage(mod, page));
    // Held before the cut, on the key after it, moving on the figure, on
    // the smooth follow eased, and resting on the last key.
    const int steps[] = {10, 24, 40, 75, 100};
    QJsonArray pictures;
    for (int k : steps)
        pictures.append(QJsonObject{{QStringLiteral("at"), k * kStep},
                                    {QStringLiteral("out"), Out(QStringLiteral("page%1.png").arg(k))}});
    const QJsonObject report = Drive(page, QJsonObject{{QStringLiteral("width"), 780},
                                                       {QStringLiteral("height"), 640},
                                                       {QStringLiteral("pictures"), pictures},
                                                       {QStringLiteral("drag"), true}});
    for (int k : steps)
        ExpectSamePicture(frames + QStringLiteral("/%1.png").arg(k, 6, 10, QLatin1Char('0')),
                          Out(QStringLiteral("page%1.png").arg(k)), "step " + std::to_string(k));
    // Turning the view by hand leaves the track.
    EXPECT_TRUE(report[QStringLiteral("onTrackBefore")].toBool());
    EXPECT_FALSE(report[QStringLiteral("onTrackAfter")].toBool());
}

// A 5-second run (the dance loops over its 2-second range): long enough to
// see the song's clock advance across a loop, short enough for every test run.
TEST_F(WebPage, AfterOneClickTheDanceFollowsTheSongsClock) {
    const QString song = Out(QStringLiteral("song.wav"));
    ASSERT_EQ(RunProgram(QStringLiteral("ffmpeg"),
                         {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=10"),
                          QStringLiteral("-ac"), QStringLiteral("2"), song})
                  .code,
              0);
    const QString page = Out(QStringLiteral("song.html"));
    ASSERT_TRUE(MakePage(QStringLiteral("demo.mod"), page,
                         {QStringLiteral("--audio"), song, QStringLiteral("--loop")}));
    const QJsonObject report = Drive(page, QJsonObject{{QStringLiteral("listen"), 5}});
    EXPECT_TRUE(report[QStringLiteral("pausedBefore")].toBool()) << "sound before any click";
    EXPECT_FALSE(report[QStringLiteral("pausedAfter")].toBool()) << "the click did not start the song";
    const QJsonArray samples = report[QStringLiteral("samples")].toArray();
    // Frames come at the display's rate, fewer on a busy machine; each is checked.
    ASSERT_GT(samples.size(), 20);
    double heard = 0, last = 0;
    int passes = 1;
    for (const QJsonValue& v : samples) {
        const QJsonArray s = v.toArray();
        const double audio = s[0].toDouble(), shown = s[1].toDouble();
        // The song's time is read here a little after the player read it
        // for the frame: a busy machine can stall the page between the two.
        const double since = std::max(0.0, (s[2].toDouble() - s[3].toDouble()) / 1000.0);
        EXPECT_LE(std::fabs(shown - audio), kStep + since)
            << "song at " << audio << " s, pose of " << shown << " s, read " << since << " s before";
        if (audio > last) heard += audio - last;
        if (audio < last - 1.0) ++passes;
        last = audio;
    }
    // The song's clock runs as it plays (a loaded machine starts it late and
    // may slow it), on past the range's end into the next pass.
    EXPECT_GT(heard, 2.5) << "the song's clock advanced only " << heard << " s in 5 s";
    EXPECT_GE(passes, 2) << "the song did not loop with the dance";
}

TEST_F(WebPage, ThePlayerAndAThreeMinuteSongStayWithinTheirSizes) {
    // Seven segments of 17 beats at 40 a minute: 178.5 s of dance.
    const QString slow = Out(QStringLiteral("slow.mod"));
    ASSERT_EQ(Kavtool({QStringLiteral("mod"), QStringLiteral("fit-beats"), QStringLiteral("demo.mod"),
                       QStringLiteral("--bpm"), QStringLiteral("40"), QStringLiteral("--first-beat"),
                       QStringLiteral("0"), QStringLiteral("--from"), QStringLiteral("0"),
                       QStringLiteral("--to"), QStringLiteral("7"), QStringLiteral("--beats"),
                       QStringLiteral("17"), QStringLiteral("-o"), slow})
                  .code,
              0);
    // Noise over a tone: the hardest kind of sound to make small.
    const QString song = Out(QStringLiteral("song.flac"));
    ASSERT_EQ(
        RunProgram(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("anoisesrc=color=pink:amplitude=0.3:duration=180"), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=330:duration=180"), QStringLiteral("-filter_complex"),
                    QStringLiteral("amix=inputs=2"), QStringLiteral("-ac"), QStringLiteral("2"), song})
            .code,
        0);
    const QString page = Out(QStringLiteral("slow.html"));
    ASSERT_TRUE(MakePage(slow, page, {QStringLiteral("--audio"), song}));
    const QByteArray html = ReadAll(page);
    const QJsonObject data = PageData(html);
    ASSERT_FALSE(data.isEmpty());
    EXPECT_NEAR(data[QStringLiteral("duration")].toDouble(), 178.5, 1.0);
    const qsizetype figure =
        data[QStringLiteral("figures")].toArray()[0].toObject()[QStringLiteral("glb")].toString().size();
    const qsizetype sound = data[QStringLiteral("audio")].toString().size();
    EXPECT_GT(sound, 1500000) << "the song's piece is missing or cut short";
    EXPECT_LE(html.size() - figure - sound, 1 << 20) << "the player and the page around it";
    EXPECT_LE(html.size(), 5 << 20);
}

TEST_F(WebPage, ASongThatIsNoSoundLeavesNoPage) {
    const struct {
        const char* name;
        QString song;
    } cases[] = {
        {"missing", QStringLiteral("no-such-song.wav")},
        {"not sound", QStringLiteral("demo.txt")},
        {"a folder", QStringLiteral("parts")},
    };
    for (const auto& c : cases) {
        const QString page = Out(QStringLiteral("refused.html"));
        const ToolRun r = Kavtool({QStringLiteral("export-html"), QStringLiteral("demo.mod"),
                                   QStringLiteral("-o"), page, QStringLiteral("--audio"), c.song});
        EXPECT_EQ(r.code, 1) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(page)) << c.name;
    }
}

TEST_F(WebPage, WrongCommandLinesExitTwoWithTheUsage) {
    const QStringList wrong[] = {
        {QStringLiteral("export-html")},
        {QStringLiteral("export-html"), QStringLiteral("demo.mod")},
        {QStringLiteral("export-html"), QStringLiteral("demo.mod"), QStringLiteral("-o")},
        {QStringLiteral("export-html"), QStringLiteral("demo.mod"), QStringLiteral("-o"),
         QStringLiteral("x.html"), QStringLiteral("--from"), QStringLiteral("one")},
        {QStringLiteral("export-html"), QStringLiteral("demo.mod"), QStringLiteral("-o"),
         QStringLiteral("x.html"), QStringLiteral("--audio-offset"), QStringLiteral("1")},
        {QStringLiteral("export-html"), QStringLiteral("demo.mod"), QStringLiteral("-o"),
         QStringLiteral("x.html"), QStringLiteral("--bogus")},
        // A ramp without toon shading.
        {QStringLiteral("export-html"), QStringLiteral("demo.mod"), QStringLiteral("-o"),
         QStringLiteral("x.html"), QStringLiteral("--shade"), QStringLiteral("3")},
    };
    for (const QStringList& args : wrong) {
        const ToolRun r = Kavtool(args);
        EXPECT_EQ(r.code, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains("kavtool export-html FILE.mod|STAGE.stage -o DANCE.html"))
            << r.err.toStdString();
    }
}
