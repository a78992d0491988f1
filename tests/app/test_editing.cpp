// The editor as its user meets it, on the real window with real keys and
// clicks: a drag taken back and done again, a delete and a slot store undone,
// the title's mark of unsaved changes, the close question, saving and the
// recent files, one selection in every view after every operation, and a
// resized window. Each test starts the editor on a copy of the samples in a
// folder of its own, with settings of its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "files/modfile.h"
#include "input/gizmo_drag.h"
#include "input/input.h"
#include "input/mesh_pick.h"
#include "input/reach_drag.h"
#include "panels/anime_panel.h"
#include "panels/file_commands.h"
#include "panels/pages.h"
#include "panels/panel_host.h"
#include "panels/panel_prompter.h"
#include "panels/part_views.h"
#include "panels/pose_panel.h"
#include "panels/shared_commands.h"
#include "panels/tree_panel.h"
#include "platform/d3d/d3dx_font.h"
#include "platform/d3d/d3dx_mesh.h"
#include "platform/d3d/gl_view.h"
#include "ui/history.h"
#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "ui/pose_values.h"
#include "platform/win/sjis.h"
#include "ui/timeline.h"
#include "playback/anime.h"
#include "qt_app_environment.h"
#include "render/frame.h"
#include "render/gizmo.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

KAV_QT_TEST_APPLICATION(true);

// Builds a QString from a UTF-8 literal; the interface texts compared below are Japanese.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The polled mouse, standing in one state that every poll reads: any paint
// of the view polls, so a script of single polls would be read by whichever
// paint comes first.
class ScriptedMouse final : public MouseSource {
public:
    // The window always counts as in front, so every poll reads the scripted state.
    bool IsForeground(HWND) override { return true; }
    void Restart() override {}
    // Every poll copies the same state; while Hold(dx) stands, each poll reads dx counts, so
    // movement adds up with the number of polls rather than the number of calls to Hold.
    void Read(DIMOUSESTATE2* s) override { *s = now_; }
    // The left button held, the mouse moving `dx` counts between polls.
    void Hold(int dx) {
        // The state is zeroed first, so only the X counts and the left button are set; 0x80 is the
        // pressed bit of a DirectInput button byte.
        now_ = {};
        now_.lX = dx;
        now_.rgbButtons[0] = 0x80;
    }
    // No movement and no button.
    void Release() { now_ = {}; }

private:
    DIMOUSESTATE2 now_{};
};

// The status font, keeping what each frame wrote over the view.
class RecordingFont final : public ID3DXFont {
public:
    // Wraps the real font: each draw call is recorded and then passed on.
    explicit RecordingFont(ID3DXFont* real) : real_(real) {}
    QStringList texts;
    // Release does nothing: the fixture's unique_ptr owns the wrapper, and TearDown puts the real
    // font back in lpFont.
    DWORD Release() override { return 0; }
    int DrawTextA(void* sprite, const char* text, int count, const RECT* rect, DWORD format,
                  D3DCOLOR color) override {
        // A negative count means text up to its NUL, as DrawText takes it; the Shift JIS bytes are
        // decoded so tests can compare QStrings.
        texts << SjisToQString(count < 0 ? std::string_view(text) : std::string_view(text, size_t(count)));
        return real_->DrawTextA(sprite, text, count, rect, format, color);
    }
    // Device loss and reset are passed to the real font.
    HRESULT OnLostDevice() override { return real_->OnLostDevice(); }
    HRESULT OnResetDevice() override { return real_->OnResetDevice(); }

private:
    ID3DXFont* real_;
};

// What a part's pose is made of, bit for bit.
struct PoseBits {
    const MOTIONOBJ* part;
    D3DXMATRIX rot, world;
    D3DXVECTOR3 offset;
    // memcmp compares bit for bit, which is stricter than float ==: 0.0 and -0.0 differ, and a NaN
    // equals its own bits.
    bool operator==(const PoseBits& o) const {
        return part == o.part && std::memcmp(&rot, &o.rot, sizeof rot) == 0 &&
               std::memcmp(&world, &o.world, sizeof world) == 0 &&
               std::memcmp(&offset, &o.offset, sizeof offset) == 0;
    }
};

// Walks every part from the root in NextInWalk order, so two results compare the same parts in the
// same order.
std::vector<PoseBits> Poses() {
    std::vector<PoseBits> all;
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop))
        all.push_back({p, p->mRot, p->mWorld, p->vOffset});
    return all;
}

// Slot n of every part, bit for bit.
std::string SlotBits(int n) {
    // Concatenates slot n's rotation and offset of every part in walk order; equal strings mean
    // every part's slot n is the same bit for bit.
    std::string bits;
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) {
        bits.append(reinterpret_cast<const char*>(&p->mSlotRot[n]), sizeof p->mSlotRot[n]);
        bits.append(reinterpret_cast<const char*>(&p->vSlotOffset[n]), sizeof p->vSlotOffset[n]);
    }
    return bits;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    // A file that can't be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test starts the editor on a copy of the samples in a temporary folder, with the globals
