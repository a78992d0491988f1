// "ファイル" → "glTFから人形を作成…": two file dialogs, the figure written and
// opened as the document; files already there are only overwritten when the
// user says so.
#include <gtest/gtest.h>

#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <cstring>

#include "app/main_window.h"
#include "fixture_files.h"
#include "model/motion.h"
#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "platform/win/sjis.h"
#include "qt_app_environment.h"
#include "render/meshes.h"
#include "recorders.h"

namespace {

KAV_QT_TEST_APPLICATION(false);

// Answers the two file dialogs in turn and records what they asked.
class ImportPrompter : public ScriptedPrompter {
public:
    std::vector<QString> files;
    std::vector<FileQuestion> asked;
    FileAnswer AskFile(const FileQuestion& q) override {
        asked.push_back(q);
        if (files.empty()) return {};
        const QString f = files.front();
        files.erase(files.begin());
        return {true, f, 0};
    }
};

class ImportMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // The window gets the loaded main menu before it becomes g_hwnd, so the first test can
        // find the import entry in the menu bar and OnCommand has a window with menus.
        window.setMenuBar(LoadMainMenu(&window));
        g_hwnd = &window;
        GameInit(&Cha);
        // CurrentPath holds the local encoding, so the temporary directory's path is converted
        // before being copied in. That directory becomes the place the dialogs start from.
        const QByteArray start = QStringToLocal(dir.path()).c_str();
        std::strcpy(CurrentPath, start.constData());
    }
    void TearDown() override {
        // The opened figure's meshes go with its tree.
        FreeTree(
            &Cha, [](MOTIONOBJ* p, void*) { ReleasePartMeshes(p); }, nullptr);
        g_hwnd = nullptr;
    }
    // Walks the tree from the root in NextInWalk order, so the root "全身" comes first, and converts
    // each part's Shift-JIS name for comparison.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop))
            names.push_back(SjisToQString(p->Name).toStdString());
        return names;
    }
    QMainWindow window;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(ImportMenu, EntryInTheFileMenu) {
    // Takes the menu bar's first menu as the File menu.
    const QList<QAction*> entries = window.menuBar()->actions()[0]->menu()->actions();
    bool found = false;
    for (QAction* a : entries)
        if (a->text() == QStringLiteral("glTFから人形を作成…")) {
            found = true;
            EXPECT_EQ(a->property("commandId").toInt(), int(IDM_IMPORT_GLTF));
        }
    EXPECT_TRUE(found);
}

TEST_F(ImportMenu, WritesAndOpensTheFigureAndAsksBeforeOverwriting) {
    const QString mod = dir.filePath(QStringLiteral("fig.mod"));
    {
        ImportPrompter prompter;
        // AskFile hands these out front first: the glTF to read, then the .mod to write.
        prompter.files = {QString::fromStdString(FixturePath("gltf/nested.gltf")), mod};
        OnCommand(&window, IDM_IMPORT_GLTF);
        ASSERT_EQ(prompter.asked.size(), 2u);
        EXPECT_FALSE(prompter.asked[0].save);
        EXPECT_TRUE(prompter.asked[1].save);
        // The save dialog proposes the source's base name, nested.gltf becoming nested.mod.
        EXPECT_TRUE(prompter.asked[1].startFile.endsWith(QStringLiteral("nested.mod")));
        // The renamings were told before the figure opened.
        ASSERT_FALSE(prompter.shown.empty());
        // The source has two parts named "Arm"; the second one is renamed "Arm_2", and that
        // renaming is the first message shown.
        EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("Arm_2")))
            << prompter.shown[0].text.toStdString();
    }
    const std::vector<std::string> expected = {"全身", "Body", "Shoulder", "Arm", "Head", "Hat_", "Arm_2"};
    EXPECT_EQ(Names(), expected);
    ASSERT_NE(Cha.pTop->pChild, nullptr);
    EXPECT_NE(Cha.pTop->pChild->Mesh.lpMesh, nullptr) << "the part's mesh is loaded";

    // Again into the same place: declined leaves the files, accepted writes them.
    QFile f(mod);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("mine");
    f.close();
    // IDNO runs first, so the file still holds "mine" afterwards and only the IDYES run can make
    // the check below pass.
    for (int answer : {IDNO, IDYES}) {
        ImportPrompter prompter;
        // The first answer goes to the overwrite question that shown[0] is checked for.
        prompter.answers = {answer, IDNO};
        prompter.files = {QString::fromStdString(FixturePath("gltf/nested.gltf")), mod};
        OnCommand(&window, IDM_IMPORT_GLTF);
        ASSERT_FALSE(prompter.shown.empty());
        EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("上書き")))
            << prompter.shown[0].text.toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Only a written figure starts with this prefix; a declined overwrite leaves "mine".
        EXPECT_EQ(f.readAll().startsWith("zamoriko"), answer == IDYES);
        f.close();
    }
}
