// The main window's commands, check marks, close question and mouse
// messages, and the frame loop's drag step and pacing (offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "input/drag_motion.h"
#include "input/input.h"
#include "model/segment_curves.h"
#include "panels/camera_commands.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "panels/pages.h"
#include "panels/part_views.h"
#include "panels/speed_slider.h"
#include "platform/d3d/gl_view.h"
#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/os/mmtime.h"
#include "ui/pose_values.h"
#include "ui/timeline.h"
#include "platform/win/winuser.h"
#include "recorders.h"
#include "render/frame.h"
#include "render/outline.h"
#include "render/toon.h"
#include "qt_app_environment.h"

namespace {

KAV_QT_TEST_APPLICATION(false);
// The offscreen platform gives no OpenGL even beside a display (where it would
// borrow the display's GLX), as on a machine without a driver.
const bool kNoGlx = qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");

void ResetFlags() {
    Lineflg = 1, STRflg = 1, TOONflg = 0, cflg = 0;
    Shadowflg = 2, LineSize = 0.05f, Sizeflg = 0;
    CameraX = 30, CameraY = 135, Mz = -10;
    Downflg = 0;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFlags();
        window.setMenuBar(LoadMainMenu(&window));
        g_hwnd = &window;
    }
    void TearDown() override { g_hwnd = nullptr; }
    bool Checked(int id) { return GetMenuState(GetMenu(&window), id) == MF_CHECKED; }
    QMainWindow window;
};

TEST_F(MenuTest, StartsWithTheCheckMarksOfTheStartFlagsAndThePartEntriesGreyed) {
    for (int id : {IDM_LINES, IDM_TEXT, IDM_SHADE_NORMAL, IDM_OUTLINE_NORMAL, IDM_FOLLOW_CAMERA})
        EXPECT_TRUE(Checked(id)) << id;
    for (int id : {IDM_TOON, IDM_SHADE_LIGHT, IDM_SHADE_DARK, IDM_SHADE_BLACK, IDM_OUTLINE_THIN,
                   IDM_OUTLINE_THICK, IDM_FIXED_CAMERA, IDM_SMOOTH_CAMERA})
        EXPECT_FALSE(Checked(id)) << id;
    const QList<QAction*> top = window.menuBar()->actions();
    const char16_t* titles[] = {u"ファイル", u"編集",       u"表示",   u"再生",     u"音楽",
                                u"トゥーン", u"カメラ視点", u"カメラ", u"書き出し", u"ヘルプ(&H)"};
    ASSERT_EQ(top.size(), std::size(titles));
    for (size_t i = 0; i < std::size(titles); ++i) EXPECT_EQ(top[i]->text(), QString::fromUtf16(titles[i]));
    for (QAction* a : top) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // The part tree panel runs the part entries over its tree; in the bar they are greyed.
    for (int id : {IDM_SELECT, IDM_ADD_PART, IDM_CHANGE_XFILE, IDM_RENAME, IDM_DELETE_PART})
        EXPECT_FALSE(MenuAction(window.menuBar(), id)->isEnabled()) << id;
    // Without a song only "音楽を開く…" of "音楽" can be chosen.
    EXPECT_TRUE(MenuAction(window.menuBar(), IDM_MUSIC_OPEN)->isEnabled());
    for (int id = IDM_MUSIC_REMOVE; id <= IDM_MUSIC_LAST; ++id)
        EXPECT_FALSE(MenuAction(window.menuBar(), id)->isEnabled()) << id;
    // Every entry with a shortcut shows it.
    const std::pair<int, const char*> keys[] = {
        {IDM_NEW, "Ctrl+N"},           {IDM_OPEN, "Ctrl+O"},      {IDM_SAVE, "Ctrl+S"},
        {IDM_SAVE_AS, "Ctrl+Shift+S"}, {IDM_EXIT, "Ctrl+Q"},      {IDM_UNDO, "Ctrl+Z"},
        {IDM_REDO, "Ctrl+Y"},          {IDM_PLAY_STOP, "Space"},  {IDM_NEXT_SLOT, "PgUp"},
        {IDM_PREV_SLOT, "PgDown"},     {IDM_MUSIC_TAP_TEMPO, "T"}};
    for (const auto& [id, key] : keys)
        EXPECT_EQ(MenuAction(window.menuBar(), id)->shortcut().toString(), QString::fromLatin1(key)) << id;
    EXPECT_EQ(MenuAction(window.menuBar(), IDM_REDO)->shortcuts().value(1).toString(),
              QStringLiteral("Ctrl+Shift+Z"));
}

