// The timeline and the pose values row in English: the tip of a cell with its
// numbers, the context menu and the row's labels hold no Japanese.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QTest>

#include "english_texts.h"
#include "platform/math/timing_curve.h"
#include "platform/win/controls.h"
#include "qt_app_environment.h"
#include "ui/pose_values.h"
#include "ui/timeline.h"

KAV_QT_TEST_APPLICATION(false);

namespace {

class TimelineEnglish : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here stops the test body from running, so a missing catalogue is
        // reported once instead of as every English string failing.
        ASSERT_TRUE(english_.load(QStringLiteral("kavelin_en"), QStringLiteral(KAV_TRANSLATIONS_DIR)))
            << "the catalogue is built by the target kav_translations";
        // The translator is installed before any widget is made, so every text the controls set up
        // at creation is already translated.
        QCoreApplication::installTranslator(&english_);
        window_ = new QWidget;
    }
    void TearDown() override {
        delete window_;
        QCoreApplication::removeTranslator(&english_);
    }

    QTranslator english_;
    QWidget* window_ = nullptr;
};

TEST_F(TimelineEnglish, TipAndContextMenuAreEnglish) {
    TimelineHooks hooks;
    hooks.playOnceToggled = [](bool) {};
    hooks.copy = [] {};
    hooks.paste = [] {};
    hooks.curveChosen = [](int, int, const TimingCurve&) {};
    hooks.editCurve = [](int, int) {};
    HWND tl = CreateTimeline(window_, 1200, 0, 0, 800, 100, hooks);
    MoveWindow(tl, 0, 0, 800, TimelineHeight(tl));
    window_->resize(800, TimelineHeight(tl));
    // Slot 4 is current and in the 2–6 range, with a stored pose and an ease-in curve; the tip and
    // menu strings expected below are built from exactly these values.
    TimelineState state;
    state.current = 4;
    state.hasRange = true;
    state.rangeFrom = 2, state.rangeTo = 6;
    state.stored[4] = true;
    state.curve[4] = PresetCurve(CurveKind::EaseIn);
    TimelineSetState(tl, state);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));

    // 0.05 a step takes 20 steps of 17 ms.
    const QPoint at = TimelineSlotRect(tl, 4).center();
    // Sending the tool-tip event directly shows the tip at the cell's centre without waiting for a
    // hover.
    QHelpEvent help(QEvent::ToolTip, at, tl->mapToGlobal(at));
    QApplication::sendEvent(tl, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Slot 4 · 0.34 s (20 steps) · Ease in · pose stored"));
    QToolTip::hideText();

    QStringList menuTexts, left;
    // The timer polls every 10 ms for the open popup, records its entries, then closes it so that
    // sending the context-menu event can return.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // No popup yet: keep polling.
        if (!menu) return;
        timer->stop();
        // Stopping first and deleting later makes the handler run its body once and frees the
        // timer outside its own signal.
        timer->deleteLater();
        for (QAction* a : menu->actions()) menuTexts << a->text();
        left = JapaneseLeftIn(menu);
        menu->close();
    });
    timer->start(10);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, tl->mapToGlobal(at));
    QApplication::sendEvent(tl, &e);
    EXPECT_TRUE(menuTexts.contains(QStringLiteral("Curve (slot 4)"))) << menuTexts.join(u'|').toStdString();
    EXPECT_TRUE(menuTexts.contains(QStringLiteral("Curve of range 2–6")))
        << menuTexts.join(u'|').toStdString();
    EXPECT_TRUE(left.isEmpty()) << left.join(u'\n').toStdString();
}

TEST_F(TimelineEnglish, PoseValuesRowIsEnglish) {
    // The row is built without hooks and given axis names, and its labels must read "Rotation X"
    // and "Position X".
    HWND row = CreatePoseValues(window_, 1300, 0, 0, 600, 30, PoseValuesHooks{}, QStringLiteral("X, Y, Z"));
    EXPECT_TRUE(JapaneseLeftIn(row).isEmpty()) << JapaneseLeftIn(row).join(u'\n').toStdString();
    QStringList labels;
    for (auto* l : row->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Rotation X")) &&
                labels.contains(QStringLiteral("Position X")))
        << labels.join(u'|').toStdString();
}

}  // namespace
