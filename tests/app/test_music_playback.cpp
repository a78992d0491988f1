// The editor playing the demo dance with a song, for 30 seconds in a loop: at
// every frame the pose shown stays within one playback step of the song time
// heard. Built twice: with a sound server of the test's own (PulseAudio with a
// null sink, whose monitor is recorded to show that the song got there), and
// with the server address pointing nowhere, where the dance plays on the wall
// clock and the user is told once that there is no sound.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <thread>

#include "app/music_playback.h"
#include "app/shell.h"
#include "model/motion.h"
#include "playback/anime.h"
#include "playback/locked_playback.h"
#include "qt_app_environment.h"
#include "recorders.h"
#include "sound_server.h"

namespace {

KAV_QT_TEST_APPLICATION(true);

const char kDemo[] = KAV_SOURCE_DIR "/samples/demo.mod";
constexpr int kFrom = 0, kTo = 7;  // the demo's dance
constexpr double kOffset = 0.3;    // the song's moment of slot 0's pose
constexpr int kPlayMs = 30000;

// A click track: a 10 ms burst of 1 kHz every quarter second, 40 s of stereo.
std::shared_ptr<const Song> Clicks() {
    auto song = std::make_shared<Song>();
    song->sampleRate = 44100;
    song->channels = 2;
    const size_t frames = size_t(song->sampleRate) * 40;
    song->samples.resize(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        const size_t inBeat = f % size_t(song->sampleRate / 4);
        if (inBeat >= size_t(song->sampleRate / 100)) continue;
        const auto v = int16_t(12000 * std::sin(2 * M_PI * 1000.0 * double(inBeat) / song->sampleRate));
        song->samples[2 * f] = song->samples[2 * f + 1] = v;
    }
    return song;
}

// How many float additions of `speed` from 0 give `frame` (the playback's
// AnimeFrame within a segment).
int64_t AdditionsTo(float frame, float speed) {
    float sum = 0.0f;
    for (int64_t n = 0; n <= kMaxSegmentSteps; ++n) {
        if (sum == frame) return n;
        sum += speed;
    }
    return -1;
}

// Steps from the start of a pass to the pose the playback holds now, read
// from the playback's own state (slot played towards, position in its segment).
int64_t PassPosition(const _MOTIONDATA& data) {
    int64_t steps = 0;
    if (data.PlayNo != kFrom) {
        steps += SegmentSteps(data.Speed[kFrom]);  // the lead-in
        for (int n = kFrom + 1; n < data.PlayNo; ++n) steps += SegmentSteps(data.Speed[n]);
    }
    return steps + AdditionsTo(data.AnimeFrame, data.Speed[data.PlayNo]);
}

class DanceWithSong : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
#if KAV_SOUND_SERVER
        std::string why;
        ASSERT_TRUE(server_.Start(&why)) << why;
        qputenv("PULSE_SERVER", server_.address().toUtf8());
#else
        qputenv("PULSE_SERVER", "unix:/nonexistent/kavelin-test/native");
#endif
        ASSERT_TRUE(StartUp());
        OpenAtStart(kDemo);
        ASSERT_TRUE(prompter_.shown.empty()) << prompter_.shown[0].text.toStdString();
        EditorMusic().SetSong(Clicks());
        EditorMusic().SetOffset(kOffset);
    }
    void TearDown() override {
        GameEnd(&Cha);
        ShutDown();
    }

    // Starts the range as the animation page's "再生" does.
    static void Play() {
        Cha.StartNo = kFrom;
        Cha.EndNo = kTo;
        Cha.Loop = 1;
        Cha.StartReq = 1;
        Btflg = 3;
    }
    static void Frame() {
        QCoreApplication::processEvents();
        RunFrame();
    }

    // Plays for `ms` of real time, checking every frame; records the song's
    // monitor for a second and a half halfway when `record` is given. With
    // `play` false, the run already going on is followed.
    void PlayAndTrack(int ms, QByteArray* record = nullptr, bool play = true) {
        if (play) {
            Play();
            Frame();
        }
        const SongPlayer* player = EditorMusic().player();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->Playing());
        const double start = kOffset - double(SegmentSteps(Cha.Speed[kFrom])) * kStepSeconds;
        int64_t pass = 0;
        for (int n = kFrom; n <= kTo; ++n) pass += SegmentSteps(Cha.Speed[n]);
        const double passSeconds = double(pass) * kStepSeconds;
        double worstSteps = 0.0, worstSong = 0.0;
        int frames = 0, loops = 0;
        QProcess parec;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents();
            const double elapsed = player->Elapsed();
            const double heard = player->SongTime();
            const int32_t before = Cha.PlayNo;
            RunFrame();
            ++frames;
            ASSERT_EQ(Cha.Playing, 1);
            if (before == kTo && Cha.PlayNo == kFrom) ++loops;
            // The steps run against the clock read just before the frame…
            const double steps = double(EditorMusic().locked().Steps()) - elapsed / kStepSeconds;
            worstSteps = std::max(worstSteps, std::abs(steps));
            // …and the pose, read from the playback itself, against the song heard.
            double off = start + double(PassPosition(Cha)) * kStepSeconds - heard;
            off -= passSeconds * std::round(off / passSeconds);
            worstSong = std::max(worstSong, std::abs(off));
            if (record && parec.state() == QProcess::NotRunning && t.elapsed() > ms / 2 &&
                record->isEmpty()) {
                parec.start(QStringLiteral("parec"),
                            {QStringLiteral("--server=") + qEnvironmentVariable("PULSE_SERVER"),
                             QStringLiteral("-d"), QStringLiteral("kavtest.monitor"), QStringLiteral("--raw"),
                             QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                             QStringLiteral("--rate=44100")});
                ASSERT_TRUE(parec.waitForStarted(5000))
                    << "parec could not be started: install pulseaudio-utils";
                recordStart_.start();
            }
            if (record && parec.state() == QProcess::Running) {
                *record += parec.readAllStandardOutput();
                if (recordStart_.elapsed() > 1500) {
                    parec.kill();
                    parec.waitForFinished(3000);
                    *record += parec.readAllStandardOutput();
                }
            }
        }
        std::printf(
            "%d frames, %d loops; steps off the clock by at most %.2f, pose off the song by at most "
            "%.1f ms\n",
            frames, loops, worstSteps, worstSong * 1000);
        EXPECT_LE(worstSteps, 1.0) << "steps against the clock read before the frame";
        EXPECT_LE(worstSong, kStepSeconds + 0.002) << "the pose shown against the song heard";
        EXPECT_GE(loops, ms / 1000 / int(passSeconds + 1) - 1);
        EXPECT_GT(player->Elapsed(), ms / 1000.0 * 0.8);
        // Stopped as the panels stop it: the song stops with it.
        Cha.Playing = 0;
        Btflg = 0;
        Frame();
        EXPECT_FALSE(player->Playing());
    }

    QTemporaryDir settings_;
