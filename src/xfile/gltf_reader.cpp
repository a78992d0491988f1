// glTF reader (see gltf_reader.h). The JSON is looked over first (URIs,
// buffer views against their buffers, counts), then tinygltf parses it with
// our own file callbacks and an image callback that keeps the encoded bytes;
// the node tree and the meshes are taken out of its model here, every
// accessor checked before it is read.
#include "gltf_reader.h"

#include <sys/stat.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>

#include "platform/os/file_io.h"
#include "platform/os/tr_text.h"

namespace {

// The out-of-memory message, passed through KavTr only where ReadGltf catches std::bad_alloc.
const char kNoMemory[] = KAV_TR_NOOP("GltfReader", "メモリが足りないため読み込めません");

// Stores the reason only when the caller gave somewhere to put it (why may be null) and always
// returns false, so every check can end in `return Fail(why, ...)`.
bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

// Only the characters of s are lowered, so prefix must already be lower-case: "DATA:abc" matches
// "data:", but a prefix written as "Data:" could never match.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The value of one hexadecimal digit in either case, or -1 for any other character, so one call
// both tests a digit and gives its value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A URI of a buffer or an image: a data: URI within its ceiling, or a
// relative path that stays in the file's folder.
bool CheckUri(const std::string& uri, std::string* why) {
    // A data: URI carries its bytes inline and names no file, so only its length is bounded and
    // the path checks below do not apply to it.
    if (StartsWithNoCase(uri, "data:")) {
        if (uri.size() > kGltfMaxDataUriBytes)
            return Fail(why,
                        FillArgs(KavTr("GltfReader", "埋め込みデータ (data: URI) が大きすぎます (上限 %1)"),
                                 {ByteSizeText(kGltfMaxDataUriBytes)}));
        return true;
    }
    // Percent-escapes are decoded before the checks so that an escaped slash, dot or colon is
    // caught too; a '%' not followed by two hex digits stays as it is, e.g. "a%2Fb" becomes "a/b"
    // while "50%" stays "50%".
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && HexDigit(uri[i + 1]) >= 0 && HexDigit(uri[i + 2]) >= 0) {
            path += char(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    if (path.empty()) return Fail(why, KavTr("GltfReader", "空のファイル名を参照しています"));
    // An escaped %00 would decode to a NUL byte, which would cut the name short once it reaches
    // the C file calls.
    if (path.find('\0') != std::string::npos)
        return Fail(why, KavTr("GltfReader", "参照するファイル名が壊れています"));
    // A leading slash or backslash is an absolute path, and any colon catches drive letters and
    // other URI schemes, so all of these are refused.
    if (path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return Fail(why, FillArgs(KavTr("GltfReader", "フォルダの外のファイルを参照しています 「%1」"),
                                  {uri.substr(0, 200)}));
    // Walks the segments between either kind of separator and refuses any that is exactly "..":
    // for "a/../b" the second segment is "..", while "a..b" passes; the loop also runs at start ==
    // size so the final segment is compared.
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return Fail(why, FillArgs(KavTr("GltfReader", "フォルダの外のファイルを参照しています 「%1」"),
                                      {uri.substr(0, 200)}));
        // Steps past the separator; after the final segment this puts start past the size and ends
        // the loop.
        start = end + 1;
    }
    return true;
}

// The length of the array under key, or 0 when the key is absent or holds something other than an
// array, so a malformed member counts as empty here and is left to tinygltf.
uint64_t JsonCount(const nlohmann::json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_array() ? it->size() : 0;
}

// What tinygltf does not check before it reads: URIs, buffer views inside
// their buffers (images are read from them while parsing), and counts.
bool LookOver(const std::string& text, std::string* why) {
    // tinygltf reads extras and extensions recursively: keep the nesting low.
    int depth = 0;
    // The raw text is scanned instead of parsed because the depth must be bounded before any
    // recursive parser sees it; brackets inside strings do not count, and a backslash skips the
    // next character so an escaped quote does not end the string.
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Each opening bracket of either kind adds one level: "[{[]}]" reaches depth 3.
            if (++depth > kGltfMaxJsonDepth)
                return Fail(why, FillArgs(KavTr("GltfReader", "glTF の JSON の入れ子が深すぎます (上限 %1)"),
                                          {std::to_string(kGltfMaxJsonDepth)}));
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    // Parsed with exceptions off: broken JSON gives a discarded value rather than throwing.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return Fail(why, KavTr("GltfReader", "glTF の JSON が壊れています"));
    // Node and image counts are limited here, before tinygltf allocates anything for them.
    if (JsonCount(j, "nodes") > kGltfMaxNodes)
        return Fail(why, FillArgs(KavTr("GltfReader", "ノードが多すぎます (上限 %1)"),
                                  {std::to_string(kGltfMaxNodes)}));
    if (JsonCount(j, "images") > kGltfMaxImages)
        return Fail(why, FillArgs(KavTr("GltfReader", "画像が多すぎます (上限 %1)"),
                                  {std::to_string(kGltfMaxImages)}));
    // The declared byteLength of each buffer, in file order, so that buffer views can be checked
    // by buffer index below.
    std::vector<uint64_t> lengths;
    if (const auto b = j.find("buffers"); b != j.end() && b->is_array()) {
        for (const auto& buffer : *b) {
            if (!buffer.is_object()) return Fail(why, KavTr("GltfReader", "glTF のバッファが壊れています"));
            const auto uri = buffer.find("uri");
            // Only a string URI is checked; a buffer with no uri, such as one held in a glb's
            // binary chunk, passes.
            if (uri != buffer.end() && uri->is_string() && !CheckUri(uri->get<std::string>(), why))
                return false;
            const auto length = buffer.find("byteLength");
            // is_number_unsigned refuses a negative or fractional length as well as a missing one.
            if (length == buffer.end() || !length->is_number_unsigned())
                return Fail(why, KavTr("GltfReader", "glTF のバッファの長さがありません"));
            lengths.push_back(length->get<uint64_t>());
        }
    }
    if (const auto im = j.find("images"); im != j.end() && im->is_array())
        for (const auto& image : *im) {
            if (!image.is_object()) return Fail(why, KavTr("GltfReader", "glTF の画像が壊れています"));
            const auto uri = image.find("uri");
            if (uri != image.end() && uri->is_string() && !CheckUri(uri->get<std::string>(), why))
                return false;
        }
    if (const auto v = j.find("bufferViews"); v != j.end() && v->is_array())
        for (const auto& view : *v) {
            if (!view.is_object())
                return Fail(why, KavTr("GltfReader", "glTF のバッファビューが壊れています"));
            const auto buffer = view.find("buffer");
            const auto length = view.find("byteLength");
            const auto offset = view.find("byteOffset");
            // buffer and byteLength are required and must be unsigned integers; byteOffset may be
            // left out and then counts as 0.
            if (buffer == view.end() || !buffer->is_number_unsigned() || length == view.end() ||
                !length->is_number_unsigned() || (offset != view.end() && !offset->is_number_unsigned()))
                return Fail(why, KavTr("GltfReader", "glTF のバッファビューが壊れています"));
            const uint64_t b = buffer->get<uint64_t>();
            const uint64_t o = offset != view.end() ? offset->get<uint64_t>() : 0;
            const uint64_t n = length->get<uint64_t>();
            // Written so no sum can overflow: the offset is compared with the buffer length first,
            // then the view's length with what remains; e.g. buffer 100 bytes, offset 90, length
            // 20: 20 > 10, refused.
            if (b >= lengths.size() || o > lengths[b] || n > lengths[b] - o)
                return Fail(why, KavTr("GltfReader", "バッファビューがバッファの外を指しています"));
        }
    return true;
}

// ---- files named by the glTF, through tinygltf's callbacks

struct FileAccess {
    // The glTF's folder; empty when the bytes came with no folder, and then every external file is
    // reported as absent.
    std::string folder;
    // Bytes read so far through ReadNamedFile during one load, summed over all external files and
    // kept under kGltfMaxExternalBytes.
    uint64_t readSoFar = 0;
    std::string refusal;  // the first refusal, for the user
};

// The path is returned unchanged, so nothing in it is expanded.
std::string ExpandPath(const std::string& path, void*) { return path; }

bool PathExistsAsFile(const std::string& path, void* user) {
    const auto* access = static_cast<FileAccess*>(user);
    // With no folder, every external reference is reported as missing and so never read.
    if (access->folder.empty()) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool ReadNamedFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    auto* access = static_cast<FileAccess*>(user);
    FileBytes bytes;
    // Each file is read under the single-file ceiling kGltfMaxFileBytes.
    const FileReadResult r = ReadRegularFile(path, kGltfMaxFileBytes, &bytes);
    std::string why;
    if (!r)
        why = FileReadErrorText(r);
    else if (bytes.size > kGltfMaxExternalBytes - access->readSoFar)
        why = FillArgs(KavTr("GltfReader", "参照するファイルが合わせて大きすぎます (上限 %1)"),
                       {ByteSizeText(kGltfMaxExternalBytes)});
    if (!why.empty()) {
        // Only the first refusal is kept, so ReadGltf reports the file that started the failure
        // rather than tinygltf's later messages.
        if (access->refusal.empty()) access->refusal = path + ": " + why;
        if (err) *err += why;
        return false;
    }
    access->readSoFar += bytes.size;
    out->assign(bytes.data.get(), bytes.data.get() + bytes.size);
    return true;
}

// Every write request is refused.
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }

// Images stay encoded: the bytes are kept, decoding is the texture loader's.
bool KeepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
    // A negative size is refused rather than used as a range length.
    if (size < 0) return false;
    image->image.assign(bytes, bytes + size);
    // Width and height -1 mark the image as not decoded.
    image->width = image->height = -1;
    return true;
}

