// Mouse polls, picking and drag editing, with the mouse fed from a script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <cstring>
#include <deque>

#include "input/drag_motion.h"
#include "input/input.h"
#include "model/small_stack.h"
#include "model/tree_fixture.h"
#include "platform/win/dinput.h"
#include "render/frame.h"
#include "qt_app_environment.h"

namespace {

// Widgets need an application; without a display the offscreen platform serves.
KAV_QT_TEST_APPLICATION(false);

// One frame's mouse report: relative x and y counts, wheel, and the three buttons.
struct Poll {
    int x, y, wheel;
    bool left, right, middle;
};

// Serves queued polls in order; Read takes one per call and gives an all-zero state when the queue
// is empty, and the foreground flag and restart count let tests drive and watch acquiring.
class ScriptedMouse : public MouseSource {
public:
    std::deque<Poll> polls;
    bool foreground = true;
    int restarts = 0;
    bool IsForeground(HWND) override { return foreground; }
    void Restart() override { ++restarts; }
    void Read(DIMOUSESTATE2* s) override {
        *s = {};
        if (polls.empty()) return;
        const Poll p = polls.front();
        polls.pop_front();
        s->lX = p.x, s->lY = p.y, s->lZ = p.wheel;
        // The high bit marks a button as down, as in DirectInput's button bytes.
        s->rgbButtons[0] = p.left ? 0x80 : 0;
        s->rgbButtons[1] = p.right ? 0x80 : 0;
        s->rgbButtons[2] = p.middle ? 0x80 : 0;
    }
};

class MouseTest : public ::testing::Test {
protected:
    // The window is shown and given focus because a poll changes nothing without keyboard focus;
    // the ASSERT stops the test when the platform does not grant it.
    void SetUp() override {
        SetMouseSource(&mouse);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        window.setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(GetFocus(), &window);
        g_hwnd = &window;
        ASSERT_EQ(InitDinput(g_hwnd), 0);
        // Known starting values that the tests compare against: rotate mode, camera angles 30 and
        // 135, zoom -10 and a fixed toon light.
        Modeflg = 0, rtXYZ = 0, CameraX = 30, CameraY = 135, Mz = -10;
        ToonLight = {-1, 1, 0};
    }
    void TearDown() override {
        ReleaseDinput();
        g_hwnd = nullptr;
        SetMouseSource(nullptr);
    }
    // Queues exactly one poll and runs GetMouse on it, returning its result.
    int32_t PollOnce(Poll p) {
        mouse.polls.push_back(p);
        return GetMouse();
    }
    ScriptedMouse mouse;
    QWidget window;
};

// Rotate mode takes counts / 5 as degrees and move mode counts / 100 as units, so 10 counts give
// 2.0 and 0.1; rtXYZ starts at 99 each time, so the button-up case shows it is set back to 0.
TEST_F(MouseTest, DragAmountComesFromHorizontalMotionWhileTheLeftButtonIsDown) {
    struct Case {
        int32_t mode;
        Poll poll;
        float rt;
    } cases[] = {
        {0, {10, 0, 0, true, false, false}, 2.0f},    // rotate: degrees, counts / 5
        {1, {10, 0, 0, true, false, false}, 0.1f},    // move: units, counts / 100
        {0, {-7, 40, 0, true, false, false}, -1.4f},  // vertical motion plays no part
        {0, {10, 0, 0, false, false, false}, 0.0f},   // button up
    };
    for (const Case& c : cases) {
        Modeflg = c.mode;
        rtXYZ = 99;
        EXPECT_EQ(PollOnce(c.poll), 0);
        EXPECT_FLOAT_EQ(rtXYZ, c.rt) << c.mode << " " << c.poll.x;
    }
}

// Eight counts turn the camera by 2 degrees: x counts go to CameraY and y counts to CameraX. A
// result above 360 loses 360 and one below 0 gains 360, while exactly 360 and 0 are kept.
TEST_F(MouseTest, RightDragOrbitsAndWrapsOnce) {
    struct Case {
        float x0, y0;
        int dx, dy;
        float x1, y1;
    } cases[] = {
        {30, 359, 8, 0, 30, 1},     // 361 wraps to 1
        {1, 100, 0, -8, 359, 100},  // -1 wraps to 359
        {30, 358, 8, 0, 30, 360},   // exactly 360 stays
        {2, 100, 0, -8, 0, 100},    // exactly 0 stays
    };
    for (const Case& c : cases) {
        CameraX = c.x0, CameraY = c.y0;
        PollOnce({c.dx, c.dy, 0, false, true, false});
        EXPECT_FLOAT_EQ(CameraX, c.x1);
        EXPECT_FLOAT_EQ(CameraY, c.y1);
    }
    // Motion of 50 counts with no right button leaves the camera angle as it was.
    CameraX = 30, CameraY = 135;
    PollOnce({50, 50, 0, false, false, false});
    EXPECT_FLOAT_EQ(CameraY, 135);  // no orbit without the right button
}

// Each poll moves Mz by 2 in the wheel's direction whatever its size (-10 by 3 gives -8, by -5
// gives -12), with -4 as the ceiling and no change for 0.
TEST_F(MouseTest, WheelZoomsInStepsOfTwoNeverAboveMinusFour) {
    struct Case {
        float from;
        int wheel;
        float to;
    } cases[] = {{-6, 1, -4},  {-4, 1, -4},    {-4, -1, -6}, {-5, 1, -4},
                 {-10, 3, -8}, {-10, -5, -12}, {-10, 0, -10}};
    for (const Case& c : cases) {
        Mz = c.from;
        PollOnce({0, 0, c.wheel, false, false, false});
        EXPECT_FLOAT_EQ(Mz, c.to) << c.from << " " << c.wheel;
    }
}

TEST_F(MouseTest, MiddleButtonTakesTheEyeAsToonLight) {
    CameraPos = {-6, 5, 6};
    // The middle button copies the camera position into ToonLight.
    PollOnce({0, 0, 0, false, false, true});
    EXPECT_TRUE(ToonLight == CameraPos);
}

TEST_F(MouseTest, WithoutTheKeyboardFocusThePollChangesNothing) {
    // A child widget takes the focus, so the poll returns 0 yet no button, motion or wheel reaches
    // any setting.
    QWidget other(&window);
    other.show();
    other.setFocus();
    ASSERT_NE(GetFocus(), g_hwnd);
    rtXYZ = 3;
    EXPECT_EQ(PollOnce({10, 10, 1, true, true, true}), 0);
    EXPECT_FLOAT_EQ(rtXYZ, 3);
    EXPECT_FLOAT_EQ(CameraY, 135);
    EXPECT_FLOAT_EQ(Mz, -10);
    EXPECT_FLOAT_EQ(ToonLight.x, -1);
}

// Out of the foreground, polls fail and change nothing. Back in the foreground, the first poll
// still fails while it acquires and restarts the source, dropping old motion; the next poll
// applies 10 counts as 2.0 degrees.
TEST_F(MouseTest, OutOfTheForegroundPollsFailAndAcquireAgainOnReturn) {
    mouse.foreground = false;
    rtXYZ = 3;
    EXPECT_EQ(PollOnce({10, 0, 1, true, false, false}), E_FAIL);
    EXPECT_FLOAT_EQ(rtXYZ, 3);
    EXPECT_FLOAT_EQ(Mz, -10);
    EXPECT_EQ(PollOnce({10, 0, 0, true, false, false}), E_FAIL);  // re-acquiring fails too
    mouse.foreground = true;
    const int restarts = mouse.restarts;
    EXPECT_EQ(PollOnce({10, 0, 0, true, false, false}), E_FAIL);  // this one acquires
    EXPECT_EQ(mouse.restarts, restarts + 1);                      // motion from before is dropped
    EXPECT_EQ(PollOnce({10, 0, 0, true, false, false}), 0);
    EXPECT_FLOAT_EQ(rtXYZ, 2.0f);
}

// Not a MouseTest, so there is no device; a poll fails with E_FAIL and touches no setting.
TEST(MouseWithoutDevice, PollDoesNothingAndNeverCrashes) {
    ReleaseDinput();
    rtXYZ = 1, Mz = -10;
    EXPECT_EQ(GetMouse(), E_FAIL);
    EXPECT_FLOAT_EQ(rtXYZ, 1);
    EXPECT_FLOAT_EQ(Mz, -10);
}

// ---------------------------------------------------------------- drag motion

// Frames of a left drag on part `a` as the frame loop runs them: the drag
// step first, then the poll of the frame's drawing.
class DragMotionTest : public MouseTest {
protected:
    // The part a is added under the top part; twin is a copy taken before any drag, Zikuflg 2
    // turns about Y, and Downflg marks the button as pressed in the view.
    void SetUp() override {
        MouseTest::SetUp();
        GameInit(&Cha);
        OBJInit(Cha.pTop, "a");
        a = Cha.pTop->pChild;
        twin = *a;
        pGet = a;
        Modeflg = 0, Zikuflg = 2, NoChildflg = 0;
        g_DragCounts = 0;
        Downflg = 1;
        GetCursorPos(&pt);
        ScreenToClient(g_hwnd, &pt);
    }
    // Downflg and g_DragCounts are globals, so they are cleared before the tree is freed and the
    // mouse torn down.
    void TearDown() override {
        Downflg = 0;
        g_DragCounts = 0;
        FreeTree(&Cha, nullptr, nullptr);
        MouseTest::TearDown();
    }
    void Frame(int counts) {
        DragStep();
        PollOnce({counts, 0, 0, true, false, false});
    }
    // The part's turn about its own Y axis, in degrees.
    float Turn() const {
        // A turn about Y by theta in D3DX takes X to (cos theta, 0, -sin theta), so atan2(-z, x)
        // gives theta back; 90 degrees gives (0, 0, -1).
        const D3DXVECTOR3 x(1, 0, 0);
        D3DXVECTOR3 out;
        D3DXVec3TransformNormal(&out, &x, &a->mRot);
        return std::atan2(-out.z, out.x) / kDegToRad;
    }
    MOTIONOBJ* a = nullptr;
    MOTIONOBJ twin;  // a as the drag step before gathering would have left it
};

TEST_F(DragMotionTest, EveryCountPolledReachesThePartHoweverTheMovesAreSpread) {
    struct Case {
        const char* what;
        int32_t mode;
        int every, counts;
        float turn, offset;  // after 40 frames and the release
    } cases[] = {
        {"rotate, a move every fourth frame", 0, 4, 10, 20.0f, 0},
        {"rotate, one count every fourth frame", 0, 4, 1, 2.0f, 0},
        {"rotate, backwards every third frame", 0, 3, -5, -14.0f, 0},
        {"move, a move every fourth frame", 1, 4, 10, 0, 1.0f},
    };
    for (const Case& c : cases) {
        a->mRot = kIdentityMatrix, a->vOffset = {0, 0, 0};
        Modeflg = c.mode;
        // E.g. every fourth of 40 frames moves 10 counts: 10 moves, 100 counts, 20 degrees; every
        // third frame with -5 is 14 moves, -70 counts, -14 degrees; move mode gives 100 / 100 = 1
        // unit along Y.
        for (int i = 0; i < 40; ++i) Frame(i % c.every == 0 ? c.counts : 0);
        ApplyDragMotion();  // the release
        EXPECT_NEAR(Turn(), c.turn, 1e-3) << c.what;
        EXPECT_NEAR(a->vOffset.y, c.offset, 1e-5) << c.what;
        EXPECT_EQ(g_DragCounts, 0) << c.what;
        // Nothing is applied twice: frames and a release after it change nothing.
        const D3DXMATRIX rot = a->mRot;
        // With the gathered counts cleared, further empty frames and a second release leave the
        // rotation bit for bit as it was.
        Frame(0), Frame(0);
        ApplyDragMotion();
        EXPECT_TRUE(a->mRot == rot) << c.what;
    }
}

TEST_F(DragMotionTest, ASteadyDragTurnsThePartFrameByFrameAsBeforeAndKeepsItsLastMove) {
    // Before, a frame in which the cursor had moved applied the latest poll's
    // amount and the motion of the last poll was lost; `twin` follows that rule.
    const int moves[] = {10, 7, 12, -3, 10, 25, 1, 10};
    float latest = 0;
    for (int m : moves) {
        Frame(m);
        // twin gets the previous poll's amount each frame, one frame behind, and a, driven by
        // Frame, must match it bit for bit after every frame and after the release.
        pGet = &twin, rtXYZ = latest;
        UpdateProc(&Cha);
        pGet = a;
        latest = float(m) / 5.0f;
        EXPECT_EQ(std::memcmp(&a->mRot, &twin.mRot, sizeof twin.mRot), 0) << "after the move of " << m;
    }
    ApplyDragMotion();
    pGet = &twin, rtXYZ = latest;
    UpdateProc(&Cha);
    pGet = a;
    EXPECT_EQ(std::memcmp(&a->mRot, &twin.mRot, sizeof twin.mRot), 0) << "the last move reaches the part";
}

TEST_F(DragMotionTest, OnlyPollsOfADragInTheViewGatherMotion) {
    // With Downflg 0 or the button up, a poll gathers no counts; a poll with both buttons down
    // gathers its x counts only.
    Downflg = 0;  // the button went down on a panel, not in the view
    PollOnce({10, 0, 0, true, false, false});
    EXPECT_EQ(g_DragCounts, 0);
    Downflg = 1;  // a release outside the window went unseen: the button is up
    PollOnce({10, 0, 0, false, false, false});
    EXPECT_EQ(g_DragCounts, 0);
    PollOnce({-4, 30, 0, true, true, false});
    EXPECT_EQ(g_DragCounts, -4) << "only horizontal motion counts";
}

// ---------------------------------------------------------------- picking

class PickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Identity camera: world (x, y) lands at pixel (390 + 390 x, 320 - 320 y).
        mView = mProj = kIdentityMatrix;
        GameInit(&Cha);
        root = Cha.pTop;
        a = Add(root, "a");
        // a is the top's first child; with its NextIsSibling set, Add(a, ...) returns a->pNext, so
        // b is taken as a's next part in the walk.
        root->pChild->NextIsSibling = 1;
        b = Add(a, "b");
        // Records each part shown in the lists, in order, so the tests see every hit.
        g_SelectInLists = [](MOTIONOBJ* p) { picked.push_back(p); };
        picked.clear();
    }
    void TearDown() override {
        FreeTree(&Cha, nullptr, nullptr);
        g_SelectInLists = nullptr;
    }
    static MOTIONOBJ* Add(MOTIONOBJ* at, const char* name) {
        OBJInit(at, name);
        // Returns the part OBJInit just linked, as the sibling or the child depending on at's
        // flag.
        return at->NextIsSibling ? at->pNext : at->pChild;
    }
    // Puts a part's origin at pixel (px, py).
    static void At(MOTIONOBJ* p, float px, float py) {
        // Inverts the identity camera's mapping; pixel (100, 100) gives x = -290 / 390 and y = 220
        // / 320, with depth 0.5 inside the view.
        p->vWorldPos = {(px - 390) / 390, (320 - py) / 320, 0.5f};
    }

    MOTIONOBJ *root, *a, *b;
    static inline std::vector<MOTIONOBJ*> picked;
};

