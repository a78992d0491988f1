// A 10,000-deep chain through every walk of the model, on a stack far too
// small for a walk that recursed per level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/pose_tools.h"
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

// Every slot and speed of the tree, folded into one number.
uint64_t SlotPrint(MOTIONOBJ* root) {
    uint64_t h = 1469598103934665603ull;
    auto fold = [&](const void* bytes, size_t n) {
        for (size_t i = 0; i + 4 <= n; i += 4) {
            uint32_t w;
            std::memcpy(&w, static_cast<const char*>(bytes) + i, 4);
            h = (h ^ w) * 1099511628211ull;
        }
    };
    for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root)) {
        fold(p->mSlotRot, sizeof p->mSlotRot);
        fold(p->vSlotOffset, sizeof p->vSlotOffset);
    }
    fold(Cha.Speed, sizeof Cha.Speed);
    return h;
}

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

TEST(DeepTree, PoseToolsReachEveryLevel) {
    Zigzag z;
    int level = 0;
    for (MOTIONOBJ* p = z.root(); p; p = NextInWalk(p, z.root()), ++level)
        RenamePart(p, "link" + std::to_string(level));
    for (int n = 0; n < kSlotCount; ++n) Cha.Speed[n] = float(n);
    RunOnSmallStack([&] {
        No = 7;
        DataSave(z.root(), z.root());
        bool stored[kSlotCount];
        FindStoredSlots(z.tip, stored);
        EXPECT_TRUE(stored[7]);
        EXPECT_FALSE(stored[8]);

        const PoseClip clip = CopyPose(z.root(), PoseAt::View());
        EXPECT_EQ(clip.parts.size(), size_t(kDepth + 1));
        EXPECT_EQ(PastePose(clip, z.root(), PoseAt::Slot(9), false).pasted, kDepth + 1);
        EXPECT_EQ(std::memcmp(&z.tip->mSlotRot[9], &z.tip->mRot, sizeof z.tip->mRot), 0);
        EXPECT_EQ(PastePose(clip, z.root(), PoseAt::Slot(10), true).unpaired.size(), size_t(kDepth + 1));
        EXPECT_EQ(z.tip->vSlotOffset[10], D3DXVECTOR3(-1, 2, 3));

        const uint64_t before = SlotPrint(z.root());
        const SlotShift in = InsertSlot(&Cha, 3);
        EXPECT_EQ(z.tip->vSlotOffset[8], D3DXVECTOR3(1, 2, 3)) << "slot 7 moved up";
        EXPECT_NE(SlotPrint(z.root()), before);
        UndoInsertSlot(&Cha, in);
        EXPECT_EQ(SlotPrint(z.root()), before);
        const SlotShift del = DeleteSlot(&Cha, 3);
        EXPECT_EQ(z.tip->vSlotOffset[6], D3DXVECTOR3(1, 2, 3)) << "slot 7 moved down";
        UndoDeleteSlot(&Cha, del);
        EXPECT_EQ(SlotPrint(z.root()), before);
    });
}
