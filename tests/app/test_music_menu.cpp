// The "音楽" menu on the real window: a song opened through the file dialog
// and loaded in the background, undone and redone, or dropped when another
// document comes first; a file that is no song; each setting one undo step;
// the tempo doubled and halved; tap tempo from taps on a clock of the test's
// own, a run ended before the document goes; the entries greyed without a
// song; and the fit dialog's entries. No sound server is used: the player runs on the
// wall clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <deque>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "app/music_menu.h"
#include "app/music_playback.h"
#include "app/shell.h"
#include "app/frame_loop.h"
#include "model/motion.h"
#include "music/peaks.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "panels/panel_prompter.h"
#include "panels/shared_commands.h"
#include "platform/win/menu_resource.h"
#include "render/view_state.h"
#include "drum_track.h"
#include "qt_app_environment.h"
#include "ui/history.h"
#include "ui/timeline.h"
#include "menu_answer.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

KAV_QT_TEST_APPLICATION(true);

const char kDemo[] = KAV_SOURCE_DIR "/samples/demo.mod";

// A mono 16-bit WAV of `seconds`: a 10 ms burst of 1 kHz on every beat of `bpm`.
bool WriteClicks(const QString& path, double seconds, double bpm) {
    Song song;
    song.sampleRate = 22050;
    song.channels = 1;
    song.samples.assign(size_t(seconds * song.sampleRate), 0);
    const double period = 60.0 / bpm;
    for (size_t i = 0; i < song.samples.size(); ++i) {
        const double t = double(i) / song.sampleRate;
        const double inBeat = std::fmod(t, period);
        if (inBeat < 0.01) song.samples[i] = int16_t(20000 * std::sin(2 * M_PI * 1000 * inBeat));
    }
    return WriteWav(QFile::encodeName(path).toStdString(), song);
}

class MusicMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           tmp_.filePath(QStringLiteral("settings")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           tmp_.filePath(QStringLiteral("settings")));
        // The player falls back to the wall clock; no test waits for a server.
        qputenv("PULSE_SERVER", "unix:/nonexistent/kavelin-test/native");
        SetDocumentMusic({});
        ASSERT_TRUE(StartUp());
        window = static_cast<MainWindow*>(g_hwnd);
        OpenAtStart(kDemo);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(prompter.shown.empty()) << prompter.shown[0].text.toStdString();
        ASSERT_TRUE(HistoryIsClean());
        song = tmp_.filePath(QStringLiteral("clicks.wav"));
        ASSERT_TRUE(WriteClicks(song, 8.0, 120.0));
    }
    void TearDown() override {
        SetTapClocks({});
        SetFitBeats({});
        if (g_hwnd) {
            GameEnd(&Cha);
            ShutDown();
        }
        SetDocumentMusic({});
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            RunFrame();
        }
    }
    // Frames until the background load has ended (at most 30 s).
    static void Loaded() {
        QElapsedTimer t;
        t.start();
        while (MusicLoading() && t.elapsed() < 30000) {
            QTest::qWait(10);
            Frames(1);
        }
        ASSERT_FALSE(MusicLoading()) << "the song is still loading";
        Frames(1);
    }
    QAction* Action(int id) const { return MenuAction(window->menuBar(), id); }
    // The entry chosen, as a click or its key does.
    void Choose(int id) {
        ASSERT_TRUE(Action(id)->isEnabled()) << id;
        Action(id)->trigger();
        Frames(1);
    }
    bool Marked() const { return window->windowTitle().endsWith(QStringLiteral(" *")); }

    // The document with the song opened through the menu, loaded.
    void OpenSong() {
        prompter.fileAnswers = {song};
        Choose(IDM_MUSIC_OPEN);
        ASSERT_NO_FATAL_FAILURE(Loaded());
        ASSERT_EQ(DocumentMusic().path, song);
        ASSERT_TRUE(prompter.shown.empty()) << prompter.shown[0].text.toStdString();
    }
    // The song's settings in place without an undo step, loaded.
    void WithSong(bool grid, double bpm = 120.0, double firstBeat = 0.0) {
        MusicSettings s;
        s.path = song;
        s.hasGrid = grid;
        s.grid = {bpm, firstBeat};
        SetDocumentMusic(s);
        ASSERT_NO_FATAL_FAILURE(Loaded());
        // The settings had a tempo, or the detected one is taken: no tempo for the test then.
        if (!grid) {
            s = DocumentMusic();
            s.hasGrid = false;
            SetDocumentMusic(s);
        }
        ClearHistory();
    }

    PanelPrompter prompter;
    MainWindow* window = nullptr;
    QTemporaryDir tmp_;
    QString song;
};

// ---------------------------------------------------------------- opening