TEST_F(MenuTest, TogglesFlipTheirFlagAndCheckMark) {
    struct Case {
        int id;
        int32_t* flag;
        int32_t start;
    } cases[] = {{IDM_LINES, &Lineflg, 1}, {IDM_TEXT, &STRflg, 1}, {IDM_TOON, &TOONflg, 0}};
    for (const Case& c : cases) {
        OnCommand(&window, c.id);
        EXPECT_EQ(*c.flag, 1 - c.start);
        EXPECT_EQ(Checked(c.id), c.start == 0);
        OnCommand(&window, c.id);
        EXPECT_EQ(*c.flag, c.start);
        EXPECT_EQ(Checked(c.id), c.start == 1);
    }
}

TEST_F(MenuTest, RadioEntriesSetTheirValueAndMoveTheMark) {
    const std::vector<int> shades = {IDM_SHADE_LIGHT, IDM_SHADE_NORMAL, IDM_SHADE_DARK, IDM_SHADE_BLACK};
    for (size_t i = 0; i < shades.size(); ++i) {
        Shadowflg = 0;
        OnCommand(&window, shades[i]);
        EXPECT_EQ(Shadowflg, int32_t(i + 1));
        for (int id : shades) EXPECT_EQ(Checked(id), id == shades[i]);
    }
    const std::vector<int> outlines = {IDM_OUTLINE_THIN, IDM_OUTLINE_NORMAL, IDM_OUTLINE_THICK};
    const float sizes[] = {0.02f, 0.05f, 0.09f};
    for (size_t i = 0; i < outlines.size(); ++i) {
        // The current width again still asks for a rebuild.
        for (int twice = 0; twice < 2; ++twice) {
            Sizeflg = 0;
            OnCommand(&window, outlines[i]);
            EXPECT_FLOAT_EQ(LineSize, sizes[i]);
            EXPECT_EQ(Sizeflg, 1);
            for (int id : outlines) EXPECT_EQ(Checked(id), id == outlines[i]);
        }
    }
    for (int twice = 0; twice < 2; ++twice) {
        OnCommand(&window, IDM_FIXED_CAMERA);
        EXPECT_EQ(cflg, 1);
        EXPECT_TRUE(Checked(IDM_FIXED_CAMERA));
        EXPECT_FALSE(Checked(IDM_FOLLOW_CAMERA));
    }
    const struct {
        int id, flag;
    } cameras[] = {{IDM_SMOOTH_CAMERA, 2}, {IDM_FIXED_CAMERA, 1}, {IDM_FOLLOW_CAMERA, 0}};
    for (const auto& c : cameras) {
        OnCommand(&window, c.id);
        EXPECT_EQ(cflg, c.flag);
        for (const auto& other : cameras) EXPECT_EQ(Checked(other.id), other.id == c.id) << c.id;
    }
}

TEST_F(MenuTest, TriggeringAnEntryFromTheMenuKeepsMarkAndFlagInStep) {
    MainWindow w;
    g_hwnd = &w;
    for (QAction* a : w.menuBar()->findChildren<QAction*>())
        if (a->property("commandId").toInt() == IDM_FIXED_CAMERA) {
            a->trigger();
            a->trigger();  // a checked entry chosen again stays checked
        }
    EXPECT_EQ(cflg, 1);
    EXPECT_EQ(GetMenuState(GetMenu(&w), IDM_FIXED_CAMERA), DWORD(MF_CHECKED));
    EXPECT_EQ(GetMenuState(GetMenu(&w), IDM_FOLLOW_CAMERA), DWORD(MF_UNCHECKED));
    g_hwnd = &window;
}

