/*
 * Drafts a dance over a range of slots from a song's beats. DraftDance first gathers the distinct
 * poses stored in the library slots, with their mirror images if asked. It places each slot to
 * draft on a beat, with wider gaps in quieter bars, and then picks one pose per slot through
 * repeated Viterbi passes, which weigh each move against a motion target set by energy and respect
 * the turn and travel limits. Only when FitSlotsToBeats accepts the speeds are the document's
 * poses, speeds and curves overwritten. BarEnergies and DraftSongOf build the song side, and
 * SlotDistance uses the same pose measure as the search.
 */
#include "draft/draft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

#include "model/pose_tools.h"
#include "platform/os/number_text.h"
#include "platform/os/tr_text.h"
#include "playback/segment_steps.h"

namespace {

// kInfeasible marks a pose that cannot be reached at a slot. The first kPasses passes recount
// uses; up to kSettlePasses more passes run only until the choice stops changing.
constexpr double kInfeasible = std::numeric_limits<double>::infinity();
constexpr int kPasses = 6, kSettlePasses = 10;
// Playback may land a slot half a step early and the one before half a step
// late: the limits are checked on a segment a step shorter than its beats.
constexpr double kStepSeconds = kPlaybackStepMs / 1000.0;

// Stores the message when `why` is given and returns false, so a refusal takes a single return
// statement.
bool Refuse(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// A pose of the figure: every part's rotation and offset, in walk order.
struct Pose {
    int library = 0;
    bool mirrored = false;
    // One rotation and one offset per part, indexed by walk order, so two poses of one figure pair
    // up part by part.
    std::vector<D3DXQUATERNION> turn;
    std::vector<D3DXVECTOR3> offset;
    std::vector<float> bits;  // the slot's floats as stored: equal bits, equal pose
};

// Appends 16 matrix floats and 3 offset floats for each part, so a figure of n parts gives 19n
// floats in bits.
Pose ReadPose(MOTIONOBJ* root, int slot) {
    Pose p;
    for (MOTIONOBJ* part = root; part; part = NextInWalk(part, root)) {
        D3DXQUATERNION q;
        D3DXQuaternionRotationMatrix(&q, &part->mSlotRot[slot]);
        p.turn.push_back(q);
        p.offset.push_back(part->vSlotOffset[slot]);
        const float* m = reinterpret_cast<const float*>(&part->mSlotRot[slot]);
        p.bits.insert(p.bits.end(), m, m + 16);
        const float* o = reinterpret_cast<const float*>(&part->vSlotOffset[slot]);
        p.bits.insert(p.bits.end(), o, o + 3);
    }
    return p;
}

// Normalizes both quaternions and takes the absolute dot product, so q and -q count as the same
// turn; the min(1, d) keeps acos from NaN when rounding gives d slightly above 1. Example: a
// 90-degree turn gives d = cos 45° ≈ 0.7071, so the result is 2 * 45 = 90. A zero-length
// quaternion gives 0.
double TurnDegrees(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
    const double la =
        std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w);
    const double lb =
        std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w);
    if (!(la > 0) || !(lb > 0)) return 0;
    const double d =
        std::fabs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w) / (la * lb);
    return 2.0 * std::acos(std::min(1.0, d)) * 180.0 / M_PI;
}

struct Step {
    // maxTurn is the largest single-part turn in degrees, maxTravel the largest single-part offset
    // change, and motion the sum of all turns plus the travel in degree terms.
    double maxTurn = 0, maxTravel = 0, motion = 0;
};

// Parts are paired by index up to the shorter pose. Travel is converted with 180 * travel /
// height, so moving one figure height counts like a 180-degree turn; e.g. height 100 and total
// travel 50 add 90.
Step Between(const Pose& a, const Pose& b, double height) {
    Step s;
    double travel = 0;
    for (size_t k = 0; k < a.turn.size() && k < b.turn.size(); ++k) {
        const double t = TurnDegrees(a.turn[k], b.turn[k]);
        const D3DXVECTOR3 d(a.offset[k].x - b.offset[k].x, a.offset[k].y - b.offset[k].y,
                            a.offset[k].z - b.offset[k].z);
        const double m = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        s.maxTurn = std::max(s.maxTurn, t);
        s.maxTravel = std::max(s.maxTravel, m);
        s.motion += t;
        travel += m;
    }
    s.motion += 180.0 * travel / height;
    return s;
}

