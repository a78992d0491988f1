// Kavconv in English: its dialog shows no Japanese and every button's text
// fits the button in both languages; the dialog's questions and the readers'
// and writer's refusals come out in English with the names and numbers in place.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTranslator>
#include <vector>

#include "conv.h"
#include "conv_fixture.h"
#include "conv_prompter.h"
#include "dialog.h"
#include "english_texts.h"
#include "qt_app_environment.h"

using namespace convtest;
using kavconv::FileAnswer;
using kavconv::FileQuestion;

namespace {

// Every test in this file builds dialogs or installs translators, and this macro provides the Qt
// application they run under.
KAV_QT_TEST_APPLICATION(false);

// Answers every file question with `path` and keeps what it was asked.
class RecordingPrompter : public kavconv::ConvPrompter {
public:
    // The answer every open and save question gets. It is empty until a test sets it before it
    // triggers the dialog.
    QString path;
    // Each file question in the order it was asked, open and save alike, so a test can check both
    // its title and its filters.
    std::vector<FileQuestion> files;
    QStringList notices;  // "caption: text"

    // Hands back `path` with 0 for every open question and shows nothing, so the tests need no
    // user.
    FileAnswer OpenFile(QWidget*, const FileQuestion& q) override {
        files.push_back(q);
        return {path, 0};
    }
    FileAnswer SaveFile(QWidget*, const FileQuestion& q) override {
        files.push_back(q);
        return {path, 0};
    }
    void Notice(QWidget*, const QString& text, const QString& caption) override {
        notices << caption + QStringLiteral(": ") + text;
    }
    // Records the question the same way as a notice and always answers no, so any path that asks
    // for confirmation takes its declining branch.
    bool AskYesNo(QWidget*, const QString& text, const QString& caption) override {
        notices << caption + QStringLiteral(": ") + text;
        return false;
    }
};

// The parameter chooses the language: true installs the English catalogue, and false installs
// none, so the source texts are shown.
class ConvLanguage : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        if (GetParam()) {
            // Loading fails when the catalogue has not been built, and the streamed message names
            // the target that builds it.
            ASSERT_TRUE(english.load(QStringLiteral("kavelin_en"), QStringLiteral(KAV_TRANSLATIONS_DIR)))
                << "the catalogue is built by the target kav_translations";
            QCoreApplication::installTranslator(&english);
        }
        // Clears converter state left by earlier tests and points its working folder at this
        // test's fresh temporary directory.
        kavconv::ConvReset();
        kavconv::CurrentPath = dir.path();
        kavconv::SetPrompter(&prompter);
    }
    void TearDown() override {
        // The converter is detached from the prompter here because the prompter is destroyed along
        // with the fixture.
        kavconv::SetPrompter(nullptr);
        // This also runs for the Japanese instance, where no translator was installed, and Qt then
        // simply reports that there was nothing to remove.
        QCoreApplication::removeTranslator(&english);
    }

    QTemporaryDir dir;
    QTranslator english;
    RecordingPrompter prompter;
};

// A separate suite name, so that tests which only make sense in English get only the English
// instantiation at the end.
class ConvEnglish : public ConvLanguage {};

TEST_P(ConvEnglish, DialogShowsNoJapanese) {
    kavconv::ConvDialog dialog;
    const QStringList left = JapaneseLeftIn(&dialog);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ConvLanguage, EveryButtonTextFitsItsButton) {
    kavconv::ConvDialog dialog;
    QStringList cut;
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        // The room for text is the button's width minus the style's frame width on each side.
        const int room = b->width() - 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        const int ink =
            b->fontMetrics().tightBoundingRect(QString(b->text()).remove(QLatin1Char('&'))).right() + 1;
        if (ink > room)
            cut << QStringLiteral("%1 \"%2\": %3 px of text in %4 px")
                       .arg(DescribeWidget(b), b->text())
                       .arg(ink)
                       .arg(room);
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ConvEnglish, QuestionsAndNoticesAreEnglish) {
    kavconv::ConvDialog dialog;
    // A wrong file type: the question asked and the notice that follows.
    prompter.path = dir.filePath(QStringLiteral("motion.dat"));
    // Simulates the text-open button. The prompter answers with motion.dat, and the English
    // refusal notice that follows is checked below.
    dialog.DialogProc1(kavconv::IDC_TEXTOPEN);
    ASSERT_EQ(prompter.files.size(), 1u);
    EXPECT_EQ(prompter.files[0].title, QStringLiteral("Choose a file"));
    EXPECT_EQ(prompter.files[0].filters,
              (QStringList{QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")}));
    // The prompter joins caption and text as "caption: text".
    EXPECT_EQ(prompter.notices, QStringList{QStringLiteral("Error: Cannot open the file.")});
}

TEST_P(ConvEnglish, RefusalsNameTheFileAndTheNumbers) {
    QString why;
    // Three bytes against the legacy size, and both numbers must appear in the English sentence.
    EXPECT_FALSE(kavconv::LegacyFromBytes("abc", 3, QStringLiteral("short.txt"), &why));
    EXPECT_EQ(why, QStringLiteral("short.txt is too short.\nIt has only 3 bytes, but 158800 are needed."));

    // A reason of the file system below the file's own line.
    kavconv::textFullFileName = dir.filePath(QStringLiteral("gone.txt"));
    EXPECT_FALSE(kavconv::TextRead(&why));
    EXPECT_EQ(why, QStringLiteral("Cannot open %1\nThe file does not exist.")
                       .arg(dir.filePath(QStringLiteral("gone.txt"))));

    // A size limit in words English reads.
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("big.prt")), QByteArray(1024 * 1024 + 1, 'a')));
    kavconv::prtFullFileName = dir.filePath(QStringLiteral("big.prt"));
    // One byte past 1 MiB (1048577 bytes) is shown rounded to one decimal as 1.0 MB.
    EXPECT_FALSE(kavconv::PrtRead(&why));
    EXPECT_TRUE(why.endsWith(QStringLiteral("The file is too large (1.0 MB, the limit is 1 MB).")))
        << why.toStdString();

    const char line[] = "\xED\x95\x9C.x\n";  // Hangul: no Shift-JIS form
    // Line numbers in the refusal count from 1.
    EXPECT_FALSE(kavconv::PartListFromBytes(line, sizeof line - 1, QStringLiteral("p.prt"), {}, &why));
    EXPECT_EQ(why, QStringLiteral("Line 1 of p.prt has a character that Shift-JIS cannot represent"));
}

// The name generator gives the single instance a readable suffix instead of an index.
INSTANTIATE_TEST_SUITE_P(English, ConvEnglish, ::testing::Values(true), [](const auto&) { return "Texts"; });
INSTANTIATE_TEST_SUITE_P(Languages, ConvLanguage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "Japanese"; });

}  // namespace
