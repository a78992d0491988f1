// The editor's file commands on real files, without the panels: their
// messages, the missing and unreadable meshes, refusals that keep the
// document, saves that never lose the old file, the progress of a load and
// the refill of whatever shows the parts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <cstring>
#include <sys/resource.h>
#include <vector>

#include "files/mod_images.h"
#include "files/recorders.h"
#include "model/segment_curves.h"
#include "model/small_stack.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "panels/panel_prompter.h"
#include "panels/shared_commands.h"
#include "platform/win/paths.h"
#include "platform/win/sjis.h"
#include "ui/history.h"

namespace {

// Records every progress window and its steps; answers file dialogs.
class CommandPrompter : public PanelPrompter {
public:
    struct Step {
        int done, total;
        QString text;
    };
    QStringList progressTitles;
    std::vector<Step> steps;
    int progressOpen = 0;  // windows not yet gone

    std::unique_ptr<ProgressWindow> ShowProgress(const QString& title) override {
        progressTitles << title;
        struct Window : ProgressWindow {
            CommandPrompter* owner;
            explicit Window(CommandPrompter* o) : owner(o) { ++owner->progressOpen; }
            ~Window() override { --owner->progressOpen; }
            void Step(int done, int total, const QString& text) override {
                owner->steps.push_back({done, total, text});
            }
        };
        return std::make_unique<Window>(this);
    }
};

// Records what the panels would be given to show.
class RecordingView : public LoadView {
public:
    int refills = 0;
    std::vector<std::pair<int, int>> ranges;  // to play, one a file with poses
    QString shape;                            // the tree handed over, as "name(child,child)"
    void Refill(const _MOTIONDATA* data) override {
        ++refills;
        shape.clear();
        int64_t prev = -1;
        WalkWithDepth(data->pTop, [&](MOTIONOBJ* p, int64_t depth) {
            if (depth > prev) {
                if (prev >= 0) shape += QLatin1Char('(');
            } else {
                for (int64_t k = depth; k < prev; ++k) shape += QLatin1Char(')');
                shape += QLatin1Char(',');
            }
            shape += SjisToQString(p->Name);
            prev = depth;
        });
        for (int64_t k = 0; k < prev; ++k) shape += QLatin1Char(')');
    }
    void PlayRange(int first, int last) override { ranges.push_back({first, last}); }
};

class FileCommands : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString oldCwd = QDir::currentPath();
    CommandPrompter prompter;
    RecordingView view;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir::setCurrent(dir.path());
        RememberStartDirectory();
        SetLoadView(&view);
    }
    void TearDown() override {
        SetLoadView(nullptr);
        SetDocumentMusic(MusicSettings{});
        ResetSegmentCurves();
        ClearHistory();
        QDir::setCurrent(oldCwd);
    }
    // Back in the start folder, as at start, with a new character.
    void StartAgain() {
        QDir::setCurrent(dir.path());
        RememberStartDirectory();
        NewDocument(&Cha);
        prompter.shown.clear();
    }
    QString Abs(const char* name) const {
        return QDir(QFileInfo(dir.path()).canonicalFilePath()).filePath(QString::fromUtf8(name));
    }
    static void Choose(const char* name) {
        std::memset(FileName, 0, sizeof FileName);
        std::strcpy(FileName, name);
    }
    static QByteArray Read(const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Write(const QString& name, const QByteArray& bytes) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(FileCommands, SaveThenLoadWithMessagesAndTheMissingFileList) {
    FourParts doc;
    Choose("dance.mod");
    FileSave(&Cha, doc.root(), doc.root());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("dance.modを保存しました"));
    EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("確認"));
    EXPECT_EQ(prompter.shown[0].buttons, MB_OK);
    EXPECT_EQ(Read(QStringLiteral("dance.mod")).size(), 259 + 4 * 16534);
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dance.mod")});

    // Neither mesh file exists.
    pGet = doc.a1;
    FileLoad(&Cha, doc.root(), doc.root());
    EXPECT_EQ(pGet, doc.root());
    EXPECT_EQ(view.refills, 1);
    EXPECT_EQ(view.shape, QStringLiteral("全身(A(A1),B)"));
    ASSERT_EQ(prompter.shown.size(), 3u);
    EXPECT_EQ(prompter.shown[1].text, QStringLiteral("dance.modをよみこみました"));
    EXPECT_EQ(prompter.shown[1].caption, QStringLiteral("確認"));
    EXPECT_EQ(prompter.shown[2].text,
              QStringLiteral(".\\a.x\n..\\models\\b.x\n上記のファイルが見つかりません"));
    EXPECT_EQ(prompter.shown[2].caption, QStringLiteral("読込失敗"));
    EXPECT_EQ(QDir::currentPath(), QString::fromLocal8Bit(CurrentPath));
}

