// Drag editing of the selected part (see input.h).
#include "input.h"

#include "gizmo_drag.h"
#include "reach_drag.h"

static D3DXMATRIX* AxisRotation(D3DXMATRIX* out, int32_t axis, float angle) {
    switch (axis) {
        case 1:
            return D3DXMatrixRotationX(out, angle);
        case 2:
            return D3DXMatrixRotationY(out, angle);
        case 3:
            return D3DXMatrixRotationZ(out, angle);
    }
    return nullptr;
}

void UpdateProc(_MOTIONDATA*) { DragBy(rtXYZ); }

void DragBy(float amount) {
    if (!pGet) return;
    // A press on a ring, an arrow or (in IK mode) a marker drags with the cursor itself.
    if (GizmoDragStep(checkpt) || ReachDragStep(checkpt)) return;
    if (Modeflg == 0) {
        D3DXMATRIX r;
        if (!AxisRotation(&r, Zikuflg, amount * kDegToRad)) return;
        // R first: the part turns about its own axis, its subtree with it.
        pGet->mRot = r * pGet->mRot;
        if (NoChildflg == 1 && pGet->pChild) {
            // The children take R back, so they keep their world orientation.
            D3DXMATRIX inv;
            if (!D3DXMatrixInverse(&inv, nullptr, &r)) return;
            for (MOTIONOBJ* c = pGet->pChild; c; c = c->pNext) c->mRot = c->mRot * inv;
        }
    } else if (Modeflg == 1) {
        switch (Zikuflg) {
            case 1:
                pGet->vOffset.x += amount;
                break;
            case 2:
                pGet->vOffset.y += amount;
                break;
            case 3:
                pGet->vOffset.z += amount;
                break;
        }
    }
}
