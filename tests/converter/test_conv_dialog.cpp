// Kavconv's dialog driven through a scripted prompter: which questions it asks,
// with which texts, and what it writes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <string>
#include <vector>

#include "conv.h"
#include "conv_fixture.h"
#include "dialog.h"
#include "conv_prompter.h"
#include "qt_app_environment.h"
#include "when_shown.h"

using namespace convtest;
using kavconv::FileAnswer;
using kavconv::FileQuestion;

namespace {

// The widgets need an application, created when the first test runs (listing
// the tests needs none).
KAV_QT_TEST_APPLICATION(false);

// One question as the dialog asked it.
struct Asked {
    // One entry per prompter call. file is filled only for Open and Save, and text and caption
    // only for Notice and YesNo. owner records the widget the question was parented to.
    enum Kind { Open, Save, Notice, YesNo } kind;
    FileQuestion file;
    QString text, caption;
    QWidget* owner;
};

// Answers questions in order from a script; a question beyond the script fails
// the test and is answered with "cancel".
class ScriptedPrompter : public kavconv::ConvPrompter {
public:
    // file answers Open and Save, and yes answers YesNo.
    struct Answer {
        FileAnswer file;
        bool yes = false;
    };
    std::deque<Answer> script;
    std::vector<Asked> asked;

    FileAnswer OpenFile(QWidget* owner, const FileQuestion& q) override {
        asked.push_back({Asked::Open, q, {}, {}, owner});
        return Next().file;
    }
    FileAnswer SaveFile(QWidget* owner, const FileQuestion& q) override {
        asked.push_back({Asked::Save, q, {}, {}, owner});
        return Next().file;
    }
    // A notice takes nothing from the script, so scripts list answers only for the questions that
    // return one.
    void Notice(QWidget* owner, const QString& text, const QString& caption) override {
        asked.push_back({Asked::Notice, {}, text, caption, owner});
    }
    bool AskYesNo(QWidget* owner, const QString& text, const QString& caption) override {
        asked.push_back({Asked::YesNo, {}, text, caption, owner});
        return Next().yes;
    }

private:
    // ADD_FAILURE is non-fatal, so the test goes on. The dialog gets a value-initialised Answer,
    // whose yes is false.
    Answer Next() {
        if (script.empty()) {
            ADD_FAILURE() << "unexpected question";
            return {};
        }
        Answer a = script.front();
        script.pop_front();
        return a;
    }
};

class ConvDialogTest : public ::testing::Test {
protected:
    // Order matters. The module's global state is reset and CurrentPath pointed at the temporary
    // folder before the dialog is built. The scripted prompter is installed before any button can
    // ask a question, and the spy watches finished before show, so Ended sees every close.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(WriteBytes(Path("MOTION.TXT"), DistinctLegacy()));
        ASSERT_TRUE(WriteBytes(Path("parts.prt"), NumberedPartList()));
        kavconv::ConvReset();
        kavconv::CurrentPath = dir.path();
        prompter.script.clear();
        prompter.asked.clear();
        kavconv::SetPrompter(&prompter);
        dialog = new kavconv::ConvDialog;
        finished = new QSignalSpy(dialog, &QDialog::finished);
        dialog->show();
    }
    // The prompter is uninstalled first because the scripted prompter is a fixture member and must
    // not stay registered after the test.
    void TearDown() override {
        kavconv::SetPrompter(nullptr);
        delete finished;
        delete dialog;
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Controls are found by object name, which is the control id in decimal, so Button(1) finds
    // the widget named "1".
    QPushButton* Button(int id) const { return dialog->findChild<QPushButton*>(QString::number(id)); }
    QLineEdit* Edit(int id) const { return dialog->findChild<QLineEdit*>(QString::number(id)); }
    void Click(int id) { Button(id)->click(); }
    // filter is the index of the filter the user leaves selected; 0 is the first.
    void Answer(const QString& path, int filter = 0) { prompter.script.push_back({{path, filter}, false}); }
    void AnswerYesNo(bool yes) { prompter.script.push_back({{}, yes}); }
    // Leaves both inputs chosen and the question log empty, so each test counts only the questions
    // asked by what follows.
    void ChooseBoth() {
        Answer(Path("MOTION.TXT"));
        Click(kavconv::IDC_TEXTOPEN);
        Answer(Path("parts.prt"));
        Click(kavconv::IDC_PRTOPEN);
        prompter.asked.clear();
    }
    // 0 is QDialog's result for a rejected dialog. A second finished signal, or any other result,
    // makes this false.
    bool Ended() const {
        return finished->count() == 1 && finished->at(0).at(0).toInt() == 0 && !dialog->isVisible();
    }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    kavconv::ConvDialog* dialog = nullptr;
    QSignalSpy* finished = nullptr;
};

TEST_F(ConvDialogTest, ShowsItsControls) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Kavconv"));
    EXPECT_EQ(Button(1)->text(), QStringLiteral("合成"));
    // 合成 is the default button; the Enter key press in EveryConversionRereadsBothInputs relies on
    // this.
    EXPECT_TRUE(Button(1)->isDefault());
    EXPECT_EQ(Button(1003)->text(), QStringLiteral("txtファイル読込"));
    EXPECT_EQ(Button(1004)->text(), QStringLiteral("prtファイル読込"));
    for (int id : {1001, 1002}) {
        ASSERT_NE(Edit(id), nullptr);
        EXPECT_TRUE(Edit(id)->isReadOnly());
        EXPECT_TRUE(Edit(id)->text().isEmpty());
    }
    // The path boxes sit left of the buttons that fill them, "合成" below all.
    EXPECT_LT(Edit(1001)->geometry().right(), Button(1003)->geometry().left());
    EXPECT_GT(Button(1)->geometry().top(), Edit(1002)->geometry().bottom());
    EXPECT_TRUE(dialog->rect().contains(Button(1)->geometry()));
}

