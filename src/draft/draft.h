// A first draft of a dance: the slots of a range filled with poses taken from
// a library of the figure's own slots, each slot on a beat of the song.
//
// The slot times come first, from the song's energy: loud bars get a pose
// every beat, middling ones every two beats, quiet ones every bar, and the
// second slot of the draft starts a bar. Then a Viterbi search over the
// library for each slot picks the poses, minimising:
//  - possibility: no part turns faster than the limit or travels farther
//    than the figure's height a second between two slots (such steps are
//    excluded outright), and no pose follows itself;
//  - energy: the motion of a step follows the energy of its bar;
//  - variety: a pose used more than its share costs more on the next pass;
//  - phrasing: an eight-count phrase does not end on the pose it began with;
//  - structure: a section whose label came before repeats the poses of its
//    first occurrence (optionally mirrored).
// A few passes refine the costs that are not of neighbouring slots. Small
// random costs from the seed break ties: the same inputs and seed give the
// same dance, another seed another one.
//
// The speeds come from the beat fit (playback/beat_fit.h), so every slot is
// at most half a step off its beat. No Qt, no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/motion.h"
#include "music/beats.h"
#include "music/song.h"
#include "platform/math/timing_curve.h"
#include "playback/beat_fit.h"

// What the draft needs of a song.
struct DraftSong {
    double bpm = 120;
    double firstBeat = 0;  // song seconds of grid beat 0
    int beatsPerBar = 4;
    std::vector<double> downbeats;       // song seconds of each bar's first beat
    std::vector<double> barEnergy;       // one per downbeat: the loudness of that bar
    std::vector<MusicSection> sections;  // labels alike for alike music
};

// The loudness (root mean square of the samples) of each bar from
// downbeats[i] to the next one, the last to the song's end.
std::vector<double> BarEnergies(const Song& song, const std::vector<double>& downbeats);
// The analysis with the bars' energies measured in `song`.
DraftSong DraftSongOf(const BeatAnalysis& analysis, const Song& song);

constexpr double kDraftTurnLimit = 720.0;  // degrees a second, every part
constexpr int kDraftPhraseBeats = 8;

struct DraftRequest {
    int libraryFrom = 0, libraryTo = 0;  // the library: slots whose stored poses are the moves
    int from = 0, to = 0;                // the slots filled, from <= to, apart from the library
    double energy = 0.5;                 // 0 calm .. 1 lively
    bool mirror = false;                 // the library's mirror images are moves too
    bool mirrorRepeats = false;          // a repeated section takes its first occurrence mirrored
    bool repeat = true;                  // repeated sections repeat their moves
    uint64_t seed = 0;
    // The song's offset (song seconds sounding with slot 0's pose) when the
    // song is placed; otherwise the draft places it so that slot `from`
    // sounds on the first downbeat.
    bool placed = false;
    double offset = 0;
    double turnLimit = kDraftTurnLimit;
};

struct DraftSlot {
    int slot = 0;
    int library = 0;        // the library slot whose pose it holds
    bool mirrored = false;  // ... mirrored
    double beat = 0;        // song seconds of the beat it lands on
    TimingCurve curve;      // of the segment arriving at it
};

struct DraftResult {
    std::vector<DraftSlot> filled;  // from .. to in order
    double offset = 0;              // the song's offset after the draft
    int fittedFrom = 0;             // the range recorded as fitted: fittedFrom .. request.to
    double motionLimit = 0;         // the largest turn (degrees a second) of any part between two slots
    BeatFitResult fit;
};

// Fills slots from..to of `doc` (poses of every part, speeds) and sets
// curves[n] for the segments whose speeds it fitted. Nothing else of `doc`
// changes. False with *why in the user's language, and nothing changed, when
// the request cannot be met: ranges out of order or overlapping, fewer than
// two distinct library poses, no song tempo, or no sequence within the limits.
bool DraftDance(_MOTIONDATA* doc, const DraftSong& song, const DraftRequest& request,
                TimingCurve curves[kSlotCount], DraftResult* result, std::string* why);

// Per part in walk order, the largest turn in degrees between slot a's and
// slot b's rotation, and the largest distance between their offsets.
void SlotDistance(const MOTIONOBJ* root, int a, int b, double* maxTurn, double* maxTravel, double* totalTurn);
// The figure's height in its home placement (at least 1).
double FigureHeight(const MOTIONOBJ* root);
