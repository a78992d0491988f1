// OBJ files into plain mesh data (see obj_reader.h).
#include "obj_reader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <istream>
#include <map>
#include <new>
#include <streambuf>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/os/file_io.h"
#include "platform/os/tr_text.h"

namespace {

// The reason given when a std::bad_alloc is caught in ReadObjFile; it is passed through KavTr
// there, at the moment of the refusal.
const char kNoMemory[] = KAV_TR_NOOP("ObjReader", "メモリが足りないため読み込めません");

bool Space(char c) { return c == ' ' || c == '\t'; }
bool LineEnd(char c) { return c == '\n' || c == '\r'; }

// A stream over bytes already in memory, without a copy.
class MemoryBuffer : public std::streambuf {
public:
    // The get area points straight at the caller's bytes, so the buffer must outlive every stream
    // read through it. The input is a std::string, which ReadObjFile keeps alive until LoadObj
    // returns.
    MemoryBuffer(char* data, size_t size) { setg(data, data, data + size); }
};

// What the count of the lines found, before the text is parsed.
struct LineCounts {
    // Raw counts of lines, taken before parsing so that ReadObjFile can refuse a file before
    // tinyobjloader allocates anything for it.
    uint64_t positions = 0, texCoords = 0, normals = 0;
    uint64_t polygons = 0, triangles = 0;
    // Holds the first offending line only; later ones leave it unchanged.
    uint64_t line = 0;  // the line of a polygon with too many corners, else 0
};

// Counts the lines tinyobjloader would keep and turns those this reader does
// not use (tags, lines, points, skin weights) into comments, so that none of
// them costs memory. Lines end at CR or LF, as tinyobjloader splits them.
LineCounts CountAndStrip(std::string& text) {
    LineCounts n;
    const size_t size = text.size();
    uint64_t lineNo = 0;
    size_t i = 0;
    // Each pass handles one line, from i up to the CR or LF at end, and never touches the line end
    // itself.
    while (i < size) {
        size_t end = i;
        while (end < size && !LineEnd(text[end])) ++end;
        // A CR LF pair is one line end.
        ++lineNo;
        size_t t = i;
        while (t < end && Space(text[t])) ++t;
        // Gives '\0' past the line's end, so a short line such as "v" compares as no known tag,
        // not as a read beyond the line.
        auto at = [&](size_t k) { return t + k < end ? text[t + k] : '\0'; };
        const char c0 = at(0), c1 = at(1), c2 = at(2);
        if (c0 == 'v' && Space(c1)) {
            ++n.positions;
        } else if (c0 == 'v' && c1 == 't' && Space(c2)) {
            ++n.texCoords;
        } else if (c0 == 'v' && c1 == 'n' && Space(c2)) {
            ++n.normals;
        } else if (c0 == 'f' && Space(c1)) {
            uint64_t corners = 0;
            // Corners are runs of non-blank characters after the "f", so "f 1/1 2/2 3/3 4/4"
            // counts 4 corners and 2 triangles.
            for (size_t k = t + 1; k < end;) {
                while (k < end && Space(text[k])) ++k;
                // A NUL byte ends the corner count, as it would end the text for a C-string
                // parser.
                if (k >= end || text[k] == '\0') break;
                ++corners;
                while (k < end && !Space(text[k])) ++k;
            }
            ++n.polygons;
            if (corners > kObjMaxPolygonCorners && n.line == 0) n.line = lineNo;
            // A polygon is taken as a fan, so k corners give k - 2 triangles. "f 1 2 3 4 5" adds
            // 3; a face with fewer than 3 corners adds none.
            if (corners >= 3) n.triangles += corners - 2;
        } else if (((c0 == 't' || c0 == 'l' || c0 == 'p') && Space(c1)) ||
                   (c0 == 'v' && c1 == 'w' && Space(c2))) {
            // Overwriting the first character keeps the text's length, so the line counts and
            // offsets already found stay valid and no copy is made.
            text[t] = '#';
        }
        i = end;
        // CR, LF and CR LF each end a single line, so the line numbers match those in
        // tinyobjloader's errors.
        if (i < size && text[i] == '\r') ++i;
        if (i < size && text[i] == '\n') ++i;
    }
    return n;
}

// Rewrites exponents too long for tinyobjloader's number parser, which counts
// them in an int that overflows: the digits become zeros ending in 999, the
// same number as far as a float can tell (infinity or zero), in place.
void TameExponents(std::string& text) {
    const size_t size = text.size();
    for (size_t i = 1; i < size; ++i) {
        // Only an 'e' after a digit or a '.' starts an exponent, so the 'e' in names such as
        // "newmtl" or "usemtl" is left alone.
        if ((text[i] != 'e' && text[i] != 'E') ||
            !((text[i - 1] >= '0' && text[i - 1] <= '9') || text[i - 1] == '.'))
            continue;
        size_t k = i + 1;
        if (k < size && (text[k] == '+' || text[k] == '-')) ++k;
        const size_t start = k;
        uint64_t value = 0;
        while (k < size && text[k] >= '0' && text[k] <= '9') {
            // Capping the running value at 1,000,000 keeps the sum from overflowing, however many
            // digits follow. Only "more than 999" matters.
            value = std::min<uint64_t>(value * 10 + uint64_t(text[k] - '0'), 1000000);
            ++k;
        }
        // A value above 999 has at least four digits, so the three bytes written at k - 3 fall
        // inside them. For example, "1e12345" becomes "1e00999" and "2e-0001000" becomes
        // "2e-0000999". The sign and the length are kept.
        if (value > 999) {
            std::memset(&text[start], '0', k - start);
            std::memcpy(&text[k - 3], "999", 3);
        }
        // Resumes after the exponent's digits, so they are not scanned again as a new start.
        i = k - 1;
    }
}

// Counts the materials a library defines, as tinyobjloader makes them.
size_t CountMaterials(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size();) {
        size_t t = i;
        while (t < text.size() && Space(text[t])) ++t;
        // Counts lines whose first non-blank word begins with "newmtl". The count is an upper
        // bound on the materials LoadMtl makes, checked against kObjMaxMtlMaterials before any of
        // them is built.
        if (text.compare(t, 6, "newmtl") == 0) ++n;
        while (i < text.size() && !LineEnd(text[i])) ++i;
        while (i < text.size() && LineEnd(text[i])) ++i;
    }
    return n;
}

