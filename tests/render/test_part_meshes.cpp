// Part meshes: loading with materials and textures, drawing order, bounds
// and marker, reloads, refusals with notices, one parse per file and load,
// only regular files, running out of memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "alloc_limit.h"
#include "platform/d3d/d3d_hooks.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/win/sjis.h"
#include "xfile/xfile_reader.h"
#include "render/meshes.h"
#include "render/outline.h"
#include "render/toon.h"
#include "xfile/xgen.h"

namespace {

// Keeps each material, texture and draw call the device receives as a string, so a test can
// compare the exact drawing order. The material entry carries both diffuse red and ambient red,
// which shows whether ambient was copied from diffuse.
struct RecordingHook : DeviceHook {
    std::vector<std::string> calls;
    void SetMaterial(const D3DMATERIAL9* m) override {
        calls.push_back("material " + std::to_string(m->Diffuse.r) + " ambient " +
                        std::to_string(m->Ambient.r));
    }
    // Records the stage and whether a texture was bound. A subset without a texture shows up as an
    // explicit "none" rather than as a missing call.
    void SetTexture(DWORD stage, IDirect3DTexture9* t) override {
        calls.push_back("texture " + std::to_string(stage) + (t ? " set" : " none"));
    }
    void DrawSubset(ID3DXMesh*, DWORD i) override { calls.push_back("draw " + std::to_string(i)); }
};

// Collects every notice's text and caption instead of showing it. It answers IDOK so any caller
// waiting on the answer carries on.
struct RecordingPrompter : Prompter {
    QStringList texts, captions;
    int Message(const QString& text, const QString& caption, int) override {
        texts << text;
        captions << caption;
        return IDOK;
    }
};

// ASSERT_TRUE inside this void helper only returns from the helper, so a failed open does not stop
// the calling test by itself.
void WriteFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
}

// A triangle pair spanning x from -1 to 2, three materials; the second names
// a texture that does not exist, the others one that does.
std::string ThreeMaterials() {
    // The positions are x, y, z triples: (-1,0,0), (0,1,0), (2,0,0) and (0,-1,3). So x spans -1 to
    // 2 and z reaches 3, the numbers the bounds checks expect.
    XMeshSpec m;
    m.pos = {-1, 0, 0, 0, 1, 0, 2, 0, 0, 0, -1, 3};
    // Three faces, each given its own material through faceMaterials {0, 1, 2}, so each material
    // forms one subset and is drawn once.
    m.faces = {{0, 1, 2}, {0, 2, 3}, {1, 3, 2}};
    // A single normal is shared by every corner of every face.
    m.normals = {0, 0, -1};
    m.normalFaces = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    m.numMaterials = 3;
    m.faceMaterials = {0, 1, 2};
    XWriter w;
    WriteMeshHead(&w, m);
    // The first and third names differ only in letter case. Both must reach skin.png, which the
    // fixture writes into the work directory.
    WriteMaterial(&w, {0.25, 0, 0, 1}, "skin.png");
    WriteMaterial(&w, {0.5, 0, 0, 1}, "missing.png");
    WriteMaterial(&w, {0.75, 0, 0, 1}, "SKIN.PNG");
    w.Close().Close();
    return w.Text();
}