// ---- accessors

struct View {
    // Points into the model's buffer data at element 0, so a View is usable only while that model
    // lives.
    const unsigned char* base = nullptr;
    size_t stride = 0, count = 0;
    int components = 0, componentType = 0;
    bool normalized = false;
};

// Bytes in one component of the type; 0 for an unknown type, which Access refuses.
size_t ComponentBytes(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Components per element for the types read here; any other type gives 0.
int Components(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        default:
            return 0;
    }
}

// The accessor's elements, checked to lie inside their buffer view and the
// view inside its buffer.
bool Access(const tinygltf::Model& m, int index, int type, View* v, std::string* why) {
    if (index < 0 || size_t(index) >= m.accessors.size())
        return Fail(why, KavTr("GltfReader", "存在しないアクセサを参照しています"));
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    // The caller's type must match exactly: POSITION is asked for as VEC3, so a VEC4 position
    // accessor is refused.
    if (a.type != type) return Fail(why, KavTr("GltfReader", "アクセサの型が違います"));
    // Sparse accessors, and below accessors with no buffer view, are refused rather than read.
    if (a.sparse.isSparse) return Fail(why, KavTr("GltfReader", "疎なアクセサには対応していません"));
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size())
        return Fail(why, KavTr("GltfReader", "データのないアクセサには対応していません"));
    const tinygltf::BufferView& bv = m.bufferViews[size_t(a.bufferView)];
    if (bv.buffer < 0 || size_t(bv.buffer) >= m.buffers.size())
        return Fail(why, KavTr("GltfReader", "存在しないバッファを参照しています"));
    const uint64_t bufferSize = m.buffers[size_t(bv.buffer)].data.size();
    // Checked again against the loaded buffer's real size, not only the byteLength that LookOver
    // compared.
    if (bv.byteOffset > bufferSize || bv.byteLength > bufferSize - bv.byteOffset)
        return Fail(why, KavTr("GltfReader", "バッファビューがバッファの外を指しています"));
    const size_t bytes = ComponentBytes(a.componentType);
    if (!bytes) return Fail(why, KavTr("GltfReader", "アクセサの成分の型が不明です"));
    const size_t element = bytes * size_t(Components(type));
    // A byteStride of 0 means the elements lie packed, each right after the one before.
    const uint64_t stride = bv.byteStride ? bv.byteStride : element;
    if (stride < element) return Fail(why, KavTr("GltfReader", "アクセサの間隔が要素より短いです"));
    // Bounding the count first keeps stride * (count - 1) far from overflowing 64 bits.
    if (a.count > kGltfMaxVertices * uint64_t(3))
        return Fail(why, KavTr("GltfReader", "アクセサの要素が多すぎます"));
    if (a.count) {
        // The end of the last element: 4 float VEC3 elements at stride 16 from offset 8 end at 8 +
        // 16 * 3 + 12 = 68, which must not pass the view's length.
        const uint64_t end = uint64_t(a.byteOffset) + stride * (a.count - 1) + element;
        if (a.byteOffset > bv.byteLength || end > bv.byteLength)
            return Fail(why, KavTr("GltfReader", "アクセサがバッファビューの外を指しています"));
    }
    // With a count of 0 nothing is read, so the base may point at the very end of the view.
    v->base = m.buffers[size_t(bv.buffer)].data.data() + bv.byteOffset + a.byteOffset;
    v->stride = size_t(stride);
    v->count = a.count;
    v->components = Components(type);
    v->componentType = a.componentType;
    v->normalized = a.normalized;
    return true;
}

