// Drafts of the demo figure to a generated song of known sections (A B A B C
// B, A loud, B quiet, C between): replayed through playback, every filled
// slot lands on its beat, holds a library pose, never the one before, turns
// no part too fast; repeats repeat, the motion follows the energy, a seed
// gives its own dance and nothing outside the range changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draft/draft.h"
#include "files/modfile.h"
#include "model/pose_tools.h"
#include "playback/anime.h"
#include "song_maker.h"
#include "tree_fixture.h"

namespace {

// Half of one 0.017 s playback frame (0.0085 s) plus a hair for rounding, so a slot counts as on
// its beat when replay puts it within half a frame of it.
constexpr double kHalfStep = 0.0085 + 1e-9;

// samples/demo.mod, owned.
struct Demo {
    _MOTIONDATA doc{};
    // Reads the sample's bytes, decodes them and commits them into a fresh document. It uses
    // EXPECT rather than ASSERT because gtest does not allow a fatal assertion inside a
    // constructor.
    Demo() {
        // Binary mode keeps the bytes unaltered for the decoder.
        std::ifstream in(KAV_SOURCE_DIR "/samples/demo.mod", std::ios::binary);
        // Reads the whole stream into one string. The extra parentheses around the first iterator
        // stop this line from parsing as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ModDecoder decoder;
        std::string why;
        EXPECT_EQ(
            ModDecode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &decoder, &why),
            ModError::None)
            << why;
        // The document must be initialised before the decoded parts are committed into it.
        GameInit(&doc);
        ModCommit(&decoder, &doc, nullptr, nullptr);
    }
    // Each Demo owns its tree, so every copy a test makes is freed on its own.
    ~Demo() { FreeTree(&doc, nullptr, nullptr); }
    // The encoded document is what the tests compare to prove a call changed nothing.
    std::string Bytes() const { return ModEncode(&doc, doc.pTop); }
};

// Every part's stored rotation and offset of slot n, as bits.
std::vector<float> SlotBits(const MOTIONOBJ* root, int n) {
    // Holds 16 matrix floats and then 3 offset floats per part, in walk order. Two slots are equal
    // only when every part matches exactly.
    std::vector<float> bits;
    // The cast lets the walk run; nothing is written through it.
    MOTIONOBJ* top = const_cast<MOTIONOBJ*>(root);
    for (MOTIONOBJ* part = top; part; part = NextInWalk(part, root)) {
        const float* m = reinterpret_cast<const float*>(&part->mSlotRot[n]);
        bits.insert(bits.end(), m, m + 16);
        const float* o = reinterpret_cast<const float*>(&part->vSlotOffset[n]);
        bits.insert(bits.end(), o, o + 3);
    }
    return bits;
}

// The frame from slot 0 at which each slot up to `to` is reached, playing
// the speeds through Anime with a figure of one part.
std::vector<int64_t> ReplayReach(const float speeds[kSlotCount], int to) {
    // Uses a throwaway one-part figure whose slot n sits at x = n, so every slot differs. Only the
    // timing taken from the speeds matters here.
    FreshDocument doc;
    MOTIONOBJ* part = AddChild(doc.root(), "p");
    for (int n = 0; n < kSlotCount; ++n) part->vSlotOffset[n] = D3DXVECTOR3(float(n), 0, 0);
    // Playback reads the global Cha, so the speeds under test are copied into it.
    std::memcpy(Cha.Speed, speeds, sizeof Cha.Speed);
    Cha.Loop = 0;
    Cha.StartNo = 0;
    // Plays slots 0 through `to` once, without looping, starting on the next Anime call.
    Cha.EndNo = to;
    Cha.StartReq = 1;
    Btflg = 3;
    // Slots whose change is never seen stay -1.
    std::vector<int64_t> reach(size_t(to + 1), -1);
    int64_t frame = 0, slot0 = -1;
    // Runs one Anime call per frame until playback has started and then stopped.
    while (Cha.StartReq == 1 || Cha.Playing == 1) {
        const int32_t before = Cha.PlayNo;
        Anime(&Cha);
        ++frame;
        // Reacts when the slot changes or playback ends. `before` is the slot just left, and its
        // frame is counted from the first change out of slot 0.
        if (Cha.Playing != 1 || Cha.PlayNo != before) {
            if (before == 0 && slot0 < 0) slot0 = frame;
            if (slot0 >= 0 && before <= to) reach[size_t(before)] = frame - slot0;
        }
        // Caps the loop so a playback that never stops cannot hang the test.
        if (frame > 50'000'000) break;
    }
    // Clears the global again so later tests do not inherit it.
    Btflg = 0;
    return reach;
}

