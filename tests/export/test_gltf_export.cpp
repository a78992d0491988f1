// kavtool export: the demo's glTF passes the Khronos validator, holds the part
// tree, poses that compose to the editor's world matrices, its textures and
// baked keys that are the playback's own steps; two readers (tinygltf and
// assimp) agree on what it holds; a stage's dancers keep their own folders'
// meshes and textures, in the file and in the web page; bad input leaves
// nothing behind.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "export/gltf_export.h"
#include "figure_folders.h"
#include "render/mod_load.h"
#include "platform/win/sjis.h"
#include "xfile/xfile_reader.h"
#include "playback/anime.h"
#include "tree_fixture.h"

namespace {

// Default working folder for every tool run. The demo names its meshes relative to it, so an
// export of the demo finds parts/face.x and the other meshes only when started here.
// KAV_SOURCE_DIR comes from the build.
const QString kSamples = QStringLiteral(KAV_SOURCE_DIR "/samples");

// One finished process. The code is the exit code, or -1 when it timed out or did not exit
// normally. Everything written to standard output and standard error is kept as raw bytes, so
// tests can search both for messages.
struct ToolRun {
    int code;
    QByteArray out, err;
};

// Runs a program in `dir` (the samples: meshes are found from there).
ToolRun RunProgram(const QString& program, const QStringList& args, const QString& dir = kSamples) {
    // Blocks for up to 120 seconds. A timeout reports -1 with "timed out" as the error text, and
    // an abnormal exit also maps to -1, so a test expecting 0 or 1 fails on either and shows the
    // captured output.
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(120000)) return {-1, {}, "timed out"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Runs the kavtool whose path the build passes in. `dir` defaults to the samples, so relative
// names in the demo resolve.
ToolRun Kavtool(const QStringList& args, const QString& dir = kSamples) {
    return RunProgram(QStringLiteral(KAVTOOL_PATH), args, dir);
}

// Exports samples/demo.mod with `extra` options into `out`, loads it back.
bool ExportDemo(const QString& out, const QStringList& extra, tinygltf::Model* model) {
    // The output path and `extra` follow the input, so callers can add --bake, --speed and the
    // like. The tool's exit code is checked before any file is read.
    const ToolRun r = Kavtool(
        QStringList{QStringLiteral("export"), QStringLiteral("demo.mod"), QStringLiteral("-o"), out} + extra);
    // EXPECT rather than ASSERT, because this helper returns a value. The failure is reported
    // here, and callers stop by asserting on the returned false.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    if (r.code != 0) return false;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    const std::string path = out.toStdString();
    // The reader is chosen by the same suffix the tool uses to pick binary or text output. A .glb
    // goes through the binary reader; anything else goes through the JSON reader, which also loads
    // external image files from beside `out`.
    const bool ok = out.endsWith(QLatin1String(".glb")) ? loader.LoadBinaryFromFile(model, &err, &warn, path)
                                                        : loader.LoadASCIIFromFile(model, &err, &warn, path);
    EXPECT_TRUE(ok) << err;
    return ok;
}

// The demo as the editor holds it, for comparing (meshes not loaded).
struct Demo {
    // Zero-initialised, then set up by GameInit before the demo is read into it. ReadModFile fills
    // the part tree at doc.pTop and the per-slot speeds that later tests read from doc.Speed.
    _MOTIONDATA doc{};
    std::vector<MOTIONOBJ*> parts;
    Demo() {
        GameInit(&doc);
        const ModLoadResult r = ReadModFile(kSamples + QStringLiteral("/demo.mod"), &doc);
        EXPECT_EQ(r.error, ModLoadError::None) << r.reason.toStdString();
        // Parts are collected in NextInWalk order from the top. Throughout this file the
        // exporter's node i is taken to be parts[i], so every index comparison between model and
        // editor depends on the two orders agreeing.
        for (MOTIONOBJ* p = doc.pTop; p; p = NextInWalk(p, doc.pTop)) parts.push_back(p);
    }
    // The tree is freed when the Demo goes out of scope. Each test builds its own copy and can
    // move it, as the baked test does with Anime, without affecting another test's copy.
    ~Demo() { FreeTree(&doc, nullptr, nullptr); }
};

// Returns a pointer to the accessor's first element: the buffer start plus the view's and the
// accessor's byte offsets. It sets *count to the accessor's element count (keys, vertices or
// indices, not floats). No stride is applied, so elements are read as packed one after another.
// The caller picks T to match the component type: float for keys and positions, uint16_t for
// indices.
template <class T>
const T* AccessorData(const tinygltf::Model& m, int accessor, size_t* count) {
    const tinygltf::Accessor& a = m.accessors[size_t(accessor)];
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    *count = a.count;
    return reinterpret_cast<const T*>(m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset);
}

// Key `k` of node `n`'s channel `path`: 4 floats for rotation, 3 for translation.
const float* Key(const tinygltf::Model& m, int node, const char* path, size_t k, size_t* keys) {
    // Only the first animation is searched, and the first channel matching both node and path
    // wins. *keys receives that sampler output's key count, and `k` is not checked against it
    // here. Example: k = 2 on a rotation channel returns out + 8, the third quaternion as x, y, z,
    // w.
    for (const tinygltf::AnimationChannel& c : m.animations.at(0).channels)
        if (c.target_node == node && c.target_path == path) {
            const float* out =
                AccessorData<float>(m, m.animations[0].samplers[size_t(c.sampler)].output, keys);
            return out + k * (std::strcmp(path, "rotation") == 0 ? 4 : 3);
        }
    // A missing channel is recorded as a non-fatal failure and yields nullptr.
    ADD_FAILURE() << "node " << node << " has no " << path << " channel";
    return nullptr;
}

// Column-vector 4x4 of rotation q then translation t, as glTF composes a node.
using Mat = std::array<double, 16>;  // [row * 4 + col]
// The upper 3x3 is the rotation of the quaternion (x, y, z, w), taken as unit length, and the
// translation fills the last column. Applied to a column vector, the matrix rotates first and
// moves after. Example: q = (0, 0, 0, 1) gives the identity. q = (0, 0, 0.7071, 0.7071) gives [0]
// = 0, [1] = -1 and [4] = 1, a quarter turn about z.
Mat Trs(const float* q, const float* t) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    return {1 - 2 * (y * y + z * z),
            2 * (x * y - z * w),
            2 * (x * z + y * w),
            t[0],
            2 * (x * y + z * w),
            1 - 2 * (x * x + z * z),
            2 * (y * z - x * w),
            t[1],
            2 * (x * z - y * w),
            2 * (y * z + x * w),
            1 - 2 * (x * x + y * y),
            t[2],
            0,
            0,
            0,
            1};
}
// Plain row-by-column product c = a b. With column vectors, Mul(parent, local) applies local first
// and parent after, which is how glTF builds a child's world matrix from its parent's. The
// argument order matters because the product does not commute.
Mat Mul(const Mat& a, const Mat& b) {
    Mat c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) c[size_t(i * 4 + j)] += a[size_t(i * 4 + k)] * b[size_t(k * 4 + j)];
    return c;
}

