// "振り付けの下書き…" on the real window, the demo's stored slots as the
// library and a generated song with bars and sections: the draft shows while
// the dialog is open and plays, OK keeps it as one undo step that undoes to the same
// bytes, Cancel and a refusal leave the same bytes, "別の案" drafts another,
// and a document that comes while the dialog is open closes it untouched.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/frame_loop.h"
#include "app/main_window.h"
#include "app/music_menu.h"
#include "app/shell.h"
#include "drum_track.h"
#include "model/motion.h"
#include "model/pose_tools.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "panels/panel_prompter.h"
#include "panels/shared_commands.h"
#include "platform/win/menu_resource.h"
#include "qt_app_environment.h"
#include "song_maker.h"
#include "ui/history.h"

namespace {

// The window is started once per test process through this macro; each test then starts the editor
// itself in SetUp and ends it in TearDown.
KAV_QT_TEST_APPLICATION(true);

// The sample choreography, found through the source directory macro; SetUp opens it on every test,
// and the last test reopens it and compares against its bytes on disk.
const char kDemo[] = KAV_SOURCE_DIR "/samples/demo.mod";

// Each test starts the editor on the demo with settings kept in a temporary folder, takes the
// stored slots first..last as the draft's library, and places a generated song so that slot `from`
// sounds on its first beat; TearDown shuts down only when StartUp left a window.
class DraftDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        // Both the native and the INI user settings go into the temporary folder, so whatever the
        // dialog or the menus remember stays out of the user's settings and out of later tests.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           tmp_.filePath(QStringLiteral("settings")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           tmp_.filePath(QStringLiteral("settings")));
        // PULSE_SERVER names a socket under /nonexistent, so a PulseAudio client in this process
        // finds no sound server to connect to.
        qputenv("PULSE_SERVER", "unix:/nonexistent/kavelin-test/native");
        // The document's music is cleared before StartUp, so the window starts without a song left
        // by another test.
        SetDocumentMusic({});
        ASSERT_TRUE(StartUp());
        // g_hwnd is the window StartUp made; the static_cast relies on that window being a
        // MainWindow.
        window = static_cast<MainWindow*>(g_hwnd);
        OpenAtStart(kDemo);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The prompter records every message it is asked to show, so an empty list means opening
        // the demo showed nothing.
        ASSERT_TRUE(prompter.shown.empty());
        // The library: the demo's stored slots; the draft after them.
        for (int n = 0; n < kSlotCount; ++n)
            if (SlotHoldsPose(Cha.pTop, n)) {
                // first keeps the lowest slot that holds a pose and last the highest; the slots
                // between them may be empty.
                if (first < 0) first = n;
                last = n;
            }
        // The library must span at least three slot numbers, so that cutting libraryTo down to
        // `first` in the refusal case gives a narrower library than the default.
        ASSERT_GE(last, first + 2);
        // The drafted range starts five slots past the library, so the draft never writes over the
        // library's poses, and runs 40 slots further, clamped to the last slot: with last = 7,
        // from is 12 and to is 52 unless kSlotCount - 1 is smaller.
        from = last + 5;
        to = std::min(kSlotCount - 1, from + 40);
        // A failed ASSERT inside PlaceSong only returns from that helper; ASSERT_NO_FATAL_FAILURE
        // stops SetUp as well.
        ASSERT_NO_FATAL_FAILURE(PlaceSong());
    }
    // The song in place, loaded, without an undo step.
    void PlaceSong() {
        // A B A B C B, four bars each, loud, quiet and between.
        BarSong p;
        // Three chords of three frequencies each; a section's letter picks one through `*l - 'A'`:
        // A the first, B the second, C the third.
        const std::vector<std::vector<double>> chords = {{220, 277, 330}, {196, 247, 294}, {175, 220, 262}};
        for (const char* l = "ABABCB"; *l; ++l)
            for (int bar = 0; bar < 4; ++bar) {
                // Six letters of four bars each make 24 bars, each with one chord and one
                // loudness: A at 1.0, B at 0.2, C at 0.6.
                p.chords.push_back(chords[size_t(*l - 'A')]);
                p.loudness.push_back(*l == 'A' ? 1.0 : *l == 'B' ? 0.2 : 0.6);
            }
        const QString song = tmp_.filePath(QStringLiteral("song.wav"));
        // The WAV goes to the temporary folder under the file name's local encoding; a failed
        // write stops the test here.
        ASSERT_TRUE(WriteWav(QFile::encodeName(song).toStdString(), MakeBarSong(p)));
        MusicSettings s;
        s.path = song;
        s.hasGrid = true;
        s.grid = {p.bpm, p.firstBeat};
        s.beatsPerBar = 4;
        // A section is four bars of four beats, in seconds: at 120 bpm that is 16 * 60 / 120 = 8
        // seconds.
        const double section = 4 * 4 * 60.0 / p.bpm;
        // Section i runs from i * section + firstBeat to (i + 1) * section + firstBeat, except
        // that the first starts at 0 and so also covers the lead-in before the first beat; each is
        // named by its letter in "ABABCB".
        for (int i = 0; i < 6; ++i)
            s.sections.push_back({i * section + (i ? p.firstBeat : 0), (i + 1) * section + p.firstBeat,
                                  std::string(1, "ABABCB"[i])});
        // Slot `from` sounds on the first beat.
        s.offset = p.firstBeat - SlotSongTime(from) + DocumentMusic().offset;
        // Setting the music starts a load that runs through frames; the loop below keeps running
        // frames until the load ends or 30 seconds pass, and the test stops if it has not ended.
        SetDocumentMusic(s);
        QElapsedTimer t;
        t.start();
        while (MusicLoading() && t.elapsed() < 30000) Frames(1);
        ASSERT_FALSE(MusicLoading());
        // Any undo step the music change made is dropped, so every test starts with nothing to
        // undo; the tests check CanUndo and HistoryCount against that.
        ClearHistory();
    }
    void TearDown() override {
        if (g_hwnd) {
            GameEnd(&Cha);
            ShutDown();
        }
        // The song is cleared again, so the next test's StartUp does not find it.
        SetDocumentMusic({});
    }
    // Runs frames as the loop does: the pending events first, then one frame.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            RunFrame();
        }
    }
    // MenuAction finds the QAction of a command id in the window's menu bar.
    QAction* Action(int id) const { return MenuAction(window->menuBar(), id); }
    // The .mod and its companion as a save would write them.
    std::string Saved() const {
        const ChoreographyBytes b =
            EncodeChoreography(&Cha, Cha.pTop, tmp_.filePath(QStringLiteral("dance.mod")));
        // The .mod bytes and the companion are joined by a NUL, with "none" when there is no
        // companion, so a single comparison covers both and a missing companion differs from an
        // empty one.
        return b.mod + '\0' + b.dance.value_or("none");
    }
    // Opens the dialog, the library and range set; `inside` runs while it is open.
    void WithDialog(const std::function<void(QDialog*)>& inside) {
        // trigger() below runs the dialog's modal loop; the zero-delay single shot fires inside
        // that loop, and `saw` shows that it found the dialog there.
        bool saw = false;
        QTimer::singleShot(0, [&] {
            // A failed ASSERT here only leaves the lambda; `saw` then stays false and the ASSERT
            // after Frames fails the test.
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            saw = true;
            // The spin boxes are found by object name and set to the library first..last and the
            // range from..to before `inside` runs.
            for (auto [name, value] :
                 {std::pair{"libraryFrom", first}, {"libraryTo", last}, {"from", from}, {"to", to}})
                d->findChild<QSpinBox*>(QString::fromLatin1(name))->setValue(value);
            inside(d);
            // A dialog that `inside` left open is cancelled, so the modal loop ends and trigger()
            // returns.
            if (d->isVisible()) d->reject();
        });
        ASSERT_TRUE(Action(IDM_MUSIC_DRAFT)->isEnabled());
        Action(IDM_MUSIC_DRAFT)->trigger();
        // One frame after the dialog has closed, before `saw` is checked.
        Frames(1);
        ASSERT_TRUE(saw);
    }
    // Finds the OK button by its text, with or without the mnemonic ampersand; null when there is
    // none.
    static QPushButton* Ok(QDialog* d) {
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK") || b->text() == QStringLiteral("&OK")) return b;
        return nullptr;
    }

    PanelPrompter prompter;
    MainWindow* window = nullptr;
    QTemporaryDir tmp_;
    // first and last bound the library found in SetUp; from and to are the drafted range, past the
    // library.
    int first = -1, last = -1, from = 0, to = 0;
};

