// The timeline widget under real mouse, wheel and key events: what reaches
// its hooks, what it scrolls and zooms, and what it paints.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/win/controls.h"
#include "platform/math/timing_curve.h"
#include "ui/timeline.h"
#include "menu_answer.h"
#include "qt_app_environment.h"

KAV_QT_TEST_APPLICATION(false);

namespace {

class Timeline : public ::testing::Test {
protected:
    // SetUp gives every hook a lambda that only appends a short text to log_, so a test checks
    // which hooks fired, and in what order, by comparing log_ with an expected list. The window is
    // shown and exposed before any test sends mouse input or grabs pixels.
    void SetUp() override {
        window_ = new QWidget;
        TimelineHooks hooks;
        hooks.slotClicked = [this](int k) { Log("click " + std::to_string(k)); };
        hooks.slotDoubleClicked = [this](int k) { Log("double " + std::to_string(k)); };
        hooks.rangeDragged = [this](int a, int b) {
            Log("range " + std::to_string(a) + "-" + std::to_string(b));
        };
        hooks.playOnceToggled = [this](bool on) { Log(on ? "once on" : "once off"); };
        hooks.copy = [this] { Log("copy"); };
        hooks.paste = [this] { Log("paste"); };
        hooks.curveChosen = [this](int a, int b, const TimingCurve& c) {
            Log("curve " + std::to_string(a) + "-" + std::to_string(b) + " " + CurveText(c));
        };
        hooks.editCurve = [this](int a, int b) {
            Log("edit " + std::to_string(a) + "-" + std::to_string(b));
        };
        tl_ = CreateTimeline(window_, 1200, 10, 0, 800, 100, hooks);
        // The strip sits at x 10 in a window 820 wide, leaving a 10-pixel margin on each side of
        // its 800 pixels; its height is read back from TimelineHeight after creation.
        MoveWindow(tl_, 10, 0, 800, TimelineHeight(tl_));
        window_->resize(820, TimelineHeight(tl_));
        // Every test starts from slot 0 as the current one, pushed once here before the test makes
        // its own changes to state_.
        state_.current = 0;
        TimelineSetState(tl_, state_);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }
    void TearDown() override { delete window_; }

    void Log(const std::string& s) { log_.push_back(s); }
    // Tests edit state_ and then call this; nothing reaches the widget until the whole struct is
    // passed to TimelineSetState.
    void Show() { TimelineSetState(tl_, state_); }
    // The centre of a slot's cell in widget coordinates, so a click lands inside the cell however
    // wide it is.
    QPoint Middle(int slot) { return TimelineSlotRect(tl_, slot).center(); }
    QImage Picture() { return tl_->grab().toImage(); }

