// Fitting slots to beats: every step count a fit can ask for has a speed that
// takes exactly that count; fits replayed through Anime itself land every slot
// within half a step of its beat; what cannot be fitted is refused untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "playback/anime.h"
#include "playback/beat_fit.h"
#include "playback/segment_steps.h"
#include "tree_fixture.h"

namespace {

constexpr double kStep = 0.017;
constexpr double kHalfStep = 0.0085 + 1e-9;  // seconds, with room for the check's own rounding

// Plays slots 0..to once in per-slot mode with a figure of one part and
// returns the frame, counted from the one that reaches slot 0, at which each
// slot is reached: the frame that ends the segment arriving at it.
std::vector<int64_t> ReplayReach(const float speeds[kSlotCount], int to) {
    FreshDocument doc;
    MOTIONOBJ* part = AddChild(doc.root(), "p");
    for (int n = 0; n < kSlotCount; ++n) part->vSlotOffset[n] = D3DXVECTOR3(float(n), 0, 0);
    std::memcpy(Cha.Speed, speeds, sizeof Cha.Speed);
    Cha.Loop = 0;
    Cha.StartNo = 0;
    Cha.EndNo = to;
    Cha.StartReq = 1;
    Btflg = 3;
    std::vector<int64_t> reach(size_t(to + 1), -1);
    int64_t frame = 0, slot0 = -1;
    while (Cha.StartReq == 1 || Cha.Playing == 1) {
        const int32_t before = Cha.PlayNo;
        Anime(&Cha);
        ++frame;
        if (Cha.Playing != 1 || Cha.PlayNo != before) {  // segment ended: slot `before` reached
            if (before == 0 && slot0 < 0) slot0 = frame;
            if (slot0 >= 0 && before <= to) reach[size_t(before)] = frame - slot0;
        }
        if (frame > 50'000'000) break;
    }
    Btflg = 0;
    return reach;
}

// Song seconds of beat `beat`.
double BeatTime(const BeatFitRequest& r, double beat) { return r.firstBeat + beat * 60.0 / r.bpm; }

}  // namespace

