// Drag motion gathered between frames.
//
// Every poll made while a left drag in the view is under way adds its
// horizontal counts to the motion of the drag; the frame's drag step turns or
// moves the selected part by all the motion gathered since the last step, and
// the release applies what is left. So every count polled during the drag
// reaches the part exactly once, however the moves are spread over frames: a
// slow drag whose moves come every few frames turns the part as far as a
// quick one with the same counts.
#pragma once

#include <cstdint>

// Horizontal counts polled during the drag and not applied yet.
extern int64_t g_DragCounts;

// Adds one poll's horizontal counts (the left button down, a drag under way).
void GatherDragMotion(int32_t counts);
// The frame's drag step: while a drag is under way, notes the cursor in
// checkpt (and in pt when it moved) and applies the gathered motion.
void DragStep();
// Applies the gathered motion to the selected part and forgets it: in rotate
// mode 5 counts per degree, in move mode 100 counts per unit.
void ApplyDragMotion();