TEST_F(MusicMenu, ASongOpenedThroughTheMenuLoadsInTheBackgroundAndIsOneUndoStep) {
    const int serial = EditorSongSerial();
    prompter.fileAnswers = {song};
    Choose(IDM_MUSIC_OPEN);
    ASSERT_EQ(prompter.files.size(), 1u);
    EXPECT_TRUE(prompter.files[0].filters.value(0).contains(QStringLiteral("*.mp3")));
    // Decoded first: nothing of the document changes before the song is there.
    EXPECT_FALSE(Marked());
    ASSERT_NO_FATAL_FAILURE(Loaded());
    ASSERT_NE(EditorMusic().song(), nullptr);
    EXPECT_NEAR(EditorMusic().song()->Seconds(), 8.0, 0.05);
    ASSERT_NE(EditorSongPeaks(), nullptr);
    EXPECT_EQ(EditorSongPeaks()->Frames(), EditorMusic().song()->Frames());
    EXPECT_NE(EditorSongSerial(), serial);
    EXPECT_EQ(DocumentMusic().path, song);
    // The click track's tempo is detected and taken with the song.
    EXPECT_TRUE(DocumentMusic().hasGrid);
    EXPECT_NEAR(DocumentMusic().grid.bpm, 120.0, 1.0);
    EXPECT_TRUE(Marked());
    EXPECT_EQ(UndoText(), QStringLiteral("音楽を開く"));
    EXPECT_TRUE(Action(IDM_MUSIC_OFFSET)->isEnabled());

    Choose(IDM_UNDO);
    EXPECT_EQ(EditorMusic().song(), nullptr);
    EXPECT_EQ(EditorSongPeaks(), nullptr);
    EXPECT_EQ(DocumentMusic(), MusicSettings{});
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(Marked());
    EXPECT_FALSE(Action(IDM_MUSIC_OFFSET)->isEnabled());
    // Redone, the song decoded before comes back at once.
    Choose(IDM_REDO);
    EXPECT_FALSE(MusicLoading());
    EXPECT_NE(EditorMusic().song(), nullptr);
    EXPECT_EQ(DocumentMusic().path, song);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(MusicMenu, TheAnalysedBarsSectionsAndConfidenceComeInTheSameStepAsTheTempo) {
    ASSERT_NO_FATAL_FAILURE(OpenSong());
    const MusicSettings& m = DocumentMusic();
    EXPECT_TRUE(m.beatsPerBar == 3 || m.beatsPerBar == 4) << m.beatsPerBar;
    EXPECT_FALSE(m.sections.empty());
    ASSERT_TRUE(m.confidence.has_value());
    // The timeline says so while the detected tempo is unsure, until the tempo changes.
    EXPECT_EQ(EditorTempoNotice().isEmpty(), !TempoUnsure(m));
    Choose(IDM_MUSIC_DOUBLE_TEMPO);
    EXPECT_TRUE(EditorTempoNotice().isEmpty());
    Choose(IDM_UNDO);
    EXPECT_TRUE(EditorTempoNotice().isEmpty());  // told once
    Choose(IDM_UNDO);
    EXPECT_EQ(DocumentMusic(), MusicSettings{});
}

TEST_F(MusicMenu, AFileThatIsNoSongIsRefusedWithOneMessageAndTheDocumentStaysAsItWas) {
    const QString text = tmp_.filePath(QStringLiteral("notes.mp3"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("these are notes, not music\n");
    f.close();
    prompter.fileAnswers = {text};
    Choose(IDM_MUSIC_OPEN);
    ASSERT_NO_FATAL_FAILURE(Loaded());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_FALSE(prompter.shown[0].text.isEmpty());
    EXPECT_EQ(DocumentMusic(), MusicSettings{});
    EXPECT_EQ(EditorMusic().song(), nullptr);
    EXPECT_FALSE(CanUndo());
    EXPECT_FALSE(Marked());
}

TEST_F(MusicMenu, AFailedOpenThatCutShortTheDocumentsOwnSongLoadsThatSongAfterAll) {
    const QString text = tmp_.filePath(QStringLiteral("notes.wav"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF, but nothing more\n");
    f.close();
    MusicSettings s;
    s.path = song;
    SetDocumentMusic(s);
    ASSERT_TRUE(MusicLoading());
    prompter.fileAnswers = {text};
    Action(IDM_MUSIC_OPEN)->trigger();
    ASSERT_NO_FATAL_FAILURE(Loaded());
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(DocumentMusic().path, song);
    ASSERT_NE(EditorMusic().song(), nullptr);
    EXPECT_NEAR(EditorMusic().song()->Seconds(), 8.0, 0.05);
    EXPECT_FALSE(CanUndo());
}

TEST_F(MusicMenu, ASongTheDocumentNamesThatCannotBeReadIsToldOnceAndTheSettingsStay) {
    MusicSettings s;
    s.path = tmp_.filePath(QStringLiteral("gone.ogg"));
    s.offset = 1.25;
    SetDocumentMusic(s);
    ASSERT_NO_FATAL_FAILURE(Loaded());
    Frames(3);
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(DocumentMusic(), s);
    EXPECT_EQ(EditorMusic().song(), nullptr);
    EXPECT_FALSE(Marked());
}

TEST_F(MusicMenu, ANewerSongCancelsTheLoadOfAnOlderOne) {
    const QString other = tmp_.filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(WriteClicks(other, 3.0, 100.0));
    MusicSettings s;
    s.path = song;
    SetDocumentMusic(s);
    s.path = other;
    SetDocumentMusic(s);
    ASSERT_NO_FATAL_FAILURE(Loaded());
    ASSERT_NE(EditorMusic().song(), nullptr);
    EXPECT_NEAR(EditorMusic().song()->Seconds(), 3.0, 0.05);
    EXPECT_TRUE(prompter.shown.empty());
}

TEST_F(MusicMenu, ALoadCancelledInItsProgressDialogLeavesEverythingAsItWas) {
    prompter.fileAnswers = {song};
    // No frame between: nothing has looked at the thread yet.
    Action(IDM_MUSIC_OPEN)->trigger();
    ASSERT_TRUE(MusicLoading());
    QProgressDialog* progress = window->findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isModal());
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("キャンセル"));
    cancel->click();
    EXPECT_FALSE(MusicLoading());
    // The cancelled thread ends on its own and is joined without a word.
    QTest::qWait(500);
    Frames(3);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(DocumentMusic(), MusicSettings{});
    EXPECT_EQ(EditorMusic().song(), nullptr);
    EXPECT_FALSE(CanUndo());
}

TEST_F(MusicMenu, TheVideoExportOffersTheDocumentsSongAtItsOffset) {
    // What the video dialog offers: whether "音楽を入れる" can be ticked, and the song's line.
    const auto offered = [&](bool* sound, QString* line) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            seen = true;
            for (QCheckBox* box : d->findChildren<QCheckBox*>())
                if (box->text() == QStringLiteral("音楽を入れる"))
                    *sound = box->isEnabled() && box->isChecked();
            for (QLabel* label : d->findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("ずれ"))) *line = label->text();
            d->reject();
        });
        Choose(IDM_EXPORT_VIDEO);
        ASSERT_TRUE(seen);
    };
    bool sound = true;
    QString line;
    ASSERT_NO_FATAL_FAILURE(offered(&sound, &line));
    EXPECT_FALSE(sound);
    EXPECT_TRUE(line.isEmpty());

    ASSERT_NO_FATAL_FAILURE(WithSong(true));
    prompter.texts = {QStringLiteral("1.5")};
    Choose(IDM_MUSIC_OFFSET);
    ASSERT_NO_FATAL_FAILURE(offered(&sound, &line));
    EXPECT_TRUE(sound);
    EXPECT_TRUE(line.contains(QStringLiteral("clicks.wav"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("1.5"))) << line.toStdString();
}

