// The editor with a stage open: a new stage from the open choreography, a
// dancer added and picked in the view, the dancers' places (typed, nudged or
// dragged by the handles on the floor), mirror, delay and
// formations as undo steps, and the save of the stage with its dancer, which
// lands whole or leaves every old file. On the real window, with a copy of the
// samples in a folder of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <sys/stat.h>

#include "app/frame_loop.h"
#include "app/main_window.h"
#include "app/shell.h"
#include "app/stage_editor.h"
#include "files/companion.h"
#include "model/segment_curves.h"
#include "panels/curve_commands.h"
#include "panels/file_commands.h"
#include "input/input.h"
#include "panels/panel_prompter.h"
#include "panels/shared_commands.h"
#include "platform/d3d/d3dx_mesh.h"
#include "platform/d3d/gl_view.h"
#include "platform/math/timing_curve.h"
#include "platform/os/file_io.h"
#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "qt_app_environment.h"
#include "render/frame.h"
#include "render/gizmo.h"
#include "stage/formation.h"
#include "stage/stage_file.h"
#include "stage/stage_pose.h"
#include "ui/history.h"

namespace {

KAV_QT_TEST_APPLICATION(true);

// Gives the file's bytes, or the marker "<unreadable>" when the open fails, so a failed read never
// compares equal to real content; the last save test checks for that marker.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A parse failure is reported with its reason as a non-fatal expectation, and the test goes on
// with whatever `s` then holds.
Stage ReadStageFile(const QString& path) {
    const QByteArray bytes = ReadAll(path);
    Stage s;
    std::string why;
    EXPECT_TRUE(ReadStage(std::string_view(bytes.constData(), size_t(bytes.size())), &s, &why)) << why;
    return s;
}

class StageEditing : public ::testing::Test {
protected:
    // Each test gets its own copy of the samples and its own settings, so runs never touch the
    // user's files or settings, and one test's writes never reach another.
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        // The canonical path is what Path() builds on, so every path the tests compare is absolute
        // and free of symlinks.
        root_ = QFileInfo(tmp_.path()).canonicalFilePath();
        // Both the native and the INI user-scope settings are pointed into the temporary folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           root_ + QStringLiteral("/settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root_ + QStringLiteral("/settings"));
        const QDir from(QStringLiteral(KAV_SOURCE_DIR "/samples"));
        QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString to = Path(from.relativeFilePath(file));
            // QFile::copy makes no folders, so each subfolder of the samples is created first to
            // keep the same layout.
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(file, to)) << file.toStdString();
        }
        // b.mod is a second choreography with the same content as demo.mod under another name, for
        // the add and switch tests.
        ASSERT_TRUE(QFile::copy(Path("demo.mod"), Path("b.mod")));
        oldDir_ = QDir::currentPath();
        // The current folder becomes the copy, so relative names such as "demo.mod" written into
        // stage files resolve there; TearDown restores the old one.
        QDir::setCurrent(root_);
        // Globals are set to fixed values before StartUp, so each test begins from the same state
        // whatever the previous test left.
        No = 0;
        CameraX = 30, CameraY = 135, Mz = -10, cflg = 0;
        Downflg = 0;
        // The count taken before StartUp is compared after ShutDown in TearDown to find objects
        // left alive.
        live_ = KavUnknown::Live();
        ASSERT_TRUE(StartUp());
        window = static_cast<MainWindow*>(g_hwnd);
        OpenAtStart(QStringToLocal(Path("demo.mod")).c_str());
        // The window must be exposed before the view is repainted or grabbed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        stage = window->StageEditing();
        ASSERT_NE(stage, nullptr);
    }
    void TearDown() override {
        // Shutdown runs only when the window was created, so a SetUp that failed early skips it,
        // but the current folder is always restored.
        if (g_hwnd) {
            GameEnd(&Cha);
            ShutDown();
            EXPECT_EQ(KavUnknown::Live(), live_) << "meshes or textures of the dancers left behind";
        }
        QDir::setCurrent(oldDir_);
    }
    QString Path(const QString& name) const { return root_ + QLatin1Char('/') + name; }
    QString Path(const char* name) const { return Path(QString::fromUtf8(name)); }
    // Each frame first handles pending events, then repaints, so a grab afterwards shows the
    // latest state.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            g_view->repaint();
        }
    }
    // Pixels that differ between two pictures of the view.
    static int Differing(const QImage& a, const QImage& b) {
        // Pictures of different sizes count every pixel of `a` as differing.
        if (a.size() != b.size()) return a.width() * a.height();
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    // A stage of `count` dancers of demo.mod, written and opened.
    void OpenStageOf(int count) {
        Stage s;
        for (int i = 0; i < count; ++i) {
            StageDancer d;
            d.mod = "demo.mod";
            d.x = 2.0 * i;
            s.dancers.push_back(d);
        }
        std::string why;
        ASSERT_TRUE(WriteFileAtomically(QStringToLocal(Path("group.stage")), WriteStage(s), &why)) << why;
        ASSERT_TRUE(stage->Open(Path("group.stage")));
        ASSERT_TRUE(stage->Active());
    }

    // Where a point of the view's world shows in the view.
    static QPoint OnScreen(const D3DXVECTOR3& w) {
        // Projects through the gizmo view's viewport, projection and view with no world matrix,
        // then rounds to whole pixels.
        const GizmoView v = CurrentGizmoView();
        D3DXVECTOR3 s;
        D3DXVec3Project(&s, &w, &v.viewport, &v.proj, &v.view, nullptr);
        return {int(std::lround(s.x)), int(std::lround(s.y))};
    }
    // A point of handle `h` that a press takes (clear of every marker), with
    // its place on the floor; t = -1 when there is none.
    struct HandleSpot {
        QPoint at;
        float t = -1;
    };
    // Tries 40 points of the handle. The ring is sampled all round (t 0 to 0.975); an arrow only
    // over its middle (t 0.3 to 0.69), clear of its ends. A point counts only if it lies at least
    // 10 pixels inside the view and HandleAt reports this handle there, so no marker or other
    // handle covers it. For example, k = 20 gives t = 0.5 for both kinds.
    HandleSpot OnHandle(StageEditor::Handle h) {
        for (int k = 0; k < 40; ++k) {
            const float t = h == StageEditor::kHandleRing ? float(k) / 40 : 0.3f + 0.4f * float(k) / 40;
            const QPoint at = OnScreen(stage->HandlePoint(h, t));
            if (QRect(10, 10, ViewWidth - 20, ViewHeight - 20).contains(at) &&
                stage->HandleAt(at.x(), at.y()) == h)
                return {at, t};
        }
        return {};
    }
    // A left drag in the view through `path`, by mouse events.
    void DragThrough(const std::vector<QPoint>& path, bool release = true) {
        QTest::mousePress(g_view, Qt::LeftButton, {}, path.front());
        for (size_t i = 1; i < path.size(); ++i) QTest::mouseMove(g_view, path[i]);
        if (release) QTest::mouseRelease(g_view, Qt::LeftButton, {}, path.back());
    }
    // The other dancer's place seen from the edited one's.
    D3DXVECTOR3 OtherInView(int other) const {
        const Stage& s = stage->Current();
        D3DXMATRIX place = DancerPlacement(s.dancers[size_t(stage->Edited())]), from;
        D3DXMatrixInverse(&from, nullptr, &place);
        D3DXVECTOR3 at(float(s.dancers[size_t(other)].x), 0, float(s.dancers[size_t(other)].z)), out;
        D3DXVec3TransformCoord(&out, &at, &from);
        return out;
    }

    // Tests queue file names, answers, texts and menu choices on it before a command that asks,
    // and read what was told from `shown`.
    PanelPrompter prompter;
    MainWindow* window = nullptr;
    StageEditor* stage = nullptr;
    QTemporaryDir tmp_;
    QString root_, oldDir_;
    long live_ = 0;
};

