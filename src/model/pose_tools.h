// Pose tools over the part tree: which slots hold a pose, copy and paste of
// poses by part name (as they are or mirrored left to right), a part's
// rotation as three angles, and inserting or deleting a slot.
//
// Plain model code: the editor's commands call these and keep what they
// return, so that an undo puts every pose, slot and speed back bit for bit.
// Every walk here is a loop (NextInWalk), so a tree may be as deep as memory
// allows. Functions that allocate do so before they change anything: on
// std::bad_alloc the document is as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/motion.h"
#include "platform/math/timing_curve.h"

// ---------------------------------------------------------------------------
// Stored slots

// stored[n] becomes true when some part of the tree below `root` (the root
// included) holds in slot n anything but the never-stored pose, the identity
// rotation and a zero offset, compared bit for bit. A slot is left alone once
// a part has shown it stored, so a full figure costs parts x slots at most.
void FindStoredSlots(const MOTIONOBJ* root, bool stored[kSlotCount]);
// Whether slot n holds a pose in that sense (false for n outside 0..199).
bool SlotHoldsPose(const MOTIONOBJ* root, int n);

// ---------------------------------------------------------------------------
// Where a pose is read or written: the parts' current pose (mRot, vOffset,
// what the view shows) or one of the 200 slots.
struct PoseAt {
    int slot;  // 0..199, or -1 for the current pose
    static constexpr PoseAt View() { return {-1}; }
    static constexpr PoseAt Slot(int n) { return {n}; }
    constexpr bool IsView() const { return slot == -1; }
    constexpr bool IsValid() const { return slot >= -1 && slot < kSlotCount; }
};

// One part's pose at one place, as it stood: what an undo writes back.
struct SavedPose {
    MOTIONOBJ* part;
    PoseAt at;
    D3DXMATRIX rot;
    D3DXVECTOR3 offset;
};

// Poses of some parts. The parts are pointers: the undo history keeps a
// deleted part alive and in its place again before an older step runs.
struct PoseSnapshot {
    std::vector<SavedPose> poses;
};

// The pose of one part at `at`, e.g. before and after a typed-in angle.
PoseSnapshot SnapshotPart(MOTIONOBJ* part, PoseAt at);
// Writes every pose of `snapshot` (last first, so that a part listed twice
// ends as it was first) and returns the poses it replaced: applying the
// result takes the change back, applying that again redoes it.
PoseSnapshot ApplySnapshot(const PoseSnapshot& snapshot);

// ---------------------------------------------------------------------------
// Pose clipboard

// One copied pose, keyed by the part's name (CP932 bytes).
struct ClipPose {
    std::string name;
    D3DXMATRIX rot;
    D3DXVECTOR3 offset;
};

// Poses by part name, in walk order from the copied part. A plain value: it
// outlives the tree it came from, so a paste after loading another file or
// deleting a part still finds the namesakes that are left.
struct PoseClip {
    std::vector<ClipPose> parts;
};

struct PasteResult {
    PoseSnapshot undo;  // the poses the paste overwrote; ApplySnapshot(undo) undoes it
    int pasted = 0;     // parts of the figure that took a pose
    int skipped = 0;    // copied poses that found no part to go to (no namesake or partner)
    // Mirrored paste only, CP932 names in walk order: parts that took their
    // own pose mirrored for want of a partner in the figure, and among them
    // those whose name reads as one side (右腕 without a 左腕, ArmR without
    // ArmL): the ones to show kMirrorRuleText for.
    std::vector<std::string> unpaired;
    std::vector<std::string> unmatched;
};

// The pose of `top` and its subtree (pass the root for the whole figure) at
// `from`. An invalid place gives an empty clip.
PoseClip CopyPose(const MOTIONOBJ* top, PoseAt from);
// Writes the clip's poses to the parts of the tree below `root` at `to`.
// Plain: each part takes its namesake's pose, bit for bit. Mirrored: a part
// whose partner (MirrorPartner) is in the figure takes the partner's pose
// mirrored, any other part its own pose mirrored; parts with nothing to take
// are left alone. Copy then plain paste gives the copied bits exactly.
PasteResult PastePose(const PoseClip& clip, MOTIONOBJ* root, PoseAt to, bool mirrored);

