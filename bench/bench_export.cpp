// Exporting the demo dance as glTF against loading the same choreography with
// its meshes and textures as the editor does, side by side in one run: the
// export reads every mesh and texture again and writes them, so it should
// cost about one load more, not a multiple.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QString>

#include "export/gltf_export.h"
#include "platform/win/paths.h"
#include "ratio.h"
#include "render/meshes.h"
#include "render/mod_load.h"

namespace {

const QString kDemo = QStringLiteral(KAV_SOURCE_DIR "/samples/demo.mod");

void FromSamples() {
    if (::chdir(KAV_SOURCE_DIR "/samples") == 0) RememberStartDirectory();
}

void BM_LoadWithMeshes(benchmark::State& state) {
    FromSamples();
    for (auto _ : state) {
        _MOTIONDATA doc{};
        GameInit(&doc);
        // Every part's meshes and textures, each file once, as the editor loads them.
        const ModLoadResult r = LoadModWithMeshes(kDemo, &doc);
        if (r.error != ModLoadError::None || !r.missing.empty())
            state.SkipWithError("the demo did not load whole");
        FreeTree(
            &doc, [](MOTIONOBJ* p, void*) { ReleasePartMeshes(p); }, nullptr);
    }
}
BENCHMARK(BM_LoadWithMeshes)->Unit(benchmark::kMillisecond);

void BM_ExportGlb(benchmark::State& state) {
    FromSamples();
    // The load reads from the page cache, not the disk; the export writes to
    // memory too (tmpfs, where flushing to disk costs nothing), so that the
    // ratio compares the work and not this machine's disk.
    const QString folder =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString out = QDir(folder).filePath(QStringLiteral("kav-bench-export.glb"));
    for (auto _ : state) {
        _MOTIONDATA doc{};
        GameInit(&doc);
        if (ReadModFile(kDemo, &doc).error != ModLoadError::None)
            state.SkipWithError("the demo did not load");
        const GltfExportResult r = ExportGltf(doc, QStringLiteral("demo"), out, GltfExportOptions{});
        if (!r.ok || !r.warnings.isEmpty()) state.SkipWithError("the export failed or warned");
        FreeTree(&doc, nullptr, nullptr);
    }
}
BENCHMARK(BM_ExportGlb)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRegistered = [] {
    RegisterRatio("BM_ExportGlb", "BM_LoadWithMeshes", 2.0);
    return true;
}();

}  // namespace
