// A 10,000-deep chain through every walk of the model, on a stack far too
// small for a walk that recursed per level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "small_stack.h"
#include "tree_fixture.h"

namespace {

constexpr int kDepth = 10000;

// Quarter turns about Z, X and Y, written out so that every product of them
// is exact; so are the integer offsets. The tip's place is then known exactly.
const int kTurns[3][3][3] = {
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};

D3DXMATRIX Turn(int level) {
    const int(&t)[3][3] = kTurns[level % 3];
    D3DXMATRIX m = kIdentityMatrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.m[r][c] = float(t[r][c]);
    return m;
}

// Every level turns a quarter about the next axis in turn; every link but the
// root sits at (1, 2, 3) in its parent's frame.
struct Zigzag : FreshDocument {
    MOTIONOBJ* tip;
    int frame[3][3];  // the tip's world turn, worked out in integers
    int at[3];        // the tip's world position
    Zigzag() {
        tip = AddChain(root(), kDepth);
        int level = 0;
        for (MOTIONOBJ* p = root(); p; p = NextInWalk(p, root()), ++level) {
            p->mRot = Turn(level);
            p->vOffset = p == root() ? D3DXVECTOR3(0, 0, 0) : D3DXVECTOR3(1, 2, 3);
        }
        // Top down: a link's origin is its offset carried by its parent's
        // frame; a frame is the link's own turn, then its parent's.
        int f[3][3] = {}, pos[3] = {0, 0, 0};
        for (int r = 0; r < 3; ++r) f[r][r] = 1;
        for (int i = 0; i <= kDepth; ++i) {
            if (i > 0) {
                const int off[3] = {1, 2, 3};
                for (int c = 0; c < 3; ++c)
                    for (int k = 0; k < 3; ++k) pos[c] += off[k] * f[k][c];
            }
            int g[3][3] = {};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    for (int k = 0; k < 3; ++k) g[r][c] += kTurns[i % 3][r][k] * f[k][c];
            std::memcpy(f, g, sizeof f);
        }
        std::memcpy(frame, f, sizeof f);
        std::memcpy(at, pos, sizeof pos);
    }
    void Compose() {
        Trans(root(), root());
        Gousei(root(), root());
    }
};

}  // namespace

TEST(DeepTree, ComposesToTheExactPlaceAtTheTip) {
    Zigzag z;
    RunOnSmallStack([&] { z.Compose(); });
    EXPECT_EQ(z.tip->vWorldPos, D3DXVECTOR3(float(z.at[0]), float(z.at[1]), float(z.at[2])));
    const D3DXMATRIX& w = z.tip->mWorld;
    EXPECT_EQ(D3DXVECTOR3(w._41, w._42, w._43), z.tip->vWorldPos);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(w.m[r][c], float(z.frame[r][c])) << r << "," << c;
    EXPECT_NE(z.tip->vWorldPos, D3DXVECTOR3(0, 0, 0));
}

TEST(DeepTree, SlotsClearsAndCountsReachEveryLevel) {
    Zigzag s;
    const D3DXMATRIX turn = s.tip->mRot;
    RunOnSmallStack([&] {
        No = 7;
        DataSave(s.root(), s.root());
        AllClear(&Cha, s.root(), s.root());
        EXPECT_EQ(s.tip->vOffset, D3DXVECTOR3(0, 0, 0)) << "never placed: back at its parent's origin";
        EXPECT_TRUE(D3DXMatrixIsIdentity(&s.tip->mRot));
        DataLoad(s.root(), s.root());
        EXPECT_EQ(std::memcmp(&s.tip->mRot, &turn, sizeof turn), 0) << "the stored pose, bit for bit";
        EXPECT_EQ(s.tip->vOffset, D3DXVECTOR3(1, 2, 3));

        PositionSave(s.root(), s.root());
        AllClear(&Cha, s.root(), s.root());
        EXPECT_EQ(s.tip->vOffset, D3DXVECTOR3(1, 2, 3)) << "cleared to the placement just saved";
        EXPECT_TRUE(D3DXMatrixIsIdentity(&s.tip->mRot));
        EXPECT_EQ(CountParts(s.root()), kDepth + 1);
        EXPECT_EQ(TreeDepth(s.root()), kDepth + 1);
    });
}
