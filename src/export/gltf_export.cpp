// glTF 2.0 export (see gltf_export.h).
#include "gltf_export.h"

#include <QCoreApplication>
#include <tiny_gltf.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d/d3dx_mesh.h"
#include "platform/d3d/mesh_file.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "platform/win/sjis.h"
#include "xfile/xfile_reader.h"

#ifndef KAV_VERSION
#define KAV_VERSION "?"
#endif

namespace {

// True when slot n of the part holds no stored pose, that is an identity rotation and a zero
// offset. LastStoredSlot and the animated test in ExportGltf both rely on it, so a slot posed
// exactly at rest counts as empty.
bool IsRest(const MOTIONOBJ* p, int n) {
    return D3DXMatrixIsIdentity(&p->mSlotRot[n]) && p->vSlotOffset[n] == D3DXVECTOR3(0, 0, 0);
}

// Copies the UTF-8 bytes with their explicit length, because tinygltf takes names and URIs as
// std::string.
std::string Utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// NaN and infinities become zero, so no non-finite number reaches the file's JSON or buffer from a
// position, normal or coordinate.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// ---- the handedness change -------------------------------------------------

D3DXVECTOR3 Mirror(const D3DXVECTOR3& v) { return D3DXVECTOR3(v.x, v.y, -v.z); }
// The vector overload flips z. A reflection also reverses the sense of rotations: a turn about
// axis (x, y, z) becomes a turn by the same angle about (-x, -y, z). That is why x and y change
// sign here while z and w stay.
D3DXQUATERNION Mirror(const D3DXQUATERNION& q) { return D3DXQUATERNION(-q.x, -q.y, q.z, q.w); }

// A key's rotation as glTF takes it: finite and of unit length (a slot matrix
// that is no rotation gives neither). Unit quaternions are kept bit for bit.
D3DXQUATERNION KeyRotation(const D3DXQUATERNION& q) {
    // The squared length is taken in double, so extreme float components neither overflow nor lose
    // precision before the tests below.
    const double len2 = double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w;
    // A zero, NaN or infinite quaternion has no direction to keep, so the key becomes the identity
    // rotation.
    if (!std::isfinite(len2) || len2 < 1e-12) return D3DXQUATERNION(0, 0, 0, 1);
    // A length within 2e-6 of 1 counts as unit, so well-formed poses pass through untouched.
    // Anything further off is rescaled; for example, (0, 0, 0, 2) has len2 = 4 and s = 0.5, giving
    // (0, 0, 0, 1).
    if (std::fabs(len2 - 1.0) <= 2e-6) return q;
    const double s = 1.0 / std::sqrt(len2);
    return D3DXQUATERNION(float(q.x * s), float(q.y * s), float(q.z * s), float(q.w * s));
}

// ---- the buffer ------------------------------------------------------------

enum : int { kArrayBuffer = 34962, kElementArrayBuffer = 34963 };

// Builds the tinygltf model with all binary data in a single buffer, buffer 0, which the
// constructor creates. Every view made by View refers to that buffer, and every accessor refers to
// one of those views.
class Builder {
public:
    tinygltf::Model m;

    Builder() { m.buffers.emplace_back(); }
    // The single buffer's bytes. For .glb they become the binary chunk; for .gltf WriteModel sends
    // them to the .bin file.
    std::vector<unsigned char>& Bytes() { return m.buffers[0].data; }

    // Appends `bytes` as a buffer view, 4-byte aligned.
    int View(const void* data, size_t bytes, int target) {
        std::vector<unsigned char>& b = Bytes();
        while (b.size() % 4) b.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = b.size();
        v.byteLength = bytes;
        // A target of 0 leaves the view without a target; images and animation data are passed
        // that way.
        v.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        b.insert(b.end(), p, p + bytes);
        m.bufferViews.push_back(v);
        // The returned index is the view's position in bufferViews; Accessor takes it as `view`.
        return int(m.bufferViews.size() - 1);
    }

    // An accessor is a typed window into a view: `offset` is in bytes from the view's start, and
    // `count` is in elements, not bytes.
    int Accessor(int view, size_t offset, int component, int type, size_t count) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.byteOffset = offset;
        a.componentType = component;
        a.type = type;
        a.count = count;
        m.accessors.push_back(a);
        return int(m.accessors.size() - 1);
    }

    // Floats, `width` a row, with their per-column bounds when `bounds`.
    int Floats(const std::vector<float>& v, int width, int type, int target, bool bounds) {
        const int view = View(v.data(), v.size() * sizeof(float), target);
        // The element count is floats divided by width. For example, 12 floats of width 3 make 4
        // VEC3 elements; a trailing partial row would be dropped.
        const int a = Accessor(view, 0, TINYGLTF_COMPONENT_TYPE_FLOAT, type, v.size() / size_t(width));
        // glTF requires min and max on POSITION accessors and on animation input times, so callers
        // ask for bounds there. They are kept per column: rows (1, 2, 3) and (4, 0, 5) give min
        // (1, 0, 3) and max (4, 2, 5).
        if (bounds && !v.empty()) {
            std::vector<double> lo(size_t(width), HUGE_VAL), hi(size_t(width), -HUGE_VAL);
            for (size_t i = 0; i < v.size(); ++i) {
                const size_t c = i % size_t(width);
                lo[c] = std::min(lo[c], double(v[i]));
                hi[c] = std::max(hi[c], double(v[i]));
            }
            m.accessors[size_t(a)].minValues = lo;
            m.accessors[size_t(a)].maxValues = hi;
        }
        return a;
    }
};

// ---- meshes and textures -----------------------------------------------------

struct Exporter {
    // The options and the result are held by reference, so both must outlive the Exporter; the
    // result is filled in place.
    const GltfExportOptions& o;
    GltfExportResult& r;
    Builder b;
    bool binary = true;
    // Every warning is also collected here. Under the strict option, ExportGltf refuses to write
    // anything if this list is not empty.
    QStringList trouble;                 // what --strict refuses
    // A mesh file that exists but cannot be read is stored as -1, so its warning appears once. A
    // file that is not found is never entered here.
    std::map<QString, int> meshOfFile;   // canonical path -> mesh (-1: none)
    // Keyed by canonical path when the file exists, so one image reached by several names is
    // converted and embedded only once.
    std::map<QString, int> imageOfFile;  // canonical path -> image (-1: unreadable)
    // Each found-elsewhere line is reported only once, however many parts name the same file.
    std::set<QString> toldFound;         // lines of r.foundByTrailingPart and r.foundBesideFile
    // PNG bytes kept in image order, so WriteModel can write image i as its own file for .gltf
    // output, where images have no buffer view.
    std::vector<QByteArray> pngs;        // image i's bytes, for the .gltf files
    // The one sampler shared by every texture. It is created by the first Texture call and is -1
    // until then.
    int sampler = -1;
    QString folder;  // the folder of the .mod whose meshes are looked up now
    // Where the stored names of meshes and textures lead from (absolute):
    // empty for the open document, its start directory; a stage's dancer's
    // own folder, so that same-named files elsewhere are not taken for its own.
    QString base;

