// The real prompter: message boxes without icon owned by the main window,
// the name dialog staying open on a refusal, file dialogs as asked, progress
// windows only for slow tasks. Each modal window is handled once it shows;
// one left open fails the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/win/hwnd.h"
#include "platform/win/qt_prompter.h"
#include "qt_app_environment.h"
#include "when_shown.h"

namespace {

KAV_QT_TEST_APPLICATION(false);

class RealPrompter : public ::testing::Test {
protected:
    void SetUp() override {
        // The owner is shown before it becomes g_hwnd, so the windows the prompter opens against
        // it have a visible parent.
        owner.show();
        g_hwnd = &owner;
    }
    // Clearing g_hwnd keeps the global from pointing at `owner` once the fixture object is gone.
    void TearDown() override { g_hwnd = nullptr; }
    QWidget owner;
    // Declared after `owner`, so the prompter is destroyed first and never outlives the widget it
    // parents to.
    QtPrompter prompter;
};

TEST_F(RealPrompter, MessagesHaveNoIconTheirButtonsAndTheMainWindowAsOwner) {
    // `buttons` is the flag passed to Message, `press` the Qt button clicked, `result` the ID
    // Message must return and `shown` the buttons the box must offer; for example MB_YESNO with No
    // pressed must offer Yes and No and return IDNO.
    struct Case {
        int buttons;
        QMessageBox::StandardButton press;
        int result;
        QMessageBox::StandardButtons shown;
    };
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK, QMessageBox::Ok},
        {MB_YESNO, QMessageBox::Yes, IDYES, QMessageBox::Yes | QMessageBox::No},
        {MB_YESNO, QMessageBox::No, IDNO, QMessageBox::Yes | QMessageBox::No},
    };
    for (const Case& c : cases) {
        // Each start value differs from the expected one, so a handler that never ran fails every
        // check: Warning cannot pass for NoIcon, and a null parent cannot pass for &owner.
        QMessageBox::Icon icon = QMessageBox::Warning;
        QMessageBox::StandardButtons buttons;
        QWidget* parent = nullptr;
        QString title, text;
        // Registered before Message, which blocks in the box's event loop; clicking a button
        // inside the handler is what lets Message return.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            icon = box->icon();
            buttons = box->standardButtons();
            parent = box->parentWidget();
            title = box->windowTitle();
            text = box->text();
            box->button(c.press)->click();
        });
        EXPECT_EQ(prompter.Message(QStringLiteral("保存しますか？"), QStringLiteral("保存確認"), c.buttons),
                  c.result);
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        EXPECT_EQ(buttons, c.shown);
        EXPECT_EQ(parent, &owner);
        EXPECT_EQ(title, QStringLiteral("保存確認"));
        EXPECT_EQ(text, QStringLiteral("保存しますか？"));
    }
}

// A one-line entry says inside what it asks: the label stands in the dialog,
// over the field holding the value to start from.
TEST_F(RealPrompter, AnEntrySaysInsideWhatItAsks) {
    QString title, label, shown;
    // Everything is read before setTextValue, so `shown` holds the value the dialog opened with,
    // not the one typed.
    WhenShown<QInputDialog>([&](QInputDialog* d) {
        title = d->windowTitle();
        label = d->labelText();
        shown = d->textValue();
        d->setTextValue(QStringLiteral("96"));
        d->accept();
    });
    // `text` carries the start value in and the accepted value back out.
    QString text = QStringLiteral("120");
    EXPECT_TRUE(prompter.AskLabelledText(QStringLiteral("テンポ"),
                                         QStringLiteral("1 分間の拍数（bpm、20～400）\n今は 120"), &text));
    EXPECT_EQ(title, QStringLiteral("テンポ"));
    EXPECT_EQ(label, QStringLiteral("1 分間の拍数（bpm、20～400）\n今は 120"));
    EXPECT_EQ(shown, QStringLiteral("120"));
    EXPECT_EQ(text, QStringLiteral("96"));
}

