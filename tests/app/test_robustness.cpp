// The real editor on the demo under random input for a minute: clicks, drags
// and wheel turns in the view, the editor's keys, the panels' buttons, spin
// boxes, lists, tabs, tree and timeline, the menu bar's commands, and every
// question, file dialog and dialog answered or cancelled at random. The run
// is drawn from a seed printed first (KAV_ROBUSTNESS_SEED replays one) and
// lasts KAV_ROBUSTNESS_SECONDS (60 by default). A crash, five seconds without
// a frame, or a document left inconsistent fails it with the seed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/frame_loop.h"
#include "app/main_window.h"
#include "app/recovery.h"
#include "app/shell.h"
#include "input/input.h"
#include "model/motion.h"
#include "panels/music_doc.h"
#include "panels/pages.h"
#include "panels/part_views.h"
#include "platform/d3d/gl_view.h"
#include "platform/win/controls.h"
#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "drum_track.h"
#include "qt_app_environment.h"
#include "render/frame.h"
#include "ui/history.h"

namespace {

KAV_QT_TEST_APPLICATION(true);

using Clock = std::chrono::steady_clock;

// What a crash report names: the seed and the action under way, kept ready
// in plain buffers so that a signal handler can write them.
char gSeedLine[128];
// Holds the action under way, starting as "start-up" so that a crash before the first action still
// names its phase; it is filled only through snprintf, so the handlers always read a terminated
// string without formatting anything themselves.
char gAction[160] = "start-up";

// Writes straight to the standard error descriptor with write(), which a signal handler may call,
// unlike the stdio functions; the if only consumes write's result.
void Say(const char* s) {
    if (write(STDERR_FILENO, s, strlen(s)) < 0) return;
}

// Prints the action and the seed line prepared in SetUp, then restores the default disposition and
// raises the signal again, so the process still ends by that signal instead of returning into the
// faulting code.
void OnCrash(int sig) {
    Say("\nrobustness: signal during: ");
    Say(gAction);
    Say("\n");
    Say(gSeedLine);
    signal(sig, SIG_DFL);
    raise(sig);
}

// KAV_ROBUSTNESS_TRACE=1 prints every action as it starts.
const bool gTrace = qEnvironmentVariableIntValue("KAV_ROBUSTNESS_TRACE") != 0;

// Callers sometimes format into gAction and then pass gAction itself; the pointer comparison skips
// the copy in that case, since snprintf from a buffer into the same buffer overlaps.
void Doing(const char* what) {
    if (what != gAction) snprintf(gAction, sizeof gAction, "%s", what);
    if (gTrace) std::fprintf(stderr, "robustness: %s\n", gAction);
}

// Aborts the run, naming the seed, when no frame has ended for five seconds.
class Watchdog {
public:
    // thread_ is declared after last_ and stop_, and members are built in declaration order, so
    // both atomics hold their values before the watching thread first reads them.
    Watchdog() : thread_([this] { Watch(); }) {}
    // The thread sees stop_ within one 100 ms sleep, so the join waits at most about that long.
    ~Watchdog() {
        stop_ = true;
        thread_.join();
    }
    // Called by Frames after every frame; it is the only thing that keeps Watch from firing.
    void Beat() { last_ = Now(); }

private:
    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }
    // Checks ten times a second; a gap over 5000 ms reports and aborts. Since SetUp installs
    // OnCrash for SIGABRT, the abort also prints the signal report with the same action and seed.
    void Watch() {
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (Now() - last_ > 5000) {
                Say("\nrobustness: no frame for 5 s during: ");
                Say(gAction);
                Say("\n");
                Say(gSeedLine);
                std::abort();
            }
        }
    }
    // Starts at the watchdog's construction, so the first five seconds are counted from when the
    // test body creates it, not from SetUp.
    std::atomic<int64_t> last_{Now()};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The polled mouse, in whatever state the run puts it.
class RandomMouse final : public MouseSource {
public:
    // Always in the foreground, so the editor polls this source on every frame; Read hands back
    // whatever `now` the test set before that frame.
    bool IsForeground(HWND) override { return true; }
    void Restart() override {}
    void Read(DIMOUSESTATE2* s) override { *s = now; }
    DIMOUSESTATE2 now{};
};

