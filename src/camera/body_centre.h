// Where a figure is, as a camera should see it: the centre of its body, the
// parts' bounding-sphere centres in world space weighted by their volume, so
// that a hand swinging moves it little and the trunk much. Reads each part's
// mWorld as the last composition left it.
#pragma once

#include "model/motion.h"
#include "platform/math/d3dx_math.h"

// The body centre of the figure from `root`. Parts without a mesh weigh
// nothing; a figure with no mesh at all gives the mean of its parts' origins.
D3DXVECTOR3 BodyCentre(MOTIONOBJ* root);

// The figure's extent in world space: the corners of every part's box
// (mesh-space BBox through its mWorld), or its parts' origins when none has
// a mesh. Calls `corner` for each point.
template <class F>
void ForEachBodyCorner(MOTIONOBJ* root, F&& corner) {
    bool any = false;
    WalkTree(root, nullptr, [&](MOTIONOBJ* p, MOTIONOBJ*) {
        if (!(p->BSphere.fRadius > 0.0f)) return;
        any = true;
        const D3DXVECTOR3& a = p->BBox.vMin;
        const D3DXVECTOR3& b = p->BBox.vMax;
        for (int i = 0; i < 8; ++i) {
            const D3DXVECTOR3 local(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z);
            D3DXVECTOR3 world;
            D3DXVec3TransformCoord(&world, &local, &p->mWorld);
            corner(world);
        }
    });
    if (!any)
        WalkTree(root, nullptr, [&](MOTIONOBJ* p, MOTIONOBJ*) {
            corner(D3DXVECTOR3(p->mWorld._41, p->mWorld._42, p->mWorld._43));
        });
}
