// The editor in English: its dialogs (video export, fit to beats, curve
// editor) hold no Japanese, and its messages and questions come out in
// English with their names and numbers in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>

#include "app/curve_dialog.h"
#include "app/frame_loop.h"
#include "app/main_window.h"
#include "app/music_menu.h"
#include "app/music_playback.h"
#include "app/recovery.h"
#include "app/shell.h"
#include "english_texts.h"
#include "model/motion.h"
#include "panels/music_doc.h"
#include "panels/panel_prompter.h"
#include "platform/win/menu_resource.h"
#include "platform/win/translations.h"
#include "qt_app_environment.h"
#include "ui/history.h"

// Declared at namespace scope next to QString so googletest's lookup finds it. A failed comparison
// then prints the text in quotes, not as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

KAV_QT_TEST_APPLICATION(true);

// The literal joins onto KAV_SOURCE_DIR, so the demo is read from the source tree wherever the
// test binary runs.
const char kDemo[] = KAV_SOURCE_DIR "/samples/demo.mod";

// Runs `check` on the modal dialog that `open` shows, then closes it.
void WithDialog(const std::function<void()>& open, const std::function<void(QDialog*)>& check) {
    bool seen = false;
    // The zero-delay timer is queued before open(), so it fires inside the modal dialog's own
    // event loop while the dialog is up. reject() then ends that loop and lets open() return.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // An ASSERT in a lambda returns only from the lambda. If no modal dialog is found, seen
        // stays false and the check after open() reports it.
        ASSERT_NE(d, nullptr);
        seen = true;
        check(d);
        d->reject();
    });
    open();
    EXPECT_TRUE(seen) << "no dialog";
}

class EnglishEditor : public ::testing::Test {
protected:
    // Runs once for the suite, before any SetUp calls StartUp, so the windows StartUp builds take
    // their texts from the English catalogue.
    static void SetUpTestSuite() {
        ASSERT_TRUE(InstallLanguage(true)) << "the catalogue is built by the target kav_translations";
    }
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        // Set before StartUp, so any PulseAudio client in this process looks for the server at
        // this socket path instead of the desktop's.
        qputenv("PULSE_SERVER", "unix:/nonexistent/kavelin-test/native");
        // Clears any song left over from an earlier test before the editor starts.
        SetDocumentMusic({});
        ASSERT_TRUE(StartUp());
        // StartUp leaves the window it built in g_hwnd; the cast relies on that window being a
        // MainWindow.
        window = static_cast<MainWindow*>(g_hwnd);
        // The prompter member is constructed before SetUp runs, so it already records any message
        // that start-up or loading the demo shows.
        OpenAtStart(kDemo);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The streamed text is only evaluated when the assertion fails, that is, when shown is
        // non-empty, so shown[0] exists then.
        ASSERT_TRUE(prompter.shown.empty()) << prompter.shown[0].text.toStdString();
    }
    void TearDown() override {
        // GameEnd and ShutDown run only while g_hwnd is set, so a SetUp that failed before or
        // inside StartUp leaves nothing to end.
        if (g_hwnd) {
            GameEnd(&Cha);
            ShutDown();
        }
        SetDocumentMusic({});
    }

    // The document names a song that is not there, with a tempo: its load
    // fails and is told; the entries that need a song and a tempo work.
    void WithMissingSong() {
        MusicSettings s;
        s.path = tmp_.filePath(QStringLiteral("missing.wav"));
        s.offset = 1.5;
        s.hasGrid = true;
        // 120 is the tempo; the offset of 1.5 set above comes back later as "offset 1.50 s" in the
        // export dialog.
        s.grid = {120.0, 0.0};
        SetDocumentMusic(s);
        QElapsedTimer t;
        t.start();
        // Waits at most ten seconds, in 10 ms steps each followed by one frame. The assert after
        // the loop fails the test if loading never finishes.
        while (MusicLoading() && t.elapsed() < 10000) {
            QTest::qWait(10);
            RunFrame();
        }
        ASSERT_FALSE(MusicLoading());
        // Drops the undo history left by setting the song, so each test starts its own steps from
        // an empty history.
        ClearHistory();
    }
    // Gives nullptr when nothing has been shown, which is why callers ASSERT_NE before reading
    // through it.
    const Shown* Last() const { return prompter.shown.empty() ? nullptr : &prompter.shown.back(); }

    // shown and questions record what was displayed and asked. texts and fileAnswers are filled by
    // the tests as the answers to the next text and file questions.
    PanelPrompter prompter;
    MainWindow* window = nullptr;
    // missing.wav and out.glb are only paths inside this folder; neither file is ever written.
    QTemporaryDir tmp_;
};

