// The model readers' reasons in English: with the catalogue installed, a
// refusal of each reader reads in English with its numbers, names and line
// or byte in place, the nouns of the shared patterns translated too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>
#include <memory>
#include <string>

#include "platform/os/tr_text.h"
#include "xfile/gltf_reader.h"
#include "xfile/obj_reader.h"
#include "xfile/xfile_reader.h"

namespace {

// The hook given to SetTranslateFunction: it passes the reader's context and source text to Qt,
// which looks them up in the installed translators, and returns the answer as a std::string.
std::string Translate(const char* context, const char* text) {
    return QCoreApplication::translate(context, text).toStdString();
}

// Each test runs with the English catalogue loaded and the hook set. TearDown undoes both, so the
// tests that follow see the untranslated texts.
class ReaderTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt looks texts up only while an application object exists. This one is static, so it is
        // built on the first SetUp and reused by every later test. Its arguments are static too,
        // because the application keeps referring to them.
        static int argc = 1;
        static char arg0[] = "test_reader_texts";
        static char* argv[] = {arg0, nullptr};
        static QCoreApplication app(argc, argv);
        // If the catalogue cannot be loaded, the test stops here, before the translator or the
        // hook is installed.
        ASSERT_TRUE(english_.load(QStringLiteral("kavelin_en"), QStringLiteral(KAV_TRANSLATIONS_DIR)));
        QCoreApplication::installTranslator(&english_);
        SetTranslateFunction(&Translate);
    }
    // Undoes SetUp in reverse order, so no reader call still reaches a translator that is about to
    // be destroyed.
    void TearDown() override {
        SetTranslateFunction(nullptr);
        QCoreApplication::removeTranslator(&english_);
    }

private:
    QTranslator english_;
};

// The readers take unsigned bytes, so this views a string's characters as bytes without copying
// them.
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

TEST_F(ReaderTexts, XFileRefusalsReadInEnglish) {
    // The face list stops after two indices, and each case appends the third. For example, "5;; }"
    // asks for vertex 5 when there are only 3.
    const std::string triangle = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,";
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"text, a number and the line", "xof 0303txt 0032\n\n" + triangle + "5;; }",
         "Vertex index 5 is out of range (3 vertices) (line 3)"},
        {"text, a noun of the ceiling pattern", "xof 0303txt 0032\nMesh { 2097153; 0;0;0;; }",
         "Too many vertices (2097153, the limit is 2097152) (line 2)"},
        {"text, the file's own word shown", "xof 0303txt 0032\n" + triangle + "oops;; }",
         "Found \"oops;;\" where an integer is expected (line 2)"},
        {"binary, the token and its byte", std::string("xof 0303bin 0032\x63\x00", 18),
         "Unknown token 99 (at byte 16)"},
        {"header", "xof 0303txt 0016\n", "Floating-point size \"0016\" is not supported"},
    };
    // Each reason must match as a whole string, so any word left untranslated, or any number or
    // line out of place, fails the case.
    for (const Case& c : cases) {
        XMeshData x;
        std::string why;
        EXPECT_FALSE(ReadXFile(Bytes(c.bytes), c.bytes.size(), &x, &why)) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

TEST_F(ReaderTexts, ObjAndGltfRefusalsReadInEnglish) {
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n";
    XMeshData x;
    std::string why;
    EXPECT_FALSE(ReadObjFile(Bytes(obj), obj.size(), {}, &x, &why));
    EXPECT_EQ(why, "Cannot read line 4 (a face or line index is 0 or not a number)");

    const std::string outside = "v 0 0 0\nv 1 0 0\nv 0 1 0\nmtllib ../lib.mtl\nf 1 2 3\n";
    // The source answers Missing for every name, so the expected reason comes from the name alone,
    // not from a lookup that failed.
    EXPECT_FALSE(ReadObjFile(
        Bytes(outside), outside.size(),
        [](const std::string&, std::string*, std::string*) { return ObjLibrary::Missing; }, &x, &why));
    EXPECT_EQ(why, "The material file \"../lib.mtl\" points outside the OBJ file's folder");

    // A glb header of version 3, then its stated length and a JSON chunk.
    const std::string glb("glTF\x03\x00\x00\x00\x14\x00\x00\x00\x00\x00\x00\x00JSON", 20);
    GltfScene scene;
    EXPECT_FALSE(ReadGltf(Bytes(glb), glb.size(), "", &scene, &why));
    EXPECT_EQ(why, "glb version 3 is not supported");

    // The buffer's uri climbs out of the folder, and that is the refusal expected.
    const std::string gltf =
        R"({"asset":{"version":"2.0"},"buffers":[{"uri":"../mesh.bin","byteLength":4}]})";
    EXPECT_FALSE(ReadGltf(Bytes(gltf), gltf.size(), "", &scene, &why));
    EXPECT_EQ(why, "It refers to a file outside its folder: \"../mesh.bin\"");
}

}  // namespace
