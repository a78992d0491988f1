// Editing segments' timing curves: the curve editor's handles, fields and
// presets on their own, then the timeline's right-click menu and the editor
// in the running editor on the demo, with undo.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "app/curve_dialog.h"
#include "app/main_window.h"
#include "app/shell.h"
#include "menu_answer.h"
#include "model/segment_curves.h"
#include "panels/panel_host.h"
#include "platform/win/menu_resource.h"
#include "qt_app_environment.h"
#include "recorders.h"
#include "ui/history.h"
#include "ui/timeline.h"

namespace {

KAV_QT_TEST_APPLICATION(true);

const char kDemo[] = KAV_SOURCE_DIR "/samples/demo.mod";

// The EXPECT reports handles that MakeBezierCurve refuses as a failure of the calling test, yet c
// is still returned.
TimingCurve Bezier(float x1, float y1, float x2, float y2) {
    TimingCurve c;
    EXPECT_TRUE(MakeBezierCurve(x1, y1, x2, y2, &c));
    return c;
}

void PrintTo(const TimingCurve& c, std::ostream* os) { *os << CurveText(c); }

// ---- the dialog on its own ---------------------------------------------------

class CurveEditor : public ::testing::Test {
protected:
    void SetUp() override {
        // No parent owns the dialog, so TearDown deletes it. Slots 3 and 7 and the default curve
        // are its start.
        dialog_ = new CurveDialog(nullptr, 3, 7, TimingCurve{});
        dialog_->show();
        // Mouse and key events are sent only after the window is mapped and exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_));
    }
    void TearDown() override { delete dialog_; }

    QLineEdit* Field(const char* name) { return dialog_->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    void Type(const char* field, const char* text) {
        QLineEdit* f = Field(field);
        ASSERT_NE(f, nullptr) << field;
        f->setFocus();
        // Selecting all first makes the typed text replace the old value. Return then commits it
        // without closing the dialog.
        f->selectAll();
        QTest::keyClicks(f, QString::fromUtf8(text));
        QTest::keyClick(f, Qt::Key_Return);
    }
    void Drag(QPointF from, QPointF to) {
        QWidget* plot = dialog_->PlotWidget();
        // PlotPoint maps curve coordinates to plot pixels. The press lands on a handle only if
        // from is where that handle stands.
        const QPoint a = dialog_->PlotPoint(from.x(), from.y()), b = dialog_->PlotPoint(to.x(), to.y());
        QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, a);
        // Passes through the midpoint before reaching the end, so the plot sees more than one move
        // while the button is held.
        QTest::mouseMove(plot, (a + b) / 2);
        QTest::mouseMove(plot, b);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, b);
    }
    QPushButton* Ok() { return dialog_->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok); }

    CurveDialog* dialog_ = nullptr;
};

void ExpectNear(const TimingCurve& c, float x1, float y1, float x2, float y2, const char* what) {
    // A pixel of the plot is about a hundredth of the square.
    EXPECT_NEAR(c.x1, x1, 0.015) << what;
    EXPECT_NEAR(c.y1, y1, 0.015) << what;
    EXPECT_NEAR(c.x2, x2, 0.015) << what;
    EXPECT_NEAR(c.y2, y2, 0.015) << what;
}