TEST_F(ConvDialogTest, GouseiDoesNothingUntilBothInputsAreChosen) {
    struct Case {
        const char* what;
        bool text, prt;
    } cases[] = {{"neither", false, false}, {"motion only", true, false}, {"part list only", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Global state is reset in each case, so a file chosen in an earlier case does not carry
        // over. The same dialog stays open throughout.
        kavconv::ConvReset();
        kavconv::CurrentPath = dir.path();
        if (c.text) {
            Answer(Path("MOTION.TXT"));
            Click(kavconv::IDC_TEXTOPEN);
        }
        if (c.prt) {
            Answer(Path("parts.prt"));
            Click(kavconv::IDC_PRTOPEN);
        }
        prompter.asked.clear();
        // With an input missing, 合成 must neither ask for a save name nor close the dialog.
        Click(kavconv::IDC_GOUSEI);
        EXPECT_TRUE(prompter.asked.empty());
        EXPECT_EQ(finished->count(), 0);
    }
    // No output appears in the input folder after any of the cases.
    EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral("MOTION.TXT"), QStringLiteral("parts.prt")}));
}

TEST_F(ConvDialogTest, OpenDialogsAskForTheirKindAndKeepThePathsCase) {
    Answer(Path("MOTION.TXT"));
    Click(kavconv::IDC_TEXTOPEN);
    Answer(Path("parts.prt"));
    Click(kavconv::IDC_PRTOPEN);
    ASSERT_EQ(prompter.asked.size(), 2u);
    for (const Asked& a : prompter.asked) {
        EXPECT_EQ(a.kind, Asked::Open);
        EXPECT_EQ(a.owner, dialog);
        EXPECT_EQ(a.file.title, QStringLiteral("ファイル選択"));
        EXPECT_EQ(a.file.selectedFilter, 0);
        EXPECT_EQ(a.file.directory, dir.path());
        EXPECT_TRUE(a.file.file.isEmpty());
    }
    EXPECT_TRUE(
        prompter.asked[0].file.filters.value(0).startsWith(QStringLiteral("テキストファイル (*.txt)")));
    EXPECT_TRUE(prompter.asked[1].file.filters.value(0).startsWith(QStringLiteral("PRTファイル (*.prt)")));
    EXPECT_EQ(Edit(1001)->text(), Path("MOTION.TXT"));
    EXPECT_EQ(Edit(1002)->text(), Path("parts.prt"));
    // The path boxes keep the case as chosen, but textFileName holds the bare file name in lower
    // case, without its folder.
    EXPECT_EQ(kavconv::textFileName, QStringLiteral("motion.txt"));
    // Both flags read 1 once both files are chosen. The cancelled reopen below must leave flg1 at
    // 1.
    EXPECT_EQ(kavconv::flg1, 1);
    EXPECT_EQ(kavconv::flg2, 1);

    // The next open dialog starts at the last file; cancelling changes nothing.
    Answer(QString());
    Click(kavconv::IDC_TEXTOPEN);
    // The reopened dialog is offered the last chosen file itself, not only its folder.
    EXPECT_EQ(prompter.asked.back().file.file, Path("MOTION.TXT"));
    EXPECT_EQ(Edit(1001)->text(), Path("MOTION.TXT"));
    EXPECT_EQ(kavconv::flg1, 1);
    EXPECT_EQ(finished->count(), 0);
}