TEST_F(PickTest, WithinTenPixelsTheLaterPartInWalkOrderWins) {
    // All three lie within 10 pixels of the click (0, 6 and 8 away); b, latest in the walk, is
    // selected.
    At(root, 100, 100);
    At(a, 106, 100);
    At(b, 100, 108);
    pGet = root;
    SelectParts(root, root, 100, 100);
    EXPECT_EQ(pGet, b);
    // Every hit is shown in the lists in turn; the root is never a candidate.
    EXPECT_EQ(picked, (std::vector<MOTIONOBJ*>{a, b}));
}

TEST_F(PickTest, TenPixelsOrMoreSelectsNothing) {
    // The world origin lands exactly on pixel (390, 320).
    a->vWorldPos = {0, 0, 0.5f};
    At(b, 100, 100);
    pGet = root;
    // Each click is exactly 10 pixels from a, (396, 328) by 6 and 8, and none selects it, while 9
    // pixels at (399, 320) does: the range is strictly under 10.
    for (QPoint click : {QPoint(400, 320), QPoint(390, 330), QPoint(380, 320), QPoint(396, 328)}) {
        SelectParts(root, root, click.x(), click.y());
        EXPECT_EQ(pGet, root) << click.x() << "," << click.y();
    }
    EXPECT_TRUE(picked.empty());
    SelectParts(root, root, 399, 320);
    EXPECT_EQ(pGet, a);
}

