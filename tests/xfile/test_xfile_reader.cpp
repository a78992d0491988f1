// The X-file reader: real files of other tools, every encoding of generated
// files, the merge rules, refusals with reasons, the ceilings, and files
// that once cost far more than their size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "alloc_limit.h"
#include "fixture_files.h"
#include "platform/d3d/d3dx_mesh.h"
#include "xfile/xfile_reader.h"
#include "xgen.h"

namespace {

// Returns the whole file at `path` as one string of bytes, so that binary files with zero bytes
// arrive complete.
std::string ReadAll(const std::string& path) { return ReadFileBytes(path); }

// Builds the path of a shared fixture that lies under the "x/" folder of the fixture files.
std::string Shared(const char* name) { return FixturePath(std::string("x/") + name); }

// Hands the string's bytes and length to the reader; the mesh comes back through `out`, and the
// refusal message through `why`.
bool Read(const std::string& bytes, XMeshData* out, std::string* why) {
    return ReadXFile(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, why);
}

// A failed read is recorded as a non-fatal failure with its reason, and whatever the reader left
// in `x` is still returned, so the caller's later assertions decide whether to go on.
XMeshData MustRead(const std::string& bytes) {
    XMeshData x;
    std::string why;
    EXPECT_TRUE(Read(bytes, &x, &why)) << why;
    return x;
}

// Bitwise equality of geometry and subsets; materials bitwise too unless
// `colourTolerance` allows for colours a text file rounded.
void ExpectSameMesh(const XMeshData& a, const XMeshData& b, float colourTolerance = 0) {
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    // Compares the raw bytes of the whole vertex array, so even -0 against 0 or two different NaNs
    // count as a difference.
    EXPECT_EQ(0, std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(XVertex)));
    EXPECT_EQ(a.indices, b.indices);
    EXPECT_EQ(a.attributes, b.attributes);
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (size_t i = 0; i < a.materials.size(); ++i) {
        // Treats each D3DMATERIAL9 as a flat run of floats (four colours of four floats plus
        // Power, 17 in all), so a single loop compares every field.
        const auto* x = reinterpret_cast<const float*>(&a.materials[i].material);
        const auto* y = reinterpret_cast<const float*>(&b.materials[i].material);
        for (size_t k = 0; k < sizeof(D3DMATERIAL9) / sizeof(float); ++k) {
            // A tolerance of zero chooses exact equality; any other value, such as 1e-6, lets
            // text-rounded colours pass.
            if (colourTolerance == 0)
                EXPECT_EQ(x[k], y[k]) << k;
            else
                EXPECT_NEAR(x[k], y[k], colourTolerance) << k;
        }
        // Textures are compared by name, not by index, so the two meshes may number their texture
        // tables differently.
        EXPECT_EQ(a.TextureOf(i), b.TextureOf(i));
    }
    EXPECT_EQ(a.hasTexCoords, b.hasTexCoords);
    EXPECT_EQ(a.normalsComputed, b.normalsComputed);
}

// Every encoding of one generated file.
std::vector<std::pair<std::string, std::string>> Encodings(const XWriter& w) {
    // Six forms of one file: text and binary, each with 32- and 64-bit floats, then compressed
    // text in 64-byte blocks and compressed binary in 50-byte blocks, so the data crosses many
    // block boundaries.
    return {{"text", w.Text()},         {"text64", w.Text(64)},           {"binary", w.Binary()},
            {"binary64", w.Binary(64)}, {"tzip", Compress(w.Text(), 64)}, {"bzip", Compress(w.Binary(), 50)}};
}

// A unit quad in z = 0 with face normals and UVs, two materials.
XMeshSpec Quads() {
    XMeshSpec m;
    // Six vertices: the first quad spans x 0 to 1, and vertices 4 and 5 extend the second quad to
    // x = 2.
    m.pos = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 2, 0, 0, 2, 1, 0};
    m.faces = {{0, 1, 2, 3}, {3, 2, 5, 4}};
    // One normal, which every corner of both faces points to through index 0.
    m.normals = {0, 0, -1};
    m.normalFaces = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    // Two floats per vertex: vertex 4 gets (2, 1) and vertex 5 gets (2, 0).
    m.uv = {0, 1, 0, 0, 1, 0, 1, 1, 2, 1, 2, 0};
    m.numMaterials = 2;
    // Face 0 uses material 1 and face 1 uses material 0, so the reader has to reorder the faces to
    // group them by subset.
    m.faceMaterials = {1, 0};
    return m;
}