TEST_F(FileCommands, OpeningAFileThatHoldsPosesPlaysFromItsFirstToItsLastStoredSlot) {
    using Ranges = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        std::vector<int> posed;
        Ranges ranges;  // what the panels are told to play
    } cases[] = {
        {"poses in 3 and 9", {3, 9}, {{3, 9}}},
        {"one pose, in 5", {5}, {{5, 5}}},
        {"poses in the first and the last slot", {0, 199}, {{0, 199}}},
        {"no pose: nothing to play", {}, {}},
    };
    for (const Case& c : cases) {
        FreshDocument doc;
        MOTIONOBJ* a = AddChild(doc.root(), "A");
        for (int n : c.posed) D3DXMatrixRotationX(&a->mSlotRot[n], 0.5f);
        Choose("poses.mod");
        FileSave(&Cha, doc.root(), doc.root());
        view.ranges.clear();
        FileLoad(&Cha, doc.root(), doc.root());
        ASSERT_EQ(CountParts(Cha.pTop), 2) << c.what;
        EXPECT_EQ(view.ranges, c.ranges) << c.what;
    }
    view.ranges.clear();
    NewDocument(&Cha);
    EXPECT_TRUE(view.ranges.empty()) << "a new character";
}

TEST_F(FileCommands, UnreadableMeshesAreListedWithTheirReason) {
    FourParts doc;
    Choose("m.mod");
    FileSave(&Cha, doc.root(), doc.root());
    Write(QStringLiteral("a.x"), "xof 0303txt 0032\nMesh { broken");
    FileLoad(&Cha, doc.root(), doc.root());
    ASSERT_EQ(prompter.shown.size(), 3u);
    const QString text = prompter.shown[2].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("..\\models\\b.x\n上記のファイルが見つかりません\n.\\a.x（")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("）\n上記のファイルは読み込めません"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("（）"))) << "the reader's reason is given";
}

TEST_F(FileCommands, MeshesNamedByWindowsAbsolutePathsAreFoundBesideTheFileWithANotice) {
    // Written on Windows: two parts name one absolute path, one a share that
    // is nowhere. The mesh was carried over into a folder beside the file.
    FourParts doc;
    std::strcpy(doc.a->XName, "C:\\Users\\me\\models\\parts\\arm.x");
    std::strcpy(doc.a1->XName, "C:\\Users\\me\\models\\parts\\arm.x");
    std::strcpy(doc.b->XName, "\\\\nas\\share\\gone\\leg.x");
    const std::string bytes = ModEncode(&Cha, doc.root());
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("saved/Parts")));
    Write(QStringLiteral("saved/dance.mod"), QByteArray(bytes.data(), qsizetype(bytes.size())));
    Write(QStringLiteral("saved/Parts/ARM.x"),
          "xof 0303txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n "
          "3;0,1,2;;\n}\n");
    Choose("saved/dance.mod");
    FileLoad(&Cha, Cha.pTop, Cha.pTop);

    const MOTIONOBJ* a = Cha.pTop->pChild;
    ASSERT_TRUE(a && a->pChild && a->pNext);
    EXPECT_NE(a->Mesh.lpMesh, nullptr);
    EXPECT_NE(a->pChild->Mesh.lpMesh, nullptr);
    EXPECT_EQ(a->pNext->Mesh.lpMesh, nullptr);
    ASSERT_EQ(prompter.shown.size(), 3u);
    EXPECT_EQ(prompter.shown[1].text,
              QStringLiteral("\\\\nas\\share\\gone\\leg.x\n上記のファイルが見つかりません"));
    EXPECT_EQ(prompter.shown[2].text,
              QStringLiteral("次のファイルは Windows の絶対パスから、末尾が一致する場所で見つけました:\n"
                             "C:\\Users\\me\\models\\parts\\arm.x → ") +
                  QDir::current().filePath(QStringLiteral("saved/Parts/ARM.x")));
    EXPECT_EQ(prompter.shown[2].caption, QStringLiteral("確認"));
    // The document keeps the paths as written: saved again, the file is unchanged.
    EXPECT_EQ(ModEncode(&Cha, Cha.pTop), bytes);
    // The loaded meshes go with the tree.
    NewDocument(&Cha);
}