// Each test gets a fresh temporary folder, removed afterwards, and Out names a file inside it. The
// bad-input test depends on the folder starting empty, since it checks that nothing at all appears
// in it.
class Export : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Out(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

TEST_F(Export, TheDemoPassesTheValidatorWithoutErrorsOrWarnings) {
    const struct {
        const char* out;
        QStringList options;
    } cases[] = {
        {"demo.glb", {}},
        {"demo.gltf", {}},
        {"baked.glb", {QStringLiteral("--bake")}},
        {"common.glb",
         {QStringLiteral("--speeds"), QStringLiteral("common"), QStringLiteral("--speed"),
          QStringLiteral("0.3")}},
    };
    for (const auto& c : cases) {
        tinygltf::Model m;
        ASSERT_TRUE(ExportDemo(Out(c.out), c.options, &m)) << c.out;
        const ToolRun v = RunProgram(QStringLiteral(KAV_NODE),
                                     {QStringLiteral(KAV_SOURCE_DIR "/tests/export/validate.js"), Out(c.out),
                                      QStringLiteral(KAV_SOURCE_DIR "/deps/node_modules")});
        EXPECT_EQ(v.code, 0) << c.out << "\n" << v.out.toStdString() << v.err.toStdString();
        EXPECT_TRUE(v.out.contains("errors 0, warnings 0")) << c.out << "\n" << v.out.toStdString();
        // rfind starting at position 0 can only match at the beginning, so this checks that the
        // generator starts with "Kavelin ", whatever follows.
        EXPECT_EQ(m.asset.generator.rfind("Kavelin ", 0), 0u) << m.asset.generator;
    }
}

TEST_F(Export, NodesAreThePartTreeWithNamesParentsAndRestPlacement) {
    Demo demo;
    tinygltf::Model m;
    ASSERT_TRUE(ExportDemo(Out("demo.glb"), {}, &m));
    // One node per part and nothing more: no wrapper node above the figure. This is why node
    // indices serve as part indices below.
    ASSERT_EQ(m.nodes.size(), demo.parts.size());
    ASSERT_EQ(m.scenes.size(), 1u);
    // The single scene lists only node 0, the top part. Every other part is reached through
    // children lists.
    EXPECT_EQ(m.scenes[0].nodes, std::vector<int>{0});
    // Each node's parent is recovered from the children lists. A node that appears in no list has
    // no entry, and the comparison below counts it as -1.
    std::map<int, int> parentOf;
    for (size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children) parentOf[c] = int(i);
    for (size_t i = 0; i < demo.parts.size(); ++i) {
        const MOTIONOBJ* p = demo.parts[i];
        EXPECT_EQ(QString::fromStdString(m.nodes[i].name), SjisToQString(p->Name)) << i;
        // The editor's parent as a walk index, or -1 for the top part. std::find over the walk
        // order maps the pointer back to its position.
        const int parent =
            p->pParent ? int(std::find(demo.parts.begin(), demo.parts.end(), p->pParent) - demo.parts.begin())
                       : -1;
        EXPECT_EQ(parentOf.count(int(i)) ? parentOf[int(i)] : -1, parent) << i;
        // Children in tree order: the walk order of the siblings.
        std::vector<int> kids;
        // Children are compared as an ordered list, so the exporter must list them in
        // pChild-then-pNext order.
        for (const MOTIONOBJ* c = p->pChild; c; c = c->pNext)
            kids.push_back(int(std::find(demo.parts.begin(), demo.parts.end(), c) - demo.parts.begin()));
        EXPECT_EQ(m.nodes[i].children, kids) << i;
        std::vector<double> home = m.nodes[i].translation;
        // glTF leaves translation out when it is zero, so an absent value means the origin.
        if (home.empty()) home = {0, 0, 0};
        // The rest offset vHome with z negated. The export mirrors the editor's space along z, and
        // exact equality is expected.
        EXPECT_EQ(home, (std::vector<double>{p->vHome.x, p->vHome.y, -p->vHome.z})) << i;
        // A part has a mesh exactly when its XName is not empty.
        EXPECT_EQ(m.nodes[i].mesh >= 0, p->XName[0] != 0) << i;
    }
    ASSERT_EQ(m.animations.size(), 1u);
    EXPECT_EQ(m.animations[0].name, "demo");
    // Two channels per part, rotation and translation, including parts that never move.
    EXPECT_EQ(m.animations[0].channels.size(), 2 * demo.parts.size());
}

TEST_F(Export, EverySlotKeyComposesToTheEditorsWorldMatricesMirrored) {
    Demo demo;
    // LastStoredSlot gives the highest slot holding a pose. For the demo that is 7, so the unbaked
    // export has eight keys, one for each slot from 0 to 7.
    const int last = LastStoredSlot(demo.doc.pTop);
    ASSERT_EQ(last, 7);
    tinygltf::Model m;
    ASSERT_TRUE(ExportDemo(Out("demo.gltf"), {}, &m));
    size_t keys = 0;
    // Key times are read from sampler 0 only, so the test holds only if every sampler uses the
    // same times.
    const float* times = AccessorData<float>(m, m.animations.at(0).samplers.at(0).input, &keys);
    ASSERT_EQ(keys, size_t(last + 1));
    int64_t step = 0;
    for (int slot = 0; slot <= last; ++slot) {
        // Slot 0 sits at time 0. Each later slot adds the steps that playback needs to reach it at
        // that slot's speed. Example: a slot at speed 0.3 adds 4 steps, so it lands 4 *
        // kExportStepSeconds after the slot before.
        if (slot > 0) step += PlaybackSteps(demo.doc.Speed[slot], kExportMaxSteps);
        EXPECT_FLOAT_EQ(times[slot], float(step * kExportStepSeconds)) << slot;
        // For the given slot, kavtool mod pose prints each part's parent index and its 16-element
        // world matrix as the editor computes it, with parts in the same walk order as the nodes.
        const ToolRun r = Kavtool({QStringLiteral("mod"), QStringLiteral("pose"), QStringLiteral("demo.mod"),
                                   QString::number(slot), QStringLiteral("--json")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonArray parts = QJsonDocument::fromJson(r.out).object()[QStringLiteral("parts")].toArray();
        ASSERT_EQ(size_t(parts.size()), m.nodes.size());
        std::vector<Mat> world(m.nodes.size());
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            size_t n;
            const Mat local = Trs(Key(m, int(i), "rotation", size_t(slot), &n),
                                  Key(m, int(i), "translation", size_t(slot), &n));
            const int parent = parts[qsizetype(i)].toObject()[QStringLiteral("parent")].toInt();
            // A parent always comes before its children in walk order, so world[parent] is already
            // filled when a child needs it.
            world[i] = parent < 0 ? local : Mul(world[size_t(parent)], local);
            // The editor's row-vector matrix E mirrored: S E S, read transposed.
            const QJsonArray e = parts[qsizetype(i)].toObject()[QStringLiteral("world")].toArray();
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    // The editor multiplies row vectors, so its matrix is the transpose of glTF's.
                    // Mirroring z is S E S with S = diag(1, 1, -1, 1), which negates an element
                    // exactly when one of its row and column is the z one. Example: the editor's
                    // translation z at e[14] (row 3, column 2) is compared, negated, with
                    // world[11].
                    const double sign = ((r == 2) != (c == 2)) ? -1.0 : 1.0;
                    EXPECT_NEAR(world[i][size_t(c * 4 + r)], sign * e[r * 4 + c].toDouble(), 1e-5)
                        << "slot " << slot << " part " << i << " element _" << r + 1 << c + 1;
                }
        }
    }
}

// The baked keys are the states of the editor's own playback, step by step:
// Anime runs over the same document and every key matches it bit for bit
// (a quaternion may have its sign turned, the same rotation).
TEST_F(Export, BakedKeysAreThePlaybacksOwnStepsOvershootIncluded) {
    // Three playbacks: per-slot speeds, a common 0.3 given by --speed alone, and a common 0.07
    // with --speeds common spelled out. `common` and `speed` set the playback globals below to
    // match what each option set selects.
    const struct {
        const char* name;
        QStringList options;
        bool common;
        float speed;
    } cases[] = {
        {"perslot.glb", {}, false, 0},
        {"c03.glb", {QStringLiteral("--speed"), QStringLiteral("0.3")}, true, 0.3f},  // 4 steps, to 1.2
        {"c07.glb",
         {QStringLiteral("--speeds"), QStringLiteral("common"), QStringLiteral("--speed"),
          QStringLiteral("0.07")},
         true,
         0.07f},
    };
    // The export and the playback below use the same range, slot 3 to slot 9.
    const int from = 3, to = 9;
    for (const auto& c : cases) {
        Demo demo;
        tinygltf::Model m;
        ASSERT_TRUE(
            ExportDemo(Out(c.name),
                       QStringList{QStringLiteral("--bake"), QStringLiteral("--from"), QString::number(from),
                                   QStringLiteral("--to"), QString::number(to)} +
                           c.options,
                       &m));
        // The playback, started where the export starts: slot `from` reached.
        _MOTIONDATA& d = demo.doc;
        // Btflg and AnimeFramePlus are globals that Anime reads. They are saved here and restored
        // after the loop, so later cases and tests start from their former values.
        const int32_t keepBtflg = Btflg;
        const float keepPlus = AnimeFramePlus;
        // The common-speed cases use 2, with AnimeFramePlus as the speed. The per-slot case uses
        // 3.
        Btflg = c.common ? 2 : 3;
        AnimeFramePlus = c.speed;
        // Playback from `from` to `to` without looping, at frame 0, with PlayNo one past the start
        // as the slot it heads for first. AnimeLoop then places the tree at slot `from`, which is
        // key 0 of the export, so comparison starts at key 1.
        d.StartNo = from;
        d.EndNo = to;
        d.Loop = 0;
        d.Playing = 1;
        d.AnimeFrame = 0;
        d.PlayNo = from + 1;
        AnimeLoop(&d, d.pTop, d.pTop);
        size_t step = 0, keys = 0;
        // Each Anime call is one playback step and must match the next key. The loop ends when
        // Anime leaves the playing state.
        while (d.Playing == 1) {
            Anime(&d);
            ++step;
            for (size_t i = 0; i < demo.parts.size(); ++i) {
                const MOTIONOBJ* p = demo.parts[i];
                // Key does not bound `step`. The ASSERT below checks it against the key count
                // before q or t is read.
                const float* q = Key(m, int(i), "rotation", step, &keys);
                const float* t = Key(m, int(i), "translation", step, &keys);
                ASSERT_LT(step, keys) << c.name;
                // Mirroring along z turns a rotation's axis (x, y, z) into (-x, -y, z) with the
                // same angle. So the quaternion keeps z and w and negates x and y.
                const float want[4] = {-p->qNow.x, -p->qNow.y, p->qNow.z, p->qNow.w};
                // memcmp demands identical bits, with no tolerance. The exported floats must be
                // exactly the playback's, so even a different order of float operations would
                // show.
                const bool same = std::memcmp(q, want, sizeof want) == 0;
                // q and -q are the same rotation, so either sign passes.
                const float turned[4] = {-want[0], -want[1], -want[2], -want[3]};
                EXPECT_TRUE(same || std::memcmp(q, turned, sizeof turned) == 0)
                    << c.name << " step " << step << " part " << i << ": " << q[0] << " " << q[1] << " "
                    << q[2] << " " << q[3];
                // The translation key is the part's current offset vOffset with z negated. It is
                // compared bit for bit, like the rotation.
                const float pos[3] = {p->vOffset.x, p->vOffset.y, -p->vOffset.z};
                EXPECT_EQ(std::memcmp(t, pos, sizeof pos), 0) << c.name << " step " << step << " part " << i;
            }
        }
        Btflg = keepBtflg;
        AnimeFramePlus = keepPlus;
        // Key 0 is the start pose and each Anime call adds one key. A playback of `step` calls
        // therefore leaves step + 1 keys.
        EXPECT_EQ(keys, step + 1) << c.name << ": one key per playback step and the start";
        size_t n;
        const float* times = AccessorData<float>(m, m.animations[0].samplers[0].input, &n);
        ASSERT_EQ(n, keys);
        // Baked keys are one step apart, so the last key's time is (n - 1) * kExportStepSeconds.
        // Example: 25 keys end 24 steps after the start.
        EXPECT_FLOAT_EQ(times[n - 1], float(double(n - 1) * kExportStepSeconds)) << c.name;
    }
}

TEST_F(Export, TheTexturedPartCarriesItsImage) {
    // Both formats are checked: the binary one embeds the image, and the text one writes it as a
    // file beside the output.
    for (const char* name : {"demo.glb", "demo.gltf"}) {
        tinygltf::Model m;
        ASSERT_TRUE(ExportDemo(Out(name), {}, &m));
        // The face (顔) names parts/face.bmp, a 128 x 64 bitmap.
        const auto face = std::find_if(m.nodes.begin(), m.nodes.end(),
                                       [](const tinygltf::Node& n) { return n.name == "顔"; });
        ASSERT_NE(face, m.nodes.end());
        ASSERT_GE(face->mesh, 0);
        int texture = -1;
        // Only primitives whose material has a base-colour texture set `texture`. Each of those
        // must carry TEXCOORD_0, without which the texture has no mapping onto the mesh.
        for (const tinygltf::Primitive& p : m.meshes[size_t(face->mesh)].primitives) {
            const int t = m.materials[size_t(p.material)].pbrMetallicRoughness.baseColorTexture.index;
            if (t >= 0) {
                texture = t;
                EXPECT_TRUE(p.attributes.count("TEXCOORD_0"));
            }
        }
        ASSERT_GE(texture, 0) << name;
        // The demo has one textured part, so the whole file holds one image.
        ASSERT_EQ(m.images.size(), 1u);
        const tinygltf::Image& image = m.images[size_t(m.textures[size_t(texture)].source)];
        EXPECT_EQ(image.width, 128);
        EXPECT_EQ(image.height, 64);
        // A .glb carries the image as PNG in a buffer view. A .gltf names an external file written
        // beside the output, demo_0.png for the output demo.gltf.
        if (QString::fromLatin1(name).endsWith(QLatin1String(".glb"))) {
            EXPECT_EQ(image.mimeType, "image/png");
            EXPECT_GE(image.bufferView, 0);
        } else {
            EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromStdString(image.uri)))) << image.uri;
            EXPECT_EQ(image.uri, "demo_0.png");
        }
        // The bitmap's pixels, not a blank: the same colours as the source.
        const QImage source(kSamples + QStringLiteral("/parts/face.bmp"));
        ASSERT_FALSE(source.isNull());
        // tinygltf decodes the image to width * height * component bytes. With four components
        // that is 128 * 64 * 4 = 32768.
        ASSERT_EQ(image.image.size(), size_t(128 * 64 * image.component));
        const QRgb px = source.pixel(40, 20);
        // Pixel (40, 20) starts at byte (20 * 128 + 40) * component, which is 10400 with four
        // components. Its first three bytes are packed as 0xRRGGBB and compared with the bitmap's
        // pixel with alpha masked off.
        const unsigned char* got = &image.image[size_t((20 * 128 + 40) * image.component)];
        EXPECT_EQ((int(got[0]) << 16) | (int(got[1]) << 8) | got[2], int(px & 0xffffff));
    }
}

