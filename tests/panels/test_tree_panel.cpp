// The part tree panel: context menu, adding with the name dialog and the mesh
// dialog, renaming in place, changing the X file, deleting, and the
// operations that keep tree, lists and current part in step.
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <string>

#include "panel_fixture.h"

namespace {

// Each test starts on the tree page with a.x and b.x written as two different triangle meshes.
class TreePanel : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        WriteBytes(QStringLiteral("a.x"), TriangleX());
        WriteBytes(QStringLiteral("b.x"), TriangleX(2.0));
        // The same bytes as a.x under another extension; the tests expect it refused with a
        // notice, so the kind of file is judged by its name.
        WriteBytes(QStringLiteral("a.txt"), TriangleX());
        static_cast<QTabBar*>(g_hwnd_Tab)->setCurrentIndex(1);
        // Repainting and settling before the visibility check makes sure the page switch has taken
        // effect.
        g_hwnd_Static->repaint();
        Settle();
        ASSERT_TRUE(treePage()->isVisible());
    }
    // The open label editor (closed ones linger hidden until deleted).
    static QLineEdit* Editor() {
        for (QLineEdit* e : static_cast<QTreeWidget*>(hTree)->findChildren<QLineEdit*>())
            if (!e->isHidden()) return e;
        return nullptr;
    }
    // Converts the name the way typing it does, into the stored bytes, then searches the part tree
    // for that stored name.
    MOTIONOBJ* Part(const char* name) {
        std::string sjis;
        TypedName(U(name), &sjis);
        return FindPartNamed(Cha.pTop, sjis.c_str());
    }
    // Opens the label editor through the menu, types, ends the edit with Return, or with Escape
    // when `escape` is set, and settles so the rename and any reopened editor are finished.
    void Rename(const QString& label, const QString& typed, bool escape = false) {
        Menu(label, IDM_RENAME);
        QLineEdit* edit = Editor();
        ASSERT_NE(edit, nullptr);
        edit->setText(typed);
        QTest::keyClick(edit, escape ? Qt::Key_Escape : Qt::Key_Return);
        Settle();
    }
    // Types into the editor already open and presses Enter.
    void TypeAgain(const QString& typed) {
        QLineEdit* edit = Editor();
        ASSERT_NE(edit, nullptr) << "the label editor reopened";
        EXPECT_EQ(edit->text(), PartText(pGet)) << "showing the part's name";
        edit->setText(typed);
        QTest::keyClick(edit, Qt::Key_Return);
        Settle();
    }
};

TEST_F(TreePanel, TheMenuShowsOverItemsOnly) {
    // A point in the viewport below the few items these tests add, so no item is under it.
    const QPoint empty = static_cast<QTreeWidget*>(hTree)->viewport()->mapToGlobal(QPoint(200, 300));
    SendPageMessage(treePage(), WM_CONTEXTMENU, WPARAM(hTree), MAKELPARAM(empty.x(), empty.y()));
    EXPECT_TRUE(prompter.menus.empty());
    // Opening the menu over an item also selects that item, as checked at the end.
    Menu(U("全身"), 0);
    ASSERT_EQ(prompter.menus.size(), 1u);
    QStringList texts;
    std::vector<int> ids;
    for (const MenuEntry& e : prompter.menus[0]) {
        texts << e.text;
        ids.push_back(e.id);
    }
    EXPECT_EQ(texts, (QStringList{U("選択"), U("パーツを追加"), U("Xファイルを変更"), U("名前を変更"),
                                  U("パーツを削除")}));
    EXPECT_EQ(ids, (std::vector<int>{40003, 40024, 40020, 40025, 40022}));
    EXPECT_EQ(TreeGetItemText(hTree, TreeGetSelection(hTree)), U("全身"));
}

