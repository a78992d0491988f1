// The gizmo's shape (see gizmo.h).
#include "gizmo.h"

#include <cmath>

#include "view_state.h"

int32_t Gizmoflg = 1;
// Starts null, and DrawGizmo returns before drawing anything while it stays null.
int32_t (*GizmoKindNow)() = nullptr;
// -1 matches none of the indices 0 to 3 that Colour compares against, so no ring or arrow is drawn
// yellow.
int32_t GizmoHeld = -1;

namespace {

D3DXVECTOR3 Unit(D3DXVECTOR3 v) {
    D3DXVec3Normalize(&v, &v);
    return v;
}

}  // namespace

// Built from the mView and mProj that DrawFrame leaves behind, so between frames this is the last
// frame's camera.
GizmoView CurrentGizmoView() {
    return {{0, 0, DWORD(ViewWidth), DWORD(ViewHeight), 0.0f, 1.0f}, mView, mProj};
}

Gizmo BuildGizmo(const MOTIONOBJ* part, int32_t kind, const GizmoView& v) {
    Gizmo g;
    if (kind != kGizmoRings && kind != kGizmoArrows) return g;
    // Each early return leaves kind at kGizmoNone, which DrawGizmo takes as nothing to draw.
    if (Gizmoflg == 0 || Lineflg == 0 || Markflg == 0 || !part || !part->pParent) return g;
    const D3DXMATRIX& w = part->mWorld;
    g.origin = {w._41, w._42, w._43};
    // The camera's axes are the view matrix's columns.
    g.right = Unit({v.view._11, v.view._21, v.view._31});
    g.up = Unit({v.view._12, v.view._22, v.view._32});
    g.eye = Unit({v.view._13, v.view._23, v.view._33});
    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &g.origin, &v.view);
    const float depth = inView.z;
    if (!(depth > 1e-3f) || v.viewport.Height == 0 || !(v.proj._22 > 0.0f)) return g;
    // proj._22 is the cotangent of half the field of view. With 60° (≈1.732), depth 10 and a
    // height of 600, this is 20 / (1.732 × 600) ≈ 0.0192, so kRingPixels 70 spans about 1.35
    // units.
    g.unitsPerPixel = 2.0f * depth / (v.proj._22 * float(v.viewport.Height));
    const D3DXMATRIX& frame = kind == kGizmoRings ? w : part->pParent->mWorld;
    // The matrix's first three rows are the frame's axes. Normalising strips their scale.
    for (int i = 0; i < 3; ++i) g.axis[i] = Unit({frame.m[i][0], frame.m[i][1], frame.m[i][2]});
    for (const D3DXVECTOR3& a : g.axis)
        if (!std::isfinite(a.x) || D3DXVec3Length(&a) < 0.5f) return g;
    g.kind = kind;
    return g;
}

D3DXVECTOR3 RingPoint(const Gizmo& g, int ring, int k) {
    const float t = 2.0f * D3DX_PI * float(k) / float(kRingSegments);
    const float c = std::cos(t), s = std::sin(t);
    if (ring == 3) return g.origin + (g.right * c + g.up * s) * (kOuterPixels * g.unitsPerPixel);
    // The ring about an axis lies in the plane of the other two.
    const D3DXVECTOR3& a = g.axis[(ring + 1) % 3];
    const D3DXVECTOR3& b = g.axis[(ring + 2) % 3];
    return g.origin + (a * c + b * s) * (kRingPixels * g.unitsPerPixel);
}

D3DXVECTOR3 ArrowTip(const Gizmo& g, int axis) {
    return g.origin + g.axis[axis] * (kArrowPixels * g.unitsPerPixel);
}