// Pearson correlation of two equally long series. If either series is constant, the sums give 0/0
// and the result is NaN, which fails any EXPECT_GE on it.
double Pearson(const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0;
    for (size_t i = 0; i < x.size(); ++i) mx += x[i] / double(x.size()), my += y[i] / double(x.size());
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}

// Four bars a section: A loud, B quiet, C between, each its own chords.
struct Structured {
    // The section list is ABABCB, 24 bars in all, one chord and one loudness per bar.
    DraftSong song;
    Structured() {
        const char* labels = "ABABCB";
        const std::vector<std::vector<double>> chords = {{220, 277, 330}, {196, 247, 294}, {175, 220, 262}};
        BarSong p;
        // At 120 bpm a beat is 0.5 s and a four-beat bar is 2.0 s, so the downbeats fall at 0.5,
        // 2.5 and so on up to 46.5 s.
        p.bpm = 120;
        p.firstBeat = 0.5;
        for (const char* l = labels; *l; ++l)
            for (int bar = 0; bar < 4; ++bar) {
                // The label picks its chord set: A takes the first, B the second and C the third.
                p.chords.push_back(chords[size_t(*l - 'A')]);
                p.loudness.push_back(*l == 'A' ? 1.0 : *l == 'B' ? 0.2 : 0.6);
            }
        const Song s = MakeBarSong(p);
        song.bpm = p.bpm;
        song.firstBeat = p.firstBeat;
        song.beatsPerBar = 4;
        for (size_t bar = 0; bar < p.chords.size(); ++bar)
            song.downbeats.push_back(p.firstBeat + double(bar) * 2.0);
        // The energies are measured from the rendered song, not copied from the loudness values.
        song.barEnergy = BarEnergies(s, song.downbeats);
        // Section k runs from downbeat 4k to downbeat 4k+4, so section 1 (B) spans 8.5 to 16.5 s.
        // The first section starts at 0, and the last one ends at the song's length because
        // downbeat 24 does not exist.
        for (int k = 0; labels[k]; ++k)
            song.sections.push_back({k == 0 ? 0.0 : song.downbeats[size_t(k * 4)],
                                     k == 5 ? s.Seconds() : song.downbeats[size_t(k * 4 + 4)],
                                     std::string(1, labels[k])});
    }
};

// The library: the demo's stored slots.
std::vector<int> StoredSlots(const MOTIONOBJ* root) {
    // Lists, in ascending order, the slots that hold a pose, so front() and back() bound the
    // library.
    std::vector<int> slots;
    for (int n = 0; n < kSlotCount; ++n)
        if (SlotHoldsPose(root, n)) slots.push_back(n);
    return slots;
}

// One drafting run. Every field is copied straight into the DraftRequest.
struct Case {
    uint64_t seed;
    double energy;
    bool mirror, placed;
    double offset;
    bool mirrorRepeats = false;
};

