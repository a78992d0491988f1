// What a song is made of above its beats: the level of beats people count,
// the bars (which beat is each bar's first, three or four beats a bar) and the
// sections (spans of bars, the same letter for the same music). Works on the
// features the beat analysis gathers from the song's spectrum.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "beat_grid.h"

// Spectral features of a song, one frame every `step` seconds.
struct SongFeatures {
    static constexpr int kBands = 12;
    double step = 0;
    std::vector<float> flux;    // rise of the log spectrum, every band
    std::vector<float> low;     // the same below about 150 Hz (bass drum)
    std::vector<float> mid;     // the same from 150 Hz to 1.5 kHz (snare, chords)
    std::vector<float> bands;   // kBands log energies a frame
    std::vector<float> chroma;  // 12 pitch-class weights a frame (C, C#, ...)

    size_t Frames() const { return flux.size(); }
};

struct MusicSection {
    double start = 0, end = 0;  // seconds, on bar lines (the first from 0, the last to the end)
    std::string label;          // "A", "B", ...: the same letter for the same music
    bool operator==(const MusicSection&) const = default;
};

// The strongest value of `curve` (one value a `step` seconds) within a step of
// `seconds`; 0 outside it.
double CurveAt(const std::vector<float>& curve, double step, double seconds);
// The mean of CurveAt on the beats of `grid` shifted by `shift` beats, every
// `every`-th beat from beat `from`, up to `seconds`.
double CurveOnBeats(const std::vector<float>& curve, double step, const BeatGrid& grid, double shift,
                    int every, int from, double seconds);

// The grid at the level people count, chosen among simple ratios of the tempo of `grid` (×¼ to ×4) by how
// tempi are usually counted and how clearly the accents repeat at each level; *confidence gets the chosen
// level's share of the likelihood, 0..1. Its beats are some of those of `grid`, or all of them and those
// between, when the level allows.
BeatGrid ChooseCountedLevel(const BeatGrid& grid, const SongFeatures& f, double seconds, double* confidence);

// The grid, or the grid half a beat later when a bar's drum pattern (the bass drum on beats one and three,
// the snare on two and four) falls clearly better on the points between its beats.
BeatGrid OnTheDrumPattern(const BeatGrid& grid, const SongFeatures& f, double seconds);

// The first beats of bars among `beats` and the beats a bar (3 or 4).
void FindBars(const SongFeatures& f, const std::vector<double>& beats, int* beatsPerBar,
              std::vector<double>* downbeats);

// The song's sections on the bar lines `downbeats`, covering 0..seconds.
std::vector<MusicSection> FindSections(const SongFeatures& f, const std::vector<double>& downbeats,
                                       double seconds);
