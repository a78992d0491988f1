// Scrubbing: the grains are the song's samples at the cursor's time, a stop
// leaves nothing to hear, and through a real sound server a scrub sounds the
// part of the song under the cursor and nothing after the release. Built
// twice: with a PulseAudio of the test's own (null sink, its monitor recorded)
// and with the server address pointing nowhere.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/scrub_grains.h"
#include "audio/scrubber.h"
#include "qt_app_environment.h"
#include "sound_server.h"

namespace {

KAV_QT_TEST_APPLICATION(false);

constexpr int kRate = 44100;

// `seconds` of song where second i is a tone of 300 + 100 i Hz: the pitch
// heard tells the time. The second channel is half as loud, so a mix-up shows.
std::shared_ptr<const Song> Tones(int channels, int seconds = 10) {
    auto song = std::make_shared<Song>();
    song->sampleRate = kRate;
    song->channels = channels;
    song->samples.resize(size_t(kRate) * seconds * channels);
    for (size_t f = 0; f < size_t(kRate) * seconds; ++f) {
        const double hz = 300.0 + 100.0 * double(f / kRate);
        const auto v = int16_t(std::lround(12000 * std::sin(2 * M_PI * hz * double(f) / kRate)));
        for (int c = 0; c < channels; ++c) song->samples[f * channels + c] = int16_t(c ? v / 2 : v);
    }
    return song;
}

#if !KAV_SOUND_SERVER
// Song frame f, channel c, or 0 outside the song.
int16_t At(const Song& s, int64_t f, int c) {
    return f >= 0 && f < int64_t(s.Frames()) ? s.samples[size_t(f * s.channels + c)] : int16_t(0);
}

std::vector<int16_t> Fill(ScrubGrains* g, int64_t frames) {
    std::vector<int16_t> out(size_t(frames * g->song().channels), 12345);
    g->Fill(out.data(), frames);
    return out;
}

const int64_t kGrain = std::llround(ScrubGrains::kGrainSeconds * kRate);
const int64_t kFade = std::llround(ScrubGrains::kFadeSeconds * kRate);

// A grain is the song from the cue on, faded in and out at its ends, and
// silence after it: a cursor standing still is quiet.
TEST(ScrubGrains, AGrainIsTheSongAtTheCuedTime) {
    for (const int channels : {1, 2})
        for (const int64_t cue :
             {int64_t(3 * kRate + 123), int64_t(0), int64_t(-kGrain / 2), int64_t(10 * kRate - kGrain / 2)}) {
            ScrubGrains g(Tones(channels));
            EXPECT_TRUE(g.Idle());
            g.Cue(cue);
            const std::vector<int16_t> out = Fill(&g, kGrain + 500);
            for (int64_t f = 0; f < kGrain + 500; ++f)
                for (int c = 0; c < channels; ++c) {
                    const int16_t got = out[size_t(f * channels + c)];
                    if (f >= kFade && f < kGrain - kFade)
                        ASSERT_EQ(got, At(g.song(), cue + f, c)) << channels << " " << cue << " " << f;
                    else if (f >= kGrain)
                        ASSERT_EQ(got, 0) << channels << " " << cue << " " << f;
                    else
                        ASSERT_LE(std::abs(got), std::abs(At(g.song(), cue + f, c)) + 1) << f;
                }
            EXPECT_TRUE(g.Idle());
        }
}

// A new cue takes over within a fade, pieces ask for any number of frames,
// and a stop leaves nothing queued: silence at once, until the next cue.
TEST(ScrubGrains, ANewCueTakesOverAndAStopLeavesNothing) {
    ScrubGrains g(Tones(2));
    const int64_t a = 2 * kRate, b = 7 * kRate + 50;
    g.Cue(a);
    std::vector<int16_t> out = Fill(&g, 1000);
    g.Cue(b);
    std::vector<int16_t> next;
    for (int piece : {1, 7, 300, 2000}) {  // as the sink asks, in pieces of any size
        const std::vector<int16_t> part = Fill(&g, piece);
        next.insert(next.end(), part.begin(), part.end());
    }
    // After the old grain's fade and the new one's, the new one alone.
    for (int64_t f = kFade; f < 2300; ++f)
        for (int c = 0; c < 2; ++c) ASSERT_EQ(next[size_t(f * 2 + c)], At(g.song(), b + f, c)) << f;
    g.Stop();
    EXPECT_TRUE(g.Idle());
    out = Fill(&g, 5000);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
    // A cue made before the stop is gone too.
    g.Cue(a);
    g.Stop();
    out = Fill(&g, 5000);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
    // The song's volume scales the grain.
    g.SetGain(0.5);
    g.Cue(a);
    out = Fill(&g, kGrain);
    EXPECT_NEAR(out[size_t(kGrain / 2 * 2)], At(g.song(), a + kGrain / 2, 0) * 0.5, 1.0);
}

#endif

#if KAV_SOUND_SERVER
// Energy of `hz` in `samples` (Goertzel).
double Energy(const int16_t* samples, size_t n, double hz) {
    const double w = 2 * std::cos(2 * M_PI * hz / kRate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s0 = samples[i] + w * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - w * s1 * s2;
}

// Drags over second 5 of a song and second 2 of the next one through a real
// server: the sink's monitor hears those seconds' tones, and after each
// release nothing more.
TEST(Scrubber, AScrubSoundsThePartOfTheSongUnderTheCursorAndNothingAfterTheRelease) {
    SoundServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    qputenv("PULSE_SERVER", server.address().toUtf8());
    Scrubber scrub(Tones(2));
    ASSERT_TRUE(scrub.HasSound());
    // Recorded into a file: read through a pipe, the recording came in late.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("monitor.raw"));
    QProcess parec;
    parec.setStandardOutputFile(path);
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("--server=") + server.address(), QStringLiteral("-d"),
                 QStringLiteral("kavtest.monitor"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                 QStringLiteral("--channels=1"), QStringLiteral("--rate=44100"),
                 QStringLiteral("--latency-msec=10")});
    ASSERT_TRUE(parec.waitForStarted(5000)) << "parec could not be started: install pulseaudio-utils";
    auto wait = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    };
    auto recordedBytes = [&] { return QFileInfo(path).size(); };
    // A new server takes a while before its sink turns and the monitor
    // gives anything: the recording runs first.
    QElapsedTimer started;
    started.start();
    while (recordedBytes() < kRate / 5 && started.elapsed() < 10000) wait(20);
    ASSERT_GE(recordedBytes(), kRate / 5) << "the monitor gave nothing for 10 s";
    scrub.Warm();
    wait(300);
    // Drags of the pointer, moving every 15 ms over 0.4 s of the song from
    // `from`, each released, with a second of quiet after it.
    struct Drag {
        double from;
        double seconds = 0;  // from its first motion to the release
    };
    // Each motion moves 20 ms of the song in about 15 ms, so the grains jump
    // by about 5 ms: whole periods of the tones of seconds 3 and 5 (600 and
    // 800 Hz), while one of 500 Hz would flip its phase at every motion and
    // cancel its own tone.
    std::vector<Drag> drags = {{5.2}, {3.3}};
    for (Drag& d : drags) {
        // The second drag is over another song, mono: the editor's next one.
        if (&d != &drags[0]) scrub.SetSong(Tones(1));
        QElapsedTimer held;
        held.start();
        for (int i = 0; i <= 20; ++i) {
            scrub.Scrub(d.from + 0.02 * i);
            wait(15);
        }
        scrub.Stop();
        d.seconds = held.nsecsElapsed() / 1e9;
        EXPECT_TRUE(scrub.Idle());
        wait(1000);
    }
    parec.terminate();
    parec.waitForFinished(3000);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray recorded = file.readAll();
    const auto* s = reinterpret_cast<const int16_t*>(recorded.constData());
    const size_t n = size_t(recorded.size()) / 2;
    // What was heard, in stretches apart by a fifth of a second of quiet or more.
    struct Heard {
        size_t first, last;
    };
    std::vector<Heard> heard;
    for (size_t i = 0; i < n; ++i) {
        if (std::abs(int(s[i])) <= 1000) continue;
        if (heard.empty() || i - heard.back().last > size_t(kRate) / 5)
            heard.push_back({i, i});
        else
            heard.back().last = i;
    }
    ASSERT_EQ(heard.size(), drags.size()) << "one sound for each drag";
    for (size_t k = 0; k < drags.size(); ++k) {
        const Heard& h = heard[k];
        // The loudest of the song's tones in what was heard is that second's.
        double best = 0;
        int pitch = 0;
        for (int second = 0; second < 10; ++second) {
            const double e = Energy(s + h.first, h.last + 1 - h.first, 300.0 + 100.0 * second);
            if (e > best) best = e, pitch = second;
        }
        EXPECT_EQ(pitch, int(drags[k].from)) << drags[k].from;
        // It began after the first motion and ends with the release: no
        // longer than the drag was held, but for a few milliseconds of the
        // server's turns (the sink's clock against the test's).
        const double seconds = double(h.last + 1 - h.first) / kRate;
        std::printf("heard %.0f ms of a drag held %.0f ms\n", seconds * 1000, drags[k].seconds * 1000);
        EXPECT_LT(seconds, drags[k].seconds + 0.04) << drags[k].from << ": sound after the release";
    }
}
#else
// Without a sound server scrubbing is silent, and nothing waits or fails.
TEST(Scrubber, WithoutASoundServerScrubbingIsSilent) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/kavelin-test/native");
    Scrubber scrub(Tones(1));
    EXPECT_FALSE(scrub.HasSound());
    scrub.Warm();
    for (int i = 0; i < 10; ++i) scrub.Scrub(1.0 + i * 0.01);
    scrub.Stop();
    EXPECT_TRUE(scrub.Idle());
}
#endif

}  // namespace
