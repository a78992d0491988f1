// A left click in the view on a figure of 18 parts of 5,000 triangles each:
// the markers first, then the nearest surface under the cursor, against the
// 1 ms the press may take.
#include <benchmark/benchmark.h>

#include <chrono>

#include "demo_figure.h"
#include "input/input.h"
#include "input/mesh_pick.h"
#include "platform/d3d/d3dx_mesh.h"
#include "ratio.h"
#include "render/meshes.h"
#include "render/view_state.h"

namespace {

// The demo's tree, each part a ball of 5,000 triangles around its origin,
// seen as the editor first shows it: the follow camera on the upper body.
struct Figure : DemoFigure {
    Figure() {
        for (MOTIONOBJ* p : part) {
            D3DXCreateSphere(nullptr, 0.3f, 50, 51, &p->Mesh.lpMesh, nullptr);
            InitBBox(nullptr, p);
        }
        Trans(root(), root());
        Gousei(root(), root());
        D3DXMATRIX camera;
        D3DXMatrixRotationYawPitchRoll(&camera, 135 * kDegToRad, 30 * kDegToRad, 0);
        const D3DXVECTOR3 back(0, 0, -10), up0(0, 1, 0);
        const D3DXVECTOR3 target = part[kUpper]->vWorldPos;
        D3DXVECTOR3 eye, up;
        D3DXVec3TransformCoord(&eye, &back, &camera);
        D3DXVec3TransformNormal(&up, &up0, &camera);
        eye += target;
        D3DXMatrixLookAtLH(&mView, &eye, &target, &up);
        D3DXMatrixPerspectiveFovLH(&mProj, D3DX_PI / 3, float(kViewWidth) / float(kViewHeight), 1, 2000);
        ViewWidth = kViewWidth, ViewHeight = kViewHeight;
    }
    ~Figure() {
        for (MOTIONOBJ* p : part) ReleasePartMeshes(p);
    }
    // The click away from every marker that takes longest, over the view
    // in steps of 4 pixels.
    POINT SlowestSurfaceClick() {
        POINT slowest{0, 0};
        double most = -1;
        for (int32_t y = 0; y < kViewHeight; y += 4)
            for (int32_t x = 0; x < kViewWidth; x += 4) {
                if (MarkerNear(root(), x, y)) continue;
                const auto start = std::chrono::steady_clock::now();
                pGet = root();
                PickAt(root(), x, y);
                const double took =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (pGet != root() && took > most) most = took, slowest = {x, y};
            }
        return slowest;
    }
};

int64_t Triangles(const Figure& f) {
    int64_t n = 0;
    for (MOTIONOBJ* p : f.part) n += p->Mesh.lpMesh->GetNumFaces();
    return n;
}

// 0: the slowest click on a surface; 1: a click on a marker; 2: a click on
// empty space.
void BM_Pick(benchmark::State& state) {
    Figure f;
    POINT at = f.SlowestSurfaceClick();
    if (state.range(0) == 1) {
        D3DXVECTOR3 s;
        const D3DVIEWPORT9 vp = {0, 0, DWORD(kViewWidth), DWORD(kViewHeight), 0, 1};
        D3DXVec3Project(&s, &f.part[kRHand]->vWorldPos, &vp, &mProj, &mView, nullptr);
        at = {int32_t(s.x), int32_t(s.y)};
    } else if (state.range(0) == 2) {
        at = {5, 5};
    }
    for (auto _ : state) {
        pGet = f.root();
        PickAt(f.root(), at.x, at.y);
        benchmark::DoNotOptimize(pGet);
    }
    state.counters["triangles"] = double(Triangles(f));
    state.counters["x"] = at.x, state.counters["y"] = at.y;
}
BENCHMARK(BM_Pick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same surface click testing every triangle of every part, without the
// bounds and the nearest-first order: what they save.
void BM_EveryTriangle(benchmark::State& state) {
    Figure f;
    const POINT at = f.SlowestSurfaceClick();
    PickRay ray;
    RayUnder(at.x, at.y, &ray);
    for (auto _ : state) {
        float best = INFINITY;
        for (MOTIONOBJ* p : f.part) {
            float t;
            // Bounds that always hold: the ball's sphere and box made huge.
            const BSPHERE sphere = p->BSphere;
            const BBOX box = p->BBox;
            p->BSphere.fRadius = 1e6f;
            p->BBox = {{1e6f, 1e6f, 1e6f}, {-1e6f, -1e6f, -1e6f}};
            if (RayHitsMesh(p, ray, best, &t)) best = t;
            p->BSphere = sphere, p->BBox = box;
        }
        benchmark::DoNotOptimize(best);
    }
    state.counters["triangles"] = double(Triangles(f));
}
BENCHMARK(BM_EveryTriangle)->Unit(benchmark::kMicrosecond);

const bool kBudgets = [] {
    RegisterBudget("BM_Pick/0", 1.0);
    RegisterBudget("BM_Pick/1", 1.0);
    RegisterBudget("BM_Pick/2", 1.0);
    return true;
}();

}  // namespace