TEST_F(CurveEditor, DraggingAHandleMovesItAndTheFieldsFollow) {
    struct Case {
        QPointF from, to;
        float x1, y1, x2, y2;
        const char* what;
    };
    // One after the other, each from where the last left the handles.
    const Case cases[] = {
        {{0, 0}, {0.3, 1.2}, 0.3f, 1.2f, 1.0f, 1.0f, "P1 up, above the square"},
        {{1, 1}, {0.6, -0.3}, 0.3f, 1.2f, 0.6f, -0.3f, "P2 down, below it"},
        {{0.6, -0.3}, {1.08, 0.5}, 0.3f, 1.2f, 1.0f, 0.5f, "P2 pulled past x = 1 stops there"},
        {{0.3, 1.2}, {-0.05, 0.2}, 0.0f, 0.2f, 1.0f, 0.5f, "P1 pulled past x = 0 stops there"},
    };
    for (const Case& c : cases) {
        Drag(c.from, c.to);
        const TimingCurve& got = dialog_->Curve();
        EXPECT_EQ(got.kind, CurveKind::Bezier) << c.what;
        ExpectNear(got, c.x1, c.y1, c.x2, c.y2, c.what);
        // The fields must show exactly the values the curve holds, not rounded ones.
        EXPECT_EQ(Field("x1")->text().toFloat(), got.x1) << c.what;
        EXPECT_EQ(Field("y1")->text().toFloat(), got.y1) << c.what;
        EXPECT_EQ(Field("x2")->text().toFloat(), got.x2) << c.what;
        EXPECT_EQ(Field("y2")->text().toFloat(), got.y2) << c.what;
    }
    // A press away from both handles moves nothing.
    const TimingCurve before = dialog_->Curve();
    // The handles now stand at (0, 0.2) and (1, 0.5); a press at (0.5, 0.9) is near neither.
    Drag({0.5, 0.9}, {0.2, 0.1});
    EXPECT_EQ(dialog_->Curve(), before);
}

TEST_F(CurveEditor, TypedValuesMakeTheCurveAndValuesOutOfBoundsAreRefusedWithTheReason) {
    struct Case {
        const char* field;
        const char* text;
        TimingCurve expected;  // the curve after typing (unchanged when refused)
        const char* refusal;   // a piece of the reason; empty when accepted
    };
    // Applied in order, each row from the last accepted curve. x must stay in 0–1 and y in -10–10,
    // and a refused value leaves the curve as it was. The last row reaches 0.42, 0, 0.58, 1, which
    // compares equal to the EaseInOut preset.
    const Case cases[] = {
        {"x1", "0.25", Bezier(0.25f, 0, 1, 1), ""},
        {"y2", "-2.5", Bezier(0.25f, 0, 1, -2.5f), ""},
        {"x2", "1.5", Bezier(0.25f, 0, 1, -2.5f), "P2 の x は 0 から 1 まで"},
        {"x2", "0.5", Bezier(0.25f, 0, 0.5f, -2.5f), ""},
        {"x1", "-0.1", Bezier(0.25f, 0, 0.5f, -2.5f), "P1 の x は 0 から 1 まで"},
        {"x1", "0.4", Bezier(0.4f, 0, 0.5f, -2.5f), ""},
        {"y1", "abc", Bezier(0.4f, 0, 0.5f, -2.5f), "数ではありません"},
        {"y1", "10.5", Bezier(0.4f, 0, 0.5f, -2.5f), "P1 の y は -10 から 10 まで"},
        {"y1", "10", Bezier(0.4f, 10, 0.5f, -2.5f), ""},
        // The handles of a preset make that preset.
        {"y1", "0", Bezier(0.4f, 0, 0.5f, -2.5f), ""},
        {"x1", "0.42", Bezier(0.42f, 0, 0.5f, -2.5f), ""},
        {"x2", "0.58", Bezier(0.42f, 0, 0.58f, -2.5f), ""},
        {"y2", "1", PresetCurve(CurveKind::EaseInOut), ""},
    };
    for (const Case& c : cases) {
        Type(c.field, c.text);
        const std::string what = std::string(c.field) + " = " + c.text;
        EXPECT_EQ(dialog_->Curve(), c.expected) << what;
        // contains("") holds for every accepted row, so for those rows the isEmpty check below
        // does the work.
        EXPECT_TRUE(dialog_->Refusal().contains(QString::fromUtf8(c.refusal))) << what;
        EXPECT_EQ(dialog_->Refusal().isEmpty(), !*c.refusal) << what;
        EXPECT_EQ(Ok()->isEnabled(), !*c.refusal) << what << ": OK must wait for good values";
        EXPECT_TRUE(dialog_->isVisible()) << what << ": Enter takes the value, it does not close";
    }
}

