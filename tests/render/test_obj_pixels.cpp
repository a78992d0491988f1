// An OBJ model and the same model as an X file, each loaded as the editor
// loads a part's mesh, draw the same picture: lit, textured, toon-shaded with
// its outline. Needs OpenGL (run under Xvfb).
#include <cstring>

#include "fixture_files.h"
#include "frame_fixture.h"
#include "platform/win/paths.h"
#include "qt_app_environment.h"

using namespace frametest;

namespace {
KAV_QT_TEST_APPLICATION(true);

class ObjPixels : public FrameTest {
protected:
    // The picture of the part with the mesh file `name` of tests/data/obj.
    QImage Picture(const char* name, bool toon) {
        // One part; each load replaces its mesh.
        if (!part_) part_ = AddPart(Cha.pTop, "model", {0, 0, 0});
        MOTIONOBJ* p = part_;
        const std::string folder = FixturePath("obj");
        std::snprintf(CurrentPath, sizeof CurrentPath, "%s", folder.c_str());
        std::snprintf(FullFileName, sizeof FullFileName, "%s/%s", folder.c_str(), name);
        EXPECT_TRUE(XFileLoad(p));
        EXPECT_NE(p->Mesh.lpMesh, nullptr) << name;
        EXPECT_NE(p->EdgeMesh.lpMesh, nullptr) << name;
        Lineflg = STRflg = 0;
        Mz = -6.0f;
        TOONflg = toon;
        LineSize = 0.05f;
        return Frames(2);
    }
    MOTIONOBJ* part_ = nullptr;
};

// Pixels that differ by more than `tol` in some channel.
int Differing(const QImage& a, const QImage& b, int tol) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(R(p) - R(q)) > tol || std::abs(G(p) - G(q)) > tol || std::abs(B(p) - B(q)) > tol;
        }
    return n;
}

int NotBackground(const QImage& a) {
    int n = 0;
    const QRgb bg = a.pixel(0, 0);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != bg;
    return n;
}

}  // namespace

TEST_F(ObjPixels, ObjAndXOfOneModelDrawTheSamePicture) {
    for (const bool toon : {false, true}) {
        SCOPED_TRACE(toon ? "toon" : "lit");
        const QImage x = Picture("block.x", toon), obj = Picture("block.obj", toon);
        EXPECT_GT(NotBackground(x), 5000);
        EXPECT_LE(Differing(x, obj, 2), 20);
    }
}
