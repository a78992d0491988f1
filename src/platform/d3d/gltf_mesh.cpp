// glTF part meshes (see gltf_mesh.h).
#include "gltf_mesh.h"

#include <new>

#include "mesh_file.h"
#include "platform/os/tr_text.h"
#include "xfile/gltf_reader.h"

// A texture name maps to an image only when GltfImageOfTextureName gives an index inside images; a
// negative index or one past the end gives null, and the caller then treats the name as a file
// name.
const QImage* MeshImages::Find(const char* textureName) const {
    if (!textureName) return nullptr;
    const long i = GltfImageOfTextureName(textureName);
    return i >= 0 && size_t(i) < images.size() ? &images[size_t(i)] : nullptr;
}

HRESULT LoadMeshFromGltfA(const char* filename, DWORD options, ID3DXBuffer** materials, DWORD* numMaterials,
                          ID3DXMesh** mesh, std::string* why, MeshImages* images, XLoadFacts* facts,
                          std::vector<std::string>* notices) {
    // Both outputs are cleared before any check, so every early return leaves no stale pointers
    // behind.
    if (materials) *materials = nullptr;
    if (mesh) *mesh = nullptr;
    if (!filename || !mesh) return D3DERR_INVALIDCALL;
    try {
        GltfScene scene;
        std::string reason;
        XMeshData x;
        if (!ReadGltfFile(filename, &scene, &reason) || !FlattenGltfScene(scene, &x, &reason)) {
            if (why) *why = reason;
            // The reader's reason text decides the code: its out-of-memory wording becomes
            // E_OUTOFMEMORY, anything else invalid data.
            return IsNoMemoryReason(reason) ? E_OUTOFMEMORY : D3DXERR_INVALIDDATA;
        }
        MeshImages decoded;
        if (images) {
            // Sized to every image of the file so that slot N is image N; images that no texture
            // names stay null.
            decoded.images.resize(scene.images.size());
            for (const std::string& name : x.textures) {
                const long i = GltfImageOfTextureName(name);
                if (i < 0 || size_t(i) >= scene.images.size()) continue;
                const GltfImage& im = scene.images[size_t(i)];
                // The URI's extension tells a TGA; embedded images carry a signature.
                decoded.images[size_t(i)] = DecodeTextureImage(im.bytes.data(), im.bytes.size(), im.uri);
            }
        }
        const HRESULT hr = BuildMesh(x, options, materials, numMaterials, mesh, why);
        if (FAILED(hr)) return hr;
        // Handed out only after BuildMesh succeeded, so a failed build leaves *images as it was.
        if (images) *images = std::move(decoded);
        if (facts) {
            facts->format = x.format;
            facts->floatBits = 32;
            facts->normalsComputed = x.normalsComputed;
            facts->hasTexCoords = x.hasTexCoords;
        }
        if (notices) *notices = scene.notices;
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Releases whatever BuildMesh already handed out, so an out-of-memory return leaves no
        // mesh or buffer with the caller.
        if (materials && *materials) (*materials)->Release(), *materials = nullptr;
        if (*mesh) (*mesh)->Release(), *mesh = nullptr;
        if (why) *why = KavTr("GltfMesh", "メモリが足りないため読み込めません");
        return E_OUTOFMEMORY;
    }
}
