// Tempo and beats (see beats.h). The song is mixed to mono and brought down
// to about 5.5 kHz, which keeps every drum attack and costs an eighth of the
// work; aubio tracks beats on that, and an onset curve of the same signal
// decides between a tempo and its double or half and places the grid on the
// attacks.
#include "beats.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "platform/os/tr_text.h"

namespace {

constexpr double kAnalysisRate = 5512.5;
// aubio's window and hop at the analysis rate (about 46 ms and 12 ms, the
// times its tempo search is made for).
constexpr unsigned kWindow = 256;
constexpr unsigned kHop = 64;
// One point of the onset curve per this many analysis samples (about 6 ms).
constexpr unsigned kOnsetStep = 32;
// The top of the low end that decides between a tempo and its double or half.
constexpr double kLowHz = 150;
// How far before 0 a beat still counts as the song's start, in seconds.
constexpr double kStartSlack = 0.01;

const char kNoBeat[] = KAV_TR_NOOP("Beats", "曲に一定の拍が見つかりません。");
const char kNoMemory[] = KAV_TR_NOOP("Beats", "メモリが足りないため、拍を調べられません。");
const char kCancelled[] = KAV_TR_NOOP("Beats", "拍の解析を取り消しました。");

// A reason above in the user's language.
std::string Say(const char* reason) { return KavTr("Beats", reason); }

struct TempoDeleter {
    void operator()(aubio_tempo_t* t) const { del_aubio_tempo(t); }
};
struct FvecDeleter {
    void operator()(fvec_t* v) const { del_fvec(v); }
};

// The onset curve: how much the energy rose over each step, never negative;
// of the whole signal, or of its low end alone (the bass drum's) when made
// with a cutoff.
class OnsetCurve {
public:
    OnsetCurve(double stepSeconds, double rate, double cutoffHz = 0)
        : step_(stepSeconds), alpha_(cutoffHz > 0 ? 1 - std::exp(-2 * M_PI * cutoffHz / rate) : 1) {}

    void Add(const float* x, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            // Two one-pole low-pass stages (none without a cutoff).
            low1_ += alpha_ * (double(x[i]) - low1_);
            low2_ += alpha_ * (low1_ - low2_);
            energy_ += low2_ * low2_;
            if (++filled_ < kOnsetStep) continue;
            rise_.push_back(float(std::max(0.0, energy_ - last_)));
            last_ = energy_;
            energy_ = 0;
            filled_ = 0;
        }
    }
    // The strongest rise within a step of `seconds`; 0 outside the song.
    double At(double seconds) const {
        const double at = seconds / step_;
        const long i = std::lround(at);
        double best = 0;
        for (long k = i - 1; k <= i + 1; ++k)
            if (k >= 0 && size_t(k) < rise_.size()) best = std::max(best, double(rise_[size_t(k)]));
        return best;
    }
    // The mean rise on the grid's beats, shifted by `shift` beats, taking
    // every `every`-th beat from beat `from`.
    double Mean(const BeatGrid& grid, double shift, int every, int from, double seconds) const {
        double sum = 0;
        int n = 0;
        for (int k = from;; k += every) {
            const double t = grid.BeatTime(k + shift);
            if (t >= seconds) break;
            if (t < 0) continue;
            sum += At(t);
            ++n;
        }
        return n ? sum / n : 0;
    }
    double Step() const { return step_; }
    // The start of the step that rose most within `half` seconds of `center`,
    // and the rise.
    double Strongest(double center, double half, double* rise) const {
        const long from = std::max(0L, std::lround((center - half) / step_));
        const long to = std::min(long(rise_.size()) - 1, std::lround((center + half) / step_));
        long best = -1;
        for (long k = from; k <= to; ++k)
            if (best < 0 || rise_[size_t(k)] > rise_[size_t(best)]) best = k;
        *rise = best < 0 ? 0.0 : double(rise_[size_t(best)]);
        return best < 0 ? center : double(best) * step_;
    }

private:
    double step_, alpha_;
    double low1_ = 0, low2_ = 0;
    double energy_ = 0, last_ = 0;
    unsigned filled_ = 0;
    std::vector<float> rise_;
};

// The grid fitted again to the attacks nearest its beats: the strongest rise
// within a sixth of a beat of each, leaving out beats with no clear attack
// (silence, a break).
BeatGrid FitToAttacks(const BeatGrid& grid, const OnsetCurve& onsets, double seconds) {
    const double period = grid.Period();
    std::vector<double> times, rises;
    for (double k = grid.NearestBeatIndex(0);; ++k) {
        const double t = grid.BeatTime(k);
        if (t >= seconds) break;
        double rise;
        times.push_back(onsets.Strongest(t, period / 6, &rise));
        rises.push_back(rise);
    }
    if (times.size() < 2) return grid;
    std::vector<double> sorted = rises;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double floor = 0.3 * sorted[sorted.size() / 2];
    std::vector<double> attacks;
    for (size_t i = 0; i < times.size(); ++i)
        if (rises[i] > floor) attacks.push_back(times[i]);
    BeatGrid fitted;
    return FitBeatGrid(attacks, grid.bpm, &fitted) ? fitted : grid;
}

