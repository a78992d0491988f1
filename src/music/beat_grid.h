// A steady beat: the tempo and the time of one beat fix every other. The
// arithmetic of the music room, shared by the analysis, tap tempo and the
// editor's snapping.
#pragma once

#include <string>
#include <vector>

// The tempi the editor accepts, in beats per minute.
constexpr double kMinBpm = 20.0;
constexpr double kMaxBpm = 400.0;

struct BeatGrid {
    double bpm = 120;
    double firstBeat = 0;  // seconds of song; the earliest beat at or after 0

    bool operator==(const BeatGrid&) const = default;

    double Period() const { return 60.0 / bpm; }
    // The time of beat `index` (0 is firstBeat; fractions are between beats).
    double BeatTime(double index) const { return firstBeat + index * 60.0 / bpm; }
    // The whole beat index nearest to `seconds` (negative before firstBeat).
    double NearestBeatIndex(double seconds) const;
};

// Twice or half the tempo; the first beat stays a beat.
BeatGrid DoubleTempo(const BeatGrid& grid);
BeatGrid HalfTempo(const BeatGrid& grid);

// True for a tempo the editor accepts; else false with a reason.
bool CheckBpm(double bpm, std::string* why);

// The grid whose beats fit the times best (least squares), at a tempo near
// `bpmGuess`: each time is counted as the beat nearest to where the fit so
// far expects it, and times far between two beats are left out. Needs at
// least two times; false when they do not make a tempo within the editor's
// range. The first beat is moved to the earliest beat at or after 0.
bool FitBeatGrid(const std::vector<double>& times, double bpmGuess, BeatGrid* out);

// Tap tempo: the grid that best fits taps on the beat (seconds of song, in
// the order tapped). At least two taps; one tap far off the others' beat is
// left out. False with a reason otherwise.
bool TapTempo(const std::vector<double>& taps, BeatGrid* out, std::string* why);