    // Sends a wheel event at the height of slot 0's row, so it lands over the cells. In Qt a
    // vertical angle of 120 is one notch, and positive means up.
    void Wheel(int x, int angle, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPointF at(x, TimelineSlotRect(tl_, 0).center().y());
        QWheelEvent e(at, tl_->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(tl_, &e);
    }

    QWidget* window_ = nullptr;
    HWND tl_ = nullptr;
    TimelineState state_;
    // Filled by the hooks in call order; tests clear it before each case.
    std::vector<std::string> log_;
};

using Events = std::vector<std::string>;

TEST_F(Timeline, AClickPicksTheSlotUnderTheCursor) {
    // Cells of different widths: 20, 10 and 4 steps.
    state_.commonSpeed = false;
    // The three speeds take turns by k % 3: slot 0 gets 0.05, slot 1 gets 0.1 and slot 2 gets
    // 0.25, while slot 7 (7 % 3 == 1) gets 0.1 and slot 20 (20 % 3 == 2) gets 0.25.
    for (int k = 0; k < kTimelineSlots; ++k) state_.speed[k] = k % 3 == 0 ? 0.05f : k % 3 == 1 ? 0.1f : 0.25f;
    Show();
    // The click hook and TimelineSlotAt must name the same slot for the same pixel.
    for (int slot : {0, 1, 2, 7, 20}) {
        log_.clear();
        QTest::mouseClick(tl_, Qt::LeftButton, Qt::NoModifier, Middle(slot));
        EXPECT_EQ(log_, Events{"click " + std::to_string(slot)});
        EXPECT_EQ(TimelineSlotAt(tl_, Middle(slot).x()), slot);
    }
}

TEST_F(Timeline, ADoubleClickAsksForTheSlotsPose) {
    // The single click comes first, as in a real double-click. The expected log shows one "click"
    // and one "double", and the final release adds nothing.
    QTest::mouseClick(tl_, Qt::LeftButton, Qt::NoModifier, Middle(3));
    QTest::mouseDClick(tl_, Qt::LeftButton, Qt::NoModifier, Middle(3));
    QTest::mouseRelease(tl_, Qt::LeftButton, Qt::NoModifier, Middle(3));
    EXPECT_EQ(log_, (Events{"click 3", "double 3"}));
}

TEST_F(Timeline, ADragOverSlotsSetsTheRange) {
    struct Case {
        int from, to;
        Events expected;
    };
    // A drag from a higher slot to a lower one is reported in ascending order, so 9 to 4 gives the
    // same text as 4 to 9.
    const Case cases[] = {
        {4, 9, {"range 4-9"}},
        {9, 4, {"range 4-9"}},
        {12, 13, {"range 12-13"}},
        {6, 6, {"click 6"}},  // a press that moves inside its cell is a click
    };
    for (const Case& c : cases) {
        log_.clear();
        const QPoint a = Middle(c.from), b = Middle(c.to);
        QTest::mousePress(tl_, Qt::LeftButton, Qt::NoModifier, a);
        // When from equals to, the midpoint is the start itself, so a 3-pixel shift makes the
        // mouse really move while staying inside the cell.
        QTest::mouseMove(tl_, (a + b) / 2 + QPoint(c.from == c.to ? 3 : 0, 0));
        QTest::mouseMove(tl_, b);
        QTest::mouseRelease(tl_, Qt::LeftButton, Qt::NoModifier, b);
        EXPECT_EQ(log_, c.expected) << c.from << " to " << c.to;
    }
    // Out and back to where it started: neither a range nor a click.
    log_.clear();
    QTest::mousePress(tl_, Qt::LeftButton, Qt::NoModifier, Middle(5));
    QTest::mouseMove(tl_, Middle(8));
    QTest::mouseMove(tl_, Middle(5));
    QTest::mouseRelease(tl_, Qt::LeftButton, Qt::NoModifier, Middle(5));
    EXPECT_EQ(log_, Events{});
}

TEST_F(Timeline, TheWheelScrollsAndCtrlWheelZoomsAroundTheCursor) {
    const int x = 400, far = 750;
    const int first = TimelineSlotAt(tl_, x);
    Wheel(x, 120);  // up: nothing before slot 0
    EXPECT_EQ(TimelineSlotAt(tl_, x), first);
    for (int i = 0; i < 5; ++i) Wheel(x, -120);  // down: later slots
    const int atX = TimelineSlotAt(tl_, x), atFar = TimelineSlotAt(tl_, far);
    EXPECT_GT(atX, first);
    // One notch up and then one down must return to the same slot, so each notch scrolls the same
    // amount either way.
    Wheel(x, 120);
    EXPECT_LT(TimelineSlotAt(tl_, x), atX);
    Wheel(x, -120);
    EXPECT_EQ(TimelineSlotAt(tl_, x), atX);

    // Zooming in keeps the slot under the cursor and brings fewer slots
    // between it and another x; zooming out, more.
    Wheel(x, 120, Qt::ControlModifier);
    EXPECT_EQ(TimelineSlotAt(tl_, x), atX);
    EXPECT_LT(TimelineSlotAt(tl_, far), atFar);
    // Two notches down undo the one zoom-in and zoom out one step further, so the far pixel now
    // shows a later slot than atFar.
    Wheel(x, -240, Qt::ControlModifier);
    EXPECT_EQ(TimelineSlotAt(tl_, x), atX);
    EXPECT_GT(TimelineSlotAt(tl_, far), atFar);

    // The zoom has bounds both ways.
    for (int i = 0; i < 60; ++i) Wheel(x, 120, Qt::ControlModifier);
    // After 60 notches in, the zoom is expected to be at its bound, so one more notch must leave
    // the cell width unchanged.
    const int widest = TimelineSlotRect(tl_, atX).width();
    Wheel(x, 120, Qt::ControlModifier);
    EXPECT_EQ(TimelineSlotRect(tl_, atX).width(), widest);
    for (int i = 0; i < 120; ++i) Wheel(x, -120, Qt::ControlModifier);
    const int narrowest = TimelineSlotRect(tl_, atX).width();
    // The cells never shrink below one pixel, however far the view is zoomed out.
    EXPECT_GE(narrowest, 1);
    Wheel(x, -120, Qt::ControlModifier);
    EXPECT_EQ(TimelineSlotRect(tl_, atX).width(), narrowest);
}

TEST_F(Timeline, TheScrollBarScrolls) {
    // Two pixels above the bottom edge is where the test presses for the scroll bar.
    const int y = tl_->height() - 2, x = 400;
    const int first = TimelineSlotAt(tl_, x);
    // A press beside the thumb brings it there, here to the end; the thumb
    // then follows the mouse, here back to the start.
    QTest::mousePress(tl_, Qt::LeftButton, Qt::NoModifier, QPoint(tl_->width() - 5, y));
    // The view counts as scrolled to the end when the slot under x is past 150 and the last cell's
    // right edge fits inside the widget.
    EXPECT_GT(TimelineSlotAt(tl_, x), 150);
    EXPECT_LE(TimelineSlotRect(tl_, kTimelineSlots - 1).right(), tl_->width());
    QTest::mouseMove(tl_, QPoint(5, y));
    QTest::mouseRelease(tl_, Qt::LeftButton, Qt::NoModifier, QPoint(5, y));
    EXPECT_EQ(TimelineSlotAt(tl_, x), first);
    // Input on the scroll bar must reach no slot hook.
    EXPECT_EQ(log_, Events{});
}

TEST_F(Timeline, ANewCurrentSlotOrPlayedSegmentIsScrolledIntoView) {
    // The current slot jumps far right, then to the other end, then back near the start; each one
    // must end up with both cell edges inside the widget.
    for (int slot : {150, 199, 3}) {
        state_.current = slot;
        Show();
        const QRect r = TimelineSlotRect(tl_, slot);
        EXPECT_GE(r.left(), 0) << slot;
        EXPECT_LE(r.right(), tl_->width()) << slot;
    }
    // While playing, the segment ending at playTo is brought into view even though current stays
    // at 3.
    state_.playing = true;
    state_.playTo = 120;
    Show();
    EXPECT_GE(TimelineSlotRect(tl_, 120).left(), 0);
    EXPECT_LE(TimelineSlotRect(tl_, 120).right(), tl_->width());
}

// Pixels of a cell's key row: its middle (where a key mark sits) and a corner.
QRgb MiddleOf(const QImage& img, const QRect& r) { return img.pixel(r.center()); }
// Two pixels inside the top-left corner, away from any mark in the middle, so it shows the cell's
// background.
QRgb CornerOf(const QImage& img, const QRect& r) { return img.pixel(r.left() + 2, r.top() + 2); }

TEST_F(Timeline, PaintsMarksOnStoredSlotsTheCurrentSlotAndTheRange) {
    for (int k : {2, 5, 6, 8, 20}) state_.stored[k] = true;
    state_.current = 8;
    state_.hasRange = true;
    state_.rangeFrom = 10;
    state_.rangeTo = 14;
    Show();
    const QImage img = Picture();
    // The mark colour is taken from stored slot 2. Every stored slot must match it, and an empty
    // slot must show the same colour in its middle as in its corner.
    const QRgb mark = MiddleOf(img, TimelineSlotRect(tl_, 2));
    for (int k = 0; k < 24; ++k) {
        const QRect r = TimelineSlotRect(tl_, k);
        if (state_.stored[k])
            EXPECT_EQ(MiddleOf(img, r), mark) << "stored slot " << k;
        else
            EXPECT_EQ(MiddleOf(img, r), CornerOf(img, r)) << "empty slot " << k;
    }
    // This keeps the test from passing when the "mark" is only background.
    EXPECT_NE(mark, CornerOf(img, TimelineSlotRect(tl_, 2)));
    EXPECT_EQ(QColor(CornerOf(img, TimelineSlotRect(tl_, 8))), tl_->palette().color(QPalette::Highlight));
    // Inside the range against outside it, slot against slot of the same
    // parity (every other cell is shaded).
    for (int k : {10, 11, 12, 13, 14}) {
        // k + 6 keeps the parity and falls outside the range: 10 is compared with 16, and 14 with
        // 20.
        const QRgb in = CornerOf(img, TimelineSlotRect(tl_, k)),
                   out = CornerOf(img, TimelineSlotRect(tl_, k + 6));
        EXPECT_NE(in, out) << "slot " << k;
        // Odd slots are compared with 11 and even ones with 12; for example 13 against 11 and 14
        // against 12. The range tint must therefore be uniform apart from the alternate shading.
        EXPECT_EQ(in, CornerOf(img, TimelineSlotRect(tl_, k % 2 ? 11 : 12))) << "slot " << k;
    }
}

TEST_F(Timeline, ThePlayHeadMovesThroughThePlayedSegment) {
    state_.playing = true;
    state_.playTo = 6;
    const QRect cell = TimelineSlotRect(tl_, 6);
    // The test treats strongly red pixels, with low green and blue, as the play head.
    auto isHead = [](QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
    for (const float f : {0.25f, 0.5f, 0.75f}) {
        state_.playFraction = f;
        Show();
        const QImage img = Picture();
        // The head sits at the given fraction of the played cell. For a cell 40 px wide, f = 0.25
        // puts it 10 px right of the left edge.
        const int headX = cell.left() + int(std::lround(f * cell.width()));
        EXPECT_TRUE(isHead(img.pixel(headX, cell.top() + 1))) << f;
        // No head 5 px to either side means the head is a thin line, not a filled span.
        EXPECT_FALSE(isHead(img.pixel(headX - 5, cell.top() + 1))) << f;
        EXPECT_FALSE(isHead(img.pixel(headX + 5, cell.top() + 1))) << f;
    }
    state_.playing = false;
    Show();
    const QImage img = Picture();
    // Once playing stops, no column of the cell shows the head.
    for (int x = cell.left(); x < cell.right(); ++x) EXPECT_FALSE(isHead(img.pixel(x, cell.top() + 1))) << x;
}

TEST_F(Timeline, RepaintsOnlyWhenTheStateChanged) {
    struct Counter : QObject {
        int paints = 0;
        // Counts paint events without consuming them, since it returns false, so painting itself
        // goes on as usual.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    // Let the window take the focus first: the timeline shows it, which repaints.
    window_->activateWindow();
    (void)QTest::qWaitForWindowActive(window_, 2000);
    // Lets the repaint caused by gaining focus finish before the filter goes in, so that paint is
    // not counted.
    QTest::qWait(50);
    tl_->installEventFilter(&counter);
    Show();
    QTest::qWait(100);
    // Pushing a state equal to the current one must cause no paint within 100 ms.
    EXPECT_EQ(counter.paints, 0);
    state_.playing = true;
    state_.playFraction = 0.5f;
    Show();
    // Repaints are asynchronous, so this polls for up to 100 × 20 ms = 2 s for the first one.
    for (int i = 0; i < 100 && counter.paints == 0; ++i) QTest::qWait(20);
    EXPECT_GT(counter.paints, 0);
    tl_->removeEventFilter(&counter);
}

TEST_F(Timeline, KeysWithTheFocusReachTheHooks) {
    // The window's own Ctrl+C does not take the key from the timeline.
    auto* windowCopy = new QAction(window_);
    // A window-level copy shortcut; if it took Ctrl+C, log_ would hold "window copy" instead of
    // "copy".
    windowCopy->setShortcut(QKeySequence::Copy);
    window_->addAction(windowCopy);
    QObject::connect(windowCopy, &QAction::triggered, [this] { Log("window copy"); });
    state_.current = 5;
    Show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    FocusControl(tl_);
    QTest::keyClick(tl_, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(tl_, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(tl_, Qt::Key_Right);
    QTest::keyClick(tl_, Qt::Key_Left);
    // The hooks only log, so state_.current stays 5. Right therefore reports 6, and Left reports 4
    // rather than 5.
    EXPECT_EQ(log_, (Events{"copy", "paste", "click 6", "click 4"}));
}

// Answers the next context menu: checks its "一度だけ再生" entry and picks it.
void PickPlayOnceWhenShown(bool expectChecked) {
    // The test reads log_ as soon as sendEvent returns, so the menu runs while the event is
    // handled; the answer must be armed beforehand. A timer polls every 10 ms for the popup.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, expectChecked] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No popup yet, so the timer keeps polling.
        if (!menu) return;
        // Stopping and deleting the timer here means it answers only this one menu.
        timer->stop();
        timer->deleteLater();
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("一度だけ再生")) {
                EXPECT_TRUE(a->isCheckable());
                EXPECT_EQ(a->isChecked(), expectChecked);
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        // If the entry is missing, the menu is closed after the failure so the event handling that
        // opened it can return.
        ADD_FAILURE() << "no play-once entry";
        menu->close();
    });
    timer->start(10);
}

TEST_F(Timeline, TheContextMenuSwitchesPlayingOnce) {
    for (const bool on : {false, true}) {
        log_.clear();
        state_.playOnce = on;
        Show();
        PickPlayOnceWhenShown(on);
        const QPoint at = Middle(4);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, tl_->mapToGlobal(at));
        QApplication::sendEvent(tl_, &e);
        // Picking the entry reports the opposite of the state shown: playOnce false yields "once
        // on".
        EXPECT_EQ(log_, Events{on ? "once off" : "once on"});
    }
}

TEST_F(Timeline, TheContextMenuSetsTheCurveOfTheSlotOrOfTheWholeRange) {
    struct Case {
        int clicked;
        std::vector<const char*> path;
        std::string expected;
    };
    // The range is 10 to 14; slot 12 is eased in, the rest linear. A click
    // inside the range offers the slot's own curve and, in a submenu, the
    // range's.
    const char* range = "範囲 10～14 のカーブ";
    const Case cases[] = {
        {4, {"イーズイン"}, "curve 4-4 in"},
        {12, {"ホールド"}, "curve 12-12 hold"},
        {12, {range, "ホールド"}, "curve 10-14 hold"},
        {10, {range, "イーズインアウト"}, "curve 10-14 in-out"},
        {14, {range, "リニア"}, "curve 10-14 linear"},
        {15, {"イーズアウト"}, "curve 15-15 out"},
        {9, {"カーブ編集…"}, "edit 9-9"},
        {11, {range, "カーブ編集…"}, "edit 10-14"},
        {11, {"カーブ編集…"}, "edit 11-11"},
    };
    // Slot 12 is the only non-linear curve, so only its cases expect that entry to be checked, and
    // every other slot expects the linear one.
    state_.hasRange = true;
    state_.rangeFrom = 10;
    state_.rangeTo = 14;
    state_.curve[12] = PresetCurve(CurveKind::EaseIn);
    Show();
    for (const Case& c : cases) {
        log_.clear();
        QStringList checked;
        QStringList path;
        for (const char* p : c.path) path << QString::fromUtf8(p);
        // AnswerMenu is armed with the entry path before the event is sent; checked receives the
        // entries it found checked.
        AnswerMenu(path, &checked);
        const QPoint at = Middle(c.clicked);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, tl_->mapToGlobal(at));
        QApplication::sendEvent(tl_, &e);
        EXPECT_EQ(log_, Events{c.expected})
            << c.clicked << " " << path.join(QStringLiteral("/")).toStdString();
        // The entry of the slot's own curve is checked.
        EXPECT_EQ(checked,
                  QStringList{c.clicked == 12 ? QStringLiteral("イーズイン") : QStringLiteral("リニア")})
            << c.clicked;
    }
    // Without a range, slot 12's menu still checks its own curve.
    state_.hasRange = false;
    Show();
    QStringList checked;
    AnswerMenu({QStringLiteral("イーズイン")}, &checked);
    const QPoint at = Middle(12);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, tl_->mapToGlobal(at));
    QApplication::sendEvent(tl_, &e);
    EXPECT_EQ(checked, QStringList{QStringLiteral("イーズイン")});
}

// Pixels of the curves' ink: violet, far from the greys, the range's tint and
// the selection colour.
int CurveInk(const QImage& img, const QRect& r) {
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixel(x, y);
            // The comparison adds 1 or 0. For example, (180, 100, 220) counts, because blue −
            // green = 120 and red − green = 80, while a grey like (128, 128, 128) gives 0.
            ink += c.blue() - c.green() > 60 && c.red() - c.green() > 30;
        }
    return ink;
}