// Component c of element i as a float (normalised integers scaled).
float Read(const View& v, size_t i, int c) {
    // Element i starts i strides from the base and component c lies c component sizes further in;
    // the bounds were proved in Access.
    const unsigned char* p = v.base + i * v.stride + size_t(c) * ComponentBytes(v.componentType);
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            // NaN and infinities read as 0 so they cannot reach the vertices.
            return std::isfinite(f) ? f : 0.0f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return v.normalized ? float(*p) / 255.0f : float(*p);
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const float f = float(int8_t(*p));
            // Normalised signed bytes are clamped: -128 / 127 falls below -1, so both -128 and
            // -127 read as -1.
            return v.normalized ? std::max(f / 127.0f, -1.0f) : f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return v.normalized ? float(s) / 65535.0f : float(s);
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            std::memcpy(&s, p, 2);
            return v.normalized ? std::max(float(s) / 32767.0f, -1.0f) : float(s);
        }
        default:
            return 0.0f;
    }
}

// Unsigned byte and short are read by their own width; every other type takes the 4-byte branch,
// and TakeMesh refuses index types other than the three unsigned ones before reading.
uint32_t ReadIndex(const View& v, size_t i) {
    const unsigned char* p = v.base + i * v.stride;
    switch (v.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return *p;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return s;
        }
        default: {
            uint32_t s;
            std::memcpy(&s, p, 4);
            return s;
        }
    }
}

// ---- meshes

struct Totals {
    // Running sums over the whole file, repeated uses of a shared mesh included, compared with the
    // kGltfMax limits before anything is appended.
    uint64_t vertices = 0, faces = 0, subsets = 0;
};

// The material used when a primitive names none: opaque white diffuse, with no specular and no
// emission.
D3DMATERIAL9 WhiteMaterial() {
    D3DMATERIAL9 m{};
    m.Diffuse = {1, 1, 1, 1};
    m.Specular = {0, 0, 0, 0};
    m.Emissive = {0, 0, 0, 0};
    return m;
}

// A colour factor clamped into 0..1; NaN or an infinity becomes 0.
float Unit(double v) { return std::isfinite(v) ? float(std::clamp(v, 0.0, 1.0)) : 0.0f; }