TEST_F(ConvDialogTest, WrongFileTypeEndsTheProgram) {
    struct Case {
        int button;
        const char* file;
    } cases[] = {{kavconv::IDC_TEXTOPEN, "motion.dat"},
                 {kavconv::IDC_TEXTOPEN, "parts.prt"},
                 {kavconv::IDC_PRTOPEN, "MOTION.TXT"},
                 {kavconv::IDC_PRTOPEN, "parts.prt.bak"}};
    // The type is judged by how the name ends: parts.prt.bak is refused as a part list even with
    // .prt inside, and each button refuses the other's kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " " + c.file);
        // The wrong type closes the dialog in use, so each case rebuilds the dialog and spy by
        // calling TearDown and SetUp by hand.
        TearDown();
        SetUp();
        Answer(Path(c.file));
        Click(c.button);
        // Two questions: the open dialog, then the notice. The dialog then ends with neither path
        // box filled.
        ASSERT_EQ(prompter.asked.size(), 2u);
        EXPECT_EQ(prompter.asked[1].kind, Asked::Notice);
        EXPECT_EQ(prompter.asked[1].text, QStringLiteral("ファイルが開けません"));
        EXPECT_EQ(prompter.asked[1].caption, QStringLiteral("エラー"));
        EXPECT_EQ(prompter.asked[1].owner, dialog);
        EXPECT_TRUE(Ended());
        EXPECT_TRUE(Edit(1001)->text().isEmpty() && Edit(1002)->text().isEmpty());
    }
}

// Cases traced: with filter 0 (*.mod), "dance" gets .mod added. With filter 1, "dance" is written
// as typed. "Dance.MOD" becomes dance.mod under either filter.
TEST_F(ConvDialogTest, SaveNameGetsModWhenThatFilterIsLeftSelected) {
    struct Case {
        const char* typed;
        int filter;
        const char* written;
    } cases[] = {{"Dance.MOD", 0, "dance.mod"},
                 {"dance", 0, "dance.mod"},
                 {"dance", 1, "dance"},
                 {"Dance.MOD", 1, "dance.mod"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " filter " + std::to_string(c.filter));
        // A new output folder per case lets Entries check that exactly one file, with the expected
        // name, was written.
        QTemporaryDir out;
        ChooseBoth();
        Answer(out.filePath(QString::fromUtf8(c.typed)), c.filter);
        Click(kavconv::IDC_GOUSEI);
        ASSERT_EQ(prompter.asked.size(), 1u);
        const Asked& save = prompter.asked[0];
        EXPECT_EQ(save.kind, Asked::Save);
        EXPECT_EQ(save.owner, dialog);
        EXPECT_EQ(save.file.title, QStringLiteral("ファイル選択"));
        EXPECT_EQ(save.file.filters.size(), 2);
        EXPECT_TRUE(save.file.filters.value(0).startsWith(QStringLiteral("*.mod (*.mod)")));
        EXPECT_TRUE(save.file.filters.value(1).startsWith(QStringLiteral("全てのファイル")));
        EXPECT_EQ(save.file.selectedFilter, 0);
        EXPECT_EQ(Entries(out.path()), QStringList{QString::fromUtf8(c.written)});
        EXPECT_EQ(ReadBytes(out.filePath(QString::fromUtf8(c.written))).size(), kOutputBytes);
        // Saving does not end the dialog, so further conversions can follow.
        EXPECT_EQ(finished->count(), 0);
    }
}

