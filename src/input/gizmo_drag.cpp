// Ring and arrow drags (see gizmo_drag.h).
#include "gizmo_drag.h"

#include <cmath>
#include <utility>
#include <vector>

#include "input.h"

void (*g_ShowDragAxis)() = nullptr;

namespace {

// A press that moves less than this far is still a click.
constexpr float kClickPixels = 3.0f;

struct Hold {
    bool pressed = false, moving = false;
    int32_t kind = kGizmoNone;
    int handle = -1;
    MOTIONOBJ* part = nullptr;
    POINT press{};
    float cx = 0, cy = 0;  // the part's origin on the screen
    // Rings: the angle swept so far, the cursor's last angle, and which way
    // a sweep turns the part (the axis towards or away from the eye).
    float swept = 0, last = 0, sense = 1;
    D3DXVECTOR3 eyeInPart{};  // the eye's axis in the part's own frame (outer circle)
    // Arrows: the arrow's unit direction on the screen, and a pixel's length.
    float dx = 0, dy = 0, unitsPerPixel = 0;
    D3DXMATRIX rot0 = kIdentityMatrix;
    D3DXVECTOR3 offset0{};
    std::vector<std::pair<MOTIONOBJ*, D3DXMATRIX>> children0;
};
Hold gHold;

D3DXVECTOR3 OnScreen(const D3DXVECTOR3& p, const GizmoView& v) {
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, &p, &v.viewport, &v.proj, &v.view, nullptr);
    return s;
}

// Pixels from (x, y) to the segment a-b on the screen.
float ToSegment(float x, float y, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const float ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
    float t = len2 > 0 ? ((x - a.x) * ex + (y - a.y) * ey) / len2 : 0.0f;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(x - (a.x + t * ex), y - (a.y + t * ey));
}

D3DXMATRIX* AxisTurn(D3DXMATRIX* out, int handle, float angle) {
    switch (handle) {
        case 0:
            return D3DXMatrixRotationX(out, angle);
        case 1:
            return D3DXMatrixRotationY(out, angle);
        case 2:
            return D3DXMatrixRotationZ(out, angle);
    }
    return D3DXMatrixRotationAxis(out, &gHold.eyeInPart, angle);
}

void Turn(POINT at) {
    const float a = std::atan2(float(at.y) - gHold.cy, float(at.x) - gHold.cx);
    float step = a - gHold.last;
    if (step > D3DX_PI) step -= 2 * D3DX_PI;
    if (step < -D3DX_PI) step += 2 * D3DX_PI;
    gHold.swept += step;
    gHold.last = a;
    D3DXMATRIX r, inverse;
    AxisTurn(&r, gHold.handle, gHold.sense * gHold.swept);
    if (!D3DXMatrixInverse(&inverse, nullptr, &r)) return;
    // R first, as the horizontal drag turns: about the part's own axis.
    gHold.part->mRot = r * gHold.rot0;
    for (auto& [child, rot] : gHold.children0) child->mRot = NoChildflg == 1 ? rot * inverse : rot;
}

void Move(POINT at) {
    const float along = (float(at.x - gHold.press.x) * gHold.dx + float(at.y - gHold.press.y) * gHold.dy);
    D3DXVECTOR3 offset = gHold.offset0;
    (&offset.x)[gHold.handle] += along * gHold.unitsPerPixel;
    gHold.part->vOffset = offset;
}

}  // namespace

int32_t GizmoKindForMode() { return Modeflg == 0 ? kGizmoRings : Modeflg == 1 ? kGizmoArrows : kGizmoNone; }

