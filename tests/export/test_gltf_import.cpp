// A figure from a glTF scene, made by kavtool import as a user runs it: the
// tree and names of the scene's nodes, the same world-space vertices after a
// round trip through kavtool export (both files read by tinygltf alone), also
// when the import runs under a locale whose numbers have a comma, and the
// refusals that leave nothing written.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "files/modfile.h"
#include "fixture_files.h"
#include "locale_run.h"
#include "model/motion.h"
#include "platform/win/sjis.h"

namespace {

struct ToolRun {
    int code;
    QByteArray out, err;
};

// In the test's own locale, or in the one given ("LC_NUMERIC=de_DE.UTF-8").
ToolRun Kavtool(const QStringList& args, const QString& dir, const QStringList& locale = {}) {
    if (!locale.isEmpty()) {
        const LocaleRun r = RunInLocale(QStringLiteral(KAVTOOL_PATH), args, locale, dir);
        return {r.code, r.out.toUtf8(), r.err.toUtf8()};
    }
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(KAVTOOL_PATH), args);
    if (!p.waitForFinished(120000)) return {-1, {}, "timed out"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QString Fixture(const char* name) { return QString::fromStdString(FixturePath(name)); }

QStringList Files(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

struct Point {
    double v[3];
};

// Column-major 4x4 product a * b.
std::vector<double> Mul(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> r(16, 0.0);
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[size_t(c * 4 + row)] += a[size_t(k * 4 + row)] * b[size_t(c * 4 + k)];
    return r;
}

std::vector<double> Local(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) return n.matrix;
    std::vector<double> t(16, 0.0), r(16, 0.0), s(16, 0.0);
    for (int i = 0; i < 4; ++i) t[size_t(i * 5)] = r[size_t(i * 5)] = s[size_t(i * 5)] = 1;
    if (n.translation.size() == 3)
        for (int i = 0; i < 3; ++i) t[size_t(12 + i)] = n.translation[size_t(i)];
    if (n.scale.size() == 3)
        for (int i = 0; i < 3; ++i) s[size_t(i * 5)] = n.scale[size_t(i)];
    if (n.rotation.size() == 4) {
        const double x = n.rotation[0], y = n.rotation[1], z = n.rotation[2], w = n.rotation[3];
        r = {1 - 2 * (y * y + z * z),
             2 * (x * y + z * w),
             2 * (x * z - y * w),
             0,
             2 * (x * y - z * w),
             1 - 2 * (x * x + z * z),
             2 * (y * z + x * w),
             0,
             2 * (x * z + y * w),
             2 * (y * z - x * w),
             1 - 2 * (x * x + y * y),
             0,
             0,
             0,
             0,
             1};
    }
    return Mul(t, Mul(r, s));
}

// Every triangle corner of the default scene in world space, as tinygltf
// reads the file (float positions only).
std::vector<Point> WorldCorners(const std::string& path) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string err, warn;
    const bool binary = path.size() > 4 && path.compare(path.size() - 4, 4, ".glb") == 0;
    const bool ok = binary ? loader.LoadBinaryFromFile(&m, &err, &warn, path)
                           : loader.LoadASCIIFromFile(&m, &err, &warn, path);
    EXPECT_TRUE(ok) << err;
    std::vector<Point> out;
    if (!ok) return out;
    std::vector<std::pair<int, std::vector<double>>> stack;
    const int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    std::vector<double> identity(16, 0.0);
    for (int i = 0; i < 4; ++i) identity[size_t(i * 5)] = 1;
    for (int n : m.scenes[size_t(scene)].nodes) stack.push_back({n, identity});
    while (!stack.empty()) {
        auto [index, parent] = stack.back();
        stack.pop_back();
        const tinygltf::Node& node = m.nodes[size_t(index)];
        const std::vector<double> world = Mul(parent, Local(node));
        for (int c : node.children) stack.push_back({c, world});
        if (node.mesh < 0) continue;
        for (const tinygltf::Primitive& p : m.meshes[size_t(node.mesh)].primitives) {
            const tinygltf::Accessor& a = m.accessors[size_t(p.attributes.at("POSITION"))];
            const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
            const unsigned char* base = m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
            const size_t stride = v.byteStride ? v.byteStride : 12;
            for (size_t i = 0; i < a.count; ++i) {
                float q[3];
                std::memcpy(q, base + i * stride, 12);
                Point w;
                for (int r = 0; r < 3; ++r)
                    w.v[r] = world[size_t(r)] * q[0] + world[size_t(4 + r)] * q[1] +
                             world[size_t(8 + r)] * q[2] + world[size_t(12 + r)];
                out.push_back(w);
            }
        }
    }
    return out;
}

// Every point of `a` has one of `b` within `tolerance`.
void ExpectCovered(const std::vector<Point>& a, const std::vector<Point>& b, double tolerance,
                   const char* what) {
    for (const Point& p : a) {
        double best = 1e30;
        for (const Point& q : b)
            best = std::min(best, std::max({std::fabs(p.v[0] - q.v[0]), std::fabs(p.v[1] - q.v[1]),
                                            std::fabs(p.v[2] - q.v[2])}));
        EXPECT_LE(best, tolerance) << what << " (" << p.v[0] << ", " << p.v[1] << ", " << p.v[2] << ")";
    }
}

// The part tree of a .mod as (depth, name in UTF-8, mesh file) in walk order.
std::vector<std::string> TreeLines(const QString& modPath) {
    QFile f(modPath);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ModDecoder decoded;
    std::string why;
    EXPECT_EQ(ModDecode(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                        &decoded, &why),
              ModError::None)
        << why;
    _MOTIONDATA doc;
    GameInit(&doc);
    ModCommit(&decoded, &doc, nullptr, nullptr);
    std::vector<std::string> lines;
    WalkWithDepth(doc.pTop, [&](MOTIONOBJ* p, int depth) {
        lines.push_back(std::string(size_t(depth) * 2, ' ') + SjisToQString(p->Name).toStdString() +
                        (p->XName[0] ? " " + SjisToQString(p->XName).toStdString() : std::string()));
    });
    FreeTree(&doc, nullptr, nullptr);
    return lines;
}

// Imports the nested scene in `locale` (the test's own when empty), checks the
// tree and exports it back: the same corners in world space.
void ImportNestedAndExportBack(const QStringList& locale) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ToolRun r = Kavtool({QStringLiteral("import"), Fixture("gltf/nested.gltf"), QStringLiteral("-o"),
                               QStringLiteral("fig.mod")},
                              dir.path(), locale);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Renamings are told, and the node without a mesh below it is left out.
    EXPECT_TRUE(r.err.contains("「Hat☃」 → 「Hat_」")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("「Arm」 → 「Arm_2」")) << r.err.toStdString();
    const std::vector<std::string> expected = {
        "全身",
        "  Body .\\fig_01_Body.x",
        "    Shoulder",
        "      Arm .\\fig_03_Arm.x",
        "    Head .\\fig_04_Head.x",
        "      Hat_ .\\fig_05_Hat.x",
        "    Arm_2 .\\fig_06_Arm.x",
    };
    EXPECT_EQ(TreeLines(dir.filePath(QStringLiteral("fig.mod"))), expected);
    const QByteArray png = [&] {
        QFile f(dir.filePath(QStringLiteral("fig_tex_0.png")));
        return f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
    }();
    EXPECT_EQ(png.mid(1, 3), QByteArray("PNG"));

