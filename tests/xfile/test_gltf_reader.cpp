// The glTF reader on a Khronos sample model, a hand-written nested figure,
// and files that must be refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "alloc_limit.h"
#include "fixture_files.h"
#include "xfile/gltf_reader.h"

namespace fs = std::filesystem;

namespace {

// The bytes in a block of their own size, as a file is read: a read past
// them is caught by the address sanitizer.
bool Read(const std::string& bytes, GltfScene* scene, std::string* why, const std::string& folder = {}) {
    const std::unique_ptr<unsigned char[]> file(new unsigned char[bytes.size()]);
    std::memcpy(file.get(), bytes.data(), bytes.size());
    return ReadGltf(file.get(), bytes.size(), folder, scene, why);
}

void Bounds(const XMeshData& m, D3DXVECTOR3* lo, D3DXVECTOR3* hi) {
    *lo = D3DXVECTOR3(1e30f, 1e30f, 1e30f);
    *hi = -*lo;
    for (const XVertex& v : m.vertices)
        for (int k = 0; k < 3; ++k) {
            (&lo->x)[k] = std::min((&lo->x)[k], v.pos[k]);
            (&hi->x)[k] = std::max((&hi->x)[k], v.pos[k]);
        }
}

// A .glb of the given JSON and binary chunk.
std::string Glb(const std::string& json, const std::string& bin) {
    std::string j = json;
    while (j.size() % 4) j += ' ';
    std::string b = bin;
    while (b.size() % 4) b += '\0';
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const uint32_t total = uint32_t(12 + 8 + j.size() + (b.empty() ? 0 : 8 + b.size()));
    std::string out = "glTF" + u32(2) + u32(total) + u32(uint32_t(j.size())) + "JSON" + j;
    if (!b.empty()) out += u32(uint32_t(b.size())) + std::string("BIN\0", 4) + b;
    return out;
}

// One triangle in the binary chunk: three positions, no indices.
std::string TriangleBin() {
    const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    return std::string(reinterpret_cast<const char*>(p), sizeof p);
}

std::string TriangleJson(const std::string& accessorExtra = "", const std::string& bufferExtra = "") {
    return R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"name":"T","mesh":0}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3")" +
           accessorExtra + R"(}],"bufferViews":[{"buffer":0,"byteLength":36}],"buffers":[{"byteLength":36)" +
           bufferExtra + "}]}";
}

}  // namespace

// Counts and bounds as the file's own accessors state them (24 vertices, 12
// triangles, min/max ±0.5), under the root's quarter turn about x, mirrored.
TEST(GltfReader, KhronosBoxAgreesWithItsAccessors) {
    GltfScene scene;
    std::string why;
    ASSERT_TRUE(ReadGltfFile(FixturePath("gltf/Box.gltf"), &scene, &why)) << why;
    ASSERT_EQ(scene.nodes.size(), 2u);
    EXPECT_EQ(scene.nodes[1].parent, 0);
    ASSERT_TRUE(scene.nodes[1].hasMesh);
    const XMeshData& m = scene.nodes[1].mesh;
    EXPECT_EQ(m.vertices.size(), 24u);
    EXPECT_EQ(m.attributes.size(), 12u);
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_FLOAT_EQ(m.materials[0].material.Diffuse.r, 0.8f);
    D3DXVECTOR3 lo, hi;
    Bounds(m, &lo, &hi);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ((&lo.x)[k], -0.5f);
        EXPECT_FLOAT_EQ((&hi.x)[k], 0.5f);
    }

    XMeshData flat;
    ASSERT_TRUE(FlattenGltfScene(scene, &flat, &why)) << why;
    EXPECT_EQ(flat.vertices.size(), 24u);
    EXPECT_EQ(flat.format, "glTF");
    // Every normal still points out of the box after the root's turn and the
    // mirror, and every triangle's corners turn the way the editor draws
    // front faces (the geometric normal against the vertex normal).
    for (size_t i = 0; i < flat.indices.size(); i += 3) {
        const XVertex& a = flat.vertices[flat.indices[i]];
        const XVertex& b = flat.vertices[flat.indices[i + 1]];
        const XVertex& c = flat.vertices[flat.indices[i + 2]];
        const D3DXVECTOR3 e1(b.pos[0] - a.pos[0], b.pos[1] - a.pos[1], b.pos[2] - a.pos[2]);
        const D3DXVECTOR3 e2(c.pos[0] - a.pos[0], c.pos[1] - a.pos[1], c.pos[2] - a.pos[2]);
        D3DXVECTOR3 g;
        D3DXVec3Cross(&g, &e1, &e2);
        const D3DXVECTOR3 n(a.normal[0], a.normal[1], a.normal[2]);
        const D3DXVECTOR3 centre((a.pos[0] + b.pos[0] + c.pos[0]) / 3, (a.pos[1] + b.pos[1] + c.pos[1]) / 3,
                                 (a.pos[2] + b.pos[2] + c.pos[2]) / 3);
        EXPECT_GT(D3DXVec3Dot(&n, &centre), 0.0f) << "triangle " << i / 3;
        // Clockwise seen from outside in left-handed axes, as the editor's
        // own sphere: the cross product of the corners as stored points out.
        EXPECT_GT(D3DXVec3Dot(&g, &n), 0.0f) << "triangle " << i / 3;
    }
}