// Blender writes no Kd for a material whose colour comes from its texture
// (map_Kd): such a material is white, so that the texture shows as it is,
// where tinyobjloader would make it grey, or black after another material's
// Kd. A line "Kd 1 1 1" goes in after its newmtl line. Lines are split and
// their ends trimmed as tinyobjloader does.
void WhiteUnderTextures(std::string& text) {
    const size_t size = text.size();
    std::vector<size_t> at;            // where a Kd line goes in
    size_t block = std::string::npos;  // the line after the current material's newmtl
    bool kd = false, map = false;
    // Ends the current material's block: if it has a map_Kd and no Kd, it queues an insertion at
    // the line after its newmtl.
    const auto close = [&] {
        if (block != std::string::npos && map && !kd) at.push_back(block);
    };
    for (size_t i = 0; i < size;) {
        size_t end = i;
        while (end < size && !LineEnd(text[end])) ++end;
        size_t next = end;
        if (next < size && text[next] == '\r') ++next;
        if (next < size && text[next] == '\n') ++next;
        size_t t = i, last = end;
        while (t < end && Space(text[t])) ++t;
        while (last > t && Space(text[last - 1])) --last;
        const std::string_view line(text.data() + t, last - t);
        const auto spaceAt = [&](size_t k) { return k < line.size() && Space(line[k]); };
        // The prefix must be followed by a blank, so "newmtlx" or "Kd_extra" is not taken for a
        // tag. A line with "newmtl" and no name is not taken either.
        if (line.starts_with("newmtl") && spaceAt(6)) {
            close();
            // The insertion point is the start of the next line, so the added "Kd 1 1 1" sits
            // directly under the newmtl line. It then comes before any Kd-less settings, which it
            // therefore cannot override.
            block = next;
            kd = map = false;
        } else if (line.starts_with("Kd") && spaceAt(2)) {
            kd = true;
        } else if (line.starts_with("map_Kd") && spaceAt(6)) {
            map = true;
        }
        i = next;
    }
    // Closes the last material, which has no newmtl after it to close it.
    close();
    if (at.empty()) return;
    std::string out;
    // Each insertion adds exactly 9 bytes ("Kd 1 1 1\n"), so the reserve covers the whole result.
    // The points in at are in increasing order, as the copy loop needs.
    out.reserve(size + at.size() * 9);
    size_t from = 0;
    for (const size_t p : at) {
        out.append(text, from, p - from);
        out += "Kd 1 1 1\n";
        from = p;
    }
    out.append(text, from);
    text = std::move(out);
}