TEST_F(StageEditing, ANewStageTakesTheOpenDanceAndAClickOnAnotherDancerEditsIt) {
    // Answers the file dialog of the new stage.
    prompter.fileAnswers = {Path("demo.stage")};
    OnCommand(window, IDM_STAGE_NEW);
    ASSERT_TRUE(stage->Active());
    const Stage written = ReadStageFile(Path("demo.stage"));
    ASSERT_EQ(written.dancers.size(), 1u);
    EXPECT_EQ(written.dancers[0].mod, "demo.mod");
    EXPECT_EQ(DocumentPath(), Path("demo.mod")) << "the open dance stays the document";

    Frames(2);
    // The picture of the stage with one dancer, the baseline for the add and its undo.
    const QImage alone = g_view->grabFramebuffer();
    // Kept to check after the add that the current part and stored slots did not change.
    MOTIONOBJ* const current = pGet;
    const std::vector<bool> stored(SlotStored, SlotStored + kSlotCount);
    prompter.fileAnswers = {Path("b.mod")};
    OnCommand(window, IDM_STAGE_ADD);
    ASSERT_EQ(stage->Current().dancers.size(), 2u);
    // Loading the dancer's figure leaves the document's current part and stored slots.
    EXPECT_EQ(pGet, current);
    EXPECT_EQ(std::vector<bool>(SlotStored, SlotStored + kSlotCount), stored);
    Frames(2);
    // More than 2000 changed pixels means a second figure was drawn, not just a small shift.
    EXPECT_GT(Differing(alone, g_view->grabFramebuffer()), 2000)
        << "the added dancer is drawn beside the edited one";
    EXPECT_EQ(stage->Current().dancers[1].mod, "b.mod");
    EXPECT_GT(stage->Current().dancers[1].x, 0.5) << "beside the first, not on it";
    // The add is an undo step, so the history is no longer clean.
    EXPECT_FALSE(HistoryIsClean());
    OnCommand(window, IDM_UNDO);
    EXPECT_EQ(stage->Current().dancers.size(), 1u);
    Frames(2);
    // Under 50 differing pixels counts as the same picture as before the add.
    EXPECT_LT(Differing(alone, g_view->grabFramebuffer()), 50) << "gone with its step";
    OnCommand(window, IDM_REDO);
    ASSERT_EQ(stage->Current().dancers.size(), 2u);
    // A file that is no choreography is told and adds no one.
    {
        QFile bad(Path("bad.mod"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a dance");
    }
    // A failed add must leave the history at this count.
    const int steps = HistoryCount();
    prompter.shown.clear();
    prompter.fileAnswers = {Path("bad.mod")};
    OnCommand(window, IDM_STAGE_ADD);
    EXPECT_EQ(stage->Current().dancers.size(), 2u);
    EXPECT_EQ(HistoryCount(), steps);
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_TRUE(prompter.shown.back().text.contains(QStringLiteral("bad.mod")))
        << prompter.shown.back().text.toStdString();
    // Saved so that the change of document asks nothing.
    prompter.answers.clear();
    OnCommand(window, IDM_SAVE);
    ASSERT_TRUE(HistoryIsClean());
    EXPECT_EQ(ReadStageFile(Path("demo.stage")).dancers.size(), 2u);

    // A press on the edited figure keeps it; one on the other dancer's mesh
    // (where the edited figure's parts are, moved by its place) edits it.
    Frames(2);
    // dancers[1] stands at this x offset, and b.mod has the same content as demo.mod, so its parts
    // lie at the edited figure's parts shifted by dx.
    const double dx = stage->Current().dancers[1].x;
    bool switched = false;
    for (MOTIONOBJ* p = Cha.pTop; p && !switched; p = NextInWalk(p, Cha.pTop)) {
        D3DVIEWPORT9 vp;
        lpD3DDevice->GetViewport(&vp);
        // Only the x offset is added, so this finds dancer 1's parts only when it stands at the
        // same z and is not turned.
        D3DXVECTOR3 at = p->vWorldPos + D3DXVECTOR3(float(dx), 0, 0), s;
        D3DXVec3Project(&s, &at, &vp, &mProj, &mView, nullptr);
        // Points within a pixel of the viewport's edge are skipped.
        if (s.x < 1 || s.y < 1 || s.x >= vp.Width - 1 || s.y >= vp.Height - 1) continue;
        // The press and release go straight to the window's handlers, not through Qt mouse events.
        OnLButtonDown(window, int(s.x), int(s.y));
        OnLButtonUp();
        switched = stage->Edited() == 1;
    }
    ASSERT_TRUE(switched);
    // Editing the other dancer makes its choreography the document.
    EXPECT_EQ(DocumentPath(), Path("b.mod"));
    EXPECT_TRUE(stage->Active()) << "the stage stays open with its other dancer";
    // Opening another file closes the stage.
    OpenPathCommand(Path("demo.mod"));
    EXPECT_FALSE(stage->Active());
}

TEST_F(StageEditing, PlacesMirrorDelayAndFormationsAreEachOneUndoStep) {
    ASSERT_NO_FATAL_FAILURE(OpenStageOf(3));
    // `texts` and `menu` are queued on the prompter before the command; `expect` edits a copy of
    // the stage as it was, giving the state the command must reach.
    struct Case {
        const char* name;
        int id;
        QStringList texts;
        int menu;  // the formation chosen, or 0
        std::function<void(Stage*)> expect;
    };
    // Each case changes dancer 0 alone: place sets x 1.5, z -2 and facing 90; left takes 0.5 off
    // x; front adds 0.5 to z; arrange puts all three dancers into a V.
    const Case cases[] = {
        {"place",
         IDM_STAGE_PLACE,
         {QStringLiteral("1.5 -2 90")},
         0,
         [](Stage* s) { s->dancers[0].x = 1.5, s->dancers[0].z = -2, s->dancers[0].facing = 90; }},
        {"mirror", IDM_STAGE_MIRROR, {}, 0, [](Stage* s) { s->dancers[0].mirror = !s->dancers[0].mirror; }},
        {"delay",
         IDM_STAGE_DELAY,
         {QStringLiteral("2 0.5")},
         0,
         [](Stage* s) { s->dancers[0].delayBeats = 2, s->dancers[0].delaySeconds = 0.5; }},
        {"left", IDM_STAGE_LEFT, {}, 0, [](Stage* s) { s->dancers[0].x -= 0.5; }},
        {"front", IDM_STAGE_FRONT, {}, 0, [](Stage* s) { s->dancers[0].z += 0.5; }},
        {"arrange in a V",
         IDM_STAGE_ARRANGE,
         {QStringLiteral("3")},
         1 + int(Formation::V),
         [](Stage* s) { ArrangeStage(s, Formation::V, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Stage before = stage->Current();
        Stage expected = before;
        c.expect(&expected);
        const int steps = HistoryCount();
        for (const QString& t : c.texts) prompter.texts.push_back(t);
        // A menu answer is the formation's value plus one, since 0 means no formation was chosen.
        if (c.menu) prompter.menuAnswers.push_back(c.menu);
        OnCommand(window, c.id);
        // The whole list of dancers is compared, so a change to any other dancer also fails.
        EXPECT_EQ(stage->Current().dancers, expected.dancers);
        EXPECT_EQ(HistoryCount(), steps + 1);
        // A title ending in " *" marks unsaved changes.
        EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" *")));
        // A frame is drawn between the step and its undo, so the undo runs on a stage that has
        // been drawn.
        Frames(1);
        OnCommand(window, IDM_UNDO);
        EXPECT_EQ(stage->Current().dancers, before.dancers);
        OnCommand(window, IDM_REDO);
        EXPECT_EQ(stage->Current().dancers, expected.dancers);
    }
    // A value that is not one changes nothing.
    const Stage before = stage->Current();
    const int steps = HistoryCount();
    // "zwei" is not a number, so the whole input is refused.
    prompter.texts = {QStringLiteral("1 zwei 3")};
    OnCommand(window, IDM_STAGE_PLACE);
    EXPECT_EQ(stage->Current().dancers, before.dancers);
    EXPECT_EQ(HistoryCount(), steps);
}

TEST_F(StageEditing, TheOthersDanceAtTheDocumentsTimeLaterByTheEditedDancersDelay) {
    ASSERT_NO_FATAL_FAILURE(OpenStageOf(2));
    // The last danced slot must be above 1 so slots 0, 1 and the last are all different.
    const int last = LastDancedSlot(Cha.pTop);
    ASSERT_GT(last, 1);
    const struct {
        int slot;
        const char* delay;  // the edited dancer's, beats and seconds
        int64_t later;      // steps
    } cases[] = {
        {0, nullptr, 0}, {last, nullptr, 0}, {1, "0 0.5", DelaySteps(0.5)}, {last, "0 1", DelaySteps(1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        if (c.delay) {
            prompter.texts = {QString::fromLatin1(c.delay)};
            OnCommand(window, IDM_STAGE_DELAY);
        }
        No = c.slot;
        DanceTiming t;
        t.to = c.slot;
        // The stage's step is the step danced up to the slot plus the edited dancer's delay in
        // steps.
        EXPECT_EQ(stage->StepNow(), DanceSteps(Cha, t) + c.later);
    }
}

TEST_F(StageEditing, SavingWritesTheStageAndItsDancerTogetherOrLeavesEveryOldFile) {
    ASSERT_NO_FATAL_FAILURE(OpenStageOf(2));
    // A timing curve makes the dance need its companion beside it.
    const TimingCurve ease = PresetCurve(CurveKind::EaseInOut);
    SetCurvesCommand(0, 1, ease);
    // Moves dancer 0 from x 0 to -0.5, which the save must write.
    OnCommand(window, IDM_STAGE_LEFT);
    OnCommand(window, IDM_SAVE);
    ASSERT_TRUE(HistoryIsClean());
    EXPECT_DOUBLE_EQ(ReadStageFile(Path("group.stage")).dancers[0].x, -0.5);
    // The companion's path comes from the choreography's own path.
    const QString companion = LocalToQString(CompanionPathFor(QStringToLocal(Path("demo.mod"))).c_str());
    ASSERT_TRUE(QFileInfo(companion).isFile());

    // The companion cannot be written (a pipe stands in its place): nothing is.
    OnCommand(window, IDM_STAGE_RIGHT);
    SetCurvesCommand(1, 2, ease);
    // Both files are kept as they were to check that the failing save changes neither.
    const QByteArray stageBefore = ReadAll(Path("group.stage")), modBefore = ReadAll(Path("demo.mod"));
    ASSERT_TRUE(QFile::remove(companion));
    // With a FIFO at the companion's path, the test expects the save to fail.
    ASSERT_EQ(::mkfifo(QStringToLocal(companion).c_str(), 0600), 0);
    // Hidden and system entries are listed too, so a temporary file left behind shows up.
    const QStringList before = QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    prompter.shown.clear();
    OnCommand(window, IDM_SAVE);
    // A failed save leaves the changes unsaved.
    EXPECT_FALSE(HistoryIsClean());
    ASSERT_FALSE(prompter.shown.empty()) << "the failure is told";
    EXPECT_EQ(ReadAll(Path("group.stage")), stageBefore);
    EXPECT_EQ(ReadAll(Path("demo.mod")), modBefore);
    EXPECT_EQ(QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before)
        << "no temporary left";

    // With the pipe gone the same save lands whole.
    ASSERT_TRUE(QFile::remove(companion));
    OnCommand(window, IDM_SAVE);
    EXPECT_TRUE(HistoryIsClean());
    // The left and then the right step together bring x back to 0.
    EXPECT_DOUBLE_EQ(ReadStageFile(Path("group.stage")).dancers[0].x, 0.0);
    EXPECT_NE(ReadAll(Path("demo.mod")), QByteArray("<unreadable>"));
    EXPECT_TRUE(QFileInfo(companion).isFile());
}

TEST_F(StageEditing, SavingTheDancerUnderAnotherNameAsksAboutTheStagesChanges) {
    // `answer` replies to the question about the stage's unsaved changes: yes saves the stage and
    // the dancer, no saves only the dancer, cancel saves neither.
    const struct {
        const char* name;
        int answer;
        bool stageSaved, danceSaved;
    } cases[] = {
        {"saved", IDYES, true, true}, {"given up", IDNO, false, true}, {"cancelled", IDCANCEL, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens group.stage freshly written with x 0, so no case depends on the one
        // before.
        ASSERT_NO_FATAL_FAILURE(OpenStageOf(2));
        // Each case saves under its own name, so the exists check cannot see an earlier case's
        // file.
        const QString renamed = Path(QStringLiteral("renamed-%1.mod").arg(QString::fromLatin1(c.name)));
        OnCommand(window, IDM_STAGE_LEFT);
        prompter.shown.clear();
        prompter.answers = {c.answer};
        prompter.fileAnswers = {renamed};
        OnCommand(window, IDM_SAVE_AS);
        ASSERT_FALSE(prompter.shown.empty());
        EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("group.stage")));
        // -0.5 is the left step written; 0.0 is the file as OpenStageOf wrote it.
        EXPECT_EQ(ReadStageFile(Path("group.stage")).dancers[0].x, c.stageSaved ? -0.5 : 0.0);
        EXPECT_EQ(QFileInfo::exists(renamed), c.danceSaved);
        EXPECT_EQ(stage->Active(), !c.danceSaved) << "the dancer saved elsewhere leaves the stage";
        // The stage stays open only when the dancer was not saved; its unsaved changes are then
        // given up with no before the next case.
        if (stage->Active()) {
            prompter.answers = {IDNO};
            OpenPathCommand(Path("demo.mod"));
        }
        OpenPathCommand(Path("demo.mod"));
    }
}

TEST_F(StageEditing, DraggingTheHandlesOnTheFloorMovesAndTurnsTheDancerInOneUndoStep) {
    ASSERT_NO_FATAL_FAILURE(OpenStageOf(2));
    const struct {
        const char* name;
        StageEditor::Handle handle;
        // The facing is set at the start of each case, together with x and z of 0.
        double facing;  // the edited dancer's at the press
    } cases[] = {{"x arrow", StageEditor::kHandleX, 90},
                 {"z arrow", StageEditor::kHandleZ, 30},
                 {"ring", StageEditor::kHandleRing, 0},
                 {"ring, turned", StageEditor::kHandleRing, -120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets dancer 0 to the origin, so one unit of arrow drag ends near 1.0.
        prompter.texts = {QStringLiteral("0 0 %1").arg(c.facing)};
        OnCommand(window, IDM_STAGE_PLACE);
        Frames(2);
        const HandleSpot spot = OnHandle(c.handle);
        ASSERT_GE(spot.t, 0) << "the handle shows in the view and can be taken";
        const Stage before = stage->Current();
        const D3DXVECTOR3 otherBefore = OtherInView(1);
        const int steps = HistoryCount();
        std::vector<QPoint> path;
        // t runs over the whole ring from 0 to 1, so 10 steps of 0.025 sweep a quarter turn.
        if (c.handle == StageEditor::kHandleRing) {
            // A quarter turn along the ring, from where the press took it.
            for (int k = 0; k <= 10; ++k)
                path.push_back(OnScreen(stage->HandlePoint(c.handle, spot.t + 0.025f * k)));
        } else {
            // One unit along the arrow, on the floor.
            const D3DXVECTOR3 from = stage->HandlePoint(c.handle, spot.t);
            // The unit direction of the arrow, from its point at t 0 to its point at t 1.
            D3DXVECTOR3 along = stage->HandlePoint(c.handle, 1) - stage->HandlePoint(c.handle, 0);
            D3DXVec3Normalize(&along, &along);
            // Five points: the pressed point, then 0.25, 0.5, 0.75 and 1 unit along the arrow.
            for (int k = 0; k <= 4; ++k) path.push_back(OnScreen(from + along * (0.25f * float(k))));
        }
        // The press lands on the exact pixel that OnHandle checked with HandleAt.
        path.front() = spot.at;
        DragThrough(path, false);
        EXPECT_EQ(stage->HandleHeld(), c.handle);
        EXPECT_NE(stage->Current().dancers, before.dancers) << "the dancer follows while dragged";
        // No step is recorded while the button is still down.
        EXPECT_EQ(HistoryCount(), steps);
        QTest::mouseRelease(g_view, Qt::LeftButton, {}, path.back());
        EXPECT_EQ(stage->HandleHeld(), StageEditor::kHandleNone);
        const StageDancer was = before.dancers[0], now = stage->Current().dancers[0];
        if (c.handle == StageEditor::kHandleRing) {
            // The hand swept a quarter turn one way about the feet: the
            // dancer turned so, and the others, seen from it, swing back.
            EXPECT_NEAR(now.facing, was.facing - 90, 1.5);
            EXPECT_NEAR(
                std::atan2(OtherInView(1).z, OtherInView(1).x),
                std::remainder(std::atan2(otherBefore.z, otherBefore.x) - 3.14159265 / 2, 2 * 3.14159265),
                0.03);
            // Turning on the ring leaves the position exactly as it was.
            EXPECT_EQ(now.x, was.x);
        } else {
            // The arrow points along the stage's axis as the other dancer (on
            // +x) shows it, and a unit along it is a unit on the stage.
            if (c.handle == StageEditor::kHandleX) {
                D3DXVECTOR3 arrow = stage->HandlePoint(c.handle, 1) - stage->HandlePoint(c.handle, 0),
                            toOther;
                D3DXVec3Normalize(&arrow, &arrow);
                D3DXVec3Normalize(&toOther, &otherBefore);
                // A dot product above 0.99 allows about 8 degrees between the arrow and the
                // direction to the other dancer, which stands at x 2.
                EXPECT_GT(D3DXVec3Dot(&arrow, &toOther), 0.99f);
            }
            const bool x = c.handle == StageEditor::kHandleX;
            EXPECT_NEAR(x ? now.x : now.z, 1.0, 0.05);
            // The other axis and, below, the facing stay exactly as they were.
            EXPECT_EQ(x ? now.z : now.x, 0.0);
            EXPECT_EQ(now.facing, was.facing);
        }
        EXPECT_EQ(HistoryCount(), steps + 1) << "the whole drag is one step";
        // The other dancer is untouched by the drag.
        EXPECT_EQ(stage->Current().dancers[1], before.dancers[1]);
        OnCommand(window, IDM_UNDO);
        EXPECT_EQ(stage->Current().dancers, before.dancers);
        OnCommand(window, IDM_REDO);
        EXPECT_EQ(stage->Current().dancers[0], now);
    }

    // A click away from the handles picks a part as before, and moves no one.
    prompter.texts = {QStringLiteral("0 0 0")};
    OnCommand(window, IDM_STAGE_PLACE);
    RunFrame();  // the edited figure posed, its markers where they show
    const Stage before = stage->Current();
    const int steps = HistoryCount();
    MOTIONOBJ* picked = nullptr;
    // Looks for a part that is not the current one, not under a handle, and more than 12 pixels
    // from every other part, so the click can only take that part.
    for (MOTIONOBJ* p = Cha.pTop->pChild; p && !picked; p = NextInWalk(p, Cha.pTop)) {
        const QPoint at = OnScreen(p->vWorldPos);
        if (p == pGet || stage->HandleAt(at.x(), at.y()) != StageEditor::kHandleNone) continue;
        bool alone = true;
        for (MOTIONOBJ* q = Cha.pTop->pChild; q && alone; q = NextInWalk(q, Cha.pTop))
            alone = q == p || QLineF(OnScreen(q->vWorldPos), at).length() > 12;
        if (!alone) continue;
        QTest::mouseClick(g_view, Qt::LeftButton, {}, at);
        picked = p;
    }
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(pGet, picked);
    EXPECT_EQ(stage->Current().dancers, before.dancers);
    EXPECT_EQ(HistoryCount(), steps);
}

TEST_F(StageEditing, EscAnUndoOrAnotherDocumentInTheMiddleOfAHandleDragLeavesTheDancerAsItWas) {
    ASSERT_NO_FATAL_FAILURE(OpenStageOf(2));
    // State carries from one case to the next: each case first adds a left step, so x keeps
    // falling by 0.5.
    for (const std::string how : {"esc", "undo", "another document"}) {
        SCOPED_TRACE(how);
        // A step before the drag, for the undo to take back.
        OnCommand(window, IDM_STAGE_LEFT);
        Frames(2);
        const HandleSpot spot = OnHandle(StageEditor::kHandleX);
        ASSERT_GE(spot.t, 0);
        const Stage before = stage->Current();
        const int steps = HistoryCount();
        // The press takes the x arrow, then moves 20 and 60 pixels right with the button held.
        DragThrough({spot.at, spot.at + QPoint(20, 0), spot.at + QPoint(60, 0)}, false);
        ASSERT_NE(stage->Current().dancers, before.dancers);
        if (how == "esc" || how == "undo") {
            Stage expected = before;
            if (how == "esc") {
                QTest::keyClick(window, Qt::Key_Escape);
            } else {
                OnCommand(window, IDM_UNDO);
                // The undo drops the drag and also takes back the left step made just before it.
                // For example, in the second case x goes 0.5 to 0, 0 to -0.5 after the left step;
                // the undo gives back -0.5 + 0.5 = 0... traced generally, `before` already holds
                // the left step, so the result is before's x plus 0.5.
                expected.dancers[0].x += 0.5;
            }
            EXPECT_EQ(stage->HandleHeld(), StageEditor::kHandleNone);
            EXPECT_EQ(stage->Current().dancers, expected.dancers);
            // Moving and releasing after the drag was dropped must record nothing.
            QTest::mouseMove(g_view, spot.at + QPoint(80, 0));
            QTest::mouseRelease(g_view, Qt::LeftButton, {}, spot.at + QPoint(80, 0));
            EXPECT_EQ(stage->Current().dancers, expected.dancers) << "the release records nothing";
            EXPECT_EQ(HistoryCount(), steps);
            if (how == "undo") {
                // The redo brings back the left step, which is the state before the drag.
                OnCommand(window, IDM_REDO);
                EXPECT_EQ(stage->Current().dancers, before.dancers);
            }
            continue;
        }
        // The dancer given back before the document goes: the stage's
        // changes asked about are the steps alone.
        prompter.answers = {IDNO};
        OpenPathCommand(Path("b.mod"));
        EXPECT_EQ(DocumentPath(), Path("b.mod"));
        EXPECT_FALSE(stage->Active());
        EXPECT_EQ(stage->HandleHeld(), StageEditor::kHandleNone);
        QTest::mouseMove(g_view, spot.at + QPoint(80, 0));
        QTest::mouseRelease(g_view, Qt::LeftButton, {}, spot.at + QPoint(80, 0));
        Frames(2);
        // Neither the left steps nor the drag reached the file, so x is still 0 there.
        EXPECT_EQ(ReadStageFile(Path("group.stage")).dancers[0].x, 0.0);
        ASSERT_TRUE(stage->Open(Path("group.stage")));
        // Reopening reads the same 0 from the file.
        EXPECT_EQ(stage->Current().dancers[0].x, 0.0);
    }
}

}  // namespace