TEST_F(TreePanel, AddingAppendsTheNamedPartAsTheLastChild) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    AddPart(U("全身"), QStringLiteral("B"), QStringLiteral("a.x"));
    // A1 is added after B but under A; children keep the order they were added in.
    AddPart(QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("b.x"));
    WriteBytes(QStringLiteral("B.X"), TriangleX());
    AddPart(QStringLiteral("A"), QStringLiteral("A2"),
            QStringLiteral("B.X"));  // the kind is judged case-blind
    EXPECT_EQ(TreeShape(), U("全身(A(A1,A2),B)"));
    EXPECT_EQ(PartShape(Cha.pTop), U("全身(A(A1,A2),B)"));
    // The lists follow the order the parts were added in, not the tree's order: B comes before A1.
    const QStringList names = {U("全身"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A1"),
                               QStringLiteral("A2")};
    EXPECT_EQ(Entries(pose()), names);
    EXPECT_EQ(Entries(treePage()), names);
    // The part just added becomes current and is shown in both lists.
    EXPECT_EQ(PartText(pGet), QStringLiteral("A2"));
    EXPECT_EQ(Shown(pose()), QStringLiteral("A2"));
    EXPECT_EQ(Shown(treePage()), QStringLiteral("A2"));
    EXPECT_EQ(pGet->pParent, Part("A"));
    EXPECT_NE(pGet->Mesh.lpMesh, nullptr);
    // Stored as a relative path with a backslash, keeping the capitals of the chosen file.
    EXPECT_STREQ(pGet->XName, ".\\B.X");
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) EXPECT_EQ(p->NextIsSibling, 0);
    // The last file question asked, from the add of A2.
    const FileQuestion& q = prompter.files.back();
    EXPECT_EQ(q.title, U("ファイル選択"));
    EXPECT_EQ(q.filters, (QStringList{U("モデル (*.x *.obj *.glb *.gltf)"), U("xファイル (*.x)"),
                                      U("OBJファイル (*.obj)"), U("glTFファイル (*.glb *.gltf)"),
                                      U("全てのファイル (*)")}));
    EXPECT_FALSE(q.save);
}

TEST_F(TreePanel, TheNameDialogRefusesUntilANewNameComes) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    struct Case {
        const char* typed;
        const char* notice;  // "" = accepted
    };
    const Case cases[] = {
        {"", "名前を入力してください"},
        {"全身", "すでに同じ名前のものが存在します"},
        {"A", "すでに同じ名前のものが存在します"},
        {"😀", "この名前にはファイルに保存できない文字が含まれています"},
        {"新しい腕", ""},
    };
    prompter.shown.clear();
    // One typed name for each try, in order; only the last one is free and valid.
    for (const Case& c : cases) prompter.names.push_back(U(c.typed));
    // A single file answer, for the one name that is accepted.
    prompter.fileAnswers.push_back(Path(QStringLiteral("a.x")));
    Menu(U("全身"), IDM_ADD_PART);
    // Two name dialogs in all: one for the add of A, and one that stays open through all four
    // refusals.
    EXPECT_EQ(prompter.nameDialogs, 2) << "one dialog for the first add, one kept open through the refusals";
    // One error for each refused name, and none for the accepted one.
    ASSERT_EQ(prompter.shown.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(prompter.shown[i].text, U(cases[i].notice));
        EXPECT_EQ(prompter.shown[i].caption, U("エラー"));
        EXPECT_EQ(prompter.shown[i].buttons, MB_OK);
    }
    EXPECT_EQ(TreeShape(), U("全身(A,新しい腕)"));
}

TEST_F(TreePanel, ALongNameIsCutOnACharacterBoundary) {
    QString name = QStringLiteral("a");
    while (name.size() < 200) name += U("腕");  // 1 + 2 x 199 bytes in CP932
    AddPart(U("全身"), name, QStringLiteral("a.x"));
    // a plus 126 two-byte characters is 1 + 2 × 126 = 253 bytes, 127 characters in all; one more
    // byte would fall inside a character.
    const size_t stored = FieldLength(pGet->Name, kNameSize);
    EXPECT_EQ(stored, 253u) << "254 would split a two-byte character";
    EXPECT_EQ(PartText(pGet), name.left(127));
    EXPECT_EQ(Entries(pose()).last(), name.left(127));
    EXPECT_EQ(TreeShape(), U("全身(") + name.left(127) + U(")"));
}