TEST_F(Export, MeshesAreTheEditorsMirroredWithFrontFacesKept) {
    tinygltf::Model m;
    ASSERT_TRUE(ExportDemo(Out("demo.glb"), {}, &m));
    const auto face =
        std::find_if(m.nodes.begin(), m.nodes.end(), [](const tinygltf::Node& n) { return n.name == "顔"; });
    ASSERT_NE(face, m.nodes.end());
    // face.x is read straight from the samples as the reference, without going through the
    // exporter.
    const QByteArray bytes = [] {
        QFile f(kSamples + QStringLiteral("/parts/face.x"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    XMeshData x;
    std::string why;
    ASSERT_TRUE(
        ReadXFile(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), &x, &why))
        << why;
    const tinygltf::Mesh& mesh = m.meshes[size_t(face->mesh)];
    // One primitive per material of the X file.
    ASSERT_EQ(mesh.primitives.size(), x.materials.size());
    size_t nv;
    // Positions and normals come from the first primitive only, and nv must equal the X file's
    // vertex count. The primitives are therefore taken to share one vertex list.
    const float* pos = AccessorData<float>(m, mesh.primitives[0].attributes.at("POSITION"), &nv);
    const float* nor = AccessorData<float>(m, mesh.primitives[0].attributes.at("NORMAL"), &nv);
    ASSERT_EQ(nv, x.vertices.size());
    for (size_t i = 0; i < nv; ++i) {
        // Mirroring negates z and keeps x exactly. Both are compared without tolerance.
        EXPECT_EQ(pos[3 * i + 2], -x.vertices[i].pos[2]) << i;
        EXPECT_EQ(pos[3 * i], x.vertices[i].pos[0]) << i;
    }
    // Every triangle's face normal (by glTF's counter-clockwise rule) points
    // the way its vertex normals do: front faces stayed front faces.
    size_t outward = 0, triangles = 0;
    for (const tinygltf::Primitive& p : mesh.primitives) {
        size_t ni;
        const uint16_t* idx = AccessorData<uint16_t>(m, p.indices, &ni);
        // Indices are taken in threes; a trailing pair or single index would be skipped.
        for (size_t t = 0; t + 2 < ni; t += 3) {
            // Every primitive's indices are looked up in the first primitive's positions.
            const float* a = pos + 3 * idx[t];
            const float* b = pos + 3 * idx[t + 1];
            const float* c = pos + 3 * idx[t + 2];
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                         v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // n = u x v points to the side from which a, b, c run counter-clockwise, glTF's front
            // side. Mirroring one axis reverses every winding, so an unchanged X index order would
            // leave each n pointing against its vertex normal.
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                 u[0] * v[1] - u[1] * v[0]};
            // The first corner's vertex normal stands for the whole triangle.
            const float* vn = nor + 3 * idx[t];
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (len < 1e-9) continue;  // the sphere's poles
            ++triangles;
            if (n[0] * vn[0] + n[1] * vn[1] + n[2] * vn[2] > 0) ++outward;
        }
    }
    // More than 500 triangles are counted, so the equality below cannot pass on a nearly empty
    // mesh.
    ASSERT_GT(triangles, 500u);
    EXPECT_EQ(outward, triangles);
}

TEST_F(Export, AssimpReadsTheSameNodeTreeAndVertexCounts) {
    tinygltf::Model m;
    ASSERT_TRUE(ExportDemo(Out("demo.glb"), {}, &m));
    Assimp::Importer importer;
    // Flags 0: no post-processing steps are asked of assimp.
    const aiScene* s = importer.ReadFile(Out("demo.glb").toStdString(), 0);
    ASSERT_TRUE(s) << importer.GetErrorString();
    ASSERT_TRUE(s->mRootNode);
    // assimp may put a node of its own above the scene's root.
    const aiNode* root = s->mRootNode;
    // The top is skipped only when its name differs from node 0's and it has exactly one child.
    // Otherwise the comparison starts at the top itself.
    if (root->mName != aiString(m.nodes[0].name) && root->mNumChildren == 1) root = root->mChildren[0];
    // A depth-first walk that pairs each assimp node with the glTF node index it should match,
    // starting at index 0.
    std::vector<std::pair<const aiNode*, int>> stack{{root, 0}};
    size_t seen = 0;
    while (!stack.empty()) {
        // Copied out before pop_back.
        auto [node, i] = stack.back();
        stack.pop_back();
        ++seen;
        const tinygltf::Node& want = m.nodes[size_t(i)];
        EXPECT_EQ(std::string(node->mName.C_Str()), want.name);
        ASSERT_EQ(node->mNumChildren, want.children.size()) << want.name;
        // Children must appear in the same order in both readers.
        for (unsigned c = 0; c < node->mNumChildren; ++c) {
            EXPECT_EQ(std::string(node->mChildren[c]->mName.C_Str()), m.nodes[size_t(want.children[c])].name);
            stack.push_back({node->mChildren[c], want.children[c]});
        }
        size_t vertices = 0, primitives = 0;
        if (want.mesh >= 0)
            for (const tinygltf::Primitive& p : m.meshes[size_t(want.mesh)].primitives) {
                // POSITION counts are summed over the primitives to give the vertices of the whole
                // glTF mesh.
                vertices += m.accessors[size_t(p.attributes.at("POSITION"))].count;
                ++primitives;
            }
        size_t theirs = 0;
        for (unsigned k = 0; k < node->mNumMeshes; ++k) theirs += s->mMeshes[node->mMeshes[k]]->mNumVertices;
        // One assimp mesh per glTF primitive is expected, and the vertex totals must agree.
        EXPECT_EQ(node->mNumMeshes, primitives) << want.name;
        EXPECT_EQ(theirs, vertices) << want.name;
    }
    // Every node is reached exactly once from the top, so none is lost or repeated.
    EXPECT_EQ(seen, m.nodes.size());
}

namespace {

// A small choreography beside its meshes: the root, "arm" with a mesh that
// is there ("cube.x") and a pose in slot 1, "hand" naming a missing mesh.
QString WriteSmall(const QString& folder, bool stored, const char* handMesh = "gone\\hand.x") {
    // FreshDocument supplies the root, and arm and hand are added beneath it. The file holds three
    // parts in walk order: root, arm, hand.
    FreshDocument doc;
    MOTIONOBJ* arm = AddChild(doc.root(), "arm");
    // cube.x is relative, so it resolves against whichever folder the tool searches.
    std::strcpy(arm->XName, "cube.x");
    // Only when `stored` is set does slot 1 get a pose, a 0.5-radian turn about z. That pose is
    // what gives the file an animation.
    if (stored) D3DXMatrixRotationZ(&arm->mSlotRot[1], 0.5f);
    MOTIONOBJ* hand = AddChild(arm, "hand");
    std::strcpy(hand->XName, handMesh);
    // ModEncode returns the file's bytes in a string, and they are written unchanged.
    const std::string img = ModEncode(&Cha, doc.root());
    QFile f(folder + QStringLiteral("/small.mod"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(img.data(), qsizetype(img.size()));
    f.close();
    // cube.x is copied beside the .mod, so the arm's relative name finds it when the tool runs in
    // that folder. The hand's default name points nowhere.
    QFile::copy(QStringLiteral(KAV_TESTDATA_DIR "/x/test_cube_text.x"), folder + QStringLiteral("/cube.x"));
    return folder + QStringLiteral("/small.mod");
}

// Everything in the folder, hidden entries included, except . and .., so a leftover temporary file
// shows up here.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST_F(Export, AMissingMeshIsNamedInAWarningAndStrictRefuses) {
    QTemporaryDir src;
    WriteSmall(src.path(), true);
    // Runs in src, so cube.x resolves and only the hand's mesh is missing.
    const ToolRun r = Kavtool(
        {QStringLiteral("export"), QStringLiteral("small.mod"), QStringLiteral("-o"), Out("small.glb")},
        src.path());
    // By default a missing mesh is not an error: the export exits 0 and names the file on standard
    // error.
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("gone\\hand.x"))) << r.err.toStdString();
    tinygltf::Model m;
    std::string err, warn;
    ASSERT_TRUE(tinygltf::TinyGLTF().LoadBinaryFromFile(&m, &err, &warn, Out("small.glb").toStdString()))
        << err;
    // Root, arm and hand: the arm keeps the cube mesh, and the hand is written without one.
    ASSERT_EQ(m.nodes.size(), 3u);
    EXPECT_GE(m.nodes[1].mesh, 0);
    EXPECT_EQ(m.nodes[2].name, "hand");
    EXPECT_EQ(m.nodes[2].mesh, -1);

    // --strict turns the same warning into exit 1 and no output file.
    const ToolRun strict = Kavtool({QStringLiteral("export"), QStringLiteral("small.mod"),
                                    QStringLiteral("-o"), Out("strict.glb"), QStringLiteral("--strict")},
                                   src.path());
    EXPECT_EQ(strict.code, 1);
    EXPECT_TRUE(QString::fromUtf8(strict.err).contains(QStringLiteral("gone\\hand.x")))
        << strict.err.toStdString();
    EXPECT_FALSE(QFile::exists(Out("strict.glb")));
}

TEST_F(Export, AMeshNamedByAWindowsAbsolutePathIsFoundByItsTrailingPartWithANotice) {
    QTemporaryDir src, elsewhere;
    // canonicalFilePath resolves links in the temporary folder's path. Paths are compared against
    // the resolved form.
    const QString folder = QFileInfo(src.path()).canonicalFilePath();  // as the working folder reads
    // The hand's name is a Windows path whose last parts, Parts\hand.x, exist below the file's
    // folder as parts/hand.x, a copy of the cube. The folder on disk is lower-case.
    const QString mod = WriteSmall(folder, true, "C:\\Users\\me\\models\\Parts\\hand.x");
    ASSERT_TRUE(QDir(src.path()).mkdir(QStringLiteral("parts")));
    ASSERT_TRUE(
        QFile::copy(src.filePath(QStringLiteral("cube.x")), src.filePath(QStringLiteral("parts/hand.x"))));
    // The notice's fixed first line and the start of its second. The found path follows the arrow.
    const QString notice = QStringLiteral(
        "kavtool: 次のファイルは Windows の絶対パスから、末尾が一致する場所で見つけました:\n"
        "kavtool: C:\\Users\\me\\models\\Parts\\hand.x → ");
    // From the choreography's folder every mesh is there: a found mesh is no
    // trouble for --strict. From elsewhere the file's own folder still has it,
    // and its cube.x, which is named too.
    struct Case {
        QString cwd;
        QStringList extra;
        int found;
    } const cases[] = {{folder, {QStringLiteral("--strict")}, 1}, {elsewhere.path(), {}, 2}};
    for (const Case& c : cases) {
        const ToolRun r = Kavtool(
            QStringList{QStringLiteral("export"), mod, QStringLiteral("-o"), Out("win.glb")} + c.extra,
            c.cwd);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QString err = QString::fromUtf8(r.err);
        // The found path is printed absolute and ends its line.
        EXPECT_TRUE(err.contains(notice +
                                 QFileInfo(src.filePath(QStringLiteral("parts/hand.x"))).absoluteFilePath() +
                                 QLatin1Char('\n')))
            << r.err.toStdString();
        // Each file found away from where it was named adds one arrow, so the count equals the
        // number of such files.
        EXPECT_EQ(err.count(QStringLiteral("→")), c.found);
        tinygltf::Model m;
        std::string e, warn;
        ASSERT_TRUE(tinygltf::TinyGLTF().LoadBinaryFromFile(&m, &e, &warn, Out("win.glb").toStdString()))
            << e;
        ASSERT_EQ(m.nodes.size(), 3u);
        // The hand now has the cube's mesh.
        EXPECT_GE(m.nodes[2].mesh, 0);
    }
}

TEST_F(Export, RelativeMeshesMissingFromTheWorkingFolderAreFoundBesideTheFileWithANotice) {
    QTemporaryDir src, elsewhere;
    const QString folder = QFileInfo(src.path()).canonicalFilePath();
    // The name, Parts\Hand.x, differs in case from the file on disk, parts/hand.x.
    const QString mod = WriteSmall(folder, true, "Parts\\Hand.x");
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("parts")));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/cube.x"), folder + QStringLiteral("/parts/hand.x")));
    // The working folder's own file of the same name comes first: it is broken.
    QFile broken(elsewhere.filePath(QStringLiteral("cube.x")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Starts like a text X file and breaks off inside the Mesh block, so the file exists but
    // cannot be read.
    broken.write("xof 0303txt 0032\nMesh { broken");
    broken.close();
    // Run from elsewhere: hand.x is not there, so it is looked for beside the .mod. cube.x is
    // there, the broken one.
    const ToolRun r =
        Kavtool({QStringLiteral("export"), mod, QStringLiteral("-o"), Out("beside.glb")}, elsewhere.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QString err = QString::fromUtf8(r.err);
    EXPECT_TRUE(err.contains(
        QStringLiteral(
            "kavtool: 次のファイルは起動したフォルダになく、.mod ファイルと同じフォルダで見つけました:\n"
            "kavtool: Parts\\Hand.x → ") +
        folder + QStringLiteral("/parts/hand.x\n")))
        << r.err.toStdString();
    // One arrow: only the hand was found beside the file. cube.x was found in the working folder,
    // so it gets no notice.
    EXPECT_EQ(err.count(QStringLiteral("→")), 1);
    tinygltf::Model m;
    std::string e, warn;
    ASSERT_TRUE(tinygltf::TinyGLTF().LoadBinaryFromFile(&m, &e, &warn, Out("beside.glb").toStdString())) << e;
    ASSERT_EQ(m.nodes.size(), 3u);
    // A mesh found but unreadable leaves the node without a mesh. The search does not fall back to
    // the readable cube.x beside the file.
    EXPECT_EQ(m.nodes[1].mesh, -1) << "the working folder's cube.x, which cannot be read";
    EXPECT_GE(m.nodes[2].mesh, 0);
}

TEST_F(Export, AChoreographyWithoutStoredPosesExportsTheFigureWithoutAnimation) {
    QTemporaryDir src;
    // No stored pose, and a mesh that exists, so the only notice expected is the one about
    // animation.
    WriteSmall(src.path(), false, "cube.x");
    // The result is the same with no range and with slots 2 to 5.
    for (const QStringList& range :
         {QStringList{}, QStringList{QStringLiteral("--from"), QStringLiteral("2"), QStringLiteral("--to"),
                                     QStringLiteral("5")}}) {
        const ToolRun r = Kavtool(QStringList{QStringLiteral("export"), QStringLiteral("small.mod"),
                                              QStringLiteral("-o"), Out("rest.glb")} +
                                      range,
                                  src.path());
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QStringLiteral("アニメーションなし")))
            << r.err.toStdString();
        tinygltf::Model m;
        std::string err, warn;
        ASSERT_TRUE(tinygltf::TinyGLTF().LoadBinaryFromFile(&m, &err, &warn, Out("rest.glb").toStdString()))
            << err;
        EXPECT_EQ(m.nodes.size(), 3u);
        // No animation at all, rather than one holding only rest keys.
        EXPECT_TRUE(m.animations.empty());
    }
}

