// A song decoded into memory: interleaved signed 16-bit samples at one rate,
// one or two channels. What the editor plays, draws and fits the dance to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Song {
    int sampleRate = 0;            // frames per second
    int channels = 0;              // 1 or 2
    std::vector<int16_t> samples;  // frames × channels, interleaved

    size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double Seconds() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0.0; }
};
