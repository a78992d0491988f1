// Tempo and beats of a song: aubio's beat tracker finds beats, a steady grid
// is fitted to them, and the grid's beats over the whole song are reported.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "beat_grid.h"
#include "song.h"

struct BeatAnalysis {
    double bpm = 0;             // 0 when the song has no steady beat
    double firstBeat = 0;       // seconds; the earliest grid beat at or after 0
    std::vector<double> beats;  // every grid beat within the song, in seconds

    BeatGrid Grid() const { return {bpm, firstBeat}; }
};

// Analyses `song`. False with a reason in *error when the song holds
// no steady beat, or memory runs out; `progress` (may be empty) hears the
// share done and cancels by returning false.
bool AnalyzeBeats(const Song& song, BeatAnalysis* out, std::string* error,
                  const std::function<bool(double fraction)>& progress = {});