TEST_F(MenuTest, VersionBoxShowsTheVersion) {
    ScriptedPrompter prompter;
    OnCommand(&window, IDM_VERSION);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Version 1.17"));
    EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("バージョン情報"));
    EXPECT_EQ(prompter.shown[0].buttons, MB_OK);
}

// ---------------------------------------------------------------- window messages

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFlags();
        GameInit(&Cha);
        w = new MainWindow;
    }
    void TearDown() override {
        delete w;
        g_hwnd = nullptr;
        FreeTree(&Cha, nullptr, nullptr);
    }
    void Send(QEvent::Type type, Qt::MouseButton button, QPoint at) {
        QMouseEvent e(type, QPointF(at), QPointF(w->View()->mapToGlobal(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QCoreApplication::sendEvent(w->View(), &e);
    }
    MainWindow* w = nullptr;
};

TEST_F(WindowTest, CloseAnsweredNoKeepsEverythingAndYesEndsTheLoop) {
    ScriptedPrompter prompter;
    prompter.answers = {IDNO, IDYES};
    Lineflg = 0;
    w->close();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QStringLiteral("終了しますか？"));
    EXPECT_EQ(prompter.shown[0].caption, QStringLiteral("終了確認"));
    EXPECT_EQ(prompter.shown[0].buttons, MB_YESNO);
    EXPECT_FALSE(QuitRequested());
    EXPECT_EQ(Lineflg, 0);
    EXPECT_NE(Cha.pTop, nullptr);
    w->close();
    EXPECT_EQ(prompter.shown.size(), 2u);
    EXPECT_TRUE(QuitRequested());
}

TEST_F(WindowTest, RightDoubleClickResetsOnlyTheCameraAngles) {
    CameraX = 80, CameraY = 10, Mz = -20, cflg = 1;
    Send(QEvent::MouseButtonDblClick, Qt::RightButton, {100, 100});
    EXPECT_FLOAT_EQ(CameraX, 30);
    EXPECT_FLOAT_EQ(CameraY, 135);
    EXPECT_FLOAT_EQ(Mz, -20);
    EXPECT_EQ(cflg, 1);
}

TEST_F(WindowTest, LeftPressPicksAndStartsADragReleaseEndsIt) {
    // An identity camera puts the world origin on pixel (390, 320).
    mView = mProj = kIdentityMatrix;
    OBJInit(Cha.pTop, "a");
    MOTIONOBJ* a = Cha.pTop->pChild;
    a->vWorldPos = {0, 0, 0.5f};
    Send(QEvent::MouseButtonPress, Qt::LeftButton, {395, 322});
    EXPECT_EQ(pGet, a);
    EXPECT_EQ(Downflg, 1);
    EXPECT_EQ(pt.x, 395);
    EXPECT_EQ(pt.y, 322);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, {395, 322});
    EXPECT_EQ(Downflg, 0);

    // The second press of a double-click neither picks nor drags.
    pGet = Cha.pTop;
    Send(QEvent::MouseButtonDblClick, Qt::LeftButton, {390, 320});
    EXPECT_EQ(pGet, Cha.pTop);
    EXPECT_EQ(Downflg, 0);
}

// The song settings tell the animation page of a change, and an undo step
// shows the selection in the part tree; once the window and its pages are
// gone that must reach nobody.
TEST(WindowGone, SongSettingsAfterTheWindowIsClosedReachNoPage) {
    ResetFlags();
    GameInit(&Cha);
    delete new MainWindow;
    g_hwnd = nullptr;
    for (HWND page : g_hwnd_Dlg) EXPECT_EQ(page, nullptr);
    for (HWND control : {hTree, hNow, hNow2}) ASSERT_EQ(control, nullptr);
    RebuildPartViews();
    MusicSettings music;
    music.hasGrid = true;
    music.grid.bpm = 100;
    SetDocumentMusic(music);
    SetDocumentMusic(MusicSettings{});
    FreeTree(&Cha, nullptr, nullptr);
}