// reset, the scripted mouse in place, paints counted and the status font recorded; TearDown puts
// the font back, shuts down and checks that the count of live objects is back where it was.
class Editing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        // The canonical path, so paths built from root_ compare equal to those the editor reports,
        // such as recent files and a dialog's start folder, even when the temporary folder is
        // reached through a link.
        root_ = QFileInfo(tmp_.path()).canonicalFilePath();
        // The recent files go to settings of the test's own.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           root_ + QStringLiteral("/settings"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root_ + QStringLiteral("/settings"));
        // Saves and drops write into the copies, never into the source tree's samples.
        ASSERT_NO_FATAL_FAILURE(CopySamples());
        // The current folder is kept and restored in TearDown; relative paths in the test resolve
        // inside root_.
        oldDir_ = QDir::currentPath();
        QDir::setCurrent(root_);
        // The globals as a fresh start of the program leaves them.
        g_Num_tab = 0;
        No = 0;
        Btflg = 0;
        AnimeFramePlus = 0.05f;
        Red = Green = Blue = 100;
        Modeflg = 0, Zikuflg = 1, NoChildflg = 0;
        Nost = Noen = HNost = HNoen = FNost = FNoen = 0;
        CameraX = 30, CameraY = 135, Mz = -10, cflg = 0;
        Lineflg = 1, STRflg = 1;
        Downflg = 0;
        // The scripted mouse is installed before StartUp; TearDown removes it.
        SetMouseSource(&mouse);
        // Live objects counted before the start; TearDown expects the same count after ShutDown,
        // so whatever the session made must be gone.
        live_ = KavUnknown::Live();
        ASSERT_TRUE(StartUp());
        window = static_cast<MainWindow*>(g_hwnd);
        OpenAtStart(QStringToLocal(Demo()).c_str());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The tests below depend on the demo's 18 parts and their names.
        ASSERT_EQ(CountParts(Cha.pTop), 18);
        // onPaint is wrapped to count paints, calling the original after; Drawn waits on this
        // count.
        const auto paint = g_view->onPaint;
        g_view->onPaint = [this, paint] {
            ++paints;
            paint();
        };
        // font_ keeps the real font while the recording wrapper takes its place in lpFont, so
        // every text drawn over the view lands in font->texts.
        font_ = lpFont;
        font = std::make_unique<RecordingFont>(lpFont);
        lpFont = font.get();
        Frames(2);
    }

    void TearDown() override {
        // The real font goes back before ShutDown, so ShutDown sees it rather than the wrapper.
        if (font_) lpFont = font_;
        if (g_hwnd) {
            GameEnd(&Cha);
            ShutDown();
            EXPECT_EQ(KavUnknown::Live(), live_) << "meshes, textures or markers left behind";
        }
        SetMouseSource(nullptr);
        QDir::setCurrent(oldDir_);
    }

    void CopySamples() {
        const QDir from(QStringLiteral(KAV_SOURCE_DIR "/samples"));
        // Subfolders are copied too, such as parts/face.x, which the add tests choose.
        QDirIterator it(from.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString to = root_ + QLatin1Char('/') + from.relativeFilePath(file);
            // The subfolder is made first, since QFile::copy does not create folders.
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(file, to)) << file.toStdString();
        }
    }

    QString Path(const QString& name) const { return root_ + QLatin1Char('/') + name; }
    QString Demo() const { return Path(QStringLiteral("demo.mod")); }

    // Frames as the loop runs them, the events pending first.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            RunFrame();
        }
    }

    // Frames until one is drawn: the window system may hold a paint back
    // while it still shows the last picture.
    void Drawn() {
        const int before = paints;
        // At most 20 frames, stopping at the first that paints.
        for (int i = 0; i < 20 && paints == before; ++i) Frames(1);
        ASSERT_GT(paints, before) << "no frame drawn";
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // One frame after the key, so its effect is handled by the loop before the test reads it.
        QTest::keyClick(window, Qt::Key(key), modifiers);
        Frames(1);
    }
    static void Click(HWND page, int id) {
        // GetDlgItem gives the page's widget for an id; the cast fails for anything that isn't a
        // button.
        auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(page, id));
        ASSERT_NE(b, nullptr) << id;
        ASSERT_TRUE(b->isVisible()) << id;
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        Frames(1);
    }
    // A click on the page's tab.
    static void ShowPage(int page) {
        auto* tabs = static_cast<QTabBar*>(g_hwnd_Tab);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        // Two frames after the tab click, then the page must be showing.
        Frames(2);
        ASSERT_TRUE(g_hwnd_Dlg[page]->isVisible()) << page;
    }

    static HWND PosePage() { return g_hwnd_Dlg[kPosePage]; }
    static HWND TreePage() { return g_hwnd_Dlg[kTreePage]; }
    static HWND AnimePage() { return g_hwnd_Dlg[kAnimePage]; }
    static QTreeWidget* Tree() { return static_cast<QTreeWidget*>(hTree); }

    // The marker of a part where the last frame drew it, in view pixels.
    static QPoint Marker(const MOTIONOBJ* part) {
        // Projects the part's world position with the device's viewport and the projection and
        // view matrices of the last frame, rounded to whole pixels.
        D3DVIEWPORT9 vp;
        lpD3DDevice->GetViewport(&vp);
        D3DXVECTOR3 s;
        D3DXVec3Project(&s, &part->vWorldPos, &vp, &mProj, &mView, nullptr);
        return {int(std::lround(s.x)), int(std::lround(s.y))};
    }
    // A part other than `except` whose marker stands inside the view and
    // clear of every other one, so that a press on it can pick only it.
    static MOTIONOBJ* ClearPart(const MOTIONOBJ* except = nullptr) {
        // Starts at the root's first child, so the root is never chosen.
        for (MOTIONOBJ* p = Cha.pTop->pChild; p; p = NextInWalk(p, Cha.pTop)) {
            if (p == except) continue;
            const QPoint at = Marker(p);
            // Only markers at least 20 pixels inside the view's edges count.
            if (!QRect(20, 20, ViewWidth - 40, ViewHeight - 40).contains(at)) continue;
            bool clear = true;
            for (MOTIONOBJ* q = Cha.pTop->pChild; q && clear; q = NextInWalk(q, Cha.pTop))
                if (q != p && QLineF(Marker(q), at).length() < 12.0) clear = false;
            if (clear) return p;
        }
        return nullptr;
    }

    // A press in the view on the part's marker, with the cursor there.
    void Press(const MOTIONOBJ* part) {
        const QPoint at = Marker(part);
        // The cursor is put on the marker as well, so what reads the cursor and what reads the
        // event's point see the same place.
        QCursor::setPos(g_view->mapToGlobal(at));
        QTest::mousePress(g_view, Qt::LeftButton, {}, at);
    }
    // Picking: a press on the marker and its release.
    void Pick(const MOTIONOBJ* part) {
        Press(part);
        QTest::mouseRelease(g_view, Qt::LeftButton, {}, Marker(part));
        Frames(1);
    }
    // A left drag in the view from the part's marker, the mouse moving
    // `counts` to the right between polls while the button is held: every
    // poll's counts reach the part.
    void Drag(const MOTIONOBJ* part, int counts) {
        const QPoint at = Marker(part);
        Press(part);
        // The press must select the part; otherwise the drag would move another.
        ASSERT_EQ(pGet, part) << "the press picks the part";
        // The held state makes each poll read `counts`: one frame at the start point, then two
        // more after the cursor moves to the end point.
        mouse.Hold(counts);
        Frames(1);
        QCursor::setPos(g_view->mapToGlobal(at + QPoint(counts, 0)));
        Frames(2);
        // The scripted mouse is released before the release event, so no later poll moves the
        // part.
        mouse.Release();
        QTest::mouseRelease(g_view, Qt::LeftButton, {}, at + QPoint(counts, 0));
        Frames(1);
    }

    // Where a press takes handle `handle` of the selected part's gizmo, clear
    // of every marker; (-1, -1) when there is no such place.
    static QPoint OnHandle(int32_t kind, int handle) {
        // Samples points along the handle: for rings, kRingSegments points on ring `handle`; for
        // arrows, points from 30% of the way from origin to tip up to just short of the tip, since
        // t runs from 0 to below 1; t = 0.5 gives 0.3 + 0.35 = 0.65 of the way.
        const GizmoView v = CurrentGizmoView();
        const Gizmo g = BuildGizmo(pGet, kind, v);
        for (int k = 0; k < kRingSegments; ++k) {
            const float t = float(k) / kRingSegments;
            const D3DXVECTOR3 w = kind == kGizmoRings
                                      ? RingPoint(g, handle, k)
                                      : g.origin + (ArrowTip(g, handle) - g.origin) * (0.3f + 0.7f * t);
            D3DXVECTOR3 s;
            D3DXVec3Project(&s, &w, &v.viewport, &v.proj, &v.view, nullptr);
            const QPoint at(int(std::lround(s.x)), int(std::lround(s.y)));
            // The first sampled point that the gizmo's own hit test gives to this handle and that
            // has no marker near it.
            if (GizmoHandleAt(g, v, float(at.x()), float(at.y())) == handle && !MarkerNear(at.x(), at.y()))
                return at;
        }
        return QPoint(-1, -1);
    }

    // The tree's item of a part, and a context-menu request over it answered
    // with `command` (0 = dismissed).
    static QTreeWidgetItem* ItemOf(const MOTIONOBJ* part) {
        // The root's item carries no part, so it is looked up by null.
        return static_cast<QTreeWidgetItem*>(TreeFindData(hTree, part == Cha.pTop ? nullptr : part));
    }
    // The middle of the item's label, in the tree's viewport.
    static QPoint Label(QTreeWidgetItem* item) {
        // Scrolled into view first, so the mapped point lies inside the viewport.
        Tree()->scrollToItem(item);
        return Tree()->viewport()->mapFromGlobal(TreeItemCenter(hTree, item));
    }
    void Menu(const MOTIONOBJ* part, int command) {
        QTreeWidgetItem* item = ItemOf(part);
        ASSERT_NE(item, nullptr);
        const QPoint at = Label(item);
        // The prompter answers the menu that the event opens with this command.
        prompter.menuAnswers.push_back(command);
        // The context-menu event goes straight to the viewport at the label's middle.
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, Tree()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(Tree()->viewport(), &e);
        Frames(1);
    }
    // The label editor open on the tree (closed ones linger hidden until deleted).
    static QLineEdit* Editor() {
        // The first visible line edit under the tree.
        for (QLineEdit* e : Tree()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    void ClickItem(const MOTIONOBJ* part) {
        QTreeWidgetItem* item = ItemOf(part);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, Label(item));
        Frames(1);
    }
    // The user steps through a part list with the arrow keys until `part`'s entry.
    static void ChooseInList(HWND page, const MOTIONOBJ* part) {
        auto* list = qobject_cast<QComboBox*>(GetDlgItem(page, IDC_PART_LIST));
        const int want = EntryOf(part);
        ASSERT_GE(want, 0);
        list->setFocus();
        // One arrow key at a time, at most 100, so the choice goes through the combo box's own key
        // handling.
        for (int guard = 0; list->currentIndex() != want && guard < 100; ++guard)
            QTest::keyClick(list, list->currentIndex() < want ? Qt::Key_Down : Qt::Key_Up);
        Frames(1);
    }

    // What every view shows as selected: the view's box (drawn with the
    // matrix the marker pass keeps), the status text, both part lists and the
    // tree's highlight all stand for `part`.
    void ExpectSelectedEverywhere(const MOTIONOBJ* part, const std::string& after) {
        // Texts are cleared before waiting for a paint, so only what that frame and later ones
        // wrote is checked.
        font->texts.clear();
        Drawn();
        EXPECT_EQ(pGet, part) << after;
        // The box is drawn with mSiten; it must equal the part's world matrix bit for bit.
        EXPECT_EQ(std::memcmp(&mSiten, &part->mWorld, sizeof mSiten), 0) << "the box, after " << after;
        EXPECT_TRUE(font->texts.contains(U("現在の動作箇所[") + PartText(part) + QLatin1Char(']')))
            << "the status text, after " << after << ": " << font->texts.join(QLatin1Char('|')).toStdString();
        // Both pages' part lists must have the part's entry selected.
        EXPECT_EQ(EntryPart(PosePage(), ComboCurSel(PosePage(), IDC_PART_LIST)), part)
            << "pose list, " << after;
        EXPECT_EQ(EntryPart(TreePage(), ComboCurSel(TreePage(), IDC_PART_LIST)), part)
            << "tree list, " << after;
        EXPECT_EQ(ItemPart(TreeGetSelection(hTree)), part) << "tree highlight, " << after;
    }

    // Opens the menu that holds the command and clicks its entry.
    void ChooseFromMenu(int id) {
        // Searches the menu bar's submenus for the action; the last menu found holding it is used.
        QAction* a = Action(id);
        ASSERT_NE(a, nullptr);
        QMenu* menu = nullptr;
        for (QMenu* m : window->menuBar()->findChildren<QMenu*>())
            if (m->actions().contains(a)) menu = m;
        ASSERT_NE(menu, nullptr);
        // Pops the menu up at the window's origin and clicks the entry where the menu lays it out;
        // the click must close the menu.
        menu->popup(window->mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        Frames(1);
        EXPECT_FALSE(menu->isVisible());
    }
    // The slot number stepped with Page Up and Page Down.
    void GoToSlot(int n) {
        // Page Up raises No and Page Down lowers it; at most kSlotCount steps, then the slot must
        // be reached.
        for (int guard = 0; No != n && guard < kSlotCount; ++guard)
            QTest::keyClick(window, No < n ? Qt::Key_PageUp : Qt::Key_PageDown);
        ASSERT_EQ(No, n);
        Frames(1);
    }
    // The page's range to play set with its two "番号セット" buttons.
    void SetRange(HWND page, int from, int to) {
        GoToSlot(from);
        Click(page, IDC_SET_PLAY_FROM);
        GoToSlot(to);
        Click(page, IDC_SET_PLAY_TO);
    }
    // A slot store on the pose page, agreed to: a change of the document.
    void StoreSlot(int n) {
        GoToSlot(n);
        // The store's question is answered Yes before the click.
        prompter.Yes();
        Click(PosePage(), IDC_SLOT_STORE);
    }

    QString Title() const { return window->windowTitle(); }
    QAction* Action(int id) const { return MenuAction(window->menuBar(), id); }

    // Part names are stored in Shift JIS, so the UTF-8 name is converted first; null when no part
    // has it.
    static MOTIONOBJ* Named(const char* utf8) {
        std::string sjis;
        QStringToSjis(U(utf8), &sjis);
        return FindPartNamed(Cha.pTop, sjis.c_str());
    }

    // Records what the editor shows and answers its questions, menus and file dialogs from queues
    // the tests fill.
    PanelPrompter prompter;
    ScriptedMouse mouse;
    std::unique_ptr<RecordingFont> font;
    MainWindow* window = nullptr;
    QTemporaryDir tmp_;
    QString root_, oldDir_;
    // Stays null until SetUp swaps the font; TearDown restores it only then.
    ID3DXFont* font_ = nullptr;
    long live_ = 0;
    // Counts calls of the view's paint handler; Drawn waits for it to rise.
    int paints = 0;
};

// ---------------------------------------------------------------- undo and redo

TEST_F(Editing, ADragUndoneWithCtrlZIsBackBitForBitAndCtrlYDoesItAgain) {
    // A fresh document has nothing to undo or redo, and the actions show their bare texts.
    EXPECT_FALSE(Action(IDM_UNDO)->isEnabled());
    EXPECT_FALSE(Action(IDM_REDO)->isEnabled());
    EXPECT_EQ(Action(IDM_UNDO)->text(), U("元に戻す"));
    EXPECT_EQ(Action(IDM_REDO)->text(), U("やり直し"));
    struct Case {
        int mode, axis;  // the pose page's boxes clicked
        const char* step;
    };
    // Rotate around Y, move along X, rotate around Z; `step` is the start of the undo text.
    const Case cases[] = {
        {IDC_ROTATE_MODE, IDC_Y_AXIS, "回転 "},
        {IDC_MOVE_MODE, IDC_X_AXIS, "移動 "},
        {IDC_ROTATE_MODE, IDC_Z_AXIS, "回転 "},
    };
    for (const Case& c : cases) {
        Click(PosePage(), c.mode);
        Click(PosePage(), c.axis);
        // Each case ends back at the opened file, so the part is chosen again from an unchanged
        // pose.
        MOTIONOBJ* part = ClearPart();
        ASSERT_NE(part, nullptr);
        const std::vector<PoseBits> before = Poses();
        Drag(part, 15);
        const std::vector<PoseBits> after = Poses();
        ASSERT_FALSE(after == before) << c.step << "the drag moved nothing";
        EXPECT_TRUE(Action(IDM_UNDO)->isEnabled());
        // The undo text is the step followed by the part: "元に戻す: 回転 " followed by the part's text.
        EXPECT_EQ(Action(IDM_UNDO)->text(), U("元に戻す: ") + U(c.step) + PartText(part));
        EXPECT_FALSE(Action(IDM_REDO)->isEnabled()) << "a new step drops what was undone";

        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Poses() == before) << c.step;
        EXPECT_TRUE(Action(IDM_REDO)->isEnabled());
        EXPECT_EQ(Action(IDM_REDO)->text(), U("やり直し: ") + U(c.step) + PartText(part));
        // Undoing back to the opened state takes the unsaved mark off the title; the redo puts it
        // back.
        EXPECT_FALSE(Title().endsWith(QLatin1Char('*'))) << Title().toStdString();

        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(Poses() == after) << c.step;
        EXPECT_FALSE(Action(IDM_REDO)->isEnabled());
        EXPECT_TRUE(Title().endsWith(QLatin1Char('*'))) << Title().toStdString();

        // Back to the file as opened for the next drag.
        Key(Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(Poses() == before) << c.step;
        // Back at the opened file there is nothing left to undo.
        EXPECT_FALSE(Action(IDM_UNDO)->isEnabled());
    }
}

// Each kind of view drag (ring, arrow or IK) makes exactly one step, and undo and redo restore the
// poses bit for bit.
TEST_F(Editing, RingArrowAndIkDragsAreOneStepEachUndoneBitForBit) {
    struct Case {
        const char* part;
        int mode;
        int32_t kind;  // the gizmo taken, or none: the marker itself (IK)
        int handle;
        const char* step;
    } cases[] = {
        {"右腕", IDC_ROTATE_MODE, kGizmoRings, 2, "回転 "},
        {"右腕", IDC_ROTATE_MODE, kGizmoRings, 3, "回転 "},
        {"右腕", IDC_MOVE_MODE, kGizmoArrows, 0, "移動 "},
        {"右手", IDC_REACH_MODE, kGizmoNone, -1, "IK "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        MOTIONOBJ* part = Named(c.part);
        ASSERT_NE(part, nullptr);
        Pick(part);
        Click(PosePage(), c.mode);
        Frames(2);  // the follow camera settles on the part
        // IK presses the marker itself; the gizmo cases press a free point on the handle.
        const QPoint at = c.kind == kGizmoNone ? Marker(part) : OnHandle(c.kind, c.handle);
        ASSERT_GE(at.x(), 0) << "no free place on the handle";
        const std::vector<PoseBits> before = Poses();
        QCursor::setPos(g_view->mapToGlobal(at));
        QTest::mousePress(g_view, Qt::LeftButton, {}, at);
        ASSERT_EQ(pGet, part);
        // Four moves of (5, -4), with a frame after each, end at (20, -16), where the button is
        // released.
        for (int i = 1; i <= 4; ++i) {
            QCursor::setPos(g_view->mapToGlobal(at + QPoint(5 * i, -4 * i)));
            Frames(1);
        }
        QTest::mouseRelease(g_view, Qt::LeftButton, {}, at + QPoint(20, -16));
        Frames(1);
        const std::vector<PoseBits> after = Poses();
        ASSERT_FALSE(after == before) << "the drag moved nothing";
        EXPECT_EQ(Action(IDM_UNDO)->text(), U("元に戻す: ") + U(c.step) + PartText(part));
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(Poses() == before);
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(Poses() == after);
        Key(Qt::Key_Z, Qt::ControlModifier);
        // After one undo nothing is left, so the drag was one step.
        EXPECT_FALSE(Action(IDM_UNDO)->isEnabled()) << "one step a drag";
    }
    Click(PosePage(), IDC_ROTATE_MODE);
}

TEST_F(Editing, TheGizmoSwitchIsKeptInTheSettings) {
    // The switch starts on; each trigger flips Gizmoflg, the action's check mark and whether
    // gizmos are shown.
    ASSERT_TRUE(Action(IDM_GIZMOS)->isChecked());
    EXPECT_EQ(Gizmoflg, 1);
    Action(IDM_GIZMOS)->trigger();
    Frames(1);
    EXPECT_EQ(Gizmoflg, 0);
    EXPECT_FALSE(Action(IDM_GIZMOS)->isChecked());
    EXPECT_FALSE(GizmosShown());
    Action(IDM_GIZMOS)->trigger();
    EXPECT_EQ(Gizmoflg, 1);
    EXPECT_TRUE(GizmosShown());
}

TEST_F(Editing, ADeleteUndoneGivesATreeThatSavesTheSameBytes) {
    ShowPage(kTreePage);
    // Saved first, so the file holds exactly what this session writes, to compare after the undo.
    Key(Qt::Key_S, Qt::ControlModifier);
    const QByteArray saved = ReadAll(Demo());
    ASSERT_FALSE(saved.isEmpty());

    // The right shoulder stands between the face and the left shoulder, with
    // three levels below it.
    MOTIONOBJ* shoulder = Named("右肩");
    // The parent is kept before the delete, since the selection moves to it.
    MOTIONOBJ* parent = shoulder->pParent;
    prompter.Yes();
    Menu(shoulder, IDM_DELETE_PART);
    ASSERT_EQ(Named("右肩"), nullptr);
    // 18 parts become 14: the shoulder and the four parts below it go.
    EXPECT_EQ(CountParts(Cha.pTop), 14);
    EXPECT_EQ(ComboCount(PosePage(), IDC_PART_LIST), 14);
    EXPECT_EQ(ItemOf(shoulder), nullptr);
    EXPECT_EQ(Action(IDM_UNDO)->text(), U("元に戻す: パーツを削除 右肩"));
    ExpectSelectedEverywhere(parent, "the delete");

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CountParts(Cha.pTop), 18);
    EXPECT_EQ(Named("右肩"), shoulder);
    EXPECT_EQ(ComboCount(PosePage(), IDC_PART_LIST), 18);
    EXPECT_EQ(ComboCount(TreePage(), IDC_PART_LIST), 18);
    ASSERT_NE(ItemOf(shoulder), nullptr);
    EXPECT_EQ(ItemOf(shoulder)->parent(), ItemOf(parent));
    // Index 1 puts it back after the face and before the left shoulder.
    EXPECT_EQ(ItemOf(parent)->indexOfChild(ItemOf(shoulder)), 1) << "between the face and the left shoulder";
    EXPECT_FALSE(Title().endsWith(QLatin1Char('*'))) << "back at the saved state";
    ExpectSelectedEverywhere(parent, "the undo");
    Key(Qt::Key_S, Qt::ControlModifier);
    // The undone tree saves to the same bytes as before the delete.
    EXPECT_EQ(ReadAll(Demo()), saved);

    // Done again and taken back again: the same once more.
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Named("右肩"), nullptr);
    EXPECT_EQ(ComboCount(TreePage(), IDC_PART_LIST), 14);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadAll(Demo()), saved);
    // No file dialog was opened at any point.
    EXPECT_TRUE(prompter.files.empty());
}

