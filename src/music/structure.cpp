// Counted level, bars and sections (see structure.h). Everything here works
// on the grid of beats already found: the level is chosen among multiples of
// its tempo, bars are a phase of every third or fourth beat, and sections
// are runs of bars compared through a self-similarity matrix.
#include "structure.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The counted tempo most songs have, and how far from it (in octaves) people
// still count: most songs are counted between 80 and 160 a minute (113 is
// their middle in octaves); one of 160 and more is often counted at half, one
// under 80 at double. Narrow, as listeners agree on the octave more than the
// periodicity of the accents tells it.
constexpr double kUsualBpm = 113;
constexpr double kSpreadOctaves = 0.3;
// Fewer beats than eight bars of three do not tell three from four.
constexpr size_t kFewestBeatsForThree = 24;
constexpr double kChordWeight = 2.0;
// How much the repetition of accents weighs against the usual tempo, and
// what a level a third or a quarter off the tracked one costs (the tracker
// errs by an octave far more often).
constexpr double kEvidenceWeight = 1.0, kOddRatioCost = 1.0;
// Phases whose beats are hit at least this share of the hardest are candidates.
constexpr double kPeakShare = 0.5;
// The drum pattern of a bar moves the beats to the points between them only
// when it fits there by this many standard deviations more (the tracker's
// phase is right in most songs, and some drums stress the "and"); the snare
// weighs more than the bass drum, as bass lines also sound between beats.
// Fewer half beats than eight bars do not tell.
constexpr double kPatternMargin = 1.3, kSnareWeight = 2.0;
constexpr size_t kFewestHalfBeats = 64;
// Bass-drum attacks this many standard deviations harder on the beats than
// between them keep the beats where they are.
constexpr double kFourOnTheFloor = 1.0;

// The curve the level is judged on: bass drum and snare weigh the same.
std::vector<float> Accents(const SongFeatures& f) {
    auto mean = [](const std::vector<float>& v) {
        return v.empty() ? 1.0 : std::max(1e-9, std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()));
    };
    const double low = mean(f.low), mid = mean(f.mid);
    std::vector<float> out(f.Frames());
    for (size_t i = 0; i < out.size(); ++i) out[i] = float(f.low[i] / low + f.mid[i] / mid);
    return out;
}

// Running sums of the chroma, frame by frame, for the mean over any span.
struct ChromaSums {
    explicit ChromaSums(const SongFeatures& f) : sums((f.Frames() + 1) * 12, 0.0) {
        for (size_t k = 0; k < f.Frames(); ++k)
            for (size_t c = 0; c < 12; ++c) sums[(k + 1) * 12 + c] = sums[k * 12 + c] + f.chroma[k * 12 + c];
    }
    // 1 - cosine of the chroma over [a, b) and [b, c) (frames).
    double Change(size_t a, size_t b, size_t c) const {
        const size_t n = sums.size() / 12 - 1;
        a = std::min(a, n), b = std::min(b, n), c = std::min(c, n);
        double xy = 0, xx = 0, yy = 0;
        for (size_t k = 0; k < 12; ++k) {
            const double x = sums[b * 12 + k] - sums[a * 12 + k], y = sums[c * 12 + k] - sums[b * 12 + k];
            xy += x * y, xx += x * x, yy += y * y;
        }
        return xx > 0 && yy > 0 ? 1 - xy / std::sqrt(xx * yy) : 0;
    }
    std::vector<double> sums;
};

// How much the harmony changes on the grid's beats (chords change on strong
// beats more than between them).
double ChordChange(const ChromaSums& chroma, double step, const BeatGrid& g, double seconds) {
    const double half = g.Period() / 2;
    double sum = 0;
    int n = 0;
    for (int k = 0;; ++k) {
        const double t = g.BeatTime(k);
        if (t + half >= seconds) break;
        if (t - half < 0) continue;
        sum += chroma.Change(size_t((t - half) / step), size_t(t / step), size_t((t + half) / step));
        ++n;
    }
    return n ? sum / n : 0;
}