TEST_F(Export, BadInputIsRefusedWithItsReasonAndLeavesNothingBehind) {
    QTemporaryDir src;
    QFile bad(src.filePath(QStringLiteral("bad.mod")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 300 bytes of 'x', not a choreography.
    bad.write(QByteArray(300, 'x'));
    bad.close();
    // The reason mod check gives for the bad file. The first case below expects export to print
    // the same reason.
    const ToolRun check = Kavtool({QStringLiteral("mod"), QStringLiteral("check"), bad.fileName()});
    ASSERT_EQ(check.code, 1);

    // An absolute path, because the default working folder is the samples.
    const QString demo = kSamples + QStringLiteral("/demo.mod");
    const struct {
        const char* what;
        QStringList args;
        QString message;  // part of the reason
    } cases[] = {
        {"refused file",
         {bad.fileName(), QStringLiteral("-o"), Out("a.glb")},
         QString::fromUtf8(check.err).trimmed()},
        {"slot past 199",
         {demo, QStringLiteral("-o"), Out("a.glb"), QStringLiteral("--from"), QStringLiteral("0"),
          QStringLiteral("--to"), QStringLiteral("200")},
         QStringLiteral("0 から 199")},
        {"negative slot",
         {demo, QStringLiteral("-o"), Out("a.glb"), QStringLiteral("--from"), QStringLiteral("-1")},
         QStringLiteral("0 から 199")},
        {"end before start",
         {demo, QStringLiteral("-o"), Out("a.glb"), QStringLiteral("--from"), QStringLiteral("5"),
          QStringLiteral("--to"), QStringLiteral("3")},
         QStringLiteral("より前")},
        // The demo's slots from 100 on play at speed 0: playback never leaves
        // slot 100. The range starts at the dance's last pose, so it has poses to play.
        {"speed 0",
         {demo, QStringLiteral("-o"), Out("a.glb"), QStringLiteral("--from"), QStringLiteral("7"),
          QStringLiteral("--to"), QStringLiteral("101")},
         QStringLiteral("スロット 100 の速度が 0")},
        {"no such folder",
         {demo, QStringLiteral("-o"), Out("none/a.glb")},
         QStringLiteral("書き出せませんでした")},
        {"a folder as target", {demo, QStringLiteral("-o"), dir.path()}, QStringLiteral(".glb か .gltf")},
        {"unknown kind", {demo, QStringLiteral("-o"), Out("a.obj")}, QStringLiteral(".glb か .gltf")},
    };
    // Every case must exit 1, print its reason, and leave the output folder empty: no partial
    // file, temporary file or created subfolder.
    for (const auto& c : cases) {
        const ToolRun r = Kavtool(QStringList{QStringLiteral("export")} + c.args);
        EXPECT_EQ(r.code, 1) << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.message)) << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(Entries(dir.path()), QStringList()) << c.what;
    }
    // A folder named like the output: refused by the writer, left as it was.
    QDir(dir.path()).mkdir(QStringLiteral("x.glb"));
    const ToolRun r = Kavtool({QStringLiteral("export"), demo, QStringLiteral("-o"), Out("x.glb")});
    EXPECT_EQ(r.code, 1);
    // The folder remains and nothing else appears. The writer neither replaces it nor leaves a
    // file beside it.
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("x.glb")});
    EXPECT_TRUE(QFileInfo(Out("x.glb")).isDir());
}