TEST_F(CurveEditor, PresetButtonsSetTheirCurve) {
    const struct {
        const char* text;
        TimingCurve curve;
    } cases[] = {
        {"ホールド", PresetCurve(CurveKind::Hold)},
        {"イーズアウト", PresetCurve(CurveKind::EaseOut)},
        {"オーバーシュート", Bezier(0.34f, 1.56f, 0.64f, 1.0f)},
        {"リニア", PresetCurve(CurveKind::Linear)},
    };
    for (const auto& c : cases) {
        QPushButton* button = nullptr;
        // If several buttons share a text, the last one found is clicked.
        for (QPushButton* b : dialog_->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(c.text)) button = b;
        ASSERT_NE(button, nullptr) << c.text;
        button->click();
        EXPECT_EQ(dialog_->Curve(), c.curve) << c.text;
        EXPECT_EQ(Field("x1")->text().toFloat(), c.curve.x1) << c.text;
    }
}

// ---- in the running editor -----------------------------------------------------

// Runs `answer` on the next popup menu or modal dialog once it shows.
void WhenShown(std::function<bool()> answer) {
    // Polls every 10 ms because the caller is about to block in a popup or modal loop. answer
    // returns false until its window is up; the timer has no parent and deletes itself after the
    // first true.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (!answer()) return;
        timer->stop();
        timer->deleteLater();
    });
    timer->start(10);
}

class CurveEditing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings_.isValid());
        // Both formats point into the temporary folder, so settings the editor reads and writes
        // during these tests stay out of the user's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
        ASSERT_TRUE(StartUp());
        OpenAtStart(kDemo);
        ASSERT_TRUE(prompter_.shown.empty());
        QElapsedTimer waited;
        waited.start();
        // Waits up to ten seconds for the main window to be exposed, then lets three frames run
        // before the test starts.
        while (!(g_hwnd->windowHandle() && g_hwnd->windowHandle()->isExposed()) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        Frames(3);
    }
    void TearDown() override {
        GameEnd(&Cha);
        ShutDown();
        // SegmentCurves is global and outlives the editor, so it is reset here for the next test.
        ResetSegmentCurves();
    }

    static HWND Timeline() { return static_cast<MainWindow*>(g_hwnd)->Timeline(); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            RunFrame();
        }
    }
    static void RightClick(int slot) {
        const QPoint at = TimelineSlotRect(Timeline(), slot).center();
        // The context menu event is sent straight to the timeline at the slot's centre. The menu
        // answer must be queued before this call, because the popup blocks.
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, Timeline()->mapToGlobal(at));
        QApplication::sendEvent(Timeline(), &e);
        Frames(1);
    }
    static void DragSlots(int from, int to) {
        const QPoint a = TimelineSlotRect(Timeline(), from).center(),
                     b = TimelineSlotRect(Timeline(), to).center();
        // Pressing on one slot and releasing on another selects the range between them.
        QTest::mousePress(Timeline(), Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(Timeline(), b);
        QTest::mouseRelease(Timeline(), Qt::LeftButton, Qt::NoModifier, b);
        Frames(1);
    }
    static std::vector<CurveKind> Kinds(int from, int to) {
        std::vector<CurveKind> k;
        // Both ends are included: Kinds(1, 6) gives six kinds.
        for (int n = from; n <= to; ++n) k.push_back(SegmentCurves[n].kind);
        return k;
    }

    QTemporaryDir settings_;
    ScriptedPrompter prompter_;
};

using K = CurveKind;