// Each test runs in a temporary tree. The current and start directory is work/, and models/ sits
// beside it, so a chosen file in models is stored as a path climbing one level.
class PartMeshes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        old_ = QDir::currentPath();
        // The canonical path resolves links in the temporary directory. Paths built from root_
        // then agree with the directory the process reports as current.
        root_ = QFileInfo(tmp_.path()).canonicalFilePath();
        ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("work")));
        ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("models")));
        QDir::setCurrent(root_ + QStringLiteral("/work"));
        // This must follow setCurrent: the remembered start directory is work/, which both texture
        // lookup and the stored relative names are based on.
        RememberStartDirectory();
        QImage img(2, 2, QImage::Format_RGB32);
        img.fill(Qt::red);
        // Textures are found relative to the start directory, not the X file.
        ASSERT_TRUE(img.save(root_ + QStringLiteral("/work/skin.png")));
        WriteFile(root_ + QStringLiteral("/models/arm.x"), ThreeMaterials());
        // The live count is taken before any mesh or texture exists, so TearDown's comparison
        // catches anything a test leaves alive.
        live_ = KavUnknown::Live();
        oldPrompter_ = SetPrompter(&prompter_);
        // Zeroing leaves every mesh pointer null and the name empty. ReleasePartMeshes in TearDown
        // then has nothing to free for tests that load nothing.
        std::memset(static_cast<void*>(&part_), 0, sizeof part_);
        // The rotation is the only field given a non-zero value after the zeroing.
        D3DXMatrixIdentity(&part_.mRot);
    }
    // Meshes and the shade ramp are released before the live count is compared. The prompter,
    // device hook and current directory are restored afterwards.
    void TearDown() override {
        ReleasePartMeshes(&part_);
        ReleaseRamp();
        EXPECT_EQ(KavUnknown::Live(), live_) << "meshes or textures left alive";
        SetPrompter(oldPrompter_);
        SetDeviceHook(nullptr);
        QDir::setCurrent(old_);
    }
    // Fills FullFileName, the name XFileLoad reads as the chosen file. The buffer is cleared first
    // and strncpy copies one byte less than its size, so the name always ends in a zero even when
    // cut short.
    void Choose(const QString& path) {
        std::memset(FullFileName, 0, sizeof FullFileName);
        const std::string local = QStringToLocal(path);
        std::strncpy(FullFileName, local.c_str(), sizeof FullFileName - 1);
    }

    QTemporaryDir tmp_;
    QString old_, root_;
    long live_ = 0;
    RecordingPrompter prompter_;
    Prompter* oldPrompter_ = nullptr;
    MOTIONOBJ part_;
};

}  // namespace

// Calls LoadMesh directly on a bare record, without a part, so only the materials, textures and
// drawing are in play.
TEST_F(PartMeshes, ThreeMaterialsWithOneMissingTextureDrawThreeSubsetsTheSecondUntextured) {
    XFILE x{};
    ASSERT_EQ(LoadMesh(&x, QStringToLocal(root_ + QStringLiteral("/models/arm.x")).c_str()), S_OK);
    ASSERT_EQ(x.dwNumMaterials, 3u);
    EXPECT_NE(x.pTextures[0], nullptr);
    EXPECT_EQ(x.pTextures[1], nullptr);
    EXPECT_NE(x.pTextures[2], nullptr);  // SKIN.PNG found case-blind
    for (DWORD i = 0; i < 3; ++i) {
        // Ambient is expected to equal diffuse byte for byte for each material.
        EXPECT_EQ(0, std::memcmp(&x.pMaterials[i].Ambient, &x.pMaterials[i].Diffuse, sizeof(D3DCOLORVALUE)));
    }
    RecordingHook hook;
    SetDeviceHook(&hook);
    DrawMesh(&x);
    // Each subset gets its material, then texture stage 0, then its draw. For subset 1 the texture
    // is unbound rather than skipped, so it is not drawn with subset 0's image.
    const std::vector<std::string> want = {"material 0.250000 ambient 0.250000", "texture 0 set",  "draw 0",
                                           "material 0.500000 ambient 0.500000", "texture 0 none", "draw 1",
                                           "material 0.750000 ambient 0.750000", "texture 0 set",  "draw 2"};
    EXPECT_EQ(hook.calls, want);
    ReleaseMesh(&x);
    EXPECT_EQ(x.lpMesh, nullptr);
    // The record was emptied by the first release, so this second call must find nothing to free.
    ReleaseMesh(&x);  // an empty record is left alone
    hook.calls.clear();
    // A released record must issue no device calls at all.
    DrawMesh(&x);
    EXPECT_TRUE(hook.calls.empty());
}

