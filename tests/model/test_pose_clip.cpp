// Which slots hold a pose; copy and paste of poses by part name, as they are
// and mirrored left to right; the pairing of left and right names.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "demo_figure.h"
#include "model/pose_tools.h"

namespace {

// Byte comparison of any value, so values equal by == but encoded differently, such as -0 and +0,
// count as different.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// RotOf and OffsetOf give a reference into either the live pose or one slot, so one helper can
// write or read whichever place a case names.
D3DXMATRIX& RotOf(MOTIONOBJ* p, PoseAt at) { return at.IsView() ? p->mRot : p->mSlotRot[at.slot]; }
D3DXVECTOR3& OffsetOf(MOTIONOBJ* p, PoseAt at) { return at.IsView() ? p->vOffset : p->vSlotOffset[at.slot]; }

// A pose of its own for every part at `at`, with a -0 among the offsets so
// that only a copy of the bits compares equal.
void Scramble(const DemoFigure& f, PoseAt at, float seed) {
    // Rows left out of the figure have a null part and are passed over.
    for (int i = 0; i < kDemoCount; ++i) {
        if (!f.part[i]) continue;
        // The angles depend on both seed and row, so every part differs and so does every call;
        // with seed * i, row 0 gets no roll.
        D3DXMatrixRotationYawPitchRoll(&RotOf(f.part[i], at), seed + 0.1f * i, 0.3f - 0.05f * i, seed * i);
        // The -0 in y equals +0 by value but not by bits, so only an exact copy of the offset
        // passes SameBits.
        OffsetOf(f.part[i], at) = D3DXVECTOR3(seed * i, -0.0f, 1.0f / (3.0f + i));
    }
}

// Degrees about X, Y and Z, in the order AnglesToRotation uses: Y as yaw, X as pitch and Z as
// roll.
D3DXMATRIX Turn(float xDeg, float yDeg, float zDeg) {
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, yDeg * kDegToRad, xDeg * kDegToRad, zDeg * kDegToRad);
    return m;
}

std::vector<std::string> Names(std::initializer_list<const char*> names) {
    return {names.begin(), names.end()};
}

}  // namespace

TEST(StoredSlots, ASlotHoldsAPoseWhenAnyPartDiffersBitwiseFromTheNeverStoredPose) {
    FreshDocument doc;
    MOTIONOBJ* a = AddChild(doc.root(), "a");
    MOTIONOBJ* a1 = AddChild(a, "a1");
    MOTIONOBJ* b = AddChild(doc.root(), "b");
    bool stored[kSlotCount];
    FindStoredSlots(doc.root(), stored);
    // A new tree holds only the never-stored pose in every slot, so no slot counts as stored.
    for (int n = 0; n < kSlotCount; ++n) EXPECT_FALSE(stored[n]) << n;

    a1->vSlotOffset[0].z = -0.0f;  // equal in value, not in bits
    D3DXMatrixRotationX(&b->mSlotRot[5], 0.1f);
    // The root counts too, and so does the last slot, 199.
    doc.root()->vSlotOffset[199].x = 1;
    a->mSlotRot[7] = kIdentityMatrix;  // stored, but the never-stored pose
    FindStoredSlots(doc.root(), stored);
    for (int n = 0; n < kSlotCount; ++n) {
        const bool want = n == 0 || n == 5 || n == 199;
        EXPECT_EQ(stored[n], want) << n;
        EXPECT_EQ(SlotHoldsPose(doc.root(), n), want) << n;
    }
    // Slot numbers outside 0 to kSlotCount - 1 give false.
    EXPECT_FALSE(SlotHoldsPose(doc.root(), -1));
    EXPECT_FALSE(SlotHoldsPose(doc.root(), kSlotCount));

    // Below a part, only its subtree counts.
    FindStoredSlots(a, stored);
    // Slot 0 stays marked through a1, while slots 5 and 199 belong to b and the root, outside a's
    // subtree.
    for (int n = 0; n < kSlotCount; ++n) EXPECT_EQ(stored[n], n == 0) << n;
}

