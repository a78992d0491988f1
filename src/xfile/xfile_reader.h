// Reader of DirectX X files: text and binary, 32- or 64-bit floats, plain or
// MSZIP-compressed ("tzip", "bzip").
//
// It reads Mesh, MeshNormals, MeshTextureCoords, MeshMaterialList, Material,
// TextureFilename, Frame and FrameTransformMatrix and skips everything else.
// The whole file becomes one mesh: every mesh is moved by its frames'
// matrices and appended, materials in file order with one subset each.
// Polygons become fans; a file vertex is split only where faces give it
// different normals; a mesh without normals gets smooth normals from its
// faces. Every count is checked against the bytes left, so a forged count
// cannot make it allocate more than the file could hold, and what one file
// may produce has the ceilings below; time and memory grow with the bytes
// read and the mesh produced. A refusal always comes with a reason
// in the user's language (UTF-8, see platform/os/tr_text.h); running out
// of memory is one too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xfile_types.h"

struct XVertex {
    float pos[3];
    float normal[3];
    float uv[2];
};

constexpr uint32_t kXNoTexture = UINT32_MAX;

struct XMaterialData {
    D3DMATERIAL9 material;           // ambient zero: the file has none
    uint32_t texture = kXNoTexture;  // index into XMeshData::textures
};

struct XMeshData {
    std::string format;  // "text", "binary", "text (compressed)", "binary (compressed)"
    int floatBits = 32;
    std::vector<XVertex> vertices;
    std::vector<uint32_t> indices;         // three per triangle
    std::vector<uint32_t> attributes;      // subset of each triangle, grouped in ascending order
    std::vector<XMaterialData> materials;  // one per subset
    // Texture names as written (CP932), one per material the file defines:
    // every reference to a material shares its name instead of a copy.
    std::vector<std::string> textures;
    bool hasTexCoords = false;
    bool normalsComputed = false;
    int meshCount = 0;

    // The texture name of material `i`; empty when it names none.
    std::string_view TextureOf(size_t i) const {
        const uint32_t t = materials[i].texture;
        return t == kXNoTexture ? std::string_view() : std::string_view(textures[t]);
    }
};

// Limits beyond those the file size implies. A part's mesh of a few
// thousand vertices is usual; the ceilings leave room for a thousand times
// that while keeping one mesh, with its display and outline copies, within a
// few hundred megabytes.
constexpr int kXMaxDepth = 64;                             // nesting of objects
constexpr size_t kXMaxInflated = size_t(256) << 20;        // bytes after decompression
constexpr uint64_t kXMaxFileBytes = uint64_t(256) << 20;   // size of the file itself
constexpr uint32_t kXMaxVertices = 1u << 21;               // 2,097,152 vertices, after splitting by normal
constexpr uint32_t kXMaxFaces = 1u << 22;                  // 4,194,304 triangles (and polygons as written)
constexpr uint32_t kXMaxMaterials = 1u << 16;              // 65,536 subsets (a mesh without a list makes one)
constexpr size_t kXMaxTextureNameBytes = size_t(1) << 20;  // 1 MB of texture names, all materials together

// Files parsed by ReadXFile since the program started, so that tests can see
// that a load parses each file once.
uint64_t XFilesParsed();

bool ReadXFile(const unsigned char* data, size_t size, XMeshData* out, std::string* why);
