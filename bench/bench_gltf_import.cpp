// Making a figure from a 30-node glTF scene (kavtool import's work): read the
// .glb, bake each node's rest transform, write 30 text X files and the .mod.
// The scene is generated here: a chain-and-branch tree of 30 nodes, each with
// its own mesh of 1,089 vertices and 2,048 triangles (a 32 x 32 grid bent
// into a tube), translated, rotated and scaled. Target: under 1 s.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "export/gltf_import.h"

namespace {

// With 32 cells a side, each mesh has 33 × 33 = 1,089 vertices and 2 × 32 × 32 = 2,048 triangles.
constexpr int kNodes = 30, kGrid = 32;

template <class T>
void Append(std::string* bin, const std::vector<T>& v) {
    // Copies the elements' bytes exactly as they lie in memory, with no conversion.
    bin->append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

std::string MakeFigureGlb() {
    std::string bin, views, accessors, meshes, nodes;
    const int n = kGrid + 1;
    for (int m = 0; m < kNodes; ++m) {
        std::vector<float> pos, nor;
        std::vector<uint16_t> idx;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // a is the angle around the tube and h is the height, from 0 to 1. The radius
                // steps through 0.2, 0.25, … 0.4 as m % 5 changes. Vertex (i, j) lands at index j
                // * n + i.
                const float a = 6.2831853f * float(i) / kGrid, h = float(j) / kGrid;
                const float r = 0.2f + 0.05f * float(m % 5);
                pos.insert(pos.end(), {r * std::cos(a), h, r * std::sin(a)});
                nor.insert(nor.end(), {std::cos(a), 0, std::sin(a)});
            }
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                // These are the four corners of cell (i, j), split into the triangles a-c-b and
                // b-c-d. The largest index is 1,088, so uint16_t is large enough.
                const uint16_t a = uint16_t(j * n + i), b = uint16_t(a + 1), c = uint16_t(a + n),
                               d = uint16_t(c + 1);
                idx.insert(idx.end(), {a, c, b, b, c, d});
            }
        // Each mesh's block holds positions, then normals, then indices. The block is padded to a
        // multiple of 4 bytes, so the next block's floats stay aligned.
        const size_t at = bin.size();
        Append(&bin, pos);
        Append(&bin, nor);
        Append(&bin, idx);
        while (bin.size() % 4) bin += '\0';
        // Normals are also three floats per vertex, so they take the same vb bytes as positions
        // (1,089 × 12 = 13,068).
        const size_t vb = pos.size() * 4, ib = idx.size() * 2;
        auto view = [&](size_t offset, size_t length) {
            views += std::string(views.empty() ? "" : ",") +
                     "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                     ",\"byteLength\":" + std::to_string(length) + "}";
        };
        view(at, vb);
        view(at + vb, vb);
        view(at + 2 * vb, ib);
        // Each mesh adds three views and three accessors, so mesh m uses numbers 3m, 3m + 1 and 3m
        // + 2. For example, m = 2 uses 6, 7 and 8.
        const int v0 = m * 3;
        // In glTF, componentType 5126 means 32-bit float and 5123 means unsigned 16-bit integer.
        accessors += std::string(accessors.empty() ? "" : ",") + "{\"bufferView\":" + std::to_string(v0) +
                     ",\"componentType\":5126,\"count\":" + std::to_string(n * n) + ",\"type\":\"VEC3\"},{" +
                     "\"bufferView\":" + std::to_string(v0 + 1) +
                     ",\"componentType\":5126,\"count\":" + std::to_string(n * n) +
                     ",\"type\":\"VEC3\"},{\"bufferView\":" + std::to_string(v0 + 2) +
                     ",\"componentType\":5123,\"count\":" + std::to_string(idx.size()) +
                     ",\"type\":\"SCALAR\"}";
        meshes += std::string(meshes.empty() ? "" : ",") +
                  "{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(v0) +
                  ",\"NORMAL\":" + std::to_string(v0 + 1) + "},\"indices\":" + std::to_string(v0 + 2) + "}]}";
        // Node m hangs under node (m - 1) / 2: a tree five levels deep.
        std::string children;
        // Node 14 would get children 29 and 30, but only 29 exists, so only 29 is kept.
        for (int c : {2 * m + 1, 2 * m + 2})
            if (c < kNodes) children += std::string(children.empty() ? "" : ",") + std::to_string(c);
        // This is a turn of 0.3 m radians about Y, written as the quaternion (0, sin(angle / 2),
        // 0, cos(angle / 2)).
        const float angle = 0.3f * float(m);
        nodes += std::string(nodes.empty() ? "" : ",") + "{\"name\":\"part" + std::to_string(m) +
                 "\",\"mesh\":" + std::to_string(m) + ",\"translation\":[0.1,1,0.2],\"rotation\":[0," +
                 std::to_string(std::sin(angle / 2)) + ",0," + std::to_string(std::cos(angle / 2)) +
                 "],\"scale\":[1,0.9,1]" + (children.empty() ? "" : ",\"children\":[" + children + "]") + "}";
    }
    std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[" + nodes +
        "],\"meshes\":[" + meshes + "],\"accessors\":[" + accessors + "],\"bufferViews\":[" + views +
        "],\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]}";
    while (json.size() % 4) json += ' ';
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // The 28 bytes are the 12-byte file header plus two 8-byte chunk headers. The JSON chunk is
    // padded with spaces and the BIN chunk with zeros, both to multiples of 4.
    return "glTF" + u32(2) + u32(uint32_t(28 + json.size() + bin.size())) + u32(uint32_t(json.size())) +
           "JSON" + json + u32(uint32_t(bin.size())) + std::string("BIN\0", 4) + bin;
}

void BM_ImportThirtyNodeFigure(benchmark::State& state) {
    QTemporaryDir dir;
    const QString glb = dir.filePath(QStringLiteral("figure.glb"));
    QFile f(glb);
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the scene");
        return;
    }
    // The scene is written once, outside the timed loop, so only the import is measured.
    const std::string bytes = MakeFigureGlb();
    f.write(bytes.data(), qint64(bytes.size()));
    f.close();
    GltfImportOptions options;
    // Overwrite lets every iteration write its X files and .mod into the same folder again.
    options.overwrite = true;
    options.startDir = dir.path();
    for (auto _ : state) {
        GltfImportReport report;
        QString why;
        // A failed import ends the benchmark, so an error is reported only once.
        if (!ImportGltfFigure(glb, dir.filePath(QStringLiteral("figure.mod")), options, &report, &why)) {
            state.SkipWithError(why.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(report.parts);
    }
}
BENCHMARK(BM_ImportThirtyNodeFigure)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