// A number in 0..1 from the seed and two indices, the same on every machine.
double Noise(uint64_t seed, uint64_t a, uint64_t b) {
    // The seed and both indices feed multiply and xor-shift steps; the top 53 bits divided by 2^53
    // give a value in [0, 1).
    uint64_t z = seed * 0x9E3779B97F4A7C15ull + a * 0xBF58476D1CE4E5B9ull + b * 0x94D049BB133111EBull + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return double(z >> 11) / double(1ull << 53);
}

// Rounds toward negative infinity when b > 0: FloorDiv(-1, 4) = -((1 + 3) / 4) = -1, where -1 / 4
// gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// RMS of each bar with 16-bit samples scaled to about ±1, from a downbeat to the next one, the
// last bar running to the song's end. Frame indices are clamped to the song, and an empty bar
// scores 0.
std::vector<double> BarEnergies(const Song& song, const std::vector<double>& downbeats) {
    std::vector<double> out;
    const size_t frames = song.Frames(), channels = size_t(std::max(song.channels, 1));
    for (size_t i = 0; i < downbeats.size(); ++i) {
        const double end = i + 1 < downbeats.size() ? downbeats[i + 1] : song.Seconds();
        const size_t a = size_t(std::clamp(downbeats[i] * song.sampleRate, 0.0, double(frames)));
        const size_t b = size_t(std::clamp(end * song.sampleRate, 0.0, double(frames)));
        double sum = 0;
        for (size_t f = a; f < b; ++f)
            for (size_t c = 0; c < channels; ++c) {
                const double v = song.samples[f * channels + c] / 32768.0;
                sum += v * v;
            }
        out.push_back(b > a ? std::sqrt(sum / double((b - a) * channels)) : 0.0);
    }
    return out;
}

DraftSong DraftSongOf(const BeatAnalysis& analysis, const Song& song) {
    DraftSong s;
    s.bpm = analysis.bpm;
    s.firstBeat = analysis.firstBeat;
    s.beatsPerBar = analysis.beatsPerBar;
    s.downbeats = analysis.downbeats;
    s.barEnergy = BarEnergies(song, analysis.downbeats);
    s.sections = analysis.sections;
    return s;
}

// A part's position is its vHome plus its parent's position, found only if the walk reached the
// parent first. low and high start at 0, so the root's origin is inside the span; e.g. parts at y
// 40 and -60 give 100. The result is at least 1 so that dividing by it stays finite.
double FigureHeight(const MOTIONOBJ* root) {
    std::unordered_map<const MOTIONOBJ*, D3DXVECTOR3> at;
    double low = 0, high = 0;
    MOTIONOBJ* top = const_cast<MOTIONOBJ*>(root);
    for (MOTIONOBJ* part = top; part; part = NextInWalk(part, root)) {
        D3DXVECTOR3 p = part->vHome;
        if (part != root && part->pParent) {
            const auto found = at.find(part->pParent);
            if (found != at.end())
                p = D3DXVECTOR3(p.x + found->second.x, p.y + found->second.y, p.z + found->second.z);
        }
        at[part] = p;
        low = std::min(low, double(p.y));
        high = std::max(high, double(p.y));
    }
    return std::max(1.0, high - low);
}

void SlotDistance(const MOTIONOBJ* root, int a, int b, double* maxTurn, double* maxTravel,
                  double* totalTurn) {
    MOTIONOBJ* top = const_cast<MOTIONOBJ*>(root);
    // Measures the two slots exactly as the draft search measures its moves, with the height of
    // this figure.
    const Step s = Between(ReadPose(top, a), ReadPose(top, b), FigureHeight(root));
    *maxTurn = s.maxTurn;
    *maxTravel = s.maxTravel;
    // totalTurn is optional and receives the motion: the turns summed plus the travel in degree
    // terms.
    if (totalTurn) *totalTurn = s.motion;
}

