// The selected part's gizmo: in rotate mode three rings about the part's own
// axes (X red, Y green, Z blue) and an outer circle facing the eye; in move
// mode three arrows along its parent's axes. They keep one size on the screen
// whatever the distance. Drawing (gizmo_draw.cpp) and the input's grabbing
// build the same shape here from the same view, so what shows is what can be
// taken.
#pragma once

#include <cstdint>

#include "model/motion.h"
#include "platform/math/d3dx_math.h"

// "表示" → "ギズモを表示": 1 = shown (at start, unless the settings say otherwise).
extern int32_t Gizmoflg;

enum GizmoKind : int32_t { kGizmoNone = 0, kGizmoRings = 1, kGizmoArrows = 2 };
// What the selected part shows for the drag mode of the moment; the input
// sets it. Null = nothing.
extern int32_t (*GizmoKindNow)();
// The ring or arrow being dragged (0 to 2 the axes X, Y, Z, 3 the outer
// circle), drawn in yellow; -1 = none.
extern int32_t GizmoHeld;

// Sizes on the screen, in pixels.
constexpr float kRingPixels = 70.0f;       // the three rings' radius
constexpr float kOuterPixels = 86.0f;      // the outer circle's radius
constexpr float kArrowPixels = 95.0f;      // an arrow's length
constexpr float kArrowFootPixels = 14.0f;  // an arrow cannot be taken this near its foot (the marker's place)
constexpr float kGrabPixels = 6.0f;        // how near a press must come to a ring or an arrow
constexpr int kRingSegments = 32;

// The view the shape is seen through: the last frame's matrices and the view's viewport.
struct GizmoView {
    D3DVIEWPORT9 viewport;
    D3DXMATRIX view, proj;
};
GizmoView CurrentGizmoView();

struct Gizmo {
    int32_t kind = kGizmoNone;
    D3DXVECTOR3 origin;       // the part's origin, world
    D3DXVECTOR3 axis[3];      // unit axes, world: the part's own (rings) or its parent's (arrows)
    D3DXVECTOR3 eye;          // unit direction the camera looks in
    D3DXVECTOR3 right, up;    // unit screen directions, world
    float unitsPerPixel = 0;  // a pixel's length at the origin's depth
};
// The gizmo `part` shows through `view` for `kind`: kGizmoNone when the menu
// has it off, the guide lines or markers are off, the part is the root (it
// has no marker to work from) or its origin lies behind the eye.
Gizmo BuildGizmo(const MOTIONOBJ* part, int32_t kind, const GizmoView& view);
// Point k (0 to kRingSegments - 1) of ring `ring` (0 to 2 about the axes, 3 the outer circle).
D3DXVECTOR3 RingPoint(const Gizmo& g, int ring, int k);
// The tip of arrow `axis`.
D3DXVECTOR3 ArrowTip(const Gizmo& g, int axis);