XWriter QuadsFile() {
    XWriter w;
    WriteMeshHead(&w, Quads());
    // Material 0 is red with a texture; material 1 is green at half alpha and has none.
    WriteMaterial(&w, {1, 0, 0, 1}, "red.png");
    WriteMaterial(&w, {0, 1, 0, 0.5});
    // The first Close ends the MeshMaterialList and the second ends the Mesh.
    w.Close().Close();
    return w;
}

}  // namespace

TEST(XReader, ReadsEveryFileOfOtherTools) {
    for (const char* name : {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x",
                             "kwxport_test_cubewithvcolors.x"}) {
        SCOPED_TRACE(name);
        const XMeshData x = MustRead(ReadAll(Shared(name)));
        // A cube with 4 vertices on each of its 6 sides gives 24 vertices, and 2 triangles per
        // side give 12.
        EXPECT_EQ(x.vertices.size(), 24u);
        EXPECT_EQ(x.attributes.size(), 12u);
        // These files carry their own normals, so none are computed.
        EXPECT_FALSE(x.normalsComputed);
        EXPECT_TRUE(x.hasTexCoords);
    }
}

TEST(XReader, TheCubeGivesTheSameMeshInAllThreeEncodings) {
    const XMeshData text = MustRead(ReadAll(Shared("test_cube_text.x")));
    const XMeshData bin = MustRead(ReadAll(Shared("test_cube_binary.x")));
    const XMeshData zip = MustRead(ReadAll(Shared("test_cube_compressed.x")));
    EXPECT_EQ(text.format, "text");
    EXPECT_EQ(bin.format, "binary");
    EXPECT_EQ(zip.format, "binary (compressed)");
    // Blender wrote the text file's colours with six decimals, so they differ
    // from the binary file's floats in the seventh; the geometry is exact.
    ExpectSameMesh(text, bin, 1e-6f);
    // The binary and compressed files hold the same floats, so here they must agree bit for bit.
    ExpectSameMesh(bin, zip);
    ASSERT_FALSE(text.vertices.empty());
    // The root frame swaps Y and Z: file vertex 0 (-1, -1, 1), normal (0, -1, 0).
    EXPECT_EQ(text.vertices[0].pos[1], 1.0f);
    EXPECT_EQ(text.vertices[0].pos[2], -1.0f);
    EXPECT_EQ(text.vertices[0].normal[2], -1.0f);
}