// The nested figure: walk order, parents, names, world placements and the
// embedded texture's image.
TEST(GltfReader, NestedFigureKeepsTreeAndPlacements) {
    GltfScene scene;
    std::string why;
    ASSERT_TRUE(ReadGltfFile(FixturePath("gltf/nested.gltf"), &scene, &why)) << why;
    const std::vector<std::pair<std::string, int>> expected = {
        {"Body", -1}, {"Shoulder", 0}, {"Arm", 1}, {"Head", 0}, {"Hat\u2603", 3}, {"Arm", 0}, {"Lamp", -1}};
    ASSERT_EQ(scene.nodes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(scene.nodes[i].name, expected[i].first);
        EXPECT_EQ(scene.nodes[i].parent, expected[i].second);
    }
    EXPECT_FALSE(scene.nodes[1].hasMesh);
    const std::vector<D3DXMATRIX> world = GltfWorldMatrices(scene);
    // The arm's origin: body (0,1,0) + shoulder (0.5,0.5,0.25) + the
    // shoulder's quarter turn about z taking (1,0,0) to (0,1,0); z mirrored.
    EXPECT_NEAR(world[2].m[3][0], 0.5f, 1e-6);
    EXPECT_NEAR(world[2].m[3][1], 2.5f, 1e-6);
    EXPECT_NEAR(world[2].m[3][2], -0.25f, 1e-6);
    ASSERT_EQ(scene.images.size(), 1u);
    ASSERT_GE(scene.images[0].bytes.size(), 8u);
    EXPECT_EQ(std::string(scene.images[0].bytes.begin() + 1, scene.images[0].bytes.begin() + 4), "PNG");
    const XMeshData& head = scene.nodes[3].mesh;
    ASSERT_EQ(head.materials.size(), 1u);
    EXPECT_EQ(head.TextureOf(0), GltfTextureName(0));
    EXPECT_TRUE(head.hasTexCoords);
    EXPECT_EQ(GltfImageOfTextureName(GltfTextureName(0)), 0);
}

TEST(GltfReader, GlbWithoutIndicesAndComputedNormals) {
    GltfScene scene;
    std::string why;
    ASSERT_TRUE(Read(Glb(TriangleJson(), TriangleBin()), &scene, &why)) << why;
    ASSERT_EQ(scene.nodes.size(), 1u);
    const XMeshData& m = scene.nodes[0].mesh;
    ASSERT_EQ(m.indices.size(), 3u);
    EXPECT_EQ(m.indices[1], 2u);  // reversed corners
    EXPECT_TRUE(m.normalsComputed);
    EXPECT_FLOAT_EQ(m.vertices[0].normal[2], -1.0f);  // +z mirrored
    EXPECT_TRUE(scene.binary);
}