TEST_F(Editing, AStoreIntoASlotUndoneBringsTheSlotBack) {
    int used = -1, unused = -1;
    // The loop runs down to slot 1 and the last assignment wins, so `used` is the lowest stored
    // slot above 0 and `unused` the lowest empty one; slot 0 is never chosen.
    for (int n = kSlotCount - 1; n > 0; --n) (SlotStored[n] ? used : unused) = n;
    ASSERT_GT(used, 0);
    ASSERT_GT(unused, 0);
    for (int slot : {used, unused}) {
        GoToSlot(slot);
        // All three pages show the slot number.
        for (HWND page : {PosePage(), TreePage(), AnimePage()})
            EXPECT_EQ(GetDlgItemText(page, IDC_SLOT).toInt(), slot);
        const std::string old = SlotBits(slot);
        const bool wasStored = SlotStored[slot];
        // The drag changes the pose, so storing writes something new into the slot.
        Drag(ClearPart(), 20);
        StoreSlot(slot);
        const std::string stored = SlotBits(slot);
        ASSERT_NE(stored, old) << slot;
        EXPECT_TRUE(SlotStored[slot]);
        // The step names its slot: slot 3 gives "元に戻す: 保存 3".
        EXPECT_EQ(Action(IDM_UNDO)->text(), U("元に戻す: 保存 %1").arg(slot));

        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(SlotBits(slot), old) << slot;
        // For the empty slot, undo marks it as not stored again.
        EXPECT_EQ(SlotStored[slot], wasStored) << slot;
        EXPECT_EQ(Action(IDM_REDO)->text(), U("やり直し: 保存 %1").arg(slot));
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(SlotBits(slot), stored) << slot;
        EXPECT_TRUE(SlotStored[slot]);
    }
    // Page Down stops at the first slot.
    GoToSlot(0);
    // At slot 0, Page Down leaves No at 0.
    Key(Qt::Key_PageDown);
    EXPECT_EQ(No, 0);
}