// Hands tinyobjloader the libraries the file names, within their ceilings.
// A refusal is kept here: tinyobjloader only warns and goes on.
class LibraryReader : public tinyobj::MaterialReader {
public:
    // Only a reference is held, so the source must outlive this reader. ReadObjFile keeps both
    // alive across LoadObj.
    explicit LibraryReader(const ObjLibrarySource& source) : source_(source) {}

    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* names, std::string* warn, std::string* err) override {
        // Once one library has been refused, every later one is skipped, so only the first reason
        // is kept. With no source set, every library counts as absent.
        if (!refusal.empty() || !source_) return false;
        if (!ObjNameStaysInFolder(name)) {
            refusal = FillArgs(
                KavTr("ObjReader", "材料ファイル「%1」が OBJ ファイルのフォルダの外を指しています"), {name});
            return false;
        }
        std::string bytes, why;
        switch (source_(name, &bytes, &why)) {
            // A missing library is not an error: tinyobjloader goes on, and the faces that use its
            // materials end up with none.
            case ObjLibrary::Missing:
                return false;
            case ObjLibrary::Refused:
                refusal = FillArgs(KavTr("ObjReader", "材料ファイル「%1」を読めません: %2"), {name, why});
                return false;
            case ObjLibrary::Found:
                break;
        }
        // The limits are checked against the library's bytes as read. The Kd lines added later are
        // not counted towards kObjMaxMtlBytes.
        TameExponents(bytes);
        // Both totals add up over every library the file names, so several libraries together
        // share one ceiling.
        bytes_ += bytes.size();
        count_ += CountMaterials(bytes);
        if (bytes_ > kObjMaxMtlBytes || count_ > kObjMaxMtlMaterials) {
            refusal = KavTr("ObjReader", "材料ファイルが大きすぎます");
            return false;
        }
        WhiteUnderTextures(bytes);
        MemoryBuffer buffer(bytes.data(), bytes.size());
        std::istream in(&buffer);
        // LoadMtl appends to the materials and to the name-to-index map that LoadObj shares across
        // libraries. The result is always treated as success, so parse trouble inside one library
        // only adds warnings.
        tinyobj::LoadMtl(names, materials, &in, warn, err);
        return true;
    }

    std::string refusal;

private:
    const ObjLibrarySource& source_;
    size_t bytes_ = 0, count_ = 0;
};

// The line number in one of tinyobjloader's error texts, or 0.
uint64_t LineOf(const std::string& err) {
    const size_t at = err.find("line ");
    return at == std::string::npos ? 0 : std::strtoull(err.c_str() + at + 5, nullptr, 10);
}

std::string Num(uint64_t n) { return std::to_string(n); }

// NaN and infinities become 0, so values that TameExponents pushed to infinity cannot reach the
// mesh.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

D3DMATERIAL9 MaterialOf(const tinyobj::material_t& m) {
    D3DMATERIAL9 d{};
    // The alpha comes from the material's dissolve; ambient, specular and emissive are opaque.
    d.Diffuse = {m.diffuse[0], m.diffuse[1], m.diffuse[2], m.dissolve};
    d.Ambient = {m.ambient[0], m.ambient[1], m.ambient[2], 1.0f};
    d.Specular = {m.specular[0], m.specular[1], m.specular[2], 1.0f};
    d.Emissive = {m.emission[0], m.emission[1], m.emission[2], 1.0f};
    d.Power = m.shininess;
    return d;
}