// Every question answered at random; files chosen only inside the run's folder.
class RandomPrompter final : public Prompter {
public:
    // Installs itself as the prompter and keeps the one it replaced, which the destructor puts
    // back. rng_ is a reference to the fixture's generator, so every answer draws from the single
    // seeded sequence and a replayed seed gives the same run.
    RandomPrompter(std::mt19937_64& rng, QString root) : rng_(rng), root_(std::move(root)) {
        previous_ = SetPrompter(this);
    }
    ~RandomPrompter() override { SetPrompter(previous_); }

    // A yes/no question is a coin flip, a save-changes question one of its three answers, and
    // every other kind of message is acknowledged with IDOK.
    int Message(const QString&, const QString&, int buttons) override {
        if (buttons == MB_YESNO) return Pick(2) ? IDYES : IDNO;
        if (buttons == MB_SAVECHANGES) {
            static const int kAnswers[] = {IDYES, IDNO, IDCANCEL};
            return kAnswers[Pick(3)];
        }
        return IDOK;
    }
    // One file question in four returns before accepted is set. Otherwise a filter is picked and
    // its "*.ext" patterns give the extensions, so "(*.mod *.txt)" yields mod and txt. A save goes
    // to out/saveN.ext with N from 0 to 3, so saves keep overwriting four names, and "out" is used
    // when the filter names no extension. An open picks any file under the run's folder whose
    // suffix matches, ignoring case; with none found the question is again left unaccepted.
    FileAnswer AskFile(const FileQuestion& q) override {
        FileAnswer a;
        if (Pick(4) == 0) return a;  // cancelled
        a.filterIndex = q.filters.isEmpty() ? 0 : int(Pick(q.filters.size()));
        QStringList exts;
        if (!q.filters.isEmpty()) {
            static const QRegularExpression kExt(QStringLiteral("\\*\\.(\\w+)"));
            for (auto m = kExt.globalMatch(q.filters[a.filterIndex]); m.hasNext();)
                exts << m.next().captured(1);
        }
        if (q.save) {
            const QString ext = exts.isEmpty() ? QStringLiteral("out") : exts[Pick(exts.size())];
            a.path = root_ + QStringLiteral("/out/save%1.%2").arg(Pick(4)).arg(ext);
            QDir().mkpath(root_ + QStringLiteral("/out"));
        } else {
            QStringList found;
            for (QDirIterator it(root_, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
                const QString f = it.next();
                if (exts.isEmpty() || exts.contains(QFileInfo(f).suffix(), Qt::CaseInsensitive)) found << f;
            }
            if (found.isEmpty()) return a;
            a.path = found[Pick(found.size())];
        }
        a.accepted = true;
        return a;
    }
    // One text question in four is cancelled; the others get a value that may be empty, negative,
    // a reversed range, not a number, or far out of range.
    bool AskText(const QString&, QString* text) override {
        static const char* const kTexts[] = {"0",     "1",   "120", "-5",  "3-10", "10-3",
                                             "0-999", "abc", "",    "1e9", "50",   "0.5"};
        if (Pick(4) == 0) return false;
        *text = QString::fromUtf8(kTexts[Pick(std::size(kTexts))]);
        return true;
    }
    // Offers zero to two names to the check and returns IDOK on the first it accepts; with zero
    // tries, or every name refused, the answer is IDCANCEL. The names include an empty one, a long
    // one and one with a space.
    int AskName(const QString&, const NameCheck& check) override {
        static const char* const kNames[] = {"右手", "", "a", "とても長い名前とても長い名前とても長い名前",
                                             "x y"};
        for (int tries = int(Pick(3)); tries > 0; --tries)
            if (check(QString::fromUtf8(kNames[Pick(std::size(kNames))]))) return IDOK;
        return IDCANCEL;
    }
    // Returns 0 for a dismissed menu, for an empty menu or one time in four, otherwise the id of a
    // random entry.
    int PopupMenu(const std::vector<MenuEntry>& entries, QPoint) override {
        if (entries.empty() || Pick(4) == 0) return 0;
        return entries[Pick(entries.size())].id;
    }

private:
    // Returns 0 for n of 0 instead of dividing by zero; the result is then still not a valid index
    // into an empty list.
    size_t Pick(size_t n) { return n ? size_t(rng_() % n) : 0; }
    std::mt19937_64& rng_;
    QString root_;
    Prompter* previous_ = nullptr;
};

// A short song of clicks, for the music menu to open.
bool WriteSong(const QString& path) {
    // Three seconds of mono 8000 Hz silence with a 40-sample pulse at the start of each half
    // second: i % 4000 < 40, so six clicks.
    Song song;
    song.sampleRate = 8000;
    song.channels = 1;
    song.samples.assign(size_t(song.sampleRate) * 3, 0);
    for (size_t i = 0; i < song.samples.size(); ++i)
        if (i % size_t(song.sampleRate / 2) < 40) song.samples[i] = 12000;
    return WriteWav(QFile::encodeName(path).toStdString(), song);
}

// A parsable KAV_ROBUSTNESS_SEED wins. Otherwise, since << binds tighter than ^, the wall-clock
// count is XORed with the process id shifted 32 bits up, so runs started in the same tick still
// differ.
uint64_t SeedFromEnvironment() {
    bool ok = false;
    const qulonglong seed = qEnvironmentVariable("KAV_ROBUSTNESS_SEED").toULongLong(&ok);
    if (ok) return seed;
    return uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^ uint64_t(getpid()) << 32;
}

// A missing value, a non-number, zero or a negative count all give the default of 60 seconds.
int SecondsFromEnvironment() {
    bool ok = false;
    const int s = qEnvironmentVariable("KAV_ROBUSTNESS_SECONDS").toInt(&ok);
    return ok && s > 0 ? s : 60;
}

class Robustness : public ::testing::Test {
protected:
    // The replay line is formatted now into gSeedLine, so the crash handlers only copy bytes. The
    // seed is printed and flushed before anything else, so it reaches stdout even if the run dies
    // early, and the generator is seeded before the prompter that draws from it is made.
    void SetUp() override {
        seed_ = SeedFromEnvironment();
        snprintf(gSeedLine, sizeof gSeedLine, "robustness: replay with KAV_ROBUSTNESS_SEED=%llu\n",
                 static_cast<unsigned long long>(seed_));
        std::printf("robustness: seed %llu, %d s\n", static_cast<unsigned long long>(seed_),
                    SecondsFromEnvironment());
        std::fflush(stdout);
        rng_.seed(seed_);
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, OnCrash);