    // The mesh folder starts as the options' .mod folder. ExportStageGltf resets both `folder` and
    // `base` per dancer.
    Exporter(const GltfExportOptions& options, GltfExportResult& result)
        : o(options), r(result), folder(options.modFolder) {}

    // Every warning goes both to the user-visible result and to the strict-mode list.
    void Warn(const QString& text) {
        r.warnings << text;
        trouble << text;
    }

    // The texture as a PNG image of the file, read once per file.
    int Image(std::string_view sjisName) {
        const std::string name(sjisName);
        const QString path = ResolveStoredPath(name.c_str(), base);
        const QString shown = SjisToQString(sjisName);
        const QFileInfo info(path);
        // The key is the canonical path when the file exists, otherwise the resolved path. A
        // missing file is therefore cached too and warned about only once.
        const QString key = info.exists() ? info.canonicalFilePath() : path;
        if (auto it = imageOfFile.find(key); it != imageOfFile.end()) return it->second;
        // The slot is claimed as -1 before any work, so every early return below leaves the
        // failure cached. A second material naming the same file then gets -1 without a second
        // warning.
        int& slot = imageOfFile[key];
        slot = -1;
        if (!info.exists()) {
            Warn(QCoreApplication::translate("GltfExport",
                                             "テクスチャ %1 が見つかりません。テクスチャなしで書き出します。")
                     .arg(shown));
            return -1;
        }
        FileReadResult read;
        QString why;
        // File errors come back in `read` and decoding errors in `why`; the two checks below tell
        // them apart.
        const QImage image = ReadTextureImage(path, &read, &why);
        if (!read) {
            Warn(QCoreApplication::translate("GltfExport", "テクスチャ %1 を読めません（%2）。")
                     .arg(shown, QString::fromUtf8(FileReadErrorText(read))));
            return -1;
        }
        if (image.isNull()) {
            Warn(why.isEmpty()
                     ? QCoreApplication::translate("GltfExport", "テクスチャ %1 は画像として読めません。")
                           .arg(shown)
                     : QCoreApplication::translate("GltfExport",
                                                   "テクスチャ %1 は画像として読めません（%2）。")
                           .arg(shown, why));
            return -1;
        }
        QByteArray png;
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "png");
        writer.setCompression(1);  // fast: the file is for interchange, not for the web
        // Images without alpha are converted to 8-bit RGB before encoding. A failed encode is
        // thrown as bad_alloc, which both export entry points catch and report as lack of memory.
        if (!writer.write(image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB888)))
            throw std::bad_alloc();
        tinygltf::Image gi;
        // The image is named after the texture file without its extensions; for example,
        // "skin.tex.bmp" gives "skin".
        gi.name = Utf8(QFileInfo(shown).completeBaseName());
        gi.mimeType = "image/png";
        // For .glb the PNG is stored in the buffer. For .gltf, WriteModel gives the image a URI
        // and writes these bytes from `pngs`.
        if (binary) gi.bufferView = b.View(png.constData(), size_t(png.size()), 0);
        b.m.images.push_back(gi);
        pngs.push_back(png);
        slot = int(b.m.images.size() - 1);
        return slot;
    }

    int Texture(int image) {
        // The sampler uses linear magnification and trilinear minification, and it is added to the
        // model only once some texture exists.
        if (sampler < 0) {
            tinygltf::Sampler s;
            s.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
            s.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
            b.m.samplers.push_back(s);
            sampler = int(b.m.samplers.size() - 1);
        }
        // A linear search means one texture per image, so materials that show the same image share
        // a texture entry.
        for (size_t i = 0; i < b.m.textures.size(); ++i)
            if (b.m.textures[i].source == image) return int(i);
        tinygltf::Texture t;
        t.sampler = sampler;
        t.source = image;
        b.m.textures.push_back(t);
        return int(b.m.textures.size() - 1);
    }

    // Maps a Direct3D subset material to metallic-roughness form: diffuse becomes the base colour,
    // with metallic 0 and roughness 1. A new material is added for each primitive, even when two
    // subsets look alike.
    int Material(const XMeshData& x, size_t subset, const QString& meshName) {
        const D3DMATERIAL9& d = x.materials[subset].material;
        // Clamps a channel to [0, 1] and turns NaN or infinity into 0; glTF factors must lie in
        // that range.
        auto unit = [](float v) { return std::isfinite(v) ? double(std::clamp(v, 0.0f, 1.0f)) : 0.0; };
        tinygltf::Material mat;
        // The material name is the mesh name plus the subset number, for example "body.x #2".
        mat.name = Utf8(QStringLiteral("%1 #%2").arg(meshName).arg(subset));
        mat.pbrMetallicRoughness.baseColorFactor = {unit(d.Diffuse.r), unit(d.Diffuse.g), unit(d.Diffuse.b),
                                                    unit(d.Diffuse.a)};
        mat.pbrMetallicRoughness.metallicFactor = 0.0;
        mat.pbrMetallicRoughness.roughnessFactor = 1.0;
        // Diffuse alpha below 1 switches the material to blending; otherwise it keeps glTF's
        // default opaque mode.
        if (unit(d.Diffuse.a) < 1.0) mat.alphaMode = "BLEND";
        // The emissive factor is written only when some channel is positive; otherwise it stays at
        // glTF's default of black.
        if (d.Emissive.r > 0 || d.Emissive.g > 0 || d.Emissive.b > 0)
            mat.emissiveFactor = {unit(d.Emissive.r), unit(d.Emissive.g), unit(d.Emissive.b)};
        const std::string_view tex = x.TextureOf(subset);
        // A texture needs coordinates to show. A subset naming a texture on a mesh without UVs
        // gets only its colour.
        if (!tex.empty() && x.hasTexCoords) {
            const int image = Image(tex);
            // An unreadable image leaves the material untextured; Image has already warned about
            // it.
            if (image >= 0) mat.pbrMetallicRoughness.baseColorTexture.index = Texture(image);
        }
        b.m.materials.push_back(mat);
        return int(b.m.materials.size() - 1);
    }

    // Converts one read mesh into a glTF mesh with one shared set of vertex arrays and one
    // primitive per subset run. The return value is the mesh index, or -1 when there is nothing to
    // draw.
    int Mesh(const XMeshData& x, const QString& meshName) {
        const size_t nv = x.vertices.size();
        const size_t nt = x.indices.size() / 3;
        // A mesh with no vertices or no whole triangle yields no glTF mesh, and its node is
        // written without one.
        if (nv == 0 || nt == 0) return -1;
        std::vector<float> pos, nor, uv;
        pos.reserve(nv * 3);
        nor.reserve(nv * 3);
        if (x.hasTexCoords) uv.reserve(nv * 2);
        for (const XVertex& v : x.vertices) {
            // Non-finite components are zeroed first, and then z is flipped for the handedness
            // change.
            const D3DXVECTOR3 p = Mirror(D3DXVECTOR3(Finite(v.pos[0]), Finite(v.pos[1]), Finite(v.pos[2])));
            pos.insert(pos.end(), {p.x, p.y, p.z});
            // glTF wants unit normals; a degenerate face's zero normal gets one.
            D3DXVECTOR3 n =
                Mirror(D3DXVECTOR3(Finite(v.normal[0]), Finite(v.normal[1]), Finite(v.normal[2])));
            // The length is taken in double, so tiny normals still normalise instead of
            // underflowing.
            const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
            if (len > 1e-20)
                n = D3DXVECTOR3(float(n.x / len), float(n.y / len), float(n.z / len));
            else
                n = D3DXVECTOR3(0, 1, 0);
            nor.insert(nor.end(), {n.x, n.y, n.z});
            // UVs are copied unchanged. The UV accessor is built later, and only if some primitive
            // is textured.
            if (x.hasTexCoords) uv.insert(uv.end(), {Finite(v.uv[0]), Finite(v.uv[1])});
        }
        tinygltf::Mesh mesh;
        mesh.name = Utf8(meshName);
        // Positions carry bounds because glTF requires them on POSITION; normals do not need them.
        const int aPos = b.Floats(pos, 3, TINYGLTF_TYPE_VEC3, kArrayBuffer, true);
        const int aNor = b.Floats(nor, 3, TINYGLTF_TYPE_VEC3, kArrayBuffer, false);
        int aUv = -1;  // only for primitives that show a texture

        // Corners reversed: the mirror turns every triangle over.
        std::vector<uint32_t> idx;
        idx.reserve(nt * 3);
        for (size_t t = 0; t < nt; ++t)
            idx.insert(idx.end(), {x.indices[3 * t], x.indices[3 * t + 2], x.indices[3 * t + 1]});
        // 0xFFFF restarts primitives in 16-bit indices, so it cannot be a vertex.
        const bool small = nv < 0xFFFF;
        int view;
        // Meshes with fewer than 0xFFFF vertices use 16-bit indices. For example, 70000 vertices
        // take the 32-bit branch.
        if (small) {
            std::vector<uint16_t> s(idx.begin(), idx.end());
            view = b.View(s.data(), s.size() * 2, kElementArrayBuffer);
        } else {
            view = b.View(idx.data(), idx.size() * 4, kElementArrayBuffer);
        }
        // Triangles are grouped by subset in ascending order: one primitive each.
        for (size_t t = 0; t < nt;) {
            // Each run of equal subset ids becomes one primitive. For example, attributes 0, 0, 1,
            // 1, 1 give 2 triangles at byte 0 and 3 triangles at 2 × 3 × 2 = 12 bytes into the
            // 16-bit view.
            const uint32_t s = x.attributes[t];
            size_t e = t;
            while (e < nt && x.attributes[e] == s) ++e;
            tinygltf::Primitive prim;
            prim.mode = TINYGLTF_MODE_TRIANGLES;
            prim.attributes["POSITION"] = aPos;
            prim.attributes["NORMAL"] = aNor;
            // All primitives share one index view. Each takes its own accessor at the run's byte
            // offset, counting the run's triangles × 3 indices.
            prim.indices = b.Accessor(
                view, t * 3 * (small ? 2 : 4),
                small ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT : TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                TINYGLTF_TYPE_SCALAR, (e - t) * 3);
            // A subset id beyond the material list leaves the primitive without a material, which
            // readers draw with the glTF default.
            if (s < x.materials.size()) prim.material = Material(x, s, meshName);
            if (prim.material >= 0 &&
                b.m.materials[size_t(prim.material)].pbrMetallicRoughness.baseColorTexture.index >= 0) {
                // The UV accessor is built on the first textured primitive and shared by the rest;
                // untextured meshes carry no UVs.
                if (aUv < 0) aUv = b.Floats(uv, 2, TINYGLTF_TYPE_VEC2, kArrayBuffer, false);
                prim.attributes["TEXCOORD_0"] = aUv;
            }
            mesh.primitives.push_back(prim);
            // Jumps to the first triangle of the next subset run.
            t = e;
        }
        b.m.meshes.push_back(mesh);
        return int(b.m.meshes.size() - 1);
    }

    // The part's mesh, read once per file; -1 when it has none to export.
    int PartMesh(const MOTIONOBJ* part) {
        // A part that names no mesh file has no mesh, and nothing is warned.
        if (!part->XName[0]) return -1;
        const QString shown = SjisToQString(part->XName);
        const QString partName = SjisToQString(part->Name);
        // The lookup may find the file by its trailing path part or beside the document instead of
        // at the stored path. Those findings are reported so the user can see which file was used.
        const StoredPathLookup lookup = LookUpStoredPath(part->XName, folder, base);
        const QString& path = lookup.path;
        const QFileInfo info(path);
        if (lookup.byTrailingPart || lookup.besideFile) {
            const QString line = FoundByTrailingPartLine(part->XName, path);
            // insert() returns true only the first time a line is seen, so each finding is listed
            // once.
            if (toldFound.insert(line).second)
                (lookup.besideFile ? r.foundBesideFile : r.foundByTrailingPart).push_back(line);
        }
        // A missing file is not cached, so each part that names it warns again under its own part
        // name.
        if (!info.exists()) {
            Warn(QCoreApplication::translate(
                     "GltfExport", "メッシュ %1 が見つかりません。パーツ「%2」はメッシュなしで書き出します。")
                     .arg(shown, partName));
            return -1;
        }
        // After the lookup, different spellings of the same file share one cache entry and one
        // glTF mesh.
        const QString key = info.canonicalFilePath();
        if (auto it = meshOfFile.find(key); it != meshOfFile.end()) return it->second;
        int& slot = meshOfFile[key];
        // The slot is claimed as -1 first, so a read failure is remembered and warned about only
        // once.
        slot = -1;
        XMeshData x;
        std::string why;
        // Both paths are passed in the local 8-bit encoding that the file reader expects.
        if (ReadMeshFile(QStringToLocal(path), &x, &why, nullptr, QStringToLocal(base))) {
            slot = Mesh(x, shown);
            return slot;
        }
        Warn(QCoreApplication::translate(
                 "GltfExport", "メッシュ %1 を読めません（%2）。パーツ「%3」はメッシュなしで書き出します。")
                 .arg(shown, QString::fromUtf8(why.data(), qsizetype(why.size())), partName));
        return -1;
    }
};

