// How long a segment plays: the number of playback steps a speed takes, with
// the same single-precision sums as Anime (anime.h), and the other way round,
// a speed that takes exactly a given number of steps.
#pragma once

#include <cstdint>

// One playback step.
constexpr int kPlaybackStepMs = 17;

// Steps playback takes over a segment at `speed`: the number of float
// additions of it, from 0, until the sum reaches 1 (0.05 takes 20, 0.01 takes
// 101). 0 when it never ends (speed 0, negative, NaN) or takes more than
// `limit` steps; a speed too small to move the sum runs into the limit. Time
// grows with the steps counted, never past limit + 1 additions.
int64_t PlaybackSegmentSteps(float speed, int64_t limit);

// The most steps SpeedForSteps serves (85 s of playback). Every count from 1
// to this one has a speed, and a test tries each of them; not every longer
// one has: near 1/5909 the sums near 1 move in steps coarse enough that some
// speed takes 5908 steps and the next one 5910.
constexpr int64_t kMaxFittedSteps = 5000;

// A speed that playback takes exactly `steps` steps over: 1/steps in single
// precision when that one does, otherwise the nearest float to it that does.
// 0 for a count outside 1..kMaxFittedSteps.
float SpeedForSteps(int64_t steps);
