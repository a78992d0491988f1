// The editor at a device pixel ratio of 2: the scene fills the whole view and
// a click picks the part that is drawn under it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/main_window.h"
#include "app/shell.h"
#include "input/input.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/gl_view.h"
#include "qt_app_environment.h"
#include "recorders.h"
#include "render/frame.h"

namespace {

// Before the application exists.
const bool kScaled = (setenv("QT_SCALE_FACTOR", "2", 1), true);
KAV_QT_TEST_APPLICATION(true);

bool IsShirt(QRgb c) { return qRed(c) > 120 && qGreen(c) < 70 && qBlue(c) < 70; }

TEST(HiDpi, SceneFillsTheViewAndPickingHitsWhatIsDrawn) {
    ASSERT_TRUE(kScaled);
    ScriptedPrompter prompter;
    ASSERT_TRUE(StartUp());
    ASSERT_DOUBLE_EQ(g_view->devicePixelRatioF(), 2.0);
    OpenAtStart(KAV_SOURCE_DIR "/samples/demo.mod");
    QElapsedTimer waited;
    waited.start();
    while (!(g_hwnd->windowHandle() && g_hwnd->windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunFrame();
    }

    const QImage img = g_view->grabFramebuffer();
    ASSERT_EQ(img.size(), QSize(2 * kViewWidth, 2 * kViewHeight));
    // The background reaches the bottom-right corner, and the figure's red
    // shirt stands where its part projects, in framebuffer pixels.
    EXPECT_EQ(img.pixel(img.width() - 4, img.height() - 4) & 0xFFFFFF, 0x646464u);
    MOTIONOBJ* body = Cha.pTop->pChild;  // the upper body, wearing the shirt
    ASSERT_NE(body, nullptr);
    D3DVIEWPORT9 vp;
    lpD3DDevice->GetViewport(&vp);
    EXPECT_EQ(vp.Width, DWORD(kViewWidth));
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, &body->vWorldPos, &vp, &mProj, &mView, nullptr);
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (IsShirt(img.pixel(x, y))) sx += x, sy += y, ++n;
    ASSERT_GT(n, 2000) << "no figure in the view";
    EXPECT_NEAR(double(sx) / n / 2.0, s.x, 40.0);
    EXPECT_NEAR(double(sy) / n / 2.0, s.y, 60.0);

    // A click at a marker's logical position picks its part (one whose
    // marker stands clear of the others).
    std::vector<std::pair<MOTIONOBJ*, D3DXVECTOR3>> markers;
    for (MOTIONOBJ* p = Cha.pTop->pChild; p; p = NextInWalk(p, Cha.pTop)) {
        D3DXVec3Project(&s, &p->vWorldPos, &vp, &mProj, &mView, nullptr);
        markers.push_back({p, s});
    }
    int picked = 0;
    for (const auto& [part, at] : markers) {
        bool clear = true;
        for (const auto& [other, there] : markers)
            if (other != part && std::hypot(at.x - there.x, at.y - there.y) < 11.0f) clear = false;
        if (!clear) continue;
        pGet = Cha.pTop;
        SelectParts(Cha.pTop, Cha.pTop, int32_t(std::lround(at.x)), int32_t(std::lround(at.y)));
        EXPECT_EQ(pGet, part) << part->XName;
        // The marker is drawn there: not the background, in framebuffer pixels.
        EXPECT_NE(img.pixel(int(2 * at.x), int(2 * at.y)) & 0xFFFFFF, 0x646464u) << part->XName;
        ++picked;
    }
    EXPECT_GT(picked, 2);

    GameEnd(&Cha);
    ShutDown();
}

}  // namespace