// A song still loading when another document takes the window is not that
// document's, "音楽を開く" or not.
TEST_F(MusicMenu, ASongStillLoadingWhenAnotherDocumentComesIsDropped) {
    const struct {
        const char* what;
        std::function<void()> replace;
    } ways[] = {
        {"new", [&] { Action(IDM_NEW)->trigger(); }},
        {"open", [&] { OpenPathCommand(QString::fromUtf8(kDemo)); }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        prompter.fileAnswers = {song};
        Action(IDM_MUSIC_OPEN)->trigger();
        ASSERT_TRUE(MusicLoading());
        w.replace();
        ASSERT_NO_FATAL_FAILURE(Loaded());
        Frames(3);
        EXPECT_EQ(DocumentMusic(), MusicSettings{});
        EXPECT_EQ(EditorMusic().song(), nullptr);
        EXPECT_FALSE(CanUndo());
        EXPECT_FALSE(Marked());
    }
}

// ---------------------------------------------------------------- settings

TEST_F(MusicMenu, EachSettingIsOneUndoStepAndABadEntryIsRefused) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true, 120.0, 0.1));
    struct Case {
        int id;
        const char* typed;  // nullptr: no entry
        const char* step;   // nullptr: refused with a message
        std::function<bool(const MusicSettings&)> done;
    } cases[] = {
        {IDM_MUSIC_OFFSET, "-1.5", "開始位置", [](const MusicSettings& m) { return m.offset == -1.5; }},
        {IDM_MUSIC_OFFSET, "－０.２５", "開始位置", [](const MusicSettings& m) { return m.offset == -0.25; }},
        {IDM_MUSIC_OFFSET, "1.5秒", nullptr, {}},
        {IDM_MUSIC_VOLUME, "40", "音量",
         [](const MusicSettings& m) { return std::abs(m.volume - 0.4) < 1e-9; }},
        {IDM_MUSIC_VOLUME, "75%", "音量",
         [](const MusicSettings& m) { return std::abs(m.volume - 0.75) < 1e-9; }},
        {IDM_MUSIC_VOLUME, "150", nullptr, {}},
        {IDM_MUSIC_MUTE, nullptr, "ミュート", [](const MusicSettings& m) { return m.muted; }},
        {IDM_MUSIC_TEMPO, "90", "テンポ", [](const MusicSettings& m) { return m.grid.bpm == 90.0; }},
        {IDM_MUSIC_TEMPO, "10", nullptr, {}},
        {IDM_MUSIC_TEMPO, "500", nullptr, {}},
        {IDM_MUSIC_FIRST_BEAT, "0.25", "最初の拍",
         [](const MusicSettings& m) { return std::abs(m.grid.firstBeat - 0.25) < 1e-9; }},
        {IDM_MUSIC_FIRST_BEAT, "-1", nullptr, {}},
        {IDM_MUSIC_REMOVE, nullptr, "音楽を外す", [](const MusicSettings& m) { return !m.HasSong(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed ? c.typed : "") + " on " + std::to_string(c.id));
        const MusicSettings before = DocumentMusic();
        prompter.shown.clear();
        if (c.typed) prompter.texts = {QString::fromUtf8(c.typed)};
        Choose(c.id);
        if (!c.step) {
            EXPECT_EQ(prompter.shown.size(), 1u);
            EXPECT_EQ(DocumentMusic(), before);
            EXPECT_FALSE(CanUndo());
            continue;
        }
        EXPECT_TRUE(prompter.shown.empty()) << prompter.shown[0].text.toStdString();
        EXPECT_TRUE(c.done(DocumentMusic()));
        EXPECT_EQ(UndoText(), QString::fromUtf8(c.step));
        EXPECT_TRUE(Marked());
        Choose(IDM_UNDO);
        EXPECT_EQ(DocumentMusic(), before);
        EXPECT_FALSE(CanUndo());
        EXPECT_FALSE(Marked());
    }
    // The player follows the settings.
    prompter.texts = {QStringLiteral("2.5")};
    Choose(IDM_MUSIC_OFFSET);
    EXPECT_EQ(EditorMusic().offset(), 2.5);
    Choose(IDM_MUSIC_MUTE);
    EXPECT_TRUE(Action(IDM_MUSIC_MUTE)->isChecked());
    Choose(IDM_UNDO);
    EXPECT_FALSE(Action(IDM_MUSIC_MUTE)->isChecked());
}

