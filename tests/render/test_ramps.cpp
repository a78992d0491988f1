// Shade ramps: files served on request, the built-in ones when a file is
// missing or broken, and the sample files equal to the built-in ramps.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/d3d/d3d_hooks.h"
#include "render/toon.h"

namespace {

// Reads the top-row pixel at fraction tu of the width, clamped to the last column. With a width of
// 32, tu 1.0 gives column 32, which is clamped to 31.
QRgb TopRowAt(const IDirect3DTexture9* t, float tu) {
    const QImage& img = t->Image();
    return img.pixel(std::min(int(tu * float(img.width())), img.width() - 1), 0);
}

// Counts how often the ramp's texture stage states are set.
struct StageHook : DeviceHook {
    int rampStates = 0;
    void SetRampStageStates() override { ++rampStates; }
};

}  // namespace

TEST(Ramps, GoFromLightToPitchBlackAlongTheTopRow) {
    // Each built-in level is white at its left end and does not brighten from 0.6 to 0.9. At 0.9
    // it is darker than the level before it.
    for (int level = 1; level <= kRampCount; ++level) {
        IDirect3DTexture9* t;
        ASSERT_EQ(CreateTextureFromPixels(BuiltinRamp(level), &t), S_OK);
        EXPECT_EQ(qGray(TopRowAt(t, 0.0f)), 255) << level;  // facing the light
        EXPECT_GE(qGray(TopRowAt(t, 0.6f)), qGray(TopRowAt(t, 0.9f)));
        if (level > 1) {
            IDirect3DTexture9* lighter;
            CreateTextureFromPixels(BuiltinRamp(level - 1), &lighter);
            EXPECT_LT(qGray(TopRowAt(t, 0.9f)), qGray(TopRowAt(lighter, 0.9f)));
            lighter->Release();
        }
        t->Release();
    }
    IDirect3DTexture9* black;
    CreateTextureFromPixels(BuiltinRamp(4), &black);
    // The darkest level, 4, reaches pure black at its right end.
    EXPECT_EQ(qGray(TopRowAt(black, 1.0f)), 0);
    black->Release();
}

TEST(Ramps, TheSampleFilesAreTheBuiltInRamps) {
    for (int level = 1; level <= kRampCount; ++level) {
        // The sample bitmap for each level must match the built-in ramp once both are in the same
        // format.
        const QImage file(QStringLiteral(KAV_SOURCE_DIR "/samples/effect/effect%1.bmp").arg(level));
        ASSERT_FALSE(file.isNull()) << level;
        EXPECT_EQ(file.convertToFormat(QImage::Format_RGB32),
                  ToImage(BuiltinRamp(level)).convertToFormat(QImage::Format_RGB32))
            << level;
    }
}

TEST(Ramps, ARequestLoadsItsFileOnceOrFallsBackToTheBuiltInRamp) {
    QTemporaryDir tmp;
    const QString old = QDir::currentPath();
    QDir::setCurrent(tmp.path());
    QDir().mkpath(QStringLiteral("effect"));
    QImage mine(4, 1, QImage::Format_RGB32);
    mine.fill(qRgb(10, 20, 30));
    // Level 3 gets a readable file of one flat colour, and level 1 gets a file with a bitmap
    // signature but no valid image.
    ASSERT_TRUE(mine.save(QStringLiteral("effect/effect3.bmp")));
    QFile bad(QStringLiteral("effect/effect1.bmp"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM not really");
    bad.close();
    StageHook hook;
    SetDeviceHook(&hook);

    struct Case {
        int request;
        QRgb atStart;
    } const cases[] = {
        {3, qRgb(10, 20, 30)},                      // the file
        {3, qRgb(10, 20, 30)},                      // the same shade twice reloads it
        {1, ToImage(BuiltinRamp(1)).pixel(0, 0)},   // unreadable file
        {4, ToImage(BuiltinRamp(4)).pixel(31, 0)},  // missing file
    };
    for (const Case& c : cases) {
        // A request is made by setting Shadowflg. ReadTexture consumes it, resetting it to 0, and
        // always makes a new texture, even for the same level twice.
        Shadowflg = c.request;
        IDirect3DTexture9* before = pTex;
        ReadTexture();
        EXPECT_EQ(Shadowflg, 0);
        ASSERT_NE(pTex, nullptr);
        EXPECT_NE(pTex, before);
        // The missing level 4 is checked at its last column, where the built-in ramp is black, so
        // its left end is not confused with a file.
        const int x = c.request == 4 ? pTex->Image().width() - 1 : 0;
        // Alpha is forced on both sides, so the pixels compare by colour alone.
        EXPECT_EQ(pTex->Image().pixel(x, 0) | 0xFF000000u, c.atStart | 0xFF000000u) << c.request;
    }
    // Nothing pending: the ramp stays, stage 1 is set all the same.
    IDirect3DTexture9* kept = pTex;
    ReadTexture();
    EXPECT_EQ(pTex, kept);
    // Four requests plus the idle call make five: the stage states are set on every call.
    EXPECT_EQ(hook.rampStates, 5);
    ReleaseRamp();
    SetDeviceHook(nullptr);
    QDir::setCurrent(old);
}