// How strongly a curve repeats at a lag: its autocorrelation, the mean
// taken away, as a share of its energy.
class Periodicity {
public:
    explicit Periodicity(const std::vector<float>& curve) : x_(curve.size()) {
        const double mean =
            curve.empty() ? 0 : std::accumulate(curve.begin(), curve.end(), 0.0) / double(curve.size());
        for (size_t i = 0; i < x_.size(); ++i) x_[i] = float(curve[i] - mean);
        for (float v : x_) energy_ += double(v) * v;
    }
    // At a lag of `frames`, the best within a frame either side (the lag is
    // rarely a whole number of frames).
    double At(double frames) const {
        double best = -1;
        const long centre = std::lround(frames);
        for (long lag = centre - 1; lag <= centre + 1; ++lag) {
            if (lag <= 0 || size_t(lag) >= x_.size() || !(energy_ > 0)) continue;
            double sum = 0;
            for (size_t i = 0; i + size_t(lag) < x_.size(); ++i) sum += double(x_[i]) * x_[i + size_t(lag)];
            best = std::max(best, sum / energy_);
        }
        return best;
    }
    // A beat `period` frames long repeats at its multiples too: the mean of
    // the first four (a level between the true beats repeats at few of them).
    double Comb(double period) const {
        double sum = 0;
        for (int k = 1; k <= 4; ++k) sum += At(k * period);
        return sum / 4;
    }

private:
    std::vector<float> x_;
    double energy_ = 0;
};

// The phases whose beats the accents hit hardest, each against the phases
// within an eighth of a beat of it.
std::vector<BeatGrid> AccentedPhases(double bpm, const std::vector<float>& accents, double step,
                                     double seconds) {
    const double period = 60.0 / bpm;
    const int n = std::max(1, int(period / step));
    std::vector<double> hit(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j)
        hit[size_t(j)] = CurveOnBeats(accents, step, {bpm, j * period / n}, 0, 1, 0, seconds);
    const double strongest = *std::max_element(hit.begin(), hit.end());
    const int near = std::max(1, n / 8);
    std::vector<BeatGrid> peaks;
    for (int j = 0; j < n; ++j) {
        if (hit[size_t(j)] < kPeakShare * strongest) continue;
        bool top = true;
        for (int d = -near; d <= near && top; ++d)
            if (d != 0 && hit[size_t(((j + d) % n + n) % n)] > hit[size_t(j)]) top = false;
        if (top) peaks.push_back({bpm, j * period / n});
    }
    return peaks;
}

// Of `phases`, the one with the harder bass-drum attacks and the more
// harmonic change on its beats: accents of all bands also come between the
// beats, on the "and".
BeatGrid OnTheBeat(const std::vector<BeatGrid>& phases, const SongFeatures& f, const ChromaSums& chroma,
                   double seconds) {
    std::vector<double> lows, chords;
    double lowSum = 0, chordSum = 0;
    for (const BeatGrid& g : phases) {
        lows.push_back(CurveOnBeats(f.low, f.step, g, 0, 1, 0, seconds));
        chords.push_back(ChordChange(chroma, f.step, g, seconds));
        lowSum += lows.back(), chordSum += chords.back();
    }
    size_t pick = 0;
    double pickShare = -1;
    for (size_t i = 0; i < phases.size(); ++i) {
        const double share =
            lows[i] / std::max(1e-9, lowSum) + kChordWeight * chords[i] / std::max(1e-9, chordSum);
        if (share > pickShare) pickShare = share, pick = i;
    }
    return phases[pick];
}

}  // namespace

double CurveAt(const std::vector<float>& curve, double step, double seconds) {
    const long i = std::lround(seconds / step);
    double best = 0;
    for (long k = i - 1; k <= i + 1; ++k)
        if (k >= 0 && size_t(k) < curve.size()) best = std::max(best, double(curve[size_t(k)]));
    return best;
}

double CurveOnBeats(const std::vector<float>& curve, double step, const BeatGrid& g, double shift, int every,
                    int from, double seconds) {
    double sum = 0;
    int n = 0;
    for (int k = from;; k += every) {
        const double t = g.BeatTime(k + shift);
        if (t >= seconds) break;
        if (t < 0) continue;
        sum += CurveAt(curve, step, t);
        ++n;
    }
    return n ? sum / n : 0;
}