TEST_F(TreePanel, AnAddWithoutAMeshPutsEverythingBack) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    AddPart(QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("a.x"));
    struct Case {
        const char* label;   // where the add starts
        const char* name;    // "<cancel>" = the name dialog is cancelled
        const char* file;    // "" = the file dialog is cancelled
        const char* notice;  // last message, "" = none
    };
    const Case cases[] = {
        {"A", "X", "", ""},        {"A", "X", "a.txt", "ファイルが開けません"},
        {"A1", "X", "", ""},       {"全身", "X", "a.txt", "ファイルが開けません"},
        {"A", "<cancel>", "", ""},
    };
    // Each case ends without a new part: the file dialog is cancelled, the file is refused, or the
    // name dialog is cancelled.
    for (const Case& c : cases) {
        Choose(pose(), 0);  // the root current, then the add selects another part
        ASSERT_EQ(pGet, Cha.pTop);
        prompter.shown.clear();
        prompter.names.push_back(U(c.name));
        // Queued only for a named add, so no unused answer carries into the next case.
        if (std::string(c.name) != "<cancel>")
            prompter.fileAnswers.push_back(*c.file ? Path(U(c.file)) : QString());
        Menu(U(c.label), IDM_ADD_PART);
        EXPECT_EQ(TreeShape(), U("全身(A(A1))")) << c.label << c.file;
        EXPECT_EQ(PartShape(Cha.pTop), U("全身(A(A1))")) << c.label << c.file;
        EXPECT_EQ(Entries(pose()), (QStringList{U("全身"), QStringLiteral("A"), QStringLiteral("A1")}));
        EXPECT_EQ(Entries(treePage()), Entries(pose()));
        const bool cancelledName = std::string(c.name) == "<cancel>";
        // Cancelling the name dialog restores the part current before the menu.
        EXPECT_EQ(pGet, cancelledName ? Cha.pTop : Part(c.label)) << c.label;
        if (!cancelledName) {
            EXPECT_EQ(Shown(pose()), U(c.label));
        }
        // Only a refused file leaves a notice; a cancel leaves none.
        EXPECT_EQ(prompter.shown.empty() ? QString() : prompter.shown.back().text, U(c.notice));
        for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) EXPECT_EQ(p->NextIsSibling, 0);
    }
}

TEST_F(TreePanel, RenamingAcceptsNewAndOwnNamesAndRefusesOthers) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    AddPart(U("全身"), QStringLiteral("B"), QStringLiteral("a.x"));

    // Renaming to its own name is accepted silently and changes nothing.
    Rename(QStringLiteral("A"), QStringLiteral("A"));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(TreeShape(), U("全身(A,B)"));

    Rename(QStringLiteral("A"), U("腕"));
    EXPECT_EQ(TreeShape(), U("全身(腕,B)"));
    EXPECT_EQ(Entries(pose()), (QStringList{U("全身"), U("腕"), QStringLiteral("B")}));
    EXPECT_EQ(Entries(treePage()), Entries(pose()));
    EXPECT_EQ(Shown(pose()), U("腕"));
    EXPECT_EQ(Shown(treePage()), U("腕"));
    EXPECT_EQ(PartText(pGet), U("腕"));

    struct Case {
        const char* typed;
        const char* notice;
    };
    const Case refusals[] = {
        {"B", "すでに同じ名前のものが存在します"},
        {"全身", "すでに同じ名前のものが存在します"},
        {"", "名前を入力してください"},
        {"😀", "この名前にはファイルに保存できない文字が含まれています"},
    };
    // Each refusal shows one error, leaves the tree as it was and reopens the editor; a valid name
    // typed into that editor then applies, and the rename back to 腕 restores the starting state
    // for the next case.
    for (const Case& c : refusals) {
        prompter.shown.clear();
        Rename(U("腕"), U(c.typed));
        ASSERT_EQ(prompter.shown.size(), 1u) << c.typed;
        EXPECT_EQ(prompter.shown[0].text, U(c.notice));
        EXPECT_EQ(prompter.shown[0].caption, U("エラー"));
        EXPECT_EQ(TreeShape(), U("全身(腕,B)"));
        EXPECT_TRUE(TreeIsEditing(hTree)) << "the editor reopens";
        // The reopened edit still belongs to the same part.
        TypeAgain(U("右腕"));
        EXPECT_EQ(TreeShape(), U("全身(右腕,B)"));
        EXPECT_EQ(Entries(pose()), (QStringList{U("全身"), U("右腕"), QStringLiteral("B")}));
        Rename(U("右腕"), U("腕"));
    }
}

TEST_F(TreePanel, EscapeKeepsTheNameButAClickedEditStillSelects) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    AddPart(U("全身"), QStringLiteral("B"), QStringLiteral("a.x"));
    // Escape ends the edit without a message and keeps the old name.
    Rename(QStringLiteral("B"), QStringLiteral("C"), true);
    EXPECT_EQ(TreeShape(), U("全身(A,B)"));
    EXPECT_TRUE(prompter.shown.empty());

    // An edit begun by the tree itself: the selected item's part becomes
    // current when the edit ends, even when it is cancelled.
    Choose(pose(), 0);
    TreeSelectItem(hTree, FindItem(QStringLiteral("A")));
    // The edit is started by the tree itself rather than the menu, and the cancelled edit must
    // still make A current.
    TreeEditLabel(hTree, FindItem(QStringLiteral("A")));
    QLineEdit* edit = Editor();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(pGet, Part("A"));
    EXPECT_EQ(TreeShape(), U("全身(A,B)"));
}