TEST_F(PartMeshes, XFileLoadStoresThePathBoundsMarkerAndHull) {
    Choose(root_ + QStringLiteral("/models/arm.x"));
    XFileLoad(&part_);
    // The chosen file lies in models beside the start directory work, so its stored name climbs
    // one level and uses backslashes.
    EXPECT_STREQ(part_.XName, "..\\models\\arm.x");
    ASSERT_NE(part_.Mesh.lpMesh, nullptr);
    // The display mesh is in the toon vertex format and the hull in the shadow one, so they are
    // two separate meshes.
    EXPECT_EQ(part_.Mesh.lpMesh->GetFVF(), kToonFVF);
    EXPECT_EQ(part_.EdgeMesh.lpMesh->GetFVF(), kShadowFVF);
    // The largest corner first.
    EXPECT_EQ(part_.BBox.vMax.x, 2.0f);
    EXPECT_EQ(part_.BBox.vMin.x, -1.0f);
    EXPECT_EQ(part_.BBox.vMax.z, 3.0f);
    // The centre is the mean of the four vertices, not the middle of the box: (-1 + 0 + 2 + 0) / 4
    // = 0.25, whereas the box middle would be 0.5.
    EXPECT_EQ(part_.BSphere.vCenter.x, 0.25f);
    ASSERT_NE(part_.Sphere.lpMesh, nullptr);
    // The marker sphere has 15 vertices on each of 14 rings plus two poles, which gives 212.
    EXPECT_EQ(part_.Sphere.lpMesh->GetNumVertices(), 2u + 15u * 14u);
    const D3DMATERIAL9& m = part_.Sphere.pMaterials[0];
    // The marker is translucent: both diffuse and ambient alpha are 0.7.
    EXPECT_EQ(m.Diffuse.a, 0.7f);
    EXPECT_EQ(m.Ambient.a, 0.7f);
    EXPECT_EQ(m.Emissive.r, 0.1f);
    EXPECT_EQ(m.Power, 120.0f);
    EXPECT_TRUE(prompter_.texts.isEmpty());

    // A file in the start directory, loaded over the first: one marker, one
    // hull, nothing else left alive (checked when the part is released).
    WriteFile(root_ + QStringLiteral("/work/body.x"), ThreeMaterials());
    Choose(root_ + QStringLiteral("/work/body.x"));
    // The count is taken after the first load. An equal count after the reload means the old mesh,
    // hull and marker were freed as the new ones were made.
    const long before = KavUnknown::Live();
    XFileLoad(&part_);
    // A file in the start directory itself is stored with a leading ".\".
    EXPECT_STREQ(part_.XName, ".\\body.x");
    EXPECT_EQ(KavUnknown::Live(), before);
}

// A change of X file is taken back by exchanging what the part shows with
// what was held: the same meshes come back, bounds, marker and path with them.
TEST_F(PartMeshes, SwappingMeshesTakesAChangeOfXFileBackAndForth) {
    Choose(root_ + QStringLiteral("/models/arm.x"));
    XFileLoad(&part_);
    // The pointer and copies are kept so the undo can be checked for identity, not merely for
    // equal content.
    ID3DXMesh* const arm = part_.Mesh.lpMesh;
    const std::string armPath = part_.XName;
    const BBOX armBox = part_.BBox;
    ASSERT_NE(arm, nullptr);

    // As a change of X file begins: the part's meshes are held apart.
    HeldMeshes held;
    // Swapping with an empty HeldMeshes leaves the part with no mesh, no marker and an empty name.
    SwapPartMeshes(&part_, &held);
    EXPECT_EQ(part_.Mesh.lpMesh, nullptr);
    EXPECT_EQ(part_.Sphere.lpMesh, nullptr);
    EXPECT_EQ(part_.XName[0], 0);
    WriteFile(root_ + QStringLiteral("/models/leg.x"), ThreeMaterials());
    Choose(root_ + QStringLiteral("/models/leg.x"));
    // XFileLoad reports success as true.
    ASSERT_TRUE(XFileLoad(&part_));
    ASSERT_NE(part_.Mesh.lpMesh, nullptr);
    EXPECT_NE(part_.XName, armPath);

    // Undo: the arm again, exactly; redo: the leg.
    SwapPartMeshes(&part_, &held);
    EXPECT_EQ(part_.Mesh.lpMesh, arm);
    EXPECT_EQ(part_.XName, armPath);
    EXPECT_EQ(part_.BBox.vMax.x, armBox.vMax.x);
    EXPECT_NE(part_.Sphere.lpMesh, nullptr);
    // The third swap brings the leg back and parks the arm in held once more.
    SwapPartMeshes(&part_, &held);
    EXPECT_NE(part_.Mesh.lpMesh, arm);
    // This releases the arm and its marker from held, while TearDown releases the leg. The live
    // count then proves that nothing was lost or freed twice.
    ReleasePartMeshes(&held);
    EXPECT_EQ(held.mesh.lpMesh, nullptr);
    EXPECT_EQ(held.marker.lpMesh, nullptr);
}