TEST(PoseClip, PastedPosesAreTheCopiedBitsAndTheUndoPutsTheOldBitsBack) {
    const struct {
        PoseAt from, to;
    } cases[] = {
        {PoseAt::Slot(2), PoseAt::Slot(20)},
        {PoseAt::Slot(2), PoseAt::View()},
        {PoseAt::View(), PoseAt::Slot(20)},
    };
    // One case for each direction: slot to slot, slot to view, and view to slot.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.slot << " -> " << c.to.slot);
        DemoFigure f;
        Scramble(f, c.from, 0.7f);
        Scramble(f, c.to, -1.3f);
        // Slot 21 is a bystander: a paste into one place must leave every other slot alone.
        Scramble(f, PoseAt::Slot(21), 2.1f);
        std::vector<MOTIONOBJ> before;
        // Whole-record copies, so every field from before the paste can be checked afterwards;
        // DemoFigure with no skip fills every row, so no pointer here is null.
        for (MOTIONOBJ* p : f.part) before.push_back(*p);

        const PasteResult r = PastePose(CopyPose(f.root(), c.from), f.root(), c.to, false);
        EXPECT_EQ(r.pasted, kDemoCount);
        EXPECT_EQ(r.skipped, 0);
        for (int i = 0; i < kDemoCount; ++i) {
            MOTIONOBJ* p = f.part[i];
            MOTIONOBJ& old = before[size_t(i)];
            EXPECT_TRUE(SameBits(RotOf(p, c.to), RotOf(&old, c.from))) << i;
            EXPECT_TRUE(SameBits(OffsetOf(p, c.to), OffsetOf(&old, c.from))) << i;
            EXPECT_TRUE(SameBits(p->mSlotRot[21], old.mSlotRot[21])) << i;
        }

        // Applying the undo snapshot returns a snapshot of what it overwrote, which is the pasted
        // pose, so applying that result again redoes the paste.
        const PoseSnapshot redo = ApplySnapshot(r.undo);
        for (int i = 0; i < kDemoCount; ++i) {
            EXPECT_TRUE(SameBits(RotOf(f.part[i], c.to), RotOf(&before[size_t(i)], c.to))) << i;
            EXPECT_TRUE(SameBits(OffsetOf(f.part[i], c.to), OffsetOf(&before[size_t(i)], c.to))) << i;
        }
        ApplySnapshot(redo);
        for (int i = 0; i < kDemoCount; ++i)
            EXPECT_TRUE(SameBits(RotOf(f.part[i], c.to), RotOf(&before[size_t(i)], c.from))) << i;
    }
}

TEST(PoseClip, ACopyOutlivesItsTreeAndPastesOntoTheNamesakesThatAreLeft) {
    PoseClip clip;
    {
        DemoFigure f;
        Scramble(f, PoseAt::Slot(2), 0.4f);
        // The clip holds each part's name as a string with its rotation and offset, so it stays
        // usable after the figure is destroyed at the end of the block.
        clip = CopyPose(f.root(), PoseAt::Slot(2));
    }
    ASSERT_EQ(clip.parts.size(), size_t(kDemoCount));

    // Leaving out the right arm also leaves out its hand and spare, whose parent is then null, so
    // three clip entries find no namesake.
    DemoFigure f(kRArm);  // no right arm, hand or pompom
    MOTIONOBJ* tail = AddChild(f.root(), "tail");
    const PasteResult r = PastePose(clip, f.root(), PoseAt::Slot(2), false);
    EXPECT_EQ(r.pasted, kDemoCount - 3);
    EXPECT_EQ(r.skipped, 3);
    // A part absent from the clip keeps its slot untouched.
    EXPECT_TRUE(SameBits(tail->mSlotRot[2], kIdentityMatrix));
    for (const ClipPose& c : clip.parts) {
        MOTIONOBJ* p = FindPartNamed(f.root(), c.name.c_str());
        if (!p) continue;
        EXPECT_TRUE(SameBits(p->mSlotRot[2], c.rot)) << c.name;
        EXPECT_TRUE(SameBits(p->vSlotOffset[2], c.offset)) << c.name;
    }
}

TEST(PoseClip, ASubtreeCopyHoldsThatPartAndEverythingBelowIt) {
    DemoFigure f;
    Scramble(f, PoseAt::Slot(1), 0.9f);
    // Copying from a part takes that part and its whole subtree, in walk order.
    const PoseClip clip = CopyPose(f.part[kRShoulder], PoseAt::Slot(1));
    std::vector<std::string> names;
    for (const ClipPose& c : clip.parts) names.push_back(c.name);
    EXPECT_EQ(names, Names({kDemoParts[kRShoulder].name, kDemoParts[kRArm].name, kDemoParts[kRHand].name,
                            kDemoParts[kRSpare].name}));
    // Pasting at the root looks up each clip entry by name anywhere in the tree, so the four poses
    // land back on their own parts.
    const PasteResult r = PastePose(clip, f.root(), PoseAt::Slot(9), false);
    EXPECT_EQ(r.pasted, 4);
    for (int i = 0; i < kDemoCount; ++i) {
        const bool copied = i >= kRShoulder && i <= kRSpare;
        // Slot 9 equals slot 1 only on the four copied rows; the other rows keep a new part's slot
        // rotation there, while their slot 1 was scrambled.
        EXPECT_EQ(SameBits(f.part[i]->mSlotRot[9], f.part[i]->mSlotRot[1]), copied) << i;
    }
}

