// The song under the timeline: where song time lies on the cells, which beats
// are drawn and how strong, and what the widget paints and repaints for it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <vector>

#include "ui/timeline.h"
#include "qt_app_environment.h"

KAV_QT_TEST_APPLICATION(false);

namespace {

constexpr double kStep = kTimelineStepMs / 1000.0;
constexpr int kRate = 44100;

// Every cell 20 steps (0.34 s) but the ones listed, which never end.
TimelineAxis Axis(std::vector<int> neverEnding = {}, double pxPerStep = 1.2, double scroll = 0.0) {
    int steps[kTimelineSlots];
    for (int& n : steps) n = 20;
    for (int k : neverEnding) steps[k] = 0;
    TimelineAxis axis;
    axis.left = 4;
    axis.pxPerStep = pxPerStep;
    axis.scroll = scroll;
    TimelineSetCells(&axis, steps);
    return axis;
}

// A silent song of `seconds` whose grid puts a beat on every 20 steps.
TimelineSong Song(double seconds, double offset, double firstBeat = 0.0) {
    TimelineSong s;
    s.serial = 1;
    s.peaks = [](double, double, int columns, std::vector<TimelinePeak>* out) { out->assign(columns, {}); };
    s.sampleRate = kRate;
    s.frames = std::llround(seconds * kRate);
    s.offset = offset;
    s.showBeats = true;
    s.bpm = 60.0 / (20 * kStep);
    s.firstBeat = firstBeat;
    return s;
}

int Column(double x) { return int(std::floor(x + 0.5)); }

TEST(TimelineSongAxis, SlotPosesFallOnSongTimeAfterTheOffset) {
    // Slot k's pose is reached at the end of cell k: 0.34 s after slot k-1's,
    // slot 0's at song time `offset`.
    for (const double offset : {0.0, 2.5, -1.7})
        for (const double scroll : {0.0, 130.0}) {
            const TimelineAxis axis = Axis({}, 1.2, scroll);
            for (int k : {0, 1, 7, 150}) {
                const double t = offset + k * 20 * kStep;
                EXPECT_EQ(Column(TimelineSongX(TimelineSongAxisOf(axis), offset, t)),
                          TimelineSlotX(axis, k + 1))
                    << "offset " << offset << " slot " << k;
                EXPECT_NEAR(
                    TimelineSongSecondsAt(TimelineSongAxisOf(axis), offset, TimelineSlotX(axis, k + 1)), t,
                    1e-9);
            }
            // Cell 0 is the time before slot 0's pose.
            EXPECT_NEAR(TimelineSongSecondsAt(TimelineSongAxisOf(axis), offset, TimelineSlotX(axis, 0)),
                        offset - 20 * kStep, 1e-9);
        }
}

TEST(TimelineSongAxis, TheSongIsDrawnWhereItSoundsAndTimeIsToScale) {
    struct Case {
        const char* what;
        std::vector<int> neverEnding;
        double seconds, offset;
        int fromSlotEdge, toSlotEdge;  // expected columns: TimelineSlotX of these
    };
    // 0.34 s a cell; slot 0's pose at the end of cell 0 (edge 1).
    const Case cases[] = {
        {"whole song inside the cells", {}, 3.4, 0.0, 1, 11},
        {"starts before the cells", {}, 3.4, 0.68, 0, 9},
        // Negative offset: the song starts at slot 2's pose.
        {"negative offset", {}, 3.4, -0.68, 3, 13},
        // A segment that never ends at slot 6: nothing from its cell on.
        {"capped cell", {6}, 3.4, 0.0, 1, 6},
        {"capped cell 0", {0}, 3.4, 0.68, 1, 9},
        {"capped before the song", {2}, 3.4, -0.68, -1, -1},
    };
    for (const Case& c : cases) {
        const TimelineAxis axis = Axis(c.neverEnding);
        TimelineSong song = Song(c.seconds, c.offset);
        int from = -100000, to = 100000;
        const bool any = TimelineSongColumns(TimelineSongAxisOf(axis), song, &from, &to);
        if (c.fromSlotEdge < 0) {
            EXPECT_FALSE(any) << c.what;
            continue;
        }
        ASSERT_TRUE(any) << c.what;
        EXPECT_EQ(from, TimelineSlotX(axis, c.fromSlotEdge)) << c.what;
        EXPECT_EQ(to, TimelineSlotX(axis, c.toSlotEdge)) << c.what;
        // Within a narrower range, and none without a song.
        int from2 = from + 5, to2 = from + 9;
        EXPECT_TRUE(TimelineSongColumns(TimelineSongAxisOf(axis), song, &from2, &to2));
        EXPECT_EQ(from2, from + 5);
        EXPECT_EQ(to2, from + 9);
        song.serial = 0;
        from2 = -100000, to2 = 100000;
        EXPECT_FALSE(TimelineSongColumns(TimelineSongAxisOf(axis), song, &from2, &to2)) << c.what;
    }
}

TEST(TimelineSongAxis, BeatsFallOnTheGridAndEveryFourthIsABar) {
    struct Case {
        const char* what;
        std::vector<int> neverEnding;
        double offset, firstBeat;
        int firstEdge;  // the edge the first beat is on
        int beats;
    };
    const Case cases[] = {
        // 3.5 s of song: beats 0..10.
        {"offset 0", {}, 0.0, 0.0, 1, 11},
        {"negative offset", {}, -0.68, 0.0, 3, 11},
        // The grid's first beat later in the song: the beats before it count
        // back from it, and it still starts a bar.
        {"late first beat", {}, 0.0, 1.36, 1, 11},
        {"capped cell", {5}, 0.0, 0.0, 1, 4},
    };
    for (const Case& c : cases) {
        const TimelineAxis axis = Axis(c.neverEnding);
        const TimelineSong song = Song(3.5, c.offset, c.firstBeat);
        std::vector<TimelineBeat> beats;
        TimelineSongBeats(TimelineSongAxisOf(axis), song, -100000, 100000, &beats);
        ASSERT_EQ(int(beats.size()), c.beats) << c.what;
        for (int i = 0; i < c.beats; ++i) {
            EXPECT_EQ(beats[i].x, TimelineSlotX(axis, c.firstEdge + i)) << c.what << " beat " << i;
            EXPECT_EQ(beats[i].bar, i % 4 == 0) << c.what << " beat " << i;
        }
    }
    // Beats before the grid's first beat count back from it.
    const TimelineAxis axis = Axis();
    std::vector<TimelineBeat> beats;
    TimelineSongBeats(TimelineSongAxisOf(axis), Song(3.4, 0.0, 0.34), -100000, 100000, &beats);
    ASSERT_GE(beats.size(), 6u);
    EXPECT_FALSE(beats[0].bar);
    EXPECT_TRUE(beats[1].bar);
    EXPECT_TRUE(beats[5].bar);
}

// The bars start on the grid's bar beat, 3 or 4 beats apart; the counts run
// over two bars and the bar numbers from the first bar beat.
TEST(TimelineSongAxis, BarsAndCountsFollowTheBarBeat) {
    struct Case {
        int beatsPerBar, barBeat;
        std::vector<bool> bars;           // beats 0..8
        std::vector<int> counts;          // the same beats
        std::vector<int64_t> barNumbers;  // the same beats
    };
    const Case cases[] = {
        {4, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 1}, {1, 1, 1, 1, 2, 2, 2, 2, 3}},
        {4, 1, {0, 1, 0, 0, 0, 1, 0, 0, 0}, {8, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 1, 1, 1, 2, 2, 2, 2}},
        {3, 2, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {5, 6, 1, 2, 3, 4, 5, 6, 1}, {0, 0, 1, 1, 1, 2, 2, 2, 3}},
        {7, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 1}, {1, 1, 1, 1, 2, 2, 2, 2, 3}},
        {0, 0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 1}, {1, 1, 1, 1, 2, 2, 2, 2, 3}},
    };
    for (const Case& c : cases) {
        TimelineSong song = Song(3.0, 0.0);
        song.beatsPerBar = c.beatsPerBar;
        song.barBeat = c.barBeat;
        std::vector<TimelineBeat> beats;
        TimelineSongBeats(TimelineSongAxisOf(Axis()), song, -100000, 100000, &beats);
        ASSERT_GE(beats.size(), 9u) << c.beatsPerBar << "/" << c.barBeat;
        for (size_t i = 0; i < 9; ++i) {
            EXPECT_EQ(beats[i].bar, c.bars[i]) << c.beatsPerBar << "/" << c.barBeat << " beat " << i;
            EXPECT_EQ(beats[i].count, c.counts[i]) << c.beatsPerBar << "/" << c.barBeat << " beat " << i;
            EXPECT_EQ(beats[i].bar1, c.barNumbers[i]) << c.beatsPerBar << "/" << c.barBeat << " beat " << i;
        }
    }
    // Crowded, the bars that are left are the bar beats.
    TimelineSong song = Song(60.0, 0.0);
    song.beatsPerBar = 3;
    song.barBeat = 1;
    std::vector<TimelineBeat> beats;
    TimelineSongBeats(TimelineSongAxisOf(Axis({}, 0.15)), song, -100000, 100000, &beats);
    ASSERT_FALSE(beats.empty());
    for (const TimelineBeat& b : beats) EXPECT_TRUE(b.bar);
    EXPECT_EQ(beats[0].x, TimelineSlotX(Axis({}, 0.15), 2));
}