// Every way of opening that ends in the file commands, for a .mod in a folder
// other than the start folder, which holds a companion of the same name.
TEST_F(FileCommands, AFileOpenedFromAnotherFolderKeepsItsCompanionHoweverItIsOpened) {
    ASSERT_TRUE(QDir().mkpath(Abs("elsewhere")));
    ASSERT_TRUE(QDir().mkpath(Abs("recovery")));
    Write(Abs("elsewhere/song.ogg"), "song");
    const QString mod = Abs("elsewhere/walk.mod");
    MusicSettings music;
    music.path = Abs("elsewhere/song.ogg");
    music.hasGrid = true;
    music.grid.bpm = 120;
    FourParts doc;
    doc.a->XName[0] = doc.b->XName[0] = 0;
    SegmentCurves[3] = PresetCurve(CurveKind::EaseInOut);
    SetDocumentMusic(music);
    ASSERT_TRUE(SaveChoreography(&Cha, doc.root(), mod, false));
    const QByteArray dance = Read(Abs("elsewhere/walk.dance"));
    ASSERT_FALSE(dance.isEmpty());
    // Another file's companion in the start folder, by the same name.
    const QByteArray decoy =
        R"({"format": "kavelin-dance", "version": 1, "music": {"path": "song.ogg", "bpm": 90}})";
    Write(Abs("walk.dance"), decoy);

    struct Way {
        const char* what;
        std::function<void()> open;
    } const ways[] = {
        {"the open dialog",
         [&] {
             prompter.fileAnswers = {mod};
             OpenCommand();
         }},
        {"a recent file or a file dropped on the window", [&] { OpenPathCommand(mod); }},
        {"a recovery copy",
         [&] {
             QFile::remove(Abs("recovery/copy.mod"));
             QFile::remove(Abs("recovery/copy.dance"));
             ASSERT_TRUE(QFile::copy(mod, Abs("recovery/copy.mod")));
             ASSERT_TRUE(QFile::copy(Abs("elsewhere/walk.dance"), Abs("recovery/copy.dance")));
             ASSERT_TRUE(OpenRecoveredCopy(&Cha, Abs("recovery/copy.mod"), mod));
         }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.what);
        Write(Abs("elsewhere/walk.dance"), dance);
        StartAgain();
        w.open();
        ASSERT_EQ(CountParts(Cha.pTop), 4);
        EXPECT_EQ(DocumentPath(), mod);
        EXPECT_EQ(SegmentCurves[3], PresetCurve(CurveKind::EaseInOut));
        EXPECT_EQ(DocumentMusic(), music);
        for (const Shown& shown : prompter.shown)
            EXPECT_NE(shown.caption, QStringLiteral("読込失敗")) << shown.text.toStdString();
        ASSERT_TRUE(SaveCommand());
        EXPECT_EQ(Read(Abs("elsewhere/walk.dance")), dance) << "the companion written back as it was";
        EXPECT_EQ(Read(Abs("walk.dance")), decoy);
    }
    // The companion read goes with the document.
    NewDocument(&Cha);
}

