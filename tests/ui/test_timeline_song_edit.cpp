// Correcting bars and sections on the timeline: which beat line, bar line
// and section edge a position is near, a right-click's entries on the ruler
// and the song's band, and a section's edge dragged along the band, each
// heard through the hooks.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <string>
#include <vector>

#include "menu_answer.h"
#include "qt_app_environment.h"
#include "ui/timeline.h"

KAV_QT_TEST_APPLICATION(true);

namespace {

constexpr double kStep = kTimelineStepMs / 1000.0;
constexpr double kBeat = 20 * kStep;  // 0.34 s: a beat every cell
constexpr double kBar = 4 * kBeat;

// Every cell 20 steps, 1.2 px a step: 24 px a beat; cell `neverEnding` (if
// any) never ends, and time is not to scale from there on.
TimelineAxis Axis(int neverEnding = -1) {
    int steps[kTimelineSlots];
    for (int& n : steps) n = 20;
    if (neverEnding >= 0) steps[neverEnding] = 0;
    TimelineAxis axis;
    axis.left = 4;
    TimelineSetCells(&axis, steps);
    return axis;
}

// A silent song of 10 s, sounding from slot 0's pose, a beat every cell,
// bars of 4 from beat 0 and three sections of two bars, two bars and the rest.
TimelineSong Song() {
    TimelineSong s;
    s.serial = 1;
    s.peaks = [](double, double, int columns, std::vector<TimelinePeak>* out) { out->assign(columns, {}); };
    s.sampleRate = 44100;
    s.frames = 10 * 44100;
    s.showBeats = true;
    s.bpm = 60.0 / kBeat;
    s.beatsPerBar = 4;
    s.sections = {{0, 2 * kBar, QStringLiteral("A")},
                  {2 * kBar, 4 * kBar, QStringLiteral("B")},
                  {4 * kBar, 10, QStringLiteral("A")}};
    return s;
}

int X(double seconds) { return int(std::floor(TimelineSongX(TimelineSongAxisOf(Axis()), 0, seconds) + 0.5)); }

TEST(TimelineSongEdit, PositionsFindTheirBeatBarAndSectionEdge) {
    const TimelineSongAxis axis = TimelineSongAxisOf(Axis());
    const TimelineSong song = Song();
    const struct {
        int x;
        double beat;  // NaN: none within 4 px
        int edge;     // the section whose edge is within 3 px, or -1
        bool end;
        int section;  // the section under x
    } cases[] = {
        {X(3 * kBeat), 3 * kBeat, -1, false, 0},
        {X(3 * kBeat) + 4, 3 * kBeat, -1, false, 0},
        {X(3 * kBeat) - 5, std::nan(""), -1, false, 0},
        {X(2 * kBar) - 2, 8 * kBeat, 1, false, 0},  // a shared edge is the later one's start
        {X(2 * kBar) + 3, 8 * kBeat, 1, false, 1},
        {X(10) - 1, std::nan(""), 2, true, 2},  // the song's end: no beat after 9.86 s
        {X(0), 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        const double beat = TimelineBeatNear(axis, song, c.x, 4);
        if (std::isnan(c.beat))
            EXPECT_TRUE(std::isnan(beat)) << c.x << ": " << beat;
        else
            EXPECT_NEAR(beat, c.beat, 1e-9) << c.x;
        int index = -1;
        bool end = false;
        EXPECT_EQ(TimelineSectionEdgeAt(axis, song, c.x, 3, &index, &end), c.edge >= 0) << c.x;
        if (c.edge >= 0) {
            EXPECT_EQ(index, c.edge) << c.x;
            EXPECT_EQ(end, c.end) << c.x;
        }
        EXPECT_EQ(TimelineSectionAt(axis, song, c.x), c.section) << c.x;
    }
    // Bars are numbered from the bar beat, as the ruler numbers them.
    TimelineSong shifted = song;
    shifted.barBeat = 1;
    const struct {
        const TimelineSong& song;
        double seconds, time;
        int64_t number;
    } bars[] = {
        {song, 1.2, kBar, 2}, {song, 0.6, 0, 1}, {shifted, 0.1, kBeat, 1}, {shifted, 1.9, kBar + kBeat, 2}};
    for (const auto& b : bars) {
        double time = 0;
        int64_t number = 0;
        ASSERT_TRUE(TimelineBarNear(b.song, b.seconds, &time, &number)) << b.seconds;
        EXPECT_NEAR(time, b.time, 1e-9) << b.seconds;
        EXPECT_EQ(number, b.number) << b.seconds;
    }
    // Beats too crowded to tell apart, or none at all: no beat to pick.
    TimelineSongAxis far = axis;
    far.pxPerStep = 0.1;
    EXPECT_TRUE(std::isnan(TimelineBeatNear(far, song, 4, 4)));
    TimelineSong hidden = song;
    hidden.showBeats = false;
    EXPECT_TRUE(std::isnan(TimelineBeatNear(axis, hidden, X(3 * kBeat), 4)));
    // Beyond a cell that never ends there is no song time: no section, no edge.
    const TimelineAxis capped = Axis(8);
    const int beyond = TimelineSlotX(capped, 9) + 5;
    int index = -1;
    bool end = false;
    EXPECT_EQ(TimelineSectionAt(TimelineSongAxisOf(capped), song, TimelineSlotX(capped, 3)), 0);
    EXPECT_EQ(TimelineSectionAt(TimelineSongAxisOf(capped), song, beyond), -1);
    const int unscaled = int(std::floor(TimelineSongX(TimelineSongAxisOf(capped), 0, 4 * kBar) + 0.5));
    EXPECT_FALSE(TimelineSectionEdgeAt(TimelineSongAxisOf(capped), song, unscaled, 3, &index, &end));
    EXPECT_TRUE(TimelineSectionEdgeAt(TimelineSongAxisOf(Axis()), song, X(4 * kBar), 3, &index, &end));
    EXPECT_EQ(TimelineSectionLabels(song),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

class TimelineSongEditWidget : public ::testing::Test {
protected:
    void SetUp() override {
        TimelineHooks hooks;
        auto say = [this](std::string s) { log_.push_back(std::move(s)); };
        auto t = [](double seconds) { return std::to_string(int(std::lround(seconds * 1000))); };
        hooks.slotClicked = [say](int slot) { say("slot " + std::to_string(slot)); };
        hooks.songEdits.barStart = [say, t](double s) { say("bar start " + t(s)); };
        hooks.songEdits.moveSectionEdge = [say, t](int i, bool end, double s) {
            say("move " + std::to_string(i) + (end ? " end " : " start ") + t(s));
        };
        hooks.songEdits.splitSection = [say, t](double s) { say("split " + t(s)); };
        hooks.songEdits.joinSection = [say](int i) { say("join " + std::to_string(i)); };
        hooks.songEdits.labelSection = [say](int i, const QString& l) {
            say("label " + std::to_string(i) + " " + l.toStdString());
        };
        window_ = new QWidget;
        tl_ = CreateTimeline(window_, 1200, 0, 0, 800, 100, hooks);
        state_.song = Song();
        TimelineSetState(tl_, state_);
        tl_->setGeometry(0, 0, 800, TimelineHeight(tl_));
        window_->resize(800, TimelineHeight(tl_));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }
    void TearDown() override { delete window_; }

    int BandY() const { return TimelineSlotRect(tl_, 0).bottom() + 6; }
    void RightClick(QPoint at) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, tl_->mapToGlobal(at));
        QApplication::sendEvent(tl_, &e);
    }

    // The entries a right-click at `at` offers (" (off)" after greyed ones),
    // the menu closed unused.
    QStringList EntriesAt(QPoint at) {
        QStringList texts;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, &texts] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            timer->stop();
            timer->deleteLater();
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    texts << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)"));
            menu->close();
        });
        timer->start(10);
        RightClick(at);
        return texts;
    }

    QWidget* window_ = nullptr;
    HWND tl_ = nullptr;
    TimelineState state_;
    std::vector<std::string> log_;
};