// Moving by the music from a time: a beat every 0.5 s from 0.25, bars of 3 from
// beat 1 (0.75, 2.25, ...), sections at 0, 3 and 6 s, markers at 1 and 4.2 s.
TEST(TimelineSongAxis, JumpsGoToTheNextOrPreviousBeatBarSectionOrMarker) {
    TimelineSong song = Song(8.0, 0.0);
    song.bpm = 120;
    song.firstBeat = 0.25;
    song.beatsPerBar = 3;
    song.barBeat = 1;
    song.sections = {{0, 3, QStringLiteral("A")}, {3, 6, QStringLiteral("B")}, {6, 8, QStringLiteral("A")}};
    song.markers = {{1.0, QStringLiteral("a")}, {4.2, QStringLiteral("b")}};
    const double none = -1;
    struct Case {
        TimelineJump kind;
        double from;
        int dir;
        double to;  // none: NaN
    };
    const Case cases[] = {
        {TimelineJump::Beat, 0.0, 1, 0.25},    {TimelineJump::Beat, 0.25, 1, 0.75},
        {TimelineJump::Beat, 0.2505, 1, 0.75}, {TimelineJump::Beat, 0.6, -1, 0.25},
        {TimelineJump::Beat, 0.25, -1, none},  {TimelineJump::Beat, 7.9, 1, none},
        {TimelineJump::Bar, 0.0, 1, 0.75},     {TimelineJump::Bar, 0.75, 1, 2.25},
        {TimelineJump::Bar, 2.0, -1, 0.75},    {TimelineJump::Bar, 0.7, -1, none},
        {TimelineJump::Section, 0.0, 1, 3.0},  {TimelineJump::Section, 3.0, 1, 6.0},
        {TimelineJump::Section, 5.0, -1, 3.0}, {TimelineJump::Section, 6.5, 1, none},
        {TimelineJump::Marker, 0.0, 1, 1.0},   {TimelineJump::Marker, 1.0, 1, 4.2},
        {TimelineJump::Marker, 4.2, -1, 1.0},  {TimelineJump::Marker, 0.9, -1, none},
    };
    for (const Case& c : cases) {
        const double got = TimelineSongJump(song, c.from, c.kind, c.dir);
        if (c.to == none)
            EXPECT_TRUE(std::isnan(got))
                << int(c.kind) << " from " << c.from << " dir " << c.dir << ": " << got;
        else
            EXPECT_NEAR(got, c.to, 1e-9) << int(c.kind) << " from " << c.from << " dir " << c.dir;
    }
    // Without a tempo there are no beats to go to.
    song.bpm = 0;
    EXPECT_TRUE(std::isnan(TimelineSongJump(song, 1.0, TimelineJump::Beat, 1)));

    // To slots: poses every 0.34 s, song time 0 at slot 0's pose; a beat on every pose.
    const TimelineSong beats = Song(20.0, 0.0);
    struct SlotCase {
        TimelineJump kind;
        int from, dir, to;
    };
    TimelineSong marked = beats;
    marked.markers = {{1.0, QStringLiteral("m")}};  // between slots 2 (0.68) and 3 (1.02)
    const SlotCase slotCases[] = {{TimelineJump::Beat, 2, 1, 3},   {TimelineJump::Beat, 2, -1, 1},
                                  {TimelineJump::Bar, 1, 1, 4},    {TimelineJump::Bar, 4, -1, 0},
                                  {TimelineJump::Marker, 0, 1, 3}, {TimelineJump::Marker, 5, -1, 2},
                                  {TimelineJump::Marker, 3, 1, -1}};
    for (const SlotCase& c : slotCases)
        EXPECT_EQ(TimelineJumpSlot(Axis(), marked, c.from, c.kind, c.dir), c.to)
            << int(c.kind) << " from " << c.from << " dir " << c.dir;
    // A pose where time is not to scale goes nowhere.
    EXPECT_EQ(TimelineJumpSlot(Axis({3}), marked, 4, TimelineJump::Beat, 1), -1);
}