// The material of a primitive: base colour as diffuse, emission as emissive,
// the base colour texture by its image's name.
void TakeMaterial(const tinygltf::Model& m, int index, XMeshData* mesh) {
    XMaterialData out;
    out.material = WhiteMaterial();
    if (index >= 0 && size_t(index) < m.materials.size()) {
        const tinygltf::Material& mat = m.materials[size_t(index)];
        const std::vector<double>& c = mat.pbrMetallicRoughness.baseColorFactor;
        // Only a full four-entry factor replaces the white; any other length keeps it.
        if (c.size() == 4) out.material.Diffuse = {Unit(c[0]), Unit(c[1]), Unit(c[2]), Unit(c[3])};
        if (mat.emissiveFactor.size() == 3)
            out.material.Emissive = {Unit(mat.emissiveFactor[0]), Unit(mat.emissiveFactor[1]),
                                     Unit(mat.emissiveFactor[2]), 0};
        const int t = mat.pbrMetallicRoughness.baseColorTexture.index;
        if (t >= 0 && size_t(t) < m.textures.size()) {
            const int source = m.textures[size_t(t)].source;
            if (source >= 0 && size_t(source) < m.images.size()) {
                // The texture is named by its image index through GltfTextureName, not by a file
                // name; a name already in the mesh's list is reused, so primitives sharing an
                // image share one texture slot.
                const std::string name = GltfTextureName(size_t(source));
                auto it = std::find(mesh->textures.begin(), mesh->textures.end(), name);
                if (it == mesh->textures.end()) it = mesh->textures.insert(mesh->textures.end(), name);
                out.texture = uint32_t(it - mesh->textures.begin());
            }
        }
    }
    // One material entry is appended per primitive, even when equal to an earlier one, so material
    // n belongs to subset n.
    mesh->materials.push_back(out);
}