// ---- timing ------------------------------------------------------------------

// Steps of each segment (from, n] for n in (from, to]; false with r.error set.
bool Timing(const _MOTIONDATA& doc, const GltfExportOptions& o, int from, int to, std::vector<int64_t>* steps,
            GltfExportResult& r) {
    // Running total of steps so far; it shrinks the cap passed for each later segment.
    int64_t total = 0;
    for (int n = from + 1; n <= to; ++n) {
        // With a common speed set, every segment uses it instead of the document's per-slot
        // speeds.
        const float speed = o.commonSpeed ? o.speed : doc.Speed[n];
        // The cap is the budget left, so the sum never exceeds kExportMaxSteps. For example, if
        // earlier segments used all but 3 steps, a segment needing 4 returns -1.
        const int64_t k = PlaybackSteps(speed, kExportMaxSteps - total);
        // -1 has two causes: a speed that is not positive, including NaN, or an exhausted budget.
        // The message names whichever applies.
        if (k < 0) {
            if (!(speed > 0.0f))
                r.error = QCoreApplication::translate(
                              "GltfExport",
                              "スロット %1 の速度が %2 なので、再生はスロット %3 から先へ進みません。"
                              "範囲をスロット %3 までにするか、速度を変えてください。")
                              .arg(n)
                              .arg(double(speed))
                              .arg(n - 1);
            else
                r.error = QCoreApplication::translate(
                              "GltfExport", "アニメーションが長すぎます（上限は %1 ステップ、約 %2 時間）。")
                              .arg(kExportMaxSteps)
                              .arg(kExportMaxSteps * kExportStepSeconds / 3600.0, 0, 'f', 1);
            return false;
        }
        steps->push_back(k);
        total += k;
    }
    // The total number of steps becomes the animation's length in steps.
    r.steps = total;
    return true;
}