TEST_F(Export, HelpPrintsTheUsageAndSucceeds) {
    const struct {
        QStringList args;
        const char* usage;
    } cases[] = {
        {{QStringLiteral("export"), QStringLiteral("--help")}, "kavtool export FILE.mod"},
        {{QStringLiteral("mod"), QStringLiteral("pose"), QStringLiteral("-h")}, "kavtool mod pose FILE.mod"},
    };
    for (const auto& c : cases) {
        // Usage goes to standard output, and asking for help counts as success.
        const ToolRun r = Kavtool(c.args);
        EXPECT_EQ(r.code, 0) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.out.contains(c.usage)) << r.out.toStdString();
    }
}

TEST_F(Export, PlaybackStepsCountAsTheFramesGrowInFloat) {
    const struct {
        float speed;
        int64_t steps;
    } cases[] = {{0.05f, 20}, {0.3f, 4},  {1.0f, 1},   {2.5f, 1},           {0.1f, 10},
                 {0.07f, 15}, {0.0f, -1}, {-0.1f, -1}, {std::nanf(""), -1}, {1e-9f, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(PlaybackSteps(c.speed, kExportMaxSteps), c.steps) << c.speed;
        // The count is the playback's: the frame reaches 1 on that step, not before.
        if (c.steps > 0) {
            float f = 0;
            // Re-adds the speed in float, step by step. After steps - 1 additions the frame is
            // still below 1, and one more addition reaches it. Example: for 0.07, fourteen
            // additions make about 0.98 and the fifteenth about 1.05.
            for (int64_t k = 1; k < c.steps; ++k) f += c.speed;
            EXPECT_LT(f, 1.0f);
            EXPECT_GE(f + c.speed, 1.0f);
        }
    }
}

// With every segment linear the export is byte for byte what it was before
// segments had timing curves (hashes taken from that version's output).
TEST_F(Export, ACurveFreeExportKeepsItsBytes) {
    const struct {
        const char* out;
        QStringList options;
        const char* sha256;
    } cases[] = {
        {"a.glb", {}, "54bc4ab05ec071068311e18781d0bc802c62c6811b6f70b4e7cc0268ba935e25"},
        {"b.glb",
         {QStringLiteral("--bake")},
         "b0792f68a6d5bc8eefd48be2ab63e4d24994494e645db0b20874745eecfe34ae"},
        {"c.glb",
         {QStringLiteral("--speed"), QStringLiteral("0.07"), QStringLiteral("--from"), QStringLiteral("2"),
          QStringLiteral("--to"), QStringLiteral("7"), QStringLiteral("--bake")},
         "3d2e5d5f862bb52f5088223031be4ecb98befcb5af2e41fb5baa5c9bf57ec1b7"},
        {"d.glb",
         {QStringLiteral("--speeds"), QStringLiteral("common"), QStringLiteral("--speed"),
          QStringLiteral("0.3")},
         "db9c960b48137b98829827ba9335735f87b1521d5405f5e236f1419696d2d691"},
    };
    // Each export's bytes are hashed with SHA-256 and compared with the fixed digest. Any change
    // in layout, key values or padding changes the digest.
    for (const auto& c : cases) {
        tinygltf::Model m;
        ASSERT_TRUE(ExportDemo(Out(c.out), c.options, &m)) << c.out;
        QFile f(Out(c.out));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString(),
                  c.sha256)
            << c.out;
    }
}