// The triangles of one mesh of the file, mirrored, each primitive a subset.
bool TakeMesh(const tinygltf::Model& m, int index, XMeshData* mesh, Totals* totals,
              std::vector<std::string>* notices, std::string* why) {
    // The caller has already checked that index lies within the model's meshes.
    const tinygltf::Mesh& source = m.meshes[size_t(index)];
    // Each distinct notice is kept once, however many primitives raise it.
    auto notice = [&](const std::string& text) {
        if (std::find(notices->begin(), notices->end(), text) == notices->end()) notices->push_back(text);
    };
    for (const tinygltf::Primitive& p : source.primitives) {
        // Mode -1 means no mode was given and counts as triangles; points, lines, strips and fans
        // are skipped.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
            notice(KavTr("GltfReader",
                         "三角形でないプリミティブ (点・線・ストリップ・ファン) は読み飛ばしました"));
            continue;
        }
        const auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) {
            notice(KavTr("GltfReader", "頂点位置のないプリミティブは読み飛ばしました"));
            continue;
        }
        View positions;
        if (!Access(m, pos->second, TINYGLTF_TYPE_VEC3, &positions, why)) return false;
        // Positions must be floats; normals and texture coordinates may use any component type,
        // read through Read with its normalisation.
        if (positions.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
            return Fail(why, KavTr("GltfReader", "頂点位置が浮動小数点数ではありません"));
        View normals, uvs, indices;
        bool hasNormals = false, hasUv = false;
        if (const auto n = p.attributes.find("NORMAL"); n != p.attributes.end()) {
            if (!Access(m, n->second, TINYGLTF_TYPE_VEC3, &normals, why)) return false;
            // A normal or UV accessor whose count differs from the positions' is ignored; missing
            // normals are then computed below.
            hasNormals = normals.count == positions.count;
        }
        if (const auto t = p.attributes.find("TEXCOORD_0"); t != p.attributes.end()) {
            if (!Access(m, t->second, TINYGLTF_TYPE_VEC2, &uvs, why)) return false;
            hasUv = uvs.count == positions.count;
        }
        // Without indices, every three positions in turn make one triangle.
        size_t corners = positions.count;
        if (p.indices >= 0) {
            if (!Access(m, p.indices, TINYGLTF_TYPE_SCALAR, &indices, why)) return false;
            if (indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
                indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
                indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
                return Fail(why, KavTr("GltfReader", "インデックスの型が不明です"));
            corners = indices.count;
        }
        // Corners left over past a multiple of three are dropped: 8 indices give 2 triangles.
        const size_t faces = corners / 3;
        // A primitive with no whole triangle or no vertex is skipped without a notice and takes no
        // material.
        if (faces == 0 || positions.count == 0) continue;
        // All three limits are checked before anything is appended, so a refused primitive leaves
        // no partial vertices behind.
        if (totals->vertices + positions.count > kGltfMaxVertices)
            return Fail(why, FillArgs(KavTr("GltfReader", "頂点が多すぎます (上限 %1)"),
                                      {std::to_string(kGltfMaxVertices)}));
        if (totals->faces + faces > kGltfMaxFaces)
            return Fail(why, FillArgs(KavTr("GltfReader", "三角形が多すぎます (上限 %1)"),
                                      {std::to_string(kGltfMaxFaces)}));
        if (totals->subsets + 1 > kGltfMaxPrimitives)
            return Fail(why, FillArgs(KavTr("GltfReader", "プリミティブが多すぎます (上限 %1)"),
                                      {std::to_string(kGltfMaxPrimitives)}));
        totals->vertices += positions.count;
        totals->faces += faces;
        totals->subsets += 1;

        // Where this primitive's vertices begin in the mesh's shared list; its indices are shifted
        // by it.
        const uint32_t first = uint32_t(mesh->vertices.size());
        // Where this primitive's indices begin, so computed normals use only its own faces.
        const size_t firstIndex = mesh->indices.size();
        for (size_t i = 0; i < positions.count; ++i) {
            XVertex v{};
            v.pos[0] = Read(positions, i, 0);
            v.pos[1] = Read(positions, i, 1);
            // z is negated to mirror glTF's axes into the editor's, the same flip that LocalMatrix
            // applies to the node matrices.
            v.pos[2] = -Read(positions, i, 2);
            if (hasNormals) {
                v.normal[0] = Read(normals, i, 0);
                v.normal[1] = Read(normals, i, 1);
                v.normal[2] = -Read(normals, i, 2);
            }
            if (hasUv) {
                v.uv[0] = Read(uvs, i, 0);
                v.uv[1] = Read(uvs, i, 1);
            }
            mesh->vertices.push_back(v);
        }
        for (size_t f = 0; f < faces; ++f) {
            uint32_t c[3];
            for (int k = 0; k < 3; ++k) {
                c[k] = p.indices >= 0 ? ReadIndex(indices, f * 3 + size_t(k)) : uint32_t(f * 3 + size_t(k));
                // Each index is checked against this primitive's own vertex count before it is
                // shifted by first.
                if (c[k] >= positions.count)
                    return Fail(why, KavTr("GltfReader", "インデックスが頂点の数を超えています"));
            }
            // The mirror turns every triangle over: corners reversed.
            mesh->indices.insert(mesh->indices.end(), {first + c[0], first + c[2], first + c[1]});
            // Each face's subset is the index its material will get when TakeMaterial appends it
            // after this loop.
            mesh->attributes.push_back(uint32_t(mesh->materials.size()));
        }
        if (!hasNormals) {
            // Smooth normals from the faces, in the mirrored space.
            for (size_t i = firstIndex; i < mesh->indices.size(); i += 3) {
                XVertex& a = mesh->vertices[mesh->indices[i]];
                XVertex& b = mesh->vertices[mesh->indices[i + 1]];
                XVertex& c = mesh->vertices[mesh->indices[i + 2]];
                const D3DXVECTOR3 pa(a.pos[0], a.pos[1], a.pos[2]), pb(b.pos[0], b.pos[1], b.pos[2]),
                    pc(c.pos[0], c.pos[1], c.pos[2]);
                const D3DXVECTOR3 e1 = pb - pa, e2 = pc - pa;
                D3DXVECTOR3 n;
                // The cross product is left unnormalised, so its length grows with the face's area
                // and larger faces weigh more in each vertex's sum.
                D3DXVec3Cross(&n, &e1, &e2);
                for (XVertex* v : {&a, &b, &c})
                    for (int k = 0; k < 3; ++k) v->normal[k] += (&n.x)[k];
            }
            for (size_t i = first; i < mesh->vertices.size(); ++i) {
                D3DXVECTOR3 n(mesh->vertices[i].normal[0], mesh->vertices[i].normal[1],
                              mesh->vertices[i].normal[2]);
                const float len = D3DXVec3Length(&n);
                // A vertex whose summed normal has zero or non-finite length gets (0, 1, 0).
                n = len > 0 && std::isfinite(len) ? n * (1.0f / len) : D3DXVECTOR3(0, 1, 0);
                for (int k = 0; k < 3; ++k) mesh->vertices[i].normal[k] = (&n.x)[k];
            }
            mesh->normalsComputed = true;
        }
        if (hasUv) mesh->hasTexCoords = true;
        TakeMaterial(m, p.material, mesh);
    }
    // Counts one mesh of the file, however many primitives it held.
    mesh->meshCount = 1;
    return true;
}

// The node's placement in its parent's space, mirrored into the editor's
// axes: with s = (1, 1, -1, 1), entry (i, j) of the row-vector matrix is
// s_i s_j times entry i*4+j of the column-major glTF matrix.
bool LocalMatrix(const tinygltf::Node& n, D3DXMATRIX* out, std::string* why) {
    double g[16];
    // A full 16-entry matrix takes the place of translation, rotation and scale.
    if (n.matrix.size() == 16) {
        std::copy(n.matrix.begin(), n.matrix.end(), g);
    } else {
        double t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
        if (n.translation.size() == 3) std::copy(n.translation.begin(), n.translation.end(), t);
        if (n.rotation.size() == 4) std::copy(n.rotation.begin(), n.rotation.end(), q);
        if (n.scale.size() == 3) std::copy(n.scale.begin(), n.scale.end(), s);
        // The quaternion is normalised here; a zero or non-finite length cannot be and is refused.
        const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        if (!(len > 1e-12) || !std::isfinite(len))
            return Fail(why, KavTr("GltfReader", "ノードの回転が壊れています"));
        const double x = q[0] / len, y = q[1] / len, z = q[2] / len, w = q[3] / len;
        // Rotation matrix (column vectors), row r column c at r[r][c].
        const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                                {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                                {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
        // g is filled column-major like a glTF matrix, g[c * 4 + row]: columns 0 to 2 are the
        // rotation's columns scaled by s[c], column 3 is the translation, and the bottom row is 0,
        // 0, 0, 1.
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                double v;
                if (c < 3 && row < 3)
                    v = r[row][c] * s[c];
                else if (c == 3 && row < 3)
                    v = t[row];
                else
                    v = c == 3 ? 1.0 : 0.0;
                g[c * 4 + row] = v;
            }
    }
    // Reading g[i * 4 + j] into m[i][j] turns the column-major glTF matrix into the row-vector
    // layout; the signs flip z: a translation (1, 2, 3) lands in row 3 as (1, 2, -3), since g[14]
    // = 3 gets sign 1 * -1.
    const double sign[4] = {1, 1, -1, 1};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const double v = sign[i] * sign[j] * g[i * 4 + j];
            // Entries beyond 1e30 are refused too, so later products of these matrices stay finite
            // in float.
            if (!std::isfinite(v) || std::fabs(v) > 1e30)
                return Fail(why, KavTr("GltfReader", "ノードの変換が壊れています"));
            out->m[i][j] = float(v);
        }
    return true;
}

