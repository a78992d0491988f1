// Songs the music tests make themselves: a drum pattern at a known tempo
// (kick on every beat, snare and hi-hat in between, a little noise under
// everything), and the WAV and compressed files made from it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "music/song.h"

struct DrumPattern {
    double bpm = 120;
    double firstBeat = 0;  // seconds; the pattern is silent (but for noise) before it
    double seconds = 20;
    int rate = 44100;
    int channels = 2;
    unsigned seed = 1;
};

inline Song MakeDrumTrack(const DrumPattern& p) {
    const size_t frames = size_t(p.seconds * p.rate);
    std::vector<float> mix(frames, 0.0f);
    std::mt19937 rng(p.seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // A hit: `make(t)` for t seconds after its start, added from `start` for `length` seconds.
    auto hit = [&](double start, double length, auto make) {
        const size_t from = size_t(std::max(0.0, start) * p.rate);
        const size_t to = std::min(frames, size_t((start + length) * p.rate));
        for (size_t i = from; i < to; ++i) mix[i] += make(double(i) / p.rate - start);
    };
    const double period = 60.0 / p.bpm;
    for (int beat = 0;; ++beat) {
        const double t = p.firstBeat + beat * period;
        if (t >= p.seconds) break;
        // Kick: a falling sine, loud and short.
        hit(t, 0.25, [](double s) {
            const double f = 50 + 100 * std::exp(-s * 30);
            return float(0.8 * std::exp(-s * 14) * std::sin(2 * M_PI * f * s));
        });
        // Between the beats: snare after odd beats, hi-hat after even ones.
        const double half = t + period / 2;
        if (beat % 2)
            hit(half, 0.15, [&](double s) {
                return float(std::exp(-s * 25) * (0.3 * noise(rng) + 0.2 * std::sin(2 * M_PI * 190 * s)));
            });
        else
            hit(half, 0.05, [&](double s) { return float(0.15 * std::exp(-s * 80) * noise(rng)); });
    }
    for (float& v : mix) v += 0.01f * noise(rng);
    Song song;
    song.sampleRate = p.rate;
    song.channels = p.channels;
    song.samples.resize(frames * size_t(p.channels));
    for (size_t i = 0; i < frames; ++i) {
        const float v = std::max(-1.0f, std::min(1.0f, mix[i]));
        for (int c = 0; c < p.channels; ++c)
            song.samples[i * size_t(p.channels) + size_t(c)] = int16_t(std::lround(v * 32000.0f));
    }
    return song;
}

// Writes `song` as a 16-bit PCM WAV file.
inline bool WriteWav(const std::string& path, const Song& song) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const uint32_t data = uint32_t(song.samples.size() * 2);
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(uint16_t(song.channels));
    u32(uint32_t(song.sampleRate));
    u32(uint32_t(song.sampleRate * song.channels * 2));
    u16(uint16_t(song.channels * 2));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(data);
    std::fwrite(song.samples.data(), 2, song.samples.size(), f);
    return std::fclose(f) == 0;
}

// Runs ffmpeg to turn `from` into `to` with output options `args` (and
// input options `inputArgs`, "-f lavfi" for a generated source); true on success.
inline bool Transcode(const std::string& from, const std::string& to, const std::string& args = "",
                      const std::string& inputArgs = "") {
    const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + inputArgs + " -i '" + from +
                            "' " + args + " '" + to + "'";
    return std::system(cmd.c_str()) == 0;
}
