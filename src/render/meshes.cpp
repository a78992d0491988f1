// Part meshes (see meshes.h).
#include "meshes.h"

#include <cstring>
#include <new>
#include <unordered_map>

#include "outline.h"
#include "platform/d3d/d3d_hooks.h"
#include "platform/d3d/gltf_mesh.h"
#include "platform/d3d/mesh_file.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/win/sjis.h"
#include "platform/win/translations.h"
#include "xfile/gltf_reader.h"

namespace {

QString NoMemoryText() { return TrText("Meshes", "メモリが足りないため読み込めません"); }

// Releases the textures loaded so far and the arrays of a record being filled.
void DropArrays(DWORD filled, D3DMATERIAL9* materials, IDirect3DTexture9** textures) {
    for (DWORD i = 0; textures && i < filled; ++i)
        if (textures[i]) textures[i]->Release();
    delete[] materials;
    delete[] textures;
}

}  // namespace

// The glTF path and the X file path fill the same four outputs. x->lpMesh is cleared first, so the
// record counts as empty on every early return.
HRESULT LoadMesh(XFILE* x, const char* path, QString* why, const QString& folder) {
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    std::string reason;
    x->lpMesh = nullptr;
    ID3DXMesh* mesh = nullptr;
    // glTF part meshes bring their images along (gltf_mesh.h).
    MeshImages images;
    const HRESULT hr =
        IsGltfFileName(path)
            ? LoadMeshFromGltfA(path, D3DXMESH_MANAGED, &materials, &count, &mesh, &reason, &images)
            : LoadMeshFromFile(path, D3DXMESH_MANAGED, &materials, &count, &mesh, &reason, nullptr,
                               QStringToLocal(folder));
    // A loader that reports success but gives no mesh is still refused (E_FAIL). Whatever either
    // output holds is released, so nothing leaks on refusal.
    if (FAILED(hr) || !mesh) {
        if (materials) materials->Release();
        if (mesh) mesh->Release();
        if (why) *why = QString::fromUtf8(reason.data(), qsizetype(reason.size()));
        return FAILED(hr) ? hr : E_FAIL;
    }
    // nothrow allocations are checked inside the try below. One bad_alloc handler then covers
    // these and every later allocation.
    auto* pMaterials = new (std::nothrow) D3DMATERIAL9[count];
    auto* pTextures = new (std::nothrow) IDirect3DTexture9*[count];
    DWORD filled = 0;
    // The buffer holds count D3DXMATERIAL entries, one per subset. It is read only until
    // materials->Release below.
    const auto* m = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    try {
        // With filled still 0, DropArrays only deletes whichever arrays were allocated.
        if (!pMaterials || !pTextures) throw std::bad_alloc();
        // Materials that share a name (references to one material) share
        // its texture: each image is read once.
        std::unordered_map<const char*, IDirect3DTexture9*> loaded;
        // filled counts finished entries, so DropArrays releases exactly the textures handed out
        // before a throw.
        for (; filled < count; ++filled) {
            const DWORD i = filled;
            pMaterials[i] = m[i].MatD3D;
            // The file's ambient colour is never used: lit parts take their diffuse colour.
            pMaterials[i].Ambient = pMaterials[i].Diffuse;
            pTextures[i] = nullptr;
            const char* name = m[i].pTextureFilename;
            if (!name || !*name) continue;
            // try_emplace inserts nullptr for a new key. The texture is then written straight into
            // the map slot through it->second.
            auto [it, fresh] = loaded.try_emplace(name, nullptr);
            if (fresh) {
                const QImage* image = images.Find(name);
                // An image carried by the glTF file wins over a file beside the mesh. A null image
                // is refused as invalid data without touching the disk.
                const HRESULT made = image ? (image->isNull() ? D3DXERR_INVALIDDATA
                                                              : CreateTextureFromImage(*image, &it->second))
                                           : CreateTextureFromStoredName(name, folder, &it->second);
                // Only running out of memory aborts the whole load. Any other failure just leaves
                // this material untextured.
                if (made == E_OUTOFMEMORY) throw std::bad_alloc();
                pTextures[i] = it->second;  // the map's reference, handed to the first user
            } else if (it->second) {
                // Each later sharer takes its own reference. ReleaseMesh can then release every
                // non-null entry once.
                pTextures[i] = it->second;
                pTextures[i]->AddRef();
            }
        }
    } catch (const std::bad_alloc&) {
        DropArrays(filled, pMaterials, pTextures);
        materials->Release();
        mesh->Release();
        if (why) *why = NoMemoryText();
        return E_OUTOFMEMORY;
    }
    // On success the record takes ownership of the mesh and both arrays. The material buffer is no
    // longer needed.
    materials->Release();
    x->lpMesh = mesh;
    x->dwNumMaterials = count;
    x->pMaterials = pMaterials;
    x->pTextures = pTextures;
    return S_OK;
}