// Eased and held segments are baked step by step and linear ones keep one
// key: the file passes the validator, and every key composes to the world
// matrices `kavtool mod pose --from 0 --step K` prints for its step.
TEST_F(Export, EasedSegmentsAreBakedAndTheirKeysAreThePlaybacksFrames) {
    const QString mod = Out("eased.mod");
    // The three edits chain. The first reads demo.mod, since the fresh folder has no eased.mod
    // yet; the others read eased.mod and write it back. The result has slots 2 and 3 in-out, 5
    // held, and 6 on a Bézier curve.
    for (const auto& [range, curve] :
         {std::pair{"2-3", "in-out"}, {"5", "hold"}, {"6", "bezier:0.2,1.6,0.4,1"}}) {
        const ToolRun r =
            Kavtool({QStringLiteral("mod"), QStringLiteral("ease"),
                     QFile::exists(mod) ? mod : QStringLiteral("demo.mod"), QStringLiteral("--slots"),
                     QString::fromLatin1(range), QStringLiteral("--curve"), QString::fromLatin1(curve),
                     QStringLiteral("-o"), mod});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
    }
    const ToolRun e = Kavtool({QStringLiteral("export"), mod, QStringLiteral("-o"), Out("eased.glb")});
    ASSERT_EQ(e.code, 0) << e.err.toStdString();
    const ToolRun v = RunProgram(QStringLiteral(KAV_NODE),
                                 {QStringLiteral(KAV_SOURCE_DIR "/tests/export/validate.js"),
                                  Out("eased.glb"), QStringLiteral(KAV_SOURCE_DIR "/deps/node_modules")});
    EXPECT_TRUE(v.out.contains("errors 0, warnings 0")) << v.out.toStdString() << v.err.toStdString();
    tinygltf::Model m;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&m, &err, &warn, Out("eased.glb").toStdString())) << err;

    // Keys: slot 0, one at slot 1, every step of 2, 3, one at 4, every step
    // of 5 and 6, one at 7. The steps of the eased segments are compared with
    // the playback; a linear segment's key is its slot's pose, where the
    // playback's last step may overshoot it (checked by the test above).
    Demo demo;
    // ends[n] is the step at which playback reaches slot n, the running sum of each slot's steps.
    // Example: if slots 1 and 2 take 4 and 20 steps, ends begins 0, 4, 24.
    std::vector<int64_t> ends{0};
    for (int n = 1; n <= 7; ++n)
        ends.push_back(ends.back() + PlaybackSteps(demo.doc.Speed[n], kExportMaxSteps));
    // Each entry is a key's step and whether it is compared with playback. The start is compared;
    // linear slot 1 gives a single key at its end.
    std::vector<std::pair<int64_t, bool>> want{{0, true}, {ends[1], false}};  // step, compared
    // Every step of slots 2 and 3, which are eased and therefore baked.
    for (int64_t s = ends[1] + 1; s <= ends[3]; ++s) want.push_back({s, true});
    want.push_back({ends[4], false});
    for (int64_t s = ends[4] + 1; s <= ends[6]; ++s) want.push_back({s, true});
    want.push_back({ends[7], false});
    size_t keys = 0;
    const float* times = AccessorData<float>(m, m.animations.at(0).samplers.at(0).input, &keys);
    ASSERT_EQ(keys, want.size());
    for (size_t k = 0; k < keys; ++k) {
        EXPECT_FLOAT_EQ(times[k], float(double(want[k].first) * kExportStepSeconds)) << k;
        // Every key of the held and overshooting segments, a few of the eased one.
        if (!want[k].second || (want[k].first <= ends[3] && k % 4 != 0)) continue;
        // pose --from 0 --step K plays from slot 0 at per-slot speeds for K steps and prints each
        // part's matrices at that step.
        const ToolRun r =
            Kavtool({QStringLiteral("mod"), QStringLiteral("pose"), mod, QStringLiteral("--from"),
                     QStringLiteral("0"), QStringLiteral("--step"), QString::number(want[k].first),
                     QStringLiteral("--speeds"), QStringLiteral("per-slot"), QStringLiteral("--json")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonArray parts = QJsonDocument::fromJson(r.out).object()[QStringLiteral("parts")].toArray();
        ASSERT_EQ(size_t(parts.size()), m.nodes.size());
        std::vector<Mat> world(m.nodes.size());
        for (size_t i = 0; i < m.nodes.size(); ++i) {
            size_t n;
            const Mat local = Trs(Key(m, int(i), "rotation", k, &n), Key(m, int(i), "translation", k, &n));
            const int parent = parts[qsizetype(i)].toObject()[QStringLiteral("parent")].toInt();
            world[i] = parent < 0 ? local : Mul(world[size_t(parent)], local);
            const QJsonArray w = parts[qsizetype(i)].toObject()[QStringLiteral("world")].toArray();
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) {
                    const double sign = ((row == 2) != (col == 2)) ? -1.0 : 1.0;
                    // The same mirrored, transposed comparison as in the slot test. ASSERT stops
                    // at the first mismatch.
                    ASSERT_NEAR(world[i][size_t(col * 4 + row)], sign * w[row * 4 + col].toDouble(), 1e-5)
                        << "step " << want[k].first << " part " << i;
                }
        }
    }
}