    const ToolRun e = Kavtool({QStringLiteral("export"), QStringLiteral("fig.mod"), QStringLiteral("-o"),
                               QStringLiteral("back.gltf")},
                              dir.path(), locale);
    ASSERT_EQ(e.code, 0) << e.err.toStdString();
    const std::vector<Point> original = WorldCorners(FixturePath("gltf/nested.gltf"));
    const std::vector<Point> back = WorldCorners(dir.filePath(QStringLiteral("back.gltf")).toStdString());
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(back.size(), original.size());
    // Within 1e-4 of the scene's size (its largest extent).
    double lo = 1e30, hi = -1e30;
    for (const Point& p : original)
        for (double c : p.v) lo = std::min(lo, c), hi = std::max(hi, c);
    const double tolerance = 1e-4 * (hi - lo);
    ExpectCovered(original, back, tolerance, "original corner missing after the round trip");
    ExpectCovered(back, original, tolerance, "corner that the original does not have");
}

}  // namespace

TEST(GltfImport, NestedSceneGivesTreeNamesAndTheSameWorldVertices) { ImportNestedAndExportBack({}); }

// The X files are written with a '.' under a desktop whose numbers have a
// comma: the X reader takes nothing else.
TEST(GltfImport, FilesWrittenInACommaLocaleReadBack) {
    SKIP_WITHOUT_COMMA_LOCALE();
    ImportNestedAndExportBack(
        {QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_NUMERIC=") + QString::fromLatin1(kCommaLocale)});
}

// Refusals write nothing: files already there (until --force), a folder that
// does not exist, a glTF naming a file outside its folder.
TEST(GltfImport, RefusalsLeaveNothingWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList args = {QStringLiteral("import"), Fixture("gltf/nested.gltf"), QStringLiteral("-o"),
                              QStringLiteral("fig.mod")};
    ASSERT_EQ(Kavtool(args, dir.path()).code, 0);
    const QStringList first = Files(dir.path());
    QFile mod(dir.filePath(QStringLiteral("fig.mod")));
    ASSERT_TRUE(mod.open(QIODevice::ReadWrite));
    mod.write("changed");
    mod.close();

    const ToolRun again = Kavtool(args, dir.path());
    EXPECT_EQ(again.code, 1);
    EXPECT_TRUE(again.err.contains("--force")) << again.err.toStdString();
    EXPECT_EQ(Files(dir.path()), first);
    ASSERT_TRUE(mod.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mod.readAll().startsWith("changed"));
    mod.close();
    EXPECT_EQ(Kavtool(args + QStringList{QStringLiteral("--force")}, dir.path()).code, 0);
    ASSERT_TRUE(mod.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mod.readAll().startsWith("zamoriko"));
    mod.close();

    struct Case {
        const char* what;
        QString gltf, out;
        const char* reason;
    };
    QFile outside(dir.filePath(QStringLiteral("outside.gltf")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":36,"uri":"../secret.bin"}]})");
    outside.close();
    const Case cases[] = {
        {"missing folder", Fixture("gltf/nested.gltf"), QStringLiteral("no/such/folder/fig.mod"),
         "フォルダがありません"},
        {"../ URI", outside.fileName(), QStringLiteral("other.mod"), "フォルダの外"},
    };
    for (const Case& c : cases) {
        const QStringList before = Files(dir.path());
        const ToolRun r =
            Kavtool({QStringLiteral("import"), c.gltf, QStringLiteral("-o"), c.out}, dir.path());
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << r.err.toStdString();
        EXPECT_EQ(Files(dir.path()), before) << c.what;
    }
}
