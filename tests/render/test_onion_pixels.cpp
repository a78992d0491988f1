// The onion skin as pixels: translucent, tinted ghosts of the previous and
// next stored poses where they differ from the current pose, behind it,
// without outline, and nothing at all with the switch off.
#include <algorithm>
#include <cmath>

#include "frame_fixture.h"
#include "qt_app_environment.h"

using namespace frametest;

namespace {
KAV_QT_TEST_APPLICATION(true);

constexpr QRgb kBackground = 0xFF646464;  // grey 100, the start colour

// Where an axis-aligned box of half size `h` about `c` lands in the last
// frame's picture, with a pixel of margin for rounding.
QRect ScreenRect(D3DXVECTOR3 c, float h, QPoint (*project)(D3DXVECTOR3)) {
    QRect r;
    for (int k = 0; k < 8; ++k) {
        const D3DXVECTOR3 corner(c.x + (k & 1 ? h : -h), c.y + (k & 2 ? h : -h), c.z + (k & 4 ? h : -h));
        const QPoint p = project(corner);
        r = r.isNull() ? QRect(p, p) : r.united(QRect(p, p));
    }
    return r.adjusted(-2, -2, 2, 2);
}

int Spread(QRgb a, QRgb b) {
    return std::max({std::abs(R(a) - R(b)), std::abs(G(a) - G(b)), std::abs(B(a) - B(b))});
}

// What the onion frame changed against the frame without it, inside and
// outside the given rectangles.
struct Changes {
    int inside[2] = {0, 0};
    int outside = 0;
    int poseTouched = 0;  // pixels of the current pose that changed
    int opaque = 0;       // changes too strong for a 30 % ghost
    long red[2] = {0, 0}, blue[2] = {0, 0};
};

Changes Compare(const QImage& plain, const QImage& onion, const QRect (&places)[2]) {
    Changes c;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb a = plain.pixel(x, y), b = onion.pixel(x, y);
            if (a == b) continue;
            if (a != kBackground) ++c.poseTouched;
            // 30 % of the brightest lit colour over grey 100, rounding aside.
            if (Spread(a, b) > 80) ++c.opaque;
            bool in = false;
            for (int k = 0; k < 2; ++k)
                if (places[k].contains(x, y)) {
                    in = true;
                    ++c.inside[k];
                    c.red[k] += R(b) - R(a);
                    c.blue[k] += B(b) - B(a);
                }
            c.outside += !in;
        }
    return c;
}

enum Ghost { kNone, kCool, kWarm };

class OnionTest : public FrameTest {
protected:
    // A white box that moves in slots 4 and 6 and a green one that stays put
    // in every slot; the current slot is 5. Slot 4 brings the white box
    // towards the eye, over its current place in the picture; slot 6 lifts it.
    void BuildFigure() {
        Lineflg = STRflg = 0;
        MOTIONOBJ* still = AddPart(Cha.pTop, "still", {1.5f, 0, 1.5f});
        GiveMesh(still, MakeBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), {Colour(0, 1, 0)});
        still->NextIsSibling = 1;
        mover_ = AddPart(still, "mover", kMoverAt);
        GiveMesh(mover_, MakeBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), {Colour(1, 1, 1)});
        for (int s : {4, 5, 6}) {
            still->vSlotOffset[s] = still->vOffset;
            mover_->vSlotOffset[s] = mover_->vOffset;
        }
        mover_->vSlotOffset[4] = kNearer;
        mover_->vSlotOffset[6] = kLifted;
        No = 5;
    }
    QImage Draw(int32_t onion, int prev, int next, int frames = 2) {
        Onionflg = onion;
        OnionSlots[0] = prev, OnionSlots[1] = next;
        return Frames(frames);
    }

    static constexpr D3DXVECTOR3 kMoverAt{-1.0f, 0, -1.0f};
    static constexpr D3DXVECTOR3 kNearer{-1.6f, 0.6f, -0.16f};
    static constexpr D3DXVECTOR3 kLifted{-1.0f, 3.0f, -1.0f};
    MOTIONOBJ* mover_ = nullptr;
};