TEST_F(Editing, TheTitleMarksChangesUntilTheyAreSavedOrUndoneToTheSavedState) {
    // The title without and with the mark of unsaved changes.
    const QString clean = QStringLiteral("Kavelin ver1.17 - demo.mod");
    const QString marked = clean + QStringLiteral(" *");
    EXPECT_EQ(Title(), clean);
    struct Case {
        std::function<void()> act;
        const char* what;
        // A reference to `clean` or `marked`, both outliving the table.
        const QString& title;
    };
    // The saved state lies between the two edits: undoing or redoing onto it clears the mark, and
    // going past it in either direction brings the mark back.
    const Case cases[] = {
        {[&] { Click(PosePage(), IDC_HALF_TURN); }, "an edit", marked},
        {[&] { Key(Qt::Key_S, Qt::ControlModifier); }, "a save", clean},
        {[&] { Click(PosePage(), IDC_HALF_TURN); }, "another edit", marked},
        {[&] { Key(Qt::Key_Z, Qt::ControlModifier); }, "an undo to the saved state", clean},
        {[&] { Key(Qt::Key_Z, Qt::ControlModifier); }, "an undo past it", marked},
        {[&] { Key(Qt::Key_Y, Qt::ControlModifier); }, "a redo to it", clean},
        {[&] { Key(Qt::Key_Y, Qt::ControlModifier); }, "a redo past it", marked},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(Title(), c.title) << "after " << c.what;
    }
}

TEST_F(Editing, CtrlSWritesTheOpenFileWithoutAnyDialog) {
    const QByteArray opened = ReadAll(Demo());
    // The store changes the document; messages are cleared so only what Ctrl+S shows is counted.
    StoreSlot(3);
    prompter.shown.clear();
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(prompter.files.empty());
    EXPECT_TRUE(prompter.shown.empty()) << prompter.Texts().join(QLatin1Char('|')).toStdString();
    const QByteArray written = ReadAll(Demo());
    EXPECT_NE(written, opened);
    // The file now holds exactly what ModEncode gives for the character as it stands.
    EXPECT_EQ(written, QByteArray::fromStdString(ModEncode(&Cha, Cha.pTop)));
    // QDir::Files lists files only, hidden ones included, so the top of root_ must hold just the
    // three sample files.
    EXPECT_EQ(
        QDir(root_).entryList(QDir::Files | QDir::Hidden),
        (QStringList{QStringLiteral("demo.mod"), QStringLiteral("demo.prt"), QStringLiteral("demo.txt")}))
        << "nothing else written";
}

