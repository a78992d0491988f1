// Tempo and beats of a song: aubio's beat tracker finds beats, a steady grid
// is fitted to them at the level people count, and the grid's beats over the
// whole song are reported with its bars and sections.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "beat_grid.h"
#include "song.h"
#include "structure.h"

struct BeatAnalysis {
    double bpm = 0;                      // 0 when the song has no steady beat
    double firstBeat = 0;                // seconds; the earliest grid beat at or after 0
    std::vector<double> beats;           // every grid beat within the song, in seconds
    double confidence = 0;               // 0..1: how sure the tempo is the one people count
    int beatsPerBar = 4;                 // 3 or 4
    std::vector<double> downbeats;       // the beats that start bars
    std::vector<MusicSection> sections;  // the whole song in sections on bar lines

    BeatGrid Grid() const { return {bpm, firstBeat}; }
};

// Analyses `song`. False with a reason in *error when the song holds
// no steady beat, or memory runs out; `progress` (may be empty) hears the
// share done and cancels by returning false.
bool AnalyzeBeats(const Song& song, BeatAnalysis* out, std::string* error,
                  const std::function<bool(double fraction)>& progress = {});