// Converts a step number to seconds in double first, so large step numbers round only once, on the
// final cast to float.
float KeyTime(int64_t step) { return float(double(step) * kExportStepSeconds); }

// Appends q to `out`, on the same side of the sphere as the key before it, so
// that every reader's slerp takes the short way the editor takes.
void PushRotation(std::vector<float>* out, D3DXQUATERNION q) {
    // The key is first made a finite unit quaternion, then mirrored for the handedness change.
    q = Mirror(KeyRotation(q));
    const size_t n = out->size();
    // From the second key on, a negative dot product with the previous key means the short way
    // lies the other side. q and -q are the same rotation, so q is negated; for example, (0, 0, 0,
    // -1) after (0, 0, 0, 1) is stored as (0, 0, 0, 1).
    if (n >= 4) {
        const float* p = out->data() + n - 4;
        if (p[0] * q.x + p[1] * q.y + p[2] * q.z + p[3] * q.w < 0) q = D3DXQUATERNION(-q.x, -q.y, -q.z, -q.w);
    }
    out->insert(out->end(), {q.x, q.y, q.z, q.w});
}

void PushTranslation(std::vector<float>* out, const D3DXVECTOR3& v) {
    // Non-finite components become zero before the z flip, as for mesh positions.
    const D3DXVECTOR3 m = Mirror(D3DXVECTOR3(Finite(v.x), Finite(v.y), Finite(v.z)));
    out->insert(out->end(), {m.x, m.y, m.z});
}

// The curve of segment n; linear when the options name none.
TimingCurve CurveOf(const GltfExportOptions& o, int n) { return o.curves ? o.curves[n] : TimingCurve{}; }

// Whether segment n gets a key at every step.
bool StepKeys(const GltfExportOptions& o, int n) { return o.bake || !CurveOf(o, n).IsLinear(); }

// Whether step j of the k steps of segment n gets a key. Between the first
// and the next-to-last step a linear segment's weight grows evenly, so a
// reader's slerp and lerp between those two keys are the playback's steps.
bool KeyAtStep(const GltfExportOptions& o, int n, int64_t j, int64_t k) {
    // Baked or curved segments get a key at every step, so readers' linear interpolation never has
    // to stand in for a curve.
    if (StepKeys(o, n)) return true;
    // Otherwise only the slot itself gets a key, plus the first and next-to-last steps when
    // exactness is asked for. For example, k = 5 gives keys at j = 1, 4 and 5.
    return j == k || (o.everyStepExact && (j == 1 || j == k - 1));
}

// Keys of segment n with k steps.
int64_t SegmentKeys(const GltfExportOptions& o, int n, int64_t k) {
    // The count must equal what KeyAtStep selects. Under exactness, k = 1 gives 1 key (j = 1 is
    // also the last), k = 2 gives 2, and any k ≥ 3 gives 3.
    if (StepKeys(o, n)) return k;
    return o.everyStepExact ? std::min<int64_t>(k, 3) : 1;
}

// Keys of one part: the slots, or every step of the playback between them,
// computed with the playback's own operations in its own order (the weight of
// slerp and lerp is the segment's curve at the step's fraction, as in Anime).
void PartKeys(const MOTIONOBJ* p, int from, int to, const std::vector<int64_t>& steps,
              const GltfExportOptions& o, const _MOTIONDATA& doc, std::vector<float>* rot,
              std::vector<float>* pos) {
    // The first key is slot `from`'s own pose at time 0. ExportGltf's times also start with 0, so
    // the keys and times stay aligned.
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, &p->mSlotRot[from]);
    PushRotation(rot, q);
    PushTranslation(pos, p->vSlotOffset[from]);
    for (int n = from + 1; n <= to; ++n) {
        // A linear segment, neither baked nor exact, gets one key: the stored pose of slot n.
        // Readers' slerp and lerp then play the in-between steps.
        if (!StepKeys(o, n) && !o.everyStepExact) {
            D3DXQuaternionRotationMatrix(&q, &p->mSlotRot[n]);
            PushRotation(rot, q);
            PushTranslation(pos, p->vSlotOffset[n]);
            continue;
        }
        D3DXQUATERNION qs, qe;
        // The segment runs from the previous slot's rotation to this one's, converted once outside
        // the step loop.
        D3DXQuaternionRotationMatrix(&qs, &p->mSlotRot[n - 1]);
        D3DXQuaternionRotationMatrix(&qe, &p->mSlotRot[n]);
        const float speed = o.commonSpeed ? o.speed : doc.Speed[n];
        const TimingCurve curve = CurveOf(o, n);
        // The frame grows in float by the same additions PlaybackSteps makes, so j = k is the step
        // where it first reaches 1.
        float frame = 0.0f;
        // Segment n's step count sits at index n - from - 1, the order in which Timing pushed it.
        const int64_t k = steps[size_t(n - from - 1)];
        for (int64_t j = 1; j <= k; ++j) {
            frame += speed;
            // Steps without a key still advance the frame, so later keys get the weights the
            // playback would have.
            if (!KeyAtStep(o, n, j, k)) continue;
            D3DXVECTOR3 v = p->vSlotOffset[n];
            q = qe;
            // Playing a range once ends on its last slot's own pose, even
            // where the last step would overshoot it.
            if (!(o.everyStepExact && n == to && j == k)) {
                // The weight is the segment's curve at the current frame. Slerp and lerp then run
                // between the two slots, as in the playback.
                const float w = CurveWeight(curve, frame);
                D3DXQuaternionSlerp(&q, &qs, &qe, w);
                D3DXVec3Lerp(&v, &p->vSlotOffset[n - 1], &p->vSlotOffset[n], w);
            }
            PushRotation(rot, q);
            PushTranslation(pos, v);
        }
    }
}

// ---- writing -------------------------------------------------------------------

bool WriteOut(const QString& path, const std::string& bytes, GltfExportResult& r) {
    std::string why;
    // The target is written atomically, so a failed write leaves any earlier file at that path as
    // it was.
    if (WriteFileAtomically(QStringToLocal(path), bytes, &why)) return true;
    r.error = QCoreApplication::translate("GltfExport", "%1 に書き出せませんでした。%2")
                  .arg(path, QString::fromUtf8(why));
    return false;
}

