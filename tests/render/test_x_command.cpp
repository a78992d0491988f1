// kavtool x: reads every file of other tools, reports subsets and bounds in
// JSON, and refuses broken files with exit 1 and the reader's reason.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fixture_files.h"
#include "xfile/xgen.h"

// The command's entry point is called in-process, with the usual argc and argv.
int KavtoolXCommand(int argc, char** argv);

namespace {

// The arguments are taken by value so that data() gives writable chars that outlive the call. Both
// streams are captured before the call and collected after it.
int RunX(std::vector<std::string> args, std::string* out, std::string* err) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int rc = KavtoolXCommand(int(argv.size()), argv.data());
    *out = testing::internal::GetCapturedStdout();
    *err = testing::internal::GetCapturedStderr();
    return rc;
}

}  // namespace

TEST(KavtoolX, DescribesEveryFileOfOtherToolsInJson) {
    // Cube fixtures written as text, binary and compressed, plus one file from another exporter.
    // Each is read to 24 vertices and 12 faces, with its normals taken from the file.
    for (const char* name : {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x",
                             "kwxport_test_cubewithvcolors.x"}) {
        SCOPED_TRACE(name);
        std::string out, err;
        ASSERT_EQ(RunX({"x", FixturePath(std::string("x/") + name), "--json"}, &out, &err), 0) << err;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
        EXPECT_EQ(o[QStringLiteral("vertices")].toInt(), 24);
        EXPECT_EQ(o[QStringLiteral("faces")].toInt(), 12);
        EXPECT_FALSE(o[QStringLiteral("normals_computed")].toBool());
        const QJsonArray subsets = o[QStringLiteral("subsets")].toArray();
        int faces = 0;
        for (const auto& s : subsets) {
            faces += s.toObject()[QStringLiteral("faces")].toInt();
            EXPECT_EQ(s.toObject()[QStringLiteral("diffuse")].toArray().size(), 4);
            EXPECT_FALSE(s.toObject()[QStringLiteral("texture_found")].toBool());
        }
        // The subsets' face counts must add up to the whole mesh.
        EXPECT_EQ(faces, 12);
        const QJsonArray max = o[QStringLiteral("bbox")].toObject()[QStringLiteral("max")].toArray();
        const QJsonArray min = o[QStringLiteral("bbox")].toObject()[QStringLiteral("min")].toArray();
        EXPECT_GT(max[1].toDouble(), min[1].toDouble());
        EXPECT_GT(o[QStringLiteral("sphere")].toObject()[QStringLiteral("radius")].toDouble(), 0.8);
        EXPECT_FALSE(o[QStringLiteral("format")].toString().isEmpty());
    }
    std::string out, err;
    // Without --json, the plain report marks the absent texture as not found.
    ASSERT_EQ(RunX({"x", FixturePath("x/kwxport_test_cubewithvcolors.x")}, &out, &err), 0);
    EXPECT_NE(out.find("top.tga (not found)"), std::string::npos) << out;
}

TEST(KavtoolX, RefusesBrokenFilesWithTheReasonAndExitOne) {
    QTemporaryDir tmp;
    const std::string bad = tmp.filePath(QStringLiteral("bad.x")).toStdString();
    FILE* f = std::fopen(bad.c_str(), "wb");
    // Two vertices, but a face naming index 5.
    std::fputs("xof 0303txt 0032\nMesh { 2; 0;0;0;, 1;1;1;; 1; 3;0,1,5;; }", f);
    std::fclose(f);
    std::string out, err;
    // A broken file exits with 1 and puts the reader's reason on stderr. A missing file also exits
    // with 1, and calling with no path exits with 2.
    EXPECT_EQ(RunX({"x", bad}, &out, &err), 1);
    EXPECT_NE(err.find("頂点番号 5"), std::string::npos) << err;
    EXPECT_EQ(RunX({"x", tmp.filePath(QStringLiteral("none.x")).toStdString()}, &out, &err), 1);
    EXPECT_EQ(RunX({"x"}, &out, &err), 2);
}