TEST_F(PartMeshes, AnUnreadableFileLeavesThePartWithoutAMeshAndSaysWhichAndWhy) {
    Choose(root_ + QStringLiteral("/models/arm.x"));
    // The arm is loaded first, so the failure below has to replace a loaded part, not an empty
    // one.
    XFileLoad(&part_);
    WriteFile(root_ + QStringLiteral("/work/broken.x"),
              "xof 0303txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,9;; }");
    Choose(root_ + QStringLiteral("/work/broken.x"));
    XFileLoad(&part_);
    // After the failed load the previous arm is gone: there is no mesh, no hull and no name.
    EXPECT_EQ(part_.Mesh.lpMesh, nullptr);
    EXPECT_EQ(part_.EdgeMesh.lpMesh, nullptr);
    EXPECT_EQ(part_.XName[0], 0);
    // Exactly one notice is shown, and it names both the file and the bad index.
    ASSERT_EQ(prompter_.texts.size(), 1);
    EXPECT_TRUE(prompter_.texts[0].contains(QStringLiteral("broken.x")));
    EXPECT_TRUE(prompter_.texts[0].contains(QStringLiteral("頂点番号 9")));
    EXPECT_EQ(prompter_.captions[0], QStringLiteral("読込失敗"));
}

TEST_F(PartMeshes, APathThatCannotBeStoredChangesNothing) {
    Choose(root_ + QStringLiteral("/models/arm.x"));
    XFileLoad(&part_);
    ID3DXMesh* before = part_.Mesh.lpMesh;
    // The file exists and is valid; only its name contains a character the part's stored path is
    // expected to be unable to hold.
    const QString odd = root_ + QStringLiteral("/work/😀.x");
    WriteFile(odd, ThreeMaterials());
    Choose(odd);
    XFileLoad(&part_);
    // The load is refused before the part is touched: the same mesh pointer and stored name
    // remain, and one notice is shown.
    EXPECT_EQ(part_.Mesh.lpMesh, before);
    EXPECT_STREQ(part_.XName, "..\\models\\arm.x");
    ASSERT_EQ(prompter_.texts.size(), 1);
}

TEST_F(PartMeshes, LoadPartMeshesTellsLoadedMissingAndUnreadableApart) {
    // The binary header is followed by only two bytes, so the file is cut short.
    WriteFile(root_ + QStringLiteral("/work/bad.x"), "xof 0303bin 0032\x01\x00");
    struct Case {
        const char* xname;
        MeshResult result;
        bool hasMesh;
    } const cases[] = {
        {"..\\MODELS\\Arm.X", MeshLoaded, true},
        {".\\nothing.x", MeshMissing, false},
        {".\\bad.x", MeshUnreadable, false},
        {"", MeshLoaded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xname);
        SjisCopyField(part_.XName, sizeof part_.XName, c.xname);
        QString why;
        EXPECT_EQ(LoadPartMeshes(&part_, &why), c.result);
        EXPECT_EQ(part_.Mesh.lpMesh != nullptr, c.hasMesh);
        EXPECT_EQ(part_.EdgeMesh.lpMesh != nullptr, c.hasMesh);
        // A reason is written only when the file is unreadable. A missing file and an empty name
        // leave it empty.
        EXPECT_EQ(why.isEmpty(), c.result != MeshUnreadable) << why.toStdString();
        if (c.hasMesh) {
            EXPECT_EQ(part_.Mesh.lpMesh->GetFVF(), kToonFVF);
        }
    }
    // LoadPartMeshes reports through its result and reason and shows no notice of its own.
    EXPECT_TRUE(prompter_.texts.isEmpty());  // the file reader reports these in its own message
}