TEST_F(Editing, ARecentFileReopensFromTheFileMenu) {
    // With settings of its own, the opened demo is the only recent file.
    EXPECT_EQ(RecentFiles(), QStringList{Demo()});
    // Save As is answered with other.mod, which becomes the title and the newest recent file.
    prompter.fileAnswers = {Path(QStringLiteral("other.mod"))};
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Title(), QStringLiteral("Kavelin ver1.17 - other.mod"));
    EXPECT_EQ(RecentFiles(), (QStringList{Path(QStringLiteral("other.mod")), Demo()}));
    // Recent entries are numbered with a mnemonic, newest first; a third entry stays hidden.
    EXPECT_EQ(Action(IDM_RECENT_FIRST)->text(), QStringLiteral("&1 other.mod"));
    EXPECT_EQ(Action(IDM_RECENT_FIRST + 1)->text(), QStringLiteral("&2 demo.mod"));
    EXPECT_TRUE(Action(IDM_RECENT_FIRST + 1)->isVisible());
    EXPECT_FALSE(Action(IDM_RECENT_FIRST + 2)->isVisible());

    // The store and the drag leave changes unsaved, so reopening asks first.
    StoreSlot(4);
    Drag(ClearPart(), 20);
    prompter.shown.clear();
    // Answered No: don't save.
    prompter.answers = {IDNO};
    ChooseFromMenu(IDM_RECENT_FIRST + 1);
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_EQ(prompter.shown[0].text, U("other.mod への変更が保存されていません。\n保存しますか？"));
    EXPECT_EQ(prompter.shown[0].buttons, MB_SAVECHANGES);
    EXPECT_EQ(Title(), QStringLiteral("Kavelin ver1.17 - demo.mod"));
    // The reopened demo moves to the front of the recent files.
    EXPECT_EQ(RecentFiles(), (QStringList{Demo(), Path(QStringLiteral("other.mod"))}));
    EXPECT_FALSE(Action(IDM_UNDO)->isEnabled()) << "a fresh history";
    EXPECT_EQ(QByteArray::fromStdString(ModEncode(&Cha, Cha.pTop)), ReadAll(Demo()));
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop))
        EXPECT_EQ(std::memcmp(&p->vOffset, &p->vHome, sizeof p->vHome), 0) << PartText(p).toStdString();
    ExpectSelectedEverywhere(Cha.pTop, "the reopen");
}

// ---------------------------------------------------------------- the document replaced mid-gesture

// Ctrl+N, Ctrl+O, a recent file and a dropped file, each in the middle of a
// kind of drag in the view: the drag ends with the document it was made on,
// as one undo step of it (so the question about unsaved changes counts it,
// and a cancel keeps it to undo), and the button still held moves nothing
// of the new document; undo and redo after the change reach nothing of the
// old one.
TEST_F(Editing, ReplacingTheDocumentMidDragEndsTheDragWithTheOldDocument) {
    enum How { kNew, kOpen, kRecent, kDrop };
    struct Case {
        const char* part;
        int mode;
        int32_t kind;  // the gizmo taken, or none: the marker itself (a plain drag, or IK)
        int handle;
        How how;
        int answer;  // to the question about the drag's unsaved change
        const char* step;
    } cases[] = {
        {"右腕", IDC_ROTATE_MODE, kGizmoNone, -1, kNew, IDNO, "回転 "},
        {"右腕", IDC_ROTATE_MODE, kGizmoRings, 2, kOpen, IDNO, "回転 "},
        {"右腕", IDC_MOVE_MODE, kGizmoArrows, 0, kRecent, IDNO, "移動 "},
        {"右手", IDC_REACH_MODE, kGizmoNone, -1, kDrop, IDNO, "IK "},
        {"右腕", IDC_MOVE_MODE, kGizmoNone, -1, kNew, IDCANCEL, "移動 "},
        {"右腕", IDC_ROTATE_MODE, kGizmoRings, 3, kDrop, IDCANCEL, "回転 "},
    };
    for (const Case& c : cases) {
        // The trace names the step, the way of replacing and the answer.
        SCOPED_TRACE(::testing::Message() << c.step << c.how << " answer " << c.answer);
        MOTIONOBJ* part = Named(c.part);
        ASSERT_NE(part, nullptr);
        Pick(part);
        Click(PosePage(), c.mode);
        Frames(2);  // the follow camera settles on the part
        const QPoint at = c.kind == kGizmoNone ? Marker(part) : OnHandle(c.kind, c.handle);
        ASSERT_GE(at.x(), 0) << "no free place on the handle";
        const std::vector<PoseBits> before = Poses();
        QCursor::setPos(g_view->mapToGlobal(at));
        QTest::mousePress(g_view, Qt::LeftButton, {}, at);
        ASSERT_EQ(pGet, part);
        // The scripted mouse is held as well, so polled drags move along with the cursor moves.
        mouse.Hold(6);
        for (int i = 1; i <= 3; ++i) {
            QCursor::setPos(g_view->mapToGlobal(at + QPoint(5 * i, -4 * i)));
            Frames(1);
        }
        ASSERT_FALSE(Poses() == before) << "the drag moved nothing";

        prompter.shown.clear();
        // The question must name demo.mod, counting the drag's change as unsaved.
        prompter.answers = {c.answer};
        switch (c.how) {
            case kNew:
                Key(Qt::Key_N, Qt::ControlModifier);
                break;
            case kOpen:
                // Ctrl+O's file dialog is answered with the demo.
                prompter.fileAnswers = {Demo()};
                Key(Qt::Key_O, Qt::ControlModifier);
                break;
            case kRecent:
                // The recent file used is the demo, first in the list.
                ASSERT_EQ(RecentFiles().value(0), Demo());
                Action(IDM_RECENT_FIRST)->trigger();
                Frames(1);
                break;
            case kDrop: {
                // The drop is sent to the window as a drag enter, which must be accepted, then a
                // drop.
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(Demo())});
                const QPoint middle = g_view->geometry().center();
                QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(window, &enter);
                ASSERT_TRUE(enter.isAccepted());
                QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(window, &drop);
                Frames(1);
                break;
            }
        }
        // An empty string stands in when nothing was shown, so the failure says no question was
        // asked.
        EXPECT_EQ(prompter.shown.empty() ? QString() : prompter.shown[0].text,
                  U("demo.mod への変更が保存されていません。\n保存しますか？"))
            << "no question about the drag's change";
        // Cleared, so no later dialog gets the demo as its answer.
        prompter.fileAnswers.clear();

        // The button is still held and the cursor goes on moving.
        const std::vector<PoseBits> replaced = Poses();
        for (int i = 4; i <= 6; ++i) {
            QCursor::setPos(g_view->mapToGlobal(at + QPoint(5 * i, -4 * i)));
            Frames(1);
        }
        mouse.Release();
        QTest::mouseRelease(g_view, Qt::LeftButton, {}, at + QPoint(30, -24));
        Frames(1);
        EXPECT_TRUE(Poses() == replaced) << "the rest of the drag moved parts";
        // On Cancel the document stays, and its drag is one step that restores the pose.
        if (c.answer == IDCANCEL) {
            // The document stays, its drag one step that puts the pose back.
            EXPECT_FALSE(replaced == before);
            EXPECT_EQ(Action(IDM_UNDO)->text(), U("元に戻す: ") + U(c.step) + PartText(part));
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_TRUE(Poses() == before);
            EXPECT_FALSE(Action(IDM_UNDO)->isEnabled()) << "one step a drag";
            continue;
        }
        // After No the new document's history is empty, so Ctrl+Z and Ctrl+Y change nothing.
        EXPECT_FALSE(Action(IDM_UNDO)->isEnabled()) << "a step outlived its document";
        Key(Qt::Key_Z, Qt::ControlModifier);
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_TRUE(Poses() == replaced);
        EXPECT_FALSE(Title().endsWith(QLatin1Char('*'))) << Title().toStdString();
        // New leaves a root without children; the demo is opened again with no answers queued, so
        // the next case has 18 parts.
        if (c.how == kNew) {
            EXPECT_EQ(Cha.pTop->pChild, nullptr);
            prompter.answers.clear();
            OpenPathCommand(Demo());
            Frames(1);
        }
        ASSERT_EQ(CountParts(Cha.pTop), 18);
    }
    Click(PosePage(), IDC_ROTATE_MODE);
}

