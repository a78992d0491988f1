// Two-bone reach (see two_bone_ik.h). The geometry runs in double precision;
// only the two new rotations are written back in single precision.
#include "two_bone_ik.h"

#include <algorithm>
#include <cmath>

namespace {

struct V {
    double x, y, z;
    V operator+(const V& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V operator-(const V& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V operator*(double s) const { return {x * s, y * s, z * s}; }
};
double Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Cross(const V& a, const V& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Len(const V& a) { return std::sqrt(Dot(a, a)); }
V Unit(const V& a) {
    const double l = Len(a);
    return l > 0 ? a * (1.0 / l) : V{0, 0, 0};
}

// 3 x 3 matrices for row vectors: v' = v * M.
struct M3 {
    double m[3][3];
};
M3 Mul(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}
M3 Upper(const D3DXMATRIX& d) {
    M3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = d.m[i][j];
    return r;
}
V Row(const D3DXMATRIX& d, int i) { return {d.m[i][0], d.m[i][1], d.m[i][2]}; }
V Times(const V& v, const M3& a) {
    return {v.x * a.m[0][0] + v.y * a.m[1][0] + v.z * a.m[2][0],
            v.x * a.m[0][1] + v.y * a.m[1][1] + v.z * a.m[2][1],
            v.x * a.m[0][2] + v.y * a.m[1][2] + v.z * a.m[2][2]};
}
bool Inverse(const M3& a, M3* out) {
    const auto& m = a.m;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    if (!(std::fabs(det) > 1e-300)) return false;
    const double s = 1.0 / det;
    out->m[0][0] = c00 * s;
    out->m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s;
    out->m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s;
    out->m[1][0] = c01 * s;
    out->m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * s;
    out->m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * s;
    out->m[2][0] = c02 * s;
    out->m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * s;
    out->m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * s;
    return true;
}
// The turn that takes the orthonormal frame (a, n, a x n) to (b, m, b x m):
// with the frames as rows, A^T B.
M3 FrameTurn(const V& a, const V& n, const V& b, const V& m) {
    const V ra[3] = {a, n, Cross(a, n)}, rb[3] = {b, m, Cross(b, m)};
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += (&ra[k].x)[i] * (&rb[k].x)[j];
            r.m[i][j] = s;
        }
    return r;
}
// `n` made square to the unit vector `u`; when it lies along u, some unit
// vector square to u (the world axis least along it, made square).
V SquareTo(const V& n, const V& u) {
    V s = n - u * Dot(n, u);
    if (Len(s) > 1e-9) return Unit(s);
    const V axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const V* best = &axes[0];
    for (const V& a : axes)
        if (std::fabs(Dot(a, u)) < std::fabs(Dot(*best, u))) best = &a;
    return Unit(*best - u * Dot(*best, u));
}
bool Finite(const M3& a) {
    for (const auto& row : a.m)
        for (double v : row)
            if (!std::isfinite(v)) return false;
    return true;
}
// `rot` with its upper 3 x 3 replaced by `local`.
void Store(D3DXMATRIX* rot, const M3& local) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) rot->m[i][j] = float(local.m[i][j]);
}
// The local rotation that makes a part whose parent frame turns by `parent`
// turn in the world by `world` as well: local * parent * world * parent^-1.
bool TurnInWorld(D3DXMATRIX* rot, const M3& parent, const M3& world) {
    M3 inv;
    if (!Inverse(parent, &inv)) return false;
    const M3 local = Mul(Mul(Mul(Upper(*rot), parent), world), inv);
    if (!Finite(local)) return false;
    Store(rot, local);
    return true;
}

}  // namespace

D3DXMATRIX ComposedWorld(const MOTIONOBJ* part) {
    D3DXMATRIX world = kIdentityMatrix, t, local;
    for (const MOTIONOBJ* p = part; p; p = p->pParent) {
        D3DXMatrixTranslation(&t, p->vOffset.x, p->vOffset.y, p->vOffset.z);
        D3DXMatrixMultiply(&local, &p->mRot, &t);
        D3DXMatrixMultiply(&world, &world, &local);
    }
    return world;
}

bool CanReach(const MOTIONOBJ* part) {
    return part && part->pParent && part->pParent->pParent && part->pParent->pParent->pParent;
}

