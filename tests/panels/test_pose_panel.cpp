// The pose panel: play and its refusals, modes and axes, slot and colour
// up-downs, slot numbers across pages, the confirmations of the shared
// commands, and saving and loading the choreography file.
#include <QFileInfo>
#include <QLineEdit>

#include "panel_fixture.h"
#include "panels/music_doc.h"
#include "panels/shared_commands.h"
#include "ui/history.h"

namespace {

using PosePanel = PanelTest;

// Each case sets a start and an end slot, then presses 1014; an end not above the start is refused
// with an error and no play, while a valid range is asked about first and sets Btflg to 2 only on
// yes.
TEST_F(PosePanel, PlayIsRefusedOrConfirmedByItsRange) {
    struct Case {
        int start, end;
        bool yes;
        const char* text;  // last message shown, "" = none
        int32_t btflg;
    };
    // Ranges 0..0 and 5..2 are refused; 3..7 is asked twice, answered no (Btflg stays 0) and then
    // yes (Btflg 2, StartNo 3, EndNo 7, StartReq 1).
    const Case cases[] = {
        {0, 0, true, "終了番号を開始番号より大きい数字で\n設定してください", 0},
        {5, 2, true, "終了番号を開始番号より大きい数字で\n設定してください", 0},
        {3, 7, false, "3～7までを再生しますか？", 0},
        {3, 7, true, "3～7までを再生しますか？", 2},
    };
    WriteBytes(QStringLiteral("a.x"), TriangleX());
    AddPart(U("全身"), U("腕"), QStringLiteral("a.x"));
    for (const Case& c : cases) {
        // Btflg and StartReq are reset per case so an earlier case's play cannot satisfy this
        // case's expectations.
        Btflg = 0;
        Cha.StartReq = 0;
        // Selecting the added arm first lets the check below see the press move the current part
        // back to the root.
        SETCURSEL(pGet);
        GoToSlot(pose(), c.start);
        Click(pose(), 1011);
        GoToSlot(pose(), c.end);
        Click(pose(), 1012);
        prompter.shown.clear();
        prompter.answers.clear();
        if (c.yes) prompter.Yes();
        Click(pose(), 1014);
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].text, U(c.text));
        // The play caption appears for any question, answered yes or no; the error caption only
        // when the range was refused, which is the case where yes is queued but Btflg stays 0.
        EXPECT_EQ(prompter.shown[0].caption, U(c.btflg || !c.yes ? "順番に再生" : "エラー"));
        EXPECT_EQ(Btflg, c.btflg);
        EXPECT_EQ(pGet, Cha.pTop) << "play makes the root current whatever follows";
        if (c.btflg) {
            EXPECT_EQ(Cha.StartNo, 3);
            EXPECT_EQ(Cha.EndNo, 7);
            EXPECT_EQ(Cha.StartReq, 1);
            EXPECT_EQ(Shown(pose()), U("全身"));
        }
    }
    // Playing: both play buttons do nothing, without a message.
    prompter.shown.clear();
    // Btflg is still 2 from the last case; two yes answers are queued, yet neither play button may
    // ask anything or change Btflg.
    prompter.Yes(2);
    Click(pose(), 1014);
    Click(anime(), 1036);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(Btflg, 2);
    // With Playing set, pressing 1015 clears both Btflg and Playing.
    Cha.Playing = 1;
    Click(pose(), 1015);
    EXPECT_EQ(Btflg, 0);
    EXPECT_EQ(Cha.Playing, 0);
}