// ---------------------------------------------------------------------------
// Left and right

// The name of the part on the other side, or nothing. Names are CP932 and are
// read character by character (a trail byte is never taken for a letter):
//  - every 右 becomes 左 and every 左 becomes 右, anywhere in the name;
//  - otherwise a side mark R, L, Right or Left (any case) at the start or, if
//    none is there, at the end of the name. A mark at the start counts when the
//    name ends there or goes on with a separator (_ . - or a space) or with a
//    capital followed by a small letter: R_Arm, r_arm, RArm, RightHand,
//    left.leg. A mark at the end counts when the name before it is empty or
//    ends with a separator, or ends with a small letter while the mark begins
//    with a capital: Arm_R, arm.l, ArmR, handLeft. "Rotor", "Bell", "LEFTOVER"
//    and "rightarm" have no partner.
//  - R and L swap keeping their case; Right and Left are written all capitals,
//    capitalised or small as the mark was. A name whose partner would not pair
//    back to it (an odd mix such as "LEft_x") has no partner.
std::optional<std::string> MirrorPartner(std::string_view name);

// The pairing rule as the message shows it (UTF-8).
extern const char kMirrorRuleText[];

// A local pose mirrored in the parent's YZ plane: with S = diag(-1, 1, 1, 1)
// the rotation becomes S * R * S and the offset (x, y, z) becomes (-x, y, z).
// Only signs change, and a zero stays +0 so that a never-stored pose mirrors
// to itself bit for bit.
D3DXMATRIX MirrorRotation(const D3DXMATRIX& r);
D3DXVECTOR3 MirrorOffset(const D3DXVECTOR3& v);

// ---------------------------------------------------------------------------
// Exact angles

// A rotation as angles in degrees, in one fixed order: the part turns about
// Z first, then about X, then about Y, each about its parent's axes, i.e.
// mRot = RZ(z) * RX(x) * RY(y), the order of D3DXMatrixRotationYawPitchRoll
// (yaw y, pitch x, roll z) and of the demo's poses. x lies in -90..90, y and z
// in -180..180. At x = +-90 (Z and Y then turn about the same axis) y is 0
// and z takes the whole turn.
void RotationToAngles(const D3DXMATRIX& m, float* xDeg, float* yDeg, float* zDeg);
// The rotation of those angles (radians = degrees * kDegToRad, as the editor
// converts). A zero angle contributes no factor, so a single angle gives
// exactly that D3DXMatrixRotationX/Y/Z matrix.
D3DXMATRIX AnglesToRotation(float xDeg, float yDeg, float zDeg);

// The order, for the angle boxes' tooltip (UTF-8).
extern const char kAngleOrderText[];

// ---------------------------------------------------------------------------
// Inserting and deleting slots

// What a slot shift pushed out, for its undo: the poses (slot 199's on
// insert, slot `at`'s on delete) of every part, and that slot's speed and
// timing curve.
struct SlotShift {
    int at = -1;  // -1: nothing moved (slot out of range)
    float speed = 0.0f;
    TimingCurve curve;
    std::vector<SavedPose> poses;
};

// Inserts a never-stored slot at `at` in every part: slots at..198 move to
// at+1..199 and so do their speeds and the segment curves (SegmentCurves);
// slot `at` gets the speed AnimeFramePlus and a linear segment.
// Returns slot 199's old content (ask with SlotHoldsPose(root, 199) first).
SlotShift InsertSlot(_MOTIONDATA* data, int at);
// Deletes slot `at` in every part: later slots, speeds and segment curves move
// down by one; slot 199 becomes never-stored with the speed AnimeFramePlus and
// a linear segment.
SlotShift DeleteSlot(_MOTIONDATA* data, int at);
// Put every slot, speed and curve back bit for bit, on the tree the shift was made on.
void UndoInsertSlot(_MOTIONDATA* data, const SlotShift& shift);
void UndoDeleteSlot(_MOTIONDATA* data, const SlotShift& shift);