TEST_F(WindowTest, ViewSitsAtTheLeftAndThePanelAlongTheRightEdge) {
    EXPECT_EQ(w->View()->geometry(), QRect(0, 0, 780, 640));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Kavelin ver1.17"));
    // The window grows by the pose values and the timeline under the view.
    const int below = PoseValuesHeight(w->PoseValues()) + TimelineHeight(w->Timeline());
    EXPECT_GT(below, 40);
    EXPECT_EQ(w->centralWidget()->size(), QSize(1040, 640 + below));
    EXPECT_EQ(w->PoseValues()->geometry().top(), 640);
    EXPECT_EQ(w->Timeline()->geometry(),
              QRect(0, 640 + PoseValuesHeight(w->PoseValues()), 780, TimelineHeight(w->Timeline())));
    ASSERT_NE(w->Panel(), nullptr);
    EXPECT_EQ(w->Panel()->geometry(), QRect(780, 0, 260, 640));
}

// ---------------------------------------------------------------- frame loop

class ScriptedClock : public Clock {
public:
    std::vector<DWORD> times;
    std::vector<DWORD> sleeps;
    size_t next = 0;
    DWORD Now() override { return next < times.size() ? times[next++] : times.back(); }
    void Sleep(DWORD ms) override { sleeps.push_back(ms); }
};

TEST(FrameLoop, PadsEachFrameToSeventeenMillisecondsAcrossAClockWrap) {
    GameInit(&Cha);
    struct Case {
        DWORD start, end;
        std::vector<DWORD> sleeps;
    } cases[] = {
        {1000, 1005, {12}},   {1000, 1017, {}},       {1000, 1030, {}},
        {1000, 1000, {17}},   {0xFFFFFFFEu, 3, {12}},  // 5 ms across the wrap
        {0xFFFFFFF0u, 1, {}},                          // 17 ms across the wrap
    };
    for (const Case& c : cases) {
        ScriptedClock clock;
        clock.times = {c.start, c.end};
        SetClock(&clock);
        RunFrame();
        SetClock(nullptr);
        EXPECT_EQ(clock.sleeps, c.sleeps) << c.start << " -> " << c.end;
    }
    FreeTree(&Cha, nullptr, nullptr);
}

TEST(FrameLoop, DragStepAppliesTheGatheredMotionOnceWhetherTheCursorMovedOrNot) {
    ResetFlags();
    GameInit(&Cha);
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    window.resize(400, 300);
    window.show();
    g_hwnd = &window;
    OBJInit(Cha.pTop, "a");
    MOTIONOBJ* a = Cha.pTop->pChild;
    a->vOffset = {1, 2, 3};
    pGet = a;
    Modeflg = 0, Zikuflg = 2, rtXYZ = 10;
    GetCursorPos(&pt);
    ScreenToClient(g_hwnd, &pt);
    Downflg = 1;

    ScriptedClock clock;
    clock.times = {0};
    SetClock(&clock);
    RunFrame();
    // Composition ran; without gathered motion the drag did nothing, whatever
    // the latest poll's amount.
    EXPECT_TRUE(a->vWorldPos == D3DXVECTOR3(1, 2, 3));
    EXPECT_TRUE(a->mRot == kIdentityMatrix);

    // Motion gathered by the polls reaches the part in the next frame even
    // though the cursor stands still, and only once.
    g_DragCounts = 50;
    RunFrame();
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, 10 * kDegToRad);
    EXPECT_TRUE(a->mRot == turned);
    EXPECT_EQ(g_DragCounts, 0);
    RunFrame();
    EXPECT_TRUE(a->mRot == turned);

    QCursor::setPos(QCursor::pos() + QPoint(5, 0));
    POINT moved;
    GetCursorPos(&moved);
    ScreenToClient(g_hwnd, &moved);
    ASSERT_NE(moved.x, pt.x) << "the platform cannot move the cursor";
    RunFrame();
    EXPECT_EQ(pt.x, moved.x) << "the drag step follows the cursor";
    EXPECT_TRUE(a->mRot == turned) << "a move the polls did not see turns nothing";
    SetClock(nullptr);
    Downflg = 0;
    g_hwnd = nullptr;
    FreeTree(&Cha, nullptr, nullptr);
}