TEST(SegmentSteps, CountsAsPlaybackAddsAndStopsAtTheLimit) {
    const struct {
        float speed;
        int64_t limit, steps;
    } cases[] = {
        {0.05f, 1000, 20},   {0.01f, 1000, 101},  // 100 additions sum to 0.9999993
        {1.0f, 1, 1},        {2.5f, 1, 1},       {std::numeric_limits<float>::infinity(), 5, 1},
        {0.05f, 19, 0},       // over the limit
        {1e-9f, 1000000, 0},  // too small to move the sum past 2^-6 or so
        {0.0f, 1000, 0},     {-0.5f, 1000, 0},   {std::numeric_limits<float>::quiet_NaN(), 1000, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaybackSegmentSteps(c.speed, c.limit), c.steps) << c.speed;
}

// The limit is the promise: each count up to it has a speed that takes it, the
// float nearest 1/count that does, and nothing outside is offered.
TEST(SegmentSteps, EveryCountUpToTheLimitHasTheNearestExactSpeed) {
    for (int64_t k = 1; k <= kMaxFittedSteps; ++k) {
        const float s = SpeedForSteps(k);
        ASSERT_EQ(PlaybackSegmentSteps(s, k + 1), k) << "count " << k << " speed " << s;
        const float plain = 1.0f / float(k);
        if (s != plain) {
            // One pattern closer to 1/k already takes another count.
            ASSERT_NE(PlaybackSegmentSteps(std::nextafter(s, plain), k + 1), k) << "count " << k;
        }
    }
    EXPECT_EQ(SpeedForSteps(20), 0.05f);
    EXPECT_EQ(SpeedForSteps(0), 0.0f);
    EXPECT_EQ(SpeedForSteps(-3), 0.0f);
    EXPECT_EQ(SpeedForSteps(kMaxFittedSteps + 1), 0.0f);
}

// Fits over long runs, replayed frame by frame through Anime: every slot of
// the run is reached within half a step of its beat, each segment takes the
// steps the fit chose, and the slots outside the run keep their speeds.
TEST(BeatFit, ReplayedFitsReachEverySlotWithinHalfAStepOfItsBeat) {
    const struct {
        const char* name;
        double bpm, firstBeat, offset;
        int from, to;
        std::vector<double> beats;
    } cases[] = {
        {"120 bpm, a beat each", 120, 0.5, 0, 0, 150, {1}},
        {"odd tempo, half beats, song ahead", 93.7, 0.231, -1.75, 10, 190, {0.5}},
        {"fast, beat before the song starts, song behind", 174, -0.3, 2.4, 3, 120, {2}},
        {"fractional list", 60.5, 1.013, -0.4, 20, 199, {1, 0.5, 1.5, 0.75, 2}},
        {"slowest tempo, long segments", 20, 0.0, 0.0, 0, 30, {8}},
        {"fastest tempo, quarter beats", 400, 0.05, -0.1, 0, 199, {0.25}},
        {"thirds of a beat", 133.3, 0.0, 0.317, 50, 170, {1.0 / 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float speeds[kSlotCount];
        for (int n = 0; n < kSlotCount; ++n) speeds[n] = n % 3 == 0 ? 0.05f : n % 3 == 1 ? 0.03f : 0.1f;
        float before[kSlotCount];
        std::memcpy(before, speeds, sizeof speeds);
        const std::vector<int64_t> oldReach = ReplayReach(speeds, c.from);

        BeatFitRequest r;
        r.bpm = c.bpm;
        r.firstBeat = c.firstBeat;
        r.offset = c.offset;
        r.from = c.from;
        r.to = c.to;
        if (c.beats.size() == 1) {
            r.beats = c.beats;
        } else {  // the list repeated over every segment
            for (int i = 0; i < c.to - c.from; ++i) r.beats.push_back(c.beats[size_t(i) % c.beats.size()]);
        }
        BeatFitResult fit;
        std::string why;
        ASSERT_TRUE(FitSlotsToBeats(speeds, r, &fit, &why)) << why;
        ASSERT_EQ(fit.steps.size(), size_t(c.to - c.from));

        for (int n = 0; n < kSlotCount; ++n) {
            if (n <= c.from || n > c.to) {
                EXPECT_EQ(std::memcmp(&speeds[n], &before[n], 4), 0) << "slot " << n;
            }
        }

        const std::vector<int64_t> reach = ReplayReach(speeds, c.to);
        ASSERT_EQ(reach[size_t(c.from)], oldReach[size_t(c.from)]);  // slot A keeps its time
        // Slot A's beat: the one nearest its song time.
        const double fromSong = double(reach[size_t(c.from)]) * kStep + c.offset;
        const double fromBeat = std::round((fromSong - c.firstBeat) * c.bpm / 60.0);
        EXPECT_EQ(fit.fromBeat, fromBeat);
        double beat = fromBeat;
        for (int n = c.from + 1; n <= c.to; ++n) {
            const size_t i = size_t(n - c.from - 1);
            beat += r.beats[r.beats.size() == 1 ? 0 : i];
            EXPECT_EQ(reach[size_t(n)] - reach[size_t(n - 1)], fit.steps[i]) << "slot " << n;
            EXPECT_GE(fit.steps[i], 1) << "slot " << n;
            const double song = double(reach[size_t(n)]) * kStep + c.offset;
            ASSERT_LE(std::fabs(song - BeatTime(r, beat)), kHalfStep)
                << "slot " << n << " at " << song << " s, beat " << beat << " at " << BeatTime(r, beat);
        }
    }
}

// Small cases worked by hand: every segment 20 steps (0.34 s), 120 bpm from
// 0 s, slot 3 at 1.02 s. The offset moves slot 3 over the beats and decides
// which one it takes.
TEST(BeatFit, SlotAKeepsItsTimeAndTakesTheNearestBeat) {
    const struct {
        double offset;
        double fromBeat;
        int64_t steps;  // of segment 4
    } cases[] = {
        {0.0, 2, 28},   // 1.02 s is beat 2.04: slot 4 on beat 3 (1.5 s = 88.2 steps)
        {0.2, 2, 16},   // 1.22 s, beat 2.44: beat 3 at 1.3 s of the axis, 76.5 steps
        {0.3, 3, 40},   // 1.32 s, beat 2.64 rounds up: beat 4 at 1.7 s, 100 steps
        {-1.1, 0, 34},  // -0.08 s, beat -0.16 rounds to 0: beat 1 at 1.6 s, 94.1 steps
    };
    for (const auto& c : cases) {
        float speeds[kSlotCount];
        for (float& s : speeds) s = 0.05f;
        BeatFitRequest r;
        r.bpm = 120;
        r.offset = c.offset;
        r.from = 3;
        r.to = 4;
        r.beats = {1};
        BeatFitResult fit;
        std::string why;
        ASSERT_TRUE(FitSlotsToBeats(speeds, r, &fit, &why)) << why;
        EXPECT_EQ(fit.fromBeat, c.fromBeat) << c.offset;
        ASSERT_EQ(fit.steps.size(), 1u);
        EXPECT_EQ(fit.steps[0], c.steps) << c.offset;
        EXPECT_EQ(PlaybackSegmentSteps(speeds[4], 1000), c.steps) << c.offset;
    }
}

// A start chosen by the user (a section's start, a marker) replaces slot 3's
// own beat: the counting starts at the beat nearest it, slot 3 stays where it
// is (1.02 s) and segment 4 spans from there to its aim.
TEST(BeatFit, AChosenStartCountsFromTheBeatNearestIt) {
    const struct {
        double start;
        int beatsPerBar;
        double beats;
        double fromBeat;
        int64_t steps;  // of segment 4; 0: refused
    } cases[] = {
        {3.1, 0, 1, 6, 146},  // beat 6 (3 s): slot 4 on beat 7, 3.5 s = 205.9 steps
        {0.9, 0, 1, 2, 28},   // the beat slot 3 takes anyway
        {4.0, 4, 4, 8, 293},  // bars of 4 from 0: beat 12, 6 s = 352.9 steps
        {4.6, 4, 4, 9, 411},  // beat 9 + 4 = 13 goes on to the bar at 16, 8 s = 470.6 steps
        {0.0, 0, 1, 0, 0},    // beat 1 lies before slot 3
        {std::nan(""), 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        float speeds[kSlotCount];
        for (float& s : speeds) s = 0.05f;
        BeatFitRequest r;
        r.bpm = 120;
        r.from = 3;
        r.to = 4;
        r.beats = {c.beats};
        r.beatsPerBar = c.beatsPerBar;
        r.hasStart = true;
        r.start = c.start;
        BeatFitResult fit;
        std::string why;
        const bool ok = FitSlotsToBeats(speeds, r, &fit, &why);
        ASSERT_EQ(ok, c.steps > 0) << c.start << ": " << why;
        if (!ok) {
            EXPECT_EQ(speeds[4], 0.05f) << c.start;
            continue;
        }
        EXPECT_EQ(fit.fromBeat, c.fromBeat) << c.start;
        EXPECT_EQ(fit.steps, (std::vector<int64_t>{c.steps})) << c.start;
        EXPECT_EQ(speeds[3], 0.05f) << c.start;
    }
}

// With bars, slot A + 1 goes on to the first bar start at or after the beat
// its beats reach, and the slots after it keep their beats from there. As
// above, slot 3 takes beat 2.
TEST(BeatFit, WithBarsTheFirstFittedSlotLandsOnABarStart) {
    const struct {
        int beatsPerBar, barBeat;
        double beats;
        double first, second;  // the beats slots 4 and 5 aim at
    } cases[] = {
        {0, 0, 4, 6, 10},     // no bars: beat 2 + 4
        {4, 0, 4, 8, 12},     // bars at 0, 4, 8: 6 goes on to 8
        {4, 1, 4, 9, 13},     // bars at 1, 5, 9
        {4, 2, 4, 6, 10},     // 6 starts a bar already
        {4, -1, 4, 7, 11},    // bars at -1, 3, 7
        {4, 17, 4, 9, 13},    // bars at 17 - 4k
        {3, 0, 1, 3, 4},      // counts under 3-beat bars
        {3, 2, 0.5, 5, 5.5},  // bars at 2, 5
    };
    for (const auto& c : cases) {
        float speeds[kSlotCount];
        for (float& s : speeds) s = 0.05f;
        BeatFitRequest r;
        r.bpm = 120;
        r.from = 3;
        r.to = 5;
        r.beats = {c.beats};
        r.beatsPerBar = c.beatsPerBar;
        r.barBeat = c.barBeat;
        BeatFitResult fit;
        std::string why;
        ASSERT_TRUE(FitSlotsToBeats(speeds, r, &fit, &why)) << why;
        EXPECT_EQ(fit.fromBeat, 2);
        EXPECT_EQ(fit.beat, (std::vector<double>{c.first, c.second})) << c.beatsPerBar << " " << c.barBeat;
    }
    for (const int bad : {-1, kBeatFitMaxBeatsPerBar + 1}) {
        float speeds[kSlotCount];
        for (float& s : speeds) s = 0.05f;
        BeatFitRequest r;
        r.from = 3;
        r.to = 5;
        r.beats = {1};
        r.beatsPerBar = bad;
        std::string why;
        EXPECT_FALSE(FitSlotsToBeats(speeds, r, nullptr, &why)) << bad;
        EXPECT_NE(why.find("1 小節の拍数"), std::string::npos) << why;
        EXPECT_EQ(speeds[4], 0.05f);
    }
}

TEST(BeatFit, RefusesWhatCannotBeFittedAndChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        BeatFitRequest r;
        const char* reason;  // part of the message
        int stopped = -1;    // a lead slot whose speed never ends, or -1
    };
    auto req = [](double bpm, int from, int to, std::vector<double> beats) {
        BeatFitRequest r;
        r.bpm = bpm;
        r.from = from;
        r.to = to;
        r.beats = std::move(beats);
        return r;
    };
    BeatFitRequest nanFirst = req(120, 0, 5, {1}), infOffset = req(120, 0, 5, {1});
    nanFirst.firstBeat = nan;
    infOffset.offset = -inf;
    const Case cases[] = {
        {"slow tempo", req(19.9, 0, 5, {1}), "テンポは 20 から 400 BPM までです（指定: 19.9）"},
        {"fast tempo", req(400.5, 0, 5, {1}), "テンポは 20 から 400"},
        {"tempo NaN", req(nan, 0, 5, {1}), "テンポは 20 から 400"},
        {"first beat NaN", nanFirst, "最初の拍の時刻"},
        {"offset infinite", infOffset, "曲のずれ"},
        {"empty range", req(120, 5, 5, {1}), "範囲がありません（5 から 5）"},
        {"backwards", req(120, 9, 4, {1}), "範囲がありません"},
        {"past the last slot", req(120, 190, 200, {1}), "範囲がありません"},
        {"before slot 0", req(120, -1, 5, {1}), "範囲がありません"},
        {"zero beats", req(120, 0, 5, {0}), "スロット 1 までの区間の拍数は 0 より大きい数です"},
        {"negative beats", req(120, 0, 5, {-1}), "0 より大きい数"},
        {"NaN beats", req(120, 0, 5, {nan}), "0 より大きい数"},
        {"infinite beats", req(120, 0, 5, {inf}), "0 より大きい数"},
        {"one bad entry", req(120, 0, 3, {1, 2, -0.5}), "スロット 3 までの区間の拍数"},
        {"list too short", req(120, 0, 5, {1, 2, 3}), "区間ごとに 1 つずつ（5 個）です（指定: 3 個）"},
        {"no beats", req(120, 0, 5, {}), "（指定: 0 個）"},
        // Segments of 20 steps put slot 0 at 0 s; beat 1 at 0.5 s is step 29,
        // beat 1.001 still step 29: slot 2 would be reached with slot 1.
        {"under a step", req(120, 0, 3, {1, 0.001, 1}), "スロット 2 までの区間は 1 ステップより短く"},
        {"over the limit", req(20, 0, 5, {30}),
         "スロット 1 までの区間が長すぎます（5294 ステップ、合わせられるのは 5000 ステップ（85 秒）まで）"},
        {"beats adding past any number", req(20, 0, 3, {1e308, 1e308, 1e308}), "長すぎます"},
        {"lead segment that never ends", req(120, 6, 8, {1}), "スロット 4 の速度（0）では区間が終わらない",
         4},
    };
    for (const Case& c : cases) {
        float speeds[kSlotCount];
        for (float& s : speeds) s = 0.05f;
        if (c.stopped >= 0) speeds[c.stopped] = 0.0f;
        float before[kSlotCount];
        std::memcpy(before, speeds, sizeof speeds);
        BeatFitResult fit;
        std::string why;
        EXPECT_FALSE(FitSlotsToBeats(speeds, c.r, &fit, &why)) << c.name;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(std::memcmp(speeds, before, sizeof speeds), 0) << c.name;
        EXPECT_TRUE(fit.steps.empty()) << c.name;
    }
}
