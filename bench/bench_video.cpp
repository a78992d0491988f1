// The whole export of the demo dance at 780 x 640 (draw, read back, encode to
// H.264), in frames per second and as a multiple of real time (the editor
// plays 1000 / 17 frames a second; the target is at least 1x). Drawing and
// reading back alone are measured beside it: with the encoder running beside
// the renderer, the export comes close to the slower of the two instead of
// their sum. Runs without a display (EGL).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "platform/d3d/d3d9.h"
#include "platform/win/paths.h"
#include "render/frame.h"
#include "render/meshes.h"
#include "render/mod_load.h"
#include "video/video.h"

namespace {

constexpr double kRealTimeFps = 1000.0 / kVideoFrameMs;

struct Scene {
    VideoRenderer renderer;
    VideoOptions options;
    QTemporaryDir dir;
    bool ok = false;
    QString why;
};

// The last slot any part holds a pose in: the demo's whole dance runs up to it.
int LastPosedSlot() {
    int last = 1;
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop))
        for (int n = kSlotCount - 1; n > last; --n)
            if (!D3DXMatrixIsIdentity(&p->mSlotRot[n]) || p->vSlotOffset[n] != D3DXVECTOR3(0, 0, 0)) {
                last = n;
                break;
            }
    return last;
}

Scene& Setup() {
    // Kept to the end of the process: Qt's thread data is gone before static destructors run.
    static Scene& scene = *new Scene;
    static bool done = false;
    if (done) return scene;
    done = true;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "bench_video";
    static char* argv[] = {arg0, nullptr};
    new QGuiApplication(argc, argv);
    if (!scene.renderer.Open(kViewWidth, kViewHeight, &scene.why)) return scene;
    QDir::setCurrent(QStringLiteral(KAV_SOURCE_DIR "/samples"));
    RememberStartDirectory();
    GameInit(&Cha);
    if (LoadModWithMeshes(QStringLiteral("demo.mod"), &Cha).error != ModLoadError::None) {
        scene.why = QStringLiteral("samples/demo.mod does not load");
        return scene;
    }
    scene.options.from = 0;
    scene.options.to = LastPosedSlot();
    scene.options.perSlot = true;
    // The dance lasts two seconds: played over and over, the export runs long
    // enough to measure the encoder's pace rather than its start.
    scene.options.loops = 16;
    std::printf("renderer: %s; demo slots 0-%d, %d times\n", scene.renderer.RendererName(), scene.options.to,
                scene.options.loops);
    scene.ok = true;
    return scene;
}

void Report(benchmark::State& state, int64_t framesPerIteration) {
    state.SetItemsProcessed(state.iterations() * framesPerIteration);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations() * framesPerIteration), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(
        double(state.iterations() * framesPerIteration) / kRealTimeFps, benchmark::Counter::kIsRate);
}

void BM_ExportMp4(benchmark::State& state) {
    Scene& s = Setup();
    if (!s.ok) {
        state.SkipWithError(s.why.toStdString().c_str());
        return;
    }
    QString why;
    const int64_t frames = CountVideoFrames(Cha, s.options, &why);
    const QString out = s.dir.filePath(QStringLiteral("demo.mp4"));
    for (auto _ : state) {
        if (!s.renderer.Render(&Cha, s.options, VideoFormat::Mp4, out, nullptr, &why)) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
    }
    state.counters["frames"] = double(frames);
    Report(state, frames);
}

// The renderer's half alone: one frame drawn and read back per step.
void BM_DrawAndReadBack(benchmark::State& state) {
    Scene& s = Setup();
    if (!s.ok) {
        state.SkipWithError(s.why.toStdString().c_str());
        return;
    }
    std::vector<unsigned char> pixels(size_t(kViewWidth) * kViewHeight * 4);
    // The export's own target is current after a render; a short PNG-less
    // export would not isolate drawing, so the frame is drawn directly.
    QString why;
    const QString warm = s.dir.filePath(QStringLiteral("warm.mp4"));
    VideoOptions one = s.options;
    one.to = 1;
    if (!s.renderer.Render(&Cha, one, VideoFormat::Mp4, warm, nullptr, &why)) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    Lineflg = 1, Markflg = 0, STRflg = 0, pGet = Cha.pTop;
    for (auto _ : state) {
        Trans(Cha.pTop, Cha.pTop);
        Gousei(Cha.pTop, Cha.pTop);
        DrawFrame(&Cha);
        if (!s.renderer.ReadFrame(pixels.data())) {
            state.SkipWithError("read back failed");
            return;
        }
    }
    Report(state, 1);
}

BENCHMARK(BM_ExportMp4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DrawAndReadBack)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
