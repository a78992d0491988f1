// Meshes, buffers, textures and the X-file loader on top of the reader.
#include "d3dx_mesh.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "d3d_hooks.h"
#include "mesh_file.h"
#include "platform/os/file_io.h"
#include "platform/os/tr_text.h"
#include "platform/win/paths.h"
#include "texture_decode.h"
#include "xfile/xfile_reader.h"

namespace {

// Holds one reference and gives it up unless taken, so that a failure half
// way (out of memory) leaves nothing alive.
template <class T>
class Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Releases whatever was not taken, which is the cleanup on every early return.
    ~Held() {
        if (p_) p_->Release();
    }
    // For a creator to write its new pointer into. Only ever used on an empty Held.
    T** Out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    // Hands the reference on, so the destructor no longer releases it.
    T* Take() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

private:
    T* p_ = nullptr;
};

// Shared out-of-memory reason, passed through KavTr wherever it is reported.
const char kNoMemory[] = KAV_TR_NOOP("D3dxMesh", "メモリが足りないため読み込めません");

}  // namespace

// ---------------------------------------------------------------- hooks

static DeviceHook gNoDevice;
// Starts at the no-op hook, so CurrentDeviceHook never returns null.
static DeviceHook* gHook = &gNoDevice;

DeviceHook* CurrentDeviceHook() { return gHook; }
DeviceHook* SetDeviceHook(DeviceHook* hook) {
    // Returns the previously installed hook, or null while the no-op hook was in place. Passing
    // that value back to SetDeviceHook restores the earlier state, because null maps to the no-op
    // hook.
    DeviceHook* old = gHook == &gNoDevice ? nullptr : gHook;
    gHook = hook ? hook : &gNoDevice;
    return old;
}

// ---------------------------------------------------------------- counting

static long gLive = 0;
// gLive counts KavUnknown objects built and not yet destroyed, so Live() shows any that were never
// released.
KavUnknown::KavUnknown() { ++gLive; }
KavUnknown::~KavUnknown() { --gLive; }
long KavUnknown::Live() { return gLive; }

// The count is kept in a local, so the return value never reads the object after it is deleted.
DWORD KavUnknown::Release() {
    const DWORD left = --refs_;
    if (left == 0) delete this;
    return left;
}

// ---------------------------------------------------------------- formats

DWORD D3DXGetFVFVertexSize(DWORD fvf) {
    // Accepts only formats with XYZ plus any of NORMAL, DIFFUSE and TEX1. Any other bit, or a
    // missing XYZ, gives 0, which Create treats as an invalid format. For example, XYZ|NORMAL|TEX1
    // = 12+12+8 = 32 bytes.
    if ((fvf & ~DWORD(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1)) || !(fvf & D3DFVF_XYZ))
        return 0;
    DWORD n = 12;
    if (fvf & D3DFVF_NORMAL) n += 12;
    if (fvf & D3DFVF_DIFFUSE) n += 4;
    if (fvf & D3DFVF_TEX1) n += 8;
    return n;
}

// Byte offsets of the elements of a format (-1 = absent).
struct FvfLayout {
    int normal = -1, diffuse = -1, tex = -1;
    // Elements follow the position in a fixed order (normal, diffuse, tex), the same order in
    // which D3DXGetFVFVertexSize adds them up. For example, XYZ|DIFFUSE|TEX1 puts diffuse at 12
    // and tex at 16.
    explicit FvfLayout(DWORD fvf) {
        int at = 12;
        if (fvf & D3DFVF_NORMAL) normal = at, at += 12;
        if (fvf & D3DFVF_DIFFUSE) diffuse = at, at += 4;
        if (fvf & D3DFVF_TEX1) tex = at;
    }
};

// ---------------------------------------------------------------- vertex buffer

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(ID3DXMesh* mesh) : mesh_(mesh) { mesh_->AddRef(); }
// The buffer holds a reference to its mesh, so the mesh outlives every buffer made from it.
IDirect3DVertexBuffer9::~IDirect3DVertexBuffer9() { mesh_->Release(); }

