// kavtool x FILE.x|FILE.obj|FILE.glb|FILE.gltf [--json]: what the editor
// makes of a part mesh file (any kind the editor reads, chosen by its
// extension; a glTF file as one mesh), to find out why a part shows no mesh
// or no texture. Exit 0 for a file the editor reads,
// 1 with the reason for one it refuses, 2 for a wrong command line.
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "command_table.h"
#include "common.h"
#include "json.h"
#include "platform/d3d/d3dx_mesh.h"
#include "platform/d3d/gltf_mesh.h"
#include "platform/win/paths.h"
#include "platform/win/sjis.h"
#include "xfile/gltf_reader.h"

namespace {

std::string Json(const D3DXVECTOR3& v) { return FloatsText(&v.x, 3, true); }

// "(a b c)" for a terminal, each number as FloatText writes it.
std::string Tuple(const float* v, int n) {
    std::string s = "(";
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + FloatText(v[i], false);
    return s + ")";
}

const char* Json(bool b) { return b ? "true" : "false"; }

struct Subset {
    D3DMATERIAL9 material;
    QString texture;  // converted from CP932; empty = none
    bool found = false, loads = false;
    DWORD faces = 0;
};

}  // namespace

static int Describe(const char* path, bool json);

int KavtoolXCommand(int argc, char** argv) {
    bool json = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--json") == 0)
            json = true;
        else if (!path)
            path = argv[i];
        else
            path = nullptr, argc = -1;
    }
    if (!path || argc < 0) {
        std::fputs(Utf8(KavtoolUsage("x")).c_str(), stderr);
        return 2;
    }
    try {
        return Describe(path, json);
    } catch (const std::bad_alloc&) {
        std::fprintf(
            stderr, "kavtool: %s: %s\n", path,
            Utf8(QCoreApplication::translate("kavtool", "メモリが足りないため読み込めません")).c_str());
        return 1;
    }
}