// The number entries say inside what they ask, in which unit, within which
// bounds and what it is now: not every desktop shows a window's title.
TEST_F(MusicMenu, NumberEntriesSayWhatTheyAskWithTheirBoundsAndTheValueNow) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true, 128.0, 0.25));
    MusicSettings s = DocumentMusic();
    s.offset = -1.5;
    SetDocumentMusic(s);
    const struct {
        int id;
        std::vector<const char*> words;
    } cases[] = {
        {IDM_MUSIC_TEMPO, {"1 分間の拍数", "bpm", "20～400", "今は 128"}},
        {IDM_MUSIC_FIRST_BEAT, {"最初の拍", "秒", "0～3600", "今は 0.25 秒"}},
        {IDM_MUSIC_OFFSET, {"保存番号 0 のポーズ", "秒", "-3600～3600", "今は -1.5 秒"}},
    };
    for (const auto& c : cases) {
        prompter.labels.clear();
        prompter.texts.clear();  // cancelled
        Choose(c.id);
        ASSERT_EQ(prompter.labels.size(), 1) << c.id;
        for (const char* w : c.words)
            EXPECT_TRUE(prompter.labels[0].contains(QString::fromUtf8(w)))
                << c.id << ": " << w << " in " << prompter.labels[0].toStdString();
    }
    EXPECT_EQ(DocumentMusic(), s);
}

TEST_F(MusicMenu, TheTempoDoubledAndHalvedKeepsItsBeatsAndStaysInRange) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true, 100.0, 0.5));
    Choose(IDM_MUSIC_DOUBLE_TEMPO);
    EXPECT_EQ(DocumentMusic().grid.bpm, 200.0);
    // 0.5 s is still a beat; the first beat is the earliest one.
    const BeatGrid g = DocumentMusic().grid;
    EXPECT_NEAR(std::remainder(0.5 - g.firstBeat, g.Period()), 0.0, 1e-9);
    EXPECT_LT(g.firstBeat, g.Period());
    EXPECT_EQ(UndoText(), QStringLiteral("テンポ"));
    Choose(IDM_MUSIC_HALF_TEMPO);
    Choose(IDM_MUSIC_HALF_TEMPO);
    EXPECT_EQ(DocumentMusic().grid.bpm, 50.0);
    Choose(IDM_UNDO);
    EXPECT_EQ(DocumentMusic().grid.bpm, 100.0);

    // Beyond 400 bpm: refused with CheckBpm's reason.
    MusicSettings s = DocumentMusic();
    s.grid.bpm = 300.0;
    SetDocumentMusic(s);
    Choose(IDM_MUSIC_DOUBLE_TEMPO);
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(DocumentMusic().grid.bpm, 300.0);
}