BeatGrid ChooseCountedLevel(const BeatGrid& grid, const SongFeatures& f, double seconds, double* confidence) {
    *confidence = 0;
    if (f.Frames() == 0) return grid;
    const std::vector<float> accents = Accents(f);
    const Periodicity periodicity(accents);
    const double step = f.step;
    struct Level {
        BeatGrid g;
        int up, down;
        double score;
    };
    std::vector<Level> levels;
    // The tracker locks onto some level of the music's beats; the counted
    // one is a simple ratio away from it.
    struct Ratio {
        int up, down;
    };
    for (const Ratio r : {Ratio{1, 4}, Ratio{1, 3}, Ratio{1, 2}, Ratio{2, 3}, Ratio{3, 4}, Ratio{1, 1},
                          Ratio{4, 3}, Ratio{3, 2}, Ratio{2, 1}, Ratio{3, 1}, Ratio{4, 1}}) {
        const double bpm = grid.bpm * r.up / r.down;
        if (bpm < kMinBpm || bpm > kMaxBpm) continue;
        // How people count: a log-normal preference around kUsualBpm, and how
        // clearly the accents repeat at the level's beat and its multiples.
        const double octaves = std::log2(bpm / kUsualBpm) / kSpreadOctaves;
        const double evidence = periodicity.Comb(60.0 / bpm / step);
        const double unusual =
            r.up * r.down == 1 || r.up * r.down == 2 || r.up * r.down == 4 ? 0.0 : kOddRatioCost;
        const double score =
            -0.5 * octaves * octaves + kEvidenceWeight * std::log(std::max(evidence, 1e-3)) - unusual;
        levels.push_back({{bpm, grid.firstBeat}, r.up, r.down, score});
    }
    if (levels.empty()) return grid;
    size_t best = 0;
    for (size_t i = 1; i < levels.size(); ++i)
        if (levels[i].score > levels[best].score) best = i;
    // The chosen level's share of the levels' likelihoods.
    double sum = 0;
    for (const Level& l : levels) sum += std::exp(l.score - levels[best].score);
    *confidence = 1.0 / sum;
    // The phases the tracked beats allow: every down-th of them at a slower
    // level, the beats or those half a beat later at a faster one; the
    // accented phases otherwise.
    const Level& l = levels[best];
    std::vector<BeatGrid> phases;
    if (l.up == 1 && l.down > 1) {
        for (int k = 0; k < l.down; ++k) phases.push_back({l.g.bpm, grid.firstBeat + k * grid.Period()});
    } else if (l.down == 1) {
        phases = {l.g, {l.g.bpm, grid.firstBeat + l.g.Period() / 2}};
    } else {
        phases = AccentedPhases(l.g.bpm, accents, step, seconds);
    }
    return OnTheBeat(phases, f, ChromaSums(f), seconds);
}