TEST(XReader, KeepsMaterialsTexturesAndFrameTranslationOfKwXport) {
    const XMeshData x = MustRead(ReadAll(Shared("kwxport_test_cubewithvcolors.x")));
    ASSERT_EQ(x.materials.size(), 3u);
    EXPECT_EQ(x.TextureOf(1), "C:\\code\\sourceforge\\kwxport\\trunkMerged\\test\\data\\top.tga");
    // The file stores 52.999996 rather than 53; EXPECT_FLOAT_EQ still allows a few units in the
    // last place.
    EXPECT_FLOAT_EQ(x.materials[1].material.Power, 52.999996f);
    // One attribute per triangle, already sorted by subset: two triangles use material 0, two use
    // material 1 and eight use material 2.
    EXPECT_EQ(x.attributes, (std::vector<uint32_t>{0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
    // y runs from 0 to 0.984252 in the file; the frame moves it down by 0.492126.
    float lo = 1e9f, hi = -1e9f;
    // Tracks the lowest and highest y over all vertices, after the frame has been applied.
    for (const XVertex& v : x.vertices) lo = std::min(lo, v.pos[1]), hi = std::max(hi, v.pos[1]);
    EXPECT_FLOAT_EQ(lo, -0.492126f);
    // The top value comes from a subtraction, so it may differ from the literal in its last bits.
    EXPECT_NEAR(hi, 0.492126f, 1e-6);
}

TEST(XReader, EveryEncodingOfAGeneratedFileGivesTheSameMesh) {
    const auto enc = Encodings(QuadsFile());
    const XMeshData first = MustRead(enc[0].second);
    for (const auto& [name, bytes] : enc) {
        SCOPED_TRACE(name);
        ExpectSameMesh(first, MustRead(bytes));
    }
    // enc[3] is the binary file with 64-bit floats; the mesh equals the 32-bit ones because every
    // value in it is exact in a float.
    EXPECT_EQ(MustRead(enc[3].second).floatBits, 64);
}

TEST(XReader, PolygonsBecomeFansGroupedBySubsetWithWindingKept) {
    const XMeshData x = MustRead(QuadsFile().Text());
    // Face 1 (material 0) comes first, face 0 (material 1) after it.
    EXPECT_EQ(x.indices, (std::vector<uint32_t>{3, 2, 5, 3, 5, 4, 0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(x.attributes, (std::vector<uint32_t>{0, 0, 1, 1}));
    ASSERT_EQ(x.materials.size(), 2u);
    EXPECT_EQ(x.TextureOf(0), "red.png");
    EXPECT_EQ(x.materials[1].material.Diffuse.a, 0.5f);
    // WriteMaterial writes a face colour, power, specular and emissive colour but no ambient
    // colour, so ambient stays 0.
    EXPECT_EQ(x.materials[0].material.Ambient.r, 0.0f);  // the file has no ambient colour
    // Vertex 4 keeps its own texture coordinate (2, 1) because it has just one normal.
    EXPECT_EQ(x.vertices[4].uv[0], 2.0f);
}

TEST(XReader, SplitsAVertexOnlyWhereFacesGiveItDifferentNormals) {
    XMeshSpec m;
    m.pos = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Three triangles that all meet at vertex 0, each with its own normal index.
    m.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}};
    // Three normals, the first and third equal in value: vertex 0 splits once.
    m.normals = {0, 0, -1, -1, 0, 0, 0, 0, -1};
    m.normalFaces = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    XWriter w;
    WriteMeshHead(&w, m);
    w.Close();
    // There is no material list, so a single Close ends the mesh.
    const XMeshData x = MustRead(w.Text());
    // The file's vertices keep their places with the normal of their first
    // use; vertices 0 and 2 again with (-1, 0, 0), vertex 3 again with
    // (0, 0, -1) follow. Face 2 reuses vertex 0: normal 2 equals normal 0.
    ASSERT_EQ(x.vertices.size(), 7u);
    // Face 0 keeps vertices 0, 1 and 2. In face 1, vertices 0 and 2 differ from their first normal
    // and become 4 and 5, while vertex 3 is first used here and stays 3. In face 2, vertex 0 is
    // reused, vertex 3 differs and becomes 6, and vertex 1 is reused.
    EXPECT_EQ(x.indices, (std::vector<uint32_t>{0, 1, 2, 4, 5, 3, 0, 6, 1}));
    EXPECT_EQ(x.vertices[4].normal[0], -1.0f);
    EXPECT_EQ(x.vertices[4].pos[0], 0.0f);
    EXPECT_EQ(x.vertices[5].pos[1], 1.0f);
    // Vertex 3 keeps its place with the normal of its first use, which is face 1's (-1, 0, 0).
    EXPECT_EQ(x.vertices[3].normal[0], -1.0f);
    EXPECT_EQ(x.vertices[6].pos[2], 1.0f);
    EXPECT_EQ(x.vertices[6].normal[2], -1.0f);
}

TEST(XReader, ComputesSmoothNormalsForAMeshWithoutThem) {
    XMeshSpec m;
    // Two triangles folded along the y axis; the shared edge gets the mean.
    m.pos = {0, 0, 0, 0, 1, 0, 1, 0, 0, -1, 0, -1};
    // Face 0 takes the normal (v1-v0)x(v2-v0) = (0,1,0)x(1,0,0) = (0,0,-1). Face 1 gives
    // (-1,0,-1)x(0,1,0) = (1,0,-1), which normalises to about (0.707, 0, -0.707).
    m.faces = {{0, 1, 2}, {0, 3, 1}};
    XWriter w;
    WriteMeshHead(&w, m);
    w.Close();
    const XMeshData x = MustRead(w.Text());
    EXPECT_TRUE(x.normalsComputed);
    // Face 0 clockwise seen from -z faces -z.
    EXPECT_FLOAT_EQ(x.vertices[2].normal[2], -1.0f);
    for (const XVertex& v : x.vertices)
        EXPECT_NEAR(
            std::sqrt(v.normal[0] * v.normal[0] + v.normal[1] * v.normal[1] + v.normal[2] * v.normal[2]), 1.0,
            1e-6);
    // The mean of (0,0,-1) and (0.707,0,-0.707) has a positive x, so vertex 0's normal leans that
    // way.
    EXPECT_GT(x.vertices[0].normal[0], 0.0f);  // the mean leans towards face 1's normal
}

TEST(XReader, MergesMeshesThroughTheirFramesWithMaterialsInFileOrder) {
    XMeshSpec a;
    a.pos = {0, 0, 0, 0, 1, 0, 1, 0, 0};
    a.faces = {{0, 1, 2}};
    a.normals = {0, 0, -1};
    a.normalFaces = {{0, 0, 0}};
    a.numMaterials = 1;
    a.faceMaterials = {0};
    XWriter w;
    // A top-level material named Blue, which both meshes later use by reference.
    WriteMaterial(&w, {0, 0, 1, 1}, "", "Blue");
    // The translation sits in the matrix's last row, so this frame moves x by 10.
    w.Open("Frame", "outer")
        .Open("FrameTransformMatrix")
        .Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1})
        .Close();
    // This frame scales by 2 and moves y by 5; it lies inside "outer".
    w.Open("Frame", "inner")
        .Open("FrameTransformMatrix")
        .Floats({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 5, 0, 1})
        .Close();
    WriteMeshHead(&w, a, "first");
    // Fills the single slot of the material list with a reference, then closes the list and the
    // mesh.
    w.Ref("Blue").Close().Close();
    // Closes the inner frame and then the outer one.
    w.Close().Close();
    XMeshSpec b = a;
    b.numMaterials = 2;
    b.faceMaterials = {1};
    // A top-level mesh with two material slots whose one face uses slot 1.
    WriteMeshHead(&w, b, "second");
    // Slot 0 is an inline red material and slot 1 the reference to Blue that follows it.
    WriteMaterial(&w, {1, 0, 0, 1});
    w.Ref("Blue").Close().Close();
    for (const auto& [name, bytes] : Encodings(w)) {
        SCOPED_TRACE(name);
        const XMeshData x = MustRead(bytes);
        // Each mesh's materials are appended in file order and a reference is not merged with an
        // earlier use: Blue, red, Blue.
        ASSERT_EQ(x.materials.size(), 3u);
        EXPECT_EQ(x.materials[0].material.Diffuse.b, 1.0f);
        EXPECT_EQ(x.materials[1].material.Diffuse.r, 1.0f);
        EXPECT_EQ(x.materials[2].material.Diffuse.b, 1.0f);
        // The second mesh's slot 1 lands after the first mesh's one material, which makes it 2.
        EXPECT_EQ(x.attributes, (std::vector<uint32_t>{0, 2}));
        // Inner frame first (scale 2, up 5), then the outer one (right 10).
        EXPECT_EQ(x.vertices[1].pos[0], 10.0f);
        EXPECT_EQ(x.vertices[1].pos[1], 7.0f);
        // The normal is scaled with the mesh and then normalised again.
        EXPECT_EQ(x.vertices[1].normal[2], -1.0f);  // length kept under scaling
        // The second mesh's vertices start at index 3, so index 4 is its (0,1,0), left unchanged.
        EXPECT_EQ(x.vertices[4].pos[1], 1.0f);      // the second mesh has no frame
        EXPECT_EQ(x.meshCount, 2);
    }
}

TEST(XReader, AcceptsWhatExportersWrite) {
    const std::string head = "xof 0303txt 0032\n";
    // One triangle of three vertices whose Mesh is left open, so each case appends its own
    // children and closing brace.
    const std::string tri = "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;\n";
    struct Case {
        const char* what;
        std::string file;
        std::function<void(const XMeshData&)> check;
    };
    const Case cases[] = {
        {"texture tag in any letter case",
         head + tri +
             "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TEXTUREFILENAME { "
             "\"a.bmp\"; } } } }",
         [](const XMeshData& x) { EXPECT_EQ(x.TextureOf(0), "a.bmp"); }},
        {"fewer face indexes than faces repeat the last",
         head + "Mesh { 4; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;; 2; 3;0,1,2;, 3;1,3,2;;\n"
                "MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } Material { 0;0;0;1;; "
                "0; 0;0;0;; 0;0;0;; } } }",
         [](const XMeshData& x) {
             // The list gives one index for two faces, and the second face takes the last index
             // given, 1.
             EXPECT_EQ(x.attributes, (std::vector<uint32_t>{1, 1}));
         }},
        {"comments, Visual C++ NaN and a top-level reference",
         head + "// made by hand\n# and this\n{ Nothing }\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;;\n"
                "MeshNormals { 1; 1.#QNAN0;0;-1;; 1; 3;0,0,0;; } }",
         [](const XMeshData& x) { EXPECT_TRUE(std::isnan(x.vertices[0].normal[0])); }},
        {"escaped backslashes and a CP932 name whose second byte is a backslash",
         head + tri +
             "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { "
             "\"C:\\\\\x95\\\\x.bmp\"; } } } }",
         [](const XMeshData& x) { EXPECT_EQ(x.TextureOf(0), "C:\\\x95\\\\x.bmp"); }},
        {"unknown objects, vertex colours and duplication indices are skipped",
         head + "Unknown { 1; \"}\"; Inner { 2; } }\n" + tri +
             "MeshVertexColors { 1; 0;1;0;0;1;;; } VertexDuplicationIndices { 3; 3; 0,1,2; } DeclData { 1; "
             "2;0;3;0;; 1; 7; } }",
         [](const XMeshData& x) { EXPECT_EQ(x.vertices.size(), 3u); }},
        {"a mesh without a material list gets one white material", head + tri + "}",
         [](const XMeshData& x) {
             // A mesh with no material list gets a single material whose diffuse colour is white.
             ASSERT_EQ(x.materials.size(), 1u);
             EXPECT_EQ(x.materials[0].material.Diffuse.g, 1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XMeshData x;
        std::string why;
        // The first case that fails to read stops the test, and SCOPED_TRACE names that case.
        ASSERT_TRUE(Read(c.file, &x, &why)) << why;
        c.check(x);
    }
}

TEST(XReader, RefusesBrokenFilesWithAReason) {
    const std::string head = "xof 0303txt 0032\n";
    // Compress lays out a 16-byte header, a 4-byte total, then per block a 2-byte plain size and a
    // 2-byte packed size. Offset 24 is therefore the 'C' of the first block's "CK".
    std::string zipBad = Compress(QuadsFile().Text());
    zipBad[24] = 'X';  // the block signature
    std::string zipShort = Compress(QuadsFile().Text());
    // Offset 20 is the low byte of the first block's plain size.
    zipShort[20] += 1;  // one byte more than the block holds
    std::string deep = head;
    // A hundred Frames that open and never close, deeper than the reader allows.
    for (int i = 0; i < 100; ++i) deep += "Frame {";
    // The binary header, the name "Mesh", an open brace and an integer list token claiming
    // 0x3FFFFFFF values, with none following.
    std::string hugeBin = "xof 0303bin 0032";
    const uint16_t name = 1, list = 6;
    hugeBin.append(reinterpret_cast<const char*>(&name), 2);
    const uint32_t four = 4, huge = 0x3FFFFFFF;
    hugeBin.append(reinterpret_cast<const char*>(&four), 4);
    hugeBin += "Mesh";
    hugeBin += std::string("\x0a\x00", 2);
    hugeBin.append(reinterpret_cast<const char*>(&list), 2);
    hugeBin.append(reinterpret_cast<const char*>(&huge), 4);
    // A material whose reference brace holds a name token cut off two bytes
    // into it (found by the fuzzer: the reader used to spin on it).
    const std::string cutName(
        "xof 0303bin 0032\x01\x00\x08\x00\x00\x00Material\x01\x00\x04\x00\x00\x00"
        "Blue\x0a\x00\x07\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x00\x00"
        "\x80\x3f\x07\x00\x01\x00\x00\x00\x00\x00\x20\x41\x07\x00\x03\x00\x00\x00\x00\x00\x00\x3f\x00"
        "\x00\x00\x3f\x00\x00\x00\x3b\x07\x00\x03\x00\x00\x00\x61\x6d\x65\x01\x00\x01\x00\x00\x33\x00\x00"
        "\x66\x0a\x00\x01\x00\x14\x78",
        116);
    struct Case {
        const char* what;
        std::string file;
        // Matched with find, so only this piece of the message has to be present.
        const char* reason;  // a piece of the message
    } const cases[] = {
        {"binary name cut off in a reference", cutName, "参照が閉じていません"},
        {"not an X file", "PK\x03\x04 something else entirely", "xof"},
        {"unknown format", "xof 0303abcd0032", "abcd"},
        {"odd float size", "xof 0303txt 0016", "0016"},
        {"no mesh at all", head + "Frame { }", "メッシュがありません"},
        {"vertex index beyond the vertices", head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,7;; }", "7"},
        {"forged vertex count", head + "Mesh { 4000000000; 0;0;0;; }", "4000000000"},
        {"forged list in a binary file", hugeBin, "超えて"},
        {"cut short", head + "Mesh { 3; 0;0;0;, 0;1;", "数値"},
        {"unknown material reference",
         head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Nope } } }",
         "Nope"},
        {"material index beyond the materials",
         head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 3;; } }",
         "材料番号"},
        {"normals for other faces",
         head + "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, "
                "3;0,0,0;; } }",
         "法線"},
        {"nesting without end", deep, "入れ子"},
        {"damaged compressed block", zipBad, "圧縮"},
        {"compressed block shorter than it says", zipShort, "展開"},
        {"stray closing brace", head + "}", "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XMeshData x;
        std::string why;
        // A refusal must also leave the output mesh without vertices.
        EXPECT_FALSE(Read(c.file, &x, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(x.vertices.empty());
    }
}

TEST(XReader, EveryCutOfAFileIsReadOrRefusedWithAReason) {
    const XWriter w = QuadsFile();
    // Every prefix is read, from the empty string up to one byte short of the whole; the
    // compressed form uses 40-byte blocks, so a cut can fall in any block.
    for (const std::string& whole : {w.Text(), w.Binary(), Compress(w.Binary(), 40)}) {
        for (size_t n = 0; n < whole.size(); ++n) {
            XMeshData x;
            std::string why;
            // Some prefixes may be read successfully, so only a refusal is checked, and it must
            // come with a message.
            if (!Read(whole.substr(0, n), &x, &why)) {
                EXPECT_FALSE(why.empty()) << n;
            }
        }
    }
}

TEST(XReader, ReferencesShareTheirMaterialsTextureNameHoweverLongAndMany) {
    // A thousand references to a material with a 1 MB texture name: one copy
    // of the name, not a thousand.
    const XWriter w = SharedMaterialFile(1000, 1000000);
    const std::string zip = Compress(w.Text());
    // A million repeated bytes of texture name compress to under 8000 bytes, so a tiny file asks
    // for a huge result.
    EXPECT_LT(zip.size(), 8000u);
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"text", w.Text()}, {"binary", w.Binary()}, {"compressed", zip}}) {
        SCOPED_TRACE(name);
        const XMeshData x = MustRead(bytes);
        ASSERT_EQ(x.materials.size(), 1000u);
        // All 1000 materials point at texture 0, the single stored name.
        EXPECT_EQ(x.textures.size(), 1u);
        for (size_t i = 0; i < x.materials.size(); ++i) ASSERT_EQ(x.materials[i].texture, 0u) << i;
        EXPECT_EQ(x.TextureOf(999).size(), 1000000u);
    }
}

