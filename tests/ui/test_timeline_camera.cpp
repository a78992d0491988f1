// The camera lane under the slots: shown while the track has keys, a key
// picked, dragged (Shift onto a beat), removed with Delete and given its way
// to the next key by a right-click, each heard through the hooks.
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
constexpr double kBeat = 20 * kStep;  // 0.34 s: a beat every cell, 24 px

std::string Ms(double seconds) { return std::to_string(int(std::lround(seconds * 1000))); }

class TimelineCameraLaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        TimelineHooks hooks;
        auto say = [this](std::string s) { log_.push_back(std::move(s)); };
        hooks.slotClicked = [say](int slot) { say("slot " + std::to_string(slot)); };
        hooks.camera.moveKey = [say](int i, double s) { say("move " + std::to_string(i) + " " + Ms(s)); };
        hooks.camera.removeKey = [say](int i) { say("remove " + std::to_string(i)); };
        hooks.camera.setNext = [say](int i, bool cut, const TimingCurve& c) {
            say("next " + std::to_string(i) + " " +
                (cut ? std::string("cut") : TimelineCurveName(c).toStdString()));
        };
        window_ = new QWidget;
        tl_ = CreateTimeline(window_, 1200, 0, 0, 800, 100, hooks);
        // A song with a beat every cell, sounding from slot 0's pose.
        state_.song.serial = 1;
        state_.song.peaks = [](double, double, int columns, std::vector<TimelinePeak>* out) {
            out->assign(size_t(columns), {});
        };
        state_.song.sampleRate = 44100;
        state_.song.frames = 10 * 44100;
        state_.song.showBeats = true;
        state_.song.bpm = 60.0 / kBeat;
        Show();
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }
    void TearDown() override { delete window_; }

    void Show() {
        TimelineSetState(tl_, state_);
        tl_->setGeometry(0, 0, 800, TimelineHeight(tl_));
        window_->resize(800, TimelineHeight(tl_));
    }
    int LaneY() const { return TimelineCameraLane(tl_).center().y(); }
    int X(double seconds) const { return TimelineCameraX(tl_, seconds); }

    QWidget* window_ = nullptr;
    HWND tl_ = nullptr;
    TimelineState state_;
    std::vector<std::string> log_;
};

// The lane comes with the first key and goes with the last, above the song's
// band; each key is a mark at its time.
TEST_F(TimelineCameraLaneTest, TheLaneShowsWhileThereAreKeys) {
    const int without = TimelineHeight(tl_);
    EXPECT_TRUE(TimelineCameraLane(tl_).isEmpty());
    state_.camera = {{1.0, false, {}}, {2.0, true, {}}};
    Show();
    EXPECT_EQ(TimelineHeight(tl_), without + kTimelineCameraLane);
    const QRect lane = TimelineCameraLane(tl_);
    ASSERT_FALSE(lane.isEmpty());
    EXPECT_GT(lane.top(), TimelineSlotRect(tl_, 0).bottom());
    const QImage shot = tl_->grab().toImage();
    const QColor back = tl_->palette().color(QPalette::AlternateBase);
    for (double t : {1.0, 2.0}) EXPECT_NE(QColor(shot.pixel(X(t), LaneY())), back) << t;
    // The move from the first key to the second is a line; after the cut there is none.
    EXPECT_NE(QColor(shot.pixel(X(1.5), LaneY())), back);
    EXPECT_EQ(QColor(shot.pixel(X(2.5), LaneY())), back);
    state_.camera.clear();
    Show();
    EXPECT_EQ(TimelineHeight(tl_), without);
}

// A key dragged is heard once, at the release, where it was let go (with
// Shift on the nearest beat); a press without a move, or beside the keys,
// moves nothing. Delete removes the key picked last, and only while one is.
TEST_F(TimelineCameraLaneTest, KeysAreDraggedAndRemoved) {
    // Keys on whole pixels (6 px every 85 ms), so that 30 px is 425 ms.
    state_.camera = {{1.02, false, {}}, {2.04, false, {}}};
    Show();
    const int y = LaneY();
    const double at = 2.04 + 30 / 1.2 * kStep;  // 30 px later: between beats
    const double beat = std::round(at / kBeat) * kBeat;
    ASSERT_GT(std::fabs(beat - at), 0.02);
    const struct {
        Qt::KeyboardModifiers mods;
        std::string heard;
    } cases[] = {{Qt::NoModifier, "move 1 " + Ms(at)}, {Qt::ShiftModifier, "move 1 " + Ms(beat)}};
    for (const auto& c : cases) {
        log_.clear();
        QTest::mousePress(tl_, Qt::LeftButton, c.mods, QPoint(X(2.04), y));
        QTest::mouseMove(tl_, QPoint(X(2.04) + 15, y));
        QTest::mouseMove(tl_, QPoint(X(2.04) + 30, y));
        QTest::mouseRelease(tl_, Qt::LeftButton, c.mods, QPoint(X(2.04) + 30, y));
        EXPECT_EQ(log_, std::vector<std::string>{c.heard}) << c.mods.toInt();
    }
    log_.clear();
    QTest::mouseClick(tl_, Qt::LeftButton, {}, QPoint(X(1.02) + 1, y));
    tl_->setFocus();
    QTest::keyClick(tl_, Qt::Key_Delete);
    QTest::keyClick(tl_, Qt::Key_Delete);
    QTest::mouseClick(tl_, Qt::LeftButton, {}, QPoint(X(1.5), y));
    QTest::keyClick(tl_, Qt::Key_Delete);
    EXPECT_EQ(log_, std::vector<std::string>{"remove 0"});
}

// A right-click on a key offers a cut or the timing curves to the next key,
// the one it has checked, and its removal; beside the keys, nothing.
TEST_F(TimelineCameraLaneTest, ARightClickChoosesHowTheKeyGoesOn) {
    TimingCurve easeIn = PresetCurve(CurveKind::EaseIn);
    state_.camera = {{1.0, true, {}}, {2.0, false, easeIn}};
    Show();
    const int y = LaneY();
    const struct {
        double key;
        QString entry;
        std::string heard;
        QString checked;
    } cases[] = {
        {1.0, QStringLiteral("イーズインアウト"), "next 0 イーズインアウト", QStringLiteral("カット")},
        {2.0, QStringLiteral("カット"), "next 1 cut", QStringLiteral("イーズイン")},
        {2.0, QStringLiteral("リニア"), "next 1 リニア", QStringLiteral("イーズイン")},
        {1.0, QStringLiteral("カメラキーを削除"), "remove 0", QStringLiteral("カット")},
    };
    for (const auto& c : cases) {
        log_.clear();
        QStringList checked;
        AnswerMenu({c.entry}, &checked);
        const QPoint p(X(c.key), y);
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, tl_->mapToGlobal(p));
        QApplication::sendEvent(tl_, &e);
        EXPECT_EQ(log_, std::vector<std::string>{c.heard}) << c.entry.toStdString();
        EXPECT_EQ(checked, QStringList{c.checked}) << c.entry.toStdString();
    }
    log_.clear();
    const QPoint beside(X(1.5), y);
    QContextMenuEvent e(QContextMenuEvent::Mouse, beside, tl_->mapToGlobal(beside));
    QApplication::sendEvent(tl_, &e);
    EXPECT_TRUE(log_.empty());
}

}  // namespace