// A file given on the command line from another folder than the one the
// editor starts in opens with its own companion, never with a same-named one
// of the start folder.
TEST(OpenAtStart, AFileFromAnotherFolderOpensWithItsOwnCompanion) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir root(QFileInfo(tmp.path()).canonicalFilePath());
    ASSERT_TRUE(root.mkpath(QStringLiteral("start")) && root.mkpath(QStringLiteral("elsewhere")));
    const QString old = QDir::currentPath();
    QDir::setCurrent(root.filePath(QStringLiteral("start")));
    RememberStartDirectory();
    ScriptedPrompter prompter;
    // No panels here: nothing to refill or select in.
    SetLoadView(nullptr);
    auto* const select = g_SelectInLists;
    g_SelectInLists = nullptr;
    GameInit(&Cha);
    MusicSettings music;
    music.path = root.filePath(QStringLiteral("elsewhere/song.ogg"));
    music.hasGrid = true;
    music.grid.bpm = 120;
    QFile song(music.path);
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    song.close();
    SegmentCurves[3] = PresetCurve(CurveKind::EaseInOut);
    SetDocumentMusic(music);
    const QString mod = root.filePath(QStringLiteral("elsewhere/walk.mod"));
    ASSERT_TRUE(SaveChoreography(&Cha, Cha.pTop, mod, false));
    QFile decoy(root.filePath(QStringLiteral("start/walk.dance")));
    ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
    decoy.write(R"({"format": "kavelin-dance", "version": 1, "music": {"path": "song.ogg", "bpm": 90}})");
    decoy.close();
    NewDocument(&Cha);

    OpenAtStart(QStringToLocal(mod).c_str());
    EXPECT_TRUE(prompter.shown.empty()) << prompter.shown[0].text.toStdString();
    EXPECT_EQ(DocumentPath(), mod);
    EXPECT_EQ(SegmentCurves[3], PresetCurve(CurveKind::EaseInOut));
    EXPECT_TRUE(DocumentMusic() == music);

    NewDocument(&Cha);
    FreeTree(&Cha, nullptr, nullptr);
    SetDocumentMusic(MusicSettings{});
    g_SelectInLists = select;
    QDir::setCurrent(old);
    RememberStartDirectory();
}

// Where the display gives no OpenGL (no driver, an X server without GLX; the
// offscreen platform without a display here), the start-up says so and stops
// before the window shows: a window shown without a context fails inside Qt on
// its first paint.
TEST(StartUpWithoutOpenGL, SaysSoAndShowsNoWindow) {
    ASSERT_FALSE(GLView::CanDraw());
    struct Notices final : Prompter {
        QStringList texts;
        int Message(const QString& text, const QString&, int) override {
            texts << text;
            return IDOK;
        }
    } notices;
    Prompter* before = SetPrompter(&notices);
    EXPECT_FALSE(StartUp());
    EXPECT_EQ(notices.texts,
              QStringList{QStringLiteral("DirectX9が初期化できません。\n未対応のパソコンと思われます。")});
    EXPECT_EQ(g_hwnd, nullptr);
    ShutDown();
    SetPrompter(before);
}

}  // namespace