bool Build(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes,
           const std::vector<tinyobj::material_t>& materials, XMeshData* out, std::string* why) {
    const size_t np = attrib.vertices.size() / 3;
    const size_t nt = attrib.texcoords.size() / 2;
    const size_t nn = attrib.normals.size() / 3;
    auto position = [&](size_t i) {
        const float* p = &attrib.vertices[i * 3];
        // Mirrors z from the file's right-handed axes into the editor's left-handed ones. Every
        // position and normal taken from the file passes through the same negation.
        return std::array<float, 3>{Finite(p[0]), Finite(p[1]), -Finite(p[2])};
    };

    // Subsets in the order materials are first used; index 0 stands for "none".
    std::vector<uint32_t> subsetOf(materials.size() + 1, UINT32_MAX);
    // Together with subsetOf, this maps a material index m (or -1) to slot m + 1 and then to a
    // subset number. If a file first uses material 2 and then none, slot 3 gets subset 0 and slot
    // 0 gets subset 1.
    std::vector<int> subsetMaterial;  // the material of each subset, -1 for none
    uint64_t triangles = 0;
    bool anyMissingNormal = false, anyTexCoord = false;
    for (const tinyobj::shape_t& s : shapes) {
        const tinyobj::mesh_t& m = s.mesh;
        size_t c = 0;
        for (size_t f = 0; f < m.num_face_vertices.size(); ++f) {
            const size_t k = m.num_face_vertices[f];
            // Checks that a face's corner count fits the remaining indices before any corner is
            // read, because later passes index m.indices without checks.
            if (c + k > m.indices.size()) {
                *why = KavTr("ObjReader", "面の頂点の数が合いません");
                return false;
            }
            for (size_t q = c; q < c + k; ++q) {
                const tinyobj::index_t& ix = m.indices[q];
                // The vertex number is reported one-based, as written in the file, so index -1
                // shows as 0.
                if (ix.vertex_index < 0 || size_t(ix.vertex_index) >= np) {
                    *why = FillArgs(KavTr("ObjReader", "面が存在しない頂点 (%1 番) を指しています"),
                                    {Num(uint64_t(int64_t(ix.vertex_index) + 1))});
                    return false;
                }
                // -1 means "none given"; anything below that, or past the end of the array, is
                // refused. This lets later passes index the attribute arrays directly.
                if (ix.texcoord_index < -1 || (ix.texcoord_index >= 0 && size_t(ix.texcoord_index) >= nt)) {
                    *why = KavTr("ObjReader", "面が存在しないテクスチャ座標を指しています");
                    return false;
                }
                if (ix.normal_index < -1 || (ix.normal_index >= 0 && size_t(ix.normal_index) >= nn)) {
                    *why = KavTr("ObjReader", "面が存在しない法線を指しています");
                    return false;
                }
                anyMissingNormal |= ix.normal_index < 0;
                anyTexCoord |= ix.texcoord_index >= 0;
            }
            c += k;
            // Faces with fewer than three corners still advance c, but add no triangle and claim
            // no subset.
            if (k < 3) continue;
            triangles += k - 2;
            int mat = f < m.material_ids.size() ? m.material_ids[f] : -1;
            // Out-of-range material ids fall back to "none", the same as faces with no material.
            if (mat < 0 || size_t(mat) >= materials.size()) mat = -1;
            uint32_t& sub = subsetOf[size_t(mat + 1)];
            if (sub == UINT32_MAX) {
                if (subsetMaterial.size() >= kXMaxMaterials) {
                    *why = FillArgs(KavTr("ObjReader", "材料が多すぎます (上限 %1)"), {Num(kXMaxMaterials)});
                    return false;
                }
                sub = uint32_t(subsetMaterial.size());
                subsetMaterial.push_back(mat);
            }
        }
    }
    // Tells an empty file (no positions) apart from one whose positions are never joined into a
    // triangle.
    if (triangles == 0) {
        *why = np == 0 ? KavTr("ObjReader", "OBJ ファイルに頂点がありません")
                       : KavTr("ObjReader", "OBJ ファイルに面がありません");
        return false;
    }
    // Checked on the exact count after parsing, because n.triangles in ReadObjFile counts every
    // "f" line, including ones tinyobjloader may not keep.
    if (triangles > kXMaxFaces) {
        *why = FillArgs(KavTr("ObjReader", "面が多すぎます (上限 %1)"), {Num(kXMaxFaces)});
        return false;
    }

    // Smooth normals of the positions, for corners the file gives none:
    // each face's area-weighted normal added to its corners' positions.
    std::vector<float> smooth;
    // Runs only when some corner lacks a normal; otherwise smooth stays empty and is never read.
    if (anyMissingNormal) {
        smooth.assign(np * 3, 0.0f);
        for (const tinyobj::shape_t& s : shapes) {
            const tinyobj::mesh_t& m = s.mesh;
            size_t c = 0;
            for (size_t f = 0; f < m.num_face_vertices.size(); c += m.num_face_vertices[f], ++f) {
                const size_t k = m.num_face_vertices[f];
                if (k < 3) continue;
                float sum[3] = {0, 0, 0};
                const auto a = position(size_t(m.indices[c].vertex_index));
                // The cross product of two fan edges is twice the triangle's area along its
                // normal, so summing them weights each face by its area. The corner order matches
                // the reversed winding used when the triangles are placed, so the sum points out
                // of the front faces.
                for (size_t q = 1; q + 1 < k; ++q) {
                    // Mirrored corners in the order the mesh keeps them: a, q+1, q.
                    const auto b = position(size_t(m.indices[c + q + 1].vertex_index));
                    const auto d = position(size_t(m.indices[c + q].vertex_index));
                    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                    const float w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
                    sum[0] += u[1] * w[2] - u[2] * w[1];
                    sum[1] += u[2] * w[0] - u[0] * w[2];
                    sum[2] += u[0] * w[1] - u[1] * w[0];
                }
                for (size_t q = c; q < c + k; ++q)
                    for (int i = 0; i < 3; ++i) smooth[size_t(m.indices[q].vertex_index) * 3 + i] += sum[i];
            }
        }
        for (size_t i = 0; i < np; ++i) {
            float* n = &smooth[i * 3];
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            // A position used by no face, or whose faces cancel out or overflow, gets a zero
            // normal rather than NaN.
            if (len > 0 && std::isfinite(len))
                for (int k = 0; k < 3; ++k) n[k] /= len;
            else
                n[0] = n[1] = n[2] = 0;
        }
    }

    // One vertex per distinct triple: the vertices of a position are chained
    // from its first one, so a lookup walks only that position's few splits.
    std::vector<uint32_t> head(np, UINT32_MAX), next;
    std::vector<int> keyTex, keyNormal;
    // Returns false only at the vertex ceiling, with *why set. A corner that repeats an earlier
    // triple gets that vertex's id back.
    auto vertexOf = [&](const tinyobj::index_t& ix, uint32_t* id) {
        const size_t p = size_t(ix.vertex_index);
        // Walks the chain of vertices already made for this position. The chain is usually a few
        // entries long, for seams in normals or UVs.
        for (uint32_t v = head[p]; v != UINT32_MAX; v = next[v])
            if (keyTex[v] == ix.texcoord_index && keyNormal[v] == ix.normal_index) return *id = v, true;
        if (out->vertices.size() >= kXMaxVertices) {
            *why = FillArgs(KavTr("ObjReader", "頂点が多すぎます (上限 %1)"), {Num(kXMaxVertices)});
            return false;
        }
        XVertex x{};
        const auto pos = position(p);
        std::memcpy(x.pos, pos.data(), sizeof x.pos);
        if (ix.normal_index >= 0) {
            const float* n = &attrib.normals[size_t(ix.normal_index) * 3];
            x.normal[0] = Finite(n[0]), x.normal[1] = Finite(n[1]), x.normal[2] = -Finite(n[2]);
        } else {
            std::memcpy(x.normal, &smooth[p * 3], sizeof x.normal);
        }
        if (ix.texcoord_index >= 0) {
            const float* t = &attrib.texcoords[size_t(ix.texcoord_index) * 2];
            // V is flipped because the OBJ origin is at the bottom and the editor's is at the top.
            // For example, v = 0.25 becomes 0.75.
            x.uv[0] = Finite(t[0]), x.uv[1] = 1.0f - Finite(t[1]);
        }
        *id = uint32_t(out->vertices.size());
        out->vertices.push_back(x);
        // The new vertex becomes the head of its position's chain; next, keyTex and keyNormal stay
        // parallel to out->vertices.
        next.push_back(head[p]);
        keyTex.push_back(ix.texcoord_index);
        keyNormal.push_back(ix.normal_index);
        head[p] = *id;
        return true;
    };

    // Triangles grouped by subset, file order kept within each: count, then place.
    const size_t subsets = subsetMaterial.size();
    std::vector<size_t> start(subsets + 1, 0);
    for (const tinyobj::shape_t& s : shapes) {
        const tinyobj::mesh_t& m = s.mesh;
        for (size_t f = 0; f < m.num_face_vertices.size(); ++f) {
            const size_t k = m.num_face_vertices[f];
            if (k < 3) continue;
            int mat = f < m.material_ids.size() ? m.material_ids[f] : -1;
            if (mat < 0 || size_t(mat) >= materials.size()) mat = -1;
            // Counts each subset's triangles into the slot after it, so that the prefix sum below
            // gives each subset's start. Two subsets with 2 and 3 triangles give start {0, 2, 5}.
            start[subsetOf[size_t(mat + 1)] + 1] += k - 2;
        }
    }
    for (size_t i = 0; i < subsets; ++i) start[i + 1] += start[i];
    out->indices.resize(size_t(triangles) * 3);
    out->attributes.resize(size_t(triangles));
    // Each subset's write cursor, starting at its first slot; it stops exactly at the next
    // subset's start.
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (const tinyobj::shape_t& s : shapes) {
        const tinyobj::mesh_t& m = s.mesh;
        size_t c = 0;
        for (size_t f = 0; f < m.num_face_vertices.size(); c += m.num_face_vertices[f], ++f) {
            const size_t k = m.num_face_vertices[f];
            if (k < 3) continue;
            int mat = f < m.material_ids.size() ? m.material_ids[f] : -1;
            if (mat < 0 || size_t(mat) >= materials.size()) mat = -1;
            const uint32_t sub = subsetOf[size_t(mat + 1)];
            uint32_t first, prev, cur;
            // The fan shares corner 0. For corners 0 to 4 this yields (0,2,1), (0,3,2) and
            // (0,4,3): each triangle is written as first, cur, prev.
            if (!vertexOf(m.indices[c], &first) || !vertexOf(m.indices[c + 1], &prev)) return false;
            for (size_t q = 2; q < k; ++q) {
                if (!vertexOf(m.indices[c + q], &cur)) return false;
                const size_t t = fill[sub]++;
                // Reversed winding: the mirror turns the file's front faces away.
                out->indices[t * 3] = first;
                out->indices[t * 3 + 1] = cur;
                out->indices[t * 3 + 2] = prev;
                out->attributes[t] = sub;
                prev = cur;
            }
        }
    }

    // Materials and their textures, each texture name once.
    std::unordered_map<std::string, uint32_t> textureIds;
    size_t nameBytes = 0;
    // Materials go out in subset order, so attribute value s names materials[s].
    for (const int mat : subsetMaterial) {
        XMaterialData d{};
        if (mat < 0) {
            // Faces with no material get white diffuse with no specular or emission, so any vertex
            // lighting shows unchanged.
            d.material.Diffuse = {1, 1, 1, 1};
            d.material.Specular = {0, 0, 0, 1};
            d.material.Emissive = {0, 0, 0, 1};
        } else {
            const tinyobj::material_t& m = materials[size_t(mat)];
            d.material = MaterialOf(m);
            const std::string& tex = m.diffuse_texname;
            if (!tex.empty()) {
                // A texture name that points outside the OBJ folder rejects the whole file, the
                // same as for material libraries.
                if (!ObjNameStaysInFolder(tex)) {
                    *why = FillArgs(
                        KavTr("ObjReader", "テクスチャ「%1」が OBJ ファイルのフォルダの外を指しています"),
                        {tex});
                    return false;
                }
                // A texture shared by several materials is stored once; each material gets the
                // index of its first occurrence.
                auto [it, fresh] = textureIds.try_emplace(tex, uint32_t(out->textures.size()));
                if (fresh) {
                    // The +1 counts a terminator per name in the kXMaxTextureNameBytes budget.
                    // Only names stored for the first time count.
                    nameBytes += tex.size() + 1;
                    if (nameBytes > kXMaxTextureNameBytes) {
                        *why = KavTr("ObjReader", "テクスチャ名が長すぎます");
                        return false;
                    }
                    out->textures.push_back(tex);
                }
                d.texture = it->second;
            }
        }
        out->materials.push_back(d);
    }
    // True if at least one corner gave a texture coordinate; corners without one keep uv (0, 0).
    out->hasTexCoords = anyTexCoord;
    out->normalsComputed = anyMissingNormal;
    return true;
}

}  // namespace