TEST(TimelineSongAxis, CrowdedBeatsKeepTheBarsOrGo) {
    struct Case {
        double pxPerStep;
        bool beats, bars;
    };
    // A beat every 20 steps: 24 px at 1.2 px a step.
    const Case cases[] = {{1.2, true, true}, {0.15, false, true}, {0.04, false, false}};
    for (const Case& c : cases) {
        std::vector<TimelineBeat> beats;
        TimelineSongBeats(TimelineSongAxisOf(Axis({}, c.pxPerStep)), Song(30.0, 0.0), -100000, 100000,
                          &beats);
        bool anyBeat = false, anyBar = false;
        for (const TimelineBeat& b : beats) (b.bar ? anyBar : anyBeat) = true;
        EXPECT_EQ(anyBeat, c.beats) << c.pxPerStep;
        EXPECT_EQ(anyBar, c.bars) << c.pxPerStep;
    }
    // Hidden, or no tempo: none.
    for (const double bpm : {0.0, 10.0, std::nan("")}) {
        TimelineSong song = Song(30.0, 0.0);
        song.bpm = bpm;
        std::vector<TimelineBeat> beats;
        TimelineSongBeats(TimelineSongAxisOf(Axis()), song, -100000, 100000, &beats);
        EXPECT_TRUE(beats.empty()) << bpm;
    }
    TimelineSong hidden = Song(30.0, 0.0);
    hidden.showBeats = false;
    std::vector<TimelineBeat> beats;
    TimelineSongBeats(TimelineSongAxisOf(Axis()), hidden, -100000, 100000, &beats);
    EXPECT_TRUE(beats.empty());
}