TEST(XReader, AReferenceHoldingAFurtherLongNameIsPassedOverInOnePass) {
    // Character by character, the rest of the name was scanned again for each.
    const std::string file =
        "xof 0303txt 0032\nMaterial Big { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n"
        "Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Big " +
        std::string(1000000, 'b') + " } } }";
    const XMeshData x = MustRead(file);
    ASSERT_EQ(x.materials.size(), 1u);
    EXPECT_EQ(x.materials[0].material.Diffuse.r, 1.0f);
}

TEST(XReader, OneFaceOfManyCornersWithoutNormalsGetsTheFaceNormalEverywhere) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t vertices, triangles;
    } const cases[] = {
        {"80,000 corners, text", OneFaceFile(80000, 80000).Text(), 80000, 79998},
        {"80,000 corners, compressed", Compress(OneFaceFile(80000, 80000).Binary()), 80000, 79998},
        // Round three vertices a million times: a few kilobytes compressed.
        {"1,000,000 corners round 3 vertices, compressed", Compress(OneFaceFile(1000000, 3).Text()), 3,
         999998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XMeshData x = MustRead(c.bytes);
        // Every corner of one flat face gets the same normal, so no vertex is split.
        ASSERT_EQ(x.vertices.size(), c.vertices);
        EXPECT_EQ(x.attributes.size(), c.triangles);
        EXPECT_TRUE(x.normalsComputed);
        for (const XVertex& v : x.vertices) {
            // Clockwise seen from -z: the face looks down -z, as the editor's front faces do.
            ASSERT_NEAR(v.normal[0], 0.0f, 1e-6f);
            ASSERT_NEAR(v.normal[1], 0.0f, 1e-6f);
            ASSERT_EQ(v.normal[2], -1.0f);
        }
    }
    // The million-corner text file compresses to under 16000 bytes.
    EXPECT_LT(Compress(OneFaceFile(1000000, 3).Text()).size(), 16000u);
}

