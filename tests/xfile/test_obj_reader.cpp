// The OBJ reader: a file in the form Blender writes, the same model as an X
// file, the turn from right- to left-handed axes, refusals with reasons,
// names that leave the file's folder, the ceilings and running out of memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "alloc_limit.h"
#include "fixture_files.h"
#include "xfile/obj_reader.h"
#include "xfile/xfile_reader.h"

namespace {

// Libraries from memory, by name.
ObjLibrarySource Libraries(std::map<std::string, std::string> files) {
    return [files](const std::string& name, std::string* bytes, std::string*) {
        const auto it = files.find(name);
        if (it == files.end()) return ObjLibrary::Missing;
        *bytes = it->second;
        return ObjLibrary::Found;
    };
}

bool Read(const std::string& text, XMeshData* out, std::string* why, const ObjLibrarySource& libs = {}) {
    return ReadObjFile(reinterpret_cast<const unsigned char*>(text.data()), text.size(), libs, out, why);
}

XMeshData MustRead(const std::string& text, const ObjLibrarySource& libs = {}) {
    XMeshData x;
    std::string why;
    EXPECT_TRUE(Read(text, &x, &why, libs)) << why;
    return x;
}

struct Box {
    float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
};
Box BoundsOf(const XMeshData& x) {
    Box b;
    for (const XVertex& v : x.vertices)
        for (int i = 0; i < 3; ++i)
            b.lo[i] = std::min(b.lo[i], v.pos[i]), b.hi[i] = std::max(b.hi[i], v.pos[i]);
    return b;
}

// Each triangle as its corners (position, normal, uv rounded) and its diffuse
// colour, turned to start at its smallest corner, sorted: two meshes with the
// same list draw the same faces, front sides and materials.
std::vector<std::string> Triangles(const XMeshData& x) {
    std::vector<std::string> out;
    for (size_t t = 0; t < x.attributes.size(); ++t) {
        std::array<std::string, 3> c;
        for (int k = 0; k < 3; ++k) {
            const XVertex& v = x.vertices[x.indices[t * 3 + k]];
            char buf[160];
            std::snprintf(buf, sizeof buf, "(%.3f %.3f %.3f | %.2f %.2f %.2f | %.2f %.2f)", v.pos[0],
                          v.pos[1], v.pos[2], v.normal[0] + 0.0f, v.normal[1] + 0.0f, v.normal[2] + 0.0f,
                          v.uv[0], v.uv[1]);
            c[k] = buf;
        }
        const int first = int(std::min_element(c.begin(), c.end()) - c.begin());
        const D3DCOLORVALUE& d = x.materials[x.attributes[t]].material.Diffuse;
        char colour[64];
        std::snprintf(colour, sizeof colour, " [%.2f %.2f %.2f]", d.r, d.g, d.b);
        out.push_back(c[first] + c[(first + 1) % 3] + c[(first + 2) % 3] + colour +
                      std::string(x.TextureOf(x.attributes[t])));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string Folder() { return FixturePath("obj"); }

}  // namespace

// block.obj is written as Blender's exporter writes (see tests/data/obj/README.md):
// 13 positions, 10 faces (6 quads, 4 triangles), four materials.
TEST(ObjReader, BlenderFileGivesItsCountsBoundsAndMaterials) {
    const std::string text = ReadFixture("obj/block.obj");
    XMeshData x;
    std::string why;
    ASSERT_TRUE(ReadObjFile(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                            ObjLibrariesIn(Folder()), &x, &why))
        << why;
    EXPECT_EQ(x.format, "OBJ");
    EXPECT_EQ(x.vertices.size(), 36u);  // 6 quads and 4 triangles, each with its own face normal
    EXPECT_EQ(x.indices.size(), 16u * 3);
    EXPECT_EQ(x.attributes.size(), 16u);
    EXPECT_TRUE(std::is_sorted(x.attributes.begin(), x.attributes.end()));
    EXPECT_TRUE(x.hasTexCoords);
    EXPECT_FALSE(x.normalsComputed);
    // The file's extent, z mirrored: x -1..1, y 0..1.8, z -0.5..0.7 becomes -0.7..0.5.
    const Box b = BoundsOf(x);
    EXPECT_FLOAT_EQ(b.lo[0], -1);
    EXPECT_FLOAT_EQ(b.hi[0], 1);
    EXPECT_FLOAT_EQ(b.lo[1], 0);
    EXPECT_FLOAT_EQ(b.hi[1], 1.8f);
    EXPECT_FLOAT_EQ(b.lo[2], -0.7f);
    EXPECT_FLOAT_EQ(b.hi[2], 0.5f);
    // Subsets in the order of first use: Red, Green, Checker, Blue.
    ASSERT_EQ(x.materials.size(), 4u);
    const float diffuse[4][3] = {
        {0.8f, 0.1f, 0.1f}, {0.1f, 0.7f, 0.2f}, {0.64f, 0.64f, 0.64f}, {0.15f, 0.25f, 0.8f}};
    for (size_t i = 0; i < 4; ++i) {
        const D3DMATERIAL9& m = x.materials[i].material;
        EXPECT_FLOAT_EQ(m.Diffuse.r, diffuse[i][0]) << i;
        EXPECT_FLOAT_EQ(m.Diffuse.g, diffuse[i][1]) << i;
        EXPECT_FLOAT_EQ(m.Diffuse.b, diffuse[i][2]) << i;
        EXPECT_FLOAT_EQ(m.Diffuse.a, 1.0f) << i;
        EXPECT_FLOAT_EQ(m.Ambient.r, 1.0f) << i;
        EXPECT_FLOAT_EQ(m.Specular.g, 0.5f) << i;
        EXPECT_NEAR(m.Power, 96.078431f, 1e-4) << i;
        EXPECT_EQ(x.TextureOf(i), i == 2 ? "checker.png" : "") << i;
    }
}

// Blender 3.x and 4.x write no Kd for a material whose colour is its texture
// (board.mtl's Poster): that material is white, so the texture shows as it is.
TEST(ObjReader, TexturedMaterialWithoutKdIsWhite) {
    const XMeshData board = MustRead(ReadFixture("obj/board.obj"), ObjLibrariesIn(Folder()));
    ASSERT_EQ(board.materials.size(), 2u);
    EXPECT_EQ(board.TextureOf(1), "checker.png");
    EXPECT_FLOAT_EQ(board.materials[1].material.Diffuse.g, 1.0f);

    const std::string blender = ReadFixture("obj/board.mtl");
    const struct {
        const char* what;
        std::string mtl;
        const char* used;  // the material of the test's triangle
        float r, g, b;     // its diffuse
    } cases[] = {
        {"Blender's with Kd", blender, "Paint", 0.8f, 0.3f, 0.1f},
        {"Blender's textured, after another's Kd", blender, "Poster", 1, 1, 1},
        {"textured, first", "newmtl T\r\nmap_Kd t.png\r\n", "T", 1, 1, 1},
        {"Kd after the texture", "newmtl T\nmap_Kd t.png\nKd 0.5 0.25 0\n", "T", 0.5f, 0.25f, 0},
        {"indented texture", "newmtl A\nKd 0 0 1\nnewmtl T\n  map_Kd  t.png  \n", "T", 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const XMeshData x =
            MustRead(std::string("mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl ") + c.used + "\nf 1 2 3\n",
                     Libraries({{"m.mtl", c.mtl}}));
        ASSERT_EQ(x.materials.size(), 1u);
        const D3DCOLORVALUE& d = x.materials[0].material.Diffuse;
        EXPECT_FLOAT_EQ(d.r, c.r);
        EXPECT_FLOAT_EQ(d.g, c.g);
        EXPECT_FLOAT_EQ(d.b, c.b);
        EXPECT_FLOAT_EQ(d.a, 1.0f);
    }
}

TEST(ObjReader, SameModelAsXGivesTheSameTriangles) {
    const XMeshData obj = MustRead(ReadFixture("obj/block.obj"), ObjLibrariesIn(Folder()));
    const std::string xText = ReadFixture("obj/block.x");
    XMeshData x;
    std::string why;
    ASSERT_TRUE(ReadXFile(reinterpret_cast<const unsigned char*>(xText.data()), xText.size(), &x, &why))
        << why;
    EXPECT_EQ(Triangles(obj), Triangles(x));
}

// One triangle facing +z in the file, counter-clockwise as OBJ's front faces
// are: mirrored it faces -z, clockwise as the mesh's front faces are.
TEST(ObjReader, RightHandedFileIsMirroredInZWithWindingAndRowsTurned) {
    const XMeshData x = MustRead("v 0 0 1\nv 1 0 1\nv 0 1 1\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");
    ASSERT_EQ(x.vertices.size(), 3u);
    ASSERT_EQ(x.indices, (std::vector<uint32_t>{0, 2, 1}));
    const XVertex &a = x.vertices[0], &b = x.vertices[1], &c = x.vertices[2];
    EXPECT_EQ(a.pos[2], -1.0f);
    EXPECT_EQ(b.pos[0], 1.0f);
    EXPECT_EQ(a.uv[1], 1.0f);  // v = 0 is the bottom row of the image
    EXPECT_EQ(c.uv[1], 0.0f);
    EXPECT_TRUE(x.normalsComputed);
    for (const XVertex& v : x.vertices) {
        EXPECT_FLOAT_EQ(v.normal[2], -1.0f);
        EXPECT_FLOAT_EQ(v.normal[0], 0.0f);
    }
    // The face's normal by the mesh's rule (b - a) x (c - a) over its stored
    // order agrees with the computed one.
    const XVertex &p = x.vertices[x.indices[0]], &q = x.vertices[x.indices[1]], &r = x.vertices[x.indices[2]];
    const float u[3] = {q.pos[0] - p.pos[0], q.pos[1] - p.pos[1], q.pos[2] - p.pos[2]};
    const float w[3] = {r.pos[0] - p.pos[0], r.pos[1] - p.pos[1], r.pos[2] - p.pos[2]};
    EXPECT_LT(u[0] * w[1] - u[1] * w[0], 0.0f);
}

TEST(ObjReader, GroupsMergeIntoOneMeshWithOneSubsetPerMaterialAndPolygonsAsFans) {
    const std::string mtl = "newmtl A\nKd 1 0 0\nnewmtl B\nKd 0 0 1\nd 0.5\nKe 0.25 0 0\nNs 10\n";
    const XMeshData x = MustRead(
        "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\n"
        "o one\nusemtl B\nf 1 2 3 4\ng two\nusemtl A\nf 2 5 3\no three\nusemtl B\nf 1 2 5\nusemtl Missing\nf "
        "1 3 4\n",
        Libraries({{"m.mtl", mtl}}));
    // B first (first used), then A, then the plain white of an unknown name.
    ASSERT_EQ(x.materials.size(), 3u);
    EXPECT_EQ(x.attributes, (std::vector<uint32_t>{0, 0, 0, 1, 2}));
    EXPECT_FLOAT_EQ(x.materials[0].material.Diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(x.materials[0].material.Emissive.r, 0.25f);
    EXPECT_FLOAT_EQ(x.materials[0].material.Power, 10.0f);
    EXPECT_FLOAT_EQ(x.materials[1].material.Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(x.materials[2].material.Diffuse.g, 1.0f);
    EXPECT_EQ(x.vertices.size(), 5u);  // no normals, no coordinates: one vertex per position
    EXPECT_FALSE(x.hasTexCoords);
}

TEST(ObjReader, MissingLibraryLeavesThePlainMaterial) {
    const XMeshData x =
        MustRead("mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl A\nf 1 2 3\n", ObjLibrariesIn(Folder()));
    ASSERT_EQ(x.materials.size(), 1u);
    EXPECT_FLOAT_EQ(x.materials[0].material.Diffuse.r, 1.0f);
}

TEST(ObjReader, MalformedFilesAreRefusedWithAReason) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"empty", "", "頂点がありません"},
        {"only vertices", tri, "面がありません"},
        {"not OBJ at all", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "頂点がありません"},
        {"face past the vertices", tri + "f 1 2 4\n", "存在しない頂点 (4 番)"},
        {"relative index before the first", tri + "f -1 -2 -9\n", "存在しない頂点"},
        {"index zero", tri + "f 1 2 0\n", "4 行目が読めません"},
        {"texture coordinate past the list", tri + "vt 0 0\nf 1/2 2/1 3/1\n", "存在しないテクスチャ座標"},
        {"normal past the list", tri + "f 1//1 2//1 3//1\n", "存在しない法線"},
        {"polygon of 256 corners",
         [&] {
             std::string s = tri + "f";
             for (int i = 0; i < 256; ++i) s += " 1";
             return s + "\n";
         }(),
         "4 行目の多角形の頂点が多すぎます"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XMeshData x;
        std::string why;
        EXPECT_FALSE(Read(c.text, &x, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_TRUE(x.vertices.empty());
    }
}

TEST(ObjReader, NamesOutsideTheFilesFolderAreRefused) {
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl A\nf 1 2 3\n";
    const struct {
        std::string libraryName, texture;
        const char* why;
    } cases[] = {
        {"../up.mtl", "", "材料ファイル「../up.mtl」が OBJ ファイルのフォルダの外を指しています"},
        {"sub/../../up.mtl", "", "フォルダの外"},
        {"/etc/model.mtl", "", "フォルダの外"},
        {"C:\\models\\model.mtl", "", "フォルダの外"},
        {"m.mtl", "..\\skin.png", "テクスチャ「..\\skin.png」が OBJ ファイルのフォルダの外を指しています"},
        {"m.mtl", "/home/someone/skin.png", "フォルダの外"},
        {"m.mtl", "D:skin.png", "フォルダの外"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.libraryName + " " + c.texture);
        const std::string mtl = "newmtl A\nKd 1 1 1\nmap_Kd " + c.texture + "\n";
        XMeshData x;
        std::string why;
        EXPECT_FALSE(Read("mtllib " + c.libraryName + "\n" + tri, &x, &why,
                          Libraries({{c.libraryName, c.texture.empty() ? "newmtl A\n" : mtl}})));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    // Names below the folder are fine.
    const XMeshData x = MustRead("mtllib sub/m.mtl\n" + tri,
                                 Libraries({{"sub/m.mtl", "newmtl A\nmap_Kd textures\\skin.png\n"}}));
    EXPECT_EQ(x.TextureOf(0), "textures\\skin.png");
}

TEST(ObjReader, LibraryThatIsNoRegularFileIsRefused) {
    char dir[] = "/tmp/kav-obj-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/pipe.mtl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    XMeshData x;
    std::string why;
    EXPECT_FALSE(
        Read("mtllib pipe.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", &x, &why, ObjLibrariesIn(dir)));
    EXPECT_NE(why.find("材料ファイル「pipe.mtl」を読めません"), std::string::npos) << why;
    unlink(fifo.c_str());
    rmdir(dir);
}

TEST(ObjReader, CeilingsAreCheckedBeforeParsing) {
    const struct {
        const char* name;
        std::string line;
        uint64_t copies;
        const char* why;
    } cases[] = {
        {"positions", "v 0 0 0\n", uint64_t(kXMaxVertices) + 1, "頂点が多すぎます"},
        {"normals", "vn 0 0 1\n", uint64_t(kXMaxVertices) + 1, "頂点が多すぎます"},
        // 253 triangles a line.
        {"triangles",
         [] {
             std::string s = "f";
             for (uint32_t i = 0; i < kObjMaxPolygonCorners; ++i) s += " 1";
             return s + "\n";
         }(),
         kXMaxFaces / (kObjMaxPolygonCorners - 2) + 1, "面が多すぎます"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        text.reserve(c.line.size() * c.copies);
        for (uint64_t i = 0; i < c.copies; ++i) text += c.line;
        XMeshData x;
        std::string why;
        EXPECT_FALSE(Read(text, &x, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

// Tag lines ask the parser for thousands of values each; they are not read,
// so a file of them costs no more than its size.
TEST(ObjReader, TagsLinesAndPointsCostNothing) {
    std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    for (int i = 0; i < 20000; ++i) text += "t a 8192/8192/8192\nl 1 2\np 1\nvw 1 0 1\n";
    XMeshData x;
    std::string why;
    bool ok;
    {
        AllocLimit cap(size_t(4) << 20);  // the parser's tags alone would take gigabytes
        ok = Read(text, &x, &why);
    }
    EXPECT_TRUE(ok) << why;
    EXPECT_EQ(x.indices.size(), 3u);
}

TEST(ObjReader, RunningOutOfMemoryIsARefusal) {
    std::string text;
    const int n = 120;
    for (int y = 0; y < n; ++y)
        for (int i = 0; i < n; ++i) text += "v " + std::to_string(i) + " 0 " + std::to_string(y) + "\n";
    for (int y = 0; y + 1 < n; ++y)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = y * n + i + 1;
            text += "f " + std::to_string(a) + " " + std::to_string(a + n) + " " + std::to_string(a + n + 1) +
                    " " + std::to_string(a + 1) + "\n";
        }
    int refused = 0;
    for (size_t limit = size_t(1) << 10; limit <= size_t(1) << 22; limit <<= 1) {
        SCOPED_TRACE(limit);
        XMeshData x;
        std::string why;
        bool ok, hit;
        {
            AllocLimit cap(limit);
            ok = Read(text, &x, &why);
            hit = AllocLimit::Refused();
        }
        EXPECT_EQ(ok, !hit);
        if (!ok) {
            ++refused;
            EXPECT_EQ(why, "メモリが足りないため読み込めません");
            EXPECT_TRUE(x.vertices.empty());
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(MustRead(text).vertices.size(), size_t(n) * n);
}

// Exponents past what a float holds read as infinity or zero, and a vertex
// at infinity sits at zero instead; exponents of many digits are no fault.
TEST(ObjReader, NumbersOutOfRangeReadAsZero) {
    const XMeshData x =
        MustRead("v 1e99999999999 2e-99999999999 -1E+2147483648\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_EQ(x.vertices.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(x.vertices[0].pos[i], 0.0f) << i;
}