// The demo dances with its right arm up; the mirrored paste makes it dance
// the same with the left: every part lands where its twin stood, mirrored in
// x, and turned as its twin mirrored.
TEST(MirroredPaste, TheDemoRaisingItsRightArmRaisesItsLeftInTheMirror) {
    // Each row's twin; the middle parts are their own.
    const int twin[kDemoCount] = {0, 1, 2, 7, 8, 9, 10, 3, 4, 5, 6, 11, 15, 16, 17, 12, 13, 14};
    DemoFigure f;
    MOTIONOBJ* const* p = f.part;
    p[kWhole]->mRot = Turn(0, 10, 0);
    p[kWhole]->vOffset = D3DXVECTOR3(0.3f, -0.12f, 0.1f);
    p[kUpper]->mRot = Turn(0, 0, 6);
    p[kFace]->mRot = Turn(5, 20, 10);
    p[kFace]->vOffset.x = 0.05f;
    p[kRArm]->mRot = Turn(-10, 0, 150);
    p[kRHand]->mRot = Turn(-20, 0, 0);
    // The left arm is posed too, so the mirror must carry each side across rather than only copy
    // the right onto the left.
    p[kLArm]->mRot = Turn(10, 0, -30);
    p[12]->mRot = Turn(-20, 0, 0);  // right thigh
    p[13]->mRot = Turn(30, 5, 0);   // right leg
    // DataSave stores the live pose into slot No, here 3, the source of the copy.
    No = 3;
    DataSave(f.root(), f.root());

    const PasteResult r = PastePose(CopyPose(f.root(), PoseAt::Slot(3)), f.root(), PoseAt::Slot(4), true);
    EXPECT_EQ(r.pasted, kDemoCount);
    EXPECT_EQ(r.skipped, 0);
    // Rows 0, 1, 2 and 11 have no left or right twin and are mirrored in place and listed;
    // unmatched stays empty because every sided name here finds its twin.
    EXPECT_EQ(r.unpaired, Names({kDemoParts[kWhole].name, kDemoParts[kUpper].name, kDemoParts[kFace].name,
                                 kDemoParts[11].name}));
    EXPECT_TRUE(r.unmatched.empty());

    // Loads a slot into the live pose, composes the tree, and records every part's world position
    // and matrix.
    auto pose = [&](int slot, D3DXVECTOR3* at, D3DXMATRIX* world) {
        No = slot;
        DataLoad(f.root(), f.root());
        Trans(f.root(), f.root());
        Gousei(f.root(), f.root());
        for (int i = 0; i < kDemoCount; ++i) {
            at[i] = p[i]->vWorldPos;
            world[i] = p[i]->mWorld;
        }
    };
    D3DXVECTOR3 right[kDemoCount], left[kDemoCount];
    D3DXMATRIX rightWorld[kDemoCount], leftWorld[kDemoCount];
    pose(3, right, rightWorld);
    pose(4, left, leftWorld);
    for (int i = 0; i < kDemoCount; ++i) {
        const D3DXVECTOR3& a = left[i];
        // The left result of row i is compared with the right result of its twin, e.g. row 9 (left
        // hand) against row 5 (right hand).
        const D3DXVECTOR3& b = right[twin[i]];
        EXPECT_NEAR(a.x, -b.x, 1e-5f) << i;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << i;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << i;
        // The world frame too: S * W * S.
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                // S is the identity with -1 at [0][0]; S * W * S negates an entry when exactly one
                // of row and column is 0, e.g. [0][1] and [3][0] flip sign while [0][0] keeps it.
                const float sign = (row == 0) != (col == 0) ? -1.0f : 1.0f;
                EXPECT_NEAR(leftWorld[i].m[row][col], sign * rightWorld[twin[i]].m[row][col], 1e-5f) << i;
            }
    }
    // Rules out a result that agrees only through symmetry: in the copied pose the left hand hangs
    // below its shoulder, and in the mirrored one it must be raised.
    EXPECT_LT(right[kLHand].y, right[kLShoulder].y) << "the left hand hangs in the copied pose";
    EXPECT_GT(left[kLHand].y, left[kLShoulder].y) << "and is raised in the mirrored one";
}