int GizmoHandleAt(const Gizmo& g, const GizmoView& v, float x, float y) {
    int best = -1;
    float nearest = kGrabPixels;
    auto consider = [&](int handle, float d) {
        if (d < nearest) nearest = d, best = handle;
    };
    if (g.kind == kGizmoRings) {
        for (int ring = 0; ring < 4; ++ring) {
            D3DXVECTOR3 last = OnScreen(RingPoint(g, ring, 0), v);
            for (int k = 1; k <= kRingSegments; ++k) {
                const D3DXVECTOR3 next = OnScreen(RingPoint(g, ring, k % kRingSegments), v);
                consider(ring, ToSegment(x, y, last, next));
                last = next;
            }
        }
    } else if (g.kind == kGizmoArrows) {
        const D3DXVECTOR3 foot = OnScreen(g.origin, v);
        for (int axis = 0; axis < 3; ++axis) {
            const D3DXVECTOR3 tip = OnScreen(ArrowTip(g, axis), v);
            const float len = std::hypot(tip.x - foot.x, tip.y - foot.y);
            if (len <= kArrowFootPixels) continue;  // seen end on: nothing to take beside the marker
            const float s = kArrowFootPixels / len;
            const D3DXVECTOR3 from(foot.x + (tip.x - foot.x) * s, foot.y + (tip.y - foot.y) * s, 0);
            consider(axis, ToSegment(x, y, from, tip));
        }
    }
    return best;
}

bool MarkerNear(int32_t x, int32_t y) {
    if (!Cha.pTop) return false;
    const GizmoView v = CurrentGizmoView();
    for (MOTIONOBJ* p = Cha.pTop->pChild; p; p = NextInWalk(p, Cha.pTop)) {
        const D3DXVECTOR3 s = OnScreen(p->vWorldPos, v);
        if (std::hypot(s.x - float(x), s.y - float(y)) < 10.0f) return true;
    }
    return false;
}

bool GizmoPress(int32_t x, int32_t y) {
    gHold = {};
    GizmoHeld = -1;
    if (!pGet) return false;
    const GizmoView v = CurrentGizmoView();
    const Gizmo g = BuildGizmo(pGet, GizmoKindForMode(), v);
    if (g.kind == kGizmoNone || MarkerNear(x, y)) return false;
    const int handle = GizmoHandleAt(g, v, float(x), float(y));
    if (handle < 0) return false;
    Hold h;
    h.pressed = true;
    h.kind = g.kind;
    h.handle = handle;
    h.part = pGet;
    h.press = {x, y};
    const D3DXVECTOR3 centre = OnScreen(g.origin, v);
    h.cx = centre.x, h.cy = centre.y;
    h.last = std::atan2(float(y) - h.cy, float(x) - h.cx);
    // Seen from the eye a positive turn about an axis pointing away goes
    // anticlockwise, and the screen's y runs downwards: a sweep that follows
    // the hand turns by minus the swept angle then.
    if (handle < 3)
        h.sense = D3DXVec3Dot(&g.axis[handle], &g.eye) >= 0 ? -1.0f : 1.0f;
    else
        h.sense = -1.0f;
    D3DXMATRIX turn = pGet->mWorld, inverse;
    turn._41 = turn._42 = turn._43 = 0;
    if (D3DXMatrixInverse(&inverse, nullptr, &turn)) D3DXVec3TransformNormal(&h.eyeInPart, &g.eye, &inverse);
    if (handle < 3 && g.kind == kGizmoArrows) {
        const D3DXVECTOR3 tip = OnScreen(ArrowTip(g, handle), v);
        const float len = std::hypot(tip.x - centre.x, tip.y - centre.y);
        h.dx = (tip.x - centre.x) / len, h.dy = (tip.y - centre.y) / len;
        h.unitsPerPixel = g.unitsPerPixel;
    }
    h.rot0 = pGet->mRot;
    h.offset0 = pGet->vOffset;
    for (MOTIONOBJ* c = pGet->pChild; c; c = c->pNext) h.children0.emplace_back(c, c->mRot);
    gHold = std::move(h);
    return true;
}

bool GizmoDragStep(POINT at) {
    if (!gHold.pressed) return false;
    if (!gHold.moving) {
        if (std::hypot(float(at.x - gHold.press.x), float(at.y - gHold.press.y)) < kClickPixels) return true;
        gHold.moving = true;
        GizmoHeld = gHold.handle;
        if (gHold.handle < 3) {
            Zikuflg = gHold.handle + 1;
            if (g_ShowDragAxis) g_ShowDragAxis();
        }
    }
    if (gHold.kind == kGizmoRings)
        Turn(at);
    else
        Move(at);
    return true;
}

bool GizmoRelease(POINT* clickAt) {
    const bool click = gHold.pressed && !gHold.moving;
    if (click && clickAt) *clickAt = gHold.press;
    gHold = {};
    GizmoHeld = -1;
    return click;
}
