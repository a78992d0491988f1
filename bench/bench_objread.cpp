// Reading a 100k-vertex OBJ file: our reader (counting, bounds, the mesh it
// builds) against tinyobjloader alone on the same bytes, from memory, in the
// same run. Target: at most 1.3 times tinyobjloader.
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "ratio.h"
#include "xfile/obj_reader.h"

namespace {

// A wavy 317 x 317 grid (100,489 positions) with coordinates and normals, in
// quads, numbers written as Blender writes them.
const std::string& File() {
    static const std::string text = [] {
        const int n = 317;
        std::string s = "# Blender v2.79 (sub 0) OBJ File: ''\n# www.blender.org\no Grid\n";
        char line[96];
        for (int y = 0; y < n; ++y)
            for (int i = 0; i < n; ++i) {
                std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", i * 0.01, std::sin(i * 0.1) * 0.2,
                              y * 0.01);
                s += line;
            }
        for (int y = 0; y < n; ++y)
            for (int i = 0; i < n; ++i) {
                std::snprintf(line, sizeof line, "vt %.6f %.6f\n", i / double(n), y / double(n));
                s += line;
            }
        for (int i = 0; i < n; ++i) {
            const double d = std::cos(i * 0.1) * 0.02, l = std::sqrt(1 + d * d);
            std::snprintf(line, sizeof line, "vn %.4f %.4f %.4f\n", -d / l, 1 / l, 0.0);
            s += line;
        }
        s += "usemtl None\ns off\n";
        for (int y = 0; y + 1 < n; ++y)
            for (int i = 0; i + 1 < n; ++i) {
                const int a = y * n + i + 1, b = a + n, c = b + 1, d = a + 1;
                std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, i + 1, b, b,
                              i + 1, c, c, i + 2, d, d, i + 2);
                s += line;
            }
        return s;
    }();
    return text;
}

void BM_OursObj(benchmark::State& state) {
    const std::string& bytes = File();
    for (auto _ : state) {
        XMeshData x;
        std::string why;
        if (!ReadObjFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), {}, &x, &why))
            state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(x.vertices.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_OursObj)->Unit(benchmark::kMillisecond);

// tinyobjloader with its defaults (triangles, vertex colours), or as our
// reader calls it (polygons as written, no colours): the second is the part
// of our time that is its parse.
void TinyObj(benchmark::State& state, bool defaults) {
    const std::string& bytes = File();
    for (auto _ : state) {
        std::istringstream in(bytes);
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, nullptr, defaults, defaults))
            state.SkipWithError("tinyobjloader refused the file");
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
void BM_TinyObjLoader(benchmark::State& state) { TinyObj(state, true); }
void BM_TinyObjLoaderAsWeCallIt(benchmark::State& state) { TinyObj(state, false); }
BENCHMARK(BM_TinyObjLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyObjLoaderAsWeCallIt)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRegistered = [] {
    RegisterRatio("BM_OursObj", "BM_TinyObjLoader", 1.3);
    RegisterRatio("BM_OursObj", "BM_TinyObjLoaderAsWeCallIt", 1.3);
    return true;
}();

}  // namespace