// Gives a window into the mesh's own vertex storage. Size 0 means up to the end. For example, 10
// vertices of 32 bytes make 320 bytes; offset 300 with size 32 fails, because only 20 bytes
// remain.
HRESULT IDirect3DVertexBuffer9::Lock(DWORD offset, DWORD size, void** data, DWORD flags) {
    if (!data) return D3DERR_INVALIDCALL;
    const DWORD total = mesh_->GetNumVertices() * mesh_->GetNumBytesPerVertex();
    // Testing offset against total first keeps total - offset from wrapping below zero.
    if (offset > total || (size && size > total - offset)) return D3DERR_INVALIDCALL;
    void* all;
    // Each successful Lock raises the mesh's lock count, so it must be paired with one Unlock.
    const HRESULT hr = mesh_->LockVertexBuffer(flags, &all);
    if (FAILED(hr)) return hr;
    *data = static_cast<unsigned char*>(all) + offset;
    return S_OK;
}

HRESULT IDirect3DVertexBuffer9::Unlock() { return mesh_->UnlockVertexBuffer(); }

// ---------------------------------------------------------------- mesh

HRESULT ID3DXMesh::Create(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, ID3DXMesh** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    const DWORD stride = D3DXGetFVFVertexSize(fvf);
    if (!stride || numFaces == 0 || numVertices == 0) return D3DERR_INVALIDCALL;
    // Without 32-bit indices, more than 0xFFFF vertices cannot all be addressed. For example,
    // 70000 vertices without D3DXMESH_32BIT are refused.
    if (!(options & D3DXMESH_32BIT) && numVertices > 0xFFFF) return D3DERR_INVALIDCALL;
    // Releases the half-built mesh if any allocation below throws.
    Held<ID3DXMesh> m;
    try {
        *m.Out() = new ID3DXMesh;
        m->fvf_ = fvf;
        m->options_ = options;
        m->stride_ = stride;
        m->numVertices_ = numVertices;
        m->numFaces_ = numFaces;
        m->vertices_.assign(size_t(numVertices) * stride, 0);
        const size_t nIdx = size_t(numFaces) * 3;
        // 16-bit indices are packed two to a DWORD element, rounded up. For example, 5 faces make
        // 15 indices, stored in 8 elements with 2 bytes spare.
        m->indices_.assign((options & D3DXMESH_32BIT) ? nIdx : (nIdx + 1) / 2, 0);
        // All faces start with attribute 0, so the first table has a single range covering every
        // face.
        m->attributes_.assign(numFaces, 0);
        m->RebuildAttributeTable();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    *out = m.Take();
    return S_OK;
}

// Reads corner k of face f in either index width; a 16-bit index is the two bytes at byte offset
// i*2 of the packed storage.
DWORD ID3DXMesh::Index(DWORD f, int k) const {
    const size_t i = size_t(f) * 3 + size_t(k);
    if (options_ & D3DXMESH_32BIT) return indices_[i];
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(indices_.data()) + i * 2, 2);
    return v;
}

// Makes a new buffer object on each call, which the caller releases.
HRESULT ID3DXMesh::GetVertexBuffer(IDirect3DVertexBuffer9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = new IDirect3DVertexBuffer9(this);
    return S_OK;
}

HRESULT ID3DXMesh::LockVertexBuffer(DWORD, void** data) {
    if (!data) return D3DERR_INVALIDCALL;
    // Flags are ignored. The pointer is the mesh's vertex storage itself, so writes land directly,
    // and vertexLocks_ counts the locks still open.
    ++vertexLocks_;
    *data = vertices_.data();
    return S_OK;
}

// An unlock with no open lock is refused. Each successful unlock bumps version_, which counts
// completed edits.
HRESULT ID3DXMesh::UnlockVertexBuffer() {
    if (vertexLocks_ == 0) return D3DERR_INVALIDCALL;
    --vertexLocks_;
    ++version_;
    return S_OK;
}

// Index locks are not counted; the pointer is the index storage itself.
HRESULT ID3DXMesh::LockIndexBuffer(DWORD, void** data) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = indices_.data();
    return S_OK;
}