TEST_F(ConvDialogTest, OverwriteIsAskedAboutTheFileReallyWritten) {
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("dance.mod"));
    ASSERT_TRUE(WriteBytes(target, "old"));
    ChooseBoth();
    // "dance" becomes dance.mod, which exists: No goes back to the save dialog.
    Answer(out.filePath(QStringLiteral("dance")));
    AnswerYesNo(false);
    Answer(QString());
    Click(kavconv::IDC_GOUSEI);
    // The second save dialog is offered the name as typed, not the .mod name asked about. Its
    // empty answer cancels, so the target keeps "old".
    ASSERT_EQ(prompter.asked.size(), 3u);
    EXPECT_EQ(prompter.asked[1].kind, Asked::YesNo);
    EXPECT_TRUE(prompter.asked[1].text.contains(QStringLiteral("dance.mod")));
    EXPECT_TRUE(prompter.asked[1].text.contains(QStringLiteral("上書きしますか")));
    EXPECT_EQ(prompter.asked[2].kind, Asked::Save);
    EXPECT_EQ(prompter.asked[2].file.file, out.filePath(QStringLiteral("dance")));
    EXPECT_EQ(ReadBytes(target), QByteArray("old"));

    prompter.asked.clear();
    // Dance.MOD maps onto the same existing dance.mod, so Yes overwrites it after exactly two
    // questions.
    Answer(out.filePath(QStringLiteral("Dance.MOD")));
    AnswerYesNo(true);
    Click(kavconv::IDC_GOUSEI);
    EXPECT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(ReadBytes(target).size(), kOutputBytes);
}

TEST_F(ConvDialogTest, EveryConversionRereadsBothInputs) {
    QTemporaryDir out;
    ChooseBoth();
    Answer(out.filePath(QStringLiteral("a.mod")));
    Click(kavconv::IDC_GOUSEI);
    // The part list is rewritten between the two conversions. b.mod can only show changed.x if 合成
    // reads the file again instead of reusing what was read when it was chosen.
    ASSERT_TRUE(WriteBytes(Path("parts.prt"), "changed.x\n"));
    Answer(out.filePath(QStringLiteral("b.mod")));
    // Enter presses the default button.
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_EQ(prompter.asked.size(), 2u);
    // The second save dialog starts at the first output file.
    EXPECT_EQ(prompter.asked[1].file.file, out.filePath(QStringLiteral("a.mod")));
    QByteArray a = ReadBytes(out.filePath(QStringLiteral("a.mod")));
    QByteArray b = ReadBytes(out.filePath(QStringLiteral("b.mod")));
    ASSERT_EQ(b.size(), kOutputBytes);
    // Record 1 is part 1, whose X file is line 1.
    EXPECT_EQ(a.mid(259 + kRecord + 16267, 9), QByteArray("line01.x\0", 9));
    EXPECT_EQ(b.mid(259 + kRecord + 16267, 10), QByteArray("changed.x\0", 10));
    // changed.x is now the only line, so record 2's name is empty and its first byte is zero.
    EXPECT_EQ(b.mid(259 + 2 * kRecord + 16267, 1), QByteArray(1, '\0'));
}

TEST_F(ConvDialogTest, UnreadableInputIsReportedAndNothingIsAskedOrWritten) {
    ChooseBoth();
    // 100 zero bytes fall short of the 158800 the motion text needs, so conversion fails before
    // any save question.
    ASSERT_TRUE(WriteBytes(Path("MOTION.TXT"), QByteArray(100, '\0')));
    Click(kavconv::IDC_GOUSEI);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_EQ(prompter.asked[0].kind, Asked::Notice);
    EXPECT_EQ(prompter.asked[0].caption, QStringLiteral("エラー"));
    EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("MOTION.TXT")));
    EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("158800")));
    // The dialog stays open after a read error, so the input can be fixed and 合成 pressed again, as
    // the second half does.
    EXPECT_EQ(finished->count(), 0);

    prompter.asked.clear();
    // Now the motion text is whole again but the part list is gone. The notice names parts.prt,
    // and nothing is written into the folder.
    QFile::remove(Path("parts.prt"));
    ASSERT_TRUE(WriteBytes(Path("MOTION.TXT"), DistinctLegacy()));
    Click(kavconv::IDC_GOUSEI);
    ASSERT_EQ(prompter.asked.size(), 1u);
    EXPECT_TRUE(prompter.asked[0].text.contains(QStringLiteral("parts.prt")));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("MOTION.TXT")});
}

TEST_F(ConvDialogTest, FailedSaveIsReported) {
    QTemporaryDir out;
    // A folder named taken.mod makes "taken" resolve to an existing name, so the overwrite
    // question is asked and answered Yes. Writing over a folder then fails: the third question is
    // the notice naming taken.mod, and the folder stays as it was.
    ASSERT_TRUE(QDir(out.path()).mkdir(QStringLiteral("taken.mod")));
    ChooseBoth();
    Answer(out.filePath(QStringLiteral("taken")));
    AnswerYesNo(true);
    Click(kavconv::IDC_GOUSEI);
    ASSERT_EQ(prompter.asked.size(), 3u);
    EXPECT_EQ(prompter.asked[2].kind, Asked::Notice);
    EXPECT_TRUE(prompter.asked[2].text.contains(QStringLiteral("taken.mod")));
    EXPECT_EQ(Entries(out.path()), QStringList{QStringLiteral("taken.mod")});
}

