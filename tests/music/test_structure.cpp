// Bars and sections: a generated waltz gets three beats a bar and its bar
// starts, a generated song of sections gets one letter for each repeated
// section, and real tracker modules get their counted tempo, beats and bar
// starts.
#include <gtest/gtest.h>

#include "module_song.h"
#include "music/beats.h"
#include "song_maker.h"

namespace {

// Chords (Hz) of a few bars of music.
const std::vector<double> kC{261.6, 329.6, 392.0}, kF{349.2, 440.0, 523.3}, kAm{220.0, 261.6, 329.6},
    kG{196.0, 246.9, 293.7}, kE{329.6, 415.3, 493.9}, kD{293.7, 370.0, 440.0};

// The share of `found` within 70 ms of some time of `truth`.
double Hits(const std::vector<double>& found, const std::vector<double>& truth) {
    size_t hits = 0;
    for (double t : found)
        for (double x : truth)
            if (std::fabs(t - x) <= 0.07) {
                ++hits;
                break;
            }
    return found.empty() ? 0 : double(hits) / double(found.size());
}

TEST(Bars, MeterAndDownbeatsOfGeneratedSongs) {
    struct Case {
        int beatsPerBar;
        double bpm, firstBeat;
    };
    for (const Case& c : {Case{3, 100, 0.4}, Case{4, 120, 0.9}, Case{3, 132, 0.0}}) {
        SCOPED_TRACE(testing::Message() << c.beatsPerBar << " beats a bar at " << c.bpm);
        BarSong p;
        p.bpm = c.bpm;
        p.firstBeat = c.firstBeat;
        p.beatsPerBar = c.beatsPerBar;
        for (int i = 0; i < 6; ++i)
            for (const auto* chord : {&kC, &kF, &kG, &kC, &kAm, &kD}) p.chords.push_back(*chord);
        const Song song = MakeBarSong(p);
        BeatAnalysis a;
        std::string error;
        ASSERT_TRUE(AnalyzeBeats(song, &a, &error)) << error;
        EXPECT_NEAR(a.bpm, c.bpm, c.bpm * 0.01);
        EXPECT_EQ(a.beatsPerBar, c.beatsPerBar);
        std::vector<double> bars;
        for (size_t i = 0; i < p.chords.size(); ++i)
            bars.push_back(p.firstBeat + double(i) * c.beatsPerBar * 60 / c.bpm);
        EXPECT_GE(a.downbeats.size() + 1, bars.size());
        EXPECT_GE(Hits(a.downbeats, bars), 0.95);
    }
}

TEST(Sections, RepeatedSectionsShareALetter) {
    // A B A B C B, eight bars each.
    const std::vector<std::vector<double>> a{kC, kF, kC, kG}, b{kAm, kD, kAm, kE}, c{kG, kG, kE, kE};
    const std::vector<const std::vector<std::vector<double>>*> plan{&a, &b, &a, &b, &c, &b};
    BarSong p;
    p.bpm = 120;
    p.firstBeat = 0.3;
    for (const auto* section : plan)
        for (int i = 0; i < 2; ++i) p.chords.insert(p.chords.end(), section->begin(), section->end());
    const Song song = MakeBarSong(p);
    BeatAnalysis r;
    std::string error;
    ASSERT_TRUE(AnalyzeBeats(song, &r, &error)) << error;
    ASSERT_FALSE(r.sections.empty());
    EXPECT_EQ(r.sections.front().start, 0.0);
    EXPECT_DOUBLE_EQ(r.sections.back().end, song.Seconds());
    for (size_t i = 1; i < r.sections.size(); ++i)
        EXPECT_DOUBLE_EQ(r.sections[i].start, r.sections[i - 1].end);
    // The label in the middle of each planned section.
    auto labelAt = [&](double t) {
        for (const MusicSection& s : r.sections)
            if (t >= s.start && t < s.end) return s.label;
        return std::string();
    };
    const double barSeconds = 4 * 60.0 / p.bpm;
    std::vector<std::string> labels;
    for (size_t k = 0; k < plan.size(); ++k)
        labels.push_back(labelAt(p.firstBeat + (8.0 * double(k) + 4) * barSeconds));
    for (size_t i = 0; i < plan.size(); ++i)
        for (size_t j = i + 1; j < plan.size(); ++j)
            EXPECT_EQ(labels[i] == labels[j], plan[i] == plan[j]) << "sections " << i << " and " << j;
    EXPECT_EQ(labels[0], "A");
}

TEST(Beats, DrumPatternBetweenTheBeatsMovesThemHalfABeat) {
    // Sixteen bars at 120 a minute (half beats of 0.25 s), first beat at 0.1 s;
    // the bass drum and the snare hit the half beats given, counted from a bar's start.
    struct Case {
        std::vector<int> kicks, snares;
        double shift;  // expected, in beats
    };
    const std::vector<Case> cases{
        {{0, 4}, {2, 6}, 0},              // on the beats
        {{1, 5}, {3, 7}, 0.5},            // on the "and"s
        {{0, 2, 4, 6}, {1, 3, 5, 7}, 0},  // a bass drum on every beat, a hit on every "and"
        {{0, 2, 4, 6}, {3, 7}, 0},        // a bass drum on every beat, the snare on two "and"s
    };
    const BeatGrid grid{120, 0.1};
    for (const Case& c : cases) {
        SongFeatures f;
        f.step = 0.01;
        const size_t frames = 3210;
        f.flux.assign(frames, 0.f), f.low.assign(frames, 0.f), f.mid.assign(frames, 0.f);
        for (int bar = 0; bar < 16; ++bar) {
            for (int h : c.kicks) f.low[size_t(std::lround((0.1 + bar * 2.0 + h * 0.25) / f.step))] = 1;
            for (int h : c.snares) f.mid[size_t(std::lround((0.1 + bar * 2.0 + h * 0.25) / f.step))] = 1;
        }
        const BeatGrid found = OnTheDrumPattern(grid, f, 32.1);
        EXPECT_DOUBLE_EQ(found.bpm, grid.bpm);
        EXPECT_NEAR(found.firstBeat, grid.firstBeat + c.shift * grid.Period(), 1e-9)
            << testing::PrintToString(c.kicks) << " " << testing::PrintToString(c.snares);
    }
}

TEST(Beats, RealModulesGiveTheirCountedTempoBeatsAndBars) {
    // ritam.s3m: the tracker follows the "and"; its drum pattern tells. The
    // tracker follows the "and" of android-commando_hiscore.mod and falls a
    // quarter beat late in AnarchyMenu1.mod; both open on their first beat.
    // heroes01.xm: near the tracker's phase a tempo 0.4 % slow fits best.
    for (const char* name : {"menu.mod", "kollaps-tron.mod", "aster2_sw.xm", "heroes03.xm", "ritam.s3m",
                             "android-commando_hiscore.mod", "AnarchyMenu1.mod", "heroes01.xm"}) {
        SCOPED_TRACE(name);
        ModuleSong m;
        ASSERT_TRUE(RenderModule(std::string(KAV_SOURCE_DIR) + "/tests/data/music/" + name, &m));
        BeatAnalysis a;
        std::string error;
        ASSERT_TRUE(AnalyzeBeats(m.song, &a, &error)) << error;
        EXPECT_NEAR(a.bpm, m.bpm, m.bpm * 0.04);
        EXPECT_GE(Hits(a.beats, m.beats), 0.9);
        EXPECT_GE(Hits(a.downbeats, m.bars), 0.8);
        EXPECT_EQ(a.beatsPerBar, 4);
    }
}

}  // namespace