// New indices change each subset's vertex range, so the table is recomputed.
HRESULT ID3DXMesh::UnlockIndexBuffer() {
    try {
        RebuildAttributeTable();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    ++version_;
    return S_OK;
}

HRESULT ID3DXMesh::LockAttributeBuffer(DWORD, DWORD** data) {
    if (!data) return D3DERR_INVALIDCALL;
    *data = attributes_.data();
    return S_OK;
}

// Regroups the faces by attribute. On failure version_ is not bumped.
HRESULT ID3DXMesh::UnlockAttributeBuffer() {
    try {
        SortFacesByAttribute();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;  // the faces stay as they were, ungrouped
    }
    ++version_;
    return S_OK;
}

// Sorted attributes only need a fresh table. Otherwise a stable sort of face numbers keeps the
// original order within each attribute. For example, attributes [1,0,1,0] give order [1,3,0,2] and
// then attributes [0,0,1,1].
void ID3DXMesh::SortFacesByAttribute() {
    if (std::is_sorted(attributes_.begin(), attributes_.end())) {
        RebuildAttributeTable();
        return;
    }
    std::vector<DWORD> order(numFaces_);
    for (DWORD f = 0; f < numFaces_; ++f) order[f] = f;
    std::stable_sort(order.begin(), order.end(),
                     [&](DWORD a, DWORD b) { return attributes_[a] < attributes_[b]; });
    // The new order is built in temporaries before any member changes, so a failed allocation
    // leaves the mesh as it was.
    std::vector<DWORD> idx(size_t(numFaces_) * 3), attr(numFaces_);
    for (DWORD f = 0; f < numFaces_; ++f) {
        for (int k = 0; k < 3; ++k) idx[size_t(f) * 3 + size_t(k)] = Index(order[f], k);
        attr[f] = attributes_[order[f]];
    }
    // All old indices have been read into idx already, so rewriting indices_ in place below is
    // safe.
    attributes_ = std::move(attr);
    for (size_t i = 0; i < idx.size(); ++i) {
        if (options_ & D3DXMESH_32BIT)
            indices_[i] = idx[i];
        else {
            const uint16_t v = uint16_t(idx[i]);
            std::memcpy(reinterpret_cast<unsigned char*>(indices_.data()) + i * 2, &v, 2);
        }
    }
    RebuildAttributeTable();
}

// Builds one range per run of equal consecutive attributes: attribute, first face, face count,
// lowest vertex, and vertex span. For example, a run whose faces use vertices 2 through 6 gets
// start 2 and count 5. Unsorted attributes can give one attribute several ranges.
void ID3DXMesh::RebuildAttributeTable() {
    table_.clear();
    for (DWORD f = 0; f < numFaces_;) {
        DWORD e = f;
        // lo starts at the maximum and hi at 0, so the first index sets both.
        DWORD lo = UINT32_MAX, hi = 0;
        while (e < numFaces_ && attributes_[e] == attributes_[f]) {
            for (int k = 0; k < 3; ++k) {
                const DWORD v = Index(e, k);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            ++e;
        }
        table_.push_back({attributes_[f], f, e - f, lo, hi - lo + 1});
        f = e;
    }
}

// With a null table only the count is returned. Otherwise the table must have room for as many
// entries as that count.
HRESULT ID3DXMesh::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) const {
    if (!size) return D3DERR_INVALIDCALL;
    if (table) std::copy(table_.begin(), table_.end(), table);
    *size = DWORD(table_.size());
    return S_OK;
}

// Elements present in both formats are copied; elements only the new format has stay zero, as
// Create filled them. For example, XYZ|NORMAL cloned to XYZ|NORMAL|TEX1 gets zero texture
// coordinates.
HRESULT ID3DXMesh::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9*, ID3DXMesh** out) const {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    ID3DXMesh* c;
    // The index size follows the vertex count, whatever the options say.
    if (numVertices_ > 0xFFFF) options |= D3DXMESH_32BIT;
    const HRESULT hr = Create(numFaces_, numVertices_, options, fvf, &c);
    if (FAILED(hr)) return hr;
    const FvfLayout from(fvf_), to(fvf);
    for (DWORD i = 0; i < numVertices_; ++i) {
        const unsigned char* s = &vertices_[size_t(i) * stride_];
        unsigned char* d = &c->vertices_[size_t(i) * c->stride_];
        // Both formats begin with the 12-byte position.
        std::memcpy(d, s, 12);
        if (from.normal >= 0 && to.normal >= 0) std::memcpy(d + to.normal, s + from.normal, 12);
        if (from.diffuse >= 0 && to.diffuse >= 0) std::memcpy(d + to.diffuse, s + from.diffuse, 4);
        if (from.tex >= 0 && to.tex >= 0) std::memcpy(d + to.tex, s + from.tex, 8);
    }
    for (DWORD f = 0; f < numFaces_; ++f)
        for (int k = 0; k < 3; ++k) {
            const size_t i = size_t(f) * 3 + size_t(k);
            const DWORD v = Index(f, k);
            // This is the clone's options after the forced 32-bit above, so the clone's width
            // decides how each index is stored.
            if (options & D3DXMESH_32BIT)
                c->indices_[i] = v;
            else {
                const uint16_t s = uint16_t(v);
                std::memcpy(reinterpret_cast<unsigned char*>(c->indices_.data()) + i * 2, &s, 2);
            }
        }
    // Face order and indices are unchanged, so the attributes and table carry over as they are.
    try {
        c->attributes_ = attributes_;
        c->table_ = table_;
    } catch (const std::bad_alloc&) {
        // The clone is not in a Held here, so it is released by hand.
        c->Release();
        return E_OUTOFMEMORY;
    }
    *out = c;
    return S_OK;
}