        ASSERT_TRUE(tmp_.isValid());
        root_ = QFileInfo(tmp_.path()).canonicalFilePath();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           root_ + QStringLiteral("/settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root_ + QStringLiteral("/settings"));
        // The samples are copied into the run's folder, so every save and open the random prompter
        // makes touches only these copies.
        const QDir from(QStringLiteral(KAV_SOURCE_DIR "/samples"));
        for (QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            const QString to = root_ + QLatin1Char('/') + from.relativeFilePath(file);
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(file, to)) << file.toStdString();
        }
        // The song lies among the files an open question can offer when a filter names wav.
        ASSERT_TRUE(WriteSong(root_ + QStringLiteral("/clicks.wav")));
        oldDir_ = QDir::currentPath();
        QDir::setCurrent(root_);
        // The player falls back to the wall clock; no run waits for a server.
        qputenv("PULSE_SERVER", "unix:/nonexistent/kavelin-test/native");
        // Music is cleared and the random mouse installed before StartUp, so the editor polls this
        // source from its first frame.
        SetDocumentMusic({});
        SetMouseSource(&mouse_);
        prompter_ = std::make_unique<RandomPrompter>(rng_, root_);
        // Recovery copies are written during the run, on their thread, as often
        // as the editor allows.
        QSettings(QStringLiteral("Kavelin"), QStringLiteral("Kavelin"))
            .setValue(QStringLiteral("recovery/intervalSeconds"), 5);
        ASSERT_TRUE(StartUp());
        StartRecovery();
        window_ = static_cast<MainWindow*>(g_hwnd);
        // The demo is opened, then the test waits for the window to be shown and active, so that
        // later key clicks reach it; two frames settle the first drawing.
        OpenAtStart(QStringToLocal(root_ + QStringLiteral("/demo.mod")).c_str());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
        Frames(2);
    }