TEST(Draft, FillsTheRangeOnTheBeatWithLibraryPosesThatFollowTheSong) {
    const Structured song;
    for (const Case& c :
         {Case{1, 0.5, false, false, 0}, Case{2, 0.5, true, false, 0}, Case{3, 0.8, false, true, 1.3},
          Case{4, 0.3, true, true, -0.2}, Case{5, 0.5, true, false, 0, true}}) {
        SCOPED_TRACE(c.seed);
        // `demo` is drafted into, while `before` stays untouched for comparison.
        Demo demo, before;
        const std::vector<int> library = StoredSlots(demo.doc.pTop);
        ASSERT_GE(library.size(), 3u);
        DraftRequest r;
        r.libraryFrom = library.front();
        r.libraryTo = library.back();
        // Leaves a gap of ten slots after the library and drafts at most 61 slots, clamped to the
        // last slot.
        r.from = r.libraryTo + 10;
        r.to = std::min(kSlotCount - 1, r.from + 60);
        r.seed = c.seed;
        r.energy = c.energy;
        r.mirror = c.mirror;
        r.placed = c.placed;
        r.offset = c.offset;
        r.mirrorRepeats = c.mirrorRepeats;
        TimingCurve curves[kSlotCount];
        DraftResult result;
        std::string why;
        ASSERT_TRUE(DraftDance(&demo.doc, song.song, r, curves, &result, &why)) << why;
        ASSERT_EQ(result.filled.size(), size_t(r.to - r.from + 1));
        MOTIONOBJ* root = demo.doc.pTop;

        // Outside the range every slot as it was, and the speeds before the fitted range.
        for (int n = 0; n < kSlotCount; ++n) {
            // Slots outside the drafted range must keep every part's rotation and offset.
            if (n < r.from || n > r.to) {
                EXPECT_EQ(SlotBits(root, n), SlotBits(before.doc.pTop, n)) << n;
            }
            // Speeds may change only from fittedFrom + 1 through `to`.
            if (n <= result.fittedFrom || n > r.to) {
                EXPECT_EQ(demo.doc.Speed[n], before.doc.Speed[n]) << n;
            }
        }

        // On the beat, replayed.
        const std::vector<int64_t> reach = ReplayReach(demo.doc.Speed, r.to);
        std::vector<double> seconds;
        for (const DraftSlot& s : result.filled) {
            // Each replayed frame is 0.017 s, so a slot reached after 59 frames sits at 1.003 s
            // plus the result's offset.
            const double t = double(reach[size_t(s.slot)]) * 0.017 + result.offset;
            EXPECT_NEAR(t, s.beat, kHalfStep) << s.slot;
            seconds.push_back(double(reach[size_t(s.slot)]) * 0.017);
        }
        // When the dance is not placed, its first filled slot must land on the first downbeat, 0.5
        // s.
        if (!c.placed) {
            EXPECT_NEAR(seconds[0] + result.offset, song.song.downbeats[0], kHalfStep);
        }

        // Library poses, never twice in a row, no part too fast.
        const double height = FigureHeight(root);
        for (size_t i = 0; i < result.filled.size(); ++i) {
            const DraftSlot& s = result.filled[i];
            // A fresh demo gets the recorded library pose pasted into slot 0, mirrored when the
            // draft mirrored it. The drafted slot must match that bit for bit.
            Demo mirrored;
            PastePose(CopyPose(mirrored.doc.pTop, PoseAt::Slot(s.library)), mirrored.doc.pTop,
                      PoseAt::Slot(0), s.mirrored);
            EXPECT_EQ(SlotBits(root, s.slot), SlotBits(mirrored.doc.pTop, 0)) << s.slot;
            EXPECT_TRUE(!s.mirrored || c.mirror);
            if (i == 0) continue;
            EXPECT_NE(SlotBits(root, s.slot), SlotBits(root, s.slot - 1)) << s.slot;
            double turn = 0, travel = 0;
            SlotDistance(root, s.slot - 1, s.slot, &turn, &travel, nullptr);
            // dt is the replay time between the two slots, so turn and travel become rates per
            // second.
            const double dt = seconds[i] - seconds[i - 1];
            EXPECT_LE(turn / dt, kDraftTurnLimit) << s.slot;
            EXPECT_LE(travel / dt, height) << s.slot;
        }

        // Repeats: the second A and every later B hold the poses of the first.
        auto slotAt = [&](double beat) {
            for (const DraftSlot& s : result.filled)
                if (std::fabs(s.beat - beat) < 1e-6) return s.slot;
            return -1;
        };
        int repeated = 0, same = 0;
        for (const DraftSlot& s : result.filled)
            for (size_t sec = 2; sec < song.song.sections.size(); ++sec) {
                const MusicSection& at = song.song.sections[sec];
                if (at.label == "C" || s.beat < at.start || s.beat >= at.end) continue;
                const size_t firstSec = at.label == "A" ? 0 : 1;
                const std::vector<double>& bars = song.song.downbeats;
                // Shifts back by the distance between this section's first downbeat and that of
                // the first section with the same label. For the second A this is 16.5 − 0.5 = 16
                // s, and for the last B it is 40.5 − 8.5 = 32 s.
                const int src = slotAt(s.beat - (bars[sec * 4] - bars[firstSec * 4]));
                if (src < 0) continue;
                ++repeated;
                Demo copy;
                // The source pose is pasted mirrored when the request mirrors repeats, and then
                // compared.
                PastePose(CopyPose(root, PoseAt::Slot(src)), copy.doc.pTop, PoseAt::Slot(0), c.mirrorRepeats);
                same += SlotBits(copy.doc.pTop, 0) == SlotBits(root, s.slot);
            }
        // At least 9 repeated slots must be found, and 90% of them must match.
        ASSERT_GT(repeated, 8);
        EXPECT_GE(same, 0.9 * repeated) << same << " of " << repeated;

        // Motion per bar against energy per bar, over the bars the draft covers whole.
        std::vector<double> motion, energy;
        for (size_t bar = 0; bar + 1 < song.song.downbeats.size(); ++bar) {
            const double a = song.song.downbeats[bar], b = song.song.downbeats[bar + 1];
            // Only bars wholly inside the filled beats count, so partly drafted bars do not skew
            // the correlation.
            if (a < result.filled.front().beat || b > result.filled.back().beat) continue;
            double m = 0;
            for (size_t i = 1; i < result.filled.size(); ++i)
                if (result.filled[i].beat > a - 1e-6 && result.filled[i].beat < b - 1e-6) {
                    double turn = 0, travel = 0, total = 0;
                    SlotDistance(root, result.filled[i - 1].slot, result.filled[i].slot, &turn, &travel,
                                 &total);
                    m += total;
                }
            motion.push_back(m);
            energy.push_back(song.song.barEnergy[bar]);
        }
        ASSERT_GE(motion.size(), 8u);
        const double pearson = Pearson(motion, energy);
        EXPECT_GE(pearson, 0.6);
        std::printf("seed %d: %zu slots, repeats %d of %d, pearson %.3f, fastest turn %.0f deg/s\n",
                    int(c.seed), result.filled.size(), same, repeated, pearson, result.motionLimit);
    }
}