TEST_F(FileCommands, MeshesNotUnderTheStartFolderAreFoundBesideTheFileWithANotice) {
    const std::string triangle =
        "xof 0303txt 0032\nMesh {\n 3;\n 0.0;0.0;0.0;,\n 1.0;0.0;0.0;,\n 0.0;1.0;0.0;;\n 1;\n 3;0,1,2;;\n}\n";
    FourParts doc;
    std::strcpy(doc.a->XName, "shared.x");          // in both folders: the start folder's
    std::strcpy(doc.a1->XName, ".\\Parts\\LEG.x");  // beside the file only
    std::strcpy(doc.b->XName, "gone.x");            // nowhere
    const std::string bytes = ModEncode(&Cha, doc.root());
    ASSERT_TRUE(QDir().mkpath(Abs("elsewhere/parts")));
    const QString mod = Abs("elsewhere/fig.mod");
    Write(mod, QByteArray(bytes.data(), qsizetype(bytes.size())));
    Write(Abs("shared.x"), QByteArray::fromStdString(triangle));
    Write(Abs("elsewhere/shared.x"), "xof 0303txt 0032\nMesh { broken");
    Write(Abs("elsewhere/parts/leg.x"), QByteArray::fromStdString(triangle));
    StartAgain();

    OpenPathCommand(mod);
    const MOTIONOBJ* a = Cha.pTop->pChild;
    ASSERT_TRUE(a && a->pChild && a->pNext);
    EXPECT_NE(a->Mesh.lpMesh, nullptr);
    EXPECT_NE(a->pChild->Mesh.lpMesh, nullptr);
    EXPECT_EQ(a->pNext->Mesh.lpMesh, nullptr);
    EXPECT_EQ(
        prompter.Texts(),
        (QStringList{QStringLiteral("fig.modをよみこみました"),
                     QStringLiteral("gone.x\n上記のファイルが見つかりません"),
                     QStringLiteral(
                         "次のファイルは起動したフォルダになく、.mod ファイルと同じフォルダで見つけました:\n"
                         ".\\Parts\\LEG.x → ") +
                         Abs("elsewhere/parts/leg.x")}));
    // The stored paths stay as the file has them.
    ASSERT_TRUE(SaveCommand());
    EXPECT_EQ(Read(mod), QByteArray(bytes.data(), qsizetype(bytes.size())));
    // The loaded meshes go with the tree.
    NewDocument(&Cha);
}

TEST_F(FileCommands, RefusedLoadsSayWhyAndKeepTheDocument) {
    FourParts doc;
    const std::string before = ModEncode(&Cha, doc.root());
    struct Case {
        const char* file;
        QByteArray bytes;  // null: the file does not exist
        QString text;
    } cases[] = {
        {"other.mod", QByteArray("not a choreography"), QStringLiteral("ファイルが違います。")},
        {"cut.mod", QByteArray(before.data(), qsizetype(before.size() - 10)), QString()},
        {"absent.mod", QByteArray(),
         QStringLiteral("absent.modを開けませんでした。\nファイルが見つかりません。")},
    };
    for (const Case& c : cases) {
        if (!c.bytes.isNull()) Write(QString::fromLatin1(c.file), c.bytes);
        Choose(c.file);
        prompter.shown.clear();
        FileLoad(&Cha, doc.root(), doc.root());
        ASSERT_EQ(prompter.shown.size(), 1u) << c.file;
        EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("エラー")) << c.file;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(prompter.shown[0].text, c.text) << c.file;
        } else {
            EXPECT_TRUE(prompter.shown[0].text.startsWith(
                QStringLiteral("cut.modは壊れているため読み込めません。\n")))
                << prompter.shown[0].text.toStdString();
        }
        EXPECT_TRUE(ModEncode(&Cha, doc.root()) == before) << c.file;
        EXPECT_EQ(view.refills, 0);
        EXPECT_TRUE(prompter.steps.empty());
    }
}

