// Frame time of an 18-part character of 5,000 triangles a part, drawn on an
// offscreen device: toon mode (outline hull and ramp-shaded body per part)
// against normal mode drawing every part twice, the same number of
// triangles and draw calls. Toon mode may cost at most 1.1 times that; the
// shade coordinate is made in the vertex shader, so no vertex data is
// written or uploaded per frame. Plain normal mode is shown for scale.
// With the onion skin, the two ghosts make a frame about three parts passes:
// at most 3.3 times a plain frame.
//
// The timeline's share of the editor's frame: a 200-part figure playing with
// all 200 slots stored, each frame drawn and then handed to the main window's
// timeline, which repaints what changed; the share stays within 1 ms. The
// pose values row above it (six spin boxes) is reported beside it.
//
// A frame seen through a camera track (keys that follow the figure, mixed by
// a timing curve, with the smooth follow) costs a shot and its matrices more
// than the view's own camera: at most 1.02 times that frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "camera/body_centre.h"
#include "camera/camera_track.h"
#include "camera/smooth_follow.h"
#include "input/input.h"
#include "model/pose_tools.h"
#include "panels/panel_host.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3dx_font.h"
#include "platform/d3d/offscreen_target.h"
#include "ui/pose_values.h"
#include "ui/timeline.h"
#include "playback/anime.h"
#include "ratio.h"
#include "render/frame.h"
#include "render/gizmo.h"
#include "render/meshes.h"
#include "render/outline.h"
#include "render/toon.h"

namespace {

constexpr int kParts = 18;
constexpr unsigned kSlices = 50, kStacks = 51;  // 2 * 50 * 50 = 5,000 triangles

struct Scene {
    std::unique_ptr<OffscreenTarget> target;
    bool ok = false;
};

void Give(MOTIONOBJ* part, ID3DXMesh* sphere, float r, float g, float b) {
    auto fill = [&](XFILE* x, ID3DXMesh* m) {
        x->lpMesh = m;
        x->dwNumMaterials = 1;
        x->pMaterials = new D3DMATERIAL9[1]{};
        x->pMaterials[0].Diffuse = {r, g, b, 1};
        x->pMaterials[0].Ambient = x->pMaterials[0].Diffuse;
        x->pTextures = new IDirect3DTexture9* [1] { nullptr };
    };
    ID3DXMesh *mesh = nullptr, *edge = nullptr;
    sphere->CloneMeshFVF(D3DXMESH_MANAGED, kToonFVF, nullptr, &mesh);
    sphere->CloneMeshFVF(D3DXMESH_MANAGED, kToonFVF, nullptr, &edge);
    fill(&part->Mesh, mesh);
    fill(&part->EdgeMesh, edge);
    InitBBox(lpD3DDevice, part);
    CreateShadow(part);
}

// `copies` parts at each of the 18 places: 2 stands for drawing each part twice.
void BuildCharacter(int copies) {
    FreeTree(
        &Cha, [](MOTIONOBJ* p, void*) { ReleasePartMeshes(p); }, nullptr);
    GameInit(&Cha);
    ID3DXMesh* sphere = nullptr;
    D3DXCreateSphere(lpD3DDevice, 0.55f, kSlices, kStacks, &sphere, nullptr);
    MOTIONOBJ* at = Cha.pTop;
    for (int i = 0; i < kParts * copies; ++i) {
        OBJInit(at, "part");
        MOTIONOBJ* p = at == Cha.pTop ? at->pChild : at->pNext;
        const int k = i % kParts;
        p->vOffset = {float(k % 6) * 1.3f - 3.25f, float(k / 6) * 1.3f - 1.3f, 0.0f};
        Give(p, sphere, 0.8f, 0.5f, 0.3f);
        // The onion skin's two poses: the figure a little left and right.
        p->vSlotOffset[0] = p->vOffset + D3DXVECTOR3(-0.4f, 0, 0);
        p->vSlotOffset[2] = p->vOffset + D3DXVECTOR3(0.4f, 0, 0);
        p->NextIsSibling = 1;
        at = p;
    }
    sphere->Release();
    pGet = Cha.pTop;
}

// The application, timing the paint events of the widgets it is told to
// watch (and of their children) as the window's repaint delivers them: one
// sum per watched widget.
class PaintTimingApp final : public QApplication {
public:
    using QApplication::QApplication;
    std::vector<const QWidget*> watched;
    std::vector<double> seconds;
    bool notify(QObject* receiver, QEvent* e) override {
        const int i = e->type() == QEvent::Paint ? Watched(receiver) : -1;
        if (i < 0) return QApplication::notify(receiver, e);
        const auto start = std::chrono::steady_clock::now();
        const bool done = QApplication::notify(receiver, e);
        seconds[size_t(i)] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return done;
    }

private:
    int Watched(QObject* o) const {
        for (auto* w = qobject_cast<QWidget*>(o); w; w = w->parentWidget())
            for (size_t i = 0; i < watched.size(); ++i)
                if (watched[i] == w) return int(i);
        return -1;
    }
};

Scene& Setup() {
    // Kept to the end of the process: Qt's thread data is gone before static destructors run.
    static Scene& scene = *new Scene;
    static bool done = false;
    if (done) return scene;
    done = true;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "bench_frame";
    static char* argv[] = {arg0, nullptr};
    new PaintTimingApp(argc, argv);
    scene.target = std::make_unique<OffscreenTarget>(kViewWidth, kViewHeight);
    if (!scene.target->ok()) return scene;
    lpD3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!lpD3D || FAILED(lpD3D->CreateDevice(scene.target.get(), &d3dpp, &lpD3DDevice))) return scene;
    InitFrameStates(lpD3DDevice);
    D3DXCreateFontA(lpD3DDevice, 16, 0, 1000, 0, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, nullptr, &lpFont);
    std::printf("renderer: %s\n", lpD3DDevice->RendererName());
    scene.ok = true;
    return scene;
}