#if KAV_SOUND_SERVER
    SoundServer server_;
#endif
    ScriptedPrompter prompter_;
    QElapsedTimer recordStart_;
};

#if KAV_SOUND_SERVER
TEST_F(DanceWithSong, TheDanceFollowsTheSongHeardFromARealSoundServer) {
    QByteArray recorded;
    PlayAndTrack(kPlayMs, &recorded);
    ASSERT_TRUE(EditorMusic().player()->HasSound());
    EXPECT_TRUE(prompter_.shown.empty()) << prompter_.shown[0].text.toStdString();
    // The clicks reached the sink.
    ASSERT_GE(recorded.size(), 44100);  // half a second at least
    int peak = 0;
    const auto* s = reinterpret_cast<const int16_t*>(recorded.constData());
    for (qsizetype i = 0; i < recorded.size() / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
    EXPECT_GT(peak, 4000) << "the sink's monitor heard only silence";
    // Another song, another player: the sound still gets through.
    EditorMusic().SetSong(Clicks());
    PlayAndTrack(2000);
    EXPECT_TRUE(EditorMusic().player()->HasSound());
}

// A server slow to start the sound holds no frame: the dance starts at once
// on the wall clock, and the song joins where the dance is. A fresh server
// takes a second or so before it takes from its first stream; one that does
// not answer at all for a while holds the making of the stream.
TEST_F(DanceWithSong, AServerSlowToStartTheSoundHoldsNoFrame) {
    PlayAndTrack(1000);  // also makes the player and Qt's link to the server
    server_.Pause(true);
    // Should a frame wait for the server, it goes on after two seconds.
    std::thread resume([this] {
        QThread::msleep(2000);
        server_.Pause(false);
    });
    Play();
    QElapsedTimer t;
    t.start();
    qint64 longest = 0;
    while (t.elapsed() < 1500) {
        QElapsedTimer frame;
        frame.start();
        Frame();
        longest = std::max(longest, frame.elapsed());
    }
    const int64_t steps = EditorMusic().locked().Steps();
    server_.Pause(false);
    resume.join();
    EXPECT_LT(longest, 200) << "a frame waited for the sound server";
    EXPECT_GT(steps, int64_t(1.5 / kStepSeconds * 0.7)) << "the dance stood still";
    // The song heard has joined the dance.
    PlayAndTrack(3000, nullptr, false);
    EXPECT_TRUE(EditorMusic().player()->HasSound());
}
#else
TEST_F(DanceWithSong, WithoutASoundServerTheDanceFollowsTheClockAndTheUserIsToldOnce) {
    PlayAndTrack(kPlayMs);
    ASSERT_FALSE(EditorMusic().player()->HasSound());
    ASSERT_EQ(prompter_.shown.size(), 1u);
    EXPECT_EQ(prompter_.shown[0].text, MusicPlayback::NoSoundText());
    // Playing again says nothing more.
    PlayAndTrack(2000);
    EXPECT_EQ(prompter_.shown.size(), 1u);
}

// A song that finished loading while the notice waited has replaced the
// player: the frame ends without the old one, and the next run plays the new song.
TEST_F(DanceWithSong, ASongLoadedWhileTheNoSoundNoticeWaitsReplacesThePlayer) {
    MusicPlayback music;
    music.SetSong(Clicks());
    const auto next = Clicks();
    int told = 0;
    music.SetNoSoundNotice([&](const QString&) {
        ++told;
        music.SetSong(next);
    });
    Play();
    music.RunFrame(&Cha);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(music.player(), nullptr);
    for (int i = 0; i < 3; ++i) music.RunFrame(&Cha);
    Cha.Playing = 0;
    Btflg = 0;
    music.RunFrame(&Cha);
    Play();
    music.RunFrame(&Cha);
    ASSERT_NE(music.player(), nullptr);
    EXPECT_EQ(music.song(), next);
    EXPECT_TRUE(music.player()->Playing());
    music.Close();
}
#endif

}  // namespace