TEST_F(TreePanel, ChangingTheXFileReplacesTheMeshOrRefuses) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    MOTIONOBJ* a = pGet;
    struct Case {
        bool yes;
        const char* file;  // "" = cancelled
        const char* xname;
        const char* notice;
    };
    // `yes` answers the confirmation, an empty `file` cancels the file dialog, `xname` is the file
    // A must keep or get, and `notice` is the last message shown.
    const Case cases[] = {
        {false, "b.x", ".\\a.x", "Xファイルを変更しますか？"},
        {true, "", ".\\a.x", "Xファイルを変更しますか？"},
        {true, "a.txt", ".\\a.x", "ファイルが開けません"},
        {true, "b.x", ".\\b.x", "Xファイルを変更しますか？"},
    };
    for (const Case& c : cases) {
        Choose(pose(), 0);
        prompter.shown.clear();
        // Cleared because a No answer asks no file, so an unused answer would otherwise carry into
        // the next case.
        prompter.fileAnswers.clear();
        if (c.yes) prompter.Yes();
        prompter.fileAnswers.push_back(*c.file ? Path(U(c.file)) : QString());
        Menu(QStringLiteral("A"), IDM_CHANGE_XFILE);
        EXPECT_STREQ(a->XName, c.xname) << c.file;
        // Every case keeps a mesh: a refused or cancelled change leaves the old one in place.
        EXPECT_NE(a->Mesh.lpMesh, nullptr);
        EXPECT_EQ(pGet, a);
        EXPECT_EQ(prompter.shown.back().text, U(c.notice));
        // The first message is always the confirmation, shown under its caption.
        EXPECT_EQ(prompter.shown[0].caption, U("読込確認"));
    }
    EXPECT_EQ(Shown(pose()), QStringLiteral("A"));
}

TEST_F(TreePanel, TheRootRefusesDeleteAndChangeAndIsOnlySelected) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    for (int command : {IDM_DELETE_PART, IDM_CHANGE_XFILE, IDM_SELECT}) {
        prompter.shown.clear();
        prompter.files.clear();
        // Two Yes answers are queued, yet none may be used: the root must ask nothing and open no
        // file dialog.
        prompter.Yes(2);
        Menu(U("全身"), command);
        EXPECT_TRUE(prompter.shown.empty()) << command;
        EXPECT_TRUE(prompter.files.empty()) << command;
        EXPECT_EQ(pGet, Cha.pTop);
        EXPECT_EQ(Shown(pose()), U("全身"));
        EXPECT_EQ(Shown(treePage()), U("全身"));
        EXPECT_EQ(TreeShape(), U("全身(A)"));
        // Drops the unused answers so they cannot reach the next command.
        prompter.answers.clear();
        Choose(treePage(), 1);
        EXPECT_EQ(PartText(pGet), QStringLiteral("A"));
        EXPECT_EQ(Shown(pose()), QStringLiteral("A")) << "the pose list follows";
    }
}

TEST_F(TreePanel, DeletingRemovesTheWholeSubtreeEverywhere) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    AddPart(QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("a.x"));
    AddPart(QStringLiteral("A1"), QStringLiteral("A11"), QStringLiteral("a.x"));
    AddPart(QStringLiteral("A1"), QStringLiteral("A12"), QStringLiteral("a.x"));
    AddPart(QStringLiteral("A"), QStringLiteral("A2"), QStringLiteral("a.x"));
    AddPart(U("全身"), QStringLiteral("B"), QStringLiteral("a.x"));
    AddPart(U("全身"), QStringLiteral("C"), QStringLiteral("a.x"));

    prompter.shown.clear();
    // With no answer queued, the confirmation gets No and the tree stays whole.
    Menu(QStringLiteral("A1"), IDM_DELETE_PART);  // answered No
    EXPECT_EQ(prompter.shown[0].text, U("パーツを削除しますか？"));
    EXPECT_EQ(prompter.shown[0].caption, U("確認"));
    EXPECT_EQ(TreeShape(), U("全身(A(A1(A11,A12),A2),B,C)"));

    struct Case {
        const char* label;
        const char* shape;
        const char* current;
        QStringList entries;
    };
    // After a delete, the current part is the deleted part's parent: A after A1, and the root
    // after B, A or C.
    const Case cases[] = {
        {"A1", "全身(A(A2),B,C)", "A", {U("全身"), U("A"), U("A2"), U("B"), U("C")}},
        {"B", "全身(A(A2),C)", "全身", {U("全身"), U("A"), U("A2"), U("C")}},
        {"A", "全身(C)", "全身", {U("全身"), U("C")}},
        {"C", "全身", "全身", {U("全身")}},
    };
    for (const Case& c : cases) {
        prompter.Yes();
        Menu(U(c.label), IDM_DELETE_PART);
        EXPECT_EQ(TreeShape(), U(c.shape)) << c.label;
        EXPECT_EQ(PartShape(Cha.pTop), U(c.shape)) << c.label;
        EXPECT_EQ(Entries(pose()), c.entries) << c.label;
        EXPECT_EQ(Entries(treePage()), c.entries) << c.label;
        EXPECT_EQ(PartText(pGet), U(c.current)) << c.label;
        EXPECT_EQ(Shown(pose()), U(c.current)) << c.label;
        EXPECT_EQ(Shown(treePage()), U(c.current)) << c.label;
    }
}