// The draft is written into the document while the dialog is open, so Saved() differs from
// `before` before OK is pressed, and the history stays empty until OK.
TEST_F(DraftDialogTest, OkKeepsTheDraftShownAsOneUndoStepThatUndoesToTheSameBytes) {
    const std::string before = Saved();
    std::string firstDraft, secondDraft;
    WithDialog([&](QDialog* d) {
        firstDraft = Saved();
        EXPECT_NE(firstDraft, before);
        // The "why" label holds the reason for a refusal; an empty label goes with a draft made.
        EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("why"))->text().isEmpty());
        ASSERT_NE(Ok(d), nullptr);
        EXPECT_TRUE(Ok(d)->isEnabled());
        // Another draft while the draft plays, frames running in the dialog.
        d->findChild<QPushButton*>(QStringLiteral("play"))->click();
        QTest::qWait(100);
        // "another" drafts again; the new bytes must differ from the first draft and from the
        // document as it was.
        d->findChild<QPushButton*>(QStringLiteral("another"))->click();
        QTest::qWait(100);
        secondDraft = Saved();
        EXPECT_NE(secondDraft, firstDraft);
        EXPECT_NE(secondDraft, before);
        // Neither draft has made an undo step while the dialog stays open.
        EXPECT_FALSE(CanUndo());
        // OK closes the dialog, so WithDialog's reject is skipped.
        Ok(d)->click();
    });
    EXPECT_EQ(Saved(), secondDraft);
    // The whole session is one step, named with its range: from 12 to 52 gives "振り付けの下書き 12～52".
    EXPECT_EQ(HistoryCount(), 1);
    EXPECT_EQ(UndoText(), QStringLiteral("振り付けの下書き %1～%2").arg(from).arg(to));
    // The music keeps one fitted pair, whose second value is the end of the drafted range.
    const std::vector<std::pair<int, int>> fitted = DocumentMusic().fitted;
    ASSERT_EQ(fitted.size(), 1u);
    EXPECT_EQ(fitted[0].second, to);
    // Undo brings back exactly the bytes from before the dialog; redo brings back the second
    // draft, not the first.
    UndoLastStep();
    EXPECT_EQ(Saved(), before);
    RedoNextStep();
    EXPECT_EQ(Saved(), secondDraft);
}