TEST_F(Timeline, ASegmentThatIsNotLinearShowsItsCurveInItsCellAtEveryZoom) {
    state_.curve[3] = PresetCurve(CurveKind::EaseOut);
    state_.curve[5] = PresetCurve(CurveKind::Hold);
    // A curve built with MakeBezierCurve, which must accept these values, adds a third non-linear
    // kind besides the presets.
    ASSERT_TRUE(MakeBezierCurve(0.2f, 1.6f, 0.4f, 1.0f, &state_.curve[7]));
    state_.stored[7] = state_.stored[8] = true;  // under a key mark as well
    Show();
    const int x = Middle(5).x();
    // As opened, zoomed in, and zoomed out until cells are a few pixels wide.
    for (const int zoom : {0, 3, -12}) {
        // The zooms add up: the first pass changes nothing, the second zooms in 3 notches, and the
        // third zooms out 12 from there, a net 9 out from the opening scale.
        for (int i = 0; i < std::abs(zoom); ++i) Wheel(x, zoom > 0 ? 120 : -120, Qt::ControlModifier);
        const QImage img = Picture();
        for (int k = 0; k < 12; ++k) {
            // Cells are clipped to the image, and a cell under 2 px wide is skipped as too narrow
            // to hold any ink.
            const QRect cell = TimelineSlotRect(tl_, k) & img.rect();
            if (cell.width() < 2) continue;
            if (state_.curve[k].IsLinear())
                EXPECT_EQ(CurveInk(img, cell), 0) << "linear slot " << k << " at zoom " << zoom;
            else
                EXPECT_GE(CurveInk(img, cell), 3) << "curved slot " << k << " at zoom " << zoom;
        }
    }
    // The shapes differ: ease out rises early, hold at the very end.
    for (int i = 0; i < 40 && TimelineSlotRect(tl_, 3).width() < 40; ++i) Wheel(x, 120, Qt::ControlModifier);
    for (int i = 0; i < 20; ++i) Wheel(x, 120);  // back to the start
    const QImage img = Picture();
    auto leftHalfTop = [&](int k) {
        const QRect cell = TimelineSlotRect(tl_, k);
        // Ink is counted only in the top-left quarter of the cell.
        return CurveInk(img, QRect(cell.left(), cell.top(), cell.width() / 2, cell.height() / 2));
    };
    EXPECT_GT(leftHalfTop(3), 0);
    EXPECT_EQ(leftHalfTop(5), 0);
}

}  // namespace