bool Build(const tinygltf::Model& m, GltfScene* out, std::string* why) {
    // Checked again on the parsed model, not only on the JSON count.
    if (m.nodes.size() > kGltfMaxNodes) return Fail(why, KavTr("GltfReader", "ノードが多すぎます"));
    std::vector<int> roots;
    // The default scene when it is a valid index, else the first scene, else none, and then every
    // parentless node is a root.
    const int sceneIndex = m.defaultScene >= 0 && size_t(m.defaultScene) < m.scenes.size() ? m.defaultScene
                           : m.scenes.empty()                                              ? -1
                                                                                           : 0;
    if (sceneIndex >= 0) {
        roots = m.scenes[size_t(sceneIndex)].nodes;
    } else {
        // No scene: every node that is nobody's child.
        std::vector<bool> child(m.nodes.size());
        for (const tinygltf::Node& n : m.nodes)
            for (int c : n.children)
                if (c >= 0 && size_t(c) < m.nodes.size()) child[size_t(c)] = true;
        for (size_t i = 0; i < m.nodes.size(); ++i)
            if (!child[i]) roots.push_back(int(i));
    }
    // Walk without recursion; a node reached twice (shared or in a circle)
    // is a broken tree.
    std::vector<bool> seen(m.nodes.size());
    std::vector<std::pair<int, int>> stack;  // (file node, parent in out->nodes)
    // Roots, and children below, are pushed in reverse so they pop in file order; the walk is
    // depth-first with each parent stored before its children, which GltfWorldMatrices relies on.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, -1);
    std::vector<int> meshCache(m.meshes.size(), -1);  // first out node holding each mesh
    Totals totals;
    bool skinNotice = false;
    while (!stack.empty()) {
        const auto [index, parent] = stack.back();
        stack.pop_back();
        if (index < 0 || size_t(index) >= m.nodes.size())
            return Fail(why, KavTr("GltfReader", "存在しないノードを参照しています"));
        if (seen[size_t(index)])
            return Fail(why,
                        KavTr("GltfReader", "ノードの親子関係が壊れています (同じノードが二度出てきます)"));
        seen[size_t(index)] = true;
        const tinygltf::Node& n = m.nodes[size_t(index)];
        GltfNode node;
        node.name = n.name;
        node.parent = parent;
        if (!LocalMatrix(n, &node.local, why)) return false;
        if (n.mesh >= 0) {
            if (size_t(n.mesh) >= m.meshes.size())
                return Fail(why, KavTr("GltfReader", "存在しないメッシュを参照しています"));
            // A mesh used by several nodes is built once and copied; each copy still adds to the
            // totals, so reusing a small mesh cannot exceed the limits.
            const int cached = meshCache[size_t(n.mesh)];
            if (cached >= 0) {
                const XMeshData& from = out->nodes[size_t(cached)].mesh;
                if (totals.vertices + from.vertices.size() > kGltfMaxVertices ||
                    totals.faces + from.attributes.size() > kGltfMaxFaces ||
                    totals.subsets + from.materials.size() > kGltfMaxPrimitives)
                    return Fail(
                        why, FillArgs(KavTr("GltfReader", "メッシュが大きすぎます (頂点 %1、三角形 %2 まで)"),
                                      {std::to_string(kGltfMaxVertices), std::to_string(kGltfMaxFaces)}));
                totals.vertices += from.vertices.size();
                totals.faces += from.attributes.size();
                totals.subsets += from.materials.size();
                node.mesh = from;
            } else if (!TakeMesh(m, n.mesh, &node.mesh, &totals, &out->notices, why)) {
                return false;
            }
            node.hasMesh = !node.mesh.attributes.empty();
            // Only a mesh that gave triangles is cached; one that gave none is taken again for the
            // next node using it.
            if (node.hasMesh && cached < 0) meshCache[size_t(n.mesh)] = int(out->nodes.size());
            // Skinned meshes stay in their bind pose; the notice is added once per file.
            if (n.skin >= 0 && node.hasMesh) {
                node.skinned = true;
                if (!skinNotice)
                    out->notices.push_back(
                        KavTr("GltfReader",
                              "スキンのあるメッシュは骨に沿って動かず、バインドポーズのまま読み込みました"));
                skinNotice = true;
            }
        }
        // This node's index in out->nodes, which its children receive as their parent.
        const int self = int(out->nodes.size());
        out->nodes.push_back(std::move(node));
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.emplace_back(*it, self);
    }
    // Images are copied in file order, so the number in a GltfTextureName name is the index into
    // out->images.
    for (const tinygltf::Image& im : m.images) {
        GltfImage image;
        image.name = im.name;
        image.mimeType = im.mimeType;
        // A data: URI is not kept, since its bytes are already held in image.bytes.
        if (!StartsWithNoCase(im.uri, "data:")) image.uri = im.uri;
        image.bytes = im.image;
        out->images.push_back(std::move(image));
    }
    return true;
}