TEST_F(DraftDialogTest, CancelAndARefusalLeaveTheSameBytes) {
    const std::string before = Saved();
    // Each case has a label, a code for the library's end and whether the dialog should refuse; -2
    // cuts the library down to the single slot `first`.
    const struct {
        const char* what;
        int libraryTo;  // -1: the demo's last stored slot
        bool refused;
    } cases[] = {{"drafted", -1, false}, {"one pose", -2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WithDialog([&](QDialog* d) {
            // Changing the library's end takes effect at once: the draft is made again or refused
            // as the value changes.
            if (c.libraryTo == -2) d->findChild<QSpinBox*>(QStringLiteral("libraryTo"))->setValue(first);
            // A refusal leaves the bytes as they were; a draft changes them.
            EXPECT_EQ(Saved() == before, c.refused);
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("why"))->text().isEmpty(), !c.refused);
            EXPECT_EQ(Ok(d)->isEnabled(), !c.refused);
            // OK while refused keeps the dialog open.
            d->accept();
            EXPECT_EQ(d->isVisible(), c.refused);
            if (d->isVisible()) d->reject();
        });
        if (c.refused) {
            EXPECT_EQ(Saved(), before);
            EXPECT_FALSE(CanUndo());
        } else {
            // The kept draft is undone, so the next case starts from `before` with an empty
            // history.
            UndoLastStep();
        }
    }
    // Cancel after a draft was shown.
    WithDialog([&](QDialog* d) {
        // Even with a draft already shown, Cancel restores the bytes and leaves nothing to undo.
        EXPECT_NE(Saved(), before);
        d->reject();
    });
    EXPECT_EQ(Saved(), before);
    EXPECT_FALSE(CanUndo());
}