TEST_F(ConvDialogTest, ConvertedPartListLinesAreListedOnceSaved) {
    QTemporaryDir out;
    // Lines 2 and 4 only read as UTF-8; line 3 is ﾎｱ in CP932 and stays.
    ASSERT_TRUE(WriteBytes(Path("parts.prt"), "a.x\n部品/顔.x\nparts/\xCE\xB1.x\n右手.x\n"));
    ChooseBoth();
    Answer(out.filePath(QStringLiteral("dance.mod")));
    Click(kavconv::IDC_GOUSEI);
    // The list of converted lines comes after the save, as a notice captioned like the file
    // dialog, with one entry per converted line number.
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[0].kind, Asked::Save);
    const Asked& notice = prompter.asked[1];
    EXPECT_EQ(notice.kind, Asked::Notice);
    EXPECT_EQ(notice.owner, dialog);
    EXPECT_EQ(notice.caption, QStringLiteral("ファイル選択"));
    EXPECT_EQ(notice.text, QStringLiteral("parts.prtの次の行はUTF-8として読み、Shift-JISに変換しました。\n"
                                          "2行目: 部品/顔.x\n4行目: 右手.x"));
    EXPECT_EQ(ReadBytes(out.filePath(QStringLiteral("dance.mod"))).size(), kOutputBytes);

    // Nothing is told when the save fails: nothing was written.
    prompter.asked.clear();
    ASSERT_TRUE(QDir(out.path()).mkdir(QStringLiteral("taken.mod")));
    Answer(out.filePath(QStringLiteral("taken.mod")));
    AnswerYesNo(true);
    Click(kavconv::IDC_GOUSEI);
    // Exactly three questions: save, overwrite, then the error. No list of converted lines
    // follows.
    ASSERT_EQ(prompter.asked.size(), 3u);
    EXPECT_EQ(prompter.asked[2].caption, QStringLiteral("エラー"));
}

TEST_F(ConvDialogTest, EscAndTheCloseBoxEndTheDialog) {
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(Ended());
    // Each way of ending needs its own fresh dialog and spy.
    TearDown();
    SetUp();
    dialog->close();
    EXPECT_TRUE(Ended());
    // Ids without a command of their own end it too.
    TearDown();
    SetUp();
    // DialogProc1 is called directly, without any button, and must end the dialog without asking
    // anything.
    dialog->DialogProc1(2);
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(prompter.asked.empty());
}

// The real prompter: the modal window it opens, handled as the user would once
// it shows (WhenShown).

// Types a name into the file dialog's name box, as the user does.
void TypeName(QFileDialog* d, const QString& name) {
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // A fatal assertion in a void helper returns only from the helper. The caller then goes on and
    // accepts the dialog without a typed name, but the test is already marked failed.
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

class ConvQtPrompterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // owner is shown before each test, and every dialog must report it as its parent.
        owner.show();
    }
    QTemporaryDir dir;
    QWidget owner;
    kavconv::ConvQtPrompter prompter;
};

TEST_F(ConvQtPrompterTest, FileDialogsShowTheirTitleAndFilterLabelsAndReportTheFilterKept) {
    FileQuestion q;
    q.title = QStringLiteral("ファイル選択");
    q.filters = {QStringLiteral("*.mod (*.mod)"), QStringLiteral("全てのファイル (*)")};
    q.directory = dir.path();
    // For each filter index, the user picks that filter and types dance. The answer must carry the
    // index kept. The dialog always opens on the first filter, shown by its label *.mod without
    // the pattern. The prompter adds no extension itself: the path is dance as typed.
    for (int filter : {0, 1}) {
        SCOPED_TRACE(filter);
        QString shownFilter, shownTitle;
        QWidget* parent = nullptr;
        WhenShown<QFileDialog>([&](QFileDialog* d) {
            shownTitle = d->windowTitle();
            shownFilter = d->selectedNameFilter();
            parent = d->parentWidget();
            d->selectNameFilter(q.filters[filter]);
            TypeName(d, QStringLiteral("dance"));
            static_cast<QDialog*>(d)->accept();
        });
        FileAnswer a = prompter.SaveFile(&owner, q);
        EXPECT_EQ(shownTitle, QStringLiteral("ファイル選択"));
        EXPECT_EQ(shownFilter, QStringLiteral("*.mod"));
        EXPECT_EQ(parent, &owner);
        EXPECT_EQ(a.path, dir.filePath(QStringLiteral("dance")));
        EXPECT_EQ(a.filter, filter);
    }

    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("m.txt")), "x"));
    q.filters = {QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("全てのファイル (*)")};
    q.file = dir.filePath(QStringLiteral("m.txt"));
    QString shownFilter;
    // When opening, the starting file m.txt exists, and the first filter is again shown by its
    // label alone.
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        shownFilter = d->selectedNameFilter();
        TypeName(d, QStringLiteral("m.txt"));
        static_cast<QDialog*>(d)->accept();
    });
    FileAnswer a = prompter.OpenFile(&owner, q);
    EXPECT_EQ(shownFilter, QStringLiteral("テキストファイル"));
    EXPECT_EQ(a.path, dir.filePath(QStringLiteral("m.txt")));
}

