// A figure from a glTF scene (see gltf_import.h).
#include "gltf_import.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "files/modfile.h"
#include "model/motion.h"
#include "platform/d3d/d3dx_mesh.h"
#include "platform/os/file_io.h"
#include "platform/os/number_text.h"
#include "platform/os/sjis_bytes.h"
#include "platform/win/paths.h"
#include "platform/win/sjis.h"
#include "xfile/gltf_reader.h"

namespace {

// The root part's name; it is also put in `taken` first, so no imported node can get it.
const char kRootName[] = "\x91\x53\x90\x67";  // "全身" in CP932

// The length is passed explicitly, so the whole std::string is converted, including any embedded
// NUL bytes.
QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// ---- names

// The node's name in CP932: characters CP932 lacks become "_", at most 254
// bytes, "node" when nothing is left.
std::string SjisName(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Length of the UTF-8 sequence from its lead byte: 110xxxxx gives 2, 1110xxxx gives 3,
        // 11110xxx gives 4. A continuation byte or an invalid lead counts as one byte, which then
        // becomes "_". Example: "é" is 0xC3 0xA9, and 0xC3 >> 5 == 6, so n = 2.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        // A sequence cut off at the end of the string is clamped, so substr never reads past it.
        n = std::min(n, utf8.size() - i);
        std::string sjis;
        // Control characters, and any sequence Utf8ToCp932 refuses or turns into nothing, become
        // one "_" each.
        if (c >= 0x20 && Utf8ToCp932(std::string_view(utf8).substr(i, n), &sjis) && !sjis.empty())
            out += sjis;
        else
            out += '_';
        i += n;
    }
    // Cut to the prefix SjisPrefixLength allows within kNameSize - 1 bytes.
    out.resize(SjisPrefixLength(out, kNameSize - 1));
    // Only an empty node name can leave nothing here, because every other input adds at least one
    // byte.
    return out.empty() ? std::string("node") : out;
}

// A name no part has yet: "_2", "_3", ... added (the base cut to make room).
std::string UniqueName(const std::string& name, std::set<std::string>* taken) {
    std::string candidate = name;
    // Suffixes are tried in turn until one is free. Example: if "arm" and "arm_2" are taken,
    // "arm_3" is returned. The base is shortened so that base plus suffix still fits kNameSize - 1
    // bytes.
    for (int n = 2; taken->count(candidate); ++n) {
        const std::string suffix = "_" + std::to_string(n);
        candidate = name.substr(0, SjisPrefixLength(name, kNameSize - 1 - suffix.size())) + suffix;
    }
    // The result is recorded so that later calls avoid it. A name that was already free comes back
    // unchanged.
    taken->insert(candidate);
    return candidate;
}

// Letters, digits, '-' and '_' of a node's name, for a file name.
std::string AsciiPart(const std::string& utf8) {
    // Bytes of multi-byte UTF-8 characters fail every range test and are dropped. Example: "腕_L"
    // gives "_L".
    std::string out;
    for (char c : utf8)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_')
            out += c;
    // At most 32 characters go into the file name.
    return out.substr(0, 32);
}

// ---- the text X file

// One line of numbers: `indent`, each number followed by ';', then `end`. The
// shortest text of each float, with a '.' whatever the user's locale: the
// reader takes nothing else.
void Put(std::string* out, const char* indent, std::initializer_list<float> values, const char* end) {
    *out += indent;
    for (float v : values) *out += NumberText(v) + ";";
    *out += end;
    *out += "\n";
}

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    // Each '"' becomes '\'' so a name cannot end the quoted string early.
    for (char c : s) out += c == '"' ? '\'' : c;
    return out + "\"";
}