// The time cursor's arithmetic: Shift snaps it to the nearest beat inside the
// song, and its slot is the one whose pose is at it or the nearest before it.
TEST(TimelineSongAxis, TheCursorSnapsToTheNearestBeatAndFindsTheSlotAtOrBeforeIt) {
    const TimelineSong song = Song(3.0, 0.0, 0.1);  // beats at 0.1, 0.44, ... 2.82
    struct Snap {
        double at, beat;
    };
    for (const Snap& c : std::initializer_list<Snap>{
             {0.0, 0.1}, {0.26, 0.1}, {0.28, 0.44}, {1.5, 1.46}, {2.95, 2.82}, {40.0, 2.82}, {-3.0, 0.1}})
        EXPECT_NEAR(TimelineSongNearestBeat(song, c.at), c.beat, 1e-9) << c.at;
    TimelineSong bare = song;
    bare.showBeats = false;
    EXPECT_EQ(TimelineSongNearestBeat(bare, 1.5), 1.5);

    // Poses every 0.34 s, slot 0's at song time 0.5; a never-ending segment at slot 6.
    const TimelineSong offset = Song(20.0, 0.5);
    struct Slot {
        double at;
        int slot;
    };
    for (const Slot& c : std::initializer_list<Slot>{
             {0.5, 0}, {0.0, 0}, {0.84, 1}, {0.8395, 1}, {1.17, 1}, {1.18, 2}, {2.2, 5}, {9.0, 5}})
        EXPECT_EQ(TimelineSlotAtSeconds(Axis({6}), offset, c.at), c.slot) << c.at;
    TimelineSong none = offset;
    none.serial = 0;
    EXPECT_EQ(TimelineSlotAtSeconds(Axis(), none, 1.0), -1);
}

// The widget, offscreen.
class TimelineSongWidget : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = new QWidget;
        tl_ = CreateTimeline(window_, 1200, 0, 0, 800, 100, {});
        Show();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }
    void TearDown() override { delete window_; }

    // Hands the state over and lays the timeline out as the editor does.
    void Show() {
        TimelineSetState(tl_, state_);
        tl_->setGeometry(0, 0, 800, TimelineHeight(tl_));
        window_->resize(800, TimelineHeight(tl_));
    }
    QImage Picture() { return tl_->grab().toImage(); }
    // The first row of the band: under the key row.
    int BandTop() { return TimelineSlotRect(tl_, 0).bottom() + 1; }

    QWidget* window_ = nullptr;
    HWND tl_ = nullptr;
    TimelineState state_;
};

TEST_F(TimelineSongWidget, TheBandIsThereOnlyWithASong) {
    const int without = TimelineHeight(tl_);
    const int keys = TimelineSlotRect(tl_, 0).height();
    state_.song = Song(10.0, 0.0);
    Show();
    EXPECT_EQ(TimelineHeight(tl_), without + kTimelineSongBand);
    EXPECT_EQ(TimelineSlotRect(tl_, 0).height(), keys);  // the key row keeps its height
    state_.song.serial = 0;
    Show();
    EXPECT_EQ(TimelineHeight(tl_), without);
    EXPECT_EQ(TimelineSlotRect(tl_, 0).height(), keys);
}

TEST_F(TimelineSongWidget, AnUnchangedSongRepaintsNothingAndAsksForNoPeaks) {
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    int asked = 0;
    auto source = [&asked](double, double, int columns, std::vector<TimelinePeak>* out) {
        ++asked;
        out->assign(columns, {});
    };
    state_.song = Song(10.0, 0.0);
    state_.song.peaks = source;
    Show();
    QTest::qWait(50);
    ASSERT_GT(asked, 0);
    tl_->installEventFilter(&counter);
    asked = 0;
    // The editor makes a new state each frame, with a new source object.
    TimelineState again = state_;
    again.song.peaks = source;
    TimelineSetState(tl_, again);
    QTest::qWait(50);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(asked, 0);
    // What the user sees change: the offset, the grid, beats shown, a new song.
    for (auto change :
         {+[](TimelineSong* s) { s->offset += 0.1; }, +[](TimelineSong* s) { s->bpm += 1; },
          +[](TimelineSong* s) { s->firstBeat += 0.01; },
          +[](TimelineSong* s) { s->showBeats = !s->showBeats; }, +[](TimelineSong* s) { ++s->serial; },
          +[](TimelineSong* s) { s->notice = QStringLiteral("?"); },
          +[](TimelineSong* s) { s->barBeat += 1; }, +[](TimelineSong* s) { s->beatsPerBar = 3; },
          +[](TimelineSong* s) {
              s->sections.push_back({0, 1, QStringLiteral("A")});
          },
          +[](TimelineSong* s) {
              s->markers.push_back({1, QStringLiteral("m")});
          }}) {
        counter.paints = 0;
        change(&state_.song);
        TimelineSetState(tl_, state_);
        for (int i = 0; i < 100 && counter.paints == 0; ++i) QTest::qWait(10);
        EXPECT_GT(counter.paints, 0);
    }
    tl_->removeEventFilter(&counter);
}

TEST_F(TimelineSongWidget, BeatLinesAreDrawnOnTheirBeatsBarsStronger) {
    state_.song = Song(10.0, -0.34);  // song time 0 at slot 1's pose (edge 2)
    Show();
    const QImage img = Picture();
    const int y = BandTop() + 4;  // over the band, clear of the (silent) waveform
    const QRgb bar = img.pixel(TimelineSlotX(Axis(), 2), y);
    const QRgb beat = img.pixel(TimelineSlotX(Axis(), 3), y);
    const QRgb none = img.pixel(TimelineSlotX(Axis(), 3) + 5, y);
    EXPECT_NE(bar, beat);
    EXPECT_NE(beat, none);
    EXPECT_NE(bar, none);
    for (int edge = 2; edge < 30; ++edge) {
        const int x = TimelineSlotX(Axis(), edge);
        EXPECT_EQ(img.pixel(x, y), (edge - 2) % 4 == 0 ? bar : beat) << "edge " << edge;
        EXPECT_EQ(img.pixel(x + 3, y), none) << "edge " << edge;
        EXPECT_EQ(img.pixel(x - 3, y), none) << "edge " << edge;
    }
    // Before the song starts: no beat.
    EXPECT_EQ(img.pixel(TimelineSlotX(Axis(), 1), y), img.pixel(TimelineSlotX(Axis(), 1) + 3, y));
    // Across the key row as well.
    const QRect cell = TimelineSlotRect(tl_, 6);
    EXPECT_EQ(img.pixel(TimelineSlotX(Axis(), 6), cell.top() + 2), bar);
}

