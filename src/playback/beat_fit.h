// Fitting slots to the beats of a song: the speeds of a run of segments are
// chosen so that playback reaches each slot of the run on a beat.
//
// The time axis is playback's: slot 0's pose is at 0, slot k's is reached
// after the steps of the segments 1..k (segment_steps.h), 17 ms each. A song
// sounds `offset` seconds ahead of the axis: song time = axis time + offset.
// Its beats lie on a grid, beat i at firstBeat + i * 60 / bpm (any real i).
//
// Slot `from` keeps its time; it takes the beat nearest to it, or the beat
// nearest a start moment the user chose (a section's start, a marker). Slot
// from + i then aims at that beat plus the beats of the segments from + 1 .. from + i
// (with bars, slot from + 1 moved on to the next bar start, and the rest with it),
// and each segment gets the number of steps that puts every slot on the step
// nearest its aim. The aims are absolute, so rounding never adds up: every
// slot of the run is at most half a step (8.5 ms) off its beat. Each speed
// then takes exactly its count under playback's own sums.
//
// No Qt: this is plain arithmetic on the motion set's speeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/motion.h"

constexpr double kBeatFitMinBpm = 20.0, kBeatFitMaxBpm = 400.0;
// Song times (first beat, offset) further from 0 than this are refused: the
// fit's arithmetic stays exact to well under a step inside it.
constexpr double kBeatFitMaxSeconds = 1e6;
// Segments up to `from` may play this long before the run starts; a slower
// one is refused as the timeline and the video refuse it (about 4.7 hours).
constexpr int64_t kBeatFitMaxLeadSteps = 1000000;

struct BeatFitRequest {
    double bpm = 120.0;
    double firstBeat = 0.0;  // song seconds of beat 0
    double offset = 0.0;     // song seconds that sound with slot 0's pose
    int from = 0, to = 0;    // slots A and C: segments A + 1 .. C are fitted
    // Beats each segment spans: one number for all of them, or one per
    // segment from + 1 .. to, in order. Fractions are allowed.
    std::vector<double> beats;
    // Bars: when beatsPerBar > 0, beat barBeat and every beatsPerBar-th beat
    // from it (both ways) start a bar, and slot from + 1 aims at the first bar
    // start at or after the beat its beats take it to; the slots after it
    // count their beats from there.
    int beatsPerBar = 0;  // 0: no bars; else up to kBeatFitMaxBeatsPerBar
    int barBeat = 0;
    // The counting starts at the beat nearest this song time instead of the
    // one nearest slot `from`; the first segment then spans from slot from's
    // own time to its aim.
    bool hasStart = false;
    double start = 0.0;
};
constexpr int kBeatFitMaxBeatsPerBar = 64;

// What a fit chose, segment by segment (index i for slot from + 1 + i).
struct BeatFitResult {
    double fromBeat = 0.0;       // the beat slot `from` was taken to (a whole number)
    std::vector<double> beat;    // the beat each slot aims at
    std::vector<int64_t> steps;  // the steps of its segment
    std::vector<int64_t> reach;  // the step from slot 0 at which the slot is reached
    std::vector<float> speed;    // the speed that takes exactly those steps
};

// Fits the segments from + 1 .. to of `speeds` (the motion set's, 200 of
// them) to the beats. On success the speeds of those slots change and nothing
// else, and *result (may be null) tells what was chosen. On a refusal nothing
// changes and *why says in the user's language what was wrong.
bool FitSlotsToBeats(float speeds[kSlotCount], const BeatFitRequest& request, BeatFitResult* result,
                     std::string* why);