HRESULT CopyMesh(const XFILE& from, XFILE* to) {
    to->lpMesh = nullptr;
    if (!from.lpMesh) return E_FAIL;
    ID3DXMesh* mesh = nullptr;
    // The clone keeps the source's options and vertex format, so the copy is independent geometry.
    // The textures below stay shared by reference count.
    const HRESULT hr =
        from.lpMesh->CloneMeshFVF(from.lpMesh->GetOptions(), from.lpMesh->GetFVF(), nullptr, &mesh);
    if (FAILED(hr)) return hr;
    const DWORD n = from.dwNumMaterials;
    auto* materials = new (std::nothrow) D3DMATERIAL9[n];
    auto* textures = new (std::nothrow) IDirect3DTexture9*[n];
    if (!materials || !textures) {
        // No texture has been referenced yet, so only the arrays are deleted.
        DropArrays(0, materials, textures);
        mesh->Release();
        return E_OUTOFMEMORY;
    }
    for (DWORD i = 0; i < n; ++i) {
        materials[i] = from.pMaterials[i];
        textures[i] = from.pTextures[i];
        if (textures[i]) textures[i]->AddRef();
    }
    to->lpMesh = mesh;
    to->dwNumMaterials = n;
    to->pMaterials = materials;
    to->pTextures = textures;
    return S_OK;
}

// Emptiness is tested only on lpMesh. The arrays are freed only when a mesh is present, and each
// texture entry gives up one reference.
void ReleaseMesh(XFILE* x) {
    if (!x->lpMesh) return;
    delete[] x->pMaterials;
    for (DWORD i = 0; i < x->dwNumMaterials; ++i)
        if (x->pTextures[i]) x->pTextures[i]->Release();
    delete[] x->pTextures;
    x->lpMesh->Release();
    x->lpMesh = nullptr;
}

void DrawMesh(XFILE* x) {
    if (!x->lpMesh) return;
    DeviceHook* d = CurrentDeviceHook();
    // Material i goes with subset i, the same index the loader gave each material.
    for (DWORD i = 0; i < x->dwNumMaterials; ++i) {
        d->SetMaterial(&x->pMaterials[i]);
        d->SetTexture(0, x->pTextures[i]);
        x->lpMesh->DrawSubset(i);
    }
}

// The marker sphere record holds a mesh and one material, nothing else.
static void ReleaseMarker(MOTIONOBJ* part) {
    // The marker record has no texture array, so ReleaseMesh is not used on it.
    if (!part->Sphere.lpMesh) return;
    part->Sphere.lpMesh->Release();
    part->Sphere.lpMesh = nullptr;
    delete[] part->Sphere.pMaterials;
    part->Sphere.pMaterials = nullptr;
}