// "カメラ" → "カメラキーを記録": the view's eye and line of sight at the
// current slot's time, one undo step; a second key at that time takes the
// first's place. "カメラを自動で付ける" without a song's bars says why and
// changes nothing.
TEST_F(MenuTest, CameraKeysAreUndoStepsAndTheAutomaticPassNeedsBars) {
    GameInit(&Cha);
    ClearHistory();
    SetDocumentCameraTrack({});
    CameraPos = {1, 2, -9};
    Mz = -10;
    const D3DXVECTOR3 target(0, 1, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&mView, &CameraPos, &target, &up);
    OnCommand(&window, IDM_CAMERA_KEY);
    ASSERT_EQ(DocumentCameraTrack().keys.size(), 1u);
    const CameraKey key = DocumentCameraTrack().keys[0];
    EXPECT_EQ(key.time, 0);
    EXPECT_EQ(key.eye, CameraPos);
    D3DXVECTOR3 ahead = key.target - key.eye, want = target - CameraPos;
    D3DXVec3Normalize(&ahead, &ahead);
    D3DXVec3Normalize(&want, &want);
    EXPECT_NEAR(D3DXVec3Dot(&ahead, &want), 1, 1e-5);
    EXPECT_EQ(UndoText(), QStringLiteral("カメラキーを記録"));
    CameraPos = {3, 2, -9};
    OnCommand(&window, IDM_CAMERA_KEY);
    ASSERT_EQ(DocumentCameraTrack().keys.size(), 1u);
    EXPECT_EQ(DocumentCameraTrack().keys[0].eye.x, 3);
    UndoLastStep();
    EXPECT_EQ(DocumentCameraTrack().keys, std::vector<CameraKey>{key});
    UndoLastStep();
    EXPECT_TRUE(DocumentCameraTrack().Empty());
    RedoNextStep();
    EXPECT_EQ(DocumentCameraTrack().keys, std::vector<CameraKey>{key});

    ScriptedPrompter prompter;
    OnCommand(&window, IDM_CAMERA_AUTO);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("小節")))
        << prompter.shown[0].text.toStdString();
    EXPECT_EQ(DocumentCameraTrack().keys, std::vector<CameraKey>{key});
    SetDocumentCameraTrack({});
    ClearHistory();
    FreeTree(&Cha, nullptr, nullptr);
}

// The lane's edits of a key: a move (onto another key's time it takes that
// key's place), a removal and its way to the next key, each one undo step
// that undo takes back whole; an index beyond the track changes nothing.
TEST_F(MenuTest, CameraKeysEditedInTheirLaneAreUndoSteps) {
    CameraTrack start;
    for (double t : {0.0, 1.0, 2.0}) {
        CameraKey k;
        k.time = t;
        k.eye.x = float(t);
        start.keys.push_back(k);
    }
    const struct {
        std::function<void()> edit;
        QString text;
        std::vector<double> times;
        std::vector<float> eyes;
        std::vector<bool> cuts;
    } cases[] = {
        {[] { MoveCameraKeyCommand(0, 1.5); },
         QStringLiteral("カメラキーを移動"),
         {1, 1.5, 2},
         {1, 0, 2},
         {0, 0, 0}},
        {[] { MoveCameraKeyCommand(0, 2.0); }, QStringLiteral("カメラキーを移動"), {1, 2}, {1, 0}, {0, 0}},
        {[] { RemoveCameraKeyCommand(1); }, QStringLiteral("カメラキーを削除"), {0, 2}, {0, 2}, {0, 0}},
        {[] { SetCameraKeyNextCommand(1, true, {}); },
         QStringLiteral("カメラキーのつなぎ方"),
         {0, 1, 2},
         {0, 1, 2},
         {0, 1, 0}},
    };
    for (const auto& c : cases) {
        ClearHistory();
        SetDocumentCameraTrack(start);
        c.edit();
        std::vector<double> times;
        std::vector<float> eyes;
        std::vector<bool> cuts;
        for (const CameraKey& k : DocumentCameraTrack().keys)
            times.push_back(k.time), eyes.push_back(k.eye.x), cuts.push_back(k.cut);
        EXPECT_EQ(times, c.times) << c.text.toStdString();
        EXPECT_EQ(eyes, c.eyes) << c.text.toStdString();
        EXPECT_EQ(cuts, c.cuts) << c.text.toStdString();
        EXPECT_EQ(UndoText(), c.text);
        EXPECT_EQ(HistoryCount(), 1);
        UndoLastStep();
        EXPECT_EQ(DocumentCameraTrack(), start) << c.text.toStdString();
    }
    ClearHistory();
    SetDocumentCameraTrack(start);
    MoveCameraKeyCommand(3, 1.5);
    RemoveCameraKeyCommand(-1);
    SetCameraKeyNextCommand(3, true, {});
    EXPECT_EQ(DocumentCameraTrack(), start);
    EXPECT_EQ(HistoryCount(), 0);
    SetDocumentCameraTrack({});
}