TEST_F(PickTest, TheTipOfATenThousandDeepChainIsPicked) {
    MOTIONOBJ* tip = AddChain(b, 10000);
    // Every part, the chain included, is moved far off to (700, 600); only the tip sits next to
    // the click, about 1.4 pixels away.
    for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root)) At(p, 700, 600);
    At(tip, 200, 200);
    pGet = root;
    // The pick runs on a small stack, so the 10000-deep chain must be walked without a stack frame
    // per level.
    RunOnSmallStack([&] { SelectParts(root, root, 201, 199); });
    EXPECT_EQ(pGet, tip);
    EXPECT_EQ(picked, std::vector<MOTIONOBJ*>{tip});
}

// ---------------------------------------------------------------- drag editing

class DragTest : public PickTest {
protected:
    void SetUp() override {
        PickTest::SetUp();
        Modeflg = 0, Zikuflg = 1, NoChildflg = 0, rtXYZ = 0;
    }
    void Compose() {
        Trans(root, root);
        Gousei(root, root);
    }
};

void ExpectNear(const D3DXVECTOR3& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}

TEST_F(DragTest, RotateModeTurnsThePartAboutItsOwnAxis) {
    pGet = a;
    // A turn of 90 about Y takes X to (0, 0, -1); then a zero amount on every axis, and 30 on axis
    // 4, leave the rotation exactly as it was.
    Zikuflg = 2;
    rtXYZ = 90;
    UpdateProc(&Cha);
    const D3DXVECTOR3 x(1, 0, 0);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &x, &a->mRot);
    ExpectNear(out, 0, 0, -1);

    const D3DXMATRIX before = a->mRot;
    rtXYZ = 0;
    for (int32_t axis : {1, 2, 3}) {
        Zikuflg = axis;
        UpdateProc(&Cha);
    }
    EXPECT_TRUE(a->mRot == before);
    Zikuflg = 4;
    rtXYZ = 30;
    UpdateProc(&Cha);
    EXPECT_TRUE(a->mRot == before);
}