TEST_F(EnglishEditor, TheDialogsShowNoJapanese) {
    // Needed because an ASSERT inside WithMissingSong only returns from that helper.
    ASSERT_NO_FATAL_FAILURE(WithMissingSong());
    ASSERT_NE(Last(), nullptr);
    // Only the first line of the load failure is compared; the rest of the text is not checked.
    EXPECT_TRUE(Last()->text.startsWith(QStringLiteral("Cannot load the song missing.wav.\n")))
        << Last()->text.toStdString();
    EXPECT_EQ(Last()->caption, QStringLiteral("Music"));

    WithDialog([&] { OnCommand(window, IDM_EXPORT_VIDEO); },
               [](QDialog* d) {
                   EXPECT_EQ(JapaneseLeftIn(d), QStringList());
                   QStringList labels;
                   for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
                   // The label joins the file name with the offset of 1.5, printed with two
                   // decimals.
                   EXPECT_TRUE(labels.contains(QStringLiteral("missing.wav  (offset 1.50 s)")))
                       << labels.join(QLatin1Char('|')).toStdString();
               });

    WithDialog([&] { OnCommand(window, IDM_MUSIC_FIT_BEATS); },
               [&](QDialog* d) {
                   EXPECT_EQ(JapaneseLeftIn(d), QStringList());
                   // From 5 to 2 is a reversed range. accept() reports it at once, so the message
                   // is checked here, before WithDialog rejects the dialog.
                   d->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(5);
                   d->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(2);
                   d->accept();
                   ASSERT_NE(Last(), nullptr);
                   EXPECT_EQ(Last()->text,
                             QStringLiteral("The first slot of the range must be smaller than the last."));
                   EXPECT_EQ(Last()->caption, QStringLiteral("Fit to Beats"));
               });

    WithDialog([&] { EditCurvesCommand(window, 3, 5); },
               [](QDialog* d) {
                   EXPECT_EQ(JapaneseLeftIn(d), QStringList());
                   QStringList labels;
                   for (QLabel* l : d->findChildren<QLabel*>()) labels << l->text();
                   // Slots 3 to 5 inclusive give 5 - 3 + 1 = 3 segments.
                   EXPECT_TRUE(labels.contains(
                       QStringLiteral("Curve of the segments that arrive at slots 3–5 (3 segments)")))
                       << labels.join(QLatin1Char('|')).toStdString();
               });

    // A held curve says what it does; a value typed wrong is named.
    CurveDialog curve(window, 4, 4, PresetCurve(CurveKind::Hold));
    // Built directly and never executed, so its texts and refusals can be read without a modal
    // loop.
    EXPECT_EQ(JapaneseLeftIn(&curve), QStringList());
    auto* x1 = curve.findChild<QLineEdit*>(QStringLiteral("x1"));
    ASSERT_NE(x1, nullptr);
    x1->selectAll();
    // No Return is pressed; the refusal is already there after the keystrokes alone.
    QTest::keyClicks(x1, QStringLiteral("abc"));
    EXPECT_EQ(curve.Refusal(), QStringLiteral("P1 x \"abc\" is not a number."));
    EXPECT_EQ(JapaneseLeftIn(&curve), QStringList());
}