TEST(MirroredPaste, AOneSidedCopyGoesToTheOtherSideOnly) {
    DemoFigure f;
    f.part[kRArm]->mSlotRot[3] = Turn(-10, 0, 150);
    f.part[kRHand]->vSlotOffset[3] = D3DXVECTOR3(0.01f, -0.9f, 0.02f);
    std::vector<MOTIONOBJ> before;
    for (MOTIONOBJ* p : f.part) before.push_back(*p);

    // The clip holds only the right shoulder's subtree, so the mirrored paste writes the four left
    // rows and nothing else.
    const PasteResult r =
        PastePose(CopyPose(f.part[kRShoulder], PoseAt::Slot(3)), f.root(), PoseAt::Slot(3), true);
    EXPECT_EQ(r.pasted, 4);
    EXPECT_EQ(r.skipped, 0);
    EXPECT_TRUE(r.unpaired.empty());
    for (int i = 0; i < kDemoCount; ++i) {
        const bool left = i >= kLShoulder && i <= kLSpare;
        // Left rows 7 to 10 lie four rows after their right twins 3 to 6; every other row must be
        // unchanged from before.
        const MOTIONOBJ& src = before[size_t(left ? i - 4 : i)];
        const D3DXMATRIX rot = left ? MirrorRotation(src.mSlotRot[3]) : src.mSlotRot[3];
        const D3DXVECTOR3 off = left ? MirrorOffset(src.vSlotOffset[3]) : src.vSlotOffset[3];
        EXPECT_TRUE(SameBits(f.part[i]->mSlotRot[3], rot)) << i;
        EXPECT_TRUE(SameBits(f.part[i]->vSlotOffset[3], off)) << i;
    }
    // The right hand's x of 0.01 comes back negated, exactly -0.01.
    EXPECT_EQ(f.part[kLHand]->vSlotOffset[3].x, -0.01f);
}

TEST(MirroredPaste, APartWithoutItsTwinIsMirroredInPlaceAndNamed) {
    FreshDocument doc;
    RenamePart(doc.root(), "body");
    MOTIONOBJ* armR = AddChild(doc.root(), "ArmR");
    MOTIONOBJ* head = AddChild(doc.root(), "Head");
    MOTIONOBJ* foot = AddChild(doc.root(), "\x89\x45\x91\xAB");  // 右足, no 左足
    armR->mRot = Turn(0, 0, 40);
    armR->vOffset = D3DXVECTOR3(1, 2, 3);
    head->mRot = Turn(0, 30, 0);
    foot->vOffset = D3DXVECTOR3(0.5f, 0, 0);

    // body and Head carry no side mark; ArmR and the foot name a side whose twin part is missing,
    // so they are listed as unmatched as well as unpaired.
    const PasteResult r = PastePose(CopyPose(doc.root(), PoseAt::View()), doc.root(), PoseAt::Slot(1), true);
    EXPECT_EQ(r.pasted, 4);
    EXPECT_EQ(r.unpaired, Names({"body", "ArmR", "Head", "\x89\x45\x91\xAB"}));
    EXPECT_EQ(r.unmatched, Names({"ArmR", "\x89\x45\x91\xAB"}));
    EXPECT_TRUE(SameBits(armR->mSlotRot[1], MirrorRotation(armR->mRot)));
    EXPECT_EQ(armR->vSlotOffset[1], D3DXVECTOR3(-1, 2, 3));
    // Mirroring a turn about Y reverses its angle.
    EXPECT_EQ(head->mSlotRot[1], Turn(0, -30, 0));
    EXPECT_EQ(foot->vSlotOffset[1], D3DXVECTOR3(-0.5f, 0, 0));
    EXPECT_TRUE(std::strstr(kMirrorRuleText, "Right") && std::strstr(kMirrorRuleText, "r_"));
}

TEST(MirroredPaste, TheNeverStoredPoseMirrorsToItselfBitForBit) {
    FreshDocument doc;
    AddChild(AddChild(doc.root(), "r_arm"), "r_hand");
    AddChild(doc.root(), "l_arm");
    const PasteResult r =
        PastePose(CopyPose(doc.root(), PoseAt::Slot(50)), doc.root(), PoseAt::Slot(51), true);
    // A mirrored zero offset that came back as -0 would make slot 51 count as stored, since
    // FindStoredSlots compares bits.
    EXPECT_EQ(r.pasted, 4);  // the arms swap, the root and r_hand (no l_hand) turn in place
    EXPECT_FALSE(SlotHoldsPose(doc.root(), 51));
}

