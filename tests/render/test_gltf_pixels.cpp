// A glTF file and an X file of the same model draw the same picture: the
// Khronos Box as glTF, and its cube written by hand as an X file, each loaded
// as a part mesh the way the editor loads one, in the lit and the toon view
// (whose outline hull culls by winding, so a triangle turned the wrong way
// shows). Needs OpenGL (Xvfb).
#include <gtest/gtest.h>

#include "fixture_files.h"
#include "frame_fixture.h"
#include "qt_app_environment.h"

using namespace frametest;

namespace {

KAV_QT_TEST_APPLICATION(true);

// Loads a part's mesh file into both records, with bounds and hull.
void LoadInto(MOTIONOBJ* part, const std::string& path) {
    QString why;
    ASSERT_EQ(LoadMesh(&part->Mesh, path.c_str(), &why), S_OK) << why.toStdString();
    ASSERT_EQ(CopyMesh(part->Mesh, &part->EdgeMesh), S_OK);
    ASSERT_EQ(InitBBox(lpD3DDevice, part), S_OK);
    ASSERT_EQ(CreateShadow(part), S_OK);
}

int MaxDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(R(p) - R(q)), std::abs(G(p) - G(q)), std::abs(B(p) - B(q))});
        }
    return worst;
}

}  // namespace

TEST_F(FrameTest, GltfAndXOfTheSameBoxDrawTheSamePicture) {
    STRflg = 0;
    // A light that puts no face on the edge between two shades of the ramp,
    // where the last bit of the interpolation decides the shade.
    ToonLight = {-0.3f, 1.0f, 0.6f};
    MOTIONOBJ* p = AddPart(Cha.pTop, "box", {0, 0, 0});
    for (int toon : {0, 1}) {
        TOONflg = toon;
        ReleasePartMeshes(p);
        LoadInto(p, FixturePath("gltf/Box.x"));
        const QImage x = Frames(2);
        ReleasePartMeshes(p);
        LoadInto(p, FixturePath("gltf/Box.gltf"));
        const QImage gltf = Frames(2);
        // Something red was drawn at the box's centre, and the two agree.
        const QRgb centre = gltf.pixel(Project({0, 0, 0}));
        EXPECT_GT(R(centre), 60) << "toon " << toon;
        EXPECT_LE(MaxDifference(x, gltf), 2) << "toon " << toon;
    }
}