bool ObjNameStaysInFolder(const std::string& name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    // A drive ("C:") anywhere at the start, with or without a separator after it.
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t i = 0;
    // Using <= lets the last segment after the final separator be checked too. "a/../b" and
    // "..\\x" both fail on a ".." segment, while "a..b" passes.
    while (i <= name.size()) {
        size_t end = name.find_first_of("/\\", i);
        if (end == std::string::npos) end = name.size();
        if (name.compare(i, end - i, "..") == 0) return false;
        i = end + 1;
    }
    return true;
}

ObjLibrarySource ObjLibrariesIn(const std::string& folder) {
    return [folder](const std::string& name, std::string* bytes, std::string* why) {
        std::string path = name;
        // Backslashes become '/' so that names written on Windows resolve on any platform;
        // ObjNameStaysInFolder has already treated both as separators.
        for (char& c : path)
            if (c == '\\') c = '/';
        if (!folder.empty()) path = folder + "/" + path;
        FileBytes data;
        const FileReadResult r = ReadRegularFile(path, kObjMaxMtlBytes, &data);
        // Only "not there" counts as Missing, which lets the model load without the library. Every
        // other failure refuses the file with the read error's text.
        if (r.status == FileReadResult::OpenFailed && (r.err == ENOENT || r.err == ENOTDIR))
            return ObjLibrary::Missing;
        if (!r) {
            *why = FileReadErrorText(r);
            return ObjLibrary::Refused;
        }
        bytes->assign(reinterpret_cast<const char*>(data.data.get()), data.size);
        return ObjLibrary::Found;
    };
}