TEST_F(RealPrompter, TheNameDialogStaysOpenAndEmptyAfterARefusal) {
    QStringList checked;
    // Starts non-empty, so the empty-after-refusal check only passes if the handler got past the
    // first click.
    QString afterRefusal = QStringLiteral("unset");
    QString caption;
    WhenShown<QDialog>([&](QDialog* d) {
        caption = d->windowTitle();
        // The edit and the OK button are found by the object names "1009" and "1"; ASSERT_TRUE
        // inside the lambda leaves only the lambda.
        auto* edit = d->findChild<QLineEdit*>(QStringLiteral("1009"));
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("1"));
        ASSERT_TRUE(edit && ok);
        edit->setText(QStringLiteral("taken"));
        // The predicate refuses "taken", so the dialog must still be visible and its field must be
        // cleared before the second try.
        ok->click();
        EXPECT_TRUE(d->isVisible());
        afterRefusal = edit->text();
        edit->setText(QStringLiteral("free"));
        ok->click();
    });
    // AskName hands each name confirmed with OK to the predicate and returns IDOK once it answers
    // true; `checked` records the calls in order.
    const int r = prompter.AskName(QStringLiteral("名前を入力"), [&](const QString& t) {
        checked << t;
        return t == QStringLiteral("free");
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(checked, (QStringList{QStringLiteral("taken"), QStringLiteral("free")}));
    EXPECT_EQ(afterRefusal, QString());
    EXPECT_EQ(caption, QStringLiteral("名前を入力"));

    // Both the button named "2" and closing the window must give IDCANCEL, even with a predicate
    // that accepts anything.
    for (const char* button : {"2", "close"}) {
        WhenShown<QDialog>([button](QDialog* d) {
            if (std::string(button) == "close")
                d->close();
            else
                d->findChild<QPushButton*>(QString::fromUtf8(button))->click();
        });
        EXPECT_EQ(prompter.AskName(QStringLiteral("名前を入力"), [](const QString&) { return true; }),
                  IDCANCEL);
    }
}

TEST_F(RealPrompter, TheFileDialogShowsTheQuestionAndReportsTheChoice) {
    // A fresh folder, removed when the test ends, so the dialog starts somewhere known and empty.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FileQuestion q;
    q.title = QStringLiteral("ファイル選択");
    q.filters = {QStringLiteral("*.mod (*.mod)"), QStringLiteral("全てのファイル (*)")};
    q.startDir = dir.path();
    // With `save` set, the dialog accepts a name that does not exist yet, such as "dance" below.
    q.save = true;
    QString title, folder;
    QStringList filters;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        folder = d->directory().absolutePath();
        filters = d->nameFilters();
        // Choosing the second filter makes filterIndex 1, and the path comes back exactly as
        // typed, with no suffix added.
        d->selectNameFilter(q.filters[1]);
        // "fileNameEdit" is the name field of Qt's own file dialog; this lookup needs that dialog,
        // not a native one.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText(QStringLiteral("dance"));
        QMetaObject::invokeMethod(d, "accept");
    });
    const FileAnswer a = prompter.AskFile(q);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(a.path, QDir(dir.path()).filePath(QStringLiteral("dance")));
    EXPECT_EQ(a.filterIndex, 1);
    EXPECT_EQ(title, q.title);
    // Compared as canonical paths, because the dialog may report the temporary folder through a
    // different spelling of the same place.
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
    EXPECT_EQ(filters, q.filters);

    WhenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_FALSE(prompter.AskFile(q).accepted);
}

// A task that takes long shows which step it is at, and the window goes with
// its object; a quick one shows nothing.
TEST_F(RealPrompter, ProgressShowsForSlowTasksOnlyNamingTheStep) {
    // Looks only among the owner's children, so it returns null once the prompter's progress
    // dialog has been deleted.
    auto dialog = [this] { return owner.findChild<QProgressDialog*>(); };
    {
        // Two steps with no waiting between them: the dialog must stay hidden. After the scope,
        // destroying the ProgressWindow must leave no dialog behind.
        std::unique_ptr<ProgressWindow> quick = prompter.ShowProgress(QStringLiteral("読込中"));
        quick->Step(0, 2, QStringLiteral("全身 を読み込んでいます"));
        quick->Step(2, 2, QStringLiteral("A を読み込んでいます"));
        EXPECT_TRUE(dialog() == nullptr || !dialog()->isVisible());
    }
    EXPECT_EQ(dialog(), nullptr);

    std::unique_ptr<ProgressWindow> slow = prompter.ShowProgress(QStringLiteral("読込中"));
    slow->Step(0, 3, QStringLiteral("全身 を読み込んでいます"));
    EXPECT_TRUE(dialog() == nullptr || !dialog()->isVisible());
    // qWait keeps processing events, so any timer the window started can fire; the step after the
    // pause is the one that shows the dialog.
    QTest::qWait(700);
    slow->Step(1, 3, QStringLiteral("A を読み込んでいます"));
    QTest::qWait(50);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->windowTitle(), QStringLiteral("読込中"));
    EXPECT_EQ(dialog()->labelText(), QStringLiteral("A を読み込んでいます"));
    EXPECT_EQ(dialog()->value(), 1);
    EXPECT_EQ(dialog()->maximum(), 3);
    EXPECT_EQ(dialog()->windowModality(), Qt::WindowModal);
    // No push button among its children means the dialog offers no cancel.
    EXPECT_EQ(dialog()->findChild<QPushButton*>(), nullptr) << "it cannot be cancelled";
    // The dialog may be deleted through the event loop, hence the short wait before checking that
    // it is gone.
    slow.reset();
    QTest::qWait(50);
    EXPECT_EQ(dialog(), nullptr);
}

}  // namespace