TEST_F(MusicMenu, EntriesThatNeedASongAreGreyedWithoutOne) {
    const std::vector<int> songOnly = {IDM_MUSIC_REMOVE, IDM_MUSIC_OFFSET, IDM_MUSIC_VOLUME,
                                       IDM_MUSIC_MUTE,   IDM_MUSIC_TEMPO,  IDM_MUSIC_TAP_TEMPO};
    const std::vector<int> tempoToo = {IDM_MUSIC_FIRST_BEAT, IDM_MUSIC_DOUBLE_TEMPO, IDM_MUSIC_HALF_TEMPO,
                                       IDM_MUSIC_FIT_BEATS,  IDM_MUSIC_METER,        IDM_MUSIC_DRAFT};
    auto expect = [&](bool song, bool tempo) {
        EXPECT_TRUE(Action(IDM_MUSIC_OPEN)->isEnabled());
        for (int id : songOnly) EXPECT_EQ(Action(id)->isEnabled(), song) << id;
        for (int id : tempoToo) EXPECT_EQ(Action(id)->isEnabled(), tempo) << id;
    };
    expect(false, false);
    // T does nothing without a song: no message either.
    QTest::keyClick(window, Qt::Key_T);
    Frames(1);
    EXPECT_TRUE(prompter.shown.empty());
    ASSERT_NO_FATAL_FAILURE(WithSong(false));
    expect(true, false);
    ASSERT_NO_FATAL_FAILURE(WithSong(true));
    expect(true, true);
    Choose(IDM_MUSIC_REMOVE);
    expect(false, false);
}

// ---------------------------------------------------------------- tap tempo

TEST_F(MusicMenu, TapTempoFollowsTheTapsLiveAndARunIsOneUndoStep) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true, 90.0, 0.0));
    double heard = 0, now = 100;
    bool playing = false;
    SetTapClocks({[&](double* t) {
                      *t = heard;
                      return playing;
                  },
                  [&] { return now; }});
    // Not playing: the user is told to play first.
    QTest::keyClick(window, Qt::Key_T);
    Frames(1);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(DocumentMusic().grid.bpm, 90.0);

    playing = true;
    const auto tap = [&](double t) {
        now += t - heard;
        heard = t;
        QTest::keyClick(window, Qt::Key_T);
        Frames(1);
    };
    tap(1.1);
    EXPECT_EQ(DocumentMusic().grid.bpm, 90.0) << "one tap makes no tempo";
    tap(1.6);
    EXPECT_NEAR(DocumentMusic().grid.bpm, 120.0, 0.5) << "the grid follows from the second tap";
    tap(2.1);
    tap(2.6);
    EXPECT_NEAR(DocumentMusic().grid.bpm, 120.0, 0.5);
    EXPECT_NEAR(std::remainder(1.1 - DocumentMusic().grid.firstBeat, 0.5), 0.0, 0.01);
    EXPECT_FALSE(CanUndo()) << "no step while the run goes on";

    // A pause over two seconds ends the run: one step.
    now += kTapPauseSeconds + 0.5;
    QTest::qWait(100);
    Frames(1);
    EXPECT_EQ(UndoText(), QStringLiteral("タップテンポ"));
    EXPECT_NEAR(DocumentMusic().grid.bpm, 120.0, 0.5);
    EXPECT_TRUE(Marked());
    Choose(IDM_UNDO);
    EXPECT_EQ(DocumentMusic().grid.bpm, 90.0);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(prompter.shown.size(), 1u);
}

// A run of taps not yet ended by its pause ends before the document is
// closed or replaced: its tempo is one undo step, and the question about
// unsaved changes (cancelled here) counts it.
TEST_F(MusicMenu, ARunOfTapsEndsBeforeTheDocumentGoesAndTheQuestionCountsIt) {
    const struct {
        const char* what;
        std::function<void()> leave;
    } ways[] = {
        {"new", [&] { Action(IDM_NEW)->trigger(); }},
        {"open", [&] { OpenPathCommand(QString::fromUtf8(kDemo)); }},
        {"close", [&] { EXPECT_FALSE(OnClose(window)); }},
    };
    double heard = 0, now = 100;
    SetTapClocks({[&](double* t) {
                      *t = heard;
                      return true;
                  },
                  [&] { return now; }});
    for (const auto& w : ways) {
        SCOPED_TRACE(w.what);
        ASSERT_NO_FATAL_FAILURE(WithSong(true, 90.0, 0.0));
        heard = 0;
        for (const double t : {1.1, 1.6, 2.1}) {
            now += t - heard;
            heard = t;
            QTest::keyClick(window, Qt::Key_T);
            Frames(1);
        }
        ASSERT_FALSE(CanUndo());
        prompter.shown.clear();
        w.leave();
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].buttons, MB_SAVECHANGES);
        EXPECT_EQ(UndoText(), QStringLiteral("タップテンポ"));
        EXPECT_NEAR(DocumentMusic().grid.bpm, 120.0, 0.5);
        EXPECT_TRUE(Marked());
        Choose(IDM_UNDO);
        EXPECT_EQ(DocumentMusic().grid.bpm, 90.0);
    }
}

// ---------------------------------------------------------------- fitting

