// A device target without a window: an OpenGL 3.3 core context on an
// offscreen surface drawing into a framebuffer object. For tests and
// benchmarks; needs a platform with OpenGL (a display, or Xvfb).
#pragma once

#include <QImage>
#include <memory>

#include "d3d9.h"

class QOffscreenSurface;
class QOpenGLFramebufferObject;
class QOpenGLPaintDevice;

class OffscreenTarget final : public DeviceTarget {
public:
    // `width` x `height` pixels; given the view's logical size, the view is
    // stretched to fill them.
    OffscreenTarget(int width, int height, int viewWidth = 0, int viewHeight = 0);
    ~OffscreenTarget() override;
    // False when no OpenGL 3.3 core context could be had.
    bool ok() const { return ok_; }

    QOpenGLContext* Context() override;
    bool MakeCurrent() override;
    void DoneCurrent() override;
    unsigned Framebuffer() override;
    int Height() override { return height_; }
    double PixelRatio() override { return ratioX_; }
    double PixelRatioY() override { return ratioY_; }
    QPaintDevice* PaintDevice() override;
    bool Show() override;

    // The picture, top row first.
    QImage Grab();
    // The picture as RGBA bytes, bottom row first (width * height * 4).
    bool ReadPixels(unsigned char* rgba);
    // Waits until the GPU has finished what was drawn.
    void Finish();

private:
    int width_, height_;
    double ratioX_ = 1.0, ratioY_ = 1.0;
    bool ok_ = false;
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLFramebufferObject> fbo_;
    std::unique_ptr<QOpenGLPaintDevice> paint_;
};