// A text X file of one mesh: vertices, triangles, normals, texture
// coordinates and one material per subset. `textures` are the stored names
// (CP932) of the mesh's texture names, empty where it has none.
std::string XText(const XMeshData& m, const std::vector<std::string>& textures) {
    std::string out = "xof 0303txt 0032\n\n";
    // One triangle per attribute entry, so `indices` must hold 3 * nf entries.
    const size_t nv = m.vertices.size(), nf = m.attributes.size();
    // Every list separates its items with ',' and ends its last item with ';'.
    out += "Mesh {\n " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; ++i)
        Put(&out, " ", {m.vertices[i].pos[0], m.vertices[i].pos[1], m.vertices[i].pos[2]},
            i + 1 < nv ? "," : ";");
    // The face list is written twice: once for the positions and once inside MeshNormals. Each
    // vertex's normal has the same index as the vertex.
    auto faces = [&] {
        out += " " + std::to_string(nf) + ";\n";
        for (size_t f = 0; f < nf; ++f)
            out += " 3;" + std::to_string(m.indices[3 * f]) + "," + std::to_string(m.indices[3 * f + 1]) +
                   "," + std::to_string(m.indices[3 * f + 2]) + ";" + (f + 1 < nf ? "," : ";") + "\n";
    };
    faces();
    out += " MeshNormals {\n " + std::to_string(nv) + ";\n";
    for (size_t i = 0; i < nv; ++i)
        Put(&out, " ", {m.vertices[i].normal[0], m.vertices[i].normal[1], m.vertices[i].normal[2]},
            i + 1 < nv ? "," : ";");
    faces();
    out += " }\n";
    // Texture coordinates are written only when the mesh has them.
    if (m.hasTexCoords) {
        out += " MeshTextureCoords {\n " + std::to_string(nv) + ";\n";
        for (size_t i = 0; i < nv; ++i)
            Put(&out, " ", {m.vertices[i].uv[0], m.vertices[i].uv[1]}, i + 1 < nv ? "," : ";");
        out += " }\n";
    }
    // Material count, face count, then each face's material index in face order.
    out +=
        " MeshMaterialList {\n " + std::to_string(m.materials.size()) + ";\n " + std::to_string(nf) + ";\n";
    for (size_t f = 0; f < nf; ++f)
        out += " " + std::to_string(m.attributes[f]) + (f + 1 < nf ? ",\n" : ";\n");
    for (size_t i = 0; i < m.materials.size(); ++i) {
        const D3DMATERIAL9& d = m.materials[i].material;
        out += "  Material {\n";
        // Diffuse RGBA, power, specular RGB, emissive RGB, in the order the Material block lists
        // them.
        Put(&out, "  ", {d.Diffuse.r, d.Diffuse.g, d.Diffuse.b, d.Diffuse.a}, ";");
        Put(&out, "  ", {d.Power}, "");
        Put(&out, "  ", {d.Specular.r, d.Specular.g, d.Specular.b}, ";");
        Put(&out, "  ", {d.Emissive.r, d.Emissive.g, d.Emissive.b}, ";");
        // A material has no TextureFilename when it has no texture, or when its image could not be
        // written (empty stored name).
        const uint32_t t = m.materials[i].texture;
        if (t != kXNoTexture && !textures[t].empty())
            out += "   TextureFilename {\n    " + Quoted(textures[t]) + ";\n   }\n";
        out += "  }\n";
    }
    out += " }\n}\n";
    return out;
}

// ---- the part tree

struct Tree {
    // Owns the part tree. The destructor frees the whole subtree, so every early return and
    // exception inside ImportGltfFigure releases it.
    _MOTIONDATA data{};
    MOTIONOBJ* root = nullptr;
    ~Tree() {
        if (root) FreeSubtree(root, nullptr, nullptr);
    }
};

// A root part "全身" that belongs to no document.
MOTIONOBJ* NewRoot() {
    // A stack part serves only as a parent: OBJInit adds the new part as its child, which is then
    // taken and detached.
    MOTIONOBJ holder;
    holder.NextIsSibling = 0;
    holder.pChild = nullptr;
    OBJInit(&holder, kRootName);
    MOTIONOBJ* root = holder.pChild;
    // Cleared because `holder` dies when this function returns.
    root->pParent = nullptr;
    return root;
}

// The PNG bytes of an image of the file: PNG kept as it is, anything else the
// editor can decode written again as PNG. Empty when it cannot be decoded.
std::string PngBytes(const GltfImage& image) {
    // The 8-byte PNG file signature.
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // A PNG image is copied byte for byte, without being encoded again.
    if (image.bytes.size() >= 8 && std::memcmp(image.bytes.data(), kPng, 8) == 0)
        return std::string(image.bytes.begin(), image.bytes.end());
    const QImage decoded = DecodeTextureImage(image.bytes.data(), image.bytes.size(), image.uri);
    // An undecodable image returns empty, and the caller then leaves that texture out.
    if (decoded.isNull()) return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(decoded)) return {};
    return std::string(png.constData(), size_t(png.size()));
}

// One file to write: its absolute target path and its full contents. All of them are built before
// any is written.
struct Output {
    QString path;
    std::string bytes;
};

}  // namespace