TEST_F(MusicMenu, BeatsPerSegmentAreOneNumberOrOnePerSegment) {
    const struct {
        const char* typed;
        int segments;
        std::vector<double> beats;  // empty: refused
    } cases[] = {
        {"2", 5, {2}},
        {"1, 2,0.5", 3, {1, 2, 0.5}},
        {"１，２、1 ", 3, {1, 2, 1}},
        {"1 1 2", 3, {1, 1, 2}},
        {"1,2", 3, {}},
        {"", 3, {}},
        {"0", 1, {}},
        {"-1", 1, {}},
        {"65", 1, {}},
        {"2拍", 1, {}},
    };
    for (const auto& c : cases) {
        std::vector<double> beats;
        QString why;
        const bool ok = ParseBeatsPerSegment(QString::fromUtf8(c.typed), c.segments, &beats, &why);
        EXPECT_EQ(ok, !c.beats.empty()) << c.typed;
        EXPECT_EQ(why.isEmpty(), ok) << c.typed;
        if (ok) {
            EXPECT_EQ(beats, c.beats) << c.typed;
        }
    }
}

TEST_F(MusicMenu, TheFitDialogRefusesBadEntriesAndCallsThroughWithGoodOnes) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true));
    std::vector<MusicFit> calls;
    SetFitBeats([&](const MusicFit& fit) {
        calls.push_back(fit);
        return false;
    });
    // Entries typed into the dialog, OK pressed after each.
    const struct {
        int from, to;
        const char* beats;
    } entries[] = {{3, 3, "1"}, {0, 3, "1,2"}, {0, 3, "x"}, {1, 4, "1, 2, 1"}};
    int messages = 0;
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        sawDialog = true;
        auto* from = d->findChild<QSpinBox*>(QStringLiteral("from"));
        auto* to = d->findChild<QSpinBox*>(QStringLiteral("to"));
        auto* beats = d->findChild<QLineEdit*>(QStringLiteral("beats"));
        ASSERT_TRUE(from && to && beats);
        for (const auto& e : entries) {
            from->setValue(e.from);
            to->setValue(e.to);
            beats->setText(QString::fromUtf8(e.beats));
            d->accept();
            if (d->isVisible()) ++messages;
        }
        if (d->isVisible()) d->reject();
    });
    Choose(IDM_MUSIC_FIT_BEATS);
    ASSERT_TRUE(sawDialog);
    EXPECT_EQ(messages, 3);
    EXPECT_EQ(prompter.shown.size(), 3u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].from, 1);
    EXPECT_EQ(calls[0].to, 4);
    EXPECT_EQ(calls[0].amounts, (std::vector<double>{1, 2, 1}));
    EXPECT_EQ(calls[0].unit, FitUnit::Beats);
    EXPECT_FALSE(calls[0].start);
}

// "拍子…" takes 3 or 4 as typed, as one undo step; anything else is refused
// with a message and changes nothing.
TEST_F(MusicMenu, TheMeterIsThreeOrFourBeatsABar) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true));
    const struct {
        const char* typed;
        int beatsPerBar;  // after it
        int messages, steps;
    } cases[] = {{"3", 3, 0, 1}, {"３", 3, 0, 1}, {"4", 4, 0, 2}, {"5", 4, 1, 2}, {"x", 4, 2, 2}};
    for (const auto& c : cases) {
        prompter.texts = {QString::fromUtf8(c.typed)};
        Choose(IDM_MUSIC_METER);
        EXPECT_EQ(DocumentMusic().beatsPerBar, c.beatsPerBar) << c.typed;
        EXPECT_EQ(prompter.shown.size(), size_t(c.messages)) << c.typed;
        EXPECT_EQ(HistoryCount(), c.steps) << c.typed;
    }
    UndoLastStep();
    EXPECT_EQ(DocumentMusic().beatsPerBar, 3);
}