// A range inside one fitted to the song's beat plays at the slots' own speeds
// from the pose page too, by its button and by the keyboard, and the timeline
// is told so; without the song it plays at the common speed again.
TEST_F(PosePanel, FittedRangesPlayPerSlot) {
    // The song marks slots 2 to 8 as one fitted range; a play range inside it, its exact ends
    // included, gives Btflg 3, while 1..7, which starts before it, or any range without the song
    // gives the common value 2.
    MusicSettings m;
    m.path = Path(QStringLiteral("song.ogg"));
    m.fitted = {{2, 8}};
    const struct {
        bool song;
        int start, end;
        int32_t btflg;
    } cases[] = {
        {true, 3, 7, 3},
        {true, 2, 8, 3},
        {true, 1, 7, 2},
        {false, 3, 7, 2},
    };
    for (const auto& c : cases) {
        SetDocumentMusic(c.song ? m : MusicSettings{});
        GoToSlot(pose(), c.start);
        Click(pose(), 1011);
        GoToSlot(pose(), c.end);
        Click(pose(), 1012);
        int from = 0, to = 0;
        bool common = false;
        // The timeline's flag for the common speed must be set exactly when the press below yields
        // Btflg 2.
        ShownPlayRange(&from, &to, &common);
        EXPECT_EQ(common, c.btflg == 2) << c.start << ".." << c.end;

        Btflg = 0;
        prompter.Yes();
        Click(pose(), 1014);
        EXPECT_EQ(Btflg, c.btflg) << c.start << ".." << c.end;
        // Playing is cleared so the keyboard path starts from stopped and must reach the same
        // Btflg as the button; StopPlayback then ends it before the next case.
        Btflg = 0;
        Cha.Playing = 0;
        TogglePlayback();
        EXPECT_EQ(Btflg, c.btflg) << c.start << ".." << c.end;
        StopPlayback();
    }
    // The document's music is cleared so later tests start without a song.
    SetDocumentMusic(MusicSettings{});
}

// Cases run in order on the state the previous one left: mode boxes 1020 and 1021 keep exactly one
// checked, as do axis boxes 1022 to 1024, and clicking a checked box again (1021 twice) keeps it
// checked.
TEST_F(PosePanel, ModeAndAxisBoxesActAsExclusiveOptions) {
    struct Case {
        int id;
        int32_t mode, axis;
        std::vector<int> checked;
    };
    // Per the table, 1020 and 1021 set Modeflg 0 and 1 and keep the axis; 1022, 1023 and 1024 set
    // Zikuflg 1, 2 and 3 and keep the mode.
    const Case cases[] = {
        {1021, 1, 1, {1021, 1022}}, {1021, 1, 1, {1021, 1022}}, {1024, 1, 3, {1021, 1024}},
        {1023, 1, 2, {1021, 1023}}, {1020, 0, 2, {1020, 1023}}, {1022, 0, 1, {1020, 1022}},
    };
    for (const Case& c : cases) {
        Click(pose(), c.id);
        EXPECT_EQ(Modeflg, c.mode) << c.id;
        EXPECT_EQ(Zikuflg, c.axis) << c.id;
        for (int id = 1020; id <= 1024; ++id)
            EXPECT_EQ(IsDlgButtonChecked(pose(), id), std::count(c.checked.begin(), c.checked.end(), id) == 1)
                << "after " << c.id << ", box " << id;
    }
    // Box 1016 lies outside both groups and flips NoChildflg on each click.
    Click(pose(), 1016);
    EXPECT_EQ(NoChildflg, 1);
    Click(pose(), 1016);
    EXPECT_EQ(NoChildflg, 0);
}

TEST_F(PosePanel, UpDownsStopAtTheirEnds) {
    struct Case {
        int id;
        int32_t* value;
        int steps, expect;
    };
    // Steps accumulate on the same variables: No goes -3 (held at 0), +250 (held at 199) and +5
    // (still 199); Red and Green stop at 255 and 0, and Blue goes from 100 to 101.
    const Case cases[] = {
        {1017, &No, -3, 0},     {1017, &No, 250, 199},   {1017, &No, 5, 199},
        {1050, &Red, 200, 255}, {1051, &Green, -150, 0}, {1052, &Blue, 1, 101},
    };
    for (const Case& c : cases) {
        Step(pose(), c.id, c.steps);
        EXPECT_EQ(*c.value, c.expect) << c.id;
        EXPECT_EQ(Number(pose(), c.id), c.expect) << c.id;
    }
    // The slot set to 199 on the pose page shows on the other two pages as well.
    EXPECT_EQ(Number(anime(), 1017), 199) << "the animation page follows the slot";
    EXPECT_EQ(Number(treePage(), 1017), 199) << "so does the part tree page";
}