TEST_F(TimelineSongWidget, ANoticeStandsOverTheBandsLeftEndOnItsOwnBacking) {
    state_.song = Song(10.0, -0.34);
    Show();
    const int y = BandTop() + kTimelineSongBand / 2;
    const QColor backing = tl_->palette().color(QPalette::ToolTipBase);
    EXPECT_NE(Picture().pixel(4, y), backing.rgb());
    state_.song.notice = QStringLiteral("tempo?");
    Show();
    QImage img = Picture();
    EXPECT_EQ(img.pixel(4, y), backing.rgb());
    // Its text is drawn on it.
    bool anyText = false;
    for (int x = 6; x < 40; ++x) anyText |= img.pixel(x, y) != backing.rgb();
    EXPECT_TRUE(anyText);
    state_.song.notice.clear();
    Show();
    EXPECT_NE(Picture().pixel(4, y), backing.rgb());
}

TEST_F(TimelineSongWidget, BarNumbersAndCountsAreWrittenInTheBand) {
    state_.song = Song(10.0, -0.34);  // bar 1 on edge 2, a beat every 24 px
    state_.song.beatsPerBar = 4;
    state_.song.showBeats = false;
    Show();
    const QImage plain = Picture();
    state_.song.showBeats = true;
    Show();
    const QImage img = Picture();
    const int top = BandTop(), lineH = QFontMetrics(tl_->font()).height();
    // Pixels between a beat line and the next that differ from the plain band.
    auto written = [&](int edge, int y0, int y1) {
        const int x0 = TimelineSlotX(Axis(), edge) + 1, x1 = TimelineSlotX(Axis(), edge + 1) - 1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (img.pixel(x, y) != plain.pixel(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(written(2, top + 1, top + 1 + lineH));   // "1": a bar's number
    EXPECT_FALSE(written(3, top + 1, top + 1 + lineH));  // no number after other beats
    const int bandBottom = top + kTimelineSongBand - 1;
    for (int edge = 2; edge < 12; ++edge) EXPECT_TRUE(written(edge, bandBottom - lineH, bandBottom)) << edge;
}

TEST_F(TimelineSongWidget, SectionsAreTintedByTheirLetterAndNamedAtTheirStart) {
    state_.song = Song(10.0, -0.34);
    state_.song.showBeats = false;
    Show();
    const QImage plain = Picture();
    // Song seconds 0.34 a cell: each section four cells.
    state_.song.sections = {{0.0, 1.36, QStringLiteral("A")},
                            {1.36, 2.72, QStringLiteral("B")},
                            {2.72, 4.08, QStringLiteral("A")}};
    Show();
    const QImage img = Picture();
    const TimelineSongAxis axis = TimelineSongAxisOf(Axis());
    auto x = [&](double t) { return int(std::floor(TimelineSongX(axis, -0.34, t) + 0.5)); };
    const int top = BandTop(), y = top + 2;  // above the waveform, below the band's edge
    const QRgb a1 = img.pixel(x(1.0), y), b = img.pixel(x(2.4), y), a2 = img.pixel(x(3.7), y);
    EXPECT_NE(a1, plain.pixel(x(1.0), y));
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, b);
    // The letter's chip in its colour at each start.
    const int mid = top + kTimelineSongBand / 2;
    for (const auto& [t, label] : {std::pair{0.0, "A"}, std::pair{1.36, "B"}, std::pair{2.72, "A"}})
        EXPECT_EQ(QColor(img.pixel(x(t) + 2, mid)), TimelineSectionColor(QString::fromLatin1(label))) << t;
    // None before the song.
    EXPECT_EQ(img.pixel(x(0.0) - 10, y), plain.pixel(x(0.0) - 10, y));
}

TEST_F(TimelineSongWidget, MarkersAreFlagsOnTheRulerAtTheirTime) {
    state_.song = Song(10.0, -0.34);
    state_.song.markers = {{1.0, QStringLiteral("サビ")}, {3.0, QStringLiteral("cue")}};
    Show();
    const QImage img = Picture();
    const TimelineSongAxis axis = TimelineSongAxisOf(Axis());
    const QFontMetrics fm(tl_->font());
    for (int i = 0; i < 2; ++i) {
        const double t = state_.song.markers[size_t(i)].time;
        const int x = int(std::floor(TimelineSongX(axis, -0.34, t) + 0.5));
        const QRgb flag = img.pixel(x + 1, 1);
        EXPECT_EQ(QColor(flag), QColor(0xC0, 0x30, 0x90)) << i;
        EXPECT_EQ(img.pixel(x, fm.height() + 3), flag) << i;  // the pole below the pennant
        EXPECT_NE(img.pixel(x - 2, 1), flag) << i;
        EXPECT_EQ(TimelineSongMarkerAt(axis, state_.song, fm, 0, x + 4), i);
        EXPECT_EQ(TimelineSongMarkerAt(axis, state_.song, fm, 0, x - 10), -1);
    }
}

TEST_F(TimelineSongWidget, MarkersAreAddedRenamedAndRemovedThroughTheHooks) {
    std::vector<std::string> log;
    TimelineHooks hooks;
    hooks.addMarker = [&] { log.push_back("add"); };
    hooks.renameMarker = [&](int i) { log.push_back("rename " + std::to_string(i)); };
    hooks.removeMarker = [&](int i) { log.push_back("remove " + std::to_string(i)); };
    hooks.slotClicked = [&](int slot) { log.push_back("slot " + std::to_string(slot)); };
    delete tl_;
    tl_ = CreateTimeline(window_, 1201, 0, 0, 800, 100, hooks);
    state_.song = Song(10.0, -0.34);
    state_.song.markers = {{1.0, QStringLiteral("a")}, {3.0, QStringLiteral("b")}};
    Show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    tl_->setFocus();
    const TimelineSongAxis axis = TimelineSongAxisOf(Axis());
    auto flag = [&](double t) { return QPoint(int(std::floor(TimelineSongX(axis, -0.34, t) + 0.5)) + 3, 3); };
    QTest::keyClick(tl_, Qt::Key_M);
    QTest::keyClick(tl_, Qt::Key_Delete);  // no flag picked: nothing
    QTest::mouseClick(tl_, Qt::LeftButton, {}, flag(3.0));
    QTest::keyClick(tl_, Qt::Key_Delete);
    QTest::mouseDClick(tl_, Qt::LeftButton, {}, flag(1.0));
    // A click on the ruler beside the flags picks a slot as before, and no flag.
    QTest::mouseClick(tl_, Qt::LeftButton, {}, QPoint(TimelineSlotX(Axis(), 7) + 5, 3));
    QTest::keyClick(tl_, Qt::Key_Delete);
    EXPECT_EQ(log, (std::vector<std::string>{"add", "remove 1", "rename 0", "slot 7"}));
    // Moving by the music from slot 1's pose (song time 0: a beat, the first bar).
    log.clear();
    state_.current = 1;
    Show();
    QTest::keyClick(tl_, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(tl_, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(tl_, Qt::Key_Right, Qt::AltModifier);
    QTest::keyClick(tl_, Qt::Key_Left, Qt::AltModifier);  // none before
    EXPECT_EQ(log, (std::vector<std::string>{"slot 2", "slot 5", "slot 4"}));
}

// The ruler's "1秒" stands where a beat at 1.0 s of a song played from slot
// 0's pose is drawn: one time axis for both, 0 at slot 0's pose.
TEST_F(TimelineSongWidget, TheRulersSecondsAreTheSongsSeconds) {
    state_.song = Song(10.0, 0.0, 1.0);
    state_.song.bpm = 20.0;  // beats at 1, 4, 7 s: the first one drawn is at 1.0 s
    Show();
    const QImage img = Picture();

    const int y = BandTop() + 4;
    const int songStart = TimelineSlotX(Axis(), 1);
    const QRgb none = img.pixel(songStart + 3, y);
    int beatX = -1;
    for (int x = songStart; x < img.width() && beatX < 0; ++x)
        if (img.pixel(x, y) != none) beatX = x;
    ASSERT_GE(beatX, 0);

    // The ruler sits above the slot numbers; its major ticks reach 6 pixels
    // up from its foot, its labels stand right of them.
    const QFontMetrics fm(tl_->font());
    const int rulerBottom = TimelineSlotRect(tl_, 0).top() - fm.height() - 1;
    const QColor tick = tl_->palette().color(QPalette::WindowText);
    QStaticText label(QStringLiteral("1秒"));
    label.setTextFormat(Qt::PlainText);
    label.prepare(QTransform(), tl_->font());
    const QSize size = label.size().toSize();
    QImage wanted(size, img.format());
    wanted.fill(tl_->palette().color(QPalette::Window));
    {
        QPainter p(&wanted);
        p.setFont(tl_->font());
        p.setPen(tick);
        p.drawStaticText(0, 0, label);
    }
    std::vector<int> ticks, oneSecond;
    for (int x = 0; x + 2 + size.width() <= img.width(); ++x) {
        if (QColor(img.pixel(x, rulerBottom - 5)) != tick) continue;
        ticks.push_back(x);
        if (img.copy(x + 2, 1, size.width(), size.height()) == wanted) oneSecond.push_back(x);
    }
    ASSERT_GE(ticks.size(), 3u);
    ASSERT_EQ(oneSecond.size(), 1u) << "ticks from " << ticks.front();
    EXPECT_EQ(oneSecond[0], beatX);
}

// A song loud only between 1.0 and 1.5 s of song.
void LoudStretch(double from, double to, int columns, std::vector<TimelinePeak>* out) {
    out->assign(columns, {});
    const double each = (to - from) / columns;
    for (int c = 0; c < columns; ++c) {
        const double a = from + c * each, b = a + each;
        if (b > 1.0 * kRate && a < 1.5 * kRate) (*out)[c] = {-30000, 30000};
    }
}

TEST_F(TimelineSongWidget, TheWaveformSitsOnItsSongTimeUnderTheKeyMarks) {
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7}) state_.stored[k] = true;
    Show();
    const QImage before = Picture();
    state_.song = Song(10.0, -0.2);
    state_.song.peaks = LoudStretch;
    state_.song.showBeats = false;
    Show();
    const QImage img = Picture();
    // Key marks and cells look as they did without the song.
    for (int k = 0; k < 10; ++k) {
        const QRect r = TimelineSlotRect(tl_, k);
        EXPECT_EQ(img.pixel(r.center()), before.pixel(r.center())) << "slot " << k;
        // (The focus frame runs along the bottom without the band.)
        EXPECT_EQ(img.pixel(r.left() + 2, r.bottom() - 1), before.pixel(r.left() + 2, r.bottom() - 1))
            << "slot " << k;
    }
    // Loud from song time 1.0 to 1.5 s: high in the band there, and only there.
    const TimelineAxis axis = Axis();
    const int x0 = Column(TimelineSongX(TimelineSongAxisOf(axis), -0.2, 1.0)),
              x1 = Column(TimelineSongX(TimelineSongAxisOf(axis), -0.2, 1.5));
    const int high = BandTop() + 6;
    const QRgb quiet = img.pixel(x0 - 20, high);
    EXPECT_NE(img.pixel((x0 + x1) / 2, high), quiet);
    for (int x = x0 - 20; x < x1 + 20; ++x) {
        if (x >= x0 - 1 && x <= x1) continue;  // a column over the edge may hold either
        EXPECT_EQ(img.pixel(x, high) == quiet, true) << "x " << x << " loud from " << x0 << " to " << x1;
    }
    for (int x = x0 + 1; x < x1 - 1; ++x) EXPECT_NE(img.pixel(x, high), quiet) << "x " << x;
}

TEST_F(TimelineSongWidget, NothingIsDrawnBeyondACappedCell) {
    state_.commonSpeed = false;
    for (int k = 0; k < kTimelineSlots; ++k) state_.speed[k] = k == 8 ? 0.0f : 0.05f;
    state_.song = Song(60.0, 0.0);
    state_.song.peaks = [](double, double, int columns, std::vector<TimelinePeak>* out) {
        out->assign(columns, TimelinePeak{-30000, 30000});
    };
    Show();
    const QImage img = Picture();
    const int high = BandTop() + 6;
    const QRect capped = TimelineSlotRect(tl_, 8);
    const QRgb loud = img.pixel(TimelineSlotRect(tl_, 4).center().x() + 3, high);
    const QRgb empty = img.pixel(capped.center().x(), high);
    EXPECT_NE(loud, empty);
    // From the capped cell on: neither waveform nor beats.
    for (int x = capped.left(); x < tl_->width() - 2; ++x) ASSERT_EQ(img.pixel(x, high), empty) << "x " << x;
    EXPECT_EQ(img.pixel(capped.left() - 2, high), loud);
}

// What the cursor hooks heard.
struct CursorEvent {
    char what;  // 'd' dragged, 'e' drag ended, 'p' placed, 's' slot clicked
    double at;
    int slot;
};

TimelineHooks CursorHooks(std::vector<CursorEvent>* log) {
    TimelineHooks hooks;
    hooks.cursorDragged = [log](double t) { log->push_back({'d', t, -1}); };
    hooks.cursorDragEnded = [log] { log->push_back({'e', 0, -1}); };
    hooks.cursorPlaced = [log](double t, int slot) { log->push_back({'p', t, slot}); };
    hooks.slotClicked = [log](int slot) { log->push_back({'s', 0, slot}); };
    return hooks;
}

// Pressing and dragging on the ruler or the waveform moves the time cursor,
// Shift holding it on beats; the release places it with the slot at or before
// it. A press on the key row still picks a slot.
TEST_F(TimelineSongWidget, TheTimeCursorIsDraggedOnTheRulerAndTheWaveform) {
    std::vector<CursorEvent> log;
    delete tl_;
    tl_ = CreateTimeline(window_, 1202, 0, 0, 800, 100, CursorHooks(&log));
    state_.song = Song(10.0, -0.34);  // slot k's pose at song time 0.34 (k - 1), a beat on each
    Show();
    const TimelineSongAxis axis = TimelineSongAxisOf(Axis());
    auto x = [&](double t) { return Column(TimelineSongX(axis, -0.34, t)); };
    const int ruler = 3, wave = BandTop() + 5, keys = TimelineSlotRect(tl_, 0).center().y();
    const double none = std::nan("");
    struct Case {
        int y;
        double from, to;
        bool shift;
        double placed;  // NaN: the press picks a slot
        int slot;
    };
    const Case cases[] = {
        {ruler, 1.1, 1.5, false, 1.5, 5},
        {wave, 2.0, 2.45, true, 2.38, 8},    // the beat nearest 2.45
        {wave, 0.5, -5.0, false, -0.68, 0},  // held at the start of the cells
        {keys, 1.1, 1.1, false, none, 5},    // the cell ending at slot 5's pose
    };
    for (const Case& c : cases) {
        log.clear();
        const Qt::KeyboardModifiers mods = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::mousePress(tl_, Qt::LeftButton, mods, QPoint(x(c.from), c.y));
        const QPointF to(x(c.to), c.y);
        QMouseEvent move(QEvent::MouseMove, to, tl_->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(tl_, &move);
        QTest::mouseRelease(tl_, Qt::LeftButton, mods, QPoint(x(c.to), c.y));
        if (std::isnan(c.placed)) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].what, 's');
            EXPECT_EQ(log[0].slot, c.slot);
            continue;
        }
        ASSERT_EQ(log.size(), 4u) << c.from;
        EXPECT_EQ(log[0].what, 'd');
        EXPECT_NEAR(log[0].at, c.shift ? TimelineSongNearestBeat(state_.song, c.from) : c.from, 0.01);
        EXPECT_EQ(log[1].what, 'd');
        EXPECT_EQ(log[2].what, 'e');
        EXPECT_EQ(log[3].what, 'p');
        EXPECT_NEAR(log[3].at, c.placed, c.shift ? 1e-9 : 0.01) << c.from;
        EXPECT_EQ(log[3].slot, c.slot) << c.from;
    }
    // A drag forgotten (the document went) ends without placing the cursor.
    log.clear();
    QTest::mousePress(tl_, Qt::LeftButton, {}, QPoint(x(1.0), wave));
    TimelineEndDrag(tl_);
    QTest::mouseRelease(tl_, Qt::LeftButton, {}, QPoint(x(1.0), wave));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].what, 'e');
    // Without a song a press on the ruler picks the slot under it, as it always did.
    state_.song.serial = 0;
    Show();
    log.clear();
    QTest::mouseClick(tl_, Qt::LeftButton, {}, QPoint(x(1.1), ruler));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].what, 's');
    EXPECT_EQ(log[0].slot, 5);
}