// The fit dialog's length can be bars or counts, and the counting can start
// at a section's start or a marker, chosen from one list.
TEST_F(MusicMenu, TheFitDialogTakesBarsOrCountsAndAStartFromTheSong) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true));
    MusicSettings s = DocumentMusic();
    s.sections = {{0, 4, "A"}, {4, 8, "B"}};
    s.markers = {{6.5, QStringLiteral("サビ")}};
    SetDocumentMusic(s);
    std::vector<MusicFit> calls;
    SetFitBeats([&](const MusicFit& fit) {
        calls.push_back(fit);
        return true;
    });
    const struct {
        int unit, start;  // the lists' entries chosen
    } choices[] = {{1, 2}, {2, 3}, {0, 0}};
    for (const auto& c : choices) {
        QStringList starts;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            auto* unit = d->findChild<QComboBox*>(QStringLiteral("unit"));
            auto* start = d->findChild<QComboBox*>(QStringLiteral("start"));
            ASSERT_TRUE(unit && start);
            for (int i = 0; i < start->count(); ++i) starts << start->itemText(i);
            d->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(2);
            d->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(6);
            d->findChild<QLineEdit*>(QStringLiteral("beats"))->setText(QStringLiteral("2"));
            unit->setCurrentIndex(c.unit);
            start->setCurrentIndex(c.start);
            d->accept();
        });
        Choose(IDM_MUSIC_FIT_BEATS);
        EXPECT_EQ(starts, (QStringList{QStringLiteral("始めの保存番号の拍"),
                                       QStringLiteral("セクション A（0.00 秒）"),
                                       QStringLiteral("セクション B（4.00 秒）"),
                                       QStringLiteral("マーカー「サビ」（6.50 秒）")}));
    }
    ASSERT_EQ(calls.size(), 3u);
    const FitUnit units[] = {FitUnit::Bars, FitUnit::Counts, FitUnit::Beats};
    const std::optional<double> startsAt[] = {4.0, 6.5, std::nullopt};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].from, 2) << i;
        EXPECT_EQ(calls[i].to, 6) << i;
        EXPECT_EQ(calls[i].amounts, (std::vector<double>{2})) << i;
        EXPECT_EQ(calls[i].unit, units[i]) << i;
        EXPECT_EQ(calls[i].start, startsAt[i]) << i;
    }
}

// On the editor's own timeline: a right-click on a beat line makes it the
// first beat of its bar, and a section's edge dragged in the band moves to a
// bar line; each one undo step that marks the title.
TEST_F(MusicMenu, BarsAndSectionsAreCorrectedOnTheTimelineAsUndoSteps) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true, 240.0));
    // Slot 1's pose on beat 1 (0.25 s), bars of 4 from beat 0, an edge at 1.25 s.
    MusicSettings s = DocumentMusic();
    s.offset = 0.25 - (SlotSongTime(1) - s.offset);
    s.beatsPerBar = 4;
    s.sections = {{0, 1.25, "A"}, {1.25, 8, "B"}};
    SetDocumentMusic(s);
    Frames(1);
    HWND tl = window->Timeline();
    const int pose1 = TimelineSlotRect(tl, 1).right() + 1;
    const double pxPerSecond = 1.2 / 0.017;
    const int band = TimelineSlotRect(tl, 1).bottom() + 8;

    AnswerMenu({QStringLiteral("この拍を1拍目にする")});
    const QPoint at(pose1, band);
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, tl->mapToGlobal(at));
    QApplication::sendEvent(tl, &e);
    EXPECT_EQ(DocumentMusic().barBeat, 1);
    EXPECT_EQ(HistoryCount(), 1);
    Frames(1);
    EXPECT_TRUE(Marked());
    // The bars now start at 0.25 + k s: the edge went to 1.25 s's nearest, which it is.
    ASSERT_EQ(DocumentMusic().sections.size(), 2u);
    EXPECT_DOUBLE_EQ(DocumentMusic().sections[0].end, 1.25);

    const int edge = pose1 + int(std::lround(pxPerSecond));
    QTest::mousePress(tl, Qt::LeftButton, {}, QPoint(edge, band));
    QTest::mouseMove(tl, QPoint(edge + 40, band));
    QTest::mouseMove(tl, QPoint(edge + 70, band));
    QTest::mouseRelease(tl, Qt::LeftButton, {}, QPoint(edge + 70, band));
    const std::vector<MusicSection> moved = {{0, 2.25, "A"}, {2.25, 8, "B"}};
    EXPECT_EQ(DocumentMusic().sections, moved);
    EXPECT_EQ(HistoryCount(), 2);
    UndoLastStep();
    UndoLastStep();
    EXPECT_TRUE(DocumentMusic() == s);
}

// ---------------------------------------------------------------- the time cursor

// A drag of the time cursor over the waveform makes the slot at or before it
// current, and M adds the marker at the cursor, not at that slot's pose; a
// click on a slot takes the cursor back to its pose. Without a sound server
// the scrub is silent and holds nothing up.
TEST_F(MusicMenu, TheTimeCursorDraggedOverTheWaveformChoosesTheSlotBeforeItAndTakesTheMarker) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true));
    Frames(2);
    HWND tl = window->Timeline();
    const QRect slot3 = TimelineSlotRect(tl, 3), slot4 = TimelineSlotRect(tl, 4);
    ASSERT_GT(slot4.width(), 4);
    const int wave = slot3.bottom() + 6;
    // From slot 2's pose to between slot 3's (the end of its cell) and slot 4's.
    const QPoint from(slot3.left(), wave), to(slot4.left() + slot4.width() / 2, wave);
    QTest::mousePress(tl, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), tl->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(tl, &move);
    QTest::mouseRelease(tl, Qt::LeftButton, {}, to);
    Frames(1);
    EXPECT_EQ(No, 3);
    const double cursor = window->PlacedCursor();
    EXPECT_GT(cursor, SlotSongTime(3) + 0.01);
    EXPECT_LT(cursor, SlotSongTime(4) - 0.01);
    tl->setFocus();
    QTest::keyClick(tl, Qt::Key_M);
    ASSERT_EQ(DocumentMusic().markers.size(), 1u);
    EXPECT_EQ(DocumentMusic().markers[0].time, cursor);
    // A click on a slot: the cursor stands at its pose again.
    QTest::mouseClick(tl, Qt::LeftButton, {}, TimelineSlotRect(tl, 5).center());
    Frames(1);
    EXPECT_EQ(No, 5);
    EXPECT_TRUE(std::isnan(window->PlacedCursor()));
    QTest::keyClick(tl, Qt::Key_M);
    ASSERT_EQ(DocumentMusic().markers.size(), 2u);
    EXPECT_NEAR(DocumentMusic().markers[1].time, SlotSongTime(5), 1e-9);
    EXPECT_TRUE(prompter.shown.empty());
}