// The motion's own beats, the frames where the figure's total speed is at a
// local minimum, fall on the music's beats.
TEST(Draft, TheMotionPausesOnTheBeats) {
    const Structured song;
    Demo demo;
    const std::vector<int> library = StoredSlots(demo.doc.pTop);
    DraftRequest r;
    r.libraryFrom = library.front();
    r.libraryTo = library.back();
    // Drafts right after the library, with the default seed and settings.
    r.from = r.libraryTo + 1;
    r.to = std::min(kSlotCount - 1, r.from + 60);
    TimingCurve curves[kSlotCount];
    DraftResult result;
    std::string why;
    ASSERT_TRUE(DraftDance(&demo.doc, song.song, r, curves, &result, &why)) << why;
    const std::vector<int64_t> reach = ReplayReach(demo.doc.Speed, r.to);
    std::vector<double> speed;  // frame by frame from slot `from`
    // Spreads each move's total distance over its frames by the rise of the timing curve in each
    // frame. With 4 frames, the curve is sampled at 0, 0.25, 0.5, 0.75 and 1.
    for (int n = r.from + 1; n <= r.to; ++n) {
        double turn = 0, travel = 0, total = 0;
        SlotDistance(demo.doc.pTop, n - 1, n, &turn, &travel, &total);
        const int64_t frames = reach[size_t(n)] - reach[size_t(n - 1)];
        for (int64_t j = 0; j < frames; ++j)
            speed.push_back(total * (CurveWeight(curves[n], float(j + 1) / float(frames)) -
                                     CurveWeight(curves[n], float(j) / float(frames))));
    }
    const double period = 60.0 / song.song.bpm;
    int minima = 0, onBeat = 0;
    for (size_t t = 1; t + 1 < speed.size(); ++t) {
        // A local minimum is a frame no faster than the one before it and slower than the one
        // after it.
        if (!(speed[t] <= speed[t - 1] && speed[t] < speed[t + 1])) continue;
        // The minimum is timed at the middle of its frame, counting frames from the replay frame
        // of slot `from`, then shifted by the offset.
        const double at = (double(reach[size_t(r.from)]) + double(t) + 0.5) * 0.017 + result.offset;
        const double beats = (at - song.song.firstBeat) / period;
        ++minima;
        // On the beat means within 0.05 s of the nearest beat. At 2.02 s this is beat 3.04, 0.02 s
        // off, so it counts.
        onBeat += std::fabs(beats - std::round(beats)) * period <= 0.05;
    }
    ASSERT_GT(minima, 20);
    EXPECT_GE(onBeat, 0.8 * minima) << onBeat << " of " << minima;
    std::printf("motion beats on music beats: %d of %d\n", onBeat, minima);
}

