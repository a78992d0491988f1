// IK drags (see reach_drag.h).
#include "reach_drag.h"

#include <cmath>

#include "input.h"
#include "model/two_bone_ik.h"
#include "render/gizmo.h"

namespace {

struct Reach {
    MOTIONOBJ* part = nullptr;  // null: no reach under way
    D3DXMATRIX parent0, grand0;
    D3DXVECTOR3 origin, eye;  // the plane of the drag: through the origin, facing the eye
    GizmoView view;           // the view at the press, that the cursor is read through
};
Reach gReach;

}  // namespace

bool ReachPress(int32_t x, int32_t y) {
    gReach.part = nullptr;
    if (Modeflg != kReachMode || !CanReach(pGet)) return false;
    const GizmoView v = CurrentGizmoView();
    const D3DXMATRIX world = ComposedWorld(pGet);
    const D3DXVECTOR3 origin(world._41, world._42, world._43);
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, &origin, &v.viewport, &v.proj, &v.view, nullptr);
    if (std::hypot(s.x - float(x), s.y - float(y)) >= 10.0f) return false;
    D3DXVECTOR3 eye(v.view._13, v.view._23, v.view._33);
    D3DXVec3Normalize(&eye, &eye);
    if (D3DXVec3Length(&eye) < 0.5f) return false;
    gReach.part = pGet;
    gReach.parent0 = pGet->pParent->mRot;
    gReach.grand0 = pGet->pParent->pParent->mRot;
    gReach.origin = origin, gReach.eye = eye, gReach.view = v;
    return true;
}

bool ReachDragStep(POINT at) {
    if (!gReach.part) return false;
    // The ray under the cursor, met with the plane of the drag.
    const D3DXVECTOR3 nearPx(float(at.x), float(at.y), 0.0f), farPx(float(at.x), float(at.y), 1.0f);
    D3DXVECTOR3 from, to;
    const GizmoView& v = gReach.view;
    if (!D3DXVec3Unproject(&from, &nearPx, &v.viewport, &v.proj, &v.view, nullptr) ||
        !D3DXVec3Unproject(&to, &farPx, &v.viewport, &v.proj, &v.view, nullptr))
        return true;
    const D3DXVECTOR3 ray = to - from, toOrigin = gReach.origin - from;
    const float across = D3DXVec3Dot(&ray, &gReach.eye);
    if (!(std::fabs(across) > 1e-12f)) return true;
    const float t = D3DXVec3Dot(&toOrigin, &gReach.eye) / across;
    if (!(t > 0.0f) || !std::isfinite(t)) return true;
    const D3DXVECTOR3 target = from + ray * t;
    MOTIONOBJ* const parent = gReach.part->pParent;
    parent->mRot = gReach.parent0;
    parent->pParent->mRot = gReach.grand0;
    ReachWithTwoBones(gReach.part, target, gReach.eye);
    return true;
}

void ReachRelease() { gReach.part = nullptr; }

MOTIONOBJ* ReachChainTop() { return gReach.part ? gReach.part->pParent->pParent : nullptr; }