std::string Bytes(const QByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

bool ReadBack(const QString& path, std::string* out) {
    FileBytes bytes;
    // Files larger than 4 GiB are refused.
    if (!ReadRegularFile(QStringToLocal(path), uint64_t(4) << 30, &bytes)) return false;
    out->assign(reinterpret_cast<const char*>(bytes.data.get()), bytes.size);
    return true;
}

// Writes the model: one .glb, or the .gltf with its .bin and PNG files beside
// it; false with ex.r.error set.
bool WriteModel(Exporter& ex, const QString& outPath) {
    GltfExportResult& r = ex.r;
    tinygltf::Model& m = ex.b.m;
    tinygltf::TinyGLTF writer;
    // The image-writing callback is cleared. PNG bytes already sit in the buffer (.glb) or are
    // written from ex.pngs (.gltf).
    writer.SetImageWriter(nullptr, nullptr);
    const QFileInfo target(outPath);
    if (ex.binary) {
        std::ostringstream out;
        // For .glb, tinygltf writes the whole binary file into memory, which is then written
        // atomically in one piece.
        if (!writer.WriteGltfSceneToStream(&m, out, false, true)) {
            r.error = QCoreApplication::translate("GltfExport", "glTF を組み立てられませんでした。");
            return false;
        }
        const std::string bytes = out.str();
        if (!WriteOut(outPath, bytes, r)) return false;
    } else {
        const QString stem = target.completeBaseName();
        const QString dir = target.absolutePath();
        // File names become percent-encoded URIs, so spaces and non-ASCII names survive; for
        // example, "my dance.bin" becomes "my%20dance.bin".
        auto uri = [](const QString& name) {
            return Utf8(QString::fromLatin1(QUrl::toPercentEncoding(name)));
        };
        m.buffers[0].uri = uri(stem + QStringLiteral(".bin"));
        std::vector<QString> imageNames;
        for (size_t i = 0; i < m.images.size(); ++i) {
            // Images are named after the output stem and their index, for example "dance_0.png",
            // "dance_1.png".
            imageNames.push_back(QStringLiteral("%1_%2.png").arg(stem).arg(i));
            m.images[i].uri = uri(imageNames.back());
        }
        // tinygltf writes into a temporary folder that is removed when `temp` goes out of scope.
        // The real files are then written atomically from what it produced.
        QTemporaryDir temp;
        if (!temp.isValid()) {
            r.error = QCoreApplication::translate("GltfExport", "一時フォルダを作れませんでした。%1")
                          .arg(temp.errorString());
            return false;
        }
        const QString json = temp.filePath(QStringLiteral("out.gltf"));
        // The JSON goes to out.gltf and the buffer to the file named by buffer 0's URI inside the
        // temporary folder.
        if (!writer.WriteGltfSceneToFile(&m, QStringToLocal(json), false, false, true, false)) {
            r.error = QCoreApplication::translate("GltfExport", "一時フォルダに glTF を書けませんでした。");
            return false;
        }
        std::string text, bin;
        // Both outputs are read back whole, so they can go through the same atomic write as the
        // PNGs.
        if (!ReadBack(json, &text) ||
            !ReadBack(temp.filePath(QString::fromUtf8(m.buffers[0].uri.c_str())), &bin)) {
            r.error =
                QCoreApplication::translate("GltfExport", "一時フォルダの glTF を読み返せませんでした。");
            return false;
        }
        // The .gltf last: until it is there, no file refers to the new ones.
        for (size_t i = 0; i < imageNames.size(); ++i)
            if (!WriteOut(QDir(dir).filePath(imageNames[i]), Bytes(ex.pngs[i]), r)) return false;
        if (!WriteOut(QDir(dir).filePath(stem + QStringLiteral(".bin")), bin, r)) return false;
        if (!WriteOut(outPath, text, r)) return false;
    }
    return true;
}

}  // namespace

// Finds the highest slot holding a stored pose in any part, or -1 when none does. The inner loop
// scans each part from the top only down to the best slot found so far, so the later parts often
// need few checks.
int LastStoredSlot(const MOTIONOBJ* root) {
    int last = -1;
    for (auto* p = const_cast<MOTIONOBJ*>(root); p; p = NextInWalk(p, root))
        for (int n = kSlotCount - 1; n > last; --n)
            if (!IsRest(p, n)) {
                last = n;
                break;
            }
    return last;
}

// Returns the reason a range is refused, or an empty string when from..to is within
// 0..kSlotCount-1 and in order.
QString ExportRangeRefusal(int from, int to) {
    if (from < 0 || from >= kSlotCount || to < 0 || to >= kSlotCount)
        return QCoreApplication::translate("GltfExport",
                                           "スロットは 0 から %1 までです（指定: %2 から %3）。")
            .arg(kSlotCount - 1)
            .arg(from)
            .arg(to);
    if (to < from)
        return QCoreApplication::translate("GltfExport", "範囲の終わり（%1）が始め（%2）より前です。")
            .arg(to)
            .arg(from);
    return {};
}

int64_t PlaybackSteps(float speed, int64_t cap) {
    // A speed that is zero, negative or NaN never advances, so it yields -1.
    if (!(speed > 0.0f)) return -1;
    // The frame grows in float as the playback's does, so the count is the
    // playback's, rounding included.
    float frame = 0.0f;
    // Counts the additions until the frame reaches 1. For example, 0.25 takes 4 steps, and 0.3
    // also takes 4 (0.3, 0.6, 0.9, 1.2); the cap turns overly slow speeds into -1.
    for (int64_t k = 1; k <= cap; ++k) {
        frame += speed;
        if (frame >= 1.0f) return k;
    }
    return -1;
}

void ComposeSlot(_MOTIONDATA* doc, int slot) {
    // The global No is set to `slot` only for DataLoad and is restored before Trans and Gousei
    // run, so callers see it unchanged afterwards.
    const int32_t keep = No;
    No = slot;
    DataLoad(doc->pTop, doc->pTop);
    No = keep;
    Trans(doc->pTop, doc->pTop);
    Gousei(doc->pTop, doc->pTop);
}

