// Viewport input: the polled mouse, picking parts in the view and drag
// editing of the selected part.
//
// Once per drawn frame GetMouse turns the mouse's motion since the last poll
// into the drag amount rtXYZ, the camera orbit and zoom, and the toon light.
// A left press in the view picks the part whose origin lies within 10 pixels
// (or else the part whose surface is under the cursor, mesh_pick.h) and
// starts a drag; the motion polled until the release drags the part
// (drag_motion.h).
#pragma once

#include <cstdint>

#include "model/motion.h"
#include "platform/math/d3dx_math.h"
#include "platform/win/dinput.h"
#include "platform/win/hwnd.h"
#include "platform/win/winuser.h"
#include "render/view_state.h"

// Edit mode, set by the pose panel.
extern int32_t Modeflg;     // 0 rotate, 1 move, 2 IK (reach_drag.h)
extern int32_t Zikuflg;     // axis: 1 X, 2 Y, 3 Z
extern int32_t NoChildflg;  // 1 = rotating a part leaves its children's world orientation alone

extern float rtXYZ;  // drag amount of the latest poll: degrees (rotate) or units (move); 0 with the button up

extern int32_t Downflg;  // 1 from a left press in the view until the release
extern POINT pt;         // cursor (client) at the press and after every drag step
extern POINT checkpt;    // cursor sampled by the drag step

// The mouse device; null when it could not be opened.
extern IDirectInput8* g_pDInput;
extern IDirectInputDevice8* g_pMouseDevice;

// Selects a picked part in the panels' part lists; null until the panels set it.
extern void (*g_SelectInLists)(MOTIONOBJ* part);

// Opens the system mouse for `window`: 0, or E_FAIL at the first failing step.
// From then on every frame polls it (FramePoll).
int32_t InitDinput(HWND window);
// Unacquires and releases the mouse (at exit).
void ReleaseDinput();
// One poll: 0, or E_FAIL when the device cannot be read (nothing changes then).
int32_t GetMouse();

// Picks among `part`, its subtree and its later siblings at client point (x, y);
// the root (called with itself as parent) is never picked.
void SelectParts(MOTIONOBJ* part, MOTIONOBJ* parent, int32_t x, int32_t y);
// Selects `part` when its origin projects less than 10 pixels from (x, y).
void Parts2D(MOTIONOBJ* part, D3DXVECTOR3 worldPos, int32_t x, int32_t y);

// One drag edit step on pGet with the current rtXYZ.
void UpdateProc(_MOTIONDATA* data);
// One drag edit on pGet by `amount`: degrees about the chosen axis in rotate
// mode, units along the parent's chosen axis in move mode.
void DragBy(float amount);