bool ReadObjFile(const unsigned char* data, size_t size, const ObjLibrarySource& libraries, XMeshData* out,
                 std::string* why) {
    *out = XMeshData{};
    why->clear();
    // The size is checked before the bytes are copied into a string, so an oversized input costs
    // no memory.
    if (size > kXMaxFileBytes) {
        *why =
            FillArgs(KavTr("ObjReader", "ファイルが大きすぎます (上限 %1)"), {ByteSizeText(kXMaxFileBytes)});
        return false;
    }
    try {
        std::string text(reinterpret_cast<const char*>(data), size);
        // Counting and stripping come before TameExponents, which keeps the length of the text, so
        // the stripped lines stay exactly as counted.
        const LineCounts n = CountAndStrip(text);
        TameExponents(text);
        if (n.line) {
            *why = FillArgs(KavTr("ObjReader", "%1 行目の多角形の頂点が多すぎます (上限 %2)"),
                            {Num(n.line), Num(kObjMaxPolygonCorners)});
            return false;
        }
        // Each count is an upper bound on what tinyobjloader will allocate, so a file too big for
        // the mesh limits is refused before parsing.
        if (n.positions > kXMaxVertices || n.texCoords > kXMaxVertices || n.normals > kXMaxVertices) {
            *why = FillArgs(KavTr("ObjReader", "頂点が多すぎます (上限 %1)"), {Num(kXMaxVertices)});
            return false;
        }
        if (n.polygons > kXMaxFaces || n.triangles > kXMaxFaces) {
            *why = FillArgs(KavTr("ObjReader", "面が多すぎます (上限 %1)"), {Num(kXMaxFaces)});
            return false;
        }
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string err;
        LibraryReader reader(libraries);
        MemoryBuffer buffer(text.data(), text.size());
        std::istream in(&buffer);
        // No warnings: tinyobjloader would add a line of text for each
        // unknown material a file uses, however often.
        const bool ok = tinyobj::LoadObj(&attrib, &shapes, &materials, nullptr, &err, &in, &reader,
                                         /*triangulate=*/false, /*default_vcols_fallback=*/false);
        // A refused library takes priority over LoadObj's own result, because tinyobjloader only
        // warns about it and goes on.
        if (!reader.refusal.empty()) {
            *why = reader.refusal;
            return false;
        }
        if (!ok) {
            const uint64_t line = LineOf(err);
            *why = line ? FillArgs(
                              KavTr("ObjReader", "%1 行目が読めません (面や線の番号が 0 か数ではありません)"),
                              {Num(line)})
                        : KavTr("ObjReader", "OBJ ファイルとして読めません");
            return false;
        }
        // Frees the text and the vertex colours before Build makes the mesh, so both are not held
        // at once at the peak of memory use.
        text = std::string();
        attrib.colors = {};
        out->format = "OBJ";
        out->floatBits = 32;
        out->meshCount = int(std::min<size_t>(shapes.size(), INT32_MAX));
        // On failure, out is reset so that no half-built mesh remains alongside *why.
        if (!Build(attrib, shapes, materials, out, why)) {
            *out = XMeshData{};
            return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        *out = XMeshData{};
        *why = KavTr("ObjReader", kNoMemory);
        return false;
    }
}
