// Inserting and deleting a pose slot in every part, and taking it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "demo_figure.h"
#include "model/pose_tools.h"
#include "model/segment_curves.h"

namespace {

// SameBits compares raw bytes, so +0.0f and -0.0f count as different. FullFigure plants a -0
// offset so that a restore that rebuilds equal values instead of the same bits fails.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The demo figure with a pose of its own in every slot of every part, a -0
// among the offsets, and a speed and a timing curve of its own for every slot.
struct FullFigure : DemoFigure {
    // Each slot n of part i gets angles scaled by n and i and offset (n, i, -0). Slot 3 of part 2,
    // for example, gets yaw 0.03, pitch 0.2, roll -0.06 and offset (3, 2, -0), so a slot moved to
    // the wrong place can't match by chance.
    FullFigure() {
        for (int i = 0; i < kDemoCount; ++i)
            for (int n = 0; n < kSlotCount; ++n) {
                D3DXMatrixRotationYawPitchRoll(&part[i]->mSlotRot[n], 0.01f * n, 0.1f * i, -0.02f * n);
                part[i]->vSlotOffset[n] = D3DXVECTOR3(float(n), float(i), -0.0f);
            }
        for (int n = 0; n < kSlotCount; ++n) {
            // Speeds run 0.001, 0.002, … by slot, and each curve's second control value differs
            // the same way, so a shifted speed or curve is told apart from its neighbours.
            Cha.Speed[n] = 0.001f * float(n + 1);
            MakeBezierCurve(0.5f, 0.01f * float(n + 1), 0.5f, 1.0f, &SegmentCurves[n]);
        }
        No = 5;
    }
    ~FullFigure() { ResetSegmentCurves(); }
};

// Every part's slots and the speeds, as they stand.
struct Slots {
    std::vector<MOTIONOBJ> parts;
    float speed[kSlotCount];
    TimingCurve curve[kSlotCount];
    // Parts are copied by value, and the global Cha.Speed and SegmentCurves are snapshotted with
    // them, since inserting and deleting shift those tables along with every part's slots.
    explicit Slots(const DemoFigure& f) {
        for (MOTIONOBJ* p : f.part) parts.push_back(*p);
        std::memcpy(speed, Cha.Speed, sizeof speed);
        std::copy(SegmentCurves, SegmentCurves + kSlotCount, curve);
    }
    // The live mRot and vOffset are checked too, so an edit that disturbs the current pose fails.
    // Parts are matched by index, so both snapshots must come from the same figure.
    bool SameAs(const Slots& o) const {
        for (size_t i = 0; i < parts.size(); ++i)
            if (!SameBits(parts[i].mSlotRot, o.parts[i].mSlotRot) ||
                !SameBits(parts[i].vSlotOffset, o.parts[i].vSlotOffset) ||
                !SameBits(parts[i].mRot, o.parts[i].mRot) || !SameBits(parts[i].vOffset, o.parts[i].vOffset))
                return false;
        return SameBits(speed, o.speed) && std::equal(curve, curve + kSlotCount, o.curve);
    }
};

// A slot reads as empty when it holds the identity rotation and a zero offset, bit for bit.
bool NeverStored(const MOTIONOBJ& p, int n) {
    return SameBits(p.mSlotRot[n], kIdentityMatrix) && SameBits(p.vSlotOffset[n], D3DXVECTOR3(0, 0, 0));
}

// Finds the pose saved for a part by pointer, or nullptr if the shift saved none for it.
const SavedPose* PushedOut(const SlotShift& s, const MOTIONOBJ* part) {
    for (const SavedPose& p : s.poses)
        if (p.part == part) return &p;
    return nullptr;
}

}  // namespace

