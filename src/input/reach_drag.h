// IK mode ("IKモード"): a press on a part's marker, then dragging, moves that
// part's origin with the cursor in the plane facing the camera through the
// origin, by turning its parent and grandparent (model/two_bone_ik.h). Every
// step solves from the pose at the press, so the drag ends where the cursor
// ends, whatever the way there.
#pragma once

#include <cstdint>

#include "model/motion.h"
#include "platform/win/winuser.h"

// Modeflg in IK mode.
constexpr int32_t kReachMode = 2;

// After the press's pick: true when the press lies on the selected part's
// marker in IK mode and the part can be placed so; the drag then reaches.
bool ReachPress(int32_t x, int32_t y);
// A drag step with the cursor at `at`: true while a reach is under way.
bool ReachDragStep(POINT at);
void ReachRelease();
// The highest part a reach under way turns (the grandparent), else null.
MOTIONOBJ* ReachChainTop();