// One slot number: every page shows the current slot and its up-down steps
// from there, whichever page changed it last; a typed number counts too.
TEST_F(PosePanel, EveryPageShowsAndStepsFromTheCurrentSlot) {
    struct Case {
        HWND page;
        int steps;
        int expect;
    };
    // Slot 14 gets its own speed 0.12, which the animation page shows as 12; other slots show the
    // default 5.
    Cha.Speed[14] = 0.12f;
    // Steps accumulate across pages, each from the slot the last page left: 0+4=4, 4+10=14,
    // 14+1=15, then 14 and 13.
    for (const Case& c : {Case{pose(), 4, 4}, Case{anime(), 10, 14}, Case{pose(), 1, 15},
                          Case{treePage(), -1, 14}, Case{anime(), -1, 13}}) {
        Step(c.page, 1017, c.steps);
        EXPECT_EQ(No, c.expect);
        for (HWND page : {pose(), treePage(), anime()}) {
            EXPECT_EQ(Number(page, 1017), c.expect);
            EXPECT_EQ(UpDownGetPos(GetDlgItem(page, 1017)), c.expect);
        }
        EXPECT_EQ(Number(anime(), 1022), c.expect == 14 ? 12 : 5) << "the slot's own speed";
    }
    // On each page a typed 250 is held at 199 and a typed 32 is taken as is; one step down on a
    // different page then gives 31, so the typed value reached every page.
    for (HWND page : {pose(), treePage(), anime()}) {
        auto* edit = GetDlgItem(page, 1017)->findChild<QLineEdit*>();
        ASSERT_FALSE(edit->isReadOnly());
        edit->setText(QStringLiteral("250"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(No, 199) << "typed numbers are kept in range";
        edit->setText(QStringLiteral("32"));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(No, 32);
        Step(page == pose() ? anime() : pose(), 1017, -1);
        EXPECT_EQ(No, 31) << "the other page steps from 32";
    }
}

// Each command is pressed twice, answered no and then yes; the Yes/No question must name slot 7,
// and the root's offset, slot 7 offset or home may change only after yes.
TEST_F(PosePanel, SlotCommandsAskFirstAndActOnlyOnYes) {
    struct Case {
        int page;  // 0 pose, 1 part tree, 2 animation
        int id;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {0, 1001, "現在の状況を保存番号 7 番に保存しますか？", "保存確認"},
        {1, 1002, "保存番号 7 番を読み込みますか？", "読込確認"},
        {2, 1001, "現在の状況を保存番号 7 番に保存しますか？", "保存確認"},
        {1, 1025, "現在のパーツ状況を初期化しますか？", "確認"},
        {0, 1026, "全てのパーツ状況を初期化しますか？", "確認"},
        {0, 1027, "全てのパーツ座標を初期配置に変更しますか？", "確認"},
    };
    No = 7;
    MOTIONOBJ* root = Cha.pTop;
    for (const Case& c : cases) {
        for (bool yes : {false, true}) {
            // The root's values are reset before every press, so any change seen can only come
            // from that press.
            root->vOffset = D3DXVECTOR3(1, 2, 3);
            root->vSlotOffset[7] = D3DXVECTOR3(9, 9, 9);
            root->vHome = D3DXVECTOR3(0, 0, 0);
            prompter.shown.clear();
            if (yes) prompter.Yes();
            Click(g_hwnd_Dlg[c.page], c.id);
            // At least one message is required rather than exactly one, because a yes may be
            // followed by a notice.
            ASSERT_GE(prompter.shown.size(), 1u);
            EXPECT_EQ(prompter.shown[0].text, U(c.text));
            EXPECT_EQ(prompter.shown[0].caption, U(c.caption));
            EXPECT_EQ(prompter.shown[0].buttons, MB_YESNO);
            const bool changed = root->vOffset != D3DXVECTOR3(1, 2, 3) ||
                                 root->vSlotOffset[7] != D3DXVECTOR3(9, 9, 9) ||
                                 root->vHome != D3DXVECTOR3(0, 0, 0);
            EXPECT_EQ(changed, yes) << c.id;
        }
    }
    // The last case, answered yes, ends with a notice after its question.
    EXPECT_EQ(prompter.shown.back().text, U("初期配置を変更しました"));
}

// One press of 1032 negates the rotation's first element; a second press restores all 16 elements
// within 1e-5, and neither press asks anything.
TEST_F(PosePanel, HalfTurnTwiceBringsTheBodyBack) {
    const D3DXMATRIX before = Cha.pTop->mRot;
    Click(pose(), 1032);
    EXPECT_NEAR(Cha.pTop->mRot._11, -before._11, 1e-5f);
    Click(pose(), 1032);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR((&Cha.pTop->mRot._11)[i], (&before._11)[i], 1e-5f);
    EXPECT_TRUE(prompter.shown.empty());
}

// Under filter 0 the written name is lower-cased and given .mod, so "Dance.MOD" becomes
// "dance.mod" and "sub/Walk.Mod" becomes "sub/walk.mod"; under filter 1 "dance" gets no extension.
TEST_F(PosePanel, SaveNamesTheFileByFilterAndCase) {
    struct Case {
        const char* typed;
        int filter;
        const char* written;
    };
    const Case cases[] = {
        {"dance", 0, "dance.mod"},
        {"Dance.MOD", 0, "dance.mod"},
        {"dance", 1, "dance"},
        {"sub/Walk.Mod", 0, "sub/walk.mod"},
    };
    ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("sub")));
    for (const Case& c : cases) {
        // The current directory is reset each case so the dialog's start folder can be checked
        // against root_.
        QDir::setCurrent(root_);
        // The expected file is removed first, so its existence afterwards shows this save wrote
        // it.
        QFile::remove(Path(U(c.written)));
        prompter.Yes();
        prompter.fileAnswers.push_back(Path(U(c.typed)));
        prompter.filterAnswers.push_back(c.filter);
        prompter.shown.clear();
        prompter.files.clear();
        Click(pose(), 1003);
        EXPECT_TRUE(QFileInfo::exists(Path(U(c.written)))) << c.typed;
        // Every save writes the same byte count, whatever name was typed.
        EXPECT_EQ(QFileInfo(Path(U(c.written))).size(), 16793) << c.typed;
        ASSERT_EQ(prompter.files.size(), 1u);
        const FileQuestion& q = prompter.files[0];
        EXPECT_EQ(q.title, U("ファイル選択"));
        EXPECT_TRUE(q.save);
        EXPECT_EQ(q.filters, (QStringList{U("*.mod (*.mod)"), U("全てのファイル (*)")}));
        EXPECT_EQ(q.startDir, root_);
        EXPECT_EQ(prompter.shown[0].text, U("現在の状況をファイルに保存しますか？"));
        EXPECT_EQ(prompter.shown.back().caption, U("確認"));
    }
    // The next dialog opens at the open file, the one saved last.
    prompter.Yes();
    // After the loop, the dialog starts at the file saved last, sub/walk.mod, and in its folder;
    // std::end(cases)[-1] is that last case.
    Click(pose(), 1003);
    EXPECT_EQ(prompter.files.back().startFile, Path(U(std::end(cases)[-1].written)));
    EXPECT_EQ(prompter.files.back().startDir, QFileInfo(Path(U(std::end(cases)[-1].written))).path());
}