TEST_F(OnionTest, GhostsShowWhereTheNeighbouringPosesDifferBehindTheCurrentPoseInTheirTints) {
    BuildFigure();
    struct Case {
        int prev, next;
        Ghost nearer, lifted;  // what shows at slot 4's and slot 6's place
    } cases[] = {
        {-1, -1, kNone, kNone}, {4, -1, kCool, kNone}, {-1, 6, kNone, kWarm},   {4, 6, kCool, kWarm},
        {6, 4, kWarm, kCool},   {6, 6, kNone, kCool},  {200, -7, kNone, kNone},
    };
    for (int32_t toon : {0, 1}) {
        TOONflg = toon;
        const QImage plain = Draw(0, -1, -1);
        const QRect places[2] = {ScreenRect(kNearer, 0.5f, Project), ScreenRect(kLifted, 0.5f, Project)};
        ASSERT_FALSE(places[0].intersects(places[1]));
        const QRect current = ScreenRect(kMoverAt, 0.5f, Project);
        ASSERT_TRUE(places[0].contains(current.center())) << "slot 4's ghost lies over the current box";
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "toon " << toon << ", slots " << c.prev << " " << c.next);
            const Changes d = Compare(plain, Draw(1, c.prev, c.next), places);
            EXPECT_EQ(d.outside, 0) << "the still box and the current pose hide their own ghosts";
            EXPECT_EQ(d.poseTouched, 0) << "the current pose is drawn over every ghost";
            EXPECT_EQ(d.opaque, 0) << "ghosts are translucent and have no outline";
            const Ghost want[2] = {c.nearer, c.lifted};
            for (int k = 0; k < 2; ++k) {
                if (want[k] == kNone) {
                    EXPECT_EQ(d.inside[k], 0) << k;
                    continue;
                }
                EXPECT_GT(d.inside[k], 300) << k;
                // The white box's ghost leans blue when it is the previous pose, red when the next.
                const long bluer = d.blue[k] - d.red[k];
                if (want[k] == kCool) {
                    EXPECT_GT(bluer, 2L * d.inside[k]) << k;
                } else {
                    EXPECT_LT(bluer, -2L * d.inside[k]) << k;
                }
            }
        }
    }
    // The same slot on both sides is one ghost, not one twice as dense.
    TOONflg = 0;
    EXPECT_TRUE(Draw(1, 6, 6) == Draw(1, 6, -1));
}

TEST_F(OnionTest, SwitchedOffTheFrameIsPixelIdenticalBeforeAndAfterGhostsWereDrawn) {
    BuildFigure();
    for (int32_t toon : {0, 1}) {
        TOONflg = toon;
        Lineflg = 1;  // the grid too: it is drawn just before the ghosts
        const QImage before = Draw(0, -1, -1);
        EXPECT_TRUE(Draw(0, 4, 6) == before) << toon;
        EXPECT_FALSE(Draw(1, 4, 6) == before) << toon;
        EXPECT_TRUE(Draw(0, 4, 6) == before) << toon;
    }
}

// A 10,000-deep chain with a box at its tip: slot 6 holds the current pose,
// slot 4 turns the whole chain a quarter about z and raises it. The ghost of
// slot 6 vanishes behind the pose (composed exactly as the pose is); that of
// slot 4 shows at the turned tip.
TEST_F(OnionTest, TheGhostOfATenThousandDeepChainIsComposedLikeThePose) {
    MOTIONOBJ* tip = Cha.pTop;
    for (int i = 0; i < 10000; ++i) tip = AddPart(tip, "link", {0, 1.0f / 4096, 0});
    GiveMesh(tip, MakeBox({-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}), {Colour(1, 0, 0)});
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop))
        p->vSlotOffset[4] = p->vSlotOffset[6] = p->vOffset;
    D3DXMatrixRotationZ(&Cha.pTop->mSlotRot[4], 1.5707964f);
    Cha.pTop->vSlotOffset[4] = {0, 0.5f, 0};
    Lineflg = STRflg = 0;
    cflg = 1;
    // Turned first, then moved: the tip lands left of the root, half a unit up.
    const D3DXVECTOR3 turned(-10000.0f / 4096, 0.5f, 0);

    // One frame each after the first two: composing this chain is slow.
    const QImage plain = Draw(0, -1, -1);
    EXPECT_TRUE(Draw(1, -1, 6, 1) == plain);
    const QImage onion = Draw(1, 4, -1, 1);
    const QRgb at = onion.pixel(Project(turned)), was = plain.pixel(Project(turned));
    EXPECT_EQ(was, kBackground);
    EXPECT_NE(at, was);
    EXPECT_LE(Spread(at, was), 80);
    EXPECT_EQ(onion.pixel(Project(turned + D3DXVECTOR3(0, 0.6f, 0))), kBackground)
        << "the ghost is the tip's size, no more";
}

}  // namespace