// The folder with its trailing slash so a relative name can be appended: "a/b.glb" gives "a/";
// only '/' is looked for, and a bare name gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

// A '*' followed by the image's decimal index: image 3 is named "*3".
std::string GltfTextureName(size_t image) { return "*" + std::to_string(image); }

// The reverse of GltfTextureName: a '*' and 1 to 9 digits, else -1; "*12" gives 12 and "*1a" gives
// -1, and the length cap keeps v within 32 bits.
long GltfImageOfTextureName(std::string_view name) {
    if (name.size() < 2 || name.size() > 10 || name[0] != '*') return -1;
    long v = 0;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        v = v * 10 + (name[i] - '0');
    }
    return v;
}

// Case-insensitive test of the extension, so "SCENE.GLB" counts.
bool IsGltfFileName(std::string_view name) {
    auto endsWith = [&](std::string_view ext) {
        if (name.size() < ext.size()) return false;
        for (size_t i = 0; i < ext.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(name[name.size() - ext.size() + i])) != ext[i])
                return false;
        return true;
    };
    return endsWith(".gltf") || endsWith(".glb");
}

bool ReadGltf(const unsigned char* data, size_t size, const std::string& folder, GltfScene* out,
              std::string* why) {
    *out = GltfScene{};
    try {
        // Data that begins with the glb magic is read as binary; anything else is taken whole as
        // JSON text.
        const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
        std::string json;
        if (binary) {
            auto u32 = [&](size_t at) {
                uint32_t v;
                std::memcpy(&v, data + at, 4);
                return v;
            };
            // 20 bytes hold the 12-byte file header and the first chunk's 8-byte header.
            if (size < 20) return Fail(why, KavTr("GltfReader", "glb ファイルが途中で切れています"));
            if (u32(4) != 2)
                return Fail(why, FillArgs(KavTr("GltfReader", "glb の版 %1 には対応していません"),
                                          {std::to_string(u32(4))}));
            // The length the header states must hold the header itself and lie within the bytes.
            const uint32_t total = u32(8);
            // Bytes past the stated total are ignored: size is cut to total once the header checks
            // pass.
            if (total > size || total < 20)
                return Fail(why, KavTr("GltfReader", "glb ファイルが途中で切れています"));
            const uint32_t jsonLength = u32(12);
            // The first chunk's type word must be the JSON chunk's.
            if (u32(16) != 0x4E4F534Au)
                return Fail(why, KavTr("GltfReader", "glb の最初のチャンクが JSON ではありません"));
            if (jsonLength > total - 20)
                return Fail(why, KavTr("GltfReader", "glb ファイルが途中で切れています"));
            // The binary chunk, when there is one, with its 8-byte header within
            // the bytes too: tinygltf checks its length without the header.
            const uint64_t binAt = 20ull + jsonLength;
            // binAt is where a binary chunk's header would begin; when bytes follow the JSON, 8
            // must remain and the chunk's stated length must fit after them: total 100 and JSON 60
            // give binAt 80, so the length may be at most 12.
            if (binAt < total && (total - binAt < 8 || u32(size_t(binAt)) > total - binAt - 8))
                return Fail(why, KavTr("GltfReader", "glb ファイルが途中で切れています"));
            json.assign(reinterpret_cast<const char*>(data + 20), jsonLength);
            size = total;
        } else {
            json.assign(reinterpret_cast<const char*>(data), size);
        }
        // The JSON is checked before tinygltf parses any of it.
        if (!LookOver(json, why)) return false;

        FileAccess access;
        access.folder = folder;
        tinygltf::TinyGLTF loader;
        // All file access during loading goes through these callbacks, with access passed to them
        // as user data.
        loader.SetFsCallbacks({&PathExistsAsFile, &ExpandPath, &ReadNamedFile, &NoWrite, &access});
        loader.SetImageLoader(&KeepImageBytes, nullptr);
        tinygltf::Model model;
        std::string err, warn;
        // The base handed to tinygltf when no folder is known; PathExistsAsFile still reports
        // every external file as absent in that case.
        const std::string base = folder.empty() ? std::string("/nonexistent-folder") : folder;
        const bool ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data, unsigned(size), base)
                               : loader.LoadASCIIFromString(&model, &err, &warn, json.data(),
                                                            unsigned(json.size()), base);
        if (!ok) {
            // A refusal from ReadNamedFile is reported instead of tinygltf's own error text.
            if (!access.refusal.empty())
                return Fail(
                    why, FillArgs(KavTr("GltfReader", "参照するファイルを読めません: %1"), {access.refusal}));
            // Only the first line of tinygltf's error, at most 300 characters.
            const std::string first = err.substr(0, err.find('\n')).substr(0, 300);
            return Fail(why, first.empty()
                                 ? KavTr("GltfReader", "glTF として読めません")
                                 : FillArgs(KavTr("GltfReader", "glTF として読めません: %1"), {first}));
        }
        // The JSON copy is no longer needed once the model is parsed.
        json = std::string();
        out->binary = binary;
        if (!Build(model, out, why)) {
            *out = GltfScene{};
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        *out = GltfScene{};
        return Fail(why, KavTr("GltfReader", kNoMemory));
    } catch (const std::exception&) {
        *out = GltfScene{};
        return Fail(why, KavTr("GltfReader", "glTF として読めません"));
    }
}