// The edge follows the bar line nearest the cursor; the hook hears it once,
// at the release. A press away from the edges is a slot's as before.
TEST_F(TimelineSongEditWidget, DraggingASectionsEdgeMovesItToABarLine) {
    const int y = BandY();
    QTest::mousePress(tl_, Qt::LeftButton, {}, QPoint(X(2 * kBar) + 1, y));
    QTest::mouseMove(tl_, QPoint(X(3 * kBar) - 20, y));
    QTest::mouseMove(tl_, QPoint(X(3 * kBar) + 10, y));
    // While held the edge shows where it lands.
    const QColor mark = tl_->palette().color(QPalette::Highlight);
    QImage held = tl_->grab().toImage();
    EXPECT_EQ(QColor(held.pixel(X(3 * kBar), y)), mark);
    EXPECT_NE(QColor(held.pixel(X(3 * kBar) + 10, y)), mark);
    QTest::mouseRelease(tl_, Qt::LeftButton, {}, QPoint(X(3 * kBar) + 10, y));
    EXPECT_NE(QColor(tl_->grab().toImage().pixel(X(3 * kBar), y)), mark);
    // Pressed on an edge and let go without moving: nothing.
    QTest::mousePress(tl_, Qt::LeftButton, {}, QPoint(X(4 * kBar), y));
    QTest::mouseRelease(tl_, Qt::LeftButton, {}, QPoint(X(4 * kBar), y));
    QTest::mousePress(tl_, Qt::LeftButton, {}, QPoint(X(10), y));
    QTest::mouseMove(tl_, QPoint(X(9) - 30, y));
    QTest::mouseRelease(tl_, Qt::LeftButton, {}, QPoint(X(9) - 30, y));
    // Past the section's other edge, or the song's end: the last bar line before it.
    QTest::mousePress(tl_, Qt::LeftButton, {}, QPoint(X(2 * kBar), y));
    QTest::mouseMove(tl_, QPoint(X(6 * kBar), y));
    QTest::mouseRelease(tl_, Qt::LeftButton, {}, QPoint(X(6 * kBar), y));
    QTest::mousePress(tl_, Qt::LeftButton, {}, QPoint(X(10), y));
    QTest::mouseMove(tl_, QPoint(X(10) + 40, y));
    QTest::mouseRelease(tl_, Qt::LeftButton, {}, QPoint(X(10) + 40, y));
    // Beside the edges the band is the slots' as before.
    QTest::mouseClick(tl_, Qt::LeftButton, {}, QPoint(X(kBar) + 12, y));
    const std::string bar3 = std::to_string(int(std::lround(3 * kBar * 1000)));
    const std::string bar6 = std::to_string(int(std::lround(6 * kBar * 1000)));
    const std::string bar7 = std::to_string(int(std::lround(7 * kBar * 1000)));
    EXPECT_EQ(log_, (std::vector<std::string>{"move 1 start " + bar3, "move 2 end " + bar6,
                                              "move 1 start " + bar3, "move 2 end " + bar7,
                                              "slot " + std::to_string(TimelineSlotAt(tl_, X(kBar) + 12))}));
}