TEST(MirroredPaste, MirroringIsTheReflectionInTheParentsYZPlane) {
    D3DXMATRIX r, s = kIdentityMatrix, srs;
    D3DXMatrixRotationYawPitchRoll(&r, 0.3f, -0.7f, 1.1f);
    s._11 = -1;
    // srs = S * R * S, with S the reflection of x.
    D3DXMatrixMultiply(&srs, &s, &r);
    D3DXMatrixMultiply(&srs, &srs, &s);
    EXPECT_EQ(MirrorRotation(r), srs);
    EXPECT_EQ(MirrorOffset(D3DXVECTOR3(1.5f, -2, 3)), D3DXVECTOR3(-1.5f, -2, 3));
    // The identity and a zero offset must come back with the same bits, so no -0 appears.
    EXPECT_TRUE(SameBits(MirrorRotation(kIdentityMatrix), kIdentityMatrix));
    EXPECT_TRUE(SameBits(MirrorOffset(D3DXVECTOR3(0, 0, 0)), D3DXVECTOR3(0, 0, 0)));
}

TEST(MirrorPartner, NamesPairByTheSideTheyName) {
    const struct {
        const char* name;
        const char* partner;  // null: none
    } cases[] = {
        // 右 and 左 anywhere, as characters.
        {"\x89\x45\x98\x72", "\x8D\xB6\x98\x72"},                  // 右腕 / 左腕
        {"\x8D\xB6\x91\xAB\x8E\xF1", "\x89\x45\x91\xAB\x8E\xF1"},  // 左足首 / 右足首
        {"arm\x89\x45", "arm\x8D\xB6"},                            // arm右 / arm左
        {"\x89\x45\x8D\xB6", "\x8D\xB6\x89\x45"},                  // 右左 / 左右
        {"\x8A\xE7", nullptr},                                     // 顔
        {"\x82\x89\x45", nullptr},  // ｉE: its bytes hold those of 右 across two characters
        {"\x82\x8D\xB6", nullptr},  // ｍ and a half-width ｶ: those of 左
        // Marks at the start.
        {"R_Arm", "L_Arm"},
        {"r_arm", "l_arm"},
        {"RArm", "LArm"},
        {"l.leg", "r.leg"},
        {"R-hand", "L-hand"},
        {"R arm", "L arm"},
        {"RightHand", "LeftHand"},
        {"LEFT_LEG", "RIGHT_LEG"},
        {"right_foot", "left_foot"},
        {"R", "L"},
        {"Left", "Right"},
        // Marks at the end.
        {"ArmR", "ArmL"},
        {"Arm.L", "Arm.R"},
        {"arm_l", "arm_r"},
        {"Hand_Right", "Hand_Left"},
        {"handLeft", "handRight"},
        {"FOOT_RIGHT", "FOOT_LEFT"},
        {"\x98\x72_R", "\x98\x72_L"},  // 腕_R
        // No side.
        {"Rotor", nullptr},
        {"Bell", nullptr},
        {"LEFTOVER", nullptr},
        {"rightarm", nullptr},
        {"Lefty", nullptr},
        {"ARMR", nullptr},
        {"Arm", nullptr},
        {"", nullptr},
        {"LR", nullptr},
        {"LEft_x", nullptr},     // would come back as Left_x
        {"\x98\x72R", nullptr},  // 腕R: no small letter before the capital
        {"\x83\x63R", nullptr},  // ツR: ツ ends in the byte of 'c'
        {"\x83\x5FR", nullptr},  // ダR: ダ ends in the byte of '_'
        {"x\x83\x52", nullptr},  // xコ: コ ends in the byte of 'R'
    };
    for (const auto& c : cases) {
        const std::optional<std::string> got = MirrorPartner(c.name);
        if (!c.partner) {
            EXPECT_FALSE(got) << c.name << " -> " << *got;
            continue;
        }
        ASSERT_TRUE(got) << c.name;
        EXPECT_EQ(*got, c.partner) << c.name;
        // Every case that has a partner must also pair back: the partner's partner is the original
        // name.
        EXPECT_EQ(MirrorPartner(*got), std::optional<std::string>(c.name)) << c.name << " pairs back";
    }
}