TEST_F(ConvQtPrompterTest, MessagesHaveNoIconAndTheirCaption) {
    struct Case {
        bool question;
        QMessageBox::StandardButton press;
        bool want;
    } cases[] = {
        {false, QMessageBox::Ok, false}, {true, QMessageBox::Yes, true}, {true, QMessageBox::No, false}};
    // A notice has one button and leaves answer false. A question has two, and only Yes gives
    // true.
    for (const Case& c : cases) {
        QMessageBox::Icon icon = QMessageBox::Warning;
        Qt::TextFormat format = Qt::AutoText;
        QString title, text;
        QWidget* parent = nullptr;
        int buttons = 0;
        // The handler is set up before the call because the box is modal: the call below returns
        // only after the handler clicks a button.
        WhenShown<QMessageBox>([&](QMessageBox* b) {
            icon = b->icon();
            format = b->textFormat();
            title = b->windowTitle();
            text = b->text();
            parent = b->parentWidget();
            buttons = static_cast<int>(b->buttons().size());
            b->button(c.press)->click();
        });
        bool answer = false;
        if (c.question)
            answer =
                prompter.AskYesNo(&owner, QStringLiteral("上書きしますか？"), QStringLiteral("ファイル選択"));
        else
            prompter.Notice(&owner, QStringLiteral("ファイルが開けません"), QStringLiteral("エラー"));
        EXPECT_EQ(icon, QMessageBox::NoIcon);
        // Paths from files are shown as written, never taken for markup.
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(title, c.question ? QStringLiteral("ファイル選択") : QStringLiteral("エラー"));
        EXPECT_EQ(text,
                  c.question ? QStringLiteral("上書きしますか？") : QStringLiteral("ファイルが開けません"));
        EXPECT_EQ(parent, &owner);
        EXPECT_EQ(buttons, c.question ? 2 : 1);
        EXPECT_EQ(answer, c.want);
    }
}

// Runs last in this program: the translation stays installed.
TEST_F(ConvQtPrompterTest, QtsOwnButtonsAndFileDialogSpeakJapanese) {
    ASSERT_TRUE(kavconv::InstallQtJapanese());
    QStringList buttons;
    WhenShown<QMessageBox>([&](QMessageBox* b) {
        for (QAbstractButton* button : b->buttons()) buttons << button->text();
        b->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(
        prompter.AskYesNo(&owner, QStringLiteral("上書きしますか？"), QStringLiteral("ファイル選択")));
    // Sorting makes the comparison independent of the buttons' order in the box.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("いいえ(&N)"), QStringLiteral("はい(&Y)")}));

    FileQuestion q;
    q.title = QStringLiteral("ファイル選択");
    q.filters = {QStringLiteral("テキストファイル (*.txt)")};
    q.directory = dir.path();
    QString lookIn, cancel;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        // The label and the Cancel button are read only if found. A missing one leaves its string
        // empty and fails the comparison below.
        if (auto* label = d->findChild<QLabel*>(QStringLiteral("lookInLabel"))) lookIn = label->text();
        if (auto* box = d->findChild<QDialogButtonBox*>())
            if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) cancel = b->text();
        // Rejecting the dialog answers with an empty path.
        static_cast<QDialog*>(d)->reject();
    });
    EXPECT_TRUE(prompter.OpenFile(&owner, q).path.isEmpty());
    EXPECT_EQ(lookIn, QStringLiteral("アドレス:"));
    EXPECT_EQ(cancel, QStringLiteral("キャンセル"));
}

}  // namespace
