// The sound of a scrub: short grains of a song's samples, each from where the
// time cursor was put last, written into a sound output's stream on request.
//
// A cue starts a grain at its song frame the next time samples are asked for;
// a grain still sounding then fades out under the new one's fade-in, so that
// a cursor moved on every mouse event gives a run of pieces without clicks.
// A grain left alone plays kGrainSeconds and falls silent: a cursor that stands
// still is quiet. Stop drops every grain at once.
//
// Plain code: the output thread fills, the editor's thread cues; the caller
// keeps them apart (Scrubber holds a mutex).
#pragma once

#include <cstdint>
#include <memory>

#include "music/song.h"

class ScrubGrains {
public:
    static constexpr double kGrainSeconds = 0.08;
    static constexpr double kFadeSeconds = 0.004;

    explicit ScrubGrains(std::shared_ptr<const Song> song);
    const Song& song() const { return *song_; }

    // The cursor is at song frame `frame`: the next fill starts a grain there
    // (a cue not yet started is replaced).
    void Cue(int64_t frame);
    // Everything cued and sounding goes; fills are silent until the next cue.
    void Stop();
    // Nothing cued or sounding.
    bool Idle() const { return !cued_ && !now_.on && !old_.on; }
    // 0..1 (NaN: 1), applied from the next fill.
    void SetGain(double gain);
    // Writes `frames` frames (interleaved, the song's channels).
    void Fill(int16_t* out, int64_t frames);

private:
    struct Grain {
        bool on = false;
        int64_t start = 0;      // song frame of its first sample
        int64_t at = 0;         // frames played
        int64_t fadeFrom = -1;  // frames played when its fade-out began; -1 none
    };
    // The grain's weight at its next frame (0 when it is not sounding).
    double Weight(const Grain& g) const;

    std::shared_ptr<const Song> song_;
    int64_t grainFrames_, fadeFrames_;
    Grain now_, old_;
    bool cued_ = false;
    int64_t cue_ = 0;
    double gain_ = 1.0;
};