// Reads under kGltfMaxFileBytes and passes the file's folder, so relative URIs are looked for
// beside the file.
bool ReadGltfFile(const std::string& path, GltfScene* out, std::string* why) {
    FileBytes bytes;
    const FileReadResult r = ReadRegularFile(path, kGltfMaxFileBytes, &bytes);
    if (!r) return Fail(why, FileReadErrorText(r));
    return ReadGltf(bytes.data.get(), bytes.size, FolderOf(path), out, why);
}

// Each world matrix is the local one times the parent's world matrix in row-vector order; this
// works in one pass only because every parent comes before its children.
std::vector<D3DXMATRIX> GltfWorldMatrices(const GltfScene& scene) {
    std::vector<D3DXMATRIX> world(scene.nodes.size());
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const int p = scene.nodes[i].parent;
        if (p < 0)
            world[i] = scene.nodes[i].local;
        else
            D3DXMatrixMultiply(&world[i], &scene.nodes[i].local, &world[size_t(p)]);
    }
    return world;
}

void AppendMovedMesh(const XMeshData& from, const D3DXMATRIX& m, XMeshData* to) {
    D3DXMATRIX inv, normalMatrix;
    float det = 0;
    // Normals take the inverse transpose so they stay perpendicular under uneven scale; a matrix
    // with no inverse falls back to itself.
    if (D3DXMatrixInverse(&inv, &det, &m))
        D3DXMatrixTranspose(&normalMatrix, &inv);
    else
        normalMatrix = m;
    // A negative determinant mirrors the mesh, which would turn every face over, so the corners
    // are swapped back.
    const bool turned = D3DXMatrixDeterminant(&m) < 0;
    const uint32_t first = uint32_t(to->vertices.size());
    to->vertices.reserve(to->vertices.size() + from.vertices.size());
    for (const XVertex& v : from.vertices) {
        XVertex o = v;
        D3DXVECTOR3 p(v.pos[0], v.pos[1], v.pos[2]), n(v.normal[0], v.normal[1], v.normal[2]);
        D3DXVec3TransformCoord(&p, &p, &m);
        D3DXVec3TransformNormal(&n, &n, &normalMatrix);
        const float len = D3DXVec3Length(&n);
        // A zero or non-finite normal is left as transformed instead of normalised.
        if (len > 0 && std::isfinite(len)) n = n * (1.0f / len);
        for (int k = 0; k < 3; ++k) o.pos[k] = (&p.x)[k], o.normal[k] = (&n.x)[k];
        to->vertices.push_back(o);
    }
    // A trailing group of fewer than three indices is ignored.
    for (size_t i = 0; i + 2 < from.indices.size(); i += 3) {
        const uint32_t a = from.indices[i], b = from.indices[i + 1], c = from.indices[i + 2];
        if (turned)
            to->indices.insert(to->indices.end(), {first + a, first + c, first + b});
        else
            to->indices.insert(to->indices.end(), {first + a, first + b, first + c});
    }
    // Subsets are shifted past the materials already in to: with 3 there, from's subset 1 becomes
    // 4.
    const uint32_t firstSubset = uint32_t(to->materials.size());
    for (uint32_t s : from.attributes) to->attributes.push_back(firstSubset + s);
    for (size_t i = 0; i < from.materials.size(); ++i) {
        XMaterialData d = from.materials[i];
        // Texture slots are remapped by name into to's list, reusing a slot when the name is
        // already there.
        if (d.texture != kXNoTexture) {
            const std::string& name = from.textures[d.texture];
            auto it = std::find(to->textures.begin(), to->textures.end(), name);
            if (it == to->textures.end()) it = to->textures.insert(to->textures.end(), name);
            d.texture = uint32_t(it - to->textures.begin());
        }
        to->materials.push_back(d);
    }
    to->hasTexCoords = to->hasTexCoords || from.hasTexCoords;
    to->normalsComputed = to->normalsComputed || from.normalsComputed;
    to->meshCount += from.meshCount;
}

// Bakes every mesh node's world matrix into one flat mesh; fails when no node had a triangle.
bool FlattenGltfScene(const GltfScene& scene, XMeshData* out, std::string* why) {
    *out = XMeshData{};
    out->format = scene.binary ? "glTF (binary)" : "glTF";
    const std::vector<D3DXMATRIX> world = GltfWorldMatrices(scene);
    for (size_t i = 0; i < scene.nodes.size(); ++i)
        if (scene.nodes[i].hasMesh) AppendMovedMesh(scene.nodes[i].mesh, world[i], out);
    if (out->attributes.empty()) return Fail(why, KavTr("GltfReader", "三角形のメッシュがありません"));
    return true;
}
