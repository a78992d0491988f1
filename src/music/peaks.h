// The waveform the timeline draws: the lowest and highest sample of the mono
// mix over any stretch of the song, answered from a pyramid of per-block
// extremes built once (each level halves the one below), so that any zoom
// costs about the same few steps per pixel column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "song.h"

// The mono mix of one frame: the channels' mean, rounded down.
inline int MonoSample(const Song& song, size_t frame) {
    const int16_t* s = song.samples.data() + frame * size_t(song.channels);
    return song.channels == 2 ? (int(s[0]) + int(s[1])) >> 1 : int(s[0]);
}

struct Peak {
    int16_t min = 0, max = 0;
};

class SongPeaks {
public:
    // Frames summed up by one entry of the lowest level.
    static constexpr size_t kBlockFrames = 64;

    // Builds the pyramid of `song`, which must outlive this object and stay
    // unchanged (the ends of a stretch are read from its samples). False
    // when memory runs out; the pyramid is then empty.
    bool Build(const Song& song);
    void Clear();

    // The extremes over frames [from, to) (clamped to the song); {0, 0} for
    // an empty stretch.
    Peak Range(size_t from, size_t to) const;
    // `columns` stretches of equal share between frames `from` and `to`, as a
    // timeline draws them; out gets one Peak per column.
    void Columns(double from, double to, size_t columns, std::vector<Peak>* out) const;

    size_t Frames() const { return frames_; }
    int SampleRate() const { return song_ ? song_->sampleRate : 0; }
    // The pyramid's own memory, in bytes.
    size_t Bytes() const;

private:
    Peak Scan(size_t from, size_t to) const;

    const Song* song_ = nullptr;
    size_t frames_ = 0;
    std::vector<std::vector<Peak>> levels_;  // levels_[k][i] covers blocks [i << k, (i + 1) << k)
};