    // The watchdog goes first, so a slow shut-down cannot abort the run. If the window is already
    // gone, the end of the game and ShutDown are skipped. The prompter is dropped only after
    // shut-down, so questions asked while closing still get random answers, and the signal
    // handlers are reset last.
    void TearDown() override {
        watchdog_.reset();
        EndRecovery();
        if (g_hwnd) {
            GameEnd(&Cha);
            ShutDown();
        }
        prompter_.reset();
        SetMouseSource(nullptr);
        QDir::setCurrent(oldDir_);
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, SIG_DFL);
    }

    size_t Pick(size_t n) { return n ? size_t(rng_() % n) : 0; }
    // Inclusive at both ends: Between(-3, 3) draws from seven values. hi must not be below lo,
    // except that Between(0, -1) gives 0 through Pick(0).
    int Between(int lo, int hi) { return lo + int(Pick(size_t(hi - lo + 1))); }

    // Stops early once the window is gone, and Frames(0) runs nothing. Each frame handles pending
    // events, then runs one frame with AutosaveTick as the editor's own loop does, then feeds the
    // watchdog if one exists.
    void Frames(int n) {
        for (int i = 0; i < n && g_hwnd; ++i) {
            QCoreApplication::processEvents();
            RunFrame(AutosaveTick);  // as the editor's loop runs them
            if (watchdog_) watchdog_->Beat();
        }
    }

    // A view of zero width or height gives 0 on that axis, through Between(0, -1).
    QPoint InView() { return {Between(0, g_view->width() - 1), Between(0, g_view->height() - 1)}; }

    // A press in the view with the left, right or middle button, the mouse
    // moving between polls for a few frames, and its release; or a wheel turn.
    void ViewMouse() {
        static const Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        if (Pick(4) == 0) {
            Doing("wheel in the view");
            const int notches = Between(-3, 3) * 120;
            mouse_.now = {};
            mouse_.now.lZ = notches;
            const QPoint at = InView();
            QWheelEvent e(at, g_view->mapToGlobal(at), QPoint(), QPoint(0, notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(g_view, &e);
            Frames(1);
            mouse_.now = {};
            return;
        }
        Doing("press and drag in the view");
        // A drag makes zero to five moves of up to 40 pixels each way, with 0x80 marking the
        // pressed button in the polled state as DirectInput does, and moves the real cursor along.
        // The point may leave the view, and the release happens wherever it ends.
        const int b = int(Pick(3));
        QPoint at = InView();
        QCursor::setPos(g_view->mapToGlobal(at));
        QTest::mousePress(g_view, kButtons[b], {}, at);
        for (int steps = int(Pick(6)); steps > 0; --steps) {
            mouse_.now = {};
            mouse_.now.lX = Between(-40, 40);
            mouse_.now.lY = Between(-40, 40);
            mouse_.now.rgbButtons[b] = 0x80;
            at += QPoint(mouse_.now.lX, mouse_.now.lY);
            QCursor::setPos(g_view->mapToGlobal(at));
            Frames(1);
        }
        mouse_.now = {};
        QTest::mouseRelease(g_view, kButtons[b], {}, at);
        Frames(1);
    }

    void Key() {
        struct K {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
        };
        static const K kKeys[] = {
            {Qt::Key_Space, Qt::NoModifier},    {Qt::Key_PageUp, Qt::NoModifier},
            {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_Z, Qt::ControlModifier},
            {Qt::Key_Y, Qt::ControlModifier},   {Qt::Key_C, Qt::ControlModifier},
            {Qt::Key_V, Qt::ControlModifier},   {Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_T, Qt::NoModifier}};
        const K& k = kKeys[Pick(std::size(kKeys))];
        // Formats into gAction and then passes gAction itself, the case Doing skips copying.
        snprintf(gAction, sizeof gAction, "key %d mods %x", int(k.key), unsigned(k.mods));
        Doing(gAction);
        QTest::keyClick(window_, k.key, k.mods);
        Frames(1);
    }

    // A click, key or drag on one of the panels' visible, enabled controls.
    void Control() {
        // Grouped by kind first, so that the many buttons leave the tree and
        // the timeline their share.
        std::vector<QWidget*> kinds[6];
        QWidget* timeline = window_->Timeline();
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (!w->isVisible() || !w->isEnabled() || w->window() != window_) continue;
            if (qobject_cast<QAbstractButton*>(w)) kinds[0].push_back(w);
            if (qobject_cast<QAbstractSpinBox*>(w)) kinds[1].push_back(w);
            if (qobject_cast<QComboBox*>(w)) kinds[2].push_back(w);
            if (qobject_cast<QTabBar*>(w)) kinds[3].push_back(w);
            if (qobject_cast<QTreeWidget*>(w)) kinds[4].push_back(w);
            if (w == timeline) kinds[5].push_back(w);
        }
        const auto& all = kinds[Pick(std::size(kinds))];
        if (all.empty()) return;
        QWidget* w = all[Pick(all.size())];
        snprintf(gAction, sizeof gAction, "control %s \"%s\"", w->metaObject()->className(),
                 w->objectName().toUtf8().constData());
        Doing(gAction);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            snprintf(gAction, sizeof gAction, "button \"%s\"", b->text().toUtf8().constData());
            Doing(gAction);
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            static const Qt::Key kKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
            // One time in three a number from -400 to 400 is typed over the selected text and
            // committed with Return; otherwise one to four step keys are pressed.
            if (Pick(3) == 0) {
                s->setFocus();
                QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(s, QString::number(Between(-400, 400)));
                QTest::keyClick(s, Qt::Key_Return);
            } else {
                for (int n = Between(1, 4); n > 0; --n) QTest::keyClick(s, kKeys[Pick(std::size(kKeys))]);
            }
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            static const Qt::Key kKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
            c->setFocus();
            QTest::keyClick(c, kKeys[Pick(std::size(kKeys))]);
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            // With no tabs, Pick(0) gives index 0 and the click lands at the centre of the
            // rectangle tabRect returns for it.
            QTest::mouseClick(t, Qt::LeftButton, {}, t->tabRect(int(Pick(t->count()))).center());
        } else if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
            TreeItem(tree);
        } else {
            TimelineMouse(w);
        }
        Frames(1);
    }

    // A click on an item of the tree, or its context menu.
    void TreeItem(QTreeWidget* tree) {
        std::vector<QTreeWidgetItem*> items;
        // The iterator visits every item, whether or not its parent is expanded, and the chosen
        // item is scrolled to before its rectangle is used for the click point.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) items.push_back(*it);
        if (items.empty()) return;
        QTreeWidgetItem* item = items[Pick(items.size())];
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        if (Pick(2)) {
            Doing("context menu in the tree");
            // The context menu event goes to the viewport, with the point mapped to global
            // coordinates as a real right click would give it.
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &e);
        } else {
            Doing("click in the tree");
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        }
    }

    void TimelineMouse(QWidget* timeline) {
        const QPoint at(Between(0, timeline->width() - 1), Between(0, timeline->height() - 1));
        // Four equally likely gestures. The drag keeps the same height and moves only sideways,
        // and the wheel turns up to two notches each way, half the time with Ctrl held.
        switch (Pick(4)) {
            case 0:
                Doing("click on the timeline");
                QTest::mouseClick(timeline, Qt::LeftButton, {}, at);
                break;
            case 1:
                Doing("double click on the timeline");
                QTest::mouseDClick(timeline, Qt::LeftButton, {}, at);
                break;
            case 2: {
                Doing("drag on the timeline");
                const QPoint to(Between(0, timeline->width() - 1), at.y());
                QTest::mousePress(timeline, Qt::LeftButton, {}, at);
                QTest::mouseMove(timeline, to);
                QTest::mouseRelease(timeline, Qt::LeftButton, {}, to);
                break;
            }
            default: {
                Doing("wheel on the timeline");
                const int angle = Between(-2, 2) * 120;
                QWheelEvent e(at, timeline->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                              Pick(2) ? Qt::ControlModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(timeline, &e);
            }
        }
    }

    // A command of the menu bar, except the one that ends the program.
    void Command() {
        // Only leaf actions that are enabled and carry a non-zero commandId are candidates; a
        // missing property reads as 0. Exit is left out so the run keeps its window, and each
        // chosen action is triggered directly without opening its menu.
        QAction* exit = MenuAction(window_->menuBar(), IDM_EXIT);
        std::vector<QAction*> all;
        for (QAction* a : window_->menuBar()->findChildren<QAction*>())
            if (a != exit && a->isEnabled() && !a->isSeparator() && !a->menu() &&
                a->property("commandId").toInt() != 0)
                all.push_back(a);
        if (all.empty()) return;
        QAction* a = all[Pick(all.size())];
        snprintf(gAction, sizeof gAction, "menu \"%s\" (%d)", a->text().toUtf8().constData(),
                 a->property("commandId").toInt());
        Doing(gAction);
        a->trigger();
        Frames(1);
    }

    // Dialogs the editor opens itself are answered from a timer, which also
    // runs inside their own loops. The video export is always cancelled: it
    // renders the whole range with no frame of the editor meanwhile.
    void AnswerDialogs() {
        // Runs from a 100 ms timer, which still fires inside a modal dialog's own event loop, so
        // open dialogs are reached this way. A modal widget that is not a QDialog is left alone.
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        if (auto* p = qobject_cast<QProgressDialog*>(d)) {
            if (gTrace) std::fprintf(stderr, "robustness: cancelling a progress window\n");
            p->cancel();
            return;
        }
        // The title check singles out the video export, which is always rejected; any other dialog
        // is accepted half the time.
        const bool video = d->windowTitle().contains(QStringLiteral("動画"));
        if (gTrace)
            std::fprintf(stderr, "robustness: answering \"%s\"\n", d->windowTitle().toUtf8().constData());
        if (!video && Pick(2))
            d->accept();
        else
            d->reject();
    }

    // Every part is reached from the root once, linked both ways, and shown in the tree.
    void ExpectConsistent(const char* when) {
        ASSERT_NE(Cha.pTop, nullptr) << when;
        std::set<const MOTIONOBJ*> seen;
        int64_t n = 0;
        for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) {
            // The cap turns a cycle in the walk into a failure instead of a hang, and the set
            // catches a part reached twice.
            ASSERT_LT(++n, 100000) << "the walk does not end, " << when;
            ASSERT_TRUE(seen.insert(p).second) << "a part reached twice, " << when;
            for (MOTIONOBJ* c = p->pChild; c; c = c->pNext) ASSERT_EQ(c->pParent, p) << when;
            if (p != Cha.pTop) {
                EXPECT_NE(TreeFindData(hTree, p), nullptr) << "a part missing from the tree, " << when;
            }
        }
        // The number of parts walked must match CountParts, and the current part, when there is
        // one, must be one of those walked.
        EXPECT_EQ(n, CountParts(Cha.pTop)) << when;
        if (pGet) {
            EXPECT_TRUE(seen.count(pGet)) << "the current part is not in the figure, " << when;
        }
    }

    // rng_ is declared before prompter_, so the generator the prompter holds by reference outlives
    // it.
    std::mt19937_64 rng_;
    uint64_t seed_ = 0;
    RandomMouse mouse_;
    std::unique_ptr<RandomPrompter> prompter_;
    // Empty during SetUp, so its frames go unwatched; the test body creates it.
    std::unique_ptr<Watchdog> watchdog_;
    MainWindow* window_ = nullptr;
    QTemporaryDir tmp_;
    QString root_, oldDir_;
};

