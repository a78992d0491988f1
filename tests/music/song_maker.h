// Generated songs with bars and sections: a bass drum and a bass note on each
// bar's first beat, lighter chord strokes and a hi-hat on the others, one chord
// a bar. The bars' chords make the song's sections.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "music/song.h"

struct BarSong {
    double bpm = 120;
    double firstBeat = 0.5;
    int beatsPerBar = 4;
    std::vector<std::vector<double>> chords;  // the notes (Hz) of each bar in turn
    int rate = 22050;
    std::vector<double> loudness;  // a gain for each bar; bars past its end at 1
};

inline Song MakeBarSong(const BarSong& p) {
    const double period = 60.0 / p.bpm;
    const double seconds = p.firstBeat + double(p.chords.size() * size_t(p.beatsPerBar)) * period + 1;
    const size_t frames = size_t(seconds * p.rate);
    std::vector<float> mix(frames, 0.0f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    double gain = 1.0;
    auto hit = [&](double start, double length, auto make) {
        const size_t from = size_t(start * p.rate), to = std::min(frames, size_t((start + length) * p.rate));
        for (size_t i = from; i < to; ++i) mix[i] += float(gain) * make(double(i) / p.rate - start);
    };
    for (size_t bar = 0; bar < p.chords.size(); ++bar) {
        const std::vector<double>& chord = p.chords[bar];
        gain = bar < p.loudness.size() ? p.loudness[bar] : 1.0;
        for (int beat = 0; beat < p.beatsPerBar; ++beat) {
            const double t = p.firstBeat + double(bar * size_t(p.beatsPerBar) + size_t(beat)) * period;
            if (beat == 0) {
                hit(t, 0.25, [](double s) {
                    const double f = 50 + 100 * std::exp(-s * 30);
                    return float(0.7 * std::exp(-s * 14) * std::sin(2 * M_PI * f * s));
                });
                hit(t, period * p.beatsPerBar, [&](double s) {
                    return float(0.25 * std::exp(-s * 1.5) * std::sin(M_PI * chord[0] * s));
                });
            } else {
                hit(t, 0.05, [&](double s) { return float(0.15 * std::exp(-s * 80) * noise(rng)); });
            }
            hit(t, period, [&](double s) {
                double v = 0;
                for (double f : chord) v += std::sin(2 * M_PI * f * s);
                return float((beat == 0 ? 0.12 : 0.07) * std::exp(-s * 4) * v);
            });
        }
    }
    for (float& v : mix) v += 0.005f * noise(rng);
    Song song;
    song.sampleRate = p.rate;
    song.channels = 1;
    song.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i)
        song.samples[i] = int16_t(std::lround(std::max(-1.0f, std::min(1.0f, mix[i])) * 30000.0f));
    return song;
}
