// Taking the selected part's rings and arrows (render/gizmo.h) with the mouse.
//
// A press on a ring or an arrow, away from every marker, waits: a release
// without motion is a click, and the caller picks at the press point as for
// any click; once the cursor moves, the ring turns the part about its axis
// by the angle the cursor sweeps around the part's origin on the screen (the
// outer circle about the eye's axis), and the arrow moves it along its
// parent's axis by the cursor's travel along the arrow on the screen, in
// world units at the part's depth. Both count from the press, so no motion is
// lost however the steps fall. The axis taken becomes the drag axis
// (Zikuflg). "回転時に子を回転させない" holds as for the horizontal drag.
#pragma once

#include <cstdint>

#include "platform/win/winuser.h"
#include "render/gizmo.h"

// Lets the pose panel show the axis a ring or an arrow has just taken; null
// until the panel sets it.
extern void (*g_ShowDragAxis)();

// The gizmo of the drag mode: rings in rotate mode, arrows in move mode, else none.
int32_t GizmoKindForMode();
// The handle of `g` at client point (x, y): 0 to 2 the ring or arrow of
// X, Y, Z, 3 the outer circle; -1 none within kGrabPixels.
int GizmoHandleAt(const Gizmo& g, const GizmoView& view, float x, float y);
// Whether some part's marker lies within 10 pixels of (x, y) (those presses pick).
bool MarkerNear(int32_t x, int32_t y);

// A press at (x, y): true when it took a handle of the selected part's gizmo
// (then the press picks nothing yet).
bool GizmoPress(int32_t x, int32_t y);
// A drag step with the cursor at `at`: true while a press on the gizmo is
// held, whether or not it has moved yet (the horizontal drag stays out).
bool GizmoDragStep(POINT at);
// The release: true when the press on the gizmo never moved, a click, with
// its point in `clickAt`. Ends the hold either way.
bool GizmoRelease(POINT* clickAt);
