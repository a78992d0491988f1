// One frame of the 3-D view: camera, guide lines, the onion skin's ghosts, the
// parts pass with toon shading and outline, status text, markers and the
// light for the next frame.
//
// DrawFrame runs with the device's target current (inside the view's paint).
// The switches, camera and matrices it reads and leaves are in view_state.h.
#pragma once

#include <cstdint>
#include <string>

#include "camera/camera_track.h"
#include "model/motion.h"
#include "platform/d3d/d3d9.h"
#include "platform/math/d3dx_math.h"
#include "view_state.h"

// Coloured line vertex, 16 bytes.
struct COLOR_LINE {
    D3DXVECTOR3 vPos;
    DWORD dwColor;
};

// The states every pass relies on at its start, and light 0 along LightVec
// (start-up sets them once; each frame restores what it changes).
void InitFrameStates(IDirect3DDevice9* device);
// With `shot`, the frame is seen through it (a camera track's, the smooth
// follow's) instead of the view's follow or fixed camera. `others`, when
// given, draws more figures (a stage's other dancers) after the document's,
// with `context`, before the markers and rings that belong to it.
void DrawFrame(_MOTIONDATA* data, const CameraShot* shot = nullptr, void (*others)(void* context) = nullptr,
               void* context = nullptr);
// Where a stage's frame is seen from: the fixed camera (cflg's, orbiting the
// world origin at Mz) or one aimed at `target` from `distance` away, turned as
// the view's camera is (CameraX, CameraY).
struct StageView {
    bool fixed = true;
    D3DXVECTOR3 target{0, 0, 0};
    float distance = 10.0f;
};
// A frame of several figures: the camera of `view`, the floor grid and axes
// (Lineflg), then `dancers`, which poses each figure and draws it with Parts.
// No status text, markers or rings: they belong to the one figure edited.
void DrawStageFrame(const StageView& view, void (*dancers)(void* context), void* context);
// The parts pass over `node`, its subtree and its later siblings.
void Parts(MOTIONOBJ* node, MOTIONOBJ* parent);
// Onion skin: the whole figure from `root` in each pose of OnionSlots,
// translucent and tinted, lit without toon shading or outline, writing no
// depth so that the current pose drawn afterwards always covers it. Leaves
// the device's states as it found them.
void Onion(MOTIONOBJ* root);
// Draws the part's outline hull and sets the states for its toon-shaded body.
void TOON(MOTIONOBJ* part);
// Floor grid and world axes.
void DrawLine();
// Markers, the selected part's axes and box over everything; keeps mSiten.
void CharaLine(_MOTIONDATA* data);
void DrawSphere(MOTIONOBJ* node, MOTIONOBJ* parent);
// The selected part's rings or arrows (gizmo.h) over everything else, from
// the frame's own camera (gizmo_draw.cpp).
void DrawGizmo();
// The 12 edges of the box with opposite corners a and b, into PLINE.
void BBOXLINE(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
extern COLOR_LINE PLINE[24];
// The four blocks of status text, and a note under them (StatusNote).
void Debug(_MOTIONDATA* data);
// The status text's note (UTF-8): while a range plays at the common speed in
// a document whose song has a tempo, that it is off the beat; else empty.
std::string StatusNote(const _MOTIONDATA* data);