HRESULT InitBBox(IDirect3DDevice9* device, MOTIONOBJ* part) {
    if (!part->Mesh.lpMesh) return E_FAIL;
    IDirect3DVertexBuffer9* vb = nullptr;
    if (FAILED(part->Mesh.lpMesh->GetVertexBuffer(&vb))) return E_FAIL;
    void* data = nullptr;
    // Locking with size 0 covers the whole buffer.
    if (FAILED(vb->Lock(0, 0, &data, 0))) {
        vb->Release();
        return E_FAIL;
    }
    const DWORD count = part->Mesh.lpMesh->GetNumVertices();
    const DWORD stride = D3DXGetFVFVertexSize(part->Mesh.lpMesh->GetFVF());
    // Positions are taken as the first 12 bytes of each vertex, stepping by the FVF's vertex size.
    const auto* first = static_cast<const D3DXVECTOR3*>(data);
    D3DXVECTOR3 center, vMin, vMax;
    float radius;
    HRESULT r = D3DXComputeBoundingSphere(first, count, stride, &center, &radius);
    const HRESULT box = D3DXComputeBoundingBox(first, count, stride, &vMin, &vMax);
    // Both results are checked only after Unlock and Release, so the buffer is let go on every
    // path.
    vb->Unlock();
    vb->Release();
    if (FAILED(r)) return r;
    // A box that could not be computed would leave garbage in BBox.
    if (FAILED(box)) return box;
    part->BSphere.vCenter = center;
    part->BSphere.fRadius = radius;
    part->BBox.vMax = vMax;
    part->BBox.vMin = vMin;

    // Any earlier marker is freed first, so calling InitBBox again replaces the marker rather than
    // leaking it.
    ReleaseMarker(part);
    r = D3DXCreateSphere(device, 0.1f, 15, 15, &part->Sphere.lpMesh, nullptr);
    if (FAILED(r)) return r;
    D3DMATERIAL9* m = new D3DMATERIAL9[1]{};
    // The marker is drawn translucent (alpha 0.7), and its ambient matches its diffuse as in
    // LoadMesh.
    m->Diffuse = {1.0f, 1.0f, 1.0f, 0.7f};
    m->Ambient = m->Diffuse;
    m->Specular = {1.0f, 1.0f, 1.0f, 0.0f};
    m->Emissive = {0.1f, 0.1f, 0.1f, 0.0f};
    m->Power = 120.0f;
    part->Sphere.pMaterials = m;
    return S_OK;
}

static void Notice(const QString& text) { MessageBoxA(text, TrText("Meshes", "読込失敗"), MB_OK); }

// Bounds, marker and outline hull of a part whose two records hold the same
// mesh. On failure (memory ran out) both records are released.
static HRESULT FinishPart(MOTIONOBJ* part) {
    // Any InitBBox result other than E_OUTOFMEMORY still goes on to CreateShadow, whose result
    // then decides.
    HRESULT hr = InitBBox(CurrentDeviceHook()->Device(), part);
    if (hr != E_OUTOFMEMORY) hr = CreateShadow(part);
    if (FAILED(hr)) {
        ReleaseMesh(&part->Mesh);
        ReleaseMesh(&part->EdgeMesh);
    }
    return hr;
}

bool XFileLoad(MOTIONOBJ* part) {
    // The file name and its textures are resolved from the start directory.
    SetCurrentDirectoryA(CurrentPath);
    const QString shown = LocalToQString(FullFileName);
    // Know first whether the choice can be stored, so a refusal changes nothing.
    std::string rel;
    if (!StoredRelativePath(CurrentPath, FullFileName, &rel)) {
        Notice(TrText("Meshes",
                      "このファイルの場所はファイルに記録できません\n%1\n(パスが長すぎるか、Shift-JIS "
                      "にない文字を含みます)")
                   .arg(shown));
        return false;
    }
    // Both records are emptied only after the path is known to be storable.
    ReleaseMesh(&part->Mesh);
    ReleaseMesh(&part->EdgeMesh);
    QString why;
    bool ok = false;
    try {
        // One read and parse; the hull starts as a copy of the display mesh.
        if (SUCCEEDED(LoadMesh(&part->Mesh, FullFileName, &why))) {
            ok = SUCCEEDED(CopyMesh(part->Mesh, &part->EdgeMesh)) && SUCCEEDED(FinishPart(part));
            // A failure after a successful read is reported with the memory text. A failed read
            // keeps the loader's reason.
            if (!ok) why = NoMemoryText();
        }
    } catch (const std::bad_alloc&) {
        why = NoMemoryText();
        ok = false;
    }
    if (!ok) {
        ReleaseMesh(&part->Mesh);
        ReleaseMesh(&part->EdgeMesh);
        SetPartMeshFile(part, "");
        Notice(TrText("Meshes", "%1ファイルを読み込めません\n%2\n%3")
                   .arg(QLatin1String(MeshFileKindOf(FullFileName).name), shown, why));
        // A failed read still returns true: the choice was handled, and the part is left empty
        // with XName cleared.
        return true;
    }
    SetPartMeshFile(part, rel);
    return true;
}