TEST(XReader, RefusesWhatPassesACeilingNamingTheCeiling) {
    const std::string head = "xof 0303txt 0032\n";
    const std::string tri = "3; 0;0;0;, 0;1;0;, 1;0;0;;";
    auto material = [](size_t nameBytes) {
        return "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"" + std::string(nameBytes, 'n') +
               "\"; } }";
    };
    struct Case {
        const char* what;
        std::string file;
        std::string reason;
    } const cases[] = {
        {"vertices", head + "Mesh { 2097153; 0;0;0;; }", "頂点が多すぎます (2097153 個、上限は 2097152 個)"},
        {"polygons", head + "Mesh { " + tri + " 4194305; 3;0,1,2;; }",
         "面が多すぎます (4194305 個、上限は 4194304 個)"},
        {"triangles of one polygon", head + "Mesh { " + tri + " 1; 4194307;0,1,2;; }",
         "三角形が多すぎます (4194305 個、上限は 4194304 個)"},
        {"materials of a list", head + "Mesh { " + tri + " 1; 3;0,1,2;; MeshMaterialList { 65537; 1; 0;; } }",
         "材料が多すぎます (65537 個、上限は 65536 個)"},
        {"texture names", head + material(600000) + material(600000) + "Mesh { " + tri + " 1; 3;0,1,2;; }",
         "テクスチャ名が長すぎます (合わせて 1200000 バイト、上限は 1048576 バイト)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XMeshData x;
        std::string why;
        EXPECT_FALSE(Read(c.file, &x, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(x.vertices.empty());
    }
    {
        // The ceiling holds for all meshes of a file together.
        XMeshSpec full;
        // Exactly kXMaxVertices vertices at the origin with no faces, which is allowed on its own;
        // the second mesh's single vertex puts the file one over.
        full.pos.assign(size_t(kXMaxVertices) * 3, 0.0);
        XWriter w;
        WriteMeshHead(&w, full);
        w.Close();
        XMeshSpec one;
        one.pos = {0, 0, 0};
        WriteMeshHead(&w, one, "more");
        w.Close();
        XMeshData x;
        std::string why;
        // Compressing the binary form keeps two million vertices down to a small file.
        EXPECT_FALSE(Read(Compress(w.Binary()), &x, &why));
        EXPECT_NE(why.find("頂点が多すぎます (2097153 個、上限は 2097152 個)"), std::string::npos) << why;
    }
    // At the texture ceiling itself the file is read.
    XMeshData x;
    std::string why;
    // A name of exactly kXMaxTextureNameBytes bytes is read, so the ceiling itself is allowed.
    EXPECT_TRUE(Read(head + material(kXMaxTextureNameBytes) + "Mesh { " + tri + " 1; 3;0,1,2;; }", &x, &why))
        << why;
}

TEST(XReader, TextNumbersBeyondTheFloatRangeReadAsTheCLibraryReadsThem) {
    // Values that overflow to infinity, fall to subnormals or zero, carry exponents too long for
    // any integer type, or are ordinary.
    for (const char* number : {"1e39", "1e400", "-1e400", "1e99999999999999999999", "0.0000001e320", "1e-40",
                               "1e-50", "1e-400", "-1e-400", "123456789e-330", "0.000e500", "3.5"}) {
        SCOPED_TRACE(number);
        const XMeshData x =
            MustRead("xof 0303txt 0032\nMesh { 3; " + std::string(number) +
                     ";0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; } }");
        ASSERT_EQ(x.vertices.size(), 3u);
        // The expected value comes from strtof on the same text, including infinities, subnormals
        // and signed zeros.
        const float want = std::strtof(number, nullptr);  // the "C" locale of the tests
        const float got = x.vertices[0].pos[0];
        // Compared bitwise, so -0 against 0 and mismatched infinities fail.
        EXPECT_EQ(std::memcmp(&got, &want, 4), 0) << got << " against " << want;
    }
}

TEST(XReader, RunningOutOfMemoryIsARefusalWithTheReason) {
    // A grid of 40,000 vertices and its quads: from a limit of 4 KB up, every
    // large allocation of the reader fails somewhere on the way.
    XMeshSpec g;
    const uint32_t n = 200;
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t i = 0; i < n; ++i) g.pos.insert(g.pos.end(), {i * 0.1, 0.0, y * 0.1});
    for (uint32_t y = 0; y + 1 < n; ++y)
        for (uint32_t i = 0; i + 1 < n; ++i)
            g.faces.push_back({y * n + i, y * n + i + n, y * n + i + n + 1, y * n + i + 1});
    XWriter w;
    WriteMeshHead(&w, g);
    w.Close();
    const std::string text = w.Text(), zip = Compress(w.Binary());
    int refused = 0;
    for (const std::string* bytes : {&text, &zip})
        for (size_t limit = size_t(1) << 12; limit <= size_t(1) << 22; limit <<= 1) {
            SCOPED_TRACE(limit);
            XMeshData x;
            std::string why;
            bool ok, hit;
            {
                AllocLimit cap(limit);
                ok = Read(*bytes, &x, &why);
                // Refused() is asked while `cap` still exists, right after the read.
                hit = AllocLimit::Refused();
            }
            // A read must succeed exactly when no allocation was refused.
            EXPECT_EQ(ok, !hit);
            if (!ok) {
                ++refused;
                EXPECT_EQ(why, "メモリが足りないため読み込めません");
                EXPECT_TRUE(x.vertices.empty());
            }
        }
    // At least one limit must cause a refusal, so the loop cannot pass without testing anything.
    EXPECT_GT(refused, 0);
    // Without a cap the grid reads again with all 40000 vertices; the flat grid's computed normals
    // split none.
    EXPECT_EQ(MustRead(text).vertices.size(), size_t(n) * n);  // and with memory again, as ever
}

TEST(XMeshLoader, MaterialsSharingATextureNameShareOneCopyInTheBuffer) {
    const std::string bytes = Compress(SharedMaterialFile(1000, 1000000).Text());
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    std::string why;
    // Loads the shared-material file through the D3DX-style loader, which returns a mesh and a
    // buffer of D3DXMATERIAL entries.
    ASSERT_EQ(LoadMeshFromXMemory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                  D3DXMESH_MANAGED, &materials, &count, &mesh, &why, nullptr),
              S_OK)
        << why;
    ASSERT_EQ(count, 1000u);
    const auto* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    // Every entry's texture pointer equals the first, so the buffer holds the name only once.
    for (DWORD i = 0; i < count; ++i) ASSERT_EQ(m[i].pTextureFilename, m[0].pTextureFilename) << i;
    EXPECT_EQ(std::strlen(m[0].pTextureFilename), 1000000u);
    // One name plus 1000 entries plus 16 bytes of slack; a thousand copies of the name would need
    // about a gigabyte.
    EXPECT_LT(materials->GetBufferSize(), 1000000u + 1000u * sizeof(D3DXMATERIAL) + 16u);
    // Both objects come back with references that the test must release.
    materials->Release();
    mesh->Release();
}