namespace {

// The camera of a shot as a glTF node's placement: the eye mirrored, and the
// turn whose -Z is the line of sight and +Y the picture's up, mirrored.
void CameraPlacement(const CameraShot& shot, D3DXVECTOR3* at, D3DXQUATERNION* turn) {
    // The view matrix is inverted to get the camera's placement in the world.
    D3DXMATRIX view, placed;
    ShotView(shot, &view);
    D3DXMatrixInverse(&placed, nullptr, &view);  // rows: right, up, forward, eye
    const D3DXVECTOR3 right = Mirror(D3DXVECTOR3(placed._11, placed._12, placed._13));
    const D3DXVECTOR3 up = Mirror(D3DXVECTOR3(placed._21, placed._22, placed._23));
    // The forward row is negated, because a glTF camera looks along its local -Z.
    const D3DXVECTOR3 back = -Mirror(D3DXVECTOR3(placed._31, placed._32, placed._33));
    // A matrix whose rows are the mirrored right, up and back axes, turned into the node's
    // rotation.
    const D3DXMATRIX axes(right.x, right.y, right.z, 0, up.x, up.y, up.z, 0, back.x, back.y, back.z, 0, 0, 0,
                          0, 1);
    D3DXQuaternionRotationMatrix(turn, &axes);
    // Normalised, so rounding from the inverse and the mirror cannot give readers a rotation of
    // non-unit length.
    D3DXQuaternionNormalize(turn, turn);
    *at = Mirror(shot.eye);
}

// Adds the camera of `track` to the model: a node at the scene's top, keyed
// at `times` (steps `first` + k of the dance's axis) into `anim` when given.
void AddCamera(Builder& b, const CameraTrack& track, float aspect, int64_t first, int64_t count,
               tinygltf::Animation* anim) {
    tinygltf::Model& m = b.m;
    tinygltf::Camera camera;
    camera.type = "perspective";
    // The vertical field of view comes from the first key's degrees in radians, for example 45 →
    // about 0.785. Only the placement is animated, not the fov.
    camera.perspective.yfov = double(track.keys.front().fov) * 3.14159265358979323846 / 180.0;
    camera.perspective.aspectRatio = aspect;
    // Fixed near and far clip distances.
    camera.perspective.znear = 1.0;
    camera.perspective.zfar = 2000.0;
    m.cameras.push_back(camera);
    tinygltf::Node node;
    node.name = "Camera";
    node.camera = int(m.cameras.size() - 1);
    D3DXVECTOR3 at;
    D3DXQUATERNION turn;
    // The node's rest placement is the shot at step `first`, so readers that ignore animations
    // still frame the range's start.
    CameraPlacement(ShotAt(track, double(first) * kExportStepSeconds, {}), &at, &turn);
    node.translation = {at.x, at.y, at.z};
    node.rotation = {turn.x, turn.y, turn.z, turn.w};
    m.nodes.push_back(node);
    const int index = int(m.nodes.size() - 1);
    // The camera is a top-level node of scene 0, so callers must add the scene before this call.
    m.scenes[0].nodes.push_back(index);
    // A single key, or no animation to join, leaves the camera static.
    if (!anim || count < 2) return;
    std::vector<float> times, rot, pos;
    times.reserve(size_t(count));
    rot.reserve(size_t(count) * 4);
    pos.reserve(size_t(count) * 3);
    for (int64_t k = 0; k < count; ++k) {
        // Times start at 0 while the shot is sampled at step first + k, matching the dance's keys,
        // whose time 0 is slot `from`.
        times.push_back(KeyTime(k));
        CameraPlacement(ShotAt(track, double(first + k) * kExportStepSeconds, {}), &at, &turn);
        rot.insert(rot.end(), {turn.x, turn.y, turn.z, turn.w});
        pos.insert(pos.end(), {at.x, at.y, at.z});
    }
    // The camera has its own time accessor, with bounds as glTF requires for animation input.
    const int input = b.Floats(times, 1, TINYGLTF_TYPE_SCALAR, 0, true);
    const std::pair<const char*, int> outs[] = {
        {"rotation", b.Floats(rot, 4, TINYGLTF_TYPE_VEC4, 0, false)},
        {"translation", b.Floats(pos, 3, TINYGLTF_TYPE_VEC3, 0, false)}};
    for (const auto& [path, output] : outs) {
        tinygltf::AnimationSampler s;
        s.input = input;
        s.output = output;
        s.interpolation = "LINEAR";
        anim->samplers.push_back(s);
        tinygltf::AnimationChannel c;
        c.sampler = int(anim->samplers.size() - 1);
        c.target_node = index;
        c.target_path = path;
        anim->channels.push_back(c);
    }
}

}  // namespace

