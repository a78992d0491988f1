// Picking a part by its surface (see mesh_pick.h).
#include "mesh_pick.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "input.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3dx_mesh.h"

namespace {

// The viewport the latest frame drew into; without a device the view's own
// (what every frame sets).
D3DVIEWPORT9 PickViewport() {
    D3DVIEWPORT9 vp = {0, 0, DWORD(ViewWidth), DWORD(ViewHeight), 0.0f, 1.0f};
    if (lpD3DDevice) lpD3DDevice->GetViewport(&vp);
    return vp;
}

// The ray in a part's model space, with the same t as in world space.
struct ModelRay {
    double o[3], d[3];
};

// The part of [*enter, *exit] in which the ray is inside the part's bounding
// sphere and box (both widened a little, so that rounding never loses a
// surface on their border). False when the ray misses either.
bool ClipToBounds(const MOTIONOBJ* part, const ModelRay& r, double* enter, double* exit) {
    const BSPHERE& s = part->BSphere;
    const double c[3] = {s.vCenter.x, s.vCenter.y, s.vCenter.z};
    const double radius = double(s.fRadius) * (1 + 1e-4) + 1e-6;
    double oc[3], a = 0, b = 0, cc = -radius * radius;
    for (int i = 0; i < 3; ++i) {
        oc[i] = r.o[i] - c[i];
        a += r.d[i] * r.d[i];
        b += oc[i] * r.d[i];
        cc += oc[i] * oc[i];
    }
    if (a <= 0) return false;
    const double disc = b * b - a * cc;
    if (disc < 0) return false;
    const double root = std::sqrt(disc);
    *enter = std::max(*enter, (-b - root) / a);
    *exit = std::min(*exit, (-b + root) / a);

    const BBOX& box = part->BBox;
    const double lo[3] = {box.vMin.x, box.vMin.y, box.vMin.z}, hi[3] = {box.vMax.x, box.vMax.y, box.vMax.z};
    for (int i = 0; i < 3; ++i) {
        const double pad = (hi[i] - lo[i]) * 1e-4 + 1e-6;
        const double l = lo[i] - pad, h = hi[i] + pad;
        if (r.d[i] == 0) {
            if (r.o[i] < l || r.o[i] > h) return false;
            continue;
        }
        double t0 = (l - r.o[i]) / r.d[i], t1 = (h - r.o[i]) / r.d[i];
        if (t0 > t1) std::swap(t0, t1);
        *enter = std::max(*enter, t0);
        *exit = std::min(*exit, t1);
    }
    return *enter <= *exit;
}

// The ray taken into the part's model space; false when its world matrix
// cannot be inverted (a part squashed flat shows no surface to hit).
bool ToModel(const MOTIONOBJ* part, const PickRay& ray, ModelRay* out) {
    D3DXMATRIX inv;
    if (!D3DXMatrixInverse(&inv, nullptr, &part->mWorld)) return false;
    const D3DXVECTOR3 dir = ray.to - ray.from;
    D3DXVECTOR3 o, d;
    D3DXVec3TransformCoord(&o, &ray.from, &inv);
    D3DXVec3TransformNormal(&d, &dir, &inv);
    *out = {{o.x, o.y, o.z}, {d.x, d.y, d.z}};
    return std::isfinite(o.x + o.y + o.z + d.x + d.y + d.z);
}

// The nearest triangle of the mesh hit in [0, *best), both sides; *best
// becomes its t.
bool NearestTriangle(const ID3DXMesh* mesh, const ModelRay& r, float* best) {
    const unsigned char* vertices = mesh->VertexData();
    const DWORD stride = mesh->GetNumBytesPerVertex(), count = mesh->GetNumVertices();
    const DWORD faces = mesh->GetNumFaces();
    if (!vertices || !mesh->IndexData() || stride < sizeof(float) * 3) return false;
    const float o[3] = {float(r.o[0]), float(r.o[1]), float(r.o[2])};
    const float d[3] = {float(r.d[0]), float(r.d[1]), float(r.d[2])};
    auto corner = [&](DWORD index, float* p) {
        std::memcpy(p, vertices + size_t(index) * stride, sizeof(float) * 3);
    };
    // Three indices a face, 32-bit or packed 16-bit ones.
    const bool wide = mesh->GetOptions() & D3DXMESH_32BIT;
    const auto* indices = static_cast<const unsigned char*>(mesh->IndexData());
    auto index = [&](size_t i) -> DWORD {
        if (wide) {
            uint32_t v;
            std::memcpy(&v, indices + i * 4, 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, indices + i * 2, 2);
        return v;
    };
    bool hit = false;
    for (DWORD f = 0; f < faces; ++f) {
        const DWORD i0 = index(size_t(f) * 3), i1 = index(size_t(f) * 3 + 1), i2 = index(size_t(f) * 3 + 2);
        if (i0 >= count || i1 >= count || i2 >= count) continue;
        float v0[3], v1[3], v2[3];
        corner(i0, v0), corner(i1, v1), corner(i2, v2);
        // Moeller and Trumbore: solve from + t d = v0 + u e1 + v e2.
        const float e1[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
        const float e2[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
        const float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                            d[0] * e2[1] - d[1] * e2[0]};
        const float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        if (det == 0.0f || !std::isfinite(det)) continue;
        const float inv = 1.0f / det;
        const float s[3] = {o[0] - v0[0], o[1] - v0[1], o[2] - v0[2]};
        const float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
        if (u < 0.0f || u > 1.0f) continue;
        const float q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                            s[0] * e1[1] - s[1] * e1[0]};
        const float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
        if (t >= 0.0f && t < *best) {
            *best = t;
            hit = true;
        }
    }
    return hit;
}

}  // namespace

float MarkerDistance(const D3DXVECTOR3& worldPos, int32_t x, int32_t y) {
    const D3DVIEWPORT9 vp = PickViewport();
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, &worldPos, &vp, &mProj, &mView, nullptr);
    const float dx = s.x - float(x), dy = s.y - float(y);
    return std::sqrt(dx * dx + dy * dy);
}

