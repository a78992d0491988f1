// The figure's body centre (see body_centre.h).
#include "body_centre.h"

// Each part's bounding-sphere centre is mapped to world space through mWorld and weighted by
// radius cubed, so a part of radius 2 counts eight times as much as one of radius 1.
D3DXVECTOR3 BodyCentre(MOTIONOBJ* root) {
    double sum[3] = {}, weight = 0;
    double origins[3] = {};
    int parts = 0;
    WalkTree(root, nullptr, [&](MOTIONOBJ* p, MOTIONOBJ*) {
        ++parts;
        origins[0] += p->mWorld._41, origins[1] += p->mWorld._42, origins[2] += p->mWorld._43;
        const float r = p->BSphere.fRadius;
        // A radius that is zero, negative or NaN fails this test, so that part adds only to the
        // origin mean.
        if (!(r > 0.0f)) return;
        D3DXVECTOR3 c;
        D3DXVec3TransformCoord(&c, &p->BSphere.vCenter, &p->mWorld);
        const double w = double(r) * r * r;
        sum[0] += c.x * w, sum[1] += c.y * w, sum[2] += c.z * w;
        weight += w;
    });
    if (weight > 0) return {float(sum[0] / weight), float(sum[1] / weight), float(sum[2] / weight)};
    // With no parts visited there is nothing to average, and the mean below would divide by zero.
    if (parts == 0) return {0, 0, 0};
    return {float(origins[0] / parts), float(origins[1] / parts), float(origins[2] / parts)};
}