// Validates the name and range, counts steps and keys, builds one node per part in walk order with
// its mesh, and adds an animation of per-part rotation and translation channels plus an optional
// camera. Errors set r.error and return early; r.ok is set only after the file is written.
GltfExportResult ExportGltf(const _MOTIONDATA& doc, const QString& title, const QString& outPath,
                            const GltfExportOptions& o, const ExportProgress& progress) {
    GltfExportResult r;
    Exporter ex(o, r);
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    if (suffix != QLatin1String("glb") && suffix != QLatin1String("gltf")) {
        r.error =
            QCoreApplication::translate("GltfExport", "書き出し先の名前は .glb か .gltf で終えてください。");
        return r;
    }
    // The suffix alone chooses between one .glb and a .gltf with its .bin and PNG files.
    ex.binary = suffix == QLatin1String("glb");
    const MOTIONOBJ* top = doc.pTop;
    if (!top) {
        r.error = QCoreApplication::translate("GltfExport", "パーツがありません。");
        return r;
    }

    // The range, and whether it holds anything to play.
    const int last = LastStoredSlot(top);
    // A negative `from` means slot 0. A negative `to` means the last stored slot, but never less
    // than `from`; for example, with no stored poses (last = -1) and from 0, to is 0.
    const int from = o.from < 0 ? 0 : o.from;
    const int to = o.to < 0 ? std::max(last, from) : o.to;
    if (const QString why = ExportRangeRefusal(from, to); !why.isEmpty()) {
        r.error = why;
        return r;
    }
    r.from = from;
    r.to = to;
    // The range is animated once any part has a stored pose in it. An all-rest range still exports
    // meshes, with a warning.
    for (auto* p = const_cast<MOTIONOBJ*>(top); p && !r.animated; p = NextInWalk(p, top))
        for (int n = from; n <= to && !r.animated; ++n) r.animated = !IsRest(p, n);
    if (!r.animated)
        r.warnings
            << QCoreApplication::translate(
                   "GltfExport",
                   "スロット %1 から %2 に保存されたポーズがないので、アニメーションなしで書き出します。")
                   .arg(from)
                   .arg(to);

    std::vector<const MOTIONOBJ*> parts;
    std::vector<int64_t> steps;
    // Any allocation failure in building or writing ends up in the bad_alloc handler below.
    try {
        for (auto* p = const_cast<MOTIONOBJ*>(top); p; p = NextInWalk(p, top)) parts.push_back(p);
        if (r.animated) {
            if (!Timing(doc, o, from, to, &steps, r)) return r;
            // keys starts at 1 for slot `from`'s key at time 0.
            int64_t keys = 1;
            bool stepKeys = false;
            for (int n = from + 1; n <= to; ++n) {
                keys += SegmentKeys(o, n, steps[size_t(n - from - 1)]);
                stepKeys = stepKeys || StepKeys(o, n);
            }
            // The limit applies only when some segment is keyed every step, because one key per
            // slot cannot grow large. Keys × parts are compared, for example 1000 keys × 50 parts
            // = 50000.
            if (stepKeys && keys * int64_t(parts.size()) > kExportMaxBakedSamples) {
                r.error =
                    QCoreApplication::translate(
                        "GltfExport", "焼き込むキーが多すぎます（%1 ステップ × %2 パーツ、上限は %3）。")
                        .arg(keys)
                        .arg(parts.size())
                        .arg(kExportMaxBakedSamples) +
                    (o.bake ? QCoreApplication::translate("GltfExport",
                                                          "範囲を狭めるか、焼き込まずに書き出してください。")
                            : QCoreApplication::translate(
                                  "GltfExport", "範囲を狭めてください（等速でない区間は焼き込みます）。"));
                return r;
            }
            r.keys = keys;
        }

        // Nodes in walk order, each with its rest placement and mesh.
        tinygltf::Model& m = ex.b.m;
        std::map<const MOTIONOBJ*, int> index;
        for (size_t i = 0; i < parts.size(); ++i) {
            // Progress is reported per part; a false return cancels the export before anything is
            // written.
            if (progress && !progress(int(i), int(parts.size()))) {
                r.error = QCoreApplication::translate("GltfExport", "書き出しを取り消しました。");
                return r;
            }
            const MOTIONOBJ* p = parts[i];
            index[p] = int(i);
            tinygltf::Node node;
            node.name = Utf8(SjisToQString(p->Name));
            const D3DXVECTOR3 home =
                Mirror(D3DXVECTOR3(Finite(p->vHome.x), Finite(p->vHome.y), Finite(p->vHome.z)));
            // A zero home offset is omitted, so the node keeps glTF's default translation.
            if (home != D3DXVECTOR3(0, 0, 0)) node.translation = {home.x, home.y, home.z};
            node.mesh = ex.PartMesh(p);
            m.nodes.push_back(node);
            // The parent's node index comes from `index`, which holds only parts visited earlier
            // in the walk.
            if (p->pParent) m.nodes[size_t(index[p->pParent])].children.push_back(int(i));
        }
        if (progress) progress(int(parts.size()), int(parts.size()));
        // Strict mode turns any missing or unreadable mesh or texture into a refusal, listing
        // every warning.
        if (o.strict && !ex.trouble.isEmpty()) {
            r.error =
                QCoreApplication::translate(
                    "GltfExport", "メッシュかテクスチャが欠けているので書き出しません（--strict）。\n") +
                ex.trouble.join(QLatin1Char('\n'));
            return r;
        }
        tinygltf::Scene scene;
        // Node 0, the first part of the walk, is the scene's root; every other part hangs below it
        // as a child.
        scene.nodes = {0};
        m.scenes.push_back(scene);
        m.defaultScene = 0;
        m.asset.version = "2.0";
        m.asset.generator = "Kavelin " KAV_VERSION;

        // The camera, from the dance's time of the range's first step.
        bool camera = o.camera && !o.camera->Empty();
        // Camera keys anchored anywhere but the world follow the figure, which the export does not
        // reproduce, so the camera is dropped with a warning.
        if (camera && std::any_of(o.camera->keys.begin(), o.camera->keys.end(),
                                  [](const CameraKey& k) { return k.anchor != CameraAnchor::World; })) {
            camera = false;
            r.warnings << QCoreApplication::translate(
                "GltfExport", "人形について動くカメラキーがあるため、カメラは書き出しません。");
        }
        int64_t first = 0;
        // Sums the steps of segments 1..from to place the camera at the dance time of slot `from`.
        // A segment PlaybackSteps cannot count adds 0; for example, from = 2 with segments of 4
        // and 5 steps gives first = 9.
        for (int n = 1; camera && n <= from; ++n)
            first +=
                std::max<int64_t>(0, PlaybackSteps(o.commonSpeed ? o.speed : doc.Speed[n], kExportMaxSteps));

        if (r.animated) {
            std::vector<float> times;
            times.reserve(size_t(r.keys));
            // With baking, every segment is step-keyed, so r.keys = 1 + total steps, and the
            // evenly spaced times 0..keys-1 match PartKeys key for key.
            if (o.bake) {
                for (int64_t k = 0; k < r.keys; ++k) times.push_back(KeyTime(k));
            } else {
                // Without baking, the times use the same KeyAtStep test as PartKeys, so each
                // part's key count equals the time count. All channels share one input accessor.
                int64_t at = 0;
                times.push_back(0.0f);
                for (int n = from + 1; n <= to; ++n) {
                    const int64_t k = steps[size_t(n - from - 1)];
                    for (int64_t j = 1; j <= k; ++j)
                        if (KeyAtStep(o, n, j, k)) times.push_back(KeyTime(at + j));
                    at += k;
                }
            }
            tinygltf::Animation anim;
            anim.name = Utf8(title);
            // One input accessor is shared by every part's channels.
            const int input = ex.b.Floats(times, 1, TINYGLTF_TYPE_SCALAR, 0, true);
            std::vector<float> rot, pos;
            for (size_t i = 0; i < parts.size(); ++i) {
                rot.clear();
                pos.clear();
                // The rot and pos vectors are cleared and reused, so memory is allocated once for
                // the largest part.
                PartKeys(parts[i], from, to, steps, o, doc, &rot, &pos);
                const std::pair<const char*, int> outs[] = {
                    {"rotation", ex.b.Floats(rot, 4, TINYGLTF_TYPE_VEC4, 0, false)},
                    {"translation", ex.b.Floats(pos, 3, TINYGLTF_TYPE_VEC3, 0, false)}};
                for (const auto& [path, output] : outs) {
                    tinygltf::AnimationSampler s;
                    s.input = input;
                    s.output = output;
                    s.interpolation = "LINEAR";
                    anim.samplers.push_back(s);
                    tinygltf::AnimationChannel c;
                    c.sampler = int(anim.samplers.size() - 1);
                    c.target_node = int(i);
                    c.target_path = path;
                    anim.channels.push_back(c);
                }
            }
            // The camera is keyed at each of steps 0..r.steps on the dance's own time axis, inside
            // the same animation.
            if (camera) AddCamera(ex.b, *o.camera, o.cameraAspect, first, r.steps + 1, &anim);
            m.animations.push_back(anim);
        } else if (camera) {
            // Without animation, the camera gets only its rest placement at step `first`.
            AddCamera(ex.b, *o.camera, o.cameraAspect, first, 1, nullptr);
        }

        if (!WriteModel(ex, outPath)) return r;
    } catch (const std::bad_alloc&) {
        r.error = QCoreApplication::translate("GltfExport", "メモリが足りないので書き出せませんでした。");
        return r;
    }
    r.ok = true;
    return r;
}