TEST_F(EnglishEditor, MessagesAndQuestionsAreEnglishWithTheirNamesAndNumbers) {
    ASSERT_NO_FATAL_FAILURE(WithMissingSong());
    const QString glb = tmp_.filePath(QStringLiteral("out.glb"));
    // 5000 characters, used as the file name passed to OpenAtStart.
    const QString tooLong(5000, QLatin1Char('a'));
    const struct Case {
        const char* what;
        std::function<void()> act;
        QString text, caption;
    } cases[] = {
        {"the version box", [&] { OnCommand(window, IDM_VERSION); }, QStringLiteral("Version 1.17"),
         QStringLiteral("About Kavelin")},
        {"quitting with nothing unsaved", [&] { OnClose(window); }, QStringLiteral("Quit Kavelin?"),
         QStringLiteral("Quit")},
        {"a volume out of range",
         [&] {
             // 200 lies outside 0–100, so the volume is refused with a message.
             prompter.texts = {QStringLiteral("200")};
             OnCommand(window, IDM_MUSIC_VOLUME);
         },
         QStringLiteral("Enter the volume as a number from 0 to 100."), QStringLiteral("Volume")},
        {"a tap with the song stopped", [&] { OnCommand(window, IDM_MUSIC_TAP_TEMPO); },
         QStringLiteral("For tap tempo, press T on the beat while the song plays.\nStart playback first."),
         QStringLiteral("Tap Tempo")},
        {"a glTF range that is no range",
         [&] {
             // The file dialog is answered with out.glb, then the range question with text that is
             // not a range.
             prompter.fileAnswers = {glb};
             prompter.texts = {QStringLiteral("from here")};
             OnCommand(window, IDM_EXPORT_GLTF);
         },
         QStringLiteral("Enter the range as the first and last slot, like \"0-99\"."),
         QStringLiteral("Export to glTF 2.0")},
        {"a web page range that is no range",
         [&] {
             prompter.fileAnswers = {glb};
             prompter.texts = {QStringLiteral("from here")};
             OnCommand(window, IDM_EXPORT_WEB_PAGE);
         },
         QStringLiteral("Enter the range as the first and last slot, like \"0-99\"."),
         QStringLiteral("Export as Web Page")},
        {"a file name too long to open at start", [&] { OpenAtStart(qPrintable(tooLong)); },
         QStringLiteral("Cannot open the file"), QStringLiteral("Error")},
    };
    // Each case must show exactly one new message. SCOPED_TRACE puts the case's name on any
    // failure inside the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = prompter.shown.size();
        c.act();
        ASSERT_EQ(prompter.shown.size(), before + 1);
        EXPECT_EQ(Last()->text, c.text);
        EXPECT_EQ(Last()->caption, c.caption);
    }
    EXPECT_TRUE(prompter.questions.contains(QStringLiteral("Volume (0–100 %)")))
        << prompter.questions.join(QLatin1Char('|')).toStdString();
    // Read as a static text; nothing is played here.
    EXPECT_EQ(MusicPlayback::NoSoundText(),
              QStringLiteral("Cannot connect to the sound server; playing without sound."));

    // A setting's undo step is named in English on the Edit menu.
    prompter.texts = {QStringLiteral("50")};
    OnCommand(window, IDM_MUSIC_VOLUME);
    EXPECT_EQ(UndoText(), QStringLiteral("Volume"));
}

TEST_F(EnglishEditor, TheRecoveryQuestionNamesTheDocumentAndItsTime) {
    // A copy left by an editor that is gone.
    const QString folder = RecoveryRoot() + QStringLiteral("/1-1");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Kept in UTC. The question shows local time, so the expected text converts it the same way.
    const QDateTime when = QDateTime::currentDateTimeUtc();
    // The second field, "dance", is the name that appears in the question.
    const RecoveryInfo info{QString(), QStringLiteral("dance"), QStringLiteral("dance.mod"), when};
    std::string reason;
    ASSERT_TRUE(
        WriteRecoveryFiles(folder, info.file, "choreography", std::nullopt, RecoveryInfoJson(info), &reason))
        << reason;
    EXPECT_FALSE(OfferRecovery());  // put off: the scripted prompter answers "later"
    ASSERT_NE(Last(), nullptr);
    EXPECT_EQ(Last()->buttons, MB_RECOVER);
    EXPECT_EQ(Last()->text, QStringLiteral("Changes from last time were not saved. Recover them?\ndance (%1)")
                                .arg(when.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"))));
    EXPECT_EQ(Last()->caption, QStringLiteral("Recover"));
    // Removes the copy so later runs and tests find no recovery left behind.
    QDir(folder).removeRecursively();
}

}  // namespace
