// Playback locked to a song's clock, driven by a clock the test sets: how many
// steps each frame runs, the song's start and loop moments, and the end of a
// run; the poses stay exactly those of the playback stepping on its own.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "playback/anime.h"
#include "playback/locked_playback.h"
#include "tree_fixture.h"

namespace {

TEST(StepClock, RunsTheStepsTheClockHasReachedAndNoMore) {
    struct Frame {
        double elapsed;
        int due;
    };
    // Step k belongs to the moment k × 17 ms and runs within half a step of it;
    // the first ran with the start request.
    const Frame frames[] = {
        {0.000, 0},   // the start request's frame has run step 1
        {0.010, 0},   // step 1's moment not yet passed by half a step
        {0.026, 1},   // step 2 due from 25.5 ms
        {0.034, 0},   // steady: one step a frame
        {0.051, 1},   //
        {0.120, 4},   // a slow frame: steps 4 to 7 at once
        {0.120, 0},   // the clock has not moved: ahead, nothing due
        {0.119, 0},   // a clock read a little back undoes nothing
        {10.00, 60},  // a long stall catches up a frame's worth at a time
        {10.00, 60},  //
    };
    StepClock clock;
    clock.Start();
    int64_t done = 1;
    for (const Frame& f : frames) {
        EXPECT_EQ(clock.StepsDue(f.elapsed), f.due) << f.elapsed;
        done += f.due;
        EXPECT_EQ(clock.Done(), done);
    }
}

TEST(SegmentSteps, CountsTheFloatAdditionsOfPlaybackAndRefusesEndlessSegments) {
    const std::pair<float, int64_t> cases[] = {
        {0.05f, 20}, {0.25f, 4}, {0.3f, 4},
        {1.0f, 1},   {2.0f, 1},  {0.0f, 0},
        {-1.0f, 0},  {1e-9f, 0}, {float(1.0 / kMaxSegmentSteps) / 2, 0}};
    for (const auto& [speed, steps] : cases) EXPECT_EQ(SegmentSteps(speed), steps) << speed;
}

// The song as the test sees it: what was asked of it, and a clock it sets.
struct FakeSong final : SongClock {
    std::vector<double> plays;
    std::vector<std::pair<double, double>> jumps;  // (stream time, song time)
    int stops = 0;
    double now = 0.0;
    void Play(double songTime) override {
        plays.push_back(songTime);
        now = 0.0;
    }
    void JumpAt(double at, double songTime) override { jumps.emplace_back(at, songTime); }
    void Stop() override { ++stops; }
    double Elapsed() const override { return now; }
};

// The root and one part whose slot n holds the offset (n, 0, 0), with slot
// speeds making the segments arriving at slots 1..4 take 2, 4, 2 and 4 steps.
// Playing 2..4 at those speeds: T(2) = 6 steps, a lead-in of 4, a pass of 10,
// and the song starts at 2 steps plus the offset.
struct Stage : FreshDocument {
    MOTIONOBJ* part;
    FakeSong song;
    LockedPlayback locked;
    static constexpr double kOffset = 1.5;
    static constexpr double kSongStart = 2 * kStepSeconds + kOffset;
    Stage() {
        part = AddChild(root(), "p");
        for (int n = 0; n < kSlotCount; ++n) part->vSlotOffset[n] = D3DXVECTOR3(float(n), 0, 0);
        for (int n = 0; n < kSlotCount; ++n) Cha.Speed[n] = n % 2 ? 0.5f : 0.25f;
        Btflg = 0;
    }
    ~Stage() { Btflg = 0; }
    void Start(bool once = false) {
        Cha.StartNo = 2;
        Cha.EndNo = 4;
        Cha.Loop = once ? 0 : 1;
        Cha.StartReq = 1;
        Btflg = 3;
    }
    // One frame at clock reading `t`; the part's offset after it.
    float Frame(double t, bool withSong = true) {
        song.now = t;
        locked.RunFrame(&Cha, withSong ? &song : nullptr, kOffset);
        return part->vOffset.x;
    }
};

TEST(LockedPlayback, PosesAreThePlaybacksOwnStepsWhateverTheFramesTake) {
    std::vector<float> own;  // the pose after each step, one step a frame
    {
        Stage s;
        s.Start();
        for (int i = 0; i < 40; ++i) own.push_back(s.Frame(0.0, false));
    }
    Stage s;
    s.Start();
    s.Frame(0.0);
    ASSERT_TRUE(s.locked.Running());
    EXPECT_EQ(s.song.plays, std::vector<double>{Stage::kSongStart});
    // Frames that come late, early, stall and rush; the pose after each is the
    // one the playback reaches on its own after as many steps.
    const double readings[] = {0.004, 0.030, 0.030, 0.101, 0.118, 0.119, 0.135, 0.300, 0.310, 0.500, 0.650};
    for (double t : readings) {
        const float x = s.Frame(t);
        const int64_t steps = s.locked.Steps();
        EXPECT_EQ(steps, std::max<int64_t>(1, int64_t(t / kStepSeconds + 0.5))) << t;
        ASSERT_LE(steps, int64_t(own.size()));
        EXPECT_EQ(x, own[size_t(steps - 1)]) << "after step " << steps;
    }
}

TEST(LockedPlayback, EachLoopStartsTheSongAgainAtTheMomentOfTheLoop) {
    Stage s;
    s.Start();
    s.Frame(0.0);
    // The first loop is planned ahead: the pass takes 10 steps.
    ASSERT_EQ(s.song.jumps.size(), 1u);
    EXPECT_DOUBLE_EQ(s.song.jumps[0].first, 10 * kStepSeconds);
    EXPECT_DOUBLE_EQ(s.song.jumps[0].second, Stage::kSongStart);
    s.Frame(10 * kStepSeconds);
    EXPECT_EQ(Cha.PlayNo, 2);  // back at the range's start, in the return's lead-in
    ASSERT_EQ(s.song.jumps.size(), 3u);
    EXPECT_DOUBLE_EQ(s.song.jumps[1].first, 10 * kStepSeconds);
    EXPECT_DOUBLE_EQ(s.song.jumps[2].first, 20 * kStepSeconds);
    // A segment made slower in the middle of a pass: the pass takes two
    // steps more and the song starts again at the loop as it really comes.
    Cha.Speed[3] = 0.25f;
    s.Frame(21 * kStepSeconds);
    EXPECT_EQ(s.song.jumps.size(), 3u);
    s.Frame(22 * kStepSeconds);
    ASSERT_EQ(s.song.jumps.size(), 5u);
    EXPECT_DOUBLE_EQ(s.song.jumps[3].first, 22 * kStepSeconds);
    EXPECT_DOUBLE_EQ(s.song.jumps[3].second, Stage::kSongStart);
    EXPECT_DOUBLE_EQ(s.song.jumps[4].first, 34 * kStepSeconds);
    EXPECT_EQ(s.song.stops, 0);
    EXPECT_EQ(s.song.plays.size(), 1u);
}

TEST(LockedPlayback, RunsEndWithTheSongAndWithoutOneStepOncePerFrame) {
    struct Case {
        const char* what;
        bool once;
        bool panelStops;
    };
    const Case cases[] = {{"played once", true, false}, {"stopped by the panel", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage s;
        s.Start(c.once);
        s.Frame(0.0);
        EXPECT_TRUE(s.song.jumps.empty() == c.once);
        if (c.panelStops) {
            s.Frame(0.05);
            Cha.Playing = 0;
            Btflg = 0;
        }
        // A frame far behind: the steps stop where the run ends.
        const float x = s.Frame(1.0);
        EXPECT_EQ(s.song.stops, 1);
        EXPECT_FALSE(s.locked.Running());
        if (c.once) {
            EXPECT_EQ(x, 4.0f);
            EXPECT_EQ(s.locked.Steps(), 10);
        }
        s.Frame(2.0);
        EXPECT_EQ(s.song.stops, 1);
    }
    // Without a song every frame runs one step, whatever the clock.
    Stage s;
    s.Start();
    for (int i = 0; i < 3; ++i) s.Frame(5.0, false);
    EXPECT_EQ(Cha.PlayNo, 2);
    EXPECT_EQ(Cha.AnimeFrame, 0.75f);
    EXPECT_TRUE(s.song.plays.empty());
}

}  // namespace