TEST_F(DragTest, MoveModeShiftsAlongTheParentsAxis) {
    // After a quarter turn of the root about Y, the root's Z axis points along world +x, so 0.1
    // along Z moves the world position by (0.1, 0, 0).
    D3DXMatrixRotationY(&root->mRot, D3DX_PI / 2);
    root->pChild->NextIsSibling = 0;
    Compose();
    const D3DXVECTOR3 start = a->vWorldPos;
    pGet = a;
    Modeflg = 1, Zikuflg = 3, rtXYZ = 0.1f;
    UpdateProc(&Cha);
    Compose();
    ExpectNear(a->vWorldPos - start, 0.1f, 0, 0);
    EXPECT_FLOAT_EQ(a->vOffset.z, 0.1f);
}

TEST_F(DragTest, ChildCompensationKeepsEveryDescendantsWorldOrientation) {
    // a with children b and c, and c with a child d.
    a->NextIsSibling = 0;
    // The parts are relinked by hand: b goes under a, c follows b as a's second child, and d goes
    // under c.
    b->pParent = a;  // b moves under a
    root->pChild = a, a->pNext = nullptr, a->pChild = b;
    b->NextIsSibling = 1;
    MOTIONOBJ* c = Add(b, "c");
    c->vOffset = {1, 0, 0};
    MOTIONOBJ* d = Add(c, "d");
    d->vOffset = {0, 1, 0};
    auto orientation = [](MOTIONOBJ* p) {
        D3DXMATRIX m = p->mWorld;
        m._41 = m._42 = m._43 = 0;
        return m;
    };
    auto same = [](const D3DXMATRIX& x, const D3DXMATRIX& y) {
        for (int i = 0; i < 16; ++i)
            if (std::fabs((&x._11)[i] - (&y._11)[i]) > 1e-5f) return false;
        return true;
    };
    // Per run the rotations are reset and a gets four turns of 25 about X, Y, Z and Y; kept
    // children hold their world orientation within 1e-5, and d's own rotation is never touched.
    for (int32_t keep : {1, 0}) {
        for (MOTIONOBJ* p : {a, b, c, d}) D3DXMatrixIdentity(&p->mRot);
        Compose();
        const D3DXMATRIX b0 = orientation(b), c0 = orientation(c), d0 = orientation(d);
        pGet = a, NoChildflg = keep;
        for (int32_t axis : {1, 2, 3, 2}) {
            Zikuflg = axis, rtXYZ = 25;
            UpdateProc(&Cha);
        }
        Compose();
        EXPECT_EQ(same(orientation(b), b0), keep == 1);
        EXPECT_EQ(same(orientation(c), c0), keep == 1);
        EXPECT_EQ(same(orientation(d), d0), keep == 1);
        EXPECT_TRUE(d->mRot == kIdentityMatrix) << "grandchildren are never touched";
    }
}

TEST_F(DragTest, ChildCompensationOnALeafChangesOnlyThePart) {
    pGet = b;
    // b has no children, so keeping them changes nothing and the turn reaches b alone, with a and
    // the root left at identity.
    NoChildflg = 1, Zikuflg = 3, rtXYZ = 10;
    UpdateProc(&Cha);
    EXPECT_FALSE(b->mRot == kIdentityMatrix);
    EXPECT_TRUE(a->mRot == kIdentityMatrix);
    EXPECT_TRUE(root->mRot == kIdentityMatrix);
}

}  // namespace
