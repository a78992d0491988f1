// Playback locked to a song's clock. Without a song the editor runs one
// playback step (Anime) a frame, whatever the frame took; with one, each frame
// runs as many steps as the song heard since the start asks for, so the poses
// are the playback's own sequence and keep pace with the sound, several steps
// on a slow frame and none while ahead.
//
// Timing: step k of a run (counted from 1, the step the start request runs)
// shows the pose of the moment k × 17 ms after the start, and runs once the
// clock has come within half a step of that moment: steps due at `elapsed`
// = round(elapsed / 17 ms), at least 1. The pose shown is thus never more than
// half a step off the clock, apart from the first step that runs at once.
//
// The time axis puts slot 0's pose at 0 and slot k's at T(k) = 17 ms × the
// steps of the segments arriving at slots 1..k; the song time is axis time
// plus an offset. A run of the range A..C starts with the lead-in from the
// current pose to slot A (at A's speed, L steps), so the song starts at
// S = T(A) + offset − L × 17 ms, and slot A's pose comes with the song at
// T(A) + offset. Each loop plays C → A (again L steps at A's speed) and starts
// the song at S again.
#pragma once

#include <cstdint>

#include "model/motion.h"

// One playback step.
constexpr double kStepSeconds = 0.017;
// Segments of more steps than this (about 28 minutes) count as never ending.
constexpr int64_t kMaxSegmentSteps = 100000;
// Most steps one frame runs: after a stall the playback catches up over
// several frames instead of freezing the editor on one.
constexpr int kMaxStepsPerFrame = 60;

// Steps playback takes over a segment at `speed`: float additions of it from 0
// until the sum reaches 1 (0.05 takes 20). 0 when it never ends (speed 0,
// negative, NaN, or more than kMaxSegmentSteps).
int64_t SegmentSteps(float speed);

// Speed of the segment arriving at slot n in playback mode `mode` (Btflg: 3
// the slots' own speeds, otherwise the common `common`).
float ArrivingSpeed(const _MOTIONDATA& data, int mode, float common, int n);

// Where a range's run falls in time.
struct RangeTiming {
    double slotTime = 0.0;  // T(from), seconds; never-ending segments count 0
    int64_t leadIn = 0;     // steps of the lead-in to `from` (and of the loop's return)
    int64_t pass = 0;       // steps of one pass, lead-in included; 0 if a segment never ends
};
RangeTiming TimeRange(const _MOTIONDATA& data, int mode, float common, int from, int to);

// Counts the steps of a run against a clock.
class StepClock {
public:
    // A run has started: its first step has run with the start request.
    void Start() { done_ = 1; }
    // Steps to run now that the clock reads `elapsed` seconds since the
    // start (at most kMaxStepsPerFrame); they are counted as done.
    int StepsDue(double elapsed);
    int64_t Done() const { return done_; }

private:
    int64_t done_ = 0;
};

// The song as the locked playback drives it. Stream time is the time heard
// since Play, running on across jumps of the song.
class SongClock {
public:
    virtual ~SongClock() = default;
    // The song starts now at `songTime` (seconds; negative: silence first).
    virtual void Play(double songTime) = 0;
    // From stream time `at` on, the song plays from `songTime`.
    virtual void JumpAt(double at, double songTime) = 0;
    virtual void Stop() = 0;
    // Stream time heard now, seconds since Play; never goes back.
    virtual double Elapsed() const = 0;
};

class LockedPlayback {
public:
    // One frame's playback of `data` (the editor's Cha). Without a clock: one
    // Anime, as ever. With one: a start request starts the song at the run's
    // start moment (`offset`: song time of slot 0's pose), then steps follow
    // the clock; a loop back to the range's first slot starts the song there
    // again, and the end of a run (stopped, or played once) stops it.
    void RunFrame(_MOTIONDATA* data, SongClock* clock, double offset);
    // Whether a run is following a clock.
    bool Running() const { return running_; }
    // Steps run since the start, the start request's included.
    int64_t Steps() const { return steps_; }
    // Song time at the start of the current pass (S above).
    double PassStart() const { return start_; }
    // Stream time at which the current pass began.
    double PassBegan() const { return began_; }

private:
    // Starts the song of the pass that begins now (the run's first, or a
    // loop's) and plans the next one.
    void Plan(const _MOTIONDATA& data, SongClock* clock, double offset);

    bool running_ = false;
    StepClock clock_;
    int64_t steps_ = 0;
    double start_ = 0.0;
    double began_ = 0.0;
};