// With the no-op hook installed, nothing is drawn and the call still succeeds.
HRESULT ID3DXMesh::DrawSubset(DWORD attribId) {
    CurrentDeviceHook()->DrawSubset(this, attribId);
    return S_OK;
}

// ---------------------------------------------------------------- textures

QImage ToImage(const PixelImage& picture) {
    // Pixels are ARGB values, row by row. A pixel count that differs from width*height gives a
    // null image. For example, a 4x2 picture needs 8 pixels.
    QImage img(picture.width, picture.height, QImage::Format_ARGB32);
    if (img.isNull() || picture.pixels.size() != size_t(picture.width) * size_t(picture.height)) return {};
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            img.setPixel(x, y, picture.pixels[size_t(y * picture.width + x)]);
    return img;
}

HRESULT CreateTextureFromPixels(const PixelImage& picture, IDirect3DTexture9** out) {
    // A null image from ToImage becomes D3DXERR_INVALIDDATA in CreateTextureFromImage.
    return CreateTextureFromImage(ToImage(picture), out);
}

HRESULT CreateTextureFromImage(const QImage& image, IDirect3DTexture9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (image.isNull()) return D3DXERR_INVALIDDATA;
    try {
        // Textures are kept as RGBA8888 whatever the source format; a failed conversion is taken
        // as lack of memory.
        QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        if (rgba.isNull()) return E_OUTOFMEMORY;
        *out = new IDirect3DTexture9(std::move(rgba));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// read must not be null. When the file cannot be read, the image is null and *read tells why;
// decoding failures go to *why instead.
QImage ReadTextureImage(const QString& path, FileReadResult* read, QString* why) {
    if (why) why->clear();
    // Read here, not by the image reader: only a regular file is opened, so a
    // texture name that leads to a FIFO or a device never blocks or runs on.
    FileBytes bytes;
    *read = ReadRegularFile(QStringToLocal(path), kTextureMaxFileBytes, &bytes);
    if (!*read) return {};
    return DecodeTextureImage(bytes.data.get(), bytes.size, QStringToLocal(path), why);
}

QImage DecodeTextureImage(const unsigned char* data, size_t size, const std::string& name, QString* why) {
    if (why) why->clear();
    // DDS and TGA go to their own decoders; every other kind goes to Qt's image reader.
    const texture::Kind kind = texture::KindOf(data, size, name);
    if (kind != texture::Kind::Other) {
        texture::Rgba picture;
        std::string reason;
        const bool ok = kind == texture::Kind::Dds ? texture::DecodeDds(data, size, &picture, &reason)
                                                   : texture::DecodeTga(data, size, &picture, &reason);
        // Turns the decoder's out-of-memory report into bad_alloc, so callers count it as lack of
        // memory rather than bad data.
        if (!ok && texture::IsNoMemory(reason)) throw std::bad_alloc();
        // The decoder's reason is passed on even when decoding succeeded.
        if (why) *why = QString::fromStdString(reason);
        if (!ok) return {};
        // The image takes the decoder's buffer over.
        unsigned char* pixels = picture.pixels.release();
        // The row stride is width*4 bytes. Without alpha, RGBX makes the fourth byte of each pixel
        // ignored.
        QImage image(
            pixels, picture.width, picture.height, qsizetype(picture.width) * 4,
            picture.hasAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888,
            [](void* p) { delete[] static_cast<unsigned char*>(p); }, pixels);
        // A null image never took the buffer over, so it is freed here.
        if (image.isNull()) delete[] pixels;
        return image;
    }
    // Wraps the bytes without copying them; they outlive the reader because both end with this
    // call.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // Bound what a forged header can make the decoder allocate.
    const QSize pixels = reader.size();
    if (pixels.isValid() && qint64(pixels.width()) * pixels.height() > (qint64(1) << 26)) return {};
    return reader.read();
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9*, const char* file, IDirect3DTexture9** out) {
    // The device is ignored, and no folder is given for resolving the name.
    return CreateTextureFromStoredName(file, {}, out);
}

HRESULT CreateTextureFromStoredName(const char* file, const QString& folder, IDirect3DTexture9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // Refuses empty names and names of 255 characters or more; strnlen stops scanning at 255.
    if (!file || !*file || ::strnlen(file, 255) >= 255) return D3DERR_INVALIDCALL;
    try {
        FileReadResult r;
        const QImage image = ReadTextureImage(ResolveStoredPath(file, folder), &r);
        // Only NoMemory maps to E_OUTOFMEMORY; any other read failure counts as invalid data. A
        // decode failure gives a null image, which CreateTextureFromImage turns into
        // D3DXERR_INVALIDDATA.
        if (!r) return r.status == FileReadResult::NoMemory ? E_OUTOFMEMORY : D3DXERR_INVALIDDATA;
        return CreateTextureFromImage(image, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

// ---------------------------------------------------------------- sphere

HRESULT D3DXCreateSphere(IDirect3DDevice9*, float radius, unsigned slices, unsigned stacks, ID3DXMesh** mesh,
                         ID3DXBuffer** adjacency) {
    if (!mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (adjacency) *adjacency = nullptr;
    // !(radius >= 0) also refuses NaN. The limit of 4096 keeps nv, at most 2 + 4096*4095, and nf
    // within a DWORD.
    if (!(radius >= 0) || slices < 2 || stacks < 2 || slices > 4096 || stacks > 4096)
        return D3DERR_INVALIDCALL;
    // The two poles plus stacks-1 rings of slices vertices. For example, 8 slices and 4 stacks
    // give nv = 26 and nf = 48.
    const DWORD nv = 2 + slices * (stacks - 1);
    const DWORD nf = 2 * slices * (stacks - 1);
    Held<ID3DXMesh> held;
    HRESULT hr =
        ID3DXMesh::Create(nf, nv, DWORD(D3DXMESH_MANAGED) | (nv > 0xFFFF ? DWORD(D3DXMESH_32BIT) : 0u),
                          D3DFVF_XYZ | D3DFVF_NORMAL, held.Out());
    if (FAILED(hr)) return hr;
    ID3DXMesh* m = held.get();
    float* v;
    m->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
    // Each vertex is 6 floats: the position scaled by the radius, then the unit direction as its
    // normal.
    auto put = [&](DWORD i, float x, float y, float z) {
        float* p = v + size_t(i) * 6;
        p[0] = x * radius, p[1] = y * radius, p[2] = z * radius;
        p[3] = x, p[4] = y, p[5] = z;
    };
    // Vertex 0 is the pole at +z; the last vertex is the pole at -z.
    put(0, 0, 0, 1);
    for (unsigned st = 1; st < stacks; ++st) {
        // phi runs from 0 at +z to pi at -z. For example, with 4 stacks, ring 1 lies at 45
        // degrees.
        const float phi = D3DX_PI * float(st) / float(stacks);
        for (unsigned sl = 0; sl < slices; ++sl) {
            const float theta = 2.0f * D3DX_PI * float(sl) / float(slices);
            put(1 + (st - 1) * slices + sl, std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta),
                std::cos(phi));
        }
    }
    put(nv - 1, 0, 0, -1);
    m->UnlockVertexBuffer();
    std::vector<DWORD> idx;
    try {
        idx.reserve(size_t(nf) * 3);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // sl % slices wraps the last slice back to the first, closing the seam.
    auto ring = [&](unsigned st, unsigned sl) { return DWORD(1 + (st - 1) * slices + sl % slices); };
    // Front faces are clockwise seen from outside (left-handed axes).
    for (unsigned sl = 0; sl < slices; ++sl) idx.insert(idx.end(), {0, ring(1, sl), ring(1, sl + 1)});
    // Each band between two rings takes two triangles per slice. Together with one triangle per
    // slice in each cap, that is 2*slices*(stacks-1) = nf.
    for (unsigned st = 1; st + 1 < stacks; ++st)
        for (unsigned sl = 0; sl < slices; ++sl) {
            idx.insert(idx.end(), {ring(st, sl), ring(st + 1, sl), ring(st, sl + 1)});
            idx.insert(idx.end(), {ring(st, sl + 1), ring(st + 1, sl), ring(st + 1, sl + 1)});
        }
    for (unsigned sl = 0; sl < slices; ++sl)
        idx.insert(idx.end(), {nv - 1, ring(stacks - 1, sl + 1), ring(stacks - 1, sl)});
    void* ib;
    m->LockIndexBuffer(0, &ib);
    for (size_t i = 0; i < idx.size(); ++i) {
        if (m->GetOptions() & D3DXMESH_32BIT)
            static_cast<uint32_t*>(ib)[i] = idx[i];
        else
            static_cast<uint16_t*>(ib)[i] = uint16_t(idx[i]);
    }
    // Rebuilds the table; every face keeps attribute 0, so the sphere is one subset.
    hr = m->UnlockIndexBuffer();
    if (FAILED(hr)) return hr;
    *mesh = held.Take();
    return S_OK;
}

// ---------------------------------------------------------------- X files

HRESULT BuildMesh(const XMeshData& x, DWORD options, ID3DXBuffer** materials, DWORD* numMaterials,
                  ID3DXMesh** mesh, std::string* why) {
    // Each vertex record is copied stride bytes at a time, so without texture coordinates only
    // position and normal are taken.
    const DWORD fvf = D3DFVF_XYZ | D3DFVF_NORMAL | (x.hasTexCoords ? DWORD(D3DFVF_TEX1) : 0);
    // More than 0xFFFF vertices force 32-bit indices.
    if (x.vertices.size() > 0xFFFF) options |= D3DXMESH_32BIT;
    // These limits keep the DWORD counts, and the face count times 3, from wrapping.
    if (x.vertices.size() >= 0xFFFFFFFFu || x.attributes.size() >= 0xFFFFFFFFu / 3) {
        if (why) *why = KavTr("D3dxMesh", "メッシュが大きすぎます");
        return D3DXERR_INVALIDDATA;
    }
    Held<ID3DXMesh> m;
    HRESULT hr =
        ID3DXMesh::Create(DWORD(x.attributes.size()), DWORD(x.vertices.size()), options, fvf, m.Out());
    if (FAILED(hr)) {
        if (why)
            *why = hr == E_OUTOFMEMORY ? KavTr("D3dxMesh", kNoMemory)
                                       : KavTr("D3dxMesh", "メッシュを作れません");
        return hr;
    }
    unsigned char* vb;
    m->LockVertexBuffer(0, reinterpret_cast<void**>(&vb));
    const DWORD stride = m->GetNumBytesPerVertex();
    for (size_t i = 0; i < x.vertices.size(); ++i) std::memcpy(vb + i * stride, &x.vertices[i], stride);
    m->UnlockVertexBuffer();
    void* ib;
    m->LockIndexBuffer(0, &ib);
    for (size_t i = 0; i < x.indices.size(); ++i) {
        if (options & D3DXMESH_32BIT)
            static_cast<uint32_t*>(ib)[i] = x.indices[i];
        else
            static_cast<uint16_t*>(ib)[i] = uint16_t(x.indices[i]);
    }
    DWORD* ab;
    m->LockAttributeBuffer(0, &ab);
    // Locks hand out the storage itself, so the indices written above are already in place when
    // the attribute unlock sorts the faces.
    std::copy(x.attributes.begin(), x.attributes.end(), ab);
    // Also rebuilds the subset table over the new indices.
    if (FAILED(hr = m->UnlockAttributeBuffer()) || FAILED(hr = m->UnlockIndexBuffer())) {
        if (why) *why = KavTr("D3dxMesh", kNoMemory);
        return hr;
    }

    Held<ID3DXBuffer> buf;
    if (materials) {
        // Each texture name once, however many materials share it.
        std::vector<size_t> at(x.textures.size(), SIZE_MAX);
        const size_t head = x.materials.size() * sizeof(D3DXMATERIAL);
        size_t names = 0;
        for (const XMaterialData& d : x.materials)
            if (d.texture != kXNoTexture && at[d.texture] == SIZE_MAX) {
                at[d.texture] = head + names;
                names += x.textures[d.texture].size() + 1;
            }
        *buf.Out() = new ID3DXBuffer(head + names);
        auto* base = static_cast<char*>(buf->GetBufferPointer());
        auto* mats = reinterpret_cast<D3DXMATERIAL*>(base);
        for (size_t i = 0; i < x.materials.size(); ++i) {
            // The name pointers lie inside the buffer, so they stay valid as long as the buffer
            // does.
            mats[i].MatD3D = x.materials[i].material;
            mats[i].pTextureFilename = nullptr;
            const uint32_t t = x.materials[i].texture;
            if (t == kXNoTexture) continue;
            mats[i].pTextureFilename = base + at[t];
            // Materials sharing a texture rewrite the same bytes at the same offset.
            std::memcpy(base + at[t], x.textures[t].c_str(), x.textures[t].size() + 1);
        }
    }
    // Results are handed out only after every step has succeeded.
    if (materials) *materials = buf.Take();
    if (numMaterials) *numMaterials = DWORD(x.materials.size());
    *mesh = m.Take();
    return S_OK;
}

namespace {

// Reads the mesh data with `read` (false: *reason said why, *noMemory whether
// for lack of memory) and builds the mesh from it, telling *facts.
template <class Read>
HRESULT ReadAndBuildMesh(Read read, DWORD options, ID3DXBuffer** materials, DWORD* numMaterials,
                         ID3DXMesh** mesh, std::string* why, XLoadFacts* facts) {
    try {
        XMeshData x;
        std::string reason;
        bool noMemory = false;
        // Only the file reader sets noMemory; the memory reader ignores the flag, so its failures
        // count as invalid data.
        if (!read(&x, &reason, &noMemory)) {
            if (why) *why = reason;
            return noMemory ? E_OUTOFMEMORY : D3DXERR_INVALIDDATA;
        }
        const HRESULT hr = BuildMesh(x, options, materials, numMaterials, mesh, why);
        // Facts are reported only for a mesh that was built.
        if (SUCCEEDED(hr) && facts) {
            facts->format = x.format;
            facts->floatBits = x.floatBits;
            facts->normalsComputed = x.normalsComputed;
            facts->hasTexCoords = x.hasTexCoords;
        }
        return hr;
    } catch (const std::bad_alloc&) {
        // BuildMesh hands its results out only at the end, so nothing is out yet.
        if (why) *why = KavTr("D3dxMesh", kNoMemory);
        return E_OUTOFMEMORY;
    }
}

}  // namespace

HRESULT LoadMeshFromXMemory(const unsigned char* data, size_t size, DWORD options, ID3DXBuffer** materials,
                            DWORD* numMaterials, ID3DXMesh** mesh, std::string* why, XLoadFacts* facts) {
    // Clearing the outputs first leaves *materials and *mesh null on every failure path.
    if (materials) *materials = nullptr;
    if (mesh) *mesh = nullptr;
    if (!mesh) return D3DERR_INVALIDCALL;
    auto read = [&](XMeshData* x, std::string* reason, bool*) { return ReadXFile(data, size, x, reason); };
    return ReadAndBuildMesh(read, options, materials, numMaterials, mesh, why, facts);
}

HRESULT LoadMeshFromFile(const char* filename, DWORD options, ID3DXBuffer** materials, DWORD* numMaterials,
                         ID3DXMesh** mesh, std::string* why, XLoadFacts* facts,
                         const std::string& textureBase) {
    if (materials) *materials = nullptr;
    if (mesh) *mesh = nullptr;
    if (!filename || !mesh) return D3DERR_INVALIDCALL;
    auto read = [&](XMeshData* x, std::string* reason, bool* noMemory) {
        return ReadMeshFile(filename, x, reason, noMemory, textureBase);
    };
    return ReadAndBuildMesh(read, options, materials, numMaterials, mesh, why, facts);
}

// Adjacency and effects are never produced and are always null; the device is ignored, and the
// texture base is left empty.
HRESULT D3DXLoadMeshFromXA(const char* filename, DWORD options, IDirect3DDevice9*, ID3DXBuffer** adjacency,
                           ID3DXBuffer** materials, ID3DXBuffer** effects, DWORD* numMaterials,
                           ID3DXMesh** mesh, std::string* why) {
    if (adjacency) *adjacency = nullptr;
    if (effects) *effects = nullptr;
    return LoadMeshFromFile(filename, options, materials, numMaterials, mesh, why, nullptr);
}