// Files the reader must refuse, each with a reason.
TEST(GltfReader, RefusesBadFiles) {
    const std::string bin = TriangleBin();
    const std::string bigData =
        "data:application/octet-stream;base64," + std::string(kGltfMaxDataUriBytes, 'A');
    std::string deep(200, '[');
    const std::string glb = Glb(TriangleJson(), bin);
    // A binary chunk whose stated length counts its own 8-byte header, so
    // that it ends 8 bytes past the file, and a buffer that takes all of it.
    const std::string bufferOnly = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":44}]})";
    const std::string binPastEnd =
        Glb(bufferOnly, bin).replace((20 + bufferOnly.size() + 3) / 4 * 4, 4, std::string("\x2c\0\0\0", 4));
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // part of the reason
    };
    const Case cases[] = {
        {"../ in a buffer URI", TriangleJson("", R"(,"uri":"../secret.bin")"), "フォルダの外"},
        {"encoded ../", TriangleJson("", R"(,"uri":"%2e%2e/secret.bin")"), "フォルダの外"},
        {"absolute URI", TriangleJson("", R"(,"uri":"/etc/passwd")"), "フォルダの外"},
        {"Windows drive", TriangleJson("", R"(,"uri":"C:\\x.bin")"), "フォルダの外"},
        {"big data: URI", TriangleJson("", R"(,"uri":")" + bigData + "\""), "大きすぎます"},
        {"truncated glb", glb.substr(0, glb.size() - 10), "途中で切れて"},
        {"glb header only", glb.substr(0, 14), "途中で切れて"},
        // A stated length shorter than the header itself.
        {"glb length under its header", std::string(glb).replace(8, 4, std::string("\x0b\0\0\0", 4)),
         "途中で切れて"},
        {"glb binary chunk past the end", binPastEnd, "途中で切れて"},
        {"accessor past its view", Glb(TriangleJson(R"(,"byteOffset":4)"), bin), "外を指して"},
        {"view past its buffer",
         Glb(R"({"asset":{"version":"2.0"},"bufferViews":[{"buffer":0,"byteLength":40}],"buffers":[{"byteLength":36}]})",
             bin),
         "外を指して"},
        {"deep JSON", deep, "深すぎます"},
        {"not JSON", "hello", "壊れて"},
        {"node circle",
         R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"children":[1]},{"children":[0]}]})",
         "親子関係"},
    };
    for (const Case& c : cases) {
        GltfScene scene;
        std::string why;
        EXPECT_FALSE(Read(c.bytes, &scene, &why, "/tmp")) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_TRUE(scene.nodes.empty()) << c.what;
    }
}

TEST(GltfReader, IndexBeyondVerticesIsRefused) {
    std::string bin = TriangleBin();
    const uint16_t idx[4] = {0, 1, 7, 0};
    bin.append(reinterpret_cast<const char*>(idx), sizeof idx);
    const std::string json =
        R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"},)"
        R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}],)"
        R"("bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":8}],)"
        R"("buffers":[{"byteLength":44}]})";
    GltfScene scene;
    std::string why;
    EXPECT_FALSE(Read(Glb(json, bin), &scene, &why));
    EXPECT_NE(why.find("インデックス"), std::string::npos) << why;
}

// An external buffer beside the file is read; a FIFO in its place is
// refused at once instead of waited on.
TEST(GltfReader, ExternalBufferBesideTheFile) {
    const fs::path dir = fs::temp_directory_path() / ("kav_gltf_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "tri.bin", std::ios::binary) << TriangleBin();
    std::ofstream(dir / "tri.gltf") << TriangleJson("", R"(,"uri":"tri.bin")");
    GltfScene scene;
    std::string why;
    EXPECT_TRUE(ReadGltfFile((dir / "tri.gltf").string(), &scene, &why)) << why;
    fs::remove(dir / "tri.bin");
    ASSERT_EQ(::mkfifo((dir / "tri.bin").c_str(), 0600), 0);
    EXPECT_FALSE(ReadGltfFile((dir / "tri.gltf").string(), &scene, &why));
    EXPECT_NE(why.find("tri.bin"), std::string::npos) << why;
    fs::remove_all(dir);
}

TEST(GltfReader, RunningOutOfMemoryIsARefusal) {
    const std::string bytes = ReadFixture("gltf/nested.gltf");
    GltfScene scene;
    std::string why;
    {
        AllocLimit limit(2048);
        EXPECT_FALSE(
            ReadGltf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), {}, &scene, &why));
    }
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(Read(bytes, &scene, &why)) << why;
}

TEST(GltfReader, FileNames) {
    EXPECT_TRUE(IsGltfFileName("a/b/Figure.GLB"));
    EXPECT_TRUE(IsGltfFileName("x.gltf"));
    EXPECT_FALSE(IsGltfFileName("x.gltf.x"));
    EXPECT_FALSE(IsGltfFileName("glb"));
    EXPECT_EQ(GltfImageOfTextureName("*12"), 12);
    EXPECT_EQ(GltfImageOfTextureName("*"), -1);
    EXPECT_EQ(GltfImageOfTextureName("a.png"), -1);
}

TEST(GltfReader, SkinnedMeshComesRigidWithANotice) {
    std::string json = TriangleJson();
    const std::string node = R"("mesh":0}],)";
    json.replace(json.find(node), node.size(), R"("mesh":0,"skin":0}],"skins":[{"joints":[0]}],)");
    GltfScene scene;
    std::string why;
    ASSERT_TRUE(Read(Glb(json, TriangleBin()), &scene, &why)) << why;
    ASSERT_EQ(scene.nodes.size(), 1u);
    EXPECT_TRUE(scene.nodes[0].skinned);
    EXPECT_EQ(scene.nodes[0].mesh.vertices.size(), 3u);
    ASSERT_EQ(scene.notices.size(), 1u);
    EXPECT_NE(scene.notices[0].find("スキン"), std::string::npos);
}