TEST(Draft, TheSeedDecidesTheDance) {
    const Structured song;
    // The result pointer is null here; the test compares only the document bytes and every curve's
    // text.
    auto draft = [&](uint64_t seed) {
        Demo demo;
        const std::vector<int> library = StoredSlots(demo.doc.pTop);
        DraftRequest r;
        r.libraryFrom = library.front();
        r.libraryTo = library.back();
        r.from = r.libraryTo + 1;
        r.to = r.from + 40;
        r.seed = seed;
        TimingCurve curves[kSlotCount];
        std::string why;
        EXPECT_TRUE(DraftDance(&demo.doc, song.song, r, curves, nullptr, &why)) << why;
        std::string bytes = demo.Bytes();
        for (const TimingCurve& c : curves) bytes += CurveText(c);
        return bytes;
    };
    const std::string one = draft(11);
    // The same seed must give identical bytes, and a different seed must give something else.
    EXPECT_EQ(one, draft(11));
    EXPECT_NE(one, draft(12));
}

TEST(Draft, RefusesWhatCannotBeDrafted) {
    const Structured song;
    // The int is copied out before the temporary Demo is destroyed.
    const int stored = StoredSlots(Demo().doc.pTop).back();
    struct Refusal {
        int libraryFrom, libraryTo, from, to;
        double bpm = 120, turnLimit = kDraftTurnLimit;
    };
    for (const Refusal& c : {Refusal{1, 5, 4, 20},       // overlapping
                             Refusal{1, 5, 20, 20},      // one slot
                             Refusal{1, 5, 20, 200},     // past the last slot
                             Refusal{150, 151, 20, 40},  // fewer than two poses
                             Refusal{1, 5, 20, 40, 0},   // no tempo
                             Refusal{0, stored, stored + 1, stored + 30, 120, 1e-3}}) {  // too fast
        Demo demo;
        const std::string bytes = demo.Bytes();
        DraftRequest r;
        r.libraryFrom = c.libraryFrom;
        r.libraryTo = c.libraryTo;
        r.from = c.from;
        r.to = c.to;
        r.mirror = true;
        r.turnLimit = c.turnLimit;
        DraftSong s = song.song;
        s.bpm = c.bpm;
        TimingCurve curves[kSlotCount];
        std::string why;
        EXPECT_FALSE(DraftDance(&demo.doc, s, r, curves, nullptr, &why)) << c.from;
        EXPECT_FALSE(why.empty());
        // A refusal must give a reason and leave the document's bytes untouched.
        EXPECT_EQ(demo.Bytes(), bytes);
    }
}

}  // namespace