bool ReachWithTwoBones(MOTIONOBJ* part, const D3DXVECTOR3& target, const D3DXVECTOR3& eye) {
    if (!CanReach(part)) return false;
    MOTIONOBJ* const q = part->pParent;
    MOTIONOBJ* const g = q->pParent;
    const D3DXMATRIX above = ComposedWorld(g->pParent);
    D3DXMATRIX t, gWorld;
    D3DXMatrixTranslation(&t, g->vOffset.x, g->vOffset.y, g->vOffset.z);
    D3DXMatrixMultiply(&gWorld, &g->mRot, &t);
    D3DXMatrixMultiply(&gWorld, &gWorld, &above);
    const M3 gRot = Upper(gWorld);
    const M3 qRot = Mul(Upper(q->mRot), gRot);
    const V gAt = Row(gWorld, 3);
    const V qAt = gAt + Times({q->vOffset.x, q->vOffset.y, q->vOffset.z}, gRot);
    const V pAt = qAt + Times({part->vOffset.x, part->vOffset.y, part->vOffset.z}, qRot);
    const V goal{target.x, target.y, target.z};
    const V upper = qAt - gAt, lower = pAt - qAt;
    const double l1 = Len(upper), l2 = Len(lower);
    const double scale = l1 + l2;
    if (!(scale > 1e-9) || !std::isfinite(scale)) return false;

    // The direction to the target: where the part is, when the target sits
    // on the grandparent's origin.
    V u = Unit(goal - gAt);
    if (Len(goal - gAt) < 1e-9 * scale) u = Len(pAt - gAt) > 1e-9 * scale ? Unit(pAt - gAt) : Unit(upper);
    if (Len(u) == 0) u = Unit(lower);

    // The bend plane's normal: the chain's own, else square to the eye.
    const V along = l1 > 1e-9 * scale ? Unit(upper) : Unit(lower);
    V n = Cross(upper, pAt - gAt);
    if (Len(n) > 1e-6 * scale * scale) {
        n = Unit(n);
    } else {
        const V e = Unit(V{eye.x, eye.y, eye.z});
        n = SquareTo(Len(e) > 0 ? e : V{0, 0, 1}, along);
    }
    const V n1 = SquareTo(n, u);  // turned about the line to the target as little as may be

    // The angle at the grandparent from the lengths (law of cosines).
    const double reach = std::clamp(Len(goal - gAt), std::max(std::fabs(l1 - l2), 1e-9 * scale), l1 + l2);
    V upper1 = u * l1;
    if (l1 > 1e-9 * scale && l2 > 1e-9 * scale) {
        const double c = std::clamp((l1 * l1 + reach * reach - l2 * l2) / (2.0 * l1 * reach), -1.0, 1.0);
        const double s = std::sqrt(std::max(0.0, 1.0 - c * c));
        // The side: the old bend lies towards (target direction) x n.
        const V side = Cross(u, n1);
        upper1 = (u * c + side * s) * l1;
    }
    const V qAt1 = gAt + upper1;
    const V pAt1 = gAt + u * reach;

    // The grandparent carries the upper bone and the plane to their new places.
    const V a0 = along, a1 = l1 > 1e-9 * scale ? Unit(upper1) : Unit(pAt1 - qAt1);
    const V n0 = SquareTo(n, a0);
    const M3 gTurn = FrameTurn(a0, n0, a1, SquareTo(n1, a1));
    // The parent then turns the lower bone, as the first turn left it, onto its place.
    const V lowerNow = Times(lower, gTurn);
    M3 qTurn{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (l2 > 1e-9 * scale) {
        const V b0 = Unit(lowerNow), b1 = Unit(pAt1 - qAt1);
        const V m = SquareTo(Len(Cross(b0, b1)) > 1e-12 ? Cross(b0, b1) : n1, b0);
        qTurn = FrameTurn(b0, m, b1, SquareTo(m, b1));
    }
    if (!Finite(gTurn) || !Finite(qTurn)) return false;

    D3DXMATRIX gNew = g->mRot, qNew = q->mRot;
    if (!TurnInWorld(&gNew, Upper(above), gTurn)) return false;
    if (!TurnInWorld(&qNew, Mul(gRot, gTurn), qTurn)) return false;
    g->mRot = gNew;
    q->mRot = qNew;
    return true;
}
