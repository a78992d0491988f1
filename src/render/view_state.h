// What the 3-D view shows and from where: the menu's display switches, the
// background colour, the camera, and the matrices and light the last frame
// left. One owner for the state that drawing, picking, the input and the
// panels all read; nothing here draws, so it needs no device.
#pragma once

#include <cstdint>

#include "platform/d3d/d3d9.h"
#include "platform/math/d3dx_math.h"

// The 3-D view at the left of the client area, the panel's 260 pixels to its
// right: 780 x 640 at start; the window can be resized and the view takes
// the room (in logical pixels). The camera's picture keeps the horizontal
// stretch it has at the start size.
constexpr int kViewWidth = 780;
constexpr int kViewHeight = 640;
extern int ViewWidth, ViewHeight;
// The projection's aspect ratio for the view's size: 4:3 at 780 x 640.
float ViewAspect();

// Display switches of the menu.
extern int32_t Lineflg;  // 1 = grid, axes, markers and the selected part's box
extern int32_t Markflg;  // 0 = no markers or box even with Lineflg (a video's default); 1 at start
extern int32_t STRflg;   // 1 = status text
// Set by the panels while the open document has a song with a known tempo:
// the status text then says when a range plays off the beat (StatusNote).
extern bool SongHasBeat;
extern int32_t TOONflg;  // 1 = toon shading with outline
// 0 = follow camera (orbits the selected part), 1 = fixed camera, 2 = smooth
// follow (orbits the smooth follow of the figure's body centre, smooth_follow.h)
extern int32_t cflg;
// 1 = onion skin: the poses of the slots in OnionSlots drawn as translucent
// ghosts behind the current pose. [0] is the previous stored slot (tinted
// cool), [1] the next (tinted warm); -1 = none. The editor sets both each frame.
extern int32_t Onionflg;
extern int OnionSlots[2];

// Background colour components 0..255, edited in the pose panel; 100 each at start.
extern int32_t Red, Green, Blue;

extern D3DXMATRIX mCamera;     // camera turn of the current frame
extern D3DXVECTOR3 CameraPos;  // eye in world space
extern D3DXMATRIX mSiten;      // selected part's world matrix as the last marker pass left it
extern D3DXMATRIX mView, mProj;

// The one light: directional, white; aimed from the camera after every frame.
extern D3DLIGHT9 Light;
extern D3DXVECTOR3 LightVec;  // its direction at start, (0, 0, 1)

// Camera state, moved by the mouse (right drag, wheel) and the menu.
extern float CameraX;          // camera pitch, degrees in [0, 360]; 30 at start
extern float CameraY;          // camera yaw, degrees in [0, 360]; 135 at start
extern float Mz;               // eye z before the camera turn; -10 at start, never above -4
extern D3DXVECTOR3 ToonLight;  // towards the toon light, world space; (-1, 1, 0) at start

// Polled by every frame after its first clear, before the camera is built,
// so that what the mouse did shows in the same frame. The input installs its
// poll when it opens the mouse; null = no input.
extern int32_t (*FramePoll)();