TEST_F(TreePanel, WholeTreeModeLeavesTheRootAlone) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    AddPart(QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("a.x"));
    AddPart(U("全身"), QStringLiteral("B"), QStringLiteral("a.x"));
    // With NextIsSibling set on the root, TreeDelete starting at the root removes its children
    // only; the flag is cleared again so later walks see the usual state.
    Cha.pTop->NextIsSibling = 1;
    TreeDelete(Cha.pTop, Cha.pTop, Cha.pTop);
    Cha.pTop->NextIsSibling = 0;
    EXPECT_EQ(Cha.pTop->pChild, nullptr);
    EXPECT_EQ(pGet, Cha.pTop);
    // Both lists end empty, the root's entry included.
    EXPECT_TRUE(Entries(pose()).isEmpty());
    EXPECT_TRUE(Entries(treePage()).isEmpty());
}

// The chain is shown as a load shows it: the panel's view refilled from the tree.
TEST_F(TreePanel, ATenThousandDeepChainIsDeletedWithEveryName) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    AddPart(U("全身"), QStringLiteral("B"), QStringLiteral("a.x"));
    MOTIONOBJ* p = Part("A");
    for (int i = 0; i < 10000; ++i) {
        // Each OBJInit call leaves a new child under p, which the loop then steps into, building a
        // chain 10000 deep under A.
        OBJInit(p, ("c" + std::to_string(i)).c_str());
        p = p->pChild;
    }
    PanelLoadView()->Refill(&Cha);
    // 10003 entries: the root, A, B and the 10000 parts of the chain.
    ASSERT_EQ(ComboCount(pose(), 1005), 10003);
    HTREEITEM item = FindItem(QStringLiteral("A"));
    // Following the first child 10000 times from A reaches the chain's tip, c9999.
    for (int i = 0; i < 10000 && item; ++i) item = TreeChild(hTree, item, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(TreeGetItemText(hTree, item), QStringLiteral("c9999"));
    EXPECT_TRUE(static_cast<QTreeWidgetItem*>(item)->parent()->isExpanded()) << "the load opens the chain";
    TreeEnsureVisible(hTree, FindItem(QStringLiteral("A")));  // loading scrolled to the tip
    Settle();

    prompter.Yes();
    Menu(QStringLiteral("A"), IDM_DELETE_PART);
    // Only the root and B remain, so all 10001 names of A's subtree left the lists.
    ASSERT_EQ(ComboCount(pose(), 1005), 2) << "every name of the chain left the lists";
    EXPECT_EQ(TreeShape(), U("全身(B)"));
    EXPECT_EQ(PartShape(Cha.pTop), U("全身(B)"));
    EXPECT_EQ(Entries(pose()), (QStringList{U("全身"), U("B")}));
    EXPECT_EQ(Entries(treePage()), (QStringList{U("全身"), U("B")}));
    EXPECT_EQ(pGet, Cha.pTop);
    EXPECT_EQ(Shown(treePage()), U("全身"));
}

TEST_F(TreePanel, PickingInTheViewSelectsInBothLists) {
    AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
    AddPart(U("全身"), QStringLiteral("B"), QStringLiteral("a.x"));
    ASSERT_NE(g_SelectInLists, nullptr);
    // g_SelectInLists must be set by the panels, and calling it must select the part in both
    // lists.
    g_SelectInLists(Part("A"));
    EXPECT_EQ(Shown(pose()), QStringLiteral("A"));
    EXPECT_EQ(Shown(treePage()), QStringLiteral("A"));
}

}  // namespace
