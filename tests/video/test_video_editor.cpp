// The export from the running editor, whose view draws through its own
// context on the display: afterwards the view draws the same picture as
// before, and the export has its frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWindow>

#include "app/main_window.h"
#include "app/shell.h"
#include "platform/d3d/gl_view.h"
#include "platform/win/menu_resource.h"
#include "qt_app_environment.h"
#include "recorders.h"
#include "render/frame.h"
#include "when_shown.h"

namespace {

KAV_QT_TEST_APPLICATION(true);

// Runs three rounds of events and RunFrame before grabbing, so the capture shows a drawn frame of
// the view's own context.
QImage Frame() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        RunFrame();
    }
    return g_view->grabFramebuffer();
}

TEST(VideoFromEditor, ViewDrawsAsBeforeAndTheFramesAreWritten) {
    ScriptedPrompter prompter;
    ASSERT_TRUE(StartUp());
    OpenAtStart(KAV_SOURCE_DIR "/samples/demo.mod");
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to ten seconds until the window is exposed, then goes on either
    // way.
    while (!(g_hwnd->windowHandle() && g_hwnd->windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage before = Frame();
    // The device pointer is kept so the test can check that the export did not replace it.
    IDirect3DDevice9* const device = lpD3DDevice;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WhenShown<QDialog>([&](QDialog* d) {
        d->findChildren<QComboBox*>()[0]->setCurrentIndex(3);  // PNG files
        // A trailing slash gives the PNG files a folder as their destination.
        d->findChild<QLineEdit*>()->setText(dir.path() + QStringLiteral("/"));
        const QList<QSpinBox*> spins = d->findChildren<QSpinBox*>();
        ASSERT_EQ(spins.size(), 6);
        // Spin box order as in the dialog: from, to, speed, loops, width, height; range 0–1 at
        // 80×64.
        spins[0]->setValue(0), spins[1]->setValue(1), spins[4]->setValue(80), spins[5]->setValue(64);
        d->accept();
    });
    OnCommand(g_hwnd, IDM_EXPORT_VIDEO);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("書き出しました")))
        << prompter.shown[0].text.toStdString();
    EXPECT_GT(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(lpD3DDevice, device);

    const QImage after = Frame();
    // Compared pixel for pixel: any change the export leaves in the view's drawing fails here.
    EXPECT_TRUE(before == after) << "the view draws differently after the export";
    GameEnd(&Cha);
    ShutDown();
}

}  // namespace