BeatGrid OnTheDrumPattern(const BeatGrid& grid, const SongFeatures& f, double seconds) {
    if (f.Frames() == 0) return grid;
    const double step = f.step, half = grid.Period() / 2;
    // The bass-drum and snare attacks on every half beat, each standardised
    // over the song.
    std::vector<double> low, mid;
    const double first = std::ceil(-grid.firstBeat / grid.Period());
    for (double k = 0;; ++k) {
        const double t = grid.BeatTime(first + k / 2);
        if (t >= seconds) break;
        low.push_back(CurveAt(f.low, step, t));
        mid.push_back(CurveAt(f.mid, step, t));
    }
    const size_t n = low.size();
    if (n < kFewestHalfBeats) return grid;
    auto standardise = [n](std::vector<double>& v) {
        const double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(n);
        double var = 0;
        for (double x : v) var += (x - mean) * (x - mean);
        const double sd = std::sqrt(var / double(n));
        for (double& x : v) x = sd > 0 ? (x - mean) / sd : 0;
    };
    standardise(low), standardise(mid);
    // Their means on each of the eight half beats of a bar of four.
    double lows[8] = {}, mids[8] = {};
    int count[8] = {};
    for (size_t i = 0; i < n; ++i) lows[i % 8] += low[i], mids[i % 8] += mid[i], ++count[i % 8];
    for (int d = 0; d < 8; ++d) lows[d] /= std::max(1, count[d]), mids[d] /= std::max(1, count[d]);
    // A bar starting on half beat d: attacks on its beats at all, the bass
    // drum more on beats one and three than on two and four, the snare more
    // on two and four than on one and three. The best bar on the grid's beats
    // against the best on the points between them; a pattern of every beat
    // (a bass drum on each, an off-beat on each "and") tells nothing here.
    double best[2] = {-1e9, -1e9};
    for (int d = 0; d < 8; ++d) {
        auto at = [d](const double* v, int beat) { return v[(d + 2 * beat) % 8]; };
        const double beats = (at(lows, 0) + at(lows, 1) + at(lows, 2) + at(lows, 3) + at(mids, 0) +
                              at(mids, 1) + at(mids, 2) + at(mids, 3)) /
                             4;
        const double kick = (at(lows, 0) + at(lows, 2) - at(lows, 1) - at(lows, 3)) / 2;
        const double snare = (at(mids, 1) + at(mids, 3) - at(mids, 0) - at(mids, 2)) / 2;
        best[d % 2] = std::max(best[d % 2], beats + kick + kSnareWeight * snare);
    }
    // A bass drum on every beat marks the beats whatever the snare does.
    double onBeats = 0;
    for (int d = 0; d < 8; ++d) onBeats += (d % 2 ? -lows[d] : lows[d]) / 4;
    BeatGrid out = grid;
    if (best[1] > best[0] + kPatternMargin && onBeats < kFourOnTheFloor) out.firstBeat += half;
    return out;
}

void FindBars(const SongFeatures& f, const std::vector<double>& beats, int* beatsPerBar,
              std::vector<double>* downbeats) {
    *beatsPerBar = 4;
    downbeats->clear();
    const size_t n = beats.size();
    if (n < 8 || f.Frames() == 0) {
        for (size_t i = 0; i < n; i += 4) downbeats->push_back(beats[i]);
        return;
    }
    const double step = f.step;
    auto frameOf = [&](double t) { return std::min(f.Frames(), size_t(std::max(0.0, t / step))); };
    // The harmony over two beats before against two beats after: chords
    // change at bar lines. Of the cues of a bar's start (the bass drum, the
    // change from one beat to the next, the sound's colour), this one alone
    // holds over songs whose drums stress other beats.
    const ChromaSums sums(f);
    std::vector<double> z(n, 0.0);
    for (size_t i = 2; i + 2 < n; ++i)
        z[i] = sums.Change(frameOf(beats[i - 2]), frameOf(beats[i]), frameOf(beats[i + 2]));
    z[0] = z[1] = z[2];
    z[n - 1] = z[n - 2] = z[n - 3];
    // Standardised over the song.
    const double mean = std::accumulate(z.begin(), z.end(), 0.0) / double(n);
    double var = 0;
    for (double x : z) var += (x - mean) * (x - mean);
    const double sd = std::sqrt(var / double(n));
    for (double& x : z) x = sd > 0 ? (x - mean) / sd : 0;

    double bestScore[5] = {0, 0, 0, 0, 0};
    int bestPhase[5] = {0, 0, 0, 0, 0};
    for (int m : {3, 4}) {
        bestScore[m] = -1e9;
        for (int p = 0; p < m; ++p) {
            double on = 0, off = 0;
            int nOn = 0, nOff = 0;
            for (size_t i = 0; i < n; ++i)
                if (int(i % size_t(m)) == p)
                    on += z[i], ++nOn;
                else
                    off += z[i], ++nOff;
            const double s = on / std::max(1, nOn) - off / std::max(1, nOff);
            if (s > bestScore[m]) bestScore[m] = s, bestPhase[m] = p;
        }
    }
    // Three beats a bar only when the accents repeat every three beats and
    // clearly not every two or four (a pattern of two or four is a bar of four).
    auto repeats = [&](size_t lag) {
        double sum = 0;
        for (size_t i = lag; i < n; ++i) sum += z[i] * z[i - lag];
        return sum / double(n - lag);
    };
    const double power = std::max(1e-9, repeats(0));
    const double every3 = repeats(3) / power, every2or4 = std::max(repeats(2), repeats(4)) / power;
    const int m =
        n >= kFewestBeatsForThree && every3 > 0.2 && every3 > every2or4 + 0.1 && bestScore[3] > 0.5 ? 3 : 4;
    *beatsPerBar = m;
    for (size_t i = size_t(bestPhase[m]); i < n; i += size_t(m)) downbeats->push_back(beats[i]);
}

