// Recovery copies of unsaved work on the real window: when the editor writes
// one and removes it, the question at the next start and its three answers,
// copies that are not offered, and the real program killed after it kept a
// copy. Each test has its own data folder, settings and copy of the samples.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <optional>

#include <sys/mount.h>

#include "app/main_window.h"
#include "app/recovery.h"
#include "app/shell.h"
#include "files/modfile.h"
#include "panels/edits.h"
#include "panels/file_commands.h"
#include "platform/win/paths.h"
#include "qt_app_environment.h"
#include "recorders.h"
#include "ui/history.h"
#include "x_keys.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

KAV_QT_TEST_APPLICATION(true);

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits (up to 5 s) for the writing thread to leave `bytes` at `path`, and
// the info file beside it.
bool Becomes(const QString& path, const QByteArray& bytes) {
    QElapsedTimer waited;
    waited.start();
    const QString info = QFileInfo(path).path() + QStringLiteral("/info.json");
    while (waited.elapsed() < 5000) {
        if (ReadAll(path) == bytes && QFile::exists(info)) return true;
        QThread::msleep(20);
    }
    return false;
}

// A tmpfs of `bytes` mounted on `folder` while it lives (root only).
class SmallDisk {
public:
    SmallDisk(const QString& folder, int bytes) : folder_(QFile::encodeName(folder)) {
        mounted_ = mount("tmpfs", folder_.constData(), "tmpfs", 0, Size(bytes).constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.constData(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    bool Grow(int bytes) {
        return mount("tmpfs", folder_.constData(), "tmpfs", MS_REMOUNT, Size(bytes).constData()) == 0;
    }

private:
    static QByteArray Size(int bytes) { return "size=" + QByteArray::number(bytes); }
    QByteArray folder_;
    bool mounted_ = false;
};

// The copy folders below the recovery root.
QStringList Folders() {
    return QDir(RecoveryRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = QFileInfo(tmp_.path()).canonicalFilePath();
        dataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_ + QStringLiteral("/data")));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           root_ + QStringLiteral("/settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root_ + QStringLiteral("/settings"));
        const QDir from(QStringLiteral(KAV_SOURCE_DIR "/samples"));
        QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString to = Work(from.relativeFilePath(file));
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(file, to)) << file.toStdString();
        }
        // The original was saved well before any copy of it.
        QFile demo(Demo());
        ASSERT_TRUE(demo.open(QIODevice::ReadWrite));
        demo.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        oldDir_ = QDir::currentPath();
    }

    void TearDown() override {
        if (g_hwnd) Stop();
        QDir::setCurrent(oldDir_);
        qputenv("XDG_DATA_HOME", dataHome_);
    }

    QString Work(const QString& name) const { return root_ + QStringLiteral("/work/") + name; }
    QString Demo() const { return Work(QStringLiteral("demo.mod")); }

    // The editor as the program starts it, on the demo or on nothing (no
    // document named by an earlier test's).
    void Start(bool openDemo) {
        QDir::setCurrent(root_ + QStringLiteral("/work"));
        ASSERT_TRUE(StartUp());
        StartRecovery();
        if (openDemo)
            OpenAtStart(QStringToLocal(Demo()).c_str());
        else
            NewDocument(&Cha);
    }
    // A clean end.
    static void Stop() {
        EndRecovery();
        GameEnd(&Cha);
        ShutDown();
    }

    // One change: slot 3 of the first part moves.
    static void Edit() {
        SlotCapture before = CaptureSlot(3);
        Cha.pTop->pChild->vSlotOffset[3].x += 1.5f;
        RecordSlotChange(QStringLiteral("保存 3"), std::move(before));
    }
    static QByteArray Encoded() {
        return QByteArray::fromStdString(EncodeChoreography(&Cha, Cha.pTop, DocumentPath()).mod);
    }
    static QString OwnCopy() { return OwnRecoveryFolder() + QStringLiteral("/demo.mod"); }

    // Work left behind: the demo edited and copied, then the editor gone
    // without a word (its folder as a crash leaves it, less the lock of an
    // editor no longer running) named `folder`. Returns the copy's folder and
    // its .mod's bytes.
    QString LeaveCopy(QByteArray* mod, const QString& folder = QStringLiteral("4194304-1")) {
        Start(true);
        Edit();
        EXPECT_TRUE(AutosaveNow());
        *mod = ReadAll(OwnCopy());
        EXPECT_EQ(*mod, Encoded());
        const QString left = RecoveryRoot() + QLatin1Char('/') + folder;
        QDir().mkpath(left);
        for (const QString& name : QDir(OwnRecoveryFolder()).entryList(QDir::Files)) {
            if (name != QStringLiteral("lock")) {
                EXPECT_TRUE(QFile::copy(OwnRecoveryFolder() + QLatin1Char('/') + name,
                                        left + QLatin1Char('/') + name));
            }
        }
        Stop();
        return left;
    }

