// The timeline and the pose tools in the running editor on the demo: real
// clicks, drags, wheel turns and keys on the timeline, the view and the pose
// values row, the panel's buttons and the "編集" and "表示" menus, checked
// against the document, the status text the frame draws, the timeline's
// marks and the view's pictures.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "panels/pages.h"
#include "panels/pose_panel.h"
#include "platform/d3d/d3dx_font.h"
#include "platform/d3d/gl_view.h"
#include "platform/win/menu_resource.h"
#include "ui/pose_values.h"
#include "platform/os/sjis_bytes.h"
#include "ui/timeline.h"
#include "playback/anime.h"
#include "qt_app_environment.h"
#include "recorders.h"
#include "render/frame.h"
#include "render/view_state.h"

namespace {

KAV_QT_TEST_APPLICATION(true);

const char kDemo[] = KAV_SOURCE_DIR "/samples/demo.mod";
constexpr int kDanceSlots = 8;        // the demo's dance: slots 0 to 7
const QRgb kKeyMark = 0xFFE08010;     // the timeline's key mark fill
const QRgb kBackground = 0xFF646464;  // the view's grey at start

// CP932 names of the demo's parts.
const char kRightArm[] = "\x89\x45\x98\x72";            // 右腕
const char kFace[] = "\x8A\xE7";                        // 顔
const char kRightHand[] = "\x89\x45\x8E\xE8";           // 右手
const char kLeftHand[] = "\x8D\xB6\x8E\xE8";            // 左手
const char kRightSpare[] = "\x89\x45\x97\x5C\x94\xF5";  // 右予備
const char kLeftSpare[] = "\x8D\xB6\x97\x5C\x94\xF5";   // 左予備
const char kLeftShoulder[] = "\x8D\xB6\x8C\xA8";        // 左肩

// The status text's font with a record of every text the frame draws.
class RecordingFont final : public ID3DXFont {
public:
    explicit RecordingFont(ID3DXFont* font) : font_(font) {}
    DWORD Release() override { return 0; }
    int DrawTextA(void* sprite, const char* text, int count, const RECT* rect, DWORD format,
                  D3DCOLOR color) override {
        texts.emplace_back(text, count < 0 ? std::strlen(text) : size_t(count));
        return font_->DrawTextA(sprite, text, count, rect, format, color);
    }
    HRESULT OnLostDevice() override { return font_->OnLostDevice(); }
    HRESULT OnResetDevice() override { return font_->OnResetDevice(); }
    std::vector<std::string> texts;

private:
    ID3DXFont* font_;
};

// Answers the file dialogs too, from a list of paths.
class Prompter final : public ScriptedPrompter {
public:
    std::deque<QString> files;
    FileAnswer AskFile(const FileQuestion&) override {
        FileAnswer a;
        if (files.empty()) return a;
        a.path = files.front();
        files.pop_front();
        a.accepted = true;
        return a;
    }
};

// Every part's pose: the current one (what the view shows) or one slot's.
struct Poses {
    std::vector<D3DXMATRIX> rot;
    std::vector<D3DXVECTOR3> offset;
    bool operator==(const Poses& o) const {
        return rot.size() == o.rot.size() && offset.size() == o.offset.size() &&
               std::memcmp(rot.data(), o.rot.data(), rot.size() * sizeof rot[0]) == 0 &&
               std::memcmp(offset.data(), o.offset.data(), offset.size() * sizeof offset[0]) == 0;
    }
};

Poses PosesAt(int slot) {
    Poses p;
    for (MOTIONOBJ* m = Cha.pTop; m; m = NextInWalk(m, Cha.pTop)) {
        p.rot.push_back(slot < 0 ? m->mRot : m->mSlotRot[slot]);
        p.offset.push_back(slot < 0 ? m->vOffset : m->vSlotOffset[slot]);
    }
    return p;
}
Poses ViewPoses() { return PosesAt(-1); }

MOTIONOBJ* Part(const char* name) {
    for (MOTIONOBJ* m = Cha.pTop; m; m = NextInWalk(m, Cha.pTop))
        if (std::strcmp(m->Name, name) == 0) return m;
    return nullptr;
}

std::string Sjis(const char* utf8) {
    std::string out;
    Utf8ToCp932(utf8, &out);
    return out;
}

bool SameBits(const D3DXMATRIX& a, const D3DXMATRIX& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class TimelineTools : public ::testing::Test {
protected:
    void SetUp() override {
        // The recent files go to a folder of the test's own, not the user's settings.
        ASSERT_TRUE(settings_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
        ASSERT_TRUE(StartUp());
        OpenAtStart(kDemo);
        ASSERT_TRUE(prompter_.shown.empty()) << prompter_.shown[0].text.toStdString();
        ASSERT_EQ(CountParts(Cha.pTop), 18);
        QElapsedTimer waited;
        waited.start();
        while (!(g_hwnd->windowHandle() && g_hwnd->windowHandle()->isExposed()) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Shortcuts of the menu reach only the active window.
        g_hwnd->activateWindow();
        if (!QTest::qWaitForWindowActive(g_hwnd, 3000)) QApplication::setActiveWindow(g_hwnd);
        ASSERT_TRUE(g_hwnd->isActiveWindow());
        Frames(3);
    }

    void TearDown() override {
        GameEnd(&Cha);
        ShutDown();
    }

    static MainWindow* Main() { return static_cast<MainWindow*>(g_hwnd); }
    static HWND Timeline() { return Main()->Timeline(); }
    static HWND PosePage() { return g_hwnd_Dlg[kPosePage]; }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            RunFrame();
        }
    }
    static QImage ViewPicture() {
        Frames(2);
        return g_view->grabFramebuffer();
    }
    // The texts of the status text as the view draws them now, CP932.
    static std::vector<std::string> StatusTexts() {
        Frames(1);
        ID3DXFont* const font = lpFont;
        RecordingFont recording(font);
        lpFont = &recording;
        g_view->grabFramebuffer();
        lpFont = font;
        return recording.texts;
    }

    static QPoint Middle(int slot) { return TimelineSlotRect(Timeline(), slot).center(); }
    static void ClickSlot(int slot) {
        QTest::mouseClick(Timeline(), Qt::LeftButton, Qt::NoModifier, Middle(slot));
        Frames(1);
    }
    // Press, release, the second press that makes it a double-click, release.
    static void DoubleClickSlot(int slot) {
        QTest::mouseClick(Timeline(), Qt::LeftButton, Qt::NoModifier, Middle(slot));
        QTest::mouseDClick(Timeline(), Qt::LeftButton, Qt::NoModifier, Middle(slot));
        QTest::mouseRelease(Timeline(), Qt::LeftButton, Qt::NoModifier, Middle(slot));
        Frames(1);
    }
    static void DragSlots(int from, int to) {
        QTest::mousePress(Timeline(), Qt::LeftButton, Qt::NoModifier, Middle(from));
        QTest::mouseMove(Timeline(), Middle(to));
        QTest::mouseRelease(Timeline(), Qt::LeftButton, Qt::NoModifier, Middle(to));
        Frames(1);
    }
    static void Wheel(int angle, Qt::KeyboardModifiers mods) {
        const QPointF at(10, Middle(0).y());
        QWheelEvent e(at, Timeline()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(Timeline(), &e);
    }
    // A click into the view's corner, away from every marker: the window takes the keys.
    static void ClickView() {
        QTest::mouseClick(g_view, Qt::LeftButton, Qt::NoModifier, QPoint(8, g_view->height() - 8));
        Frames(1);
    }
    // A key as the user types it, to whatever has the focus.
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, mods);
        Frames(1);
    }
    static void Menu(int id) {
        QAction* a = MenuAction(Main()->menuBar(), id);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_TRUE(a->isEnabled()) << a->text().toStdString();
        a->trigger();
        Frames(1);
    }
    static void Press(int id) {
        auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(PosePage(), id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
        Frames(1);
    }
    // The pose page's part list, as the user picks an entry.
    static void ChoosePart(const char* name) {
        auto* list = qobject_cast<QComboBox*>(GetDlgItem(PosePage(), IDC_PART_LIST));
        ASSERT_NE(list, nullptr);
        const int i = list->findText(PartText(Part(name)));
        ASSERT_GE(i, 0);
        list->setCurrentIndex(i);
        emit list->activated(i);
        ASSERT_EQ(pGet, Part(name));
        Frames(1);
    }
    // Typed into box i (0..5) of the pose values row and confirmed with Enter.
    static void TypeValue(int i, const QString& text) {
        auto* box = qobject_cast<QDoubleSpinBox*>(PoseValueBox(Main()->PoseValues(), i));
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->findChild<QLineEdit*>(), Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        Frames(1);
    }
    static QString UndoText() { return MenuAction(Main()->menuBar(), IDM_UNDO)->text(); }

    // Whether the timeline's picture shows a key mark in the slot's cell (the
    // cell must be in view).
    static bool Marked(const QImage& picture, int slot) {
        const QRect cell = TimelineSlotRect(Timeline(), slot) & picture.rect();
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (picture.pixel(x, y) == kKeyMark) return true;
        return false;
    }
    static bool InView(int slot) {
        const QRect cell = TimelineSlotRect(Timeline(), slot);
        return cell.left() >= 0 && cell.right() < Timeline()->width();
    }
    static QImage TimelinePicture() {
        Frames(1);
        return Timeline()->grab().toImage();
    }

    QTemporaryDir settings_;
    Prompter prompter_;
};

TEST_F(TimelineTools, MarksExactlyTheDemosStoredSlots) {
    for (int n = 0; n < kSlotCount; ++n) EXPECT_EQ(SlotStored[n], n < kDanceSlots) << n;
    // Zoomed out as far as it goes, then scrolled to the end: every cell is in
    // view in one of the two pictures.
    for (int i = 0; i < 40; ++i) Wheel(-120, Qt::ControlModifier);
    std::vector<int> seen(kSlotCount, -1);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            for (int i = 0; i < 40; ++i) Wheel(-120, Qt::NoModifier);
        const QImage picture = TimelinePicture();
        for (int n = 0; n < kSlotCount; ++n)
            if (seen[n] < 0 && InView(n)) seen[n] = Marked(picture, n);
    }
    for (int n = 0; n < kSlotCount; ++n) EXPECT_EQ(seen[n], n < kDanceSlots ? 1 : 0) << "slot " << n;
}

TEST_F(TimelineTools, AClickOnASlotSetsTheSlotNumberAndTheStatusTextShowsIt) {
    for (int slot : {5, 13, 0}) {
        ClickSlot(slot);
        EXPECT_EQ(No, slot);
        EXPECT_EQ(GetDlgItemInt(PosePage(), IDC_SLOT, 3), slot);
        char line[32];
        std::snprintf(line, sizeof line, "[%3d],AnimeFrame[0.000]", slot);
        const std::string shown = Sjis("保存番号") + line;
        const std::vector<std::string> texts = StatusTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << "slot " << slot;
    }
    EXPECT_TRUE(prompter_.shown.empty());
}

TEST_F(TimelineTools, ADragSetsTheRangeThatPlayPlaysOnceToItsLastSlotsPose) {
    ClickSlot(5);
    DragSlots(2, 5);
    EXPECT_EQ(No, 5) << "a drag is not a click";
    EXPECT_EQ(Nost, 2);
    EXPECT_EQ(Noen, 5);
    EXPECT_EQ(GetDlgItemInt(PosePage(), IDC_PLAY_FROM, 3), 2);
    EXPECT_EQ(GetDlgItemInt(PosePage(), IDC_PLAY_TO, 3), 5);

    Press(IDC_PLAY_ONCE);
    EXPECT_EQ(Cha.Loop, 0);
    prompter_.answers = {IDYES};
    Press(IDC_PLAY);
    ASSERT_EQ(prompter_.shown.size(), 1u);
    EXPECT_EQ(prompter_.shown[0].text, QStringLiteral("2～5までを再生しますか？"));
    Frames(2);
    EXPECT_EQ(Cha.Playing, 1);
    EXPECT_GE(Cha.PlayNo, 2);
    for (int i = 0; i < 1000 && Cha.Playing == 1; ++i) Frames(1);
    EXPECT_EQ(Cha.Playing, 0) << "playing once did not stop";
    EXPECT_EQ(Cha.PlayNo, 5);
    EXPECT_TRUE(ViewPoses() == PosesAt(5)) << "the figure does not stand in slot 5's pose";

    // On screen: the picture of slot 5's pose read in, not that of slot 4.
    const QImage played = ViewPicture();
    DoubleClickSlot(4);
    EXPECT_TRUE(ViewPoses() == PosesAt(4));
    EXPECT_FALSE(ViewPicture() == played);
    DoubleClickSlot(5);
    EXPECT_EQ(No, 5);
    EXPECT_TRUE(ViewPicture() == played) << "the view after playing once is not slot 5's picture";
}

TEST_F(TimelineTools, CopyAndPasteKeysGoToTheTimelineWithTheFocusAndToTheViewOtherwise) {
    // The timeline with the focus: slots.
    const Poses view = ViewPoses();
    const Poses two = PosesAt(2);
    ClickSlot(2);
    ASSERT_EQ(QApplication::focusWidget(), Timeline());
    Key(Qt::Key_C, Qt::ControlModifier);
    ClickSlot(20);
    ASSERT_FALSE(SlotStored[20]);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(PosesAt(20) == two) << "slot 20 is not slot 2 bit for bit";
    EXPECT_TRUE(PosesAt(2) == two);
    EXPECT_TRUE(ViewPoses() == view) << "the paste reached the view";
    EXPECT_TRUE(SlotStored[20]);
    EXPECT_EQ(UndoText(), QStringLiteral("元に戻す: 貼り付け 20"));
    EXPECT_TRUE(Marked(TimelinePicture(), 20));

    // The window with the focus: the view's pose.
    DoubleClickSlot(6);
    const Poses six = PosesAt(6);
    ASSERT_TRUE(ViewPoses() == six);
    ClickView();
    ASSERT_NE(QApplication::focusWidget(), Timeline());
    Key(Qt::Key_C, Qt::ControlModifier);
    prompter_.answers = {IDYES};
    Press(IDC_CLEAR_ALL);
    ASSERT_FALSE(ViewPoses() == six);
    const Poses slotsBefore = PosesAt(No);
    ClickView();
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(ViewPoses() == six) << "the view did not take the copied pose";
    EXPECT_TRUE(PosesAt(No) == slotsBefore) << "the paste reached the slot";
    EXPECT_EQ(UndoText(), QStringLiteral("元に戻す: 貼り付け"));
}

TEST_F(TimelineTools, MirroredPasteOfTheRaisedRightArmRaisesTheLeft) {
    // The right arm raised high in slot 10, from the standing pose.
    DoubleClickSlot(0);
    ChoosePart(kRightArm);
    TypeValue(2, QStringLiteral("150"));
    ClickSlot(10);
    prompter_.answers = {IDYES};
    Press(IDC_SLOT_STORE);
    ASSERT_TRUE(SlotStored[10]);

    Menu(IDM_COPY_SLOT);
    ClickSlot(11);
    const size_t asked = prompter_.shown.size();
    Menu(IDM_PASTE_SLOT_MIRRORED);
    // Every part has its partner or stands in the middle: no notice.
    EXPECT_EQ(prompter_.shown.size(), asked);
    EXPECT_TRUE(SlotStored[11]);

    // Composed as the view draws them.
    const char* const hands[][2] = {{kRightHand, kLeftHand}, {kRightSpare, kLeftSpare}};
    DoubleClickSlot(10);
    D3DXVECTOR3 before[2][2];
    for (int h = 0; h < 2; ++h)
        for (int side = 0; side < 2; ++side) before[h][side] = Part(hands[h][side])->vWorldPos;
    ASSERT_GT(before[0][0].y, Part(kLeftShoulder)->vWorldPos.y) << "the right hand is not raised";
    DoubleClickSlot(11);
    for (int h = 0; h < 2; ++h)
        for (int side = 0; side < 2; ++side) {
            const D3DXVECTOR3 was = before[h][1 - side], now = Part(hands[h][side])->vWorldPos;
            EXPECT_NEAR(now.x, -was.x, 1e-5) << h << side;
            EXPECT_NEAR(now.y, was.y, 1e-5) << h << side;
            EXPECT_NEAR(now.z, was.z, 1e-5) << h << side;
        }
    EXPECT_GT(Part(kLeftHand)->vWorldPos.y, Part(kLeftShoulder)->vWorldPos.y)
        << "the left hand is not raised";
}

TEST_F(TimelineTools, AnAngleTypedIntoThePoseValuesTurnsThePartExactlySo) {
    const struct {
        int box;
        const char* typed;
        D3DXMATRIX* (*rotation)(D3DXMATRIX*, float);
        float degrees;
    } cases[] = {
        {1, "45", D3DXMatrixRotationY, 45.0f},
        {0, "-30", D3DXMatrixRotationX, -30.0f},
        {2, "12.5", D3DXMatrixRotationZ, 12.5f},
    };
    ChoosePart(kFace);
    MOTIONOBJ* face = pGet;
    ASSERT_TRUE(D3DXMatrixIsIdentity(&face->mRot));
    const D3DXVECTOR3 offset = face->vOffset;
    for (const auto& c : cases) {
        TypeValue(c.box, QString::fromLatin1(c.typed));
        D3DXMATRIX want;
        c.rotation(&want, c.degrees * kDegToRad);
        EXPECT_TRUE(SameBits(face->mRot, want)) << c.typed;
        EXPECT_EQ(face->vOffset, offset) << c.typed;
        EXPECT_EQ(UndoText(), QStringLiteral("元に戻す: 数値入力 顔"));
        // Back to no turn with Ctrl+Z, the window having the keys.
        ClickView();
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(D3DXMatrixIsIdentity(&face->mRot)) << c.typed;
        ASSERT_EQ(pGet, face);
    }
}

// A box keeps what is typed while it has the focus; once left, it shows the
// part's value again, even when the part changed meanwhile (an undo from the menu).
TEST_F(TimelineTools, AValueBoxLeftAfterAnUndoShowsThePartsValueAgain) {
    ChoosePart(kFace);
    TypeValue(0, QStringLiteral("-30"));
    auto* box = qobject_cast<QDoubleSpinBox*>(PoseValueBox(Main()->PoseValues(), 0));
    ASSERT_TRUE(box->hasFocus());
    EXPECT_DOUBLE_EQ(box->value(), -30.0);
    Menu(IDM_UNDO);
    ASSERT_TRUE(D3DXMatrixIsIdentity(&pGet->mRot));
    ClickView();
    EXPECT_FALSE(box->hasFocus());
    EXPECT_DOUBLE_EQ(box->value(), 0.0) << "the box shows a turn the part no longer has";
}

TEST_F(TimelineTools, InsertingASlotThenUndoingItSavesTheFileAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto save = [&](const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        prompter_.files.push_back(path);
        Menu(IDM_SAVE_AS);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QFile original(QString::fromLatin1(kDemo));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray demo = original.readAll();
    const QByteArray before = save("before.mod");
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(before == demo) << "saved unchanged, the demo reads back differently";

    const Poses three = PosesAt(3);
    ClickSlot(3);
    Menu(IDM_INSERT_SLOT);
    EXPECT_TRUE(PosesAt(4) == three);
    EXPECT_FALSE(SlotStored[3]);
    for (int n = 0; n <= kDanceSlots; ++n) EXPECT_EQ(SlotStored[n], n != 3) << n;
    EXPECT_EQ(UndoText(), QStringLiteral("元に戻す: 保存番号を挿入 3"));
    EXPECT_FALSE(save("inserted.mod") == before);

    ClickView();
    Key(Qt::Key_Z, Qt::ControlModifier);
    for (int n = 0; n < kSlotCount; ++n) EXPECT_EQ(SlotStored[n], n < kDanceSlots) << n;
    EXPECT_TRUE(save("undone.mod") == before) << "insert then undo changed the file";
}

TEST_F(TimelineTools, OnionSkinFromTheViewMenuDrawsGhostsWhereTheNeighboursDiffer) {
    auto changed = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    QAction* onion = MenuAction(Main()->menuBar(), IDM_ONION);
    ASSERT_FALSE(onion->isChecked());
    // Slot 2 between the different poses of slots 1 and 3; slot 8 after slot 7
    // standing in slot 7's own pose, with no stored slot after it.
    const struct {
        int shown, current;
        bool ghosts;
    } cases[] = {{2, 2, true}, {7, 8, false}};
    for (const auto& c : cases) {
        DoubleClickSlot(c.shown);
        ClickSlot(c.current);
        const QImage plain = ViewPicture();
        Menu(IDM_ONION);
        ASSERT_EQ(Onionflg, 1);
        EXPECT_TRUE(onion->isChecked());
        const QImage ghosts = ViewPicture();
        if (c.ghosts) {
            EXPECT_GT(changed(plain, ghosts), 500) << "no ghosts around slot " << c.current;
            int onBackground = 0;
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    onBackground += plain.pixel(x, y) == kBackground && ghosts.pixel(x, y) != kBackground;
            EXPECT_GT(onBackground, 300) << "the ghosts stand where the figure is not";
        } else {
            EXPECT_EQ(changed(plain, ghosts), 0) << "ghosts of a pose the figure already stands in";
        }
        Menu(IDM_ONION);
        EXPECT_EQ(Onionflg, 0);
        EXPECT_TRUE(ViewPicture() == plain);
    }
}

}  // namespace