void SwapPartMeshes(MOTIONOBJ* part, HeldMeshes* held) {
    std::swap(part->Mesh, held->mesh);
    std::swap(part->EdgeMesh, held->edge);
    std::swap(part->Sphere, held->marker);
    std::swap(part->BSphere, held->sphere);
    std::swap(part->BBox, held->box);
    // The held name is saved before the assignment overwrites it. The part's name is cleared into
    // held->xname, and the saved one is then restored onto the part.
    const PartField xname = held->xname;
    held->xname = SetPartMeshFile(part, "");
    RestoreMeshFile(part, xname);
}

void ReleasePartMeshes(HeldMeshes* held) {
    ReleaseMesh(&held->mesh);
    ReleaseMesh(&held->edge);
    if (held->marker.lpMesh) held->marker.lpMesh->Release();
    delete[] held->marker.pMaterials;
    // Resetting the marker makes a second release find nothing to free.
    held->marker = {};
}

struct PartMeshCache::Entry {
    // A refusal is stored too (hr and why), so a file that failed is not read again in the same
    // load.
    HRESULT hr = E_FAIL;
    XFILE mesh{};
    QString why;
};

PartMeshCache::PartMeshCache() = default;
PartMeshCache::~PartMeshCache() { Clear(); }

void PartMeshCache::Clear() {
    // Each entry's mesh is released before its unique_ptr goes. Parts hold their own copies, with
    // the textures kept alive by their references.
    for (auto& [path, e] : entries_) ReleaseMesh(&e->mesh);
    entries_.clear();
}

PartMeshCache::Entry* PartMeshCache::Get(const QString& path, const char* local, const QString& folder) {
    // operator[] inserts an empty slot on first use.
    std::unique_ptr<Entry>& e = entries_[path];
    if (!e) {
        auto fresh = std::make_unique<Entry>();
        // The load goes into a fresh entry that is moved in only afterwards. If LoadMesh throws,
        // the slot stays null and the next Get tries again.
        fresh->hr = LoadMesh(&fresh->mesh, local, &fresh->why, folder);
        e = std::move(fresh);
    }
    return e.get();
}

MeshResult LoadPartMeshes(MOTIONOBJ* part, QString* why, PartMeshCache* cache, const QString& modFolder,
                          StoredPathLookup* found, const QString& base) {
    if (base.isEmpty()) SetCurrentDirectoryA(CurrentPath);
    ReleaseMesh(&part->Mesh);
    ReleaseMesh(&part->EdgeMesh);
    // found is reset, so it never describes an earlier part.
    if (found) *found = {};
    // An empty XName counts as loaded, with no mesh.
    if (part->XName[0] == 0) return MeshLoaded;
    const StoredPathLookup lookup = LookUpStoredPath(part->XName, modFolder, base);
    const QString& path = lookup.path;
    if (found) *found = lookup;
    if (!PathExists(path)) return MeshMissing;
    QString reason;
    try {
        const std::string local = QStringToLocal(path);
        HRESULT hr;
        if (cache) {
            // Parts naming one file (in whatever letter case) share one read.
            const QString canonical = CanonicalPath(path);
            const PartMeshCache::Entry* e =
                cache->Get(canonical.isEmpty() ? path : canonical, local.c_str(), base);
            hr = e->hr;
            reason = e->why;
            // hr takes the first failing CopyMesh result. Both records copy the cached mesh, which
            // stays in the cache.
            if (SUCCEEDED(hr) && (FAILED(hr = CopyMesh(e->mesh, &part->Mesh)) ||
                                  FAILED(hr = CopyMesh(e->mesh, &part->EdgeMesh))))
                reason = NoMemoryText();
        } else {
            hr = LoadMesh(&part->Mesh, local.c_str(), &reason, base);
            if (SUCCEEDED(hr) && FAILED(hr = CopyMesh(part->Mesh, &part->EdgeMesh))) reason = NoMemoryText();
        }
        if (SUCCEEDED(hr) && FAILED(hr = FinishPart(part))) reason = NoMemoryText();
        if (SUCCEEDED(hr)) return MeshLoaded;
    } catch (const std::bad_alloc&) {
        reason = NoMemoryText();
    }
    // Every failure path ends here, so the part is left with neither record.
    ReleaseMesh(&part->Mesh);
    ReleaseMesh(&part->EdgeMesh);
    if (why) *why = reason;
    return MeshUnreadable;
}

void ReleasePartMeshes(MOTIONOBJ* part) {
    ReleaseMesh(&part->Mesh);
    ReleaseMesh(&part->EdgeMesh);
    ReleaseMarker(part);
}