TEST(SlotShift, InsertOpensAnEmptySlotMovesTheRestUpAndTheUndoPutsBackEveryBit) {
    // The cases cover the first slot, a middle one and the last two, where the slot pushed off the
    // end is the opened one's neighbour or the opened one itself.
    for (int at : {0, 7, 198, 199}) {
        SCOPED_TRACE(at);
        FullFigure f;
        const Slots before(f);
        const SlotShift s = InsertSlot(&Cha, at);
        ASSERT_EQ(s.at, at);
        ASSERT_EQ(s.poses.size(), size_t(kDemoCount));
        EXPECT_TRUE(SameBits(s.speed, before.speed[kSlotCount - 1]));
        for (int i = 0; i < kDemoCount; ++i) {
            const MOTIONOBJ& now = *f.part[i];
            const MOTIONOBJ& old = before.parts[size_t(i)];
            for (int n = 0; n < kSlotCount; ++n) {
                if (n == at) {
                    EXPECT_TRUE(NeverStored(now, n)) << i;
                    continue;
                }
                // With at = 7, slot 5 keeps old slot 5 and slot 8 holds old slot 7. The old last
                // slot is saved in the shift rather than lost.
                const int from = n < at ? n : n - 1;
                EXPECT_TRUE(SameBits(now.mSlotRot[n], old.mSlotRot[from])) << i << " slot " << n;
                EXPECT_TRUE(SameBits(now.vSlotOffset[n], old.vSlotOffset[from])) << i << " slot " << n;
            }
            const SavedPose* out = PushedOut(s, f.part[i]);
            ASSERT_TRUE(out) << i;
            EXPECT_TRUE(SameBits(out->rot, old.mSlotRot[kSlotCount - 1])) << i;
            EXPECT_TRUE(SameBits(out->offset, old.vSlotOffset[kSlotCount - 1])) << i;
        }
        for (int n = 0; n < kSlotCount; ++n) {
            // The opened slot gets speed AnimeFramePlus and a default curve. All other slots carry
            // the same shift as the poses.
            EXPECT_EQ(Cha.Speed[n], n == at ? AnimeFramePlus : before.speed[n < at ? n : n - 1]) << n;
            EXPECT_EQ(SegmentCurves[n], n == at ? TimingCurve{} : before.curve[n < at ? n : n - 1]) << n;
        }
        EXPECT_EQ(s.curve, before.curve[kSlotCount - 1]);

        UndoInsertSlot(&Cha, s);
        EXPECT_TRUE(Slots(f).SameAs(before));
        // Redo and undo again: still the same bits.
        UndoInsertSlot(&Cha, InsertSlot(&Cha, at));
        EXPECT_TRUE(Slots(f).SameAs(before));
    }
}

TEST(SlotShift, DeleteMovesTheRestDownEmptiesTheLastSlotAndTheUndoPutsBackEveryBit) {
    for (int at : {0, 7, 198, 199}) {
        SCOPED_TRACE(at);
        FullFigure f;
        const Slots before(f);
        const SlotShift s = DeleteSlot(&Cha, at);
        ASSERT_EQ(s.at, at);
        EXPECT_TRUE(SameBits(s.speed, before.speed[at]));
        for (int i = 0; i < kDemoCount; ++i) {
            const MOTIONOBJ& now = *f.part[i];
            const MOTIONOBJ& old = before.parts[size_t(i)];
            for (int n = 0; n < kSlotCount - 1; ++n) {
                // With at = 7, slot 7 takes old slot 8. The last slot is left empty, with speed
                // AnimeFramePlus and a default curve.
                const int from = n < at ? n : n + 1;
                EXPECT_TRUE(SameBits(now.mSlotRot[n], old.mSlotRot[from])) << i << " slot " << n;
                EXPECT_TRUE(SameBits(now.vSlotOffset[n], old.vSlotOffset[from])) << i << " slot " << n;
            }
            EXPECT_TRUE(NeverStored(now, kSlotCount - 1)) << i;
            const SavedPose* out = PushedOut(s, f.part[i]);
            ASSERT_TRUE(out) << i;
            EXPECT_TRUE(SameBits(out->rot, old.mSlotRot[at])) << i;
        }
        for (int n = 0; n < kSlotCount; ++n) {
            EXPECT_EQ(Cha.Speed[n], n == kSlotCount - 1 ? AnimeFramePlus : before.speed[n < at ? n : n + 1])
                << n;
            EXPECT_EQ(SegmentCurves[n],
                      n == kSlotCount - 1 ? TimingCurve{} : before.curve[n < at ? n : n + 1])
                << n;
        }
        EXPECT_EQ(s.curve, before.curve[at]);

        UndoDeleteSlot(&Cha, s);
        EXPECT_TRUE(Slots(f).SameAs(before));
        UndoDeleteSlot(&Cha, DeleteSlot(&Cha, at));
        EXPECT_TRUE(Slots(f).SameAs(before));
    }
}

// Indexes below zero, at kSlotCount or far beyond return at = -1. Undoing such a result must also
// leave every bit unchanged.
TEST(SlotShift, ASlotOutsideTheRangeMovesNothing) {
    FullFigure f;
    const Slots before(f);
    for (int at : {-1, kSlotCount, 100000}) {
        const SlotShift in = InsertSlot(&Cha, at);
        const SlotShift del = DeleteSlot(&Cha, at);
        EXPECT_EQ(in.at, -1);
        EXPECT_EQ(del.at, -1);
        UndoInsertSlot(&Cha, in);
        UndoDeleteSlot(&Cha, del);
    }
    EXPECT_TRUE(Slots(f).SameAs(before));
}