// The keys of moving by the music take the cursor from where it stands to
// the next or previous beat, bar or marker; the slot follows it.
TEST_F(TimelineSongWidget, TheKeysMoveTheTimeCursorByTheMusic) {
    std::vector<CursorEvent> log;
    delete tl_;
    tl_ = CreateTimeline(window_, 1203, 0, 0, 800, 100, CursorHooks(&log));
    state_.song = Song(10.0, -0.34);  // poses and beats every 0.34 s from slot 1's at 0
    state_.song.markers = {{1.5, QStringLiteral("a")}};
    state_.current = 3;
    state_.cursor = 1.0;  // between slot 3's pose (0.68) and slot 4's (1.02)
    Show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    tl_->setFocus();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        double to;  // NaN: nowhere to go
        int slot;
    };
    const Case cases[] = {
        {Qt::Key_Right, Qt::ShiftModifier, 1.02, 4},       {Qt::Key_Left, Qt::ShiftModifier, 0.68, 3},
        {Qt::Key_Right, Qt::ControlModifier, 1.36, 5},     {Qt::Key_Right, Qt::AltModifier, 1.5, 5},
        {Qt::Key_Left, Qt::AltModifier, std::nan(""), -1},
    };
    for (const Case& c : cases) {
        log.clear();
        QTest::keyClick(tl_, c.key, c.mods);
        if (std::isnan(c.to)) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u) << c.to;
        EXPECT_EQ(log[0].what, 'p');
        EXPECT_NEAR(log[0].at, c.to, 1e-9);
        EXPECT_EQ(log[0].slot, c.slot) << c.to;
    }
    // Without a cursor placed it stands at the current slot's pose.
    state_.cursor = std::nan("");
    Show();
    log.clear();
    QTest::keyClick(tl_, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NEAR(log[0].at, 1.02, 1e-9);
}