// gizmo >= 0: a part in the middle of the figure selected, its rings shown (1) or not (0).
// With `track`, each frame is seen through it, 17 ms later than the last.
void Run(benchmark::State& state, int copies, int32_t toon, int32_t onion = 0, int32_t gizmo = -1,
         const CameraTrack* track = nullptr) {
    Scene& s = Setup();
    if (!s.ok) {
        state.SkipWithError("no OpenGL 3.3 core context (run under xvfb-run)");
        return;
    }
    BuildCharacter(copies);
    if (gizmo >= 0) {
        pGet = Cha.pTop->pChild;
        for (int i = 0; i < kParts / 2; ++i) pGet = pGet->pNext;
        GizmoKindNow = [] { return int32_t(kGizmoRings); };
        Gizmoflg = gizmo;
    }
    Mz = -8.0f;
    TOONflg = toon;
    Onionflg = onion;
    OnionSlots[0] = 0, OnionSlots[1] = 2;
    // Back faces culled in every mode, as after toon mode has been on once.
    lpD3DDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Trans(Cha.pTop, Cha.pTop);
    Gousei(Cha.pTop, Cha.pTop);
    for (int i = 0; i < 3; ++i) DrawFrame(&Cha);  // uploads, ramp, light from the eye
    const uint64_t calls = lpD3DDevice->DrawCalls();
    if (track) {
        SmoothFollow follow;
        double time = 0;
        for (auto _ : state) {
            CameraAnchors at;
            at.centre = at.smooth = BodyCentre(Cha.pTop);
            if (UsesSmoothFollow(*track)) at.smooth = follow.Step(at.centre, 0.017);
            const CameraShot shot = ShotAt(*track, time, at);
            time = time > 60 ? 0 : time + 0.017;
            DrawFrame(&Cha, &shot);
        }
    } else {
        for (auto _ : state) DrawFrame(&Cha);  // presenting waits for the GPU
    }
    state.counters["draws/frame"] = double(lpD3DDevice->DrawCalls() - calls) / double(state.iterations());
    GizmoKindNow = nullptr;
    Gizmoflg = 1;
}

void BM_ToonFrame(benchmark::State& state) { Run(state, 1, 1); }
void BM_NormalFrameTwice(benchmark::State& state) { Run(state, 2, 0); }
void BM_NormalFrame(benchmark::State& state) { Run(state, 1, 0); }
void BM_OnionFrame(benchmark::State& state) { Run(state, 1, 0, 1); }
// The selected part's rings and outer circle against the same frame without them.
void BM_FrameWithGizmo(benchmark::State& state) { Run(state, 1, 0, 0, 1); }
void BM_FrameWithoutGizmo(benchmark::State& state) { Run(state, 1, 0, 0, 0); }