// A range dragged on the timeline when Ctrl+N comes: the release sets no
// range of the old document's slots on the new one.
TEST_F(Editing, ARangeDragOnTheTimelineEndsWithItsDocument) {
    HWND timeline = window->Timeline();
    // The middles of slots 3 and 9 on the timeline.
    const QPoint a = TimelineSlotRect(timeline, 3).center(), b = TimelineSlotRect(timeline, 9).center();
    QTest::mousePress(timeline, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(timeline, b);
    Frames(1);
    // Ctrl+N while the button is still held after the move.
    Key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(Cha.pTop->pChild, nullptr);
    int from = 0, to = 0;
    bool common = false;
    // The range shown after New must not already be 3..9, or the check after the release would
    // prove nothing.
    ShownPlayRange(&from, &to, &common);
    ASSERT_FALSE(from == 3 && to == 9);
    QTest::mouseRelease(timeline, Qt::LeftButton, Qt::NoModifier, b);
    Frames(1);
    int fromAfter = 0, toAfter = 0;
    ShownPlayRange(&fromAfter, &toAfter, &common);
    // The release leaves the range as New left it and keeps slot 0.
    EXPECT_EQ(fromAfter, from);
    EXPECT_EQ(toAfter, to);
    EXPECT_EQ(No, 0) << "the release chose a slot";
}

// The three answers to the question about unsaved changes when the window closes.
class CloseWithChanges : public Editing, public ::testing::WithParamInterface<int> {};

// The parameter answers the unsaved-changes question that Ctrl+Q must ask exactly once.
TEST_P(CloseWithChanges, SaveSavesAndClosesDontSaveClosesCancelStays) {
    const QByteArray opened = ReadAll(Demo());
    StoreSlot(2);
    // The bytes a save of the edited document would write.
    const QByteArray edited = QByteArray::fromStdString(ModEncode(&Cha, Cha.pTop));
    prompter.shown.clear();
    prompter.answers = {GetParam()};
    Key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(prompter.shown.size(), 1u) << prompter.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompter.shown[0].text, U("demo.mod への変更が保存されていません。\n保存しますか？"));
    EXPECT_EQ(prompter.shown[0].caption, U("確認"));
    EXPECT_EQ(prompter.shown[0].buttons, MB_SAVECHANGES);
    // No file dialog: saving writes the open file.
    EXPECT_TRUE(prompter.files.empty());
    switch (GetParam()) {
        case IDYES:
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(QuitRequested());
            EXPECT_EQ(ReadAll(Demo()), edited);
            break;
        case IDNO:
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(QuitRequested());
            EXPECT_EQ(ReadAll(Demo()), opened);
            break;
        default:
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(Title().endsWith(QStringLiteral(" *")));
            EXPECT_EQ(ReadAll(Demo()), opened);
            break;
    }
}

// Names the instances Save, DontSave and Cancel.
INSTANTIATE_TEST_SUITE_P(Answers, CloseWithChanges, ::testing::Values(IDYES, IDNO, IDCANCEL),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return i.param == IDYES ? "Save" : i.param == IDNO ? "DontSave" : "Cancel";
                         });

TEST_F(Editing, ClosingWithChangesUndoneOnlyAsksWhetherToQuit) {
    StoreSlot(2);
    Key(Qt::Key_Z, Qt::ControlModifier);
    prompter.shown.clear();
    // With the change undone the document is back at its saved state, so only the quit question
    // comes.
    Key(Qt::Key_Q, Qt::ControlModifier);  // answered No
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, U("終了しますか？"));
    EXPECT_EQ(prompter.shown[0].buttons, MB_YESNO);
    EXPECT_TRUE(window->isVisible());
}

// The parts a delete took out of the tree live on in the history; quitting
// lets go of them with the rest.
TEST_F(Editing, QuittingAfterADeleteLeavesNoMeshBehind) {
    // Deletes a part, quits without saving, then shuts down here so the count of live objects can
    // be checked after ShutDown.
    ShowPage(kTreePage);
    prompter.Yes();
    Menu(Named("右肩"), IDM_DELETE_PART);
    ASSERT_EQ(Named("右肩"), nullptr);
    prompter.answers = {IDNO};
    Key(Qt::Key_Q, Qt::ControlModifier);
    ASSERT_FALSE(window->isVisible());
    // The real font goes back before ShutDown, as TearDown does.
    lpFont = font_;
    GameEnd(&Cha);
    ShutDown();
    EXPECT_EQ(KavUnknown::Live(), live_) << "meshes, textures or markers left behind";
}

// ---------------------------------------------------------------- one selection