TEST_F(Robustness, RandomInputLeavesTheEditorRunningAndTheDocumentWhole) {
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [this] { AnswerDialogs(); });
    // The dialog timer starts before the watchdog, so an early modal dialog is answered instead of
    // stalling the frames.
    answer.start(100);
    watchdog_ = std::make_unique<Watchdog>();

    const auto end = Clock::now() + std::chrono::seconds(SecondsFromEnvironment());
    int64_t actions = 0;
    while (Clock::now() < end && g_hwnd) {
        ++actions;
        // Of every ten actions, three are in the view, two are keys, three are on controls and two
        // are menu commands (cases 8 and 9).
        switch (Pick(10)) {
            case 0:
            case 1:
            case 2:
                ViewMouse();
                break;
            case 3:
            case 4:
                Key();
                break;
            case 5:
            case 6:
            case 7:
                Control();
                break;
            default:
                Command();
        }
        // Between actions, zero to two extra frames.
        Frames(int(Pick(3)));
    }
    // A window gone during the run is a failure, reported with the seed.
    ASSERT_NE(g_hwnd, nullptr) << "the window went away; seed " << seed_;
    Doing("the check at the end");
    std::printf("robustness: %lld actions\n", static_cast<long long>(actions));
    ASSERT_NO_FATAL_FAILURE(ExpectConsistent("after the run")) << "seed " << seed_;

    Doing("undoing the whole history");
    // Undo everything, then redo everything, each bounded at a million steps, with a frame on
    // every eighth step starting at the first, which keeps the watchdog fed and the view drawn
    // partway through.
    for (int guard = 0; CanUndo(); ++guard) {
        ASSERT_LT(guard, 1000000) << "seed " << seed_;
        UndoLastStep();
        if (guard % 8 == 0) Frames(1);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectConsistent("after undoing everything")) << "seed " << seed_;
    Doing("redoing the whole history");
    for (int guard = 0; CanRedo(); ++guard) {
        ASSERT_LT(guard, 1000000) << "seed " << seed_;
        RedoNextStep();
        if (guard % 8 == 0) Frames(1);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectConsistent("after redoing everything")) << "seed " << seed_;
    // The timer and the watchdog are stopped before TearDown, and the action is named "shut-down"
    // so that a crash while closing reports that phase.
    answer.stop();
    watchdog_.reset();
    Doing("shut-down");
}

}  // namespace