TEST_F(CurveEditing, TheMenuSetsTheCurveOfASlotOrOfTheRangeAsOneUndoStepEach) {
    ASSERT_FALSE(AnySegmentCurve());
    ASSERT_TRUE(HistoryIsClean());
    // Queued before the right-click that opens the menu; only slot 3 changes.
    AnswerMenu({QStringLiteral("イーズアウト")});
    RightClick(3);
    EXPECT_EQ(Kinds(1, 6),
              (std::vector<K>{K::Linear, K::Linear, K::EaseOut, K::Linear, K::Linear, K::Linear}));
    // The trailing " *" shows that the document now differs from its saved state.
    EXPECT_TRUE(g_hwnd->windowTitle().endsWith(QStringLiteral(" *"))) << g_hwnd->windowTitle().toStdString();

    DragSlots(2, 5);
    // With slots 2–5 selected, a right-click on slot 4 inside the range offers the range's submenu
    // first.
    AnswerMenu({QStringLiteral("範囲 2～5 のカーブ"), QStringLiteral("ホールド")});
    RightClick(4);
    EXPECT_EQ(Kinds(1, 6), (std::vector<K>{K::Linear, K::Hold, K::Hold, K::Hold, K::Hold, K::Linear}));
    EXPECT_EQ(UndoText(), QStringLiteral("カーブ 2～5"));

    UndoLastStep();
    Frames(1);
    EXPECT_EQ(Kinds(1, 6),
              (std::vector<K>{K::Linear, K::Linear, K::EaseOut, K::Linear, K::Linear, K::Linear}));
    UndoLastStep();
    Frames(1);
    EXPECT_FALSE(AnySegmentCurve());
    // After both undo steps the document is back at its saved state.
    EXPECT_TRUE(HistoryIsClean());
    RedoNextStep();
    RedoNextStep();
    EXPECT_EQ(Kinds(1, 6), (std::vector<K>{K::Linear, K::Hold, K::Hold, K::Hold, K::Hold, K::Linear}));
}

TEST_F(CurveEditing, TheEditorStartsFromTheSlotsCurveAndOkAppliesItToTheChosenSlots) {
    // Set directly, not through a command, so undo later brings slot 6 back to EaseIn.
    SegmentCurves[6] = PresetCurve(CurveKind::EaseIn);
    DragSlots(5, 7);
    // Runs the dialog once cancelled, then once accepted.
    for (const bool ok : {false, true}) {
        TimingCurve started;
        WhenShown([&] {
            auto* dialog = dynamic_cast<CurveDialog*>(QApplication::activeModalWidget());
            if (!dialog) return false;
            started = dialog->Curve();
            auto* x1 = dialog->findChild<QLineEdit*>(QStringLiteral("x1"));
            x1->selectAll();
            QTest::keyClicks(x1, QStringLiteral("0.1"));
            auto* y1 = dialog->findChild<QLineEdit*>(QStringLiteral("y1"));
            y1->selectAll();
            QTest::keyClicks(y1, QStringLiteral("1.8"));
            if (ok)
                dialog->accept();
            else
                dialog->reject();
            return true;
        });
        const int steps = HistoryCount();
        AnswerMenu({QStringLiteral("範囲 5～7 のカーブ"), QStringLiteral("カーブ編集…")});
        RightClick(6);
        // Although slot 6 was right-clicked, the editor starts from slot 5's linear curve.
        EXPECT_EQ(started, PresetCurve(CurveKind::Linear)) << "the range's first slot is 5";
        if (!ok) {
            EXPECT_EQ(HistoryCount(), steps) << "cancelled";
            EXPECT_EQ(Kinds(5, 7), (std::vector<K>{K::Linear, K::EaseIn, K::Linear}));
            continue;
        }
        EXPECT_EQ(HistoryCount(), steps + 1);
        // P2 stays at (1, 1) from the linear start, and every slot in 5–7 gets the same curve.
        for (int n = 5; n <= 7; ++n) EXPECT_EQ(SegmentCurves[n], Bezier(0.1f, 1.8f, 1, 1)) << n;
        // One undo step takes back all three slots, including slot 6's EaseIn.
        UndoLastStep();
        EXPECT_EQ(Kinds(5, 7), (std::vector<K>{K::Linear, K::EaseIn, K::Linear}));
    }
}

}  // namespace