// Exports several dancers, each a figure placed on the floor, into one scene. Each dancer's poses
// are baked at every step of a shared timeline that runs until the last dancer finishes, with each
// dancer offset by its delay.
GltfExportResult ExportStageGltf(const std::vector<GltfStageFigure>& figures,
                                 const std::vector<GltfStageDancer>& dancers, const QString& title,
                                 const QString& outPath, const ExportProgress& progress) {
    GltfExportResult r;
    // Default options serve only the Exporter's mesh and texture handling; timing comes per figure
    // from its own `timing` and `curves`.
    const GltfExportOptions options;
    Exporter ex(options, r);
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    if (suffix != QLatin1String("glb") && suffix != QLatin1String("gltf")) {
        r.error =
            QCoreApplication::translate("GltfExport", "書き出し先の名前は .glb か .gltf で終えてください。");
        return r;
    }
    ex.binary = suffix == QLatin1String("glb");
    if (dancers.empty()) {
        r.error = QCoreApplication::translate("GltfExport", "ステージに踊り手がいません。");
        return r;
    }
    // Every dancer must name an existing figure whose document has parts, or nothing is exported.
    for (const GltfStageDancer& d : dancers)
        if (d.figure >= figures.size() || !figures[d.figure].doc || !figures[d.figure].doc->pTop) {
            r.error = QCoreApplication::translate("GltfExport", "パーツがありません。");
            return r;
        }
    // The stage's length: until the last dancer has danced its last slot.
    int64_t total = 0, parts = 0;
    for (const GltfStageDancer& d : dancers) {
        const GltfStageFigure& f = figures[d.figure];
        // A figure's own length in steps, played from its range's first slot to its last.
        const int64_t own = DanceSteps(*f.doc, f.timing);
        // Zero steps over a range of more than one slot means a segment never ends.
        if (own == 0 && f.timing.from != f.timing.to) {
            r.error =
                QCoreApplication::translate("GltfExport", "速度が 0 の区間があるため、踊りが終わりません。");
            return r;
        }
        // Each dancer ends at its delay (negatives count as 0) plus its own length. For example,
        // delay 10 with 40 steps and delay -5 with 30 steps give total 50.
        total = std::max(total, std::max<int64_t>(d.delay, 0) + own);
        // Parts are counted per dancer, so a figure danced twice counts twice toward the baked
        // limit.
        parts += CountParts(f.doc->pTop);
    }
    if (total > kExportMaxSteps || (total + 1) * parts > kExportMaxBakedSamples) {
        r.error = QCoreApplication::translate(
                      "GltfExport", "焼き込むキーが多すぎます（%1 ステップ × %2 パーツ、上限は %3）。")
                      .arg(total + 1)
                      .arg(parts)
                      .arg(kExportMaxBakedSamples);
        return r;
    }
    r.animated = total > 0;
    r.steps = total;
    // One key per step, 0..total inclusive, which is why the limit above uses total + 1.
    r.keys = r.animated ? total + 1 : 0;

    // Curves used for figures that supply none.
    const TimingCurve linear[kSlotCount] = {};
    try {
        tinygltf::Model& m = ex.b.m;
        tinygltf::Scene scene;
        // Per dancer: its node, and its parts' nodes in walk order.
        std::vector<std::vector<int>> partNodes(dancers.size());
        for (size_t i = 0; i < dancers.size(); ++i) {
            if (progress && !progress(int(i), int(dancers.size()))) {
                r.error = QCoreApplication::translate("GltfExport", "書き出しを取り消しました。");
                return r;
            }
            const GltfStageDancer& d = dancers[i];
            const GltfStageFigure& f = figures[d.figure];
            // Meshes and textures resolve from this dancer's own folder. The caches stay keyed by
            // canonical path, so dancers sharing a file share its mesh.
            ex.folder = f.modFolder;
            ex.base = f.modFolder.isEmpty() ? QString() : QDir(f.modFolder).absolutePath();
            tinygltf::Node stand;
            stand.name = Utf8(d.name);
            // The dancer stands on the floor at y = 0, with its x and z mirrored like every
            // position.
            const D3DXVECTOR3 at = Mirror(D3DXVECTOR3(float(d.dancer.x), 0, float(d.dancer.z)));
            if (at != D3DXVECTOR3(0, 0, 0)) stand.translation = {at.x, at.y, at.z};
            // A non-zero facing adds the rotation taken from the dancer's placement matrix,
            // normalised and mirrored.
            if (d.dancer.facing != 0) {
                D3DXQUATERNION q;
                const D3DXMATRIX place = DancerPlacement(d.dancer);
                D3DXQuaternionRotationMatrix(&q, &place);
                q = Mirror(KeyRotation(q));
                stand.rotation = {q.x, q.y, q.z, q.w};
            }
            m.nodes.push_back(stand);
            const int standIndex = int(m.nodes.size() - 1);
            // Each dancer's stand node is a top-level node of the scene.
            scene.nodes.push_back(standIndex);
            std::map<const MOTIONOBJ*, int> index;
            for (MOTIONOBJ* p = f.doc->pTop; p; p = NextInWalk(p, f.doc->pTop)) {
                tinygltf::Node node;
                node.name = Utf8(SjisToQString(p->Name));
                const D3DXVECTOR3 home =
                    Mirror(D3DXVECTOR3(Finite(p->vHome.x), Finite(p->vHome.y), Finite(p->vHome.z)));
                if (home != D3DXVECTOR3(0, 0, 0)) node.translation = {home.x, home.y, home.z};
                node.mesh = ex.PartMesh(p);
                m.nodes.push_back(node);
                const int n = int(m.nodes.size() - 1);
                index[p] = n;
                // The figure's root hangs from the dancer's stand node, and other parts hang from
                // their parent's node.
                m.nodes[size_t(p->pParent ? index[p->pParent] : standIndex)].children.push_back(n);
                partNodes[i].push_back(n);
            }
        }
        if (progress) progress(int(dancers.size()), int(dancers.size()));
        m.scenes.push_back(scene);
        m.defaultScene = 0;
        m.asset.version = "2.0";
        m.asset.generator = "Kavelin " KAV_VERSION;

        if (r.animated) {
            std::vector<float> times;
            times.reserve(size_t(total + 1));
            // Every step gets a key, evenly spaced from time 0.
            for (int64_t k = 0; k <= total; ++k) times.push_back(KeyTime(k));
            tinygltf::Animation anim;
            anim.name = Utf8(title);
            const int input = ex.b.Floats(times, 1, TINYGLTF_TYPE_SCALAR, 0, true);
            for (size_t i = 0; i < dancers.size(); ++i) {
                const GltfStageDancer& d = dancers[i];
                const GltfStageFigure& f = figures[d.figure];
                const size_t count = partNodes[i].size();
                std::vector<std::vector<float>> rot(count), pos(count);
                for (int64_t k = 0; k <= total; ++k) {
                    // Poses the figure's document in place at the dancer's own step, k minus its
                    // delay, and then reads each part's rotation and offset.
                    PoseAtStep(f.doc, f.curves ? f.curves : linear, f.timing, k - d.delay);
                    // Mirrored dancers have the pose mirrored after it is computed, before it is
                    // read.
                    if (d.dancer.mirror) MirrorPose(f.doc->pTop);
                    size_t j = 0;
                    // j counts walk positions, matching the order partNodes[i] was filled in.
                    for (MOTIONOBJ* p = f.doc->pTop; p; p = NextInWalk(p, f.doc->pTop), ++j) {
                        D3DXQUATERNION q;
                        D3DXQuaternionRotationMatrix(&q, &p->mRot);
                        // Each part's keys go to its own vectors, so PushRotation's sign check
                        // compares against that part's previous key.
                        PushRotation(&rot[j], q);
                        PushTranslation(&pos[j], p->vOffset);
                    }
                }
                for (size_t j = 0; j < count; ++j) {
                    const std::pair<const char*, int> outs[] = {
                        {"rotation", ex.b.Floats(rot[j], 4, TINYGLTF_TYPE_VEC4, 0, false)},
                        {"translation", ex.b.Floats(pos[j], 3, TINYGLTF_TYPE_VEC3, 0, false)}};
                    for (const auto& [path, output] : outs) {
                        tinygltf::AnimationSampler s;
                        s.input = input;
                        s.output = output;
                        s.interpolation = "LINEAR";
                        anim.samplers.push_back(s);
                        tinygltf::AnimationChannel c;
                        c.sampler = int(anim.samplers.size() - 1);
                        c.target_node = partNodes[i][j];
                        c.target_path = path;
                        anim.channels.push_back(c);
                    }
                }
            }
            m.animations.push_back(anim);
        }
        if (!WriteModel(ex, outPath)) return r;
    } catch (const std::bad_alloc&) {
        r.error = QCoreApplication::translate("GltfExport", "メモリが足りないので書き出せませんでした。");
        return r;
    }
    r.ok = true;
    return r;
}