TEST_F(PosePanel, SavingOverAFileAsksAboutTheFileReallyWritten) {
    // Typed "dance" is checked as dance.mod, the file really written; answering no to the
    // overwrite question returns to the dialog, whose empty answer ends the save and keeps the
    // 3-byte old file.
    WriteBytes(QStringLiteral("dance.mod"), "old");
    // Typed "dance": the file written is dance.mod, which exists.
    prompter.answers = {IDYES, IDNO};
    prompter.fileAnswers = {Path(QStringLiteral("dance")), QString()};
    Click(pose(), 1003);
    EXPECT_EQ(prompter.files.size(), 2u) << "No goes back to the dialog";
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("dance.mod"))).size(), 3);
    ASSERT_GE(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].text, U("dance.mod は既に存在します。\n上書きしますか？"));

    // Yes to both questions now overwrites it with a full save.
    prompter.answers = {IDYES, IDYES};
    prompter.fileAnswers = {Path(QStringLiteral("dance"))};
    Click(pose(), 1003);
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("dance.mod"))).size(), 16793);
}

// For 1003 and 1004, without a queued yes the first question ends the command before any dialog;
// with one the dialog opens, but no file answer is queued, so nothing is written or loaded.
TEST_F(PosePanel, CancelledQuestionsChangeNothing) {
    for (int id : {1003, 1004}) {
        for (bool reachDialog : {false, true}) {
            prompter.files.clear();
            if (reachDialog) prompter.Yes();
            Click(pose(), id);
            EXPECT_EQ(prompter.files.size(), reachDialog ? 1u : 0u);
        }
    }
    // root_ must still hold no file, and the tree only the root.
    EXPECT_TRUE(QDir(root_).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(Entries(pose()), QStringList{U("全身")});
}

// Helpers that build, save and reload a sample tree through the panels, so tests can compare a
// load against a known saved state.
class PoseFiles : public PanelTest {
protected:
    // Builds 全身(A(A1),B) with meshes, saves it under `name` and empties the tree again.
    void SaveSample(const QString& name) {
        WriteBytes(QStringLiteral("a.x"), TriangleX());
        AddPart(U("全身"), QStringLiteral("A"), QStringLiteral("a.x"));
        AddPart(QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("a.x"));
        AddPart(U("全身"), QStringLiteral("B"), QStringLiteral("a.x"));
        ASSERT_EQ(TreeShape(), U("全身(A(A1),B)"));
        // Slot 3's speed is 0.2 when saved and 0.05 afterwards, so a load that brings back 0.2
        // shows the file's speeds were read.
        Cha.Speed[3] = 0.2f;
        prompter.Yes();
        prompter.fileAnswers.push_back(Path(name));
        // Filter 1 writes the name as given, so the file is exactly `name`.
        prompter.filterAnswers.push_back(1);
        Click(pose(), 1003);
        ASSERT_TRUE(QFileInfo::exists(Path(name)));
        Cha.Speed[3] = 0.05f;
        prompter.Yes();
        // Each deletion asks first, hence a yes queued before each.
        Menu(QStringLiteral("A"), IDM_DELETE_PART);
        prompter.Yes();
        Menu(QStringLiteral("B"), IDM_DELETE_PART);
        ASSERT_EQ(TreeShape(), U("全身"));
    }
    // Loads `name` through the animation page; unsaved changes are not saved.
    void Load(const QString& name, int filter) {
        prompter.shown.clear();
        // A no is queued for the unsaved-changes question only when history is not clean, keeping
        // the queued answers aligned with the questions actually asked.
        if (!HistoryIsClean()) prompter.answers.push_back(IDNO);
        prompter.Yes();
        prompter.fileAnswers.push_back(Path(name));
        prompter.filterAnswers.push_back(filter);
        Click(anime(), 1004);
    }
};

TEST_F(PoseFiles, LoadAcceptsModFilesWhateverTheCaseAndRefusesOthers) {
    SaveSample(QStringLiteral("walk.mod"));
    // Saving lower-cases the name; a file from elsewhere may not be.
    ASSERT_TRUE(QFile::rename(Path(QStringLiteral("walk.mod")), Path(QStringLiteral("walk.MOD"))));
    QFile::copy(Path(QStringLiteral("walk.MOD")), Path(QStringLiteral("walk.txt")));
    // Something to lose: C under the root, selected.
    AddPart(U("全身"), QStringLiteral("C"), QStringLiteral("a.x"));

    // walk.txt under filter 1 is refused after the unsaved-changes and load questions; the tree
    // and selection stay with C.
    Load(QStringLiteral("walk.txt"), 1);
    EXPECT_EQ(prompter.Texts(), QStringList{U("walk.mod への変更が保存されていません。\n保存しますか？")}
                                    << U("ファイルを読み込みますか？") << U("ファイルが開けません"));
    EXPECT_EQ(TreeShape(), U("全身(C)"));
    EXPECT_EQ(Shown(pose()), QStringLiteral("C"));

    // The upper-case .MOD loads under filter 0, replacing C with the saved tree, selecting the
    // root in both lists and restoring speed 0.2.
    Load(QStringLiteral("walk.MOD"), 0);
    EXPECT_EQ(prompter.shown.back().text, U("walk.MODをよみこみました"));
    EXPECT_EQ(TreeShape(), U("全身(A(A1),B)"));
    EXPECT_EQ(PartShape(Cha.pTop), U("全身(A(A1),B)"));
    EXPECT_EQ(Entries(pose()),
              (QStringList{U("全身"), QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("B")}));
    EXPECT_EQ(Entries(treePage()), Entries(pose()));
    EXPECT_EQ(ComboCurSel(pose(), 1005), 0);
    EXPECT_EQ(ComboCurSel(treePage(), 1005), 0);
    EXPECT_EQ(pGet, Cha.pTop);
    EXPECT_FLOAT_EQ(Cha.Speed[3], 0.2f);
    // Every part below the root must come back with a mesh loaded.
    for (MOTIONOBJ* p = Cha.pTop->pChild; p; p = NextInWalk(p, Cha.pTop))
        EXPECT_NE(p->Mesh.lpMesh, nullptr) << PartText(p).toStdString();
}

TEST_F(PoseFiles, ADamagedFileLeavesTheChoreographyAsItWas) {
    SaveSample(QStringLiteral("good.mod"));
    QFile f(Path(QStringLiteral("good.mod")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // A copy with its first byte replaced serves as a file with a damaged header.
    QByteArray header = good;
    header[0] = 'Z';
    // Three damages: the last 100 bytes cut, the first byte changed, and no bytes at all.
    const Case cases[] = {
        {"cut.mod", good.left(good.size() - 100)},
        {"header.mod", header},
        {"empty.mod", QByteArray()},
    };
    AddPart(U("全身"), QStringLiteral("C"), QStringLiteral("a.x"));
    AddPart(QStringLiteral("C"), QStringLiteral("C1"), QStringLiteral("a.x"));
    // A slot offset on C lets the check below catch a load that overwrote the parts before
    // failing.
    Cha.pTop->pChild->vSlotOffset[4] = D3DXVECTOR3(4, 4, 4);
    // C1 is current after being added and must still be after each failed load.
    MOTIONOBJ* c1 = pGet;
    // Each damaged file is loaded over the same tree; the tree, both lists, the selection, C1's
    // mesh and C's slot offset must stay as they were, and the last message carries the error
    // caption.
    for (const Case& c : cases) {
        WriteBytes(U(c.name), std::string(c.bytes.constData(), size_t(c.bytes.size())));
        Load(U(c.name), 0);
        EXPECT_EQ(TreeShape(), U("全身(C(C1))")) << c.name;
        EXPECT_EQ(PartShape(Cha.pTop), U("全身(C(C1))")) << c.name;
        EXPECT_EQ(Entries(pose()), (QStringList{U("全身"), QStringLiteral("C"), QStringLiteral("C1")}))
            << c.name;
        EXPECT_EQ(Entries(treePage()), Entries(pose())) << c.name;
        EXPECT_EQ(Shown(pose()), QStringLiteral("C1")) << c.name;
        EXPECT_EQ(pGet, c1) << c.name;
        EXPECT_NE(c1->Mesh.lpMesh, nullptr) << c.name;
        EXPECT_EQ(Cha.pTop->pChild->vSlotOffset[4], D3DXVECTOR3(4, 4, 4)) << c.name;
        EXPECT_EQ(prompter.shown.back().caption, U("エラー")) << c.name;
    }
}

}  // namespace