// Each part's meshes are announced by name in one progress window, which is
// gone before the messages come.
TEST_F(FileCommands, LoadsShowTheirProgressNamingEachPart) {
    FourParts doc;
    Choose("p.mod");
    FileSave(&Cha, doc.root(), doc.root());
    FileLoad(&Cha, doc.root(), doc.root());
    EXPECT_EQ(prompter.progressTitles, QStringList{QStringLiteral("読込中")});
    EXPECT_EQ(prompter.progressOpen, 0);
    ASSERT_EQ(prompter.steps.size(), 4u);
    const char* names[] = {nullptr, "A", "A1", "B"};
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(prompter.steps[size_t(i)].done, i);
        EXPECT_EQ(prompter.steps[size_t(i)].total, 4);
        EXPECT_EQ(prompter.steps[size_t(i)].text,
                  QStringLiteral("%1 を読み込んでいます").arg(QLatin1String(names[i])));
    }
    EXPECT_EQ(prompter.steps[0].text, QStringLiteral("全身 を読み込んでいます"));
}

TEST_F(FileCommands, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    FourParts doc;
    Choose("keep.mod");
    Write(QStringLiteral("keep.mod"), "the user's previous work");

    // The disk fills up in the middle of the write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    FileSave(&Cha, doc.root(), doc.root());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_EQ(Read(QStringLiteral("keep.mod")), QByteArray("the user's previous work"));
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.mod")});
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("keep.modを保存できませんでした。\n")));
    EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("エラー"));

    // A folder that does not exist is reported the same way.
    Choose("no/such/folder.mod");
    prompter.shown.clear();
    FileSave(&Cha, doc.root(), doc.root());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(
        prompter.shown[0].text,
        QStringLiteral("no/such/folder.modを保存できませんでした。\n保存先のフォルダが見つかりません。"));
}

// Depth is bounded by memory only: a chain of 10,000 parts saves and opens
// again on a stack far too small for a walk that recursed once per level.
TEST_F(FileCommands, TenThousandDeepChainSavesAndOpensAgainOnASmallStack) {
    FreshDocument doc;
    const std::string img = ChainImage(10000);
    {
        ModDecoder decoder;
        ASSERT_EQ(
            ModDecode(reinterpret_cast<const unsigned char*>(img.data()), img.size(), &decoder, nullptr),
            ModError::None);
        ModCommit(&decoder, &Cha, nullptr, nullptr);
    }
    Choose("deep.mod");
    RunOnSmallStack(
        [&] {
            FileSave(&Cha, doc.root(), doc.root());
            FileLoad(&Cha, doc.root(), doc.root());
        },
        256 * 1024);
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].text, QStringLiteral("deep.modをよみこみました"));
    EXPECT_EQ(Read(QStringLiteral("deep.mod")).size(), qsizetype(img.size()));
    EXPECT_EQ(TreeDepth(doc.root()), 10000);
    EXPECT_TRUE(ModEncode(&Cha, doc.root()) == img);
}

// A tree larger than the reader takes is not written: it could not be opened.
TEST_F(FileCommands, TreesOverTheCeilingAreNotSaved) {
    FreshDocument doc;
    // Parts made as the decoder makes them: their slots are never touched, so
    // this costs little memory.
    MOTIONOBJ* p = doc.root();
    for (int i = 0; i < kModMaxParts; ++i) p = OBJInitForLoad(p);
    Choose("big.mod");
    FileSave(&Cha, doc.root(), doc.root());
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text,
              QStringLiteral("big.modを保存できませんでした。\n部品が多すぎます（32769個、保存"
                             "して開けるのは32768個まで）。"));
    EXPECT_TRUE(QDir().entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