// Chooses between the tracked tempo, its double and its half, by the low end
// where the bass drum marks the beat: the double when the points halfway
// between beats are hit nearly as hard as the beats, half a beat later when
// they are hit clearly harder (the tracker followed the off-beats), the half
// when every other beat is clearly the stronger.
BeatGrid FoldOctave(BeatGrid grid, const OnsetCurve& lows, double seconds) {
    const double onBeats = lows.Mean(grid, 0, 1, -1, seconds);
    const double between = lows.Mean(grid, 0.5, 1, -1, seconds);
    if (between >= 0.75 * onBeats && onBeats >= 0.75 * between && grid.bpm * 2 <= kMaxBpm && onBeats > 0)
        return DoubleTempo(grid);
    if (between > onBeats) grid.firstBeat += grid.Period() / 2;
    const double even = lows.Mean(grid, 0, 2, 0, seconds);
    const double odd = lows.Mean(grid, 0, 2, 1, seconds);
    if (grid.bpm / 2 >= kMinBpm && std::max(even, odd) >= 1.8 * std::min(even, odd) &&
        std::max(even, odd) > 0) {
        BeatGrid half = HalfTempo(grid);
        if (odd > even) half.firstBeat += grid.Period();
        return half;
    }
    return grid;
}

}  // namespace

bool AnalyzeBeats(const Song& song, BeatAnalysis* out, std::string* error,
                  const std::function<bool(double fraction)>& progress) {
    const size_t frames = song.Frames();
    if (frames == 0 || song.sampleRate <= 0 || song.channels <= 0) {
        *error = Say(kNoBeat);
        return false;
    }
    const size_t ch = size_t(song.channels);
    // Whole samples averaged together: 44.1 kHz becomes 5512.5 Hz, 48 kHz 5333 Hz.
    const size_t factor = size_t(std::max(1.0, std::round(song.sampleRate / kAnalysisRate)));
    // Times are counted at the exact rate; aubio only tunes itself to it.
    const double rate = double(song.sampleRate) / double(factor);
    const double seconds = song.Seconds();

    std::unique_ptr<aubio_tempo_t, TempoDeleter> tempo(
        new_aubio_tempo("default", kWindow, kHop, unsigned(std::lround(rate))));
    std::unique_ptr<fvec_t, FvecDeleter> in(new_fvec(kHop)), beat(new_fvec(1));
    if (!tempo || !in || !beat) {
        *error = Say(kNoMemory);
        return false;
    }
    std::vector<double> tracked;
    OnsetCurve onsets(double(kOnsetStep) / rate, rate), lows(double(kOnsetStep) / rate, rate, kLowHz);
    try {
        const double scale = 1.0 / (32768.0 * double(factor * ch));
        const size_t hops = frames / factor / kHop;
        const size_t tell = std::max<size_t>(1, hops / 100);
        for (size_t h = 0; h < hops; ++h) {
            const int16_t* s = song.samples.data() + h * kHop * factor * ch;
            for (unsigned i = 0; i < kHop; ++i) {
                int sum = 0;
                for (size_t k = 0; k < factor * ch; ++k) sum += s[k];
                s += factor * ch;
                in->data[i] = float(sum * scale);
            }
            aubio_tempo_do(tempo.get(), in.get(), beat.get());
            if (beat->data[0] != 0) tracked.push_back(double(aubio_tempo_get_last(tempo.get())) / rate);
            onsets.Add(in->data, kHop);
            lows.Add(in->data, kHop);
            if (progress && h % tell == 0 && !progress(double(h) / double(hops))) {
                *error = Say(kCancelled);
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        *error = Say(kNoMemory);
        return false;
    }
    if (tracked.size() < 2) {
        *error = Say(kNoBeat);
        return false;
    }
    // The typical gap between tracked beats guesses the tempo for the fit.
    std::vector<double> gaps;
    for (size_t i = 1; i < tracked.size(); ++i) gaps.push_back(tracked[i] - tracked[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    BeatGrid grid;
    if (!(gaps[gaps.size() / 2] > 0) || !FitBeatGrid(tracked, 60.0 / gaps[gaps.size() / 2], &grid)) {
        *error = Say(kNoBeat);
        return false;
    }
    // Fitted to the attacks, folded, and fitted again to the attacks of the
    // beats now chosen.
    grid = FitToAttacks(FoldOctave(FitToAttacks(grid, onsets, seconds), lows, seconds), onsets, seconds);
    grid.firstBeat -= std::floor(grid.firstBeat / grid.Period()) * grid.Period();
    // A beat a hair before the song starts (closer than the fit is sure of)
    // is the song's first sound: it counts as at 0.
    if (grid.Period() - grid.firstBeat < kStartSlack) grid.firstBeat = 0;

    BeatAnalysis result;
    result.bpm = grid.bpm;
    result.firstBeat = grid.firstBeat;
    try {
        for (double k = 0;; ++k) {
            const double t = grid.BeatTime(k);
            if (t >= seconds) break;
            result.beats.push_back(t);
        }
    } catch (const std::bad_alloc&) {
        *error = Say(kNoMemory);
        return false;
    }
    *out = std::move(result);
    return true;
}