// Builds the marker sphere directly: radius 0.1, 15 slices and 15 stacks, which gives 2 × 15 × 14
// = 420 faces.
TEST(MarkerSphere, HasOutwardNormalsAndClockwiseFrontFaces) {
    ID3DXMesh* m;
    ASSERT_EQ(D3DXCreateSphere(nullptr, 0.1f, 15, 15, &m, nullptr), S_OK);
    EXPECT_EQ(m->GetNumFaces(), 2u * 15u * 14u);
    float* v;
    // Each vertex is six floats, position then normal, so a vertex's position starts at index 6 ×
    // i.
    m->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
    for (DWORD f = 0; f < m->GetNumFaces(); ++f) {
        const float* a = v + 6 * m->Index(f, 0);
        const float* b = v + 6 * m->Index(f, 1);
        const float* c = v + 6 * m->Index(f, 2);
        const D3DXVECTOR3 pa(a[0], a[1], a[2]), u = D3DXVECTOR3(b[0], b[1], b[2]) - pa,
                                                w = D3DXVECTOR3(c[0], c[1], c[2]) - pa;
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &u, &w);  // towards the viewer for clockwise faces
        // The face normal from the two edge vectors must point away from the centre, so front
        // faces are the ones seen from outside.
        EXPECT_GT(D3DXVec3Dot(&n, &pa), 0.0f) << f;
    }
    for (DWORD i = 0; i < m->GetNumVertices(); ++i) {
        const D3DXVECTOR3 p(v[6 * i], v[6 * i + 1], v[6 * i + 2]);
        // Every vertex lies on the sphere's radius.
        EXPECT_NEAR(D3DXVec3Length(&p), 0.1f, 1e-6f);
    }
    m->UnlockVertexBuffer();
    m->Release();
}

// XFileLoad builds both the display mesh and the hull, yet the file is read only once.
TEST_F(PartMeshes, AFileIsParsedOnceForDisplayAndHullAndOncePerLoadForPartsSharingIt) {
    Choose(root_ + QStringLiteral("/models/arm.x"));
    uint64_t before = XFilesParsed();
    XFileLoad(&part_);
    EXPECT_EQ(XFilesParsed() - before, 1u);
    ASSERT_NE(part_.EdgeMesh.lpMesh, nullptr);
    EXPECT_NE(part_.EdgeMesh.lpMesh, part_.Mesh.lpMesh);
    EXPECT_EQ(part_.EdgeMesh.lpMesh->GetFVF(), kShadowFVF);
    EXPECT_EQ(part_.EdgeMesh.dwNumMaterials, 3u);

    before = XFilesParsed();
    // Passing no reason pointer is allowed, and reloading without a cache parses the file once
    // again.
    ASSERT_EQ(LoadPartMeshes(&part_, nullptr), MeshLoaded);
    EXPECT_EQ(XFilesParsed() - before, 1u);

    // Two parts naming the file in different letter cases, and two naming a
    // broken one: with the load's cache each file is parsed once.
    WriteFile(root_ + QStringLiteral("/work/bad.x"),
              "xof 0303txt 0032\nMesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,7;; }");
    MOTIONOBJ other, bad1, bad2;
    // The three parts are zeroed so their mesh pointers start out null.
    for (MOTIONOBJ* p : {&other, &bad1, &bad2}) std::memset(static_cast<void*>(p), 0, sizeof *p);
    SjisCopyField(other.XName, sizeof other.XName, "..\\MODELS\\ARM.X");
    SjisCopyField(bad1.XName, sizeof bad1.XName, ".\\bad.x");
    SjisCopyField(bad2.XName, sizeof bad2.XName, ".\\BAD.x");
    {
        // The cache keys files so that names differing only in case meet. Arm and bad.x are each
        // parsed once, which makes the count of 2 below.
        PartMeshCache cache;
        before = XFilesParsed();
        EXPECT_EQ(LoadPartMeshes(&part_, nullptr, &cache), MeshLoaded);
        EXPECT_EQ(LoadPartMeshes(&other, nullptr, &cache), MeshLoaded);
        QString why1, why2;
        EXPECT_EQ(LoadPartMeshes(&bad1, &why1, &cache), MeshUnreadable);
        EXPECT_EQ(LoadPartMeshes(&bad2, &why2, &cache), MeshUnreadable);
        EXPECT_EQ(XFilesParsed() - before, 2u);
        EXPECT_TRUE(why1.contains(QStringLiteral("頂点番号 7"))) << why1.toStdString();
        // A failure is cached as well, so the second broken part gets the very same reason without
        // a new parse.
        EXPECT_EQ(why1, why2);
        // Each part has meshes of its own; the images are shared.
        EXPECT_NE(other.Mesh.lpMesh, part_.Mesh.lpMesh);
        EXPECT_EQ(other.Mesh.lpMesh->GetFVF(), kToonFVF);
        EXPECT_EQ(other.BBox.vMax.x, 2.0f);
        ASSERT_NE(other.Mesh.pTextures[0], nullptr);
        EXPECT_EQ(other.Mesh.pTextures[0], part_.Mesh.pTextures[0]);
        EXPECT_EQ(bad1.Mesh.lpMesh, nullptr);
    }
    // The cache is gone; what the parts hold lives on until they let go.
    ASSERT_NE(other.Mesh.lpMesh, nullptr);
    // TearDown frees only part_, so other is released here; bad1 and bad2 hold nothing.
    ReleasePartMeshes(&other);
}

