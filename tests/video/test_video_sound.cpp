// kavtool render --audio from the outside: the song a test makes (band-limited
// noise, so that every moment of it looks like no other) goes under MP4 and
// WebM; the output's sound is decoded again and each probed frame's sound is
// found in the song by cross-correlation, against where the editor's time axis
// and the offset put it. Where the song has not begun or has ended the video
// is silent, and the sound lasts as long as the frames.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound_fixture.h"
#include "video/video.h"

namespace {

using namespace soundtest;

const QString kDemo = QStringLiteral(KAV_SOURCE_DIR "/samples/demo.mod");
constexpr int64_t kPerFrame = 816;  // samples in one 17 ms frame

struct Outcome {
    int exit = -1;
    QString err;
};

Outcome Kavtool(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KAVTOOL_PATH), QStringList{QStringLiteral("render")} + args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

// The output's sound as it is heard: sample i at i / 48000 s of the file's
// clock (a late start is filled with silence), mono.
Samples Heard(const QString& file, bool asPlayed) {
    QStringList args = {QStringLiteral("-v"),   QStringLiteral("error"), QStringLiteral("-i"), file,
                        QStringLiteral("-map"), QStringLiteral("0:a:0")};
    if (asPlayed) args += {QStringLiteral("-af"), QStringLiteral("aresample=async=1:first_pts=0")};
    args += {QStringLiteral("-ac"), QStringLiteral("1"),     QStringLiteral("-ar"), QStringLiteral("48000"),
             QStringLiteral("-f"),  QStringLiteral("s16le"), QStringLiteral("-")};
    const QByteArray raw = Run(QStringLiteral("ffmpeg"), args);
    Samples s(size_t(raw.size() / 2));
    std::memcpy(s.data(), raw.constData(), s.size() * 2);
    return s;
}

// The first frame's time.
double VideoStart(const QString& file) {
    return Run(QStringLiteral("ffprobe"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=start_time"),
                QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
        .trimmed()
        .toDouble();
}

double Rms(const Samples& s, int64_t from, int64_t to) {
    double sum = 0;
    int64_t n = 0;
    for (int64_t i = std::max<int64_t>(from, 0); i < to && i < int64_t(s.size()); ++i, ++n)
        sum += double(s[size_t(i)]) * s[size_t(i)];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

struct Match {
    int64_t at = 0;  // the song's sample
    double score = 0;
};

// Where in the song (within `reach` samples of `guess`) the heard window
// [start, start + length) sounds best alike.
Match FindInSong(const Samples& heard, int64_t start, int64_t length, const Samples& song, int64_t guess,
                 int64_t reach) {
    Match best;
    auto at = [](const Samples& s, int64_t i) {
        return i >= 0 && i < int64_t(s.size()) ? double(s[size_t(i)]) : 0.0;
    };
    double heardEnergy = 0;
    for (int64_t i = 0; i < length; ++i) heardEnergy += at(heard, start + i) * at(heard, start + i);
    for (int64_t s0 = guess - reach; s0 <= guess + reach; ++s0) {
        double dot = 0, songEnergy = 0;
        for (int64_t i = 0; i < length; ++i) {
            dot += at(heard, start + i) * at(song, s0 + i);
            songEnergy += at(song, s0 + i) * at(song, s0 + i);
        }
        const double score =
            heardEnergy > 0 && songEnergy > 0 ? dot / std::sqrt(heardEnergy * songEnergy) : 0;
        if (score > best.score) best = {s0, score};
    }
    return best;
}

class VideoSound : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
            << "ffprobe missing (package ffmpeg)";
    }
    QString Out(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
};

TEST_F(VideoSound, EachFrameSoundsWithTheSongWhereTheTimeAxisAndOffsetPutIt) {
    // At the common speed 5 every segment takes the same steps.
    const int64_t seg = SegmentSteps(0.05f, 1000);
    ASSERT_GT(seg, 10);
    const Samples longSong = WriteSong(Out(QStringLiteral("long.wav")), 3.0);
    const Samples shortSong = WriteSong(Out(QStringLiteral("short.wav")), 0.5);
    struct Case {
        const char* name;
        const Samples* song;
        const char* file;
        int from, to, loops;
        double offset;
    };
    const Case cases[] = {
        // The song part under a range that starts after slot 0.
        {"a.mp4", &longSong, "long.wav", 1, 3, 1, 0.25},
        {"a.webm", &longSong, "long.wav", 1, 3, 1, 0.25},
        // The song begins only after the video has: silence first.
        {"late.webm", &longSong, "long.wav", 1, 3, 1, -0.6},
        {"late.mp4", &longSong, "long.wav", 0, 2, 1, -0.2},
        // The song ends before the video: silence after it.
        {"end.mp4", &shortSong, "short.wav", 0, 2, 1, 0.1},
        // Back on the first slot's pose the song starts again from the same moment.
        {"loop.webm", &longSong, "long.wav", 1, 2, 2, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = Out(QLatin1String(c.name));
        const Outcome r =
            Kavtool({kDemo, QStringLiteral("-o"), out, QStringLiteral("--from"), QString::number(c.from),
                     QStringLiteral("--to"), QString::number(c.to), QStringLiteral("--loops"),
                     QString::number(c.loops), QStringLiteral("--size"), QStringLiteral("32x32"),
                     QStringLiteral("--audio"), Out(QLatin1String(c.file)), QStringLiteral("--audio-offset"),
                     QString::number(c.offset)});
        ASSERT_EQ(r.exit, 0) << r.err.toStdString();
        EXPECT_EQ(Streams(out).toStdString(), "video,audio");

        const int64_t pass = seg * (c.to - c.from);
        const int64_t frames = 1 + pass * c.loops + seg * (c.loops - 1);
        // As long as the frames, give or take the codec's last packet.
        const Samples plain = Heard(out, false);
        EXPECT_NEAR(double(plain.size()), double(frames * kPerFrame), 1024.0);

        const Samples heard = Heard(out, true);
        const Samples& song = *c.song;
        const int64_t videoStart = std::llround(VideoStart(out) * kRate);
        // The song's sample under frame 0, and the frames after which it starts again.
        const int64_t first = c.from * seg * kPerFrame + std::llround(c.offset * kRate);
        const int64_t piece = c.loops > 1 ? pass + seg : frames;
        const int64_t window = 1440;  // 30 ms
        for (int64_t f = 0; f + window / kPerFrame + 1 < frames; f += 3) {
            const int64_t songAt = first + (f % piece) * kPerFrame;
            const int64_t heardAt = videoStart + f * kPerFrame;
            if ((f % piece + 1) * kPerFrame + window > piece * kPerFrame) continue;  // across a restart
            if (songAt >= 0 && songAt + window <= int64_t(song.size())) {
                const Match m = FindInSong(heard, heardAt, window, song, songAt, 960);
                EXPECT_GT(m.score, 0.6) << "frame " << f << " sounds like no part of the song";
                EXPECT_NEAR(double(m.at - songAt), 0.0, 96.0) << "frame " << f << " (samples off)";
            } else if (songAt + window < 0 || songAt >= int64_t(song.size())) {
                EXPECT_LT(Rms(heard, heardAt + 100, heardAt + window - 100), 30.0)
                    << "frame " << f << " should be silent";
            }
        }
    }
    // Only the videos and songs: no piece of sound is left beside them.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 8);
}

// The song's moment under the first frame follows the steps of every segment
// before the range at the speeds the video plays with; a segment that never
// ends counts as the timeline draws it.
TEST(VideoSoundPlan, FirstFrameSitsAtTheRangeStartOnTheTimeAxis) {
    _MOTIONDATA doc{};
    GameInit(&doc);
    doc.Speed[1] = 0.1f, doc.Speed[2] = 0.0f, doc.Speed[3] = 0.25f, doc.Speed[4] = 0.5f;
    const int64_t common = SegmentSteps(0.05f, 1000);
    const int64_t frames = 1000;
    struct Case {
        bool perSlot;
        int from, to, loops;
        double offset;
        int64_t steps, piece;  // steps to the first frame; frames that repeat
    };
    const Case cases[] = {
        {false, 3, 4, 1, 0.0, 3 * common, frames},            // every segment at the common speed
        {false, 3, 4, 2, 0.25, 3 * common, common + common},  // a pass and its way back repeat
        {true, 3, 4, 1, 0.5, 10 + 0 + 4, frames},   // slot 2's segment never ends: it counts as none
        {true, 3, 4, 1, -1.0, 10 + 0 + 4, frames},  // the song begins later
        {true, 3, 4, 3, 0.0, 10 + 0 + 4, 2 + 4},    // the pass, and the way back at slot 3's speed
    };
    for (const Case& c : cases) {
        VideoOptions o;
        o.perSlot = c.perSlot, o.from = c.from, o.to = c.to, o.loops = c.loops;
        o.song = {QStringLiteral("song.wav"), c.offset};
        const SoundtrackPlan plan = PlanVideoSoundtrack(doc, o, frames);
        EXPECT_EQ(plan.start, c.steps * kPerFrame + std::llround(c.offset * kRate))
            << c.from << " " << c.offset;
        EXPECT_EQ(plan.piece, c.piece * kPerFrame) << c.from;
        EXPECT_EQ(plan.total, frames * kPerFrame);
    }
    FreeTree(&doc, nullptr, nullptr);
}

TEST_F(VideoSound, SongRefusalsSayWhyExitOneAndWriteNothing) {
    const QString outDir = Out(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(outDir));
    ASSERT_TRUE(QDir().mkpath(Out(QStringLiteral("folder"))));
    const QString song = Out(QStringLiteral("song.wav"));
    WriteSong(song, 0.2);
    const QString text = Out(QStringLiteral("notes.wav"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a sound at all\n");
    }
    const QString mp4 = outDir + QStringLiteral("/v.mp4");
    auto args = [&](const QString& out, const QStringList& more) {
        return QStringList{kDemo,
                           QStringLiteral("-o"),
                           out,
                           QStringLiteral("--from"),
                           QStringLiteral("0"),
                           QStringLiteral("--to"),
                           QStringLiteral("1"),
                           QStringLiteral("--size"),
                           QStringLiteral("32x32")} +
               more;
    };
    auto audio = [](const QString& s) { return QStringList{QStringLiteral("--audio"), s}; };
    struct Case {
        QStringList args;
        QString message;
    };
    const Case cases[] = {
        {args(outDir + QStringLiteral("/v.gif"), audio(song)),
         QStringLiteral("GIF と PNG には音が入りません")},
        {args(outDir + QStringLiteral("/"), audio(song)), QStringLiteral("GIF と PNG には音が入りません")},
        {args(mp4, audio(Out(QStringLiteral("none.wav")))), QStringLiteral("曲のファイルがありません")},
        {args(mp4, audio(Out(QStringLiteral("folder")))), QStringLiteral("フォルダです")},
        {args(mp4, audio(QStringLiteral("/dev/zero"))), QStringLiteral("普通のファイルではありません")},
        {args(mp4, audio(text)), QStringLiteral("曲を音として読めません")},
        {args(mp4, audio(QString())), QStringLiteral("曲のファイルを指定してください")},
        {args(mp4, {QStringLiteral("--audio-offset"), QStringLiteral("1")}),
         QStringLiteral("--audio と一緒に")},
        {args(mp4, audio(song) + QStringList{QStringLiteral("--audio-offset"), QStringLiteral("abc")}),
         QStringLiteral("秒数")},
        {args(mp4, audio(song) + QStringList{QStringLiteral("--audio-offset"), QStringLiteral("-99999")}),
         QStringLiteral("曲のずれは")},
    };
    for (const Case& c : cases) {
        const Outcome r = Kavtool(c.args);
        EXPECT_EQ(r.exit, 1) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QStringLiteral("kavtool:")), 1) << "one message: " << r.err.toStdString();
        EXPECT_EQ(QDir(outDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0)
            << c.args.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace

// A stage's own song, under its frames from the first: the stage's offset is
// the song's moment under step 0, its path relative to the stage.
TEST_F(VideoSound, AStageSoundsWithItsOwnSongFromItsFirstFrame) {
    const Samples song = WriteSong(Out(QStringLiteral("song.wav")), 3.0);
    const QString stage = Out(QStringLiteral("show.stage"));
    {
        QFile f(stage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "{\"format\": \"kavelin-stage\", \"version\": 1, \"music\": {\"path\": \"song.wav\", \"offset\": "
            "0.3},"
            " \"dancers\": [{\"mod\": \"" +
            kDemo.toUtf8() + "\"}]}");
    }
    const QString out = Out(QStringLiteral("show.mp4"));
    const Outcome r = Kavtool({stage, QStringLiteral("-o"), out, QStringLiteral("--size"),
                               QStringLiteral("32x32"), QStringLiteral("--audio")});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(Streams(out).toStdString(), "video,audio");
    const Samples heard = Heard(out, true);
    const int64_t videoStart = std::llround(VideoStart(out) * kRate);
    const int64_t first = std::llround(0.3 * kRate), window = 1440;
    for (int64_t f = 0; f < 60; f += 7) {
        const int64_t songAt = first + f * kPerFrame;
        const Match m = FindInSong(heard, videoStart + f * kPerFrame, window, song, songAt, 960);
        EXPECT_GT(m.score, 0.6) << "frame " << f;
        EXPECT_NEAR(double(m.at - songAt), 0.0, 96.0) << "frame " << f;
    }
    // Without a song in the stage, --audio is refused with the reason.
    QFile f(Out(QStringLiteral("quiet.stage")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": [{\"mod\": \"" + kDemo.toUtf8() +
            "\"}]}");
    f.close();
    const Outcome quiet =
        Kavtool({f.fileName(), QStringLiteral("-o"), Out(QStringLiteral("quiet.mp4")),
                 QStringLiteral("--size"), QStringLiteral("32x32"), QStringLiteral("--audio")});
    EXPECT_EQ(quiet.exit, 1);
    EXPECT_TRUE(quiet.err.contains(QStringLiteral("曲がありません"))) << quiet.err.toStdString();
    EXPECT_FALSE(QFile::exists(Out(QStringLiteral("quiet.mp4"))));
}