bool MarkerNear(MOTIONOBJ* root, int32_t x, int32_t y) {
    bool found = false;
    WalkTree(root, root, [&](MOTIONOBJ* p, MOTIONOBJ* a) {
        if (!found && p != a) found = MarkerDistance(p->vWorldPos, x, y) < 10.0f;
    });
    return found;
}

bool RayUnder(int32_t x, int32_t y, PickRay* ray) {
    const D3DVIEWPORT9 vp = PickViewport();
    const D3DXVECTOR3 nearPoint(float(x), float(y), vp.MinZ), farPoint(float(x), float(y), vp.MaxZ);
    PickRay r;
    if (!D3DXVec3Unproject(&r.from, &nearPoint, &vp, &mProj, &mView, nullptr)) return false;
    if (!D3DXVec3Unproject(&r.to, &farPoint, &vp, &mProj, &mView, nullptr)) return false;
    *ray = r;
    return true;
}

bool RayHitsMesh(const MOTIONOBJ* part, const PickRay& ray, float before, float* t) {
    const ID3DXMesh* mesh = part->Mesh.lpMesh;
    ModelRay r;
    if (!mesh || !ToModel(part, ray, &r)) return false;
    double enter = 0, exit = before;
    if (!ClipToBounds(part, r, &enter, &exit)) return false;
    float best = before;
    if (!NearestTriangle(mesh, r, &best)) return false;
    *t = best;
    return true;
}

MOTIONOBJ* MeshUnder(MOTIONOBJ* root, const PickRay& ray) {
    // The parts whose bounds the ray enters, nearest entry first: once the
    // best hit lies before a part's entry, no triangle of it can be nearer.
    struct Candidate {
        double enter;
        MOTIONOBJ* part;
        ModelRay ray;
    };
    std::vector<Candidate> candidates;
    WalkTree(root, root, [&](MOTIONOBJ* p, MOTIONOBJ* a) {
        ModelRay r;
        double enter = 0, exit = 1e30;
        if (p != a && p->Mesh.lpMesh && ToModel(p, ray, &r) && ClipToBounds(p, r, &enter, &exit))
            candidates.push_back({enter, p, r});
    });
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.enter < y.enter; });
    MOTIONOBJ* picked = nullptr;
    float best = INFINITY;
    for (const Candidate& c : candidates) {
        if (c.enter > double(best)) break;
        if (NearestTriangle(c.part->Mesh.lpMesh, c.ray, &best)) picked = c.part;
    }
    return picked;
}

void PickAt(MOTIONOBJ* root, int32_t x, int32_t y) {
    if (MarkerNear(root, x, y)) {
        SelectParts(root, root, x, y);
        return;
    }
    PickRay ray;
    if (!RayUnder(x, y, &ray)) return;
    MOTIONOBJ* part = nullptr;
    try {
        part = MeshUnder(root, ray);
    } catch (const std::bad_alloc&) {
        return;  // no memory for the candidates: the press picks nothing
    }
    if (!part) return;
    pGet = part;
    if (g_SelectInLists) g_SelectInLists(part);
}