// Two keys a second, alternately following the figure smoothly and exactly,
// eased from one to the next, against the same frame from the view's camera.
// The keys frame the figure as the view does (8 back, 60 degrees), so both
// frames fill the same pixels and the ratio is what the track itself costs.
void BM_FrameWithCameraTrack(benchmark::State& state) {
    CameraTrack track;
    for (int i = 0; i < 120; ++i) {
        CameraKey k;
        k.time = i * 0.5;
        k.eye = {0, 0, -8.0f};
        k.target = {0, 0, 0};
        k.fov = kCameraDefaultFov;
        k.anchor = i % 2 ? CameraAnchor::Smooth : CameraAnchor::Figure;
        k.curve = PresetCurve(CurveKind::EaseInOut);
        track.keys.push_back(k);
    }
    Run(state, 1, 0, 0, -1, &track);
}
void BM_FrameWithoutCameraTrack(benchmark::State& state) { Run(state, 1, 0); }
// What the track adds to a frame on the CPU alone: the body centre, the
// smooth follow's step and the shot, without drawing.
void BM_CameraShotOnly(benchmark::State& state) {
    Scene& s = Setup();
    if (!s.ok) {
        state.SkipWithError("no OpenGL 3.3 core context (run under xvfb-run)");
        return;
    }
    BuildCharacter(1);
    Trans(Cha.pTop, Cha.pTop);
    Gousei(Cha.pTop, Cha.pTop);
    CameraTrack track;
    for (int i = 0; i < 120; ++i) {
        CameraKey k;
        k.time = i * 0.5;
        k.anchor = i % 2 ? CameraAnchor::Smooth : CameraAnchor::Figure;
        k.curve = PresetCurve(CurveKind::EaseInOut);
        track.keys.push_back(k);
    }
    SmoothFollow follow;
    double time = 0;
    for (auto _ : state) {
        CameraAnchors at;
        at.centre = at.smooth = BodyCentre(Cha.pTop);
        at.smooth = follow.Step(at.centre, 0.017);
        CameraShot shot = ShotAt(track, time, at);
        D3DXMATRIX view, projection;
        ShotView(shot, &view);
        ShotProjection(shot, 4.0f / 3.0f, &projection);
        benchmark::DoNotOptimize(view);
        benchmark::DoNotOptimize(projection);
        time = time > 60 ? 0 : time + 0.017;
    }
}

BENCHMARK(BM_NormalFrameTwice)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ToonFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NormalFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OnionFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameWithoutGizmo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameWithGizmo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameWithoutCameraTrack)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameWithCameraTrack)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CameraShotOnly)->Unit(benchmark::kMicrosecond);

// A figure of 200 parts in a row of siblings (small spheres), every one
// turned a little differently in each of the 200 slots, so that every slot
// holds a pose.
void BuildPlayingFigure() {
    FreeTree(
        &Cha, [](MOTIONOBJ* p, void*) { ReleasePartMeshes(p); }, nullptr);
    GameInit(&Cha);
    ID3DXMesh* sphere = nullptr;
    D3DXCreateSphere(lpD3DDevice, 0.2f, 12, 8, &sphere, nullptr);
    MOTIONOBJ* at = Cha.pTop;
    for (int i = 0; i < 199; ++i) {
        OBJInit(at, ("part" + std::to_string(i)).c_str());
        MOTIONOBJ* p = at == Cha.pTop ? at->pChild : at->pNext;
        p->vOffset = p->vHome = {float(i % 20) * 0.4f - 4.0f, float(i / 20) * 0.5f - 2.5f, 0.0f};
        for (int n = 0; n < kSlotCount; ++n) {
            D3DXMatrixRotationY(&p->mSlotRot[n], 0.01f * float(n + i));
            p->vSlotOffset[n] = p->vHome;
        }
        Give(p, sphere, 0.8f, 0.5f, 0.3f);
        p->NextIsSibling = 1;
        at = p;
    }
    sphere->Release();
    FindStoredSlots(Cha.pTop, SlotStored);
}