std::vector<MusicSection> FindSections(const SongFeatures& f, const std::vector<double>& downbeats,
                                       double seconds) {
    std::vector<MusicSection> out;
    const size_t bars = downbeats.size();
    if (bars < 2 || f.Frames() == 0) {
        out.push_back({0, seconds, "A"});
        return out;
    }
    // A bar's vector: the chroma and bands of each quarter of it in turn,
    // so the order of the chords within the bar counts too.
    constexpr int kParts = 4;
    constexpr int kDims = kParts * (12 + SongFeatures::kBands);
    const double step = f.step;
    std::vector<std::vector<double>> v(bars, std::vector<double>(kDims, 0.0));
    for (size_t b = 0; b < bars; ++b) {
        const double start = downbeats[b];
        const double end =
            b + 1 < bars ? downbeats[b + 1] : std::min(seconds, start + (start - downbeats[b - 1]));
        for (int q = 0; q < kParts; ++q) {
            const size_t from = size_t(std::max(0.0, (start + (end - start) * q / kParts) / step));
            const size_t to = std::min(
                f.Frames(), size_t(std::max(0.0, (start + (end - start) * (q + 1) / kParts) / step)));
            double* d = v[b].data() + q * (12 + SongFeatures::kBands);
            for (size_t k = from; k < to; ++k) {
                for (int c = 0; c < 12; ++c) d[c] += f.chroma[k * 12 + size_t(c)];
                for (int c = 0; c < SongFeatures::kBands; ++c)
                    d[12 + c] += f.bands[k * SongFeatures::kBands + size_t(c)] /
                                 double(std::max<size_t>(1, to - from));
            }
            double norm = 0;
            for (int c = 0; c < 12; ++c) norm += d[c] * d[c];
            norm = std::sqrt(norm);
            for (int c = 0; c < 12; ++c) d[c] = norm > 0 ? d[c] / norm : 0;
        }
    }
    // Every dimension centred and scaled over the song, each bar then of unit length.
    for (int d = 0; d < kDims; ++d) {
        double mean = 0, var = 0;
        for (size_t b = 0; b < bars; ++b) mean += v[b][size_t(d)];
        mean /= double(bars);
        for (size_t b = 0; b < bars; ++b) var += (v[b][size_t(d)] - mean) * (v[b][size_t(d)] - mean);
        const double sd = std::sqrt(var / double(bars)) + 1e-6;
        for (size_t b = 0; b < bars; ++b) v[b][size_t(d)] = (v[b][size_t(d)] - mean) / sd;
    }
    for (auto& x : v) {
        double norm = 0;
        for (double y : x) norm += y * y;
        norm = std::sqrt(norm);
        if (norm > 0)
            for (double& y : x) y /= norm;
    }
    std::vector<double> s(bars * bars);
    for (size_t i = 0; i < bars; ++i)
        for (size_t j = i; j < bars; ++j) {
            double d = 0;
            for (int k = 0; k < kDims; ++k) d += v[i][size_t(k)] * v[j][size_t(k)];
            s[i * bars + j] = s[j * bars + i] = d;
        }
    auto S = [&](long i, long j) { return s[size_t(i) * bars + size_t(j)]; };

    // Boundaries where the music before is unlike the music after
    // (checkerboard novelty over a few bars), at least kMinBars apart.
    constexpr long kHalf = 4, kMinBars = 4;
    constexpr size_t kPhrase = 4;
    constexpr double kOffPhrase = 0.6;
    std::vector<double> novelty(bars, 0.0);
    for (long b = 1; b < long(bars); ++b) {
        double sum = 0;
        int count = 0;
        for (long i = -kHalf; i < kHalf; ++i)
            for (long j = -kHalf; j < kHalf; ++j) {
                const long x = b + i, y = b + j;
                if (x < 0 || y < 0 || x >= long(bars) || y >= long(bars)) continue;
                sum += ((i < 0) == (j < 0) ? 1 : -1) * S(x, y);
                ++count;
            }
        novelty[size_t(b)] = count ? sum / count : 0;
    }
    // Phrases run in fours of bars from the first: a boundary off that grid
    // needs a clearly stronger change.
    for (size_t b = 0; b < bars; ++b)
        if (b % kPhrase) novelty[b] *= kOffPhrase;
    double mean = 0, var = 0;
    for (double x : novelty) mean += x;
    mean /= double(bars);
    for (double x : novelty) var += (x - mean) * (x - mean);
    const double threshold = mean + 0.5 * std::sqrt(var / double(bars));
    std::vector<size_t> starts{0};
    std::vector<size_t> order(bars);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return novelty[a] > novelty[b]; });
    std::vector<char> taken(bars, 0);
    for (size_t b : order) {
        if (b == 0 || novelty[b] < threshold) continue;
        bool clear = true;
        for (long d = -(kMinBars - 1); d <= kMinBars - 1; ++d)
            if (long(b) + d >= 0 && long(b) + d < long(bars) && taken[size_t(long(b) + d)]) clear = false;
        if (!clear || long(b) < kMinBars || long(bars - b) < kMinBars) continue;
        taken[b] = 1;
        starts.push_back(b);
    }
    std::sort(starts.begin(), starts.end());
    // Long sections are compared in phrases of kPhrase bars: a song repeats
    // its phrases in new orders.
    for (size_t k = 0, count = starts.size(); k < count; ++k) {
        const size_t end = k + 1 < count ? starts[k + 1] : bars;
        for (size_t b = starts[k] + kPhrase; b + kMinBars <= end; b += kPhrase) starts.push_back(b);
    }
    std::sort(starts.begin(), starts.end());

    // Segments compared bar by bar from their starts; alike ones share a letter.
    const size_t segs = starts.size();
    auto segEnd = [&](size_t k) { return k + 1 < segs ? starts[k + 1] : bars; };
    // Bar by bar from their starts, give or take a bar where a boundary fell
    // a bar early or late.
    auto alike = [&](size_t a, size_t b) {
        const long la = long(segEnd(a) - starts[a]), lb = long(segEnd(b) - starts[b]);
        double best = -1;
        for (long d = -1; d <= 1; ++d) {
            double sum = 0;
            long n = 0;
            for (long i = std::max(0L, -d); i < la && i + d < lb; ++i, ++n)
                sum += S(long(starts[a]) + i, long(starts[b]) + i + d);
            if (n > 0)
                best = std::max(
                    best, sum / double(n) * std::min(1.0, 0.5 + double(n) / double(std::max(la, lb)) / 2));
        }
        return best;
    };
    std::vector<int> label(segs, -1);
    int next = 0;
    // Two phrases share a letter when alike by nine tenths of the song's
    // closest repeat, and by 0.8 at least: where the music repeats exactly
    // the bar is set high, so phrases that only resemble each other get
    // letters of their own; where even repeats differ (played, not
    // sequenced) the looser 0.8 still finds them.
    double closest = 0;
    for (size_t a = 0; a < segs; ++a)
        for (size_t b = 0; b < a; ++b) closest = std::max(closest, alike(a, b));
    const double same = std::max(0.8, 0.9 * closest);
    for (size_t a = 0; a < segs; ++a) {
        double best = same;
        for (size_t b = 0; b < a; ++b) {
            const double x = alike(a, b);
            if (x > best) best = x, label[a] = label[b];
        }
        if (label[a] < 0) label[a] = next++;
    }
    for (size_t k = 0; k < segs; ++k) {
        const double start = k == 0 ? 0.0 : downbeats[starts[k]];
        const double end = k + 1 < segs ? downbeats[starts[k + 1]] : seconds;
        std::string name;
        for (int l = label[k];; l = l / 26 - 1) {
            name.insert(name.begin(), char('A' + l % 26));
            if (l < 26) break;
        }
        out.push_back({start, end, name});
    }
    return out;
}
