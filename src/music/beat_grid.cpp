// Beat grid arithmetic and fitting (see beat_grid.h).
#include "beat_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/os/tr_text.h"

double BeatGrid::NearestBeatIndex(double seconds) const {
    return std::round((seconds - firstBeat) / Period());
}

BeatGrid DoubleTempo(const BeatGrid& grid) { return {grid.bpm * 2, grid.firstBeat}; }

BeatGrid HalfTempo(const BeatGrid& grid) { return {grid.bpm / 2, grid.firstBeat}; }

bool CheckBpm(double bpm, std::string* why) {
    if (bpm >= kMinBpm && bpm <= kMaxBpm) return true;
    char given[64];
    std::snprintf(given, sizeof given, "%g", bpm);
    *why = FillArgs(KavTr("BeatGrid", "テンポは 20 から 400 BPM までです（指定: %1）。"), {given});
    return false;
}

namespace {

// Least squares of t = a + period * k over (k, t) pairs.
struct LineFit {
    double n = 0, sk = 0, st = 0, skk = 0, skt = 0;

    void Add(double k, double t) {
        n += 1;
        sk += k;
        st += t;
        skk += k * k;
        skt += k * t;
    }
    // False while the beats seen do not fix a period.
    bool Solve(double* a, double* period) const {
        const double d = n * skk - sk * sk;
        if (n < 2 || d <= 0) return false;
        const double p = (n * skt - sk * st) / d;
        if (!(p > 0)) return false;
        *period = p;
        *a = (st - p * sk) / n;
        return true;
    }
};

struct Counted {
    double k, t;
};

}  // namespace

bool FitBeatGrid(const std::vector<double>& input, double bpmGuess, BeatGrid* out) {
    std::vector<double> times;
    for (double t : input)
        if (std::isfinite(t)) times.push_back(t);
    if (times.size() < 2 || !(bpmGuess > 0)) return false;
    std::sort(times.begin(), times.end());

    // The longest run of times one beat apart (within an eighth of the guess)
    // starts the fit; from there each time outwards is counted as the beat
    // that the fit so far expects nearest to it, so that a slightly wrong
    // guess never drifts by a beat, and stray times before the music settles
    // do not lead it.
    double period = 60.0 / bpmGuess;
    size_t runFrom = 0, runLength = 1;
    for (size_t i = 0, from = 0; i + 1 < times.size(); ++i) {
        if (std::fabs(times[i + 1] - times[i] - period) > period / 8) {
            from = i + 1;
            continue;
        }
        if (i + 2 - from > runLength) runFrom = from, runLength = i + 2 - from;
    }
    LineFit fit;
    for (size_t i = 0; i < runLength; ++i) fit.Add(double(i), times[runFrom + i]);
    double a = times[runFrom];
    auto count = [&](double t) {
        double fa = a, fp = period;
        fit.Solve(&fa, &fp);
        const double k = std::round((t - fa) / fp);
        if (std::fabs(t - (fa + k * fp)) <= 0.25 * fp) fit.Add(k, t);
    };
    for (size_t i = runFrom + runLength; i < times.size(); ++i) count(times[i]);
    for (size_t i = runFrom; i-- > 0;) count(times[i]);
    if (!fit.Solve(&a, &period)) return false;

    // Counted again against the whole song's fit; the times far off their
    // beat are left out of the final fit.
    std::vector<Counted> counted;
    double squares = 0;
    for (double t : times) {
        const double k = std::round((t - a) / period);
        const double r = t - (a + k * period);
        if (std::fabs(r) > 0.25 * period) continue;
        counted.push_back({k, t});
        squares += r * r;
    }
    if (counted.size() < 2) return false;
    const double rms = std::sqrt(squares / double(counted.size()));
    const double keep = std::max(0.08 * period, 3 * rms);
    LineFit final;
    for (const Counted& c : counted)
        if (counted.size() <= 2 || std::fabs(c.t - (a + c.k * period)) <= keep) final.Add(c.k, c.t);
    if (!final.Solve(&a, &period)) return false;

    const double bpm = 60.0 / period;
    if (!(bpm >= kMinBpm && bpm <= kMaxBpm)) return false;
    out->bpm = bpm;
    out->firstBeat = a - std::floor(a / period) * period;
    return true;
}

bool TapTempo(const std::vector<double>& taps, BeatGrid* out, std::string* why) {
    std::vector<double> sorted;
    for (double t : taps)
        if (std::isfinite(t)) sorted.push_back(t);
    std::sort(sorted.begin(), sorted.end());
    if (sorted.size() < 2) {
        *why = KavTr("BeatGrid", "テンポを決めるには 2 回以上たたいてください。");
        return false;
    }
    // The typical gap between taps guesses the tempo.
    std::vector<double> gaps;
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] - sorted[i - 1] > 1e-3) gaps.push_back(sorted[i] - sorted[i - 1]);
    if (gaps.empty()) {
        *why = KavTr("BeatGrid", "たたいた時刻がすべて同じで、テンポが決まりません。");
        return false;
    }
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const double guess = 60.0 / gaps[gaps.size() / 2];
    BeatGrid grid;
    if (!FitBeatGrid(sorted, guess, &grid)) {
        *why = KavTr("BeatGrid", "たたいた間隔がそろっていないか、テンポが 20 から 400 BPM の外です。");
        return false;
    }
    *out = grid;
    return true;
}
