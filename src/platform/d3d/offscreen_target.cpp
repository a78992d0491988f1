// Offscreen device target (see offscreen_target.h).
#include "offscreen_target.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLPaintDevice>
#include <QSurfaceFormat>

// With a view size, each ratio is target pixels per logical pixel: 1600 wide for an 800-wide view
// gives 2.0. Without one, both ratios stay 1.0.
OffscreenTarget::OffscreenTarget(int width, int height, int viewWidth, int viewHeight)
    : width_(width), height_(height) {
    if (viewWidth > 0 && viewHeight > 0)
        ratioX_ = double(width) / viewWidth, ratioY_ = double(height) / viewHeight;
    QSurfaceFormat f;
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    f.setDepthBufferSize(24);
    f.setRenderableType(QSurfaceFormat::OpenGL);
    context_ = std::make_unique<QOpenGLContext>();
    context_->setFormat(f);
    // Every return before the end leaves ok_ false, which is what ok() reports.
    if (!context_->create()) return;
    surface_ = std::make_unique<QOffscreenSurface>();
    surface_->setFormat(context_->format());
    surface_->create();
    if (!surface_->isValid() || !context_->makeCurrent(surface_.get())) return;
    QOpenGLFramebufferObjectFormat ff;
    ff.setAttachment(QOpenGLFramebufferObject::Depth);
    ff.setInternalTextureFormat(0x8058 /* GL_RGBA8 */);
    // The framebuffer object carries its own depth buffer, since drawing goes there rather than to
    // the surface.
    fbo_ = std::make_unique<QOpenGLFramebufferObject>(width, height, ff);
    if (!fbo_->isValid()) return;
    paint_ = std::make_unique<QOpenGLPaintDevice>(width, height);
    // Text keeps its place and size where the view is stretched alike both ways.
    paint_->setDevicePixelRatio(ratioX_);
    // The context can come out with another version than the one asked for, so ok_ holds only when
    // it is at least 3.3.
    ok_ = context_->format().version() >= qMakePair(3, 3);
}

OffscreenTarget::~OffscreenTarget() {
    // The framebuffer object and paint device are freed while their context is current, because
    // OpenGL objects are released in their own context.
    if (context_ && surface_ && context_->makeCurrent(surface_.get())) {
        paint_.reset();
        fbo_.reset();
        context_->doneCurrent();
    }
}

QOpenGLContext* OffscreenTarget::Context() { return context_.get(); }

bool OffscreenTarget::MakeCurrent() {
    if (!context_ || !surface_ || !context_->makeCurrent(surface_.get())) return false;
    // Binding makes the device's drawing land in the framebuffer object, not the surface.
    if (fbo_) fbo_->bind();
    return true;
}

void OffscreenTarget::DoneCurrent() {
    if (context_) context_->doneCurrent();
}

unsigned OffscreenTarget::Framebuffer() { return fbo_ ? fbo_->handle() : 0; }

QPaintDevice* OffscreenTarget::PaintDevice() {
    // The painter draws into the bound framebuffer object.
    if (fbo_) fbo_->bind();
    return paint_.get();
}

bool OffscreenTarget::Show() {
    Finish();
    return true;
}

QImage OffscreenTarget::Grab() {
    if (!ok_ || !MakeCurrent()) return {};
    // Qt's conversion puts the top row first, unlike ReadPixels.
    return fbo_->toImage().convertToFormat(QImage::Format_ARGB32);
}

bool OffscreenTarget::ReadPixels(unsigned char* rgba) {
    if (!ok_ || !MakeCurrent()) return false;
    QOpenGLFunctions* f = context_->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, fbo_->handle());
    // RGBA rows are a multiple of 4 bytes, so this alignment adds no padding; rgba must hold
    // exactly width * height * 4 bytes.
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    f->glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

void OffscreenTarget::Finish() {
    // glFinish runs only when this context is current on the calling thread; otherwise nothing is
    // waited for.
    if (context_ && QOpenGLContext::currentContext() == context_.get()) context_->functions()->glFinish();
}
