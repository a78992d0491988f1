// Tempo and beats (see beats.h). The song is mixed to mono and brought down
// to about 5.5 kHz, which keeps every drum attack and costs an eighth of the
// work; aubio tracks beats on that, the spectrum's accents choose the level
// people count among simple ratios of its tempo (structure.h), an onset
// curve of the same signal places the grid on the attacks, and a bar's drum
// pattern, or the song's opening attack, moves it half a beat where the
// tracker followed the "and".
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
// A rise of the log spectrum of this share of the song's hardest is an attack.
constexpr double kOpeningShare = 0.2;
// The grid's beats come a little after the attacks they were fitted to (up
// to an eighth of a beat): an opening this share of a beat before a beat is on it.
constexpr double kOnTheOpening = 3.0 / 16;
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
struct PvocDeleter {
    void operator()(aubio_pvoc_t* p) const { del_aubio_pvoc(p); }
};
struct CvecDeleter {
    void operator()(cvec_t* v) const { del_cvec(v); }
};

// The spectrum's window at the analysis rate (about 93 ms: chords resolve).
constexpr unsigned kSpectrumWindow = 512;
// Band edges of the features (Hz).
constexpr double kMidHz = 1500;
constexpr double kLowestHz = 40;
constexpr double kChromaFrom = 110, kChromaTo = 2200;

