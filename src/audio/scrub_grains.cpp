// Grains of a song for scrubbing (see scrub_grains.h).
#include "scrub_grains.h"

#include <algorithm>
#include <cmath>

ScrubGrains::ScrubGrains(std::shared_ptr<const Song> song) : song_(std::move(song)) {
    const double rate = song_->sampleRate;
    grainFrames_ = std::max<int64_t>(1, std::llround(kGrainSeconds * rate));
    fadeFrames_ = std::max<int64_t>(1, std::llround(kFadeSeconds * rate));
}

void ScrubGrains::Cue(int64_t frame) {
    cued_ = true;
    cue_ = frame;
}

void ScrubGrains::Stop() {
    cued_ = false;
    now_ = {};
    old_ = {};
}

void ScrubGrains::SetGain(double gain) { gain_ = std::isnan(gain) ? 1.0 : std::clamp(gain, 0.0, 1.0); }

double ScrubGrains::Weight(const Grain& g) const {
    if (!g.on) return 0.0;
    // In over the first fade, out over the last one of the grain, or from
    // where its fade-out began.
    const double in = std::min(1.0, double(g.at + 1) / double(fadeFrames_));
    const int64_t left = g.fadeFrom >= 0 ? fadeFrames_ - (g.at - g.fadeFrom) : grainFrames_ - g.at;
    const double out = std::clamp(double(left) / double(fadeFrames_), 0.0, 1.0);
    return std::min(in, out);
}

void ScrubGrains::Fill(int16_t* out, int64_t frames) {
    const Song& s = *song_;
    const int channels = s.channels;
    const int64_t songFrames = int64_t(s.samples.size()) / channels;
    for (int64_t f = 0; f < frames; ++f) {
        // A cue starts its grain once the grain before the one sounding has
        // faded out; the one sounding begins to fade.
        if (cued_ && !old_.on) {
            if (now_.on) {
                old_ = now_;
                if (old_.fadeFrom < 0) old_.fadeFrom = old_.at;
            }
            now_ = {true, cue_, 0, -1};
            cued_ = false;
        }
        const double wNow = Weight(now_), wOld = Weight(old_);
        auto sample = [&](const Grain& g, double w, int c) {
            const int64_t at = g.start + g.at;
            return w > 0.0 && at >= 0 && at < songFrames ? w * s.samples[size_t(at * channels + c)] : 0.0;
        };
        for (int c = 0; c < channels; ++c) {
            const double v = (sample(now_, wNow, c) + sample(old_, wOld, c)) * gain_;
            out[f * channels + c] = int16_t(std::clamp(std::lround(v), -32768L, 32767L));
        }
        for (Grain* g : {&now_, &old_}) {
            if (!g->on) continue;
            ++g->at;
            const bool ended = g->fadeFrom >= 0 ? g->at - g->fadeFrom >= fadeFrames_ : g->at >= grainFrames_;
            if (ended) *g = {};
        }
    }
}
