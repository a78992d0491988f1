// A stage of eight demo dancers against one: a frame (every dancer posed and
// drawn, read back) costs at most 3 times a frame of one dancer, and loading
// the stage of eight at most 8 times loading the .mod alone (dancers of one
// .mod share its figure, so it is about one load). 780 x 640 on the renderer
// the export uses (EGL, no display).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/paths.h"
#include "ratio.h"
#include "render/frame.h"
#include "render/meshes.h"
#include "render/mod_load.h"
#include "render/stage_load.h"
#include "video/video.h"

namespace {

// Shared state that Setup builds once; ok turns true only after the renderer opens, both stages
// load and the warm export succeeds, and why holds the first failure message, which every
// benchmark passes to SkipWithError.
struct Scene {
    VideoRenderer renderer;
    QTemporaryDir dir;
    QString one, eight;
    LoadedStage stageOne, stageEight;
    bool ok = false;
    QString why;
};

QString WriteStage(const QTemporaryDir& dir, const char* name, int dancers) {
    std::string text = "{\"format\": \"kavelin-stage\", \"version\": 1, \"dancers\": [";
    for (int i = 0; i < dancers; ++i)
        text += std::string(i ? ", " : "") + "{\"mod\": \"" KAV_SOURCE_DIR "/samples/demo.mod\", \"x\": " +
                std::to_string(1.5 * (i % 4) - 2.25) + ", \"z\": " + std::to_string(2.0 * (i / 4)) +
                ", \"delaySeconds\": " + std::to_string(0.1 * i) + "}";
    text += "]}";
    QFile f(dir.filePath(QString::fromLatin1(name)));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(text.data(), qint64(text.size()));
    return f.fileName();
}

Scene& Setup() {
    // Kept to the end of the process: Qt's thread data is gone before static destructors run.
    static Scene& scene = *new Scene;
    // Setup runs its body once; later calls return the same scene even after a failure, so every
    // benchmark sees the same ok and why.
    static bool done = false;
    if (done) return scene;
    done = true;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char arg0[] = "bench_stage";
    static char* argv[] = {arg0, nullptr};
    new QGuiApplication(argc, argv);
    if (!scene.renderer.Open(kViewWidth, kViewHeight, &scene.why)) return scene;
    // The samples directory becomes current before RememberStartDirectory runs.
    QDir::setCurrent(QStringLiteral(KAV_SOURCE_DIR "/samples"));
    RememberStartDirectory();
    scene.one = WriteStage(scene.dir, "one.stage", 1);
    scene.eight = WriteStage(scene.dir, "eight.stage", 8);
    // Both loads write to scene.why; if the first fails the second is not tried, so why keeps the
    // first message.
    if (!LoadStage(scene.one, true, &scene.stageOne, &scene.why) ||
        !LoadStage(scene.eight, true, &scene.stageEight, &scene.why))
        return scene;
    // A short export makes the renderer's target current, as the editor's export does.
    VideoOptions o;
    o.width = kViewWidth, o.height = kViewHeight;
    if (!scene.renderer.RenderStage(&scene.stageOne, o, VideoFormat::Mp4,
                                    scene.dir.filePath(QStringLiteral("warm.mp4")), nullptr, &scene.why))
        return scene;
    std::printf("renderer: %s\n", scene.renderer.RendererName());
    scene.ok = true;
    return scene;
}

// One frame a step: every dancer posed and drawn, the picture read back.
void StageFrames(benchmark::State& state, LoadedStage* stage) {
    Scene& s = Setup();
    if (!s.ok) {
        state.SkipWithError(s.why.toStdString().c_str());
        return;
    }
    // Four bytes a pixel: at 780 x 640 that is 1,996,800 bytes, filled by ReadFrame on every step.
    std::vector<unsigned char> pixels(size_t(kViewWidth) * kViewHeight * 4);
    Lineflg = 1, Markflg = 0, STRflg = 0;
    // The callback is a lambda without captures, so the stage and the current step reach it
    // through the void* context.
    struct At {
        LoadedStage* stage;
        int64_t step;
    } at{stage, 0};
    // One more than StageSteps, so the step runs 0..StageSteps inclusive before wrapping: with
    // StageSteps 10 it goes 0, 1, ..., 10, 0.
    const int64_t steps = StageSteps(*stage) + 1;
    const StageView view = FrameStage(stage);
    for (auto _ : state) {
        DrawStageFrame(
            view,
            [](void* context) {
                At& a = *static_cast<At*>(context);
                // Dancers of one .mod share one figure, so each dancer is posed and then drawn
                // straight away; posing all of them first would leave every dancer in the last
                // pose.
                for (size_t i = 0; i < a.stage->stage.dancers.size(); ++i) {
                    PoseStageDancer(a.stage, i, a.step);
                    MOTIONOBJ* root = a.stage->figures[a.stage->figureOf[i]]->data.pTop;
                    Parts(root, root);
                }
            },
            &at);
        if (!s.renderer.ReadFrame(pixels.data())) {
            state.SkipWithError("read back failed");
            return;
        }
        at.step = (at.step + 1) % steps;
    }
}

void BM_StageFrameOne(benchmark::State& state) { StageFrames(state, &Setup().stageOne); }
void BM_StageFrameEight(benchmark::State& state) { StageFrames(state, &Setup().stageEight); }

void BM_LoadMod(benchmark::State& state) {
    Scene& s = Setup();
    if (!s.ok) {
        state.SkipWithError(s.why.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        // Each step initialises fresh data and frees the tree with its meshes at the end, so loads
        // do not pile up across iterations.
        _MOTIONDATA data{};
        GameInit(&data);
        if (LoadModWithMeshes(QStringLiteral(KAV_SOURCE_DIR "/samples/demo.mod"), &data).error !=
            ModLoadError::None) {
            state.SkipWithError("demo.mod does not load");
            return;
        }
        FreeTree(
            &data, [](MOTIONOBJ* p, void*) { ReleasePartMeshes(p); }, nullptr);
    }
}

void BM_LoadStageEight(benchmark::State& state) {
    Scene& s = Setup();
    if (!s.ok) {
        state.SkipWithError(s.why.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        // Declared inside the loop, so tearing the stage down is part of each timed step.
        LoadedStage stage;
        QString why;
        if (!LoadStage(s.eight, true, &stage, &why)) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
    }
}

// MinTime and UseRealTime become part of the reported names, which the strings at 158 and 160 must
// match exactly; changing either setting here breaks those ratios.
BENCHMARK(BM_StageFrameOne)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_StageFrameEight)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LoadMod)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_LoadStageEight)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// Runs during static initialisation, before main, so the ratios are registered before any
// benchmark runs.
[[maybe_unused]] const bool kRatios = [] {
    RegisterRatio("BM_StageFrameEight/min_time:2.000/real_time", "BM_StageFrameOne/min_time:2.000/real_time",
                  3.0);
    RegisterRatio("BM_LoadStageEight/min_time:1.000/real_time", "BM_LoadMod/min_time:1.000/real_time", 8.0);
    return true;
}();

}  // namespace
