// The pose tools beside the pages: copy and paste of poses (plain or mirrored
// left for right), the current part's pose typed in as angles and offset, and
// inserting and deleting slots. Each change is one undo step.
#pragma once

#include "model/motion.h"

// Copies the pose of the whole figure, or of the current part and its
// subtree, from the view (the current pose) or from the current slot.
void CopyPoseCommand(bool fromSlot, bool currentPartOnly);
// Pastes what was copied onto the view or into the current slot, parts by
// name; mirrored, left and right change places (names with 右/左, R/L ...).
// Parts that read as one side without a partner are named in a notice with
// the pairing rule.
void PastePoseCommand(bool intoSlot, bool mirrored);
// Whether anything has been copied.
bool HasCopiedPose();

// The current part's pose as the pose values show it: X, Y and Z angles in
// degrees (mRot = RZ(z) * RX(x) * RY(y)) and the offset.
void CurrentPoseValues(float values[6]);
// The current part takes typed values (one undo step).
void SetCurrentPoseValues(const float values[6]);

// A never-stored slot at the current slot, later slots moving up (slot 199 is
// dropped, after a question when it holds a pose); the current slot deleted,
// later slots moving down.
void InsertSlotCommand();
void DeleteSlotCommand();