// A right-click near a beat line offers it as the first beat of its bar, on
// the ruler and in the band; over a section the band offers its edits too.
TEST_F(TimelineSongEditWidget, TheContextMenuCorrectsBarsAndSections) {
    const int band = BandY(), ruler = 3;
    auto ms = [](double s) { return std::to_string(int(std::lround(s * 1000))); };
    const struct {
        QPoint at;
        QStringList path;
        std::string heard;
    } cases[] = {
        {{X(5 * kBeat) + 2, ruler}, {QStringLiteral("この拍を1拍目にする")}, "bar start " + ms(5 * kBeat)},
        {{X(5 * kBeat) - 3, band}, {QStringLiteral("この拍を1拍目にする")}, "bar start " + ms(5 * kBeat)},
        {{X(3 * kBar) - 30, band}, {QStringLiteral("小節 4 で分ける")}, "split " + ms(3 * kBar)},
        {{X(kBar), band}, {QStringLiteral("次のセクションとつなぐ")}, "join 0"},
        {{X(3 * kBar), band}, {QStringLiteral("セクションの名前"), QStringLiteral("C")}, "label 1 C"},
        {{X(3 * kBar), band},
         {QStringLiteral("セクションの名前"), QStringLiteral("名前を入力…")},
         "label 1 "},
    };
    for (const auto& c : cases) {
        log_.clear();
        AnswerMenu(c.path);
        RightClick(c.at);
        EXPECT_EQ(log_, std::vector<std::string>{c.heard}) << c.path.join(QLatin1Char('/')).toStdString();
    }
    // Between beats on the ruler nothing of the song is offered; on a
    // section's edge there is no bar inside it to split at.
    log_.clear();
    EXPECT_EQ(EntriesAt({X(5 * kBeat) + 12, ruler}), QStringList{QStringLiteral("一度だけ再生 (off)")});
    EXPECT_EQ(EntriesAt({X(2 * kBar) + 1, band}),
              (QStringList{QStringLiteral("一度だけ再生 (off)"), QStringLiteral("この拍を1拍目にする"),
                           QStringLiteral("小節で分ける (off)"), QStringLiteral("次のセクションとつなぐ"),
                           QStringLiteral("セクションの名前")}));
    EXPECT_TRUE(log_.empty());
}

}  // namespace