TEST_F(DraftDialogTest, EveryEntryDraftsAnewAtOnce) {
    // Each change is a std::function, so that the "shorter" case can capture the fixture's `to` by
    // reference.
    const struct {
        const char* what;
        std::function<void(QDialog*)> change;
    } changes[] = {
        {"lively", [](QDialog* d) { d->findChild<QSlider*>(QStringLiteral("energy"))->setValue(100); }},
        {"calm", [](QDialog* d) { d->findChild<QSlider*>(QStringLiteral("energy"))->setValue(0); }},
        {"repeats mirrored",
         [](QDialog* d) { d->findChild<QCheckBox*>(QStringLiteral("mirrorRepeats"))->setChecked(true); }},
        {"repeats free",
         [](QDialog* d) { d->findChild<QCheckBox*>(QStringLiteral("repeat"))->setChecked(false); }},
        {"mirror images",
         [](QDialog* d) { d->findChild<QCheckBox*>(QStringLiteral("mirror"))->setChecked(true); }},
        {"shorter", [&](QDialog* d) { d->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(to - 10); }},
    };
    WithDialog([&](QDialog* d) {
        // `shown` holds the bytes of the draft now in the document; every change must give
        // different bytes at once, with no frames or clicks in between.
        std::string shown = Saved();
        for (const auto& c : changes) {
            SCOPED_TRACE(c.what);
            // The changes pile up: each one applies on top of those before it, so "repeats free"
            // clears "repeat" while mirrorRepeats is still checked.
            c.change(d);
            EXPECT_NE(Saved(), shown);
            EXPECT_TRUE(d->findChild<QLabel*>(QStringLiteral("why"))->text().isEmpty());
            // The new draft becomes the baseline for the next change.
            shown = Saved();
        }
    });
}

// The range's ends taken from the song's sections: the first slot at or after
// a section's start, the last before its end.
TEST_F(DraftDialogTest, TheRangeComesFromTheSongsSections) {
    // The sections as PlaceSong stored them.
    const std::vector<MusicSection> sections = DocumentMusic().sections;
    double times[kSlotCount];
    // times[n] is the song time at which slot n sounds, with the offset PlaceSong set.
    for (int n = 0; n < kSlotCount; ++n) times[n] = SlotSongTime(n);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        // start moves to the first slot at or after the section's start and end to the last slot
        // before the section's end, both with a 1e-6 second tolerance, so a slot that falls
        // exactly on a boundary belongs to the section that begins there.
        int start = 0, end = 0;
        while (times[start] < sections[size_t(i)].start - 1e-6) ++start;
        while (end + 1 < kSlotCount && times[end + 1] < sections[size_t(i)].end - 1e-6) ++end;
        // The section must hold at least two slots and end before the last slot, or the expected
        // ends could not be told apart from clamping.
        ASSERT_LT(start, end);
        ASSERT_LT(end, kSlotCount - 1);
        WithDialog([&](QDialog* d) {
            // The entries: "as the slots say", then each section.
            d->findChild<QComboBox*>(QStringLiteral("startAt"))->setCurrentIndex(i + 1);
            // Entry i + 1 is section i, since entry 0 is "as the slots say".
            d->findChild<QComboBox*>(QStringLiteral("endAt"))->setCurrentIndex(i + 1);
            // Choosing the entries rewrites the from and to spin boxes.
            EXPECT_EQ(d->findChild<QSpinBox*>(QStringLiteral("from"))->value(), start);
            EXPECT_EQ(d->findChild<QSpinBox*>(QStringLiteral("to"))->value(), end);
        });
    }
}

TEST_F(DraftDialogTest, ADocumentThatComesWhileTheDialogIsOpenClosesItUntouched) {
    // The demo's bytes on disk, compared with the document after it is opened again.
    QFile demo(QString::fromUtf8(kDemo));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    const QByteArray demoBytes = demo.readAll();
    // Two ways to replace the document: the New command, and opening the demo path directly.
    const struct {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"new", [&] { Action(IDM_NEW)->trigger(); }},
        {"open", [&] { OpenPathCommand(QString::fromUtf8(kDemo)); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        // The first case still has the song from SetUp; each replaced document has no song, so the
        // demo is opened again and the song placed again.
        if (!DocumentMusic().HasSong()) {
            OpenPathCommand(QString::fromUtf8(kDemo));
            ASSERT_NO_FATAL_FAILURE(PlaceSong());
        }
        bool closed = false;
        WithDialog([&](QDialog* d) {
            // The replacement happens inside the modal loop; two frames give it time to close the
            // dialog, and `closed` records that before WithDialog would reject it.
            w.leave();
            Frames(2);
            closed = !d->isVisible();
        });
        EXPECT_TRUE(closed);
        // The draft never became an undo step, and the new document has no song.
        EXPECT_FALSE(CanUndo());
        EXPECT_FALSE(DocumentMusic().HasSong());
        // After "open", the document encodes back to the demo's bytes, so nothing of the draft
        // reached the reopened document.
        if (std::string(w.what) == "open") {
            EXPECT_EQ(
                QByteArray::fromStdString(EncodeChoreography(&Cha, Cha.pTop, QString::fromUtf8(kDemo)).mod),
                demoBytes);
        }
    }
}

}  // namespace
