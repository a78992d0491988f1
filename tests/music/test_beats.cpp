// Tempo and beats: drum tracks at known tempi and first beats come out within
// half a percent and 30 ms of every beat, through a compressed file too; the
// grid arithmetic and tap tempo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "drum_track.h"
#include "music/beats.h"
#include "music/decode.h"

namespace {

// Every reported beat lies on the true grid, and the beats cover the song. A
// track under 80 a minute may be counted at double (its beats and those
// halfway between), one of 160 and more at half (every other beat).
void ExpectBeatsOf(const DrumPattern& p, const BeatAnalysis& a, double songSeconds) {
    // The tempo the analysis is held to starts as the pattern's own. An answer within 1% of double
    // (patterns under 80) or of half (160 and up) switches the expectation to that, so a 72
    // pattern counted at 144 passes.
    double bpm = p.bpm;
    if (p.bpm < 80 && std::fabs(a.bpm - 2 * p.bpm) < p.bpm * 0.01) bpm = 2 * p.bpm;
    if (p.bpm >= 160 && std::fabs(a.bpm - p.bpm / 2) < p.bpm * 0.01) bpm = p.bpm / 2;
    EXPECT_NEAR(a.bpm, bpm, bpm * 0.005);
    // The grid is the faster of the two tempi. At double, a 72 pattern's beats and its halfway
    // points all lie on a 0.417 s grid. At half, every other true beat still lies on the pattern's
    // own grid.
    const double period = 60.0 / std::max(bpm, p.bpm);
    ASSERT_FALSE(a.beats.empty());
    EXPECT_DOUBLE_EQ(a.beats.front(), a.firstBeat);
    EXPECT_GE(a.firstBeat, 0.0);
    // The first beat must come within one counted period of the start, and the last within one
    // period of the end, each with 30 ms slack.
    EXPECT_LT(a.firstBeat, 60.0 / bpm + 0.03);
    EXPECT_GT(a.beats.back(), songSeconds - 60.0 / bpm - 0.03);
    EXPECT_LT(a.beats.back(), songSeconds);
    for (double t : a.beats) {
        // k is the nearest grid index. At 100 bpm from 0.37 s (period 0.6), a beat at 1.58 gives k
        // = 2, expected 1.57, which is within 0.03.
        const double k = std::round((t - p.firstBeat) / period);
        ASSERT_NEAR(t, p.firstBeat + k * period, 0.03) << "beat at " << t;
    }
}

TEST(Beats, DrumTracksGiveTheirTempoAndBeats) {
    // Fields in order are bpm, firstBeat, seconds, rate, channels and seed. 60 and 72 reach the
    // double allowance, 174 and 200 the half one, and rates run from 22050 to 48000 in mono and
    // stereo.
    const DrumPattern cases[] = {
        {72, 0.0, 30, 44100, 2, 1},   {72, 1.2, 30, 22050, 1, 2},  {100, 0.37, 25, 48000, 2, 3},
        {100, 1.2, 25, 44100, 2, 4},  {128, 0.0, 20, 44100, 1, 5}, {128, 0.37, 20, 32000, 2, 6},
        {174, 1.2, 20, 44100, 2, 7},  {174, 0.0, 20, 48000, 2, 8}, {60, 0.37, 30, 44100, 2, 9},
        {200, 1.2, 20, 44100, 2, 10},
    };
    for (const DrumPattern& p : cases) {
        SCOPED_TRACE(testing::Message() << p.bpm << " bpm from " << p.firstBeat << " s at " << p.rate);
        const Song song = MakeDrumTrack(p);
        BeatAnalysis a;
        std::string error;
        ASSERT_TRUE(AnalyzeBeats(song, &a, &error)) << error;
        ExpectBeatsOf(p, a, song.Seconds());
    }
}

TEST(Beats, AnMp3GivesTheSameBeats) {
    char tmpl[] = "/tmp/kav-beats-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    const std::string dir = tmpl;
    DrumPattern p{128, 0.37, 20, 44100, 2, 11};
    ASSERT_TRUE(WriteWav(dir + "/drums.wav", MakeDrumTrack(p)));
    ASSERT_TRUE(Transcode(dir + "/drums.wav", dir + "/drums.mp3", "-b:a 128k"));
    Song song;
    std::string error;
    // An empty callback is passed for progress; the temporary directory is removed as soon as the
    // MP3 is decoded, before the analysis.
    ASSERT_TRUE(DecodeSong(dir + "/drums.mp3", &song, &error, {})) << error;
    std::filesystem::remove_all(dir);
    BeatAnalysis a;
    ASSERT_TRUE(AnalyzeBeats(song, &a, &error)) << error;
    ExpectBeatsOf(p, a, song.Seconds());
}

TEST(Beats, SilenceHasNoBeatAndCancelStops) {
    Song quiet;
    quiet.sampleRate = 44100;
    quiet.channels = 2;
    quiet.samples.assign(44100 * 2 * 10, 0);
    BeatAnalysis a;
    // 99 is preset so that a failed analysis can be seen to leave the result as it was.
    a.bpm = 99;
    std::string error;
    EXPECT_FALSE(AnalyzeBeats(quiet, &a, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(a.bpm, 99);

    const Song drums = MakeDrumTrack({});
    // The progress callback answers false from halfway on, so the analysis must stop with the
    // cancellation message and again leave bpm at 99.
    EXPECT_FALSE(AnalyzeBeats(drums, &a, &error, [](double f) { return f < 0.5; }));
    EXPECT_NE(error.find("取り消しました"), std::string::npos) << error;
    EXPECT_EQ(a.bpm, 99);
}

TEST(BeatGrid, Arithmetic) {
    // 120 bpm gives a period of 0.5 s from 0.25. BeatTime(4) = 0.25 + 4 × 0.5 = 2.25, and (2.55 −
    // 0.25) / 0.5 = 4.6 rounds to 5. Times before the first beat give negative indices: −0.6 gives
    // −1.7, which rounds to −2.
    const BeatGrid g{120, 0.25};
    EXPECT_DOUBLE_EQ(g.BeatTime(0), 0.25);
    EXPECT_DOUBLE_EQ(g.BeatTime(4), 2.25);
    EXPECT_DOUBLE_EQ(g.BeatTime(0.5), 0.5);
    EXPECT_EQ(g.NearestBeatIndex(2.2), 4);
    EXPECT_EQ(g.NearestBeatIndex(2.55), 5);
    EXPECT_EQ(g.NearestBeatIndex(0.1), 0);
    EXPECT_EQ(g.NearestBeatIndex(-0.6), -2);
    EXPECT_DOUBLE_EQ(DoubleTempo(g).bpm, 240);
    EXPECT_DOUBLE_EQ(HalfTempo(g).bpm, 60);
    EXPECT_DOUBLE_EQ(HalfTempo(g).firstBeat, 0.25);

    std::string why;
    // The bounds 20 and 400 are accepted; zero, negatives and NaN are refused with the same range
    // message.
    for (double ok : {20.0, 120.0, 400.0}) EXPECT_TRUE(CheckBpm(ok, &why)) << ok;
    for (double bad : {19.9, 400.1, 0.0, -120.0, std::nan("")}) {
        why.clear();
        EXPECT_FALSE(CheckBpm(bad, &why)) << bad;
        EXPECT_NE(why.find("20 から 400"), std::string::npos) << why;
    }
}

TEST(BeatGrid, TapTempo) {
    struct Case {
        const char* name;
        std::vector<double> taps;
        double bpm;
    };
    // Jittered taps average (5.52 − 0.71) / 6 ≈ 0.80 s, about 74.8 bpm. The skipped beat leaves
    // one 1.2 s gap among 0.6 s gaps (100 bpm). The stray 2.14 tap must not move the tempo off
    // 120, and unordered taps 1, 2, 3 give 60.
    const Case cases[] = {
        {"two taps", {1.0, 1.5}, 120},
        {"steady", {2.1, 2.6, 3.1, 3.6, 4.1, 4.6}, 120},
        {"jittered", {0.71, 1.49, 2.32, 3.09, 3.92, 4.68, 5.52}, 74.8},
        {"a skipped beat", {1.0, 1.6, 2.2, 3.4, 4.0}, 100},
        {"one stray tap", {1.0, 1.5, 2.0, 2.14, 2.5, 3.0, 3.5}, 120},
        {"out of order", {3.0, 1.0, 2.0}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeatGrid g;
        std::string why;
        ASSERT_TRUE(TapTempo(c.taps, &g, &why)) << why;
        EXPECT_NEAR(g.bpm, c.bpm, c.bpm * 0.01);
        // The first beat sits on the taps' grid, within a beat of the start.
        const double k = std::round((c.taps[0] - g.firstBeat) / g.Period());
        EXPECT_NEAR(g.firstBeat + k * g.Period(), c.taps[0], 0.03);
        EXPECT_GE(g.firstBeat, 0);
        EXPECT_LT(g.firstBeat, g.Period());
    }
    // Refused inputs are no taps, one tap, two equal taps, and a single 10 s gap (6 a minute);
    // each must give a reason.
    for (const std::vector<double>& bad : std::vector<std::vector<double>>{{}, {1.0}, {2.0, 2.0}, {0, 10}}) {
        BeatGrid g;
        std::string why;
        EXPECT_FALSE(TapTempo(bad, &g, &why)) << bad.size();
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