TEST_F(Editing, EveryViewShowsTheSameSelectionAfterEveryOperation) {
    // Set inside the act lambdas and read by the selected lambdas, both capturing by reference.
    MOTIONOBJ *picked = nullptr, *added = nullptr;
    struct Case {
        const char* operation;
        std::function<void()> act;
        std::function<MOTIONOBJ*()> selected;
    };
    // The cases run in order, each from the state the one before it left; `selected` is called
    // after `act`, so Named finds parts as they stand by then.
    const Case cases[] = {
        {"picking in the view",
         [&] {
             // A clear part other than the one selected, so the pick is a change.
             picked = ClearPart(pGet);
             Pick(picked);
         },
         [&] { return picked; }},
        {"choosing in the pose page's list", [&] { ChooseInList(PosePage(), Named("右手")); },
         [] { return Named("右手"); }},
        {"choosing in the part tree page's list",
         [&] {
             ShowPage(kTreePage);
             ChooseInList(TreePage(), Named("左足"));
         },
         [] { return Named("左足"); }},
        {"clicking a tree item", [&] { ClickItem(Named("顔")); }, [] { return Named("顔"); }},
        {"choosing 選択 in the tree's menu", [&] { Menu(Named("下半身"), IDM_SELECT); },
         [] { return Named("下半身"); }},
        {"a tree menu dismissed", [&] { Menu(Named("右腕"), 0); }, [] { return Named("下半身"); }},
        {"an add cancelled in the name dialog",
         [&] {
             // The name answer "<cancel>" cancels the add, so the selection stays where the menu
             // before left it.
             prompter.names = {QStringLiteral("<cancel>")};
             Menu(Named("左腕"), IDM_ADD_PART);
         },
         [] { return Named("下半身"); }},
        {"play and stop with the keys",
         [&] {
             ShowPage(kPosePage);
             // Playing the range 0..2 with the keys ends with the root selected.
             SetRange(PosePage(), 0, 2);
             ShowPage(kTreePage);
             Key(Qt::Key_Space);
             Frames(3);
             EXPECT_EQ(Cha.Playing, 1);
             Key(Qt::Key_Space);
         },
         [] { return Cha.pTop; }},
        {"picking again",
         [&] {
             picked = ClearPart(pGet);
             Pick(picked);
         },
         [&] { return picked; }},
        {"play and stop with the buttons",
         [&] {
             ShowPage(kPosePage);
             prompter.Yes();
             Click(PosePage(), IDC_PLAY);
             Frames(3);
             EXPECT_EQ(Cha.Playing, 1);
             Click(PosePage(), IDC_STOP);
             EXPECT_EQ(Cha.Playing, 0);
         },
         [] { return Cha.pTop; }},
        {"add",
         [&] {
             ShowPage(kTreePage);
             // The add is answered with a name and a mesh from the copied samples; the new part is
             // selected.
             prompter.names = {QStringLiteral("Hat")};
             prompter.fileAnswers = {Path(QStringLiteral("parts/face.x"))};
             Menu(Named("顔"), IDM_ADD_PART);
             added = Named("Hat");
         },
         [&] { return added; }},
        {"rename",
         [&] {
             Menu(Named("右手"), IDM_RENAME);
             QLineEdit* edit = Editor();
             ASSERT_NE(edit, nullptr);
             // The label's text is replaced by typing, and Return commits the rename.
             edit->selectAll();
             QTest::keyClicks(edit, QStringLiteral("Glove"));
             QTest::keyClick(edit, Qt::Key_Return);
             Frames(1);
             ASSERT_NE(Named("Glove"), nullptr);
         },
         [] { return Named("Glove"); }},
        {"rename cancelled with Escape",
         [&] {
             Menu(Named("左手"), IDM_RENAME);
             QLineEdit* edit = Editor();
             ASSERT_NE(edit, nullptr);
             // Escape drops the typed name; the part keeps its old one.
             QTest::keyClicks(edit, QStringLiteral("Mitten"));
             QTest::keyClick(edit, Qt::Key_Escape);
             Frames(1);
             EXPECT_EQ(Named("Mitten"), nullptr);
         },
         [] { return Named("左手"); }},
        {"delete",
         [&] {
             prompter.Yes();
             // The delete of 右足 leaves 右太もも selected, and the undos and redo after it keep that
             // selection.
             Menu(Named("右足"), IDM_DELETE_PART);
         },
         [] { return Named("右太もも"); }},
        {"undo of the delete", [&] { Key(Qt::Key_Z, Qt::ControlModifier); },
         [] { return Named("右太もも"); }},
        {"undo of the rename", [&] { Key(Qt::Key_Z, Qt::ControlModifier); },
         [] { return Named("右太もも"); }},
        {"undo of the add", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, [] { return Named("右太もも"); }},
        {"redo of the add", [&] { Key(Qt::Key_Y, Qt::ControlModifier); }, [] { return Named("右太もも"); }},
        {"load",
         [&] {
             // Loading the demo without saving ends with the root selected.
             prompter.answers = {IDNO};
             prompter.fileAnswers = {Demo()};
             Key(Qt::Key_O, Qt::ControlModifier);
         },
         [] { return Cha.pTop; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        c.act();
        MOTIONOBJ* part = c.selected();
        ASSERT_NE(part, nullptr);
        ExpectSelectedEverywhere(part, c.operation);
    }
    // Every menu of the tree offered 選択 first.
    for (const std::vector<MenuEntry>& m : prompter.menus) EXPECT_EQ(m.at(0).text, U("選択"));
}

// ---------------------------------------------------------------- the editor's conventions

TEST_F(Editing, SpacePlaysTheRangeOfThePageInFrontAndStopsIt) {
    // The pose page plays 1..3 and the animation page 4..6; the tree page plays the pose page's
    // range.
    SetRange(PosePage(), 1, 3);
    ShowPage(kAnimePage);
    SetRange(AnimePage(), 4, 6);
    struct Case {
        int page;
        int from, to, mode;
    };
    for (const Case& c : {Case{kPosePage, 1, 3, 2}, Case{kTreePage, 1, 3, 2}, Case{kAnimePage, 4, 6, 3}}) {
        ShowPage(c.page);
        prompter.shown.clear();
        Key(Qt::Key_Space);
        EXPECT_TRUE(prompter.shown.empty()) << "no question";
        // Btflg is 2 for the pose and tree pages and 3 for the animation page while playing, and 0
        // after the stop.
        EXPECT_EQ(Btflg, c.mode) << c.page;
        Frames(3);
        EXPECT_EQ(Cha.Playing, 1) << c.page;
        EXPECT_EQ(Cha.StartNo, c.from) << c.page;
        EXPECT_EQ(Cha.EndNo, c.to) << c.page;
        Key(Qt::Key_Space);
        EXPECT_EQ(Cha.Playing, 0) << c.page;
        EXPECT_EQ(Btflg, 0) << c.page;
    }
}

TEST_F(Editing, SpaceOnTheFreshlyOpenedDemoPlaysItsDanceFromEitherPage) {
    struct Case {
        int page, mode;
    };
    for (const Case& c : {Case{kPosePage, 2}, Case{kAnimePage, 3}}) {
        ShowPage(c.page);
        // On opening, both pages' play ranges read 0 to 7.
        EXPECT_EQ(GetDlgItemInt(g_hwnd_Dlg[c.page], IDC_PLAY_FROM, 3), 0) << c.page;
        EXPECT_EQ(GetDlgItemInt(g_hwnd_Dlg[c.page], IDC_PLAY_TO, 3), 7) << c.page;
        prompter.shown.clear();
        Key(Qt::Key_Space);
        EXPECT_TRUE(prompter.shown.empty()) << "no message";
        EXPECT_EQ(Btflg, c.mode) << c.page;
        Frames(3);
        EXPECT_EQ(Cha.Playing, 1) << c.page;
        EXPECT_EQ(Cha.StartNo, 0) << c.page;
        EXPECT_EQ(Cha.EndNo, 7) << c.page;
        Key(Qt::Key_Space);
        EXPECT_EQ(Cha.Playing, 0) << c.page;
    }
    // A new character keeps the ranges as they are.
    ChooseFromMenu(IDM_NEW);
    ASSERT_EQ(CountParts(Cha.pTop), 1);
    for (int page : {kPosePage, kAnimePage}) {
        EXPECT_EQ(GetDlgItemInt(g_hwnd_Dlg[page], IDC_PLAY_FROM, 3), 0) << page;
        EXPECT_EQ(GetDlgItemInt(g_hwnd_Dlg[page], IDC_PLAY_TO, 3), 7) << page;
    }
}

TEST_F(Editing, UndoWhilePlayingStopsThePlaybackFirst) {
    MOTIONOBJ* part = ClearPart();
    const D3DXMATRIX before = part->mRot;
    // The drag changes the part's rotation; then 0..2 plays.
    Drag(part, 15);
    SetRange(PosePage(), 0, 2);
    Key(Qt::Key_Space);
    Frames(3);
    ASSERT_EQ(Cha.Playing, 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Z stops playback before undoing, and the frames after it must not overwrite the undone
    // rotation.
    EXPECT_EQ(Cha.Playing, 0);
    EXPECT_EQ(Btflg, 0);
    Frames(3);
    EXPECT_EQ(std::memcmp(&part->mRot, &before, sizeof before), 0) << "no playback overwrote the undone pose";
}

TEST_F(Editing, AChoreographyDroppedOnTheWindowOpens) {
    // The copy sits in a subfolder with an upper-case extension; demo.txt is refused at the drag
    // enter and Dance.MOD accepted.
    QDir().mkpath(Path(QStringLiteral("drop")));
    ASSERT_TRUE(QFile::copy(Demo(), Path(QStringLiteral("drop/Dance.MOD"))));
    StoreSlot(5);
    struct Case {
        const char* file;
        bool taken;
    };
    for (const Case& c : {Case{"demo.txt", false}, Case{"drop/Dance.MOD", true}}) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(Path(U(c.file)))});
        const QPoint at = g_view->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken) << c.file;
        if (!c.taken) continue;
        // No answers the question about the change StoreSlot(5) left unsaved.
        prompter.answers = {IDNO};
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        Frames(1);
    }
    // The last message reports the load by file name, and the new file heads the recent files with
    // a fresh history.
    EXPECT_EQ(prompter.shown.back().text, U("Dance.MODをよみこみました"));
    EXPECT_EQ(Title(), QStringLiteral("Kavelin ver1.17 - Dance.MOD"));
    EXPECT_EQ(RecentFiles().value(0), Path(QStringLiteral("drop/Dance.MOD")));
    EXPECT_FALSE(Action(IDM_UNDO)->isEnabled());
}

TEST_F(Editing, OpeningThroughThePanelsShowsTheFigureAtItsInitialPlacement) {
    // A move drag and a rotate drag leave the figure out of place.
    Click(PosePage(), IDC_MOVE_MODE);
    Drag(ClearPart(), 30);
    Click(PosePage(), IDC_ROTATE_MODE);
    Drag(ClearPart(), 30);
    prompter.shown.clear();
    // No to saving, then Yes to loading; three messages in all.
    prompter.answers = {IDNO, IDYES};
    prompter.fileAnswers = {Demo()};
    Click(PosePage(), IDC_FILE_LOAD);
    ASSERT_EQ(prompter.Texts().size(), 3) << prompter.Texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompter.Texts()[1], U("ファイルを読み込みますか？"));
    EXPECT_EQ(prompter.Texts()[2], U("demo.modをよみこみました"));
    // After loading, every part stands at its home offset with an identity rotation.
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) {
        EXPECT_EQ(std::memcmp(&p->vOffset, &p->vHome, sizeof p->vHome), 0) << PartText(p).toStdString();
        EXPECT_EQ(std::memcmp(&p->mRot, &kIdentityMatrix, sizeof p->mRot), 0) << PartText(p).toStdString();
    }
    EXPECT_FALSE(Action(IDM_UNDO)->isEnabled());
    EXPECT_EQ(Title(), QStringLiteral("Kavelin ver1.17 - demo.mod"));
}