// "カメラキーを記録" takes the time cursor's time on the dance's axis, on
// the nearest beat when the song has beats, not the time of the slot the
// cursor stands after.
TEST_F(MusicMenu, ACameraKeyIsRecordedAtTheTimeCursor) {
    const struct { bool grid; } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(WithSong(c.grid, 240.0));
        SetDocumentCameraTrack({});
        Frames(2);
        HWND tl = window->Timeline();
        const QRect slot3 = TimelineSlotRect(tl, 3), slot4 = TimelineSlotRect(tl, 4);
        const int wave = slot3.bottom() + 6;
        const QPoint from(slot3.left(), wave), to(slot4.left() + slot4.width() * 3 / 4, wave);
        QTest::mousePress(tl, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), tl->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(tl, &move);
        QTest::mouseRelease(tl, Qt::LeftButton, {}, to);
        Frames(1);
        const double cursor = window->PlacedCursor(), offset = DocumentMusic().offset;
        ASSERT_TRUE(std::isfinite(cursor));
        // Beats every quarter second from 0.
        const double want = c.grid ? std::round(cursor * 4) / 4 - offset : cursor - offset;
        const double atSlot =
            c.grid ? std::round(SlotSongTime(No) * 4) / 4 - offset : SlotSongTime(No) - offset;
        ASSERT_GT(std::fabs(want - atSlot), 0.01) << "the cursor is not far enough from the slot's pose";
        Choose(IDM_CAMERA_KEY);
        ASSERT_EQ(DocumentCameraTrack().keys.size(), 1u) << c.grid;
        EXPECT_NEAR(DocumentCameraTrack().keys[0].time, want, 1e-9) << c.grid;
    }
    SetDocumentCameraTrack({});
}

// "カメラで見る": the view's eye is the camera track's at the current slot's
// pose, then at the time cursor while it is dragged and where it is placed;
// the view turned by hand leaves it, unchecked, and the view is its own again.
TEST_F(MusicMenu, TheViewPlaysTheCameraTrackUntilMovedByHand) {
    ASSERT_NO_FATAL_FAILURE(WithSong(true));
    // The eye's x is the dance's time.
    CameraTrack track;
    for (double t : {0.0, 20.0}) {
        CameraKey k;
        k.time = t;
        k.eye = {float(t), 5, -10};
        k.target = {float(t), 1, 0};
        track.keys.push_back(k);
    }
    SetDocumentCameraTrack(track);
    No = 3;
    Choose(IDM_CAMERA_VIEW);
    EXPECT_TRUE(Action(IDM_CAMERA_VIEW)->isChecked());
    Frames(1);
    const double offset = DocumentMusic().offset;
    EXPECT_NEAR(CameraPos.x, SlotSongTime(3) - offset, 1e-4);
    EXPECT_NEAR(CameraPos.z, -10, 1e-4);

    HWND tl = window->Timeline();
    const QRect slot5 = TimelineSlotRect(tl, 5);
    // Under the camera lane that the track brings.
    ASSERT_FALSE(TimelineCameraLane(tl).isEmpty());
    const int wave = TimelineCameraLane(tl).bottom() + 6;
    const QPoint from(slot5.left() + 2, wave), to(slot5.left() + slot5.width() / 2, wave);
    QTest::mousePress(tl, Qt::LeftButton, {}, from);
    Frames(1);
    const double pressed = CameraPos.x;
    QMouseEvent move(QEvent::MouseMove, QPointF(to), tl->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(tl, &move);
    Frames(1);
    EXPECT_GT(CameraPos.x, pressed + 0.01) << "the view follows the dragged cursor";
    QTest::mouseRelease(tl, Qt::LeftButton, {}, to);
    Frames(1);
    const double cursor = window->PlacedCursor();
    ASSERT_TRUE(std::isfinite(cursor));
    EXPECT_NEAR(CameraPos.x, cursor - offset, 1e-4);

    CameraY += 10;  // as a right drag in the view turns it
    Frames(1);
    EXPECT_FALSE(Action(IDM_CAMERA_VIEW)->isChecked());
    EXPECT_GT(std::fabs(CameraPos.z + 10), 0.01) << "the view's own camera again";
    SetDocumentCameraTrack({});
}

}  // namespace