// A stage: a node tree per dancer under its own node at its place and facing,
// the meshes shared, the file validator clean, and every dancer's keys
// composing to the world matrices kavtool stage pose gives at that step
// (place, facing, mirror and delay included).
TEST_F(Export, AStageIsANodeTreePerDancerWithItsOwnChannels) {
    const QString stage = Out("show.stage");
    {
        QFile f(stage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The demo's absolute path in JSON quotes; all three dancers use this same file.
        const QByteArray mod = "\"" + (kSamples + QStringLiteral("/demo.mod")).toUtf8() + "\"";
        // Three dancers: one at the origin, one moved, turned 30 and mirrored, and one moved and
        // delayed by one beat at 120 bpm.
        f.write(
            "{\"format\": \"kavelin-stage\", \"version\": 1, \"music\": {\"path\": \"s.mp3\", \"bpm\": 120},"
            " \"dancers\": [{\"mod\": " +
            mod + "}, {\"mod\": " + mod +
            ", \"x\": 2, \"z\": 1, \"facing\": 30, \"mirror\": true}, {\"mod\": " + mod +
            ", \"x\": -2, \"z\": 1.5, \"delayBeats\": 1}]}");
    }
    tinygltf::Model m;
    // Both formats must validate; only the .glb is loaded below.
    for (const char* out : {"show.gltf", "show.glb"}) {
        const ToolRun r = Kavtool({QStringLiteral("export"), stage, QStringLiteral("-o"), Out(out)});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const ToolRun v = RunProgram(QStringLiteral(KAV_NODE),
                                     {QStringLiteral(KAV_SOURCE_DIR "/tests/export/validate.js"), Out(out),
                                      QStringLiteral(KAV_SOURCE_DIR "/deps/node_modules")});
        EXPECT_TRUE(v.out.contains("errors 0, warnings 0")) << out << "\n" << v.out.toStdString();
    }
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&m, &err, &warn, Out("show.glb").toStdString())) << err;

    Demo demo;
    const size_t parts = demo.parts.size();
    // One top node per dancer in the scene.
    ASSERT_EQ(m.scenes.at(0).nodes.size(), 3u);
    // Each dancer is a stand node plus one node per part.
    ASSERT_EQ(m.nodes.size(), 3 * (parts + 1));
    std::vector<int> roots;  // each dancer's node; its parts follow it in walk order
    for (int n : m.scenes[0].nodes) {
        roots.push_back(n);
        // A stand's only child is the next node, the dancer's top part. The other parts follow in
        // walk order, so part i of dancer d is node roots[d] + 1 + i.
        ASSERT_EQ(m.nodes[size_t(n)].children, std::vector<int>{n + 1});
    }
    // The same part has the same mesh index in two dancers, the mirrored one included: one mesh
    // per file rather than a copy per dancer.
    for (size_t j = 0; j < parts; ++j)  // one mesh per file, shared
        EXPECT_EQ(m.nodes[size_t(roots[1]) + 1 + j].mesh, m.nodes[size_t(roots[0]) + 1 + j].mesh);
    // Every part node of every dancer has its own two channels.
    std::map<int, int> channels;
    // Stand nodes carry no animation. Only part nodes are targets, 3 * parts of them, each with
    // exactly two channels.
    for (const tinygltf::AnimationChannel& c : m.animations.at(0).channels) ++channels[c.target_node];
    EXPECT_EQ(channels.size(), 3 * parts);
    for (const auto& [node, count] : channels) EXPECT_EQ(count, 2) << node;

    size_t keys = 0;
    AccessorData<float>(m, m.animations[0].samplers.at(0).input, &keys);
    ASSERT_GT(keys, 60u);
    // The sampled steps include the first and the last key.
    for (size_t k : {size_t(0), size_t(20), size_t(59), size_t(80), keys - 1}) {
        // stage pose --step K prints each dancer's part matrices at that step, with place, facing,
        // mirror and delay applied.
        const ToolRun r = Kavtool({QStringLiteral("stage"), QStringLiteral("pose"), stage,
                                   QStringLiteral("--step"), QString::number(k), QStringLiteral("--json")});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const QJsonArray dancers =
            QJsonDocument::fromJson(r.out).object()[QStringLiteral("dancers")].toArray();
        ASSERT_EQ(dancers.size(), 3);
        for (size_t d = 0; d < 3; ++d) {
            const tinygltf::Node& stand = m.nodes[size_t(roots[d])];
            // glTF's defaults for an absent rotation or translation: no turn, and the origin.
            const float none[4] = {0, 0, 0, 1}, zero[3] = {0, 0, 0};
            // tinygltf stores the stand's rotation and translation as doubles; they are copied to
            // floats for Trs.
            std::vector<float> q(stand.rotation.begin(), stand.rotation.end()),
                t(stand.translation.begin(), stand.translation.end());
            const Mat place = Trs(q.empty() ? none : q.data(), t.empty() ? zero : t.data());
            const QJsonArray want = dancers[qsizetype(d)].toObject()[QStringLiteral("parts")].toArray();
            ASSERT_EQ(size_t(want.size()), parts);
            std::vector<Mat> world(parts);
            for (size_t i = 0; i < parts; ++i) {
                const int node = roots[d] + 1 + int(i);
                size_t n;
                const Mat local = Trs(Key(m, node, "rotation", k, &n), Key(m, node, "translation", k, &n));
                const int parent = want[qsizetype(i)].toObject()[QStringLiteral("parent")].toInt();
                // A dancer's top part is composed with its stand's placement, and the other parts
                // follow their parents as before.
                world[i] = parent < 0 ? Mul(place, local) : Mul(world[size_t(parent)], local);
                const QJsonArray w = want[qsizetype(i)].toObject()[QStringLiteral("world")].toArray();
                for (int row = 0; row < 4; ++row)
                    for (int col = 0; col < 4; ++col) {
                        const double sign = ((row == 2) != (col == 2)) ? -1.0 : 1.0;
                        ASSERT_NEAR(world[i][size_t(col * 4 + row)], sign * w[row * 4 + col].toDouble(), 1e-4)
                            << "step " << k << " dancer " << d << " part " << i;
                    }
            }
        }
    }
}