// Frames of the editor playing the figure in a loop: composition and
// playback, the view drawn, then what the main window does for the timeline
// (ShowSlots) and the repaint of what that changed, as the window delivers
// it. The time reported is that share; the pose values row (ShowPoseValues
// and its repaint), the two together, the worst frame's share of both and
// the whole frame (with the window's flush) are counters. Argument 1 also
// steps the current slot every frame, as Page Up held down does: the strip
// repaints whole.
void BM_TimelineShareOfFrame(benchmark::State& state) {
    Scene& s = Setup();
    if (!s.ok) {
        state.SkipWithError("no OpenGL 3.3 core context (run under xvfb-run)");
        return;
    }
    auto* app = static_cast<PaintTimingApp*>(QCoreApplication::instance());
    static MainWindow* main = nullptr;
    if (!main) {
        main = new MainWindow;
        main->show();
        app->watched = {main->Timeline(), main->PoseValues()};
        app->seconds.assign(2, 0.0);
    }
    BuildPlayingFigure();
    int stored = 0;
    for (bool b : SlotStored) stored += b;
    Mz = -8.0f;
    TOONflg = 0;
    Onionflg = 0;
    // Played from the pose page, its range shown on the strip; the current
    // part turns with every step, so its values change.
    SetShownPlayRange(0, kSlotCount - 1);
    No = 12;
    pGet = Cha.pTop->pChild->pNext;
    Cha.StartNo = 0;
    Cha.EndNo = kSlotCount - 1;
    Cha.Loop = 1;
    Cha.StartReq = 1;
    Btflg = 2;
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    const bool stepping = state.range(0) == 1;
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };
    double frames = 0.0, strips = 0.0, values = 0.0, worst = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (stepping) No = (No + 1) % kSlotCount;
        Trans(Cha.pTop, Cha.pTop);
        Gousei(Cha.pTop, Cha.pTop);
        Anime(&Cha);
        DrawFrame(&Cha);
        app->seconds.assign(2, 0.0);
        auto t = Clock::now();
        main->ShowSlots();
        const double strip0 = since(t);
        t = Clock::now();
        main->ShowPoseValues();
        const double boxes = since(t);
        QCoreApplication::sendPostedEvents(main, QEvent::UpdateRequest);
        frames += since(start);
        const double strip = strip0 + app->seconds[0], row = boxes + app->seconds[1];
        state.SetIterationTime(strip);
        strips += strip;
        values += row;
        worst = std::max(worst, strip + row);
    }
    Btflg = 0;
    Cha.Playing = 0;
    const double n = double(state.iterations());
    state.counters["frame_ms"] = 1e3 * frames / n;
    state.counters["values_ms"] = 1e3 * values / n;
    state.counters["with_values_ms"] = 1e3 * (strips + values) / n;
    state.counters["worst_both_ms"] = 1e3 * worst;
    state.counters["slots_stored"] = stored;
    state.counters["parts"] = CountParts(Cha.pTop);
}

// The minimum time counts the share only: 0.3 s of it is some 600 frames,
// half a minute of drawing on a software renderer.
BENCHMARK(BM_TimelineShareOfFrame)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)
    ->UseManualTime();

const bool kRatios = [] {
    RegisterRatio("BM_ToonFrame/min_time:2.000", "BM_NormalFrameTwice/min_time:2.000", 1.1);
    RegisterRatio("BM_ToonFrame/min_time:2.000", "BM_NormalFrame/min_time:2.000", 2.5);
    RegisterRatio("BM_OnionFrame/min_time:2.000", "BM_NormalFrame/min_time:2.000", 3.3);
    RegisterRatio("BM_FrameWithGizmo/min_time:2.000", "BM_FrameWithoutGizmo/min_time:2.000", 1.05);
    RegisterRatio("BM_FrameWithCameraTrack/min_time:2.000", "BM_FrameWithoutCameraTrack/min_time:2.000",
                  1.02);
    RegisterBudget("BM_TimelineShareOfFrame/0/min_time:0.300/manual_time", 1.0);
    RegisterBudget("BM_TimelineShareOfFrame/1/min_time:0.300/manual_time", 1.0);
    return true;
}();

}  // namespace