bool DraftDance(_MOTIONDATA* doc, const DraftSong& song, const DraftRequest& r,
                TimingCurve curves[kSlotCount], DraftResult* result, std::string* why) {
    MOTIONOBJ* root = doc->pTop;
    // Both ranges must lie within the slots, and the draft range must hold at least two slots
    // (from < to).
    if (r.libraryFrom < 0 || r.libraryTo >= kSlotCount || r.libraryFrom > r.libraryTo || r.from < 0 ||
        r.to >= kSlotCount || r.from >= r.to)
        return Refuse(why, KavTr("Draft", "スロットの範囲が正しくありません。"));
    if (r.from <= r.libraryTo && r.libraryFrom <= r.to)
        return Refuse(why, KavTr("Draft", "下書きする範囲がライブラリの範囲と重なっています。"));
    // The comparisons also reject a NaN bpm.
    if (!(song.bpm >= kBeatFitMinBpm && song.bpm <= kBeatFitMaxBpm) || !root)
        return Refuse(why, KavTr("Draft", "曲のテンポがわかりません。"));
    const double period = 60.0 / song.bpm;
    const int perBar = std::clamp(song.beatsPerBar, 1, kBeatFitMaxBeatsPerBar);
    // A non-finite energy setting counts as 0.5.
    const double energySetting = std::clamp(std::isfinite(r.energy) ? r.energy : 0.5, 0.0, 1.0);
    const double height = FigureHeight(root);

    // The moves: each stored library pose once, and with `mirror` its mirror
    // image, read from a slot of the range, which the draft overwrites anyway.
    std::vector<Pose> poses;
    std::map<std::vector<float>, int> known;
    std::vector<std::pair<int, int>> pairs;  // (plain, mirrored) per library slot; -1 when none
    {
        // Kept part by part, not by name: names may repeat.
        std::vector<std::pair<D3DXMATRIX, D3DXVECTOR3>> saved;
        // Slot r.to serves as scratch for reading mirror images, so its pose is saved here and
        // restored below.
        for (MOTIONOBJ* part = root; part; part = NextInWalk(part, root))
            saved.emplace_back(part->mSlotRot[r.to], part->vSlotOffset[r.to]);
        for (int n = r.libraryFrom; n <= r.libraryTo; ++n) {
            if (!SlotHoldsPose(root, n)) continue;
            int index[2] = {-1, -1};
            // The mirror image is read only when mirror or mirrorRepeats is set.
            for (int m = 0; m < (r.mirror || r.mirrorRepeats ? 2 : 1); ++m) {
                Pose p;
                if (m == 0) {
                    p = ReadPose(root, n);
                } else {
                    PastePose(CopyPose(root, PoseAt::Slot(n)), root, PoseAt::Slot(r.to), true);
                    p = ReadPose(root, r.to);
                }
                p.library = n;
                p.mirrored = m == 1;
                // Equal bits reuse an existing move, e.g. a library pose stored twice, or a
                // symmetric pose whose mirror equals itself. A new mirror image becomes a move
                // only with r.mirror; with mirrorRepeats alone it can only match an existing pose.
                const auto found = known.find(p.bits);
                if (found != known.end()) {
                    index[m] = found->second;
                } else if (m == 0 || r.mirror) {
                    index[m] = int(poses.size());
                    known.emplace(p.bits, index[m]);
                    poses.push_back(std::move(p));
                }
            }
            pairs.emplace_back(index[0], index[1]);
        }
        size_t k = 0;
        for (MOTIONOBJ* part = root; part; part = NextInWalk(part, root), ++k) {
            part->mSlotRot[r.to] = saved[k].first;
            part->vSlotOffset[r.to] = saved[k].second;
        }
    }
    const int P = int(poses.size());
    // Consecutive slots must differ, so at least two distinct moves are needed.
    if (P < 2) return Refuse(why, KavTr("Draft", "ライブラリに異なるポーズが 2 つ以上必要です。"));
    std::vector<int> mirrorOf(size_t(P), -1);
    // Links each plain move and its mirror image both ways; -1 where none.
    for (const auto& [a, b] : pairs)
        if (a >= 0 && b >= 0) {
            mirrorOf[size_t(a)] = b;
            mirrorOf[size_t(b)] = a;
        }

    // Where slot `from` is on the axis, and the beat it takes.
    int64_t fromSteps = 0, beforeSteps = 0;
    // fromSteps sums segments 1..from, giving slot `from`'s time; beforeSteps stops one short,
    // giving slot from-1's time. A speed that yields 0 steps is refused.
    for (int n = 1; n <= r.from; ++n) {
        const int64_t s = PlaybackSegmentSteps(doc->Speed[n], kBeatFitMaxLeadSteps);
        if (s == 0) return Refuse(why, KavTr("Draft", "範囲より前のスロットの速さが正しくありません。"));
        if (n < r.from) beforeSteps += s;
        fromSteps += s;
    }
    const double fromTime = double(fromSteps) * kStepSeconds;
    // The first downbeat as a beat index counted from firstBeat; e.g. firstBeat 0.5, period 0.5
    // and a downbeat at 1.5 give 2.
    const int64_t downbeat0 =
        song.downbeats.empty() ? 0 : int64_t(std::llround((song.downbeats[0] - song.firstBeat) / period));
    double offset = r.offset;
    int64_t first = 0;
    const bool moveFirst = r.placed && r.from > 0;  // slot `from` moves to the beat after it
    // Unplaced: slot `from` goes onto the first downbeat and the offset follows from that.
    // moveFirst takes the beat strictly after the current time (a ratio of exactly 3.0 gives 4,
    // the 1e-9 absorbing rounding); otherwise the nearest beat.
    if (!r.placed) {
        first = downbeat0;
        offset = song.firstBeat + double(first) * period - fromTime;
    } else if (moveFirst) {
        first = int64_t(std::floor((fromTime + offset - song.firstBeat) / period + 1e-9)) + 1;
    } else {
        first = int64_t(std::llround((fromTime + offset - song.firstBeat) / period));
    }
    if (!std::isfinite(offset) || std::fabs(offset) > kBeatFitMaxSeconds)
        return Refuse(why, KavTr("Draft", "曲の位置が範囲を超えます。"));

    // The bars: energy, level (beats between poses) and section.
    const int bars = int(song.downbeats.size());
    // Energies are scaled to 0..1 between the quietest and loudest bar; if all bars are equal each
    // one gets 1. With no bars there is one entry of 1.0.
    std::vector<double> energy(size_t(std::max(bars, 1)), 1.0);
    if (!song.barEnergy.empty()) {
        const auto [lo, hi] = std::minmax_element(song.barEnergy.begin(), song.barEnergy.end());
        for (int j = 0; j < bars && j < int(song.barEnergy.size()); ++j)
            energy[size_t(j)] = *hi > *lo ? (song.barEnergy[size_t(j)] - *lo) / (*hi - *lo) : 1.0;
    }
    auto barEnergy = [&](int64_t j) {
        // Beats before the first bar use its energy; beats past the last bar count as silent.
        if (j < 0) return energy.front();
        return j < int64_t(energy.size()) ? energy[size_t(j)] : 0.0;
    };
    auto sectionOf = [&](int64_t j) -> int {
        if (j < 0 || j >= bars) return -1;
        // The 1e-6 puts a downbeat that falls exactly on a section start inside that section;
        // ranges are half-open.
        const double t = song.downbeats[size_t(j)] + 1e-6;
        for (size_t s = 0; s < song.sections.size(); ++s)
            if (song.sections[s].start <= t && t < song.sections[s].end) return int(s);
        return -1;
    };
    // The first bar of each section, and the bar a repeated section's bar repeats.
    std::vector<int64_t> sectionBar(song.sections.size(), -1);
    // Walking backwards leaves each section's first bar.
    for (int j = bars - 1; j >= 0; --j)
        if (const int s = sectionOf(j); s >= 0) sectionBar[size_t(s)] = j;
    // Maps a bar to the same position in the first earlier section with the same label, or -1 when
    // that position falls outside it.
    auto sourceBar = [&](int64_t j) -> int64_t {
        const int s = sectionOf(j);
        if (!r.repeat || s < 0 || sectionBar[size_t(s)] < 0) return -1;
        for (int e = 0; e < s; ++e)
            if (song.sections[size_t(e)].label == song.sections[size_t(s)].label &&
                sectionBar[size_t(e)] >= 0) {
                const int64_t k = sectionBar[size_t(e)] + (j - sectionBar[size_t(s)]);
                return sectionOf(k) == e ? k : -1;
            }
        return -1;
    };
    auto interval = [&](int64_t j) -> int64_t {
        const int64_t src = sourceBar(j);
        // q > 0.6 moves on every beat, q > 0.25 every two beats (at most a bar), else once a bar;
        // e.g. energy 0.5 with setting 0.8 gives 0.68, every beat.
        const double q = barEnergy(src >= 0 ? src : j) + (energySetting - 0.5) * 0.6;
        return q > 0.6 ? 1 : q > 0.25 ? std::min(2, perBar) : perBar;
    };

    // The slots' beats: slot `from` on `first`, the next on a bar start, then
    // each bar's level.
    const int count = r.to - r.from + 1;
    std::vector<int64_t> beat(static_cast<size_t>(count));
    beat[0] = first;
    for (int i = 1; i < count; ++i) {
        const int64_t k = beat[size_t(i - 1)];
        const int64_t j = FloorDiv(k - downbeat0, perBar), start = downbeat0 + j * perBar;
        const int64_t iv = i == 1 ? perBar : interval(j);
        // Next multiple of iv after k, counted from the bar start and capped at the next bar
        // start. With perBar 4, downbeat0 0, k = 5, iv 2: start 4, next 6. The second slot always
        // takes the next bar start.
        const int64_t next = start + ((k - start) / iv + 1) * iv;
        beat[size_t(i)] = next < start + perBar ? next : start + perBar;
    }
    auto barOf = [&](int64_t k) { return FloorDiv(k - downbeat0, perBar); };

    // Which earlier slot each slot of a repeated section repeats.
    std::vector<int> copyOf(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        const int64_t j = barOf(beat[size_t(i)]), src = sourceBar(j);
        if (src < 0) continue;
        const int64_t want = beat[size_t(i)] - (j - src) * perBar;
        // Beats increase strictly, so at most one earlier slot matches.
        for (int e = 0; e < i; ++e)
            if (beat[size_t(e)] == want) copyOf[size_t(i)] = e;
    }

    // The steps between every two poses, and the motion the energy asks for.
    std::vector<Step> steps(size_t(P * P));
    std::vector<double> motions;
    for (int a = 0; a < P; ++a)
        for (int b = 0; b < P; ++b) {
            steps[size_t(a * P + b)] = Between(poses[size_t(a)], poses[size_t(b)], height);
            if (a != b) motions.push_back(steps[size_t(a * P + b)].motion);
        }
    std::sort(motions.begin(), motions.end());
    // Index by rounding: with 12 motions, f = 0.9 picks index round(9.9) = 10.
    auto quantile = [&](double f) { return motions[size_t(std::lround(f * double(motions.size() - 1)))]; };
    // The floor keeps the division finite when every motion is equal.
    const double spread = std::max(1e-6, quantile(0.9) - quantile(0.1));
    auto feasible = [&](const Step& s, double seconds) {
        // turnLimit is degrees per second; travel may reach one figure height per second.
        return s.maxTurn <= r.turnLimit * seconds && s.maxTravel <= height * seconds;
    };
    auto segmentSeconds = [&](int i) {
        return double(beat[size_t(i)] - beat[size_t(i - 1)]) * period - kStepSeconds;
    };

    // The step into slot `from` from the pose before it, where that one stays.
    std::vector<double> enter(size_t(P), 0.0);
    if (r.from > 0 && SlotHoldsPose(root, r.from - 1)) {
        const Pose before = ReadPose(root, r.from - 1);
        // With moveFirst, the time from slot from-1 to the new beat minus a step; otherwise the
        // length of segment `from`.
        const double seconds = moveFirst ? song.firstBeat + double(first) * period - offset -
                                               double(beforeSteps) * kStepSeconds - kStepSeconds
                                         : fromTime - double(beforeSteps) * kStepSeconds;
        for (int p = 0; p < P; ++p) {
            const Step s = Between(before, poses[size_t(p)], height);
            // A first pose that repeats the one before or moves too fast costs 1000 rather than
            // infinity, so the search still finds a sequence.
            if (poses[size_t(p)].bits == before.bits || !feasible(s, seconds)) enter[size_t(p)] = 1000.0;
        }
    }

    // Passes of the Viterbi search; the costs that reach past a neighbour
    // (overuse, phrases, repeats) are taken from the pass before.
    const int64_t phrase = int64_t(perBar) * ((kDraftPhraseBeats + perBar - 1) / perBar);
    std::vector<double> phrasePenalty(size_t(count * P), 0.0);
    std::vector<int> chosen(static_cast<size_t>(count), -1);
    std::vector<double> cost(size_t(count * P));
    std::vector<int> back(size_t(count * P), -1);
    // The last passes keep the uses of the one before them and only settle
    // the repeats, until the choice stays.
    std::vector<int> uses(size_t(P), 0);
    for (int pass = 0; pass < kPasses + kSettlePasses; ++pass) {
        if (pass < kPasses) {
            // Uses are recounted from the last choice only during full passes; settle passes keep
            // them fixed.
            std::fill(uses.begin(), uses.end(), 0);
            for (int c : chosen)
                if (c >= 0) ++uses[size_t(c)];
        }
        const std::vector<int> previous = chosen;
        const double fair = double(count) / P;
        auto unary = [&](int i, int p) {
            // Up to 0.2 of seeded noise breaks ties the same way for the same seed; overuse beyond
            // the fair share and a repeat slot not matching its source (mirrored when asked) add
            // costs.
            double u = 0.2 * Noise(r.seed, uint64_t(i), uint64_t(p)) + phrasePenalty[size_t(i * P + p)];
            if (pass > 0) u += 0.5 * std::max(0.0, uses[size_t(p)] - fair) / std::max(1.0, fair);
            const int src = copyOf[size_t(i)];
            if (pass > 0 && src >= 0 && chosen[size_t(src)] >= 0) {
                const int want = r.mirrorRepeats && mirrorOf[size_t(chosen[size_t(src)])] >= 0
                                     ? mirrorOf[size_t(chosen[size_t(src)])]
                                     : chosen[size_t(src)];
                if (p != want) u += 20.0;
            }
            return u;
        };
        for (int p = 0; p < P; ++p) cost[size_t(p)] = unary(0, p) + enter[size_t(p)];
        for (int i = 1; i < count; ++i) {
            const double seconds = segmentSeconds(i);
            const double e =
                std::clamp(barEnergy(barOf(beat[size_t(i)])) + (energySetting - 0.5) * 0.5, 0.0, 1.0);
            // Energy picks the target motion between the 10% and the 90% quantile.
            const double target = quantile(0.1 + 0.8 * e);
            for (int q = 0; q < P; ++q) {
                double best = kInfeasible;
                int from = -1;
                for (int p = 0; p < P; ++p) {
                    // Skipping p == q means consecutive slots never hold the same pose.
                    if (p == q || !std::isfinite(cost[size_t((i - 1) * P + p)])) continue;
                    const Step& s = steps[size_t(p * P + q)];
                    if (!feasible(s, seconds)) continue;
                    const double d = (s.motion - target) / spread;
                    const double c = cost[size_t((i - 1) * P + p)] + d * d;
                    if (c < best) {
                        best = c;
                        from = p;
                    }
                }
                // An unreachable pose keeps an infinite cost and back -1.
                cost[size_t(i * P + q)] = best + (from >= 0 ? unary(i, q) : 0.0);
                back[size_t(i * P + q)] = from;
            }
        }
        int last = -1;
        for (int q = 0; q < P; ++q)
            if (std::isfinite(cost[size_t((count - 1) * P + q)]) &&
                (last < 0 || cost[size_t((count - 1) * P + q)] < cost[size_t((count - 1) * P + last)]))
                last = q;
        // No finite end means no sequence fits the limits.
        if (last < 0)
            return Refuse(why, KavTr("Draft", "速さの上限を超えずにつなげるポーズの並びがありません。"));
        for (int i = count - 1; i >= 0; --i) {
            chosen[size_t(i)] = last;
            last = back[size_t(i * P + last)];
        }
        if (pass >= kPasses && chosen == previous) break;
        // A phrase that ends on the pose it began with costs more there next time.
        for (int i = 0; i < count && pass < kPasses; ++i) {
            if ((beat[size_t(i)] - downbeat0) % phrase != 0) continue;
            int end = i;
            while (end + 1 < count && beat[size_t(end + 1)] < beat[size_t(i)] + phrase) ++end;
            if (end > i && end + 1 < count && chosen[size_t(end)] == chosen[size_t(i)])
                phrasePenalty[size_t(end * P + chosen[size_t(i)])] += 3.0;
        }
    }

    // The speeds: every slot on its beat.
    BeatFitRequest fit;
    fit.bpm = song.bpm;
    fit.firstBeat = song.firstBeat;
    fit.offset = offset;
    // With moveFirst, the fit starts at slot from-1, at an explicit start one beat before `first`,
    // with a one-beat gap.
    fit.from = moveFirst ? r.from - 1 : r.from;
    fit.to = r.to;
    if (moveFirst) {
        fit.hasStart = true;
        fit.start = song.firstBeat + double(first - 1) * period;
        fit.beats.push_back(1.0);
    }
    for (int i = 1; i < count; ++i) fit.beats.push_back(double(beat[size_t(i)] - beat[size_t(i - 1)]));
    float speeds[kSlotCount];
    // Fitted on a copy, so a refusal leaves the document's speeds untouched.
    std::memcpy(speeds, doc->Speed, sizeof speeds);
    DraftResult out;
    if (!FitSlotsToBeats(speeds, fit, &out.fit, why)) return false;

    // Nothing refused from here on: the poses, speeds and curves are written.
    std::memcpy(doc->Speed, speeds, sizeof speeds);
    out.offset = offset;
    out.fittedFrom = fit.from;
    for (int i = 0; i < count; ++i) {
        const Pose& p = poses[size_t(chosen[size_t(i)])];
        const int n = r.from + i;
        // Pastes the chosen library pose, mirrored when chosen so, into slot n.
        PastePose(CopyPose(root, PoseAt::Slot(p.library)), root, PoseAt::Slot(n), p.mirrored);
        DraftSlot d;
        d.slot = n;
        d.library = p.library;
        d.mirrored = p.mirrored;
        d.beat = song.firstBeat + double(beat[size_t(i)]) * period;
        // A strong downbeat is hit: the move lingers and arrives fast.
        // Elsewhere moves flow in and out.
        const int64_t k = beat[size_t(i)];
        // Accent: on a downbeat in a bar whose scaled energy is at least 0.5.
        const bool accent = (k - downbeat0) % perBar == 0 && barEnergy(barOf(k)) >= 0.5;
        // Only slots after fit.from get a new curve, so without moveFirst slot `from` keeps its
        // curve, and d.curve reports it.
        if (n > fit.from) curves[n] = PresetCurve(accent ? CurveKind::EaseIn : CurveKind::EaseInOut);
        d.curve = curves[n];
        if (i > 0) {
            const Step& s = steps[size_t(chosen[size_t(i - 1)] * P + chosen[size_t(i)])];
            // The highest turn rate of the chosen moves, in degrees per second over the full beat
            // gap.
            out.motionLimit = std::max(out.motionLimit, s.maxTurn / (segmentSeconds(i) + kStepSeconds));
        }
        out.filled.push_back(d);
    }
    if (result) *result = std::move(out);
    return true;
}