// Opening a FIFO for reading waits for a writer, and /dev/zero never ends. Both must be refused by
// type, through LoadPartMeshes and through XFileLoad alike.
TEST_F(PartMeshes, OnlyRegularFilesAreOpenedForMeshesAndTextures) {
    const QString pipe = root_ + QStringLiteral("/work/pipe.x");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(root_ + QStringLiteral("/work/pipe.png")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("work/folder.x")));
    struct Case {
        const char* xname;
        QString chosen;
        QString reason;
    } const cases[] = {
        {".\\pipe.x", pipe, QStringLiteral("普通のファイルではありません")},
        {".\\folder.x", root_ + QStringLiteral("/work/folder.x"), QStringLiteral("フォルダです")},
        {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\dev\\zero", QStringLiteral("/dev/zero"),
         QStringLiteral("普通のファイルではありません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xname);
        SjisCopyField(part_.XName, sizeof part_.XName, c.xname);
        QString why;
        EXPECT_EQ(LoadPartMeshes(&part_, &why), MeshUnreadable);
        EXPECT_TRUE(why.contains(c.reason)) << why.toStdString();
        EXPECT_EQ(part_.Mesh.lpMesh, nullptr);
        // The notices are cleared so that exactly one notice from XFileLoad is counted for each
        // case.
        prompter_.texts.clear();
        Choose(c.chosen);
        XFileLoad(&part_);
        EXPECT_EQ(part_.Mesh.lpMesh, nullptr);
        ASSERT_EQ(prompter_.texts.size(), 1);
        EXPECT_TRUE(prompter_.texts[0].contains(c.reason)) << prompter_.texts[0].toStdString();
    }
    // A texture name that leads to a FIFO: the mesh loads without that texture.
    XMeshSpec m;
    m.pos = {0, 0, 0, 0, 1, 0, 1, 0, 0};
    m.faces = {{0, 1, 2}};
    m.numMaterials = 1;
    m.faceMaterials = {0};
    XWriter w;
    WriteMeshHead(&w, m);
    // The texture name resolves to the FIFO in the start directory. The mesh must still load, with
    // that texture left empty.
    WriteMaterial(&w, {1, 1, 1, 1}, "pipe.png");
    w.Close().Close();
    WriteFile(root_ + QStringLiteral("/work/piped.x"), w.Text());
    XFILE x{};
    ASSERT_EQ(LoadMesh(&x, QStringToLocal(root_ + QStringLiteral("/work/piped.x")).c_str()), S_OK);
    EXPECT_EQ(x.pTextures[0], nullptr);
    ReleaseMesh(&x);
}

TEST_F(PartMeshes, AThousandReferencesToAHugeTextureNameLoadAsOneMaterialRepeated) {
    // 1000 materials all name one texture name of 1,000,000 bytes, and the file is written
    // compressed.
    WriteFile(root_ + QStringLiteral("/work/shared.x"), Compress(SharedMaterialFile(1000, 1000000).Text()));
    Choose(root_ + QStringLiteral("/work/shared.x"));
    XFileLoad(&part_);
    ASSERT_NE(part_.Mesh.lpMesh, nullptr);
    // Each reference becomes a material of its own, all 1000 of them.
    ASSERT_EQ(part_.Mesh.dwNumMaterials, 1000u);
    for (DWORD i = 0; i < 1000; ++i)
        EXPECT_EQ(part_.Mesh.pTextures[i], nullptr);  // no such name can be a file
    // The oversized name passes silently, with no notice.
    EXPECT_TRUE(prompter_.texts.isEmpty());
}

TEST_F(PartMeshes, RunningOutOfMemoryLeavesThePartWithoutAMeshAndSaysSo) {
    // A textured grid of 10,000 vertices: from a limit of 4 KB up, each
    // step fails a different allocation on the way to a drawn part.
    XMeshSpec g;
    // 100 × 100 vertices make the 10,000, and 99 × 99 = 9801 faces use one triangle per grid cell.
    const uint32_t n = 100;
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t i = 0; i < n; ++i) {
            g.pos.insert(g.pos.end(), {i * 0.1, 0.0, y * 0.1});
            g.uv.insert(g.uv.end(), {i / double(n), y / double(n)});
        }
    for (uint32_t y = 0; y + 1 < n; ++y)
        for (uint32_t i = 0; i + 1 < n; ++i) g.faces.push_back({y * n + i, y * n + i + n, y * n + i + n + 1});
    g.numMaterials = 1;
    g.faceMaterials = {0};
    XWriter w;
    WriteMeshHead(&w, g);
    WriteMaterial(&w, {1, 1, 1, 1}, "skin.png");
    w.Close().Close();
    WriteFile(root_ + QStringLiteral("/work/grid.x"), w.Text());
    const QString noMemory = QStringLiteral("メモリが足りないため読み込めません");
    int refused = 0;
    // The limit doubles from 4096 bytes to 4 MiB, which is 11 steps. Each step tries the reload
    // and then the chosen-file load under the same cap.
    for (size_t limit = size_t(1) << 12; limit <= size_t(1) << 22; limit <<= 1) {
        SCOPED_TRACE(limit);
        SjisCopyField(part_.XName, sizeof part_.XName, ".\\grid.x");
        QString why;
        MeshResult r;
        {
            // The cap lasts only for this block, so the checks after it can allocate freely.
            AllocLimit cap(limit);
            r = LoadPartMeshes(&part_, &why);
        }
        // A refusal must name memory as the reason and leave neither mesh nor hull. Any other
        // result must be a full load with its hull.
        if (r == MeshUnreadable) {
            ++refused;
            EXPECT_TRUE(why.contains(noMemory)) << why.toStdString();
            EXPECT_EQ(part_.Mesh.lpMesh, nullptr);
            EXPECT_EQ(part_.EdgeMesh.lpMesh, nullptr);
        } else {
            EXPECT_EQ(r, MeshLoaded);
            EXPECT_EQ(part_.EdgeMesh.lpMesh->GetFVF(), kShadowFVF);
        }

        prompter_.texts.clear();
        Choose(root_ + QStringLiteral("/work/grid.x"));
        {
            AllocLimit cap(limit);
            XFileLoad(&part_);
        }
        // When XFileLoad runs short, the name is cleared and one notice about memory is shown.
        // Otherwise the grid's name is stored.
        if (!part_.Mesh.lpMesh) {
            EXPECT_EQ(part_.XName[0], 0);
            EXPECT_EQ(part_.EdgeMesh.lpMesh, nullptr);
            ASSERT_EQ(prompter_.texts.size(), 1);
            EXPECT_TRUE(prompter_.texts[0].contains(noMemory)) << prompter_.texts[0].toStdString();
        } else {
            EXPECT_STREQ(part_.XName, ".\\grid.x");
        }
        ReleasePartMeshes(&part_);
        ReleaseRamp();  // the first hull made reads the shade ramp, which stays
        // At every step all meshes and textures must be freed, whether the load failed part way or
        // succeeded.
        EXPECT_EQ(KavUnknown::Live(), live_);
    }
    // At least one limit must actually fail, so the refusal path has been taken.
    EXPECT_GT(refused, 0);
}