static int Describe(const char* path, bool json) {
    // Only a regular file is read: a device or a FIFO is refused at once.
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    std::string why;
    XLoadFacts facts;
    // A glTF file's textures are its own images, named "*N" (gltf_mesh.h);
    // every other kind is read by its extension (mesh_file.h).
    MeshImages images;
    std::vector<std::string> notices;
    const HRESULT loaded =
        IsGltfFileName(path)
            ? LoadMeshFromGltfA(path, D3DXMESH_MANAGED, &materials, &count, &mesh, &why, &images, &facts,
                                &notices)
            : LoadMeshFromFile(path, D3DXMESH_MANAGED, &materials, &count, &mesh, &why, &facts);
    if (FAILED(loaded)) {
        std::fprintf(stderr, "kavtool: %s: %s\n", path, why.c_str());
        return 1;
    }
    for (const std::string& n : notices) std::fprintf(stderr, "kavtool: %s: %s\n", path, n.c_str());

    std::vector<Subset> subsets(count);
    const auto* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    // Materials sharing a texture name share its buffer: each name is looked
    // up and read once.
    std::unordered_map<const char*, DWORD> seen;
    for (DWORD i = 0; i < count; ++i) {
        subsets[i].material = m[i].MatD3D;
        if (!m[i].pTextureFilename) continue;
        const auto [it, fresh] = seen.try_emplace(m[i].pTextureFilename, i);
        if (!fresh) {
            const Subset& first = subsets[it->second];
            subsets[i].texture = first.texture;  // implicitly shared, not copied
            subsets[i].found = first.found;
            subsets[i].loads = first.loads;
            continue;
        }
        // A name the editor cannot use (255 bytes or more) is shown cut, so
        // that a thousand materials sharing a huge name print no more than
        // the file holds.
        const size_t length = std::strlen(m[i].pTextureFilename);
        if (length >= 255) {
            subsets[i].texture = SjisToQString(m[i].pTextureFilename).left(60) +
                                 QCoreApplication::translate("kavtool", "…（%1 バイトの名前）").arg(length);
            continue;
        }
        if (const QImage* image = images.Find(m[i].pTextureFilename)) {
            subsets[i].texture = QString::fromLatin1(m[i].pTextureFilename);
            subsets[i].found = true;
            subsets[i].loads = !image->isNull();
            continue;
        }
        // Looked up as the editor does: relative to the current directory.
        subsets[i].texture = SjisToQString(m[i].pTextureFilename);
        subsets[i].found = QFileInfo(ResolveStoredPath(m[i].pTextureFilename)).isFile();
        IDirect3DTexture9* t = nullptr;
        subsets[i].loads = SUCCEEDED(D3DXCreateTextureFromFileA(nullptr, m[i].pTextureFilename, &t));
        if (t) t->Release();
    }
    DWORD ranges = 0;
    mesh->GetAttributeTable(nullptr, &ranges);
    std::vector<D3DXATTRIBUTERANGE> table(ranges);
    mesh->GetAttributeTable(table.data(), &ranges);
    for (const D3DXATTRIBUTERANGE& r : table)
        if (r.AttribId < count) subsets[r.AttribId].faces += r.FaceCount;

    void* v;
    mesh->LockVertexBuffer(0, &v);
    D3DXVECTOR3 lo, hi, center;
    float radius;
    D3DXComputeBoundingBox(static_cast<const D3DXVECTOR3*>(v), mesh->GetNumVertices(),
                           mesh->GetNumBytesPerVertex(), &lo, &hi);
    D3DXComputeBoundingSphere(static_cast<const D3DXVECTOR3*>(v), mesh->GetNumVertices(),
                              mesh->GetNumBytesPerVertex(), &center, &radius);
    mesh->UnlockVertexBuffer();
    const DWORD vertices = mesh->GetNumVertices(), faces = mesh->GetNumFaces();
    mesh->Release();
    materials->Release();

    if (json) {
        std::string out = "{\"format\": " + JsonString(facts.format) +
                          ", \"float_bits\": " + std::to_string(facts.floatBits) +
                          ", \"vertices\": " + std::to_string(vertices) +
                          ", \"faces\": " + std::to_string(faces) +
                          ", \"texture_coordinates\": " + Json(facts.hasTexCoords) +
                          ", \"normals_computed\": " + Json(facts.normalsComputed) + ", \"subsets\": [";
        for (size_t i = 0; i < subsets.size(); ++i) {
            const Subset& s = subsets[i];
            out += std::string(i ? ", " : "") +
                   "{\"diffuse\": " + FloatsText(&s.material.Diffuse.r, 4, true) +
                   ", \"power\": " + FloatText(s.material.Power, true) +
                   ", \"texture\": " + (s.texture.isEmpty() ? "null" : JsonString(Utf8(s.texture))) +
                   ", \"texture_found\": " + Json(s.found) + ", \"texture_loads\": " + Json(s.loads) +
                   ", \"faces\": " + std::to_string(s.faces) + "}";
        }
        out += "], \"bbox\": {\"max\": " + Json(hi) + ", \"min\": " + Json(lo) +
               "}, \"sphere\": {\"center\": " + Json(center) + ", \"radius\": " + FloatText(radius, true) +
               "}}\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        return 0;
    }
    std::printf("format: %s, %d-bit floats\n", facts.format.c_str(), facts.floatBits);
    std::printf("vertices: %u\nfaces: %u (triangles)\n", vertices, faces);
    std::printf("normals: %s\n", facts.normalsComputed ? "computed from the faces" : "from the file");
    std::printf("texture coordinates: %s\n", facts.hasTexCoords ? "yes" : "no");
    std::printf("bbox: max %s min %s\n", Tuple(&hi.x, 3).c_str(), Tuple(&lo.x, 3).c_str());
    std::printf("sphere: center %s radius %s\n", Tuple(&center.x, 3).c_str(),
                FloatText(radius, false).c_str());
    std::printf("subsets: %u\n", count);
    for (DWORD i = 0; i < count; ++i) {
        const Subset& s = subsets[i];
        const D3DCOLORVALUE& d = s.material.Diffuse;
        std::printf("  %u: %u faces, diffuse %s, power %s", i, s.faces, Tuple(&d.r, 4).c_str(),
                    FloatText(s.material.Power, false).c_str());
        if (s.texture.isEmpty())
            std::printf(", no texture\n");
        else
            std::printf(", texture %s (%s)\n", Utf8(s.texture).c_str(),
                        s.loads   ? "found"
                        : s.found ? "found, cannot be read"
                                  : "not found");
    }
    return 0;
}
