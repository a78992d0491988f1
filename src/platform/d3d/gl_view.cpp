// The 3-D view widget (see gl_view.h).
#include "gl_view.h"

#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace {
QSurfaceFormat ViewFormat() {
    QSurfaceFormat f;
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setDepthBufferSize(16);
    f.setSamples(0);
    return f;
}
}  // namespace

bool GLView::CanDraw() {
    QOpenGLContext probe;
    probe.setFormat(ViewFormat());
    return probe.create();
}

GLView::GLView(QWidget* parent, int width, int height) : QOpenGLWidget(parent) {
    setFormat(ViewFormat());
    // The start size only: the window lays the view out as it is resized
    // (a fixed size would keep the view at this size in a larger window).
    resize(width, height);
    // The view paints every pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool GLView::MakeCurrent() {
    if (!context()) return false;
    makeCurrent();
    return true;
}

int GLView::Height() { return int(height() * devicePixelRatioF()); }

void GLView::paintGL() {
    if (onPaint) onPaint();
}
