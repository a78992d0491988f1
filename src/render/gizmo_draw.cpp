// Drawing the selected part's gizmo over everything (see gizmo.h).
#include "gizmo.h"

#include "frame.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3dx_mesh.h"

namespace {

constexpr DWORD kAxisColour[3] = {0xFFFF3030, 0xFF30E030, 0xFF3060FF};
constexpr DWORD kOuterColour = 0xFFD0D0D0, kHeldColour = 0xFFFFFF00;

// Three rings and the outer circle of kRingSegments segments each, or three
// arrows of a shaft and four barbs.
COLOR_LINE gLines[4 * kRingSegments * 2];

DWORD Colour(int which) {
    if (which == GizmoHeld) return kHeldColour;
    return which == 3 ? kOuterColour : kAxisColour[which];
}

unsigned Rings(const Gizmo& g) {
    unsigned n = 0;
    for (int ring = 0; ring < 4; ++ring) {
        const DWORD colour = Colour(ring);
        D3DXVECTOR3 last = RingPoint(g, ring, 0);
        for (int k = 1; k <= kRingSegments; ++k) {
            const D3DXVECTOR3 next = RingPoint(g, ring, k % kRingSegments);
            gLines[n++] = {last, colour};
            gLines[n++] = {next, colour};
            last = next;
        }
    }
    return n / 2;
}

unsigned Arrows(const Gizmo& g) {
    unsigned n = 0;
    const float barb = 12.0f * g.unitsPerPixel;
    for (int axis = 0; axis < 3; ++axis) {
        const DWORD colour = Colour(axis);
        const D3DXVECTOR3 tip = ArrowTip(g, axis);
        gLines[n++] = {g.origin, colour};
        gLines[n++] = {tip, colour};
        // Barbs towards the other two axes, both ways.
        for (int other = 1; other <= 2; ++other)
            for (float side : {-1.0f, 1.0f}) {
                const D3DXVECTOR3 back =
                    tip - g.axis[axis] * barb + g.axis[(axis + other) % 3] * (side * barb * 0.4f);
                gLines[n++] = {tip, colour};
                gLines[n++] = {back, colour};
            }
    }
    return n / 2;
}

}  // namespace

void DrawGizmo() {
    IDirect3DDevice9* d = lpD3DDevice;
    if (!d || !pGet || !GizmoKindNow) return;
    const Gizmo g = BuildGizmo(pGet, GizmoKindNow(), CurrentGizmoView());
    if (g.kind == kGizmoNone) return;
    const unsigned segments = g.kind == kGizmoRings ? Rings(g) : Arrows(g);
    // Over the parts and markers, whole: no depth test, nothing written.
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetTexture(0, nullptr);
    d->SetTransform(D3DTS_WORLD, &kIdentityMatrix);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_LINELIST, segments, gLines, sizeof(COLOR_LINE));
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
}