// Gathers SongFeatures one hop at a time.
class FeatureMaker {
public:
    FeatureMaker(double rate, SongFeatures* out) : rate_(rate), out_(out) {
        out->step = double(kHop) / rate;
        const unsigned bins = kSpectrumWindow / 2 + 1;
        band_.assign(bins, -1);
        pitch_.assign(bins, -1);
        last_.assign(bins, 0.f);
        for (unsigned k = 1; k < bins; ++k) {
            const double hz = k * rate / kSpectrumWindow;
            if (hz >= kLowestHz) {
                const double top = rate / 2;
                band_[k] = std::min(
                    SongFeatures::kBands - 1,
                    int(SongFeatures::kBands * std::log(hz / kLowestHz) / std::log(top / kLowestHz)));
            }
            if (hz >= kChromaFrom && hz <= kChromaTo)
                pitch_[k] = int(std::lround(12 * std::log2(hz / 440.0)) + 1200 + 9) % 12;
        }
    }
    void Add(const cvec_t* spectrum) {
        double flux = 0, low = 0, mid = 0;
        float bands[SongFeatures::kBands] = {};
        float chroma[12] = {};
        const double binHz = rate_ / kSpectrumWindow;
        for (unsigned k = 1; k < spectrum->length; ++k) {
            const float m = spectrum->norm[k];
            const float l = std::log1p(10.f * m);
            const float rise = std::max(0.f, l - last_[k]);
            last_[k] = l;
            flux += rise;
            const double hz = k * binHz;
            if (hz < kLowHz)
                low += rise;
            else if (hz < kMidHz)
                mid += rise;
            if (band_[k] >= 0) bands[band_[k]] += m * m;
            if (pitch_[k] >= 0) chroma[pitch_[k]] += m;
        }
        out_->flux.push_back(float(flux));
        out_->low.push_back(float(low));
        out_->mid.push_back(float(mid));
        for (float b : bands) out_->bands.push_back(std::log(1e-6f + b));
        out_->chroma.insert(out_->chroma.end(), chroma, chroma + 12);
    }

private:
    double rate_;
    SongFeatures* out_;
    std::vector<int> band_, pitch_;
    std::vector<float> last_;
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
    // The mean rise on the grid's beats, shifted by `shift` beats, taking
    // every `every`-th beat from beat `from`.
    double Mean(const BeatGrid& grid, double shift, int every, int from, double seconds) const {
        return CurveOnBeats(rise_, step_, grid, shift, every, from, seconds);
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

// The grid within a percent of its tempo whose beats, at some phase, fall on
// the strongest attacks over the whole song (a tempo off by a few tenths of a
// percent drifts by a beat within minutes), at the phase within a sixth of a
// beat of its own that does. The tempo is judged at every phase: the phase
// kept may lie between the attacks, and near it a wrong tempo that crosses
// them in part of the song would score best.
BeatGrid Refine(const BeatGrid& grid, const OnsetCurve& onsets, double seconds) {
    const double step = onsets.Step();
    // Anchored in the song's middle, where a tempo error moves beats least.
    const double middle = grid.BeatTime(grid.NearestBeatIndex(seconds / 2));
    auto at = [&](double bpm, double d) {
        BeatGrid g{bpm, middle + d};
        g.firstBeat -= std::floor(g.firstBeat / g.Period()) * g.Period();
        return g;
    };
    double bpm = grid.bpm, bpmScore = -1;
    for (double f = 0.99; f <= 1.01; f += 0.0002) {
        const double period = 60.0 / (grid.bpm * f);
        for (double d = 0; d < period; d += step) {
            const double score = onsets.Mean(at(grid.bpm * f, d), 0, 1, 0, seconds);
            if (score > bpmScore) bpmScore = score, bpm = grid.bpm * f;
        }
    }
    BeatGrid best = at(bpm, 0);
    double bestScore = -1;
    const double period = 60.0 / bpm;
    for (double d = -period / 6; d <= period / 6; d += step) {
        const double score = onsets.Mean(at(bpm, d), 0, 1, 0, seconds);
        if (score > bestScore) bestScore = score, best = at(bpm, d);
    }
    return best;
}

// The tracker sometimes follows the off-beats: half a beat later when the
// points between the beats have the harder bass-drum attacks.
BeatGrid OnTheBeat(BeatGrid grid, const OnsetCurve& lows, double seconds) {
    if (lows.Mean(grid, 0.5, 1, -1, seconds) > lows.Mean(grid, 0, 1, -1, seconds))
        grid.firstBeat += grid.Period() / 2;
    return grid;
}

// When the song's first attack comes, in seconds; -1 with none.
double OpeningAttack(const SongFeatures& f) {
    const auto hardest = std::max_element(f.flux.begin(), f.flux.end());
    if (hardest == f.flux.end() || !(*hardest > 0)) return -1;
    for (size_t k = 0; k < f.Frames(); ++k)
        if (f.flux[k] >= kOpeningShare * *hardest) return double(k) * f.step;
    return -1;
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
    std::unique_ptr<aubio_pvoc_t, PvocDeleter> pvoc(new_aubio_pvoc(kSpectrumWindow, kHop));
    std::unique_ptr<cvec_t, CvecDeleter> spectrum(new_cvec(kSpectrumWindow));
    if (!tempo || !in || !beat || !pvoc || !spectrum) {
        *error = Say(kNoMemory);
        return false;
    }
    std::vector<double> tracked;
    SongFeatures features;
    OnsetCurve onsets(double(kOnsetStep) / rate, rate), lows(double(kOnsetStep) / rate, rate, kLowHz);
    try {
        FeatureMaker makeFeatures(rate, &features);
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
            aubio_pvoc_do(pvoc.get(), in.get(), spectrum.get());
            makeFeatures.Add(spectrum.get());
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
    // Fitted to the attacks, brought to the level people count, and fitted
    // again to the attacks of the beats now chosen.
    double confidence = 0;
    try {
        grid = OnTheBeat(FitToAttacks(grid, onsets, seconds), lows, seconds);
        grid = ChooseCountedLevel(grid, features, seconds, &confidence);
        grid = FitToAttacks(Refine(grid, onsets, seconds), onsets, seconds);
        // A song that opens with an attack opens on a beat: the grid moves
        // by the quarter beats that bring one onto it. Otherwise the tracker
        // may have followed the "and", which the drum pattern tells.
        const double opening = OpeningAttack(features);
        if (opening >= 0 && opening < grid.Period() / 4) {
            double phase = (opening - grid.firstBeat) / grid.Period();
            phase -= std::floor(phase);
            if (phase > kOnTheOpening && phase < 1 - kOnTheOpening)
                grid.firstBeat += std::round(4 * phase) * grid.Period() / 4;
        } else {
            const BeatGrid drums = OnTheDrumPattern(grid, features, seconds);
            if (drums.firstBeat != grid.firstBeat) grid = FitToAttacks(drums, onsets, seconds);
        }
    } catch (const std::bad_alloc&) {
        *error = Say(kNoMemory);
        return false;
    }
    grid.firstBeat -= std::floor(grid.firstBeat / grid.Period()) * grid.Period();
    // A beat a hair before the song starts (closer than the fit is sure of)
    // is the song's first sound: it counts as at 0.
    if (grid.Period() - grid.firstBeat < kStartSlack) grid.firstBeat = 0;

    BeatAnalysis result;
    result.bpm = grid.bpm;
    result.firstBeat = grid.firstBeat;
    result.confidence = confidence;
    try {
        for (double k = 0;; ++k) {
            const double t = grid.BeatTime(k);
            if (t >= seconds) break;
            result.beats.push_back(t);
        }
        FindBars(features, result.beats, &result.beatsPerBar, &result.downbeats);
        result.sections = FindSections(features, result.downbeats, seconds);
    } catch (const std::bad_alloc&) {
        *error = Say(kNoMemory);
        return false;
    }
    *out = std::move(result);
    return true;
}