TEST(KavtoolX, RefusesAnythingButARegularFileAtOnce) {
    QTemporaryDir tmp;
    const std::string fifo = tmp.filePath(QStringLiteral("pipe.x")).toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;
    } const cases[] = {
        {"/dev/zero", "普通のファイルではありません"},  // would read without end
        {fifo, "普通のファイルではありません"},         // would wait for a writer forever
        {tmp.path().toStdString(), "フォルダです"},
        {tmp.filePath(QStringLiteral("none.x")).toStdString(), "ファイルが見つかりません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string out, err;
        // Each case is refused with exit 1 and nothing on stdout, so a device or FIFO is never
        // read.
        EXPECT_EQ(RunX({"x", c.path}, &out, &err), 1);
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_TRUE(out.empty());
    }
}

TEST(KavtoolX, DescribesAThousandReferencesToAHugeTextureNameWithoutPrintingItAThousandTimes) {
    QTemporaryDir tmp;
    const std::string path = tmp.filePath(QStringLiteral("shared.x")).toStdString();
    const std::string bytes = Compress(SharedMaterialFile(1000, 1000000).Text());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    for (bool json : {false, true}) {
        SCOPED_TRACE(json);
        std::string out, err;
        std::vector<std::string> args = {"x", path};
        if (json) args.push_back("--json");
        ASSERT_EQ(RunX(args, &out, &err), 0) << err;
        // The output stays under 1,000,000 bytes, less than the name alone, so the name is
        // described by its length rather than printed.
        EXPECT_LT(out.size(), 1000u * 1000u);
        EXPECT_NE(out.find("1000000 バイトの名前"), std::string::npos);
    }
}

// This needs ImageMagick's convert on the path; QProcess::execute returns its exit code.
TEST(KavtoolX, LoadsTheTgaAndDdsTexturesGamesShip) {
    QTemporaryDir tmp;
    // A plain 24-bit TGA as ImageMagick writes it (no version-2 footer) and a
    // DXT1 DDS, each named by a material of a one-triangle mesh.
    for (const char* name : {"skin.tga", "cloth.dds"}) {
        QStringList args = {QStringLiteral("-size"), QStringLiteral("8x8"),
                            QStringLiteral("gradient:red-blue"), QStringLiteral("-type"),
                            QStringLiteral("TrueColor")};
        if (std::strstr(name, ".dds"))
            args << QStringLiteral("-define") << QStringLiteral("dds:compression=dxt1");
        ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), args << tmp.filePath(QString::fromUtf8(name))),
                  0);
    }
    XMeshSpec m;
    m.pos = {0, 0, 0, 0, 1, 0, 1, 0, 0};
    m.faces = {{0, 1, 2}};
    m.uv = {0, 0, 0, 1, 1, 0};
    m.numMaterials = 2;
    // The one face uses material 1, the DDS, yet both materials must be reported as subsets.
    m.faceMaterials = {1};
    XWriter w;
    WriteMeshHead(&w, m);
    WriteMaterial(&w, {1, 1, 1, 1}, "skin.tga");
    WriteMaterial(&w, {1, 1, 1, 1}, "cloth.dds");
    w.Close().Close();
    const std::string path = tmp.filePath(QStringLiteral("textured.x")).toStdString();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string text = w.Text();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);

    // Texture names are looked up from the current directory.
    const QString before = QDir::currentPath();
    // Texture names resolve from the current directory. It is restored before rc is asserted, so a
    // failure does not leave the directory changed.
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    std::string out, err;
    const int rc = RunX({"x", path, "--json"}, &out, &err);
    QDir::setCurrent(before);
    ASSERT_EQ(rc, 0) << err;
    const QJsonArray subsets =
        QJsonDocument::fromJson(QByteArray::fromStdString(out)).object()[QStringLiteral("subsets")].toArray();
    ASSERT_EQ(subsets.size(), 2) << out;
    for (const auto& s : subsets) {
        SCOPED_TRACE(s.toObject()[QStringLiteral("texture")].toString().toStdString());
        // Each texture must be both found and decoded.
        EXPECT_TRUE(s.toObject()[QStringLiteral("texture_found")].toBool());
        EXPECT_TRUE(s.toObject()[QStringLiteral("texture_loads")].toBool()) << out;
    }
}