// The cursor is a line across the ruler and the waveform at its time, and
// follows the pointer while dragged.
TEST_F(TimelineSongWidget, TheTimeCursorIsALineAtItsTime) {
    std::vector<CursorEvent> log;
    delete tl_;
    tl_ = CreateTimeline(window_, 1204, 0, 0, 800, 100, CursorHooks(&log));
    state_.song = Song(10.0, -0.34);
    state_.song.showBeats = false;
    state_.cursor = 2.0;
    Show();
    const TimelineSongAxis axis = TimelineSongAxisOf(Axis());
    auto x = [&](double t) { return Column(TimelineSongX(axis, -0.34, t)); };
    auto green = [](QRgb c) { return qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 40; };
    const int ruler = 3, wave = BandTop() + 5;
    QImage img = Picture();
    for (int y : {ruler, wave}) {
        EXPECT_TRUE(green(img.pixel(x(2.0), y))) << y;
        EXPECT_FALSE(green(img.pixel(x(2.0) - 3, y))) << y;
        EXPECT_FALSE(green(img.pixel(x(3.0), y))) << y;
    }
    QTest::mousePress(tl_, Qt::LeftButton, {}, QPoint(x(3.0), wave));
    img = Picture();
    EXPECT_TRUE(green(img.pixel(x(3.0), wave)));
    EXPECT_FALSE(green(img.pixel(x(2.0), wave)));
    QTest::mouseRelease(tl_, Qt::LeftButton, {}, QPoint(x(3.0), wave));
    // Without a song there is no cursor.
    state_.song.serial = 0;
    Show();
    img = Picture();
    EXPECT_FALSE(green(img.pixel(x(2.0), ruler)));
}

}  // namespace
