// Reader of glTF 2.0 files (.gltf text with its buffers, .glb binary) into
// the scene's node tree with each node's mesh as plain mesh data, the same
// record the X-file reader gives.
//
// The file is right-handed and the editor left-handed: every position,
// normal and transform is mirrored in z and every triangle's corners are
// reversed, so a model looks as it does in the tool that wrote it. Only
// triangle primitives are read (other modes are skipped with a notice);
// indices are optional. Skinned meshes are taken rigid, as the vertices
// stand (their bind pose), with a notice.
//
// Outside bytes are bounded like every reader's: the file's size is checked
// before reading, only regular files are read, a buffer or image named by a
// URI must lie in the file's own folder (no "../", no absolute path, no
// scheme), a data: URI over its ceiling is refused, and every accessor is
// checked against its buffer before a byte of it is read. What one file may
// produce has the ceilings below, counted over all the nodes (a mesh used by
// many nodes counts once per node). Running out of memory is a refusal.
// Reasons and notices are in the user's language (UTF-8, see platform/os/tr_text.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/d3dx_math.h"
#include "xfile_reader.h"

constexpr uint64_t kGltfMaxFileBytes = uint64_t(256) << 20;  // the .gltf/.glb itself, and each file it names
constexpr uint64_t kGltfMaxExternalBytes = uint64_t(512) << 20;  // all the files it names, together
constexpr size_t kGltfMaxDataUriBytes = size_t(64) << 20;        // one data: URI, as written
constexpr uint32_t kGltfMaxNodes = 1u << 16;                     // 65,536 nodes in the scene
constexpr uint32_t kGltfMaxVertices = kXMaxVertices;             // all nodes' meshes together
constexpr uint32_t kGltfMaxFaces = kXMaxFaces;                   // likewise, triangles
constexpr uint32_t kGltfMaxPrimitives = kXMaxMaterials;          // subsets, all nodes together
constexpr uint32_t kGltfMaxImages = 4096;
constexpr int kGltfMaxJsonDepth = 64;  // nesting of JSON objects and arrays

// One image of the file, still encoded (PNG or JPEG as a rule).
struct GltfImage {
    std::string name;      // as the file names it (UTF-8), may be empty
    std::string mimeType;  // as declared, may be empty
    std::string uri;       // an external file as written; empty when embedded
    std::vector<unsigned char> bytes;
};

struct GltfNode {
    std::string name;  // UTF-8 as written; may be empty
    int parent = -1;   // index into GltfScene::nodes; -1 for a root of the scene
    // The node's placement in its parent's space, in the editor's axes and
    // convention (row vectors: v_parent = v * local).
    D3DXMATRIX local;
    bool hasMesh = false;
    bool skinned = false;
    // In the node's own space. Texture names are GltfTextureName(i), i an
    // index into GltfScene::images.
    XMeshData mesh;
};

struct GltfScene {
    bool binary = false;
    // The scene's nodes, every parent before its children (walk order).
    std::vector<GltfNode> nodes;
    std::vector<GltfImage> images;
    // What was read differently from the file (skipped primitives, skins),
    // once per kind, in the user's language.
    std::vector<std::string> notices;
};

// The texture name a mesh from this reader gives image `i`: "*i". No file
// is looked up under such a name: the image is GltfScene::images[i].
std::string GltfTextureName(size_t image);
// The image index a texture name stands for, or -1 when it is no such name.
long GltfImageOfTextureName(std::string_view name);

// Whether a file name ends in .gltf or .glb (any letter case).
bool IsGltfFileName(std::string_view name);

// Reads a file image. `folder` is the folder of the file (file-system
// encoding), where the files it names are looked up; empty refuses every
// external file.
bool ReadGltf(const unsigned char* data, size_t size, const std::string& folder, GltfScene* out,
              std::string* why);
// Reads the regular file at `path` (file-system encoding).
bool ReadGltfFile(const std::string& path, GltfScene* out, std::string* why);

// Each node's placement in the scene's space (its local matrix times its
// parents'), by node.
std::vector<D3DXMATRIX> GltfWorldMatrices(const GltfScene& scene);

// Appends `from` moved by `m` (row vectors) to `to`: positions through m,
// normals through its inverse transpose, and the corners reversed when m
// turns space over; subsets, materials and texture names follow. Throws
// std::bad_alloc.
void AppendMovedMesh(const XMeshData& from, const D3DXMATRIX& m, XMeshData* to);

// Every mesh of the scene under its node's world placement, as one mesh.
// False (and *why) when the scene holds no triangle.
bool FlattenGltfScene(const GltfScene& scene, XMeshData* out, std::string* why);