// Reads the glTF scene and keeps each mesh node and its ancestors as parts under a new root. For
// every mesh node it writes a text X file, one PNG for each image a material uses, and then the
// .mod. All files are prepared before any is committed. Returns false with *why set on failure.
bool ImportGltfFigure(const QString& gltfPath, const QString& modPath, const GltfImportOptions& options,
                      GltfImportReport* report, QString* why) {
    *report = GltfImportReport{};
    try {
        const QFileInfo modInfo(modPath);
        const QString folder = modInfo.absolutePath();
        // The target folder is checked before the glTF file is read.
        if (!QFileInfo(folder).isDir()) {
            *why =
                QCoreApplication::translate("GltfImport", "書き出し先のフォルダがありません: %1").arg(folder);
            return false;
        }
        GltfScene scene;
        std::string reason;
        if (!ReadGltfFile(QStringToLocal(gltfPath), &scene, &reason)) {
            *why = FromUtf8(reason);
            return false;
        }
        for (const std::string& n : scene.notices) report->notices << FromUtf8(n);

        // Nodes with a mesh and every node above one.
        const size_t count = scene.nodes.size();
        std::vector<bool> keep(count);
        // Runs from the last node to the first, so a mark set on a parent is passed on to the
        // grandparent. This relies on each node's parent having a lower index than the node, an
        // order the build loop below also needs.
        for (size_t i = count; i-- > 0;) {
            if (scene.nodes[i].hasMesh) keep[i] = true;
            if (keep[i] && scene.nodes[i].parent >= 0) keep[size_t(scene.nodes[i].parent)] = true;
        }
        const long skipped = std::count(keep.begin(), keep.end(), false);
        // Every node was skipped: no node in the scene has a mesh.
        if (skipped == long(count)) {
            *why = QCoreApplication::translate("GltfImport", "三角形のメッシュを持つノードがありません");
            return false;
        }
        // The kept nodes plus the root part must fit kModMaxParts. Example: with 3 of 5 nodes
        // kept, 4 parts are needed. The limit shown to the user is kModMaxParts - 1 because the
        // root takes one part.
        if (count - size_t(skipped) + 1 > size_t(kModMaxParts)) {
            *why = QCoreApplication::translate("GltfImport", "ノードが多すぎます (上限 %1)")
                       .arg(kModMaxParts - 1);
            return false;
        }
        if (skipped)
            report->notices << QCoreApplication::translate(
                                   "GltfImport", "メッシュを持たないノード %1 個は読み込みませんでした")
                                   .arg(skipped);

        const std::vector<D3DXMATRIX> world = GltfWorldMatrices(scene);
        const QString base = modInfo.completeBaseName();
        // Turns an output path into the name stored in the file, relative to options.startDir or,
        // when that is empty, the current directory. On refusal it sets *why and returns false.
        auto stored = [&](const QString& file, std::string* out) {
            const std::string dir =
                QStringToLocal(options.startDir.isEmpty() ? QDir::currentPath() : options.startDir);
            const std::string local = QStringToLocal(file);
            if (StoredRelativePath(dir.c_str(), local.c_str(), out)) return true;
            *why = QCoreApplication::translate(
                       "GltfImport",
                       "このファイルの場所はファイルに記録できません\n%1\n(パスが長すぎるか、Shift-JIS "
                       "にない文字を含みます)")
                       .arg(file);
            return false;
        };

        // Textures: each image a material uses, once, as PNG.
        std::vector<Output> outputs;
        std::map<long, std::string> textureNames;  // image -> stored name ("" when it cannot be had)
        // Maps a mesh's texture name to its image. Each image is converted once and cached,
        // failures included as "", so an unreadable image is reported only once.
        auto texture = [&](const std::string& name) -> std::string {
            const long i = GltfImageOfTextureName(name);
            if (i < 0 || size_t(i) >= scene.images.size()) return {};
            auto [it, fresh] = textureNames.try_emplace(i);
            if (!fresh) return it->second;
            std::string png = PngBytes(scene.images[size_t(i)]);
            if (png.empty()) {
                report->notices << QCoreApplication::translate(
                                       "GltfImport", "画像 %1 を読めないため、テクスチャなしにしました")
                                       .arg(i);
                return {};
            }
            // Example: image 0 for "dance.mod" becomes "dance_tex_0.png".
            const QString path = QDir(folder).filePath(QStringLiteral("%1_tex_%2.png").arg(base).arg(i));
            std::string name_;
            // Called from inside the mesh loop, so a refusal throws instead of returning. The
            // runtime_error handler below leaves *why as `stored` set it.
            if (!stored(path, &name_)) throw std::runtime_error("path");
            outputs.push_back({path, std::move(png)});
            it->second = name_;
            return name_;
        };

        Tree tree;
        tree.root = NewRoot();
        // Every slot gets the speed AnimeFramePlus.
        for (float& s : tree.data.Speed) s = AnimeFramePlus;
        std::set<std::string> taken{kRootName};
        // Node index to its part; skipped nodes stay null. A kept node's parent is always kept and
        // comes earlier, so partOf[p] is already set when it is read.
        std::vector<MOTIONOBJ*> partOf(count, nullptr);
        int number = 0;
        for (size_t i = 0; i < count; ++i) {
            if (!keep[i]) continue;
            const GltfNode& node = scene.nodes[i];
            const int p = node.parent;
            MOTIONOBJ* parent = p >= 0 ? partOf[size_t(p)] : tree.root;
            const std::string wanted = SjisName(node.name);
            const std::string name = UniqueName(wanted, &taken);
            // Reported when a suffix was added or the CP932 name reads back differently, for
            // example after characters were replaced or the name was cut.
            if (name != wanted || FromUtf8(node.name) != SjisToQString(name))
                report->renamed << QCoreApplication::translate("GltfImport", "「%1」 → 「%2」")
                                       .arg(FromUtf8(node.name), SjisToQString(name));
            MOTIONOBJ* part = AddPartUnder(parent, name.c_str());
            partOf[i] = part;
            ++number;
            // The offset from the parent part's origin, both in world space.
            const D3DXVECTOR3 at(world[i].m[3][0], world[i].m[3][1], world[i].m[3][2]);
            const D3DXVECTOR3 parentAt = p >= 0
                                             ? D3DXVECTOR3(world[size_t(p)].m[3][0], world[size_t(p)].m[3][1],
                                                           world[size_t(p)].m[3][2])
                                             : D3DXVECTOR3(0, 0, 0);
            // (+0 turns a -0 into 0 for the file.)
            part->vOffset = part->vHome = part->vSlotOffset[0] = (at - parentAt) + D3DXVECTOR3(0, 0, 0);
            // Nodes kept only as ancestors become parts without a mesh.
            if (!node.hasMesh) continue;
            // Rotation and scale go into the vertices.
            D3DXMATRIX linear = world[i];
            // With translation cleared, the vertices take the node's rotation and scale but stay
            // around the part's own origin.
            linear.m[3][0] = linear.m[3][1] = linear.m[3][2] = 0;
            XMeshData mesh;
            AppendMovedMesh(node.mesh, linear, &mesh);
            std::vector<std::string> names;
            for (const std::string& t : mesh.textures) names.push_back(texture(t));
            const std::string ascii = AsciiPart(node.name);
            // Example: the third kept node named "Arm-L" in "dance.mod" becomes
            // "dance_03_Arm-L.x". `number` counts kept nodes, padded to two digits.
            const QString file =
                QStringLiteral("%1_%2%3.x")
                    .arg(base)
                    .arg(number, 2, 10, QLatin1Char('0'))
                    .arg(ascii.empty() ? QString()
                                       : QStringLiteral("_") + QString::fromLatin1(ascii.c_str()));
            const QString path = QDir(folder).filePath(file);
            std::string xname;
            // Returns before anything is written, and the Tree destructor frees the parts.
            if (!stored(path, &xname)) return false;
            SetPartMeshFile(part, xname);
            outputs.push_back({path, XText(mesh, names)});
        }
        report->parts = number;
        // The .mod is encoded last, after every part has its mesh file set.
        outputs.push_back({QFileInfo(modPath).absoluteFilePath(), ModEncode(&tree.data, tree.root)});

        // Existing targets are listed before anything is written. With overwrite off, this fails
        // without writing any file.
        for (const Output& o : outputs)
            if (QFileInfo::exists(o.path)) report->existing << o.path;
        if (!report->existing.isEmpty() && !options.overwrite) {
            *why = QCoreApplication::translate("GltfImport", "書き出し先にファイルがすでにあります:\n") +
                   report->existing.join(QLatin1Char('\n'));
            return false;
        }
        // All or nothing: every file prepared before any is put in place.
        std::vector<std::unique_ptr<PreparedFile>> prepared;
        for (const Output& o : outputs) {
            prepared.push_back(std::make_unique<PreparedFile>());
            // A Prepare failure returns before any Commit.
            if (!prepared.back()->Prepare(QStringToLocal(o.path), o.bytes, &reason)) {
                *why = o.path + QStringLiteral(": ") + FromUtf8(reason);
                return false;
            }
        }
        // Commits go in output order. A failing commit returns with the files already committed
        // still listed in report->written.
        for (size_t i = 0; i < prepared.size(); ++i) {
            if (!prepared[i]->Commit(&reason)) {
                *why = outputs[i].path + QStringLiteral(": ") + FromUtf8(reason);
                return false;
            }
            report->written << outputs[i].path;
        }
        return true;
    } catch (const std::bad_alloc&) {
        *why = QCoreApplication::translate("GltfImport", "メモリが足りないため読み込めません");
    } catch (const std::runtime_error&) {
        // *why was set where the path was refused.
    }
    // Reached only after a caught exception: written is cleared and false is returned.
    report->written.clear();
    return false;
}