TEST_F(Export, EachDancersMeshAndTextureComeFromItsOwnFolderNotTheWorkingOne) {
    // kavtool stands in "here", which holds a part.x and skin.png of its own.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    // Writes the figure folders under root and returns the stage file's path, or an empty string
    // on failure.
    const QString stage = figurefolders::WriteFigureFolders(root, kSamples + QStringLiteral("/demo.mod"));
    ASSERT_FALSE(stage.isEmpty());
    const QString here = root + QStringLiteral("/here");
    struct Case {
        const char* command;
        const char* out;
        bool page;  // the figure is base64 in the page's data
    } const cases[] = {{"export", "two.glb", false}, {"export-html", "two.html", true}};
    for (const Case& c : cases) {
        const ToolRun r =
            Kavtool({QString::fromLatin1(c.command), stage, QStringLiteral("-o"), Out(c.out)}, here);
        ASSERT_EQ(r.code, 0) << c.command << "\n" << r.err.toStdString();
        // Nothing on standard error: every mesh and texture was found where its dancer's file
        // names it, with no missing or found-elsewhere notice.
        EXPECT_TRUE(r.err.isEmpty()) << c.command << "\n" << r.err.toStdString();
        QFile f(Out(c.out));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray glb = f.readAll();
        if (c.page) {
            // In the page, the binary file is base64 inside the "glb":" entry. 7 is the length of
            // that key text, and the value ends at the next quote, a character base64 never uses.
            const qsizetype at = glb.indexOf("\"glb\":\"");
            ASSERT_GE(at, 0);
            const qsizetype from = at + 7;
            glb = QByteArray::fromBase64(glb.mid(from, glb.indexOf('"', from) - from));
        }
        tinygltf::Model m;
        std::string err, warn;
        ASSERT_TRUE(tinygltf::TinyGLTF().LoadBinaryFromMemory(
            &m, &err, &warn, reinterpret_cast<const unsigned char*>(glb.data()), unsigned(glb.size())))
            << c.command << " " << err;
        const std::vector<int>& roots = m.scenes.at(0).nodes;
        ASSERT_EQ(roots.size(), 2u) << c.command;
        for (size_t d = 0; d < 2; ++d) {
            // Every part's mesh: its triangles and its texture's colour.
            const size_t end = d + 1 < roots.size() ? size_t(roots[d + 1]) : m.nodes.size();
            std::set<std::pair<size_t, QRgb>> seen;
            int meshes = 0;
            for (size_t n = size_t(roots[d]) + 1; n < end; ++n) {
                if (m.nodes[n].mesh < 0) continue;
                ++meshes;
                size_t triangles = 0;
                QRgb colour = 0;
                for (const tinygltf::Primitive& p : m.meshes[size_t(m.nodes[n].mesh)].primitives) {
                    // Index count / 3 gives each primitive's triangles, summed over the mesh.
                    triangles += m.accessors[size_t(p.indices)].count / 3;
                    const int t = m.materials[size_t(p.material)].pbrMetallicRoughness.baseColorTexture.index;
                    if (t < 0) continue;
                    const std::vector<unsigned char>& px =
                        m.images[size_t(m.textures[size_t(t)].source)].image;
                    // The texture's first pixel stands for its colour. A later textured primitive
                    // overwrites it.
                    if (px.size() >= 3) colour = qRgb(px[0], px[1], px[2]);
                }
                seen.insert({triangles, colour});
            }
            EXPECT_GT(meshes, 5) << c.command << " dancer " << d;
            // Exactly one pair per dancer: every mesh of dancer d has d + 1 triangles and colour
            // kColours[d]. Any mesh or texture from another folder would add a second pair.
            EXPECT_EQ(seen, (std::set<std::pair<size_t, QRgb>>{{d + 1, figurefolders::kColours[d]}}))
                << c.command << " dancer " << d;
        }
    }
}

namespace {

// A direction turned by glTF's quaternion q.
std::array<double, 3> Turn(const float* q, std::array<double, 3> v) {
    // Only the rotation part of Trs is used. With a zero translation, v turns as a direction.
    const float none[3] = {0, 0, 0};
    const Mat a = Trs(q, none);
    return {a[0] * v[0] + a[1] * v[1] + a[2] * v[2], a[4] * v[0] + a[5] * v[1] + a[6] * v[2],
            a[8] * v[0] + a[9] * v[1] + a[10] * v[2]};
}

}  // namespace

// The companion's camera track becomes a camera node at the scene's top,
// keyed at every step: at a key's time it stands at the key's eye and looks
// at its target (mirrored as everything else), its lens the first key's, and
// the file is validator clean.
TEST_F(Export, TheCameraTrackIsAnAnimatedCameraNode) {
    // The meshes folder is linked and the demo copied into the temporary folder, so demo.dance can
    // sit beside the copy as its companion.
    ASSERT_TRUE(QFile::link(kSamples + QStringLiteral("/parts"), Out("parts")));
    ASSERT_TRUE(QFile::copy(kSamples + QStringLiteral("/demo.mod"), Out("demo.mod")));
    {
        QFile f(Out("demo.dance"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three camera keys, 0.51 s apart. The first cuts, the second moves linearly, and the lens
        // is expected from the first key's fov.
        f.write(R"({"format": "kavelin-dance", "version": 1, "camera": {"keys": [
            {"time": 0, "eye": [0, 4, -9], "target": [0, 2, 0], "fov": 40, "next": "cut"},
            {"time": 0.51, "eye": [5, 3, 2], "target": [1, 1, 1], "fov": 50, "next": "linear"},
            {"time": 1.02, "eye": [-3, 6, -4], "target": [0, 3, 0], "roll": 20}]}})");
    }
    const ToolRun r =
        Kavtool({QStringLiteral("export"), Out("demo.mod"), QStringLiteral("-o"), Out("cam.glb")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const ToolRun v = RunProgram(QStringLiteral(KAV_NODE),
                                 {QStringLiteral(KAV_SOURCE_DIR "/tests/export/validate.js"), Out("cam.glb"),
                                  QStringLiteral(KAV_SOURCE_DIR "/deps/node_modules")});
    EXPECT_TRUE(v.out.contains("errors 0, warnings 0")) << v.out.toStdString();
    tinygltf::Model m;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&m, &err, &warn, Out("cam.glb").toStdString())) << err;
    ASSERT_EQ(m.cameras.size(), 1u);
    // yfov is in radians: 40 degrees is about 0.698.
    EXPECT_NEAR(m.cameras[0].perspective.yfov, 40 * 3.14159265 / 180, 1e-6);
    // The camera node comes last, after the figure's parts. The scene lists the figure's top and
    // the camera.
    const int node = int(m.nodes.size() - 1);
    ASSERT_EQ(m.nodes[size_t(node)].camera, 0);
    EXPECT_EQ(m.scenes[0].nodes, (std::vector<int>{0, node}));
    // Steps 0 and 30, 60: the three keys' times (0.017 s a step).
    const struct {
        size_t step;
        std::array<double, 3> eye, target;
    } keys[] = {{0, {0, 4, 9}, {0, 2, 0}}, {30, {5, 3, -2}, {1, 1, -1}}, {60, {-3, 6, 4}, {0, 3, 0}}};
    for (const auto& k : keys) {
        size_t count = 0;
        const float* q = Key(m, node, "rotation", k.step, &count);
        const float* t = Key(m, node, "translation", k.step, &count);
        ASSERT_TRUE(q && t);
        // More than 60 keys: the camera is keyed at every step, not only at the three given times.
        EXPECT_GT(count, 60u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], k.eye[size_t(i)], 1e-4) << k.step;
        // -Z of the camera points at the target.
        const std::array<double, 3> ahead = Turn(q, {0, 0, -1});
        std::array<double, 3> want;
        double length = 0;
        // want is target minus eye, filled in while its squared length is summed. Example at step
        // 0: (0, 2, 0) - (0, 4, 9) = (0, -2, -9), with length sqrt(85), about 9.22. So ahead must
        // be about (0, -0.217, -0.976).
        for (size_t i = 0; i < 3; ++i) length += std::pow(want[i] = k.target[i] - k.eye[i], 2);
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(ahead[i], want[i] / std::sqrt(length), 1e-4) << k.step;
    }
}