TEST_F(Editing, ChoreographyDialogsOpenAtTheOpenFileNeverWhereTheLastMeshWasChosen) {
    ShowPage(kTreePage);
    prompter.names = {QStringLiteral("Hat")};
    prompter.fileAnswers = {Path(QStringLiteral("parts/face.x"))};
    // Adding a part chooses a mesh in parts/, one file dialog.
    Menu(Named("顔"), IDM_ADD_PART);
    ASSERT_NE(Named("Hat"), nullptr);
    ASSERT_EQ(prompter.files.size(), 1u);
    struct Case {
        const char* command;
        std::vector<int> answers;  // to the questions before the dialog
        std::function<void()> act;
    };
    const Case cases[] = {
        {"開く", {IDNO}, [&] { Key(Qt::Key_O, Qt::ControlModifier); }},
        {"名前を付けて保存", {}, [&] { Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"ファイル保存",
         {IDYES},
         [&] {
             ShowPage(kPosePage);
             Click(PosePage(), IDC_FILE_SAVE);
         }},
        {"ファイル読込", {IDNO, IDYES}, [&] { Click(PosePage(), IDC_FILE_LOAD); }},
        {"ファイル読込 of the animation page",
         {IDNO, IDYES},
         [&] {
             ShowPage(kAnimePage);
             Click(AnimePage(), IDC_FILE_LOAD);
         }},
    };
    // Each command's file dialog must start in root_ with the demo chosen, not in parts/; every
    // dialog is cancelled, and the queued answers must be used up exactly.
    for (const Case& c : cases) {
        prompter.files.clear();
        prompter.fileAnswers.clear();  // every dialog cancelled
        prompter.answers = c.answers;
        c.act();
        ASSERT_EQ(prompter.files.size(), 1u) << c.command;
        EXPECT_EQ(prompter.files[0].startDir, root_) << c.command;
        EXPECT_EQ(prompter.files[0].startFile, Demo()) << c.command;
        EXPECT_TRUE(prompter.answers.empty()) << c.command;
    }
    EXPECT_NE(Named("Hat"), nullptr) << "nothing was opened";
}

// ---------------------------------------------------------------- a resized window

// ---------------------------------------------------------------- picking in the view

// A press and release in the view at `at`, the mouse standing still.
void ClickView(QPoint at) {
    // The cursor goes to the point too, and the mouse doesn't move between press and release.
    QCursor::setPos(g_view->mapToGlobal(at));
    QTest::mousePress(g_view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(g_view, Qt::LeftButton, {}, at);
}

// Whether `at` lies 12 pixels or more from every marker.
bool AwayFromMarkers(QPoint at, const std::vector<QPoint>& markers) {
    // Any marker closer than 12 pixels makes the point too near.
    for (const QPoint& m : markers)
        if (QLineF(m, at).length() < 12.0) return false;
    return true;
}

TEST_F(Editing, AClickOnEachPartsSurfaceAwayFromItsMarkerPicksIt) {
    // The camera close on the upper body, which stays selected for every
    // picture; no text over the parts.
    MOTIONOBJ* const centre = Named("上半身");
    ASSERT_NE(centre, nullptr);
    // STRflg = 0 leaves the texts off, so they cover nothing; Mz = -6 against the reset value of
    // -10.
    STRflg = 0, Mz = -6;
    // The follow camera aims where the last frame's selection stood: two
    // frames with the centre selected put it back on the centre.
    auto Settle = [&] {
        pGet = centre;
        Drawn();
        Drawn();
    };
    std::vector<MOTIONOBJ*> left;
    // The root's children with a mesh; the demo has 17.
    for (MOTIONOBJ* p = Cha.pTop->pChild; p; p = NextInWalk(p, Cha.pTop))
        if (p->Mesh.lpMesh) left.push_back(p);
    ASSERT_EQ(left.size(), 17u);
    // Seen from four sides, each part shows itself somewhere.
    for (float yaw : {135.0f, 315.0f, 45.0f, 225.0f}) {
        CameraY = yaw;
        Settle();
        std::vector<QPoint> markers;
        for (MOTIONOBJ* p = Cha.pTop->pChild; p; p = NextInWalk(p, Cha.pTop)) markers.push_back(Marker(p));
        // The picture with every mesh in place.
        const QImage all = g_view->grabFramebuffer();
        // Where a part is in front, the picture changes without its mesh.
        std::vector<std::pair<MOTIONOBJ*, QPoint>> clicks;
        for (MOTIONOBJ* p : left) {
            // The part's mesh is swapped out for an empty XFILE while the view is grabbed, then
            // swapped back; pixels that differ are where this part is in front.
            XFILE none{};
            std::swap(p->Mesh, none);
            const QImage without = g_view->grabFramebuffer();
            std::swap(p->Mesh, none);
            // The whole 5 by 5 block around the point must differ, so a click there lands well
            // inside the part.
            auto shows = [&](QPoint at) {
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const QPoint q = at + QPoint(dx, dy);
                        if (!all.rect().contains(q) || all.pixel(q) == without.pixel(q)) return false;
                    }
                return true;
            };
            bool found = false;
            // Every second pixel, 4 pixels in from the edges; the first point that shows the part
            // and lies away from the markers is taken.
            for (int y = 4; y < all.height() - 4 && !found; y += 2)
                for (int x = 4; x < all.width() - 4 && !found; x += 2)
                    if (shows({x, y}) && AwayFromMarkers({x, y}, markers)) {
                        clicks.push_back({p, {x, y}});
                        found = true;
                    }
        }
        // Each click comes from the settled camera with the root selected, so a pick shows as a
        // change of pGet.
        for (const auto& [part, at] : clicks) {
            Settle();
            pGet = Cha.pTop;
            ClickView(at);
            EXPECT_EQ(pGet, part) << PartText(part).toStdString() << " at " << at.x() << "," << at.y();
            // A part leaves `left` after its click, so later sides only look for the parts still
            // missing.
            std::erase(left, part);
        }
    }
    for (MOTIONOBJ* p : left)
        ADD_FAILURE() << PartText(p).toStdString() << " never showed away from the markers";
}

TEST_F(Editing, EveryMarkerClickPicksAsBeforeAndEmptySpaceChangesNothing) {
    cflg = 1;
    for (float yaw : {135.0f, 45.0f}) {
        CameraY = yaw;
        Drawn();
        for (MOTIONOBJ* p = Cha.pTop->pChild; p; p = NextInWalk(p, Cha.pTop)) {
            const QPoint at = Marker(p);
            // What the markers alone make of a press there.
            pGet = Cha.pTop;
            // What the markers alone pick at the point; the click in the view must pick the same
            // part.
            SelectParts(Cha.pTop, Cha.pTop, at.x(), at.y());
            MOTIONOBJ* const before = pGet;
            ASSERT_NE(before, Cha.pTop);
            pGet = Cha.pTop;
            ClickView(at);
            EXPECT_EQ(pGet, before) << PartText(p).toStdString();
        }
    }
    // Far from the figure, where the picture of the parts alone shows only
    // the background: the selection stays.
    MOTIONOBJ* part = ClearPart();
    ASSERT_NE(part, nullptr);
    Pick(part);
    // The lines and texts are turned off for this picture only, so the corners show the bare
    // background.
    Lineflg = STRflg = 0;
    Drawn();
    const QImage picture = g_view->grabFramebuffer();
    Lineflg = STRflg = 1;
    for (const QPoint at : {QPoint(30, 30), QPoint(ViewWidth - 30, 30), QPoint(30, ViewHeight - 30),
                            QPoint(ViewWidth - 30, ViewHeight - 30)}) {
        // The mask drops the alpha byte; each corner must hold the background colour before it is
        // clicked.
        ASSERT_EQ(picture.pixel(at) & 0xFFFFFF, 0x646464u) << at.x() << "," << at.y();
        ClickView(at);
        Frames(1);
        ExpectSelectedEverywhere(part, "a click on empty space");
    }
}

TEST_F(Editing, AResizedWindowsViewFillsItsAreaAndPickingHitsTheMarker) {
    // Wider and taller than at start, then narrower.
    for (const QSize size : {QSize(1400, 900), QSize(900, 800)}) {
        window->resize(size);
        Frames(3);
        ASSERT_EQ(window->size(), size);
        const QWidget* client = window->centralWidget();
        // Below the view lie the pose values and the timeline; the panel takes 260 pixels on the
        // right.
        const int below = PoseValuesHeight(window->PoseValues()) + TimelineHeight(window->Timeline());
        const QRect area(0, 0, client->width() - 260, client->height() - below);
        EXPECT_EQ(g_view->geometry(), area) << size.width();
        EXPECT_EQ(window->Panel()->geometry().left(), area.right() + 1) << size.width();
        EXPECT_EQ(window->Timeline()->geometry().bottom(), client->height() - 1) << size.width();
        D3DVIEWPORT9 vp;
        lpD3DDevice->GetViewport(&vp);
        EXPECT_EQ(int(vp.Width), area.width());
        EXPECT_EQ(int(vp.Height), area.height());
        // Widened or narrowed from the start size's 4:3 as the view is.
        const float aspect = 4.0f / 3.0f * (float(area.width()) / float(area.height())) / (780.0f / 640.0f);
        EXPECT_NEAR(mProj._22 / mProj._11, aspect, 1e-4f) << size.width();

        const QImage img = g_view->grabFramebuffer();
        ASSERT_EQ(img.size(), area.size());
        // A pixel near the bottom-right corner must be background, so the picture fills the whole
        // view.
        EXPECT_EQ(img.pixel(img.width() - 3, img.height() - 3) & 0xFFFFFF, 0x646464u)
            << "the background fills";

        MOTIONOBJ* part = ClearPart(pGet);
        ASSERT_NE(part, nullptr);
        const QPoint at = Marker(part);
        // The marker's pixel differs from the background, so it is drawn where it projects in the
        // resized view.
        EXPECT_NE(img.pixel(at) & 0xFFFFFF, 0x646464u) << "the marker is drawn where it projects";
        Pick(part);
        ExpectSelectedEverywhere(part, "a pick in the resized view");
    }
}

}  // namespace