    QTemporaryDir tmp_;
    QString root_, oldDir_;
    QByteArray dataHome_;  // the test program's own data folder, put back after each test
    ScriptedPrompter prompter;
};

// A copy waits for the interval after the first change, unless fifty changes
// come first; a save, and a clean end, take it away.
TEST_F(Recovery, CopiesAfterTheIntervalOrFiftyChangesAndGoesWithASave) {
    QSettings(QStringLiteral("Kavelin"), QStringLiteral("Kavelin"))
        .setValue(QStringLiteral("recovery/intervalSeconds"), 5);
    Start(true);
    const QByteArray saved = ReadAll(Demo());
    Edit();
    AutosaveTick();
    EXPECT_FALSE(QFile::exists(OwnCopy())) << "a copy before the interval";
    for (int i = 1; i < kRecoveryChanges; ++i) Edit();
    AutosaveTick();
    EXPECT_TRUE(Becomes(OwnCopy(), Encoded())) << "no copy after fifty changes";
    EXPECT_EQ(ReadAll(Demo()), saved) << "the user's file was touched";
    const std::optional<RecoveryInfo> info =
        ReadRecoveryInfo(OwnRecoveryFolder() + QStringLiteral("/info.json"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->original, Demo());
    EXPECT_EQ(info->name, QStringLiteral("demo.mod"));

    Edit();
    AutosaveTick();
    EXPECT_NE(ReadAll(OwnCopy()), Encoded()) << "a copy after one change, before the interval";
    QThread::msleep(5000);
    AutosaveTick();
    EXPECT_TRUE(Becomes(OwnCopy(), Encoded())) << "no copy after the interval";

    ASSERT_TRUE(SaveChoreography(&Cha, Cha.pTop, Demo(), false));
    AutosaveTick();
    EXPECT_FALSE(QFile::exists(OwnCopy())) << "the copy outlived the save";
    Edit();
    ASSERT_TRUE(AutosaveNow());
    const QString own = OwnRecoveryFolder();
    Stop();
    EXPECT_FALSE(QFileInfo::exists(own)) << "a clean end left its folder";
    EXPECT_TRUE(Folders().isEmpty());
}

// Copies that cannot be written (no folder can be made in the data folder,
// the copy's folder gone) are told once per run of failures, not at every try.
TEST_F(Recovery, CopiesThatCannotBeWrittenAreToldOncePerRunOfFailures) {
    const auto told = [this] {
        int n = 0;
        for (const Shown& s : prompter.shown)
            n += s.text.startsWith(QStringLiteral("復元用のコピーを保存できませんでした。")) &&
                 s.caption == QStringLiteral("自動保存") && s.buttons == MB_OK;
        return n;
    };
    const auto fiftyChanges = [] {
        for (int i = 0; i < kRecoveryChanges; ++i) Edit();
        AutosaveTick();
    };
    // A data folder that is a file: nothing can be made in it, not even by root.
    const QString blocked = root_ + QStringLiteral("/blocked");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
    Start(true);
    fiftyChanges();
    EXPECT_EQ(told(), 1);
    EXPECT_TRUE(prompter.shown.back().text.contains(RecoveryRoot()));
    fiftyChanges();
    EXPECT_EQ(told(), 1) << "told again before a copy was written";

    qputenv("XDG_DATA_HOME", QFile::encodeName(root_ + QStringLiteral("/data")));
    Edit();
    ASSERT_TRUE(AutosaveNow());
    AutosaveTick();
    EXPECT_EQ(told(), 1);

    // The copy's folder taken away while the editor runs: the writing thread
    // fails, and this new run of failures is told at the next frame.
    ASSERT_TRUE(QDir(OwnRecoveryFolder()).removeRecursively());
    Edit();
    EXPECT_FALSE(AutosaveNow());
    AutosaveTick();
    EXPECT_EQ(told(), 2);
    EXPECT_TRUE(prompter.shown.back().text.contains(QStringLiteral("保存先のフォルダが見つかりません")))
        << prompter.shown.back().text.toStdString();
}

// The question at the next start, and each answer.
TEST_F(Recovery, TheNextStartOffersTheWorkLeftBehind) {
    struct Case {
        int answer;
        bool restored, kept;
    };
    const Case cases[] = {{IDYES, true, false}, {IDNO, false, false}, {IDCANCEL, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QByteArray mod;
        const QString left = LeaveCopy(&mod);
        prompter.shown.clear();
        prompter.answers = {c.answer};
        Start(false);
        EXPECT_EQ(OfferRecovery(), c.restored);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].buttons, MB_RECOVER);
        EXPECT_TRUE(prompter.shown[0].text.startsWith(
            QStringLiteral("前回保存されていない変更があります。復元しますか？")));
        EXPECT_TRUE(prompter.shown[0].text.contains(Demo()));
        EXPECT_EQ(QFileInfo::exists(left), c.kept);
        if (c.kept) {
            // Put off, the copy is free for the next start.
            QLockFile lock(left + QStringLiteral("/lock"));
            EXPECT_TRUE(lock.tryLock(0));
        }
        if (c.restored) {
            // The copy is the document, as its original and unsaved, and
            // this editor keeps a copy of it from now on.
            EXPECT_EQ(DocumentPath(), Demo());
            EXPECT_EQ(g_hwnd->windowTitle(), QStringLiteral("Kavelin ver1.17 - demo.mod *"));
            EXPECT_EQ(ReadAll(OwnCopy()), mod);
            auto* window = static_cast<MainWindow*>(g_hwnd);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(ReadAll(Demo()), mod) << "Ctrl+S did not write the original";
            EXPECT_TRUE(HistoryIsClean());
        } else {
            EXPECT_EQ(Cha.pTop->pChild, nullptr) << "a copy was opened";
        }
        Stop();
        QDir(left).removeRecursively();
        QFile demo(Demo());
        ASSERT_TRUE(demo.open(QIODevice::ReadWrite));
        demo.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
}

// Restoring on a full disk: this editor's own copy of the work cannot be
// written, so the copy restored stays, held while the editor runs, and the
// user is told so, once; the first copy written later takes its place.
TEST_F(Recovery, ARestoreWhoseOwnCopyCannotBeWrittenKeepsTheOldCopy) {
    QByteArray mod;
    const QString left = LeaveCopy(&mod);
    const QString aside = root_ + QStringLiteral("/aside");
    ASSERT_TRUE(QDir().rename(left, aside));
    // Room for the copy left behind and a few pages more, not for another copy.
    SmallDisk disk(RecoveryRoot(), int(mod.size()) + 5 * 4096 + 4096);
    if (!disk.Mounted()) GTEST_SKIP() << "no small tmpfs can be mounted here (the test needs root)";
    ASSERT_TRUE(QDir().mkpath(left));
    for (const QString& name : QDir(aside).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(aside + QLatin1Char('/') + name, left + QLatin1Char('/') + name))
            << name.toStdString();

    prompter.answers = {IDYES};
    Start(false);
    EXPECT_TRUE(OfferRecovery());
    EXPECT_EQ(DocumentPath(), Demo());
    EXPECT_EQ(Encoded(), mod);
    EXPECT_EQ(ReadAll(left + QStringLiteral("/demo.mod")), mod) << "the only copy is gone";
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_TRUE(
        prompter.shown[1].text.startsWith(QStringLiteral("復元した内容のコピーを保存できませんでした。")))
        << prompter.shown[1].text.toStdString();
    EXPECT_TRUE(prompter.shown[1].text.contains(left));
    {
        QLockFile lock(left + QStringLiteral("/lock"));
        EXPECT_FALSE(lock.tryLock(0)) << "another editor could take the copy still in use";
    }
    AutosaveTick();
    EXPECT_EQ(prompter.shown.size(), 2u) << "told twice";

    ASSERT_TRUE(disk.Grow(4 << 20));
    Edit();
    ASSERT_TRUE(AutosaveNow());
    EXPECT_EQ(ReadAll(OwnCopy()), Encoded());
    EXPECT_FALSE(QFileInfo::exists(left)) << "the old copy outlived its successor";
    Stop();
}

// Copies that are not offered: one whose editor still runs (its lock held),
// kept; one older than its original, removed.
TEST_F(Recovery, LiveAndOutdatedCopiesAreNotOffered) {
    QByteArray mod;
    const QString live = LeaveCopy(&mod);
    QLockFile held(live + QStringLiteral("/lock"));
    ASSERT_TRUE(held.tryLock(0));
    const QString outdated = LeaveCopy(&mod, QStringLiteral("4194305-1"));
    QFile demo(Demo());
    ASSERT_TRUE(demo.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        demo.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    demo.close();

    prompter.answers = {IDYES};
    Start(false);
    EXPECT_FALSE(OfferRecovery());
    EXPECT_TRUE(prompter.shown.empty()) << prompter.shown[0].text.toStdString();
    EXPECT_TRUE(QFile::exists(live + QStringLiteral("/demo.mod")));
    EXPECT_FALSE(QFileInfo::exists(outdated));
}

// A character never saved comes back unnamed; Ctrl+S then asks for a name.
TEST_F(Recovery, ACharacterNeverSavedComesBackUnnamed) {
    struct Naming : ScriptedPrompter {
        QString path;
        int asked = 0;
        FileAnswer AskFile(const FileQuestion&) override {
            ++asked;
            return {true, path, 0};
        }
    } naming;
    naming.path = Work(QStringLiteral("new.mod"));
    Start(false);
    RecordPartAdded(QStringLiteral("パーツを追加 arm"), AddPartUnder(Cha.pTop, "arm"));
    ASSERT_TRUE(AutosaveNow());
    const QString copy = OwnRecoveryFolder() + QStringLiteral("/新しいキャラクター.mod");
    const QByteArray mod = ReadAll(copy);
    ASSERT_FALSE(mod.isEmpty());
    const QString left = RecoveryRoot() + QStringLiteral("/4194306-1");
    ASSERT_TRUE(QDir().mkpath(left));
    for (const QString& name : {QStringLiteral("新しいキャラクター.mod"), QStringLiteral("info.json")})
        ASSERT_TRUE(
            QFile::copy(OwnRecoveryFolder() + QLatin1Char('/') + name, left + QLatin1Char('/') + name));
    Stop();

    naming.answers = {IDYES};
    Start(false);
    ASSERT_TRUE(OfferRecovery());
    EXPECT_TRUE(naming.shown[0].text.contains(QStringLiteral("新しいキャラクター")));
    EXPECT_TRUE(DocumentPath().isEmpty());
    EXPECT_EQ(g_hwnd->windowTitle(), QStringLiteral("Kavelin ver1.17 *"));
    ASSERT_NE(Cha.pTop->pChild, nullptr);
    EXPECT_EQ(Encoded(), mod);
    auto* window = static_cast<MainWindow*>(g_hwnd);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(naming.asked, 1);
    EXPECT_EQ(ReadAll(naming.path), mod);
}

// The real program, restoring work left behind (its question answered with
// Return), keeps a copy of its own at once; killed, it leaves that copy with
// a lock no editor holds, and the next start offers it.
TEST_F(Recovery, TheRealProgramKilledLeavesItsCopyForTheNextStart) {
    QByteArray mod;
    const QString left = LeaveCopy(&mod);
    QDir().mkpath(root_ + QStringLiteral("/config/Kavelin"));
    QFile conf(root_ + QStringLiteral("/config/Kavelin/Kavelin.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[recovery]\nintervalSeconds=5\n");
    conf.close();

    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), root_ + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root_ + QStringLiteral("/config"));
    editor.setProcessEnvironment(env);
    editor.setWorkingDirectory(root_ + QStringLiteral("/work"));
    editor.start(QStringLiteral(KAVELIN_PATH), {});
    ASSERT_TRUE(editor.waitForStarted());
    QString own;
    QElapsedTimer waited;
    waited.start();
    while (own.isEmpty() && waited.elapsed() < 20000 && editor.state() == QProcess::Running) {
        // Return answers the question with its default, "復元".
        if (QFileInfo::exists(left)) SendReturnToFocus();
        QThread::msleep(300);
        for (const QString& f : Folders())
            if (QFile::exists(RecoveryRoot() + QLatin1Char('/') + f + QStringLiteral("/info.json")) &&
                RecoveryRoot() + QLatin1Char('/') + f != left)
                own = RecoveryRoot() + QLatin1Char('/') + f;
    }
    ASSERT_FALSE(own.isEmpty()) << "the program kept no copy: "
                                << editor.readAllStandardError().toStdString();
    editor.kill();
    ASSERT_TRUE(editor.waitForFinished());
    EXPECT_FALSE(QFileInfo::exists(left)) << "the restored copy stayed";
    EXPECT_EQ(ReadAll(own + QStringLiteral("/demo.mod")), mod);
    EXPECT_TRUE(QFile::exists(own + QStringLiteral("/lock")));
    const std::optional<RecoveryInfo> info = ReadRecoveryInfo(own + QStringLiteral("/info.json"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->original, Demo());

    prompter.answers = {IDYES};
    Start(false);
    EXPECT_TRUE(OfferRecovery());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(DocumentPath(), Demo());
    EXPECT_EQ(Encoded(), mod);
    EXPECT_FALSE(QFileInfo::exists(own));
}

}  // namespace
