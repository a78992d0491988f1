// X files that once cost far more than their size, loaded as the editor loads
// a part's mesh (read, parse, mesh, its copy for the hull, bounds, marker,
// hull): a thousand references to a material with a 1 MB texture name, and
// one face of many corners without normals, each as text and compressed.
// Target: each well under 2 s and 256 MB. `peak_MB` is the most memory held
// through operator new during one load (counted by the allocator below),
// `file_KB` the size of the file.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "xfile/xfile_reader.h"
#include "render/meshes.h"
#include "render/outline.h"
#include "xgen.h"

// ---------------------------------------------------------------- counting

namespace {
std::atomic<size_t> gHeld{0}, gPeak{0};

void* Counted(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) return nullptr;
    const size_t now = gHeld += malloc_usable_size(p);
    size_t peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void Uncounted(void* p) {
    if (!p) return;
    gHeld -= malloc_usable_size(p);
    std::free(p);
}
}  // namespace

void* operator new(size_t n) {
    if (void* p = Counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = Counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Counted(n); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, size_t) noexcept { Uncounted(p); }

// ---------------------------------------------------------------- loads

namespace {

// The file on disk, written once per benchmark.
std::string Written(const std::string& name, const std::string& bytes) {
    const std::string path = "/tmp/kav-bench-" + std::to_string(getpid()) + "-" + name + ".x";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

void LoadPart(benchmark::State& state, const std::string& name, const std::string& bytes) {
    const std::string path = Written(name, bytes);
    size_t peak = 0;
    for (auto _ : state) {
        gPeak = gHeld.load();
        const size_t before = gHeld;
        MOTIONOBJ part;
        std::memset(static_cast<void*>(&part), 0, sizeof part);
        QString why;
        if (FAILED(LoadMesh(&part.Mesh, path.c_str(), &why)) || FAILED(CopyMesh(part.Mesh, &part.EdgeMesh)) ||
            FAILED(InitBBox(nullptr, &part)) || FAILED(CreateShadow(&part)))
            state.SkipWithError(why.toStdString().c_str());
        benchmark::DoNotOptimize(part.EdgeMesh.lpMesh);
        ReleasePartMeshes(&part);
        peak = std::max(peak, gPeak - before);
    }
    std::remove(path.c_str());
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["file_KB"] = double(bytes.size()) / 1024;
}

const std::string& Shared() {
    static const std::string s = SharedMaterialFile(1000, 1000000).Text();
    return s;
}
const std::string& Face() {
    static const std::string s = OneFaceFile(80000, 80000).Text();
    return s;
}

}  // namespace

static void BM_SharedMaterialText(benchmark::State& s) { LoadPart(s, "shared", Shared()); }
static void BM_SharedMaterialCompressed(benchmark::State& s) {
    LoadPart(s, "shared-zip", Compress(Shared()));
}
static void BM_OneFace80kText(benchmark::State& s) { LoadPart(s, "face", Face()); }
static void BM_OneFace80kCompressed(benchmark::State& s) { LoadPart(s, "face-zip", Compress(Face())); }
// A million corners round three vertices: a few kilobytes compressed.
static void BM_OneFace1MRound3Compressed(benchmark::State& s) {
    LoadPart(s, "round3-zip", Compress(OneFaceFile(1000000, 3).Text()));
}
BENCHMARK(BM_SharedMaterialText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedMaterialCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFace80kText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFace80kCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFace1MRound3Compressed)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