// An OBJ is told apart by its extension, whatever its case, and its texture is
// found beside it wherever the command runs.
TEST(KavtoolX, DescribesAnObjFileWithItsTextureBesideIt) {
    QTemporaryDir tmp;
    for (const char* name : {"block.mtl", "checker.png"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(FixturePath(std::string("obj/") + name)),
                                tmp.filePath(QString::fromUtf8(name))));
    // The OBJ is copied under an upper-case name, so the extension check must ignore case. The
    // texture is found beside the file even though the command runs elsewhere.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(FixturePath("obj/block.obj")),
                            tmp.filePath(QStringLiteral("BLOCK.OBJ"))));
    std::string out, err;
    ASSERT_EQ(RunX({"x", tmp.filePath(QStringLiteral("BLOCK.OBJ")).toStdString(), "--json"}, &out, &err), 0)
        << err;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    EXPECT_EQ(o[QStringLiteral("format")].toString(), QStringLiteral("OBJ"));
    EXPECT_EQ(o[QStringLiteral("vertices")].toInt(), 36);
    EXPECT_EQ(o[QStringLiteral("faces")].toInt(), 16);
    const QJsonArray subsets = o[QStringLiteral("subsets")].toArray();
    // Four subsets, of which the third carries the fixture's texture.
    ASSERT_EQ(subsets.size(), 4);
    EXPECT_TRUE(subsets[2].toObject()[QStringLiteral("texture_loads")].toBool()) << out;
    const QJsonArray min = o[QStringLiteral("bbox")].toObject()[QStringLiteral("min")].toArray();
    EXPECT_NEAR(min[2].toDouble(), -0.7, 1e-6);
}

TEST(KavtoolX, RefusesAnObjWhoseLibraryLeavesItsFolder) {
    QTemporaryDir tmp;
    QDir(tmp.path()).mkdir(QStringLiteral("models"));
    const std::string obj = tmp.filePath(QStringLiteral("models/arm.obj")).toStdString();
    // The obj names its library one folder up. That file exists, so the refusal comes from where
    // it points, not from its absence.
    for (const auto& [path, text] :
         {std::pair{obj, std::string("mtllib ../arm.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n")},
          std::pair{tmp.filePath(QStringLiteral("arm.mtl")).toStdString(), std::string("newmtl A\n")}}) {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
    std::string out, err;
    EXPECT_EQ(RunX({"x", obj}, &out, &err), 1);
    EXPECT_NE(err.find("材料ファイル「../arm.mtl」が OBJ ファイルのフォルダの外を指しています"),
              std::string::npos)
        << err;
}

// A glTF file as the one part mesh it becomes: counts and bounds as the
// scene's accessors state them, and its embedded image found and decoded.
TEST(KavtoolX, DescribesAGltfFileAsOnePartMesh) {
    // The Box fixture is read as one part of 24 vertices and 12 faces, with a maximum x of 0.5.
    std::string out, err;
    ASSERT_EQ(RunX({"x", FixturePath("gltf/Box.gltf"), "--json"}, &out, &err), 0) << err;
    QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    EXPECT_EQ(o[QStringLiteral("format")].toString(), QStringLiteral("glTF"));
    EXPECT_EQ(o[QStringLiteral("vertices")].toInt(), 24);
    EXPECT_EQ(o[QStringLiteral("faces")].toInt(), 12);
    EXPECT_DOUBLE_EQ(o[QStringLiteral("bbox")].toObject()[QStringLiteral("max")].toArray()[0].toDouble(),
                     0.5);

    ASSERT_EQ(RunX({"x", FixturePath("gltf/nested.gltf"), "--json"}, &out, &err), 0) << err;
    o = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    int textured = 0;
    // Subsets without a texture name are skipped. Exactly one subset has a texture, and it must
    // decode.
    for (const auto& s : o[QStringLiteral("subsets")].toArray()) {
        const QJsonObject subset = s.toObject();
        if (subset[QStringLiteral("texture")].isNull()) continue;
        ++textured;
        EXPECT_TRUE(subset[QStringLiteral("texture_loads")].toBool());
    }
    EXPECT_EQ(textured, 1);
}
