// A device target without any display: an OpenGL 3.3 core context from EGL
// on Mesa's surfaceless platform, drawing into a framebuffer object. For
// rendering on a server or in CI where there is no X server at all.
//
// The context is native (no QOpenGLContext): the device resolves its
// functions through ProcAddress, and the status text is painted into a QImage
// that the device lays over the picture.
#pragma once

#include <QImage>
#include <QString>

#include "d3d9.h"

class EglTarget final : public DeviceTarget {
public:
    // `width` x `height` pixels; the view's logical 780 x 640 (`viewWidth` x
    // `viewHeight`) is stretched to fill them.
    EglTarget(int width, int height, int viewWidth = 0, int viewHeight = 0);
    ~EglTarget() override;
    EglTarget(const EglTarget&) = delete;
    EglTarget& operator=(const EglTarget&) = delete;

    // False when no context could be had; error() then says why (Japanese).
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }

    QOpenGLContext* Context() override { return nullptr; }
    bool IsCurrent() override;
    void (*ProcAddress(const char* name))() override;
    bool MakeCurrent() override;
    void DoneCurrent() override;
    unsigned Framebuffer() override { return fbo_; }
    int Height() override { return height_; }
    double PixelRatio() override { return ratioX_; }
    double PixelRatioY() override { return ratioY_; }
    QPaintDevice* PaintDevice() override { return &overlay_; }

    // The picture, top row first.
    QImage Grab();
    // The picture as RGBA bytes, bottom row first (width * height * 4).
    bool ReadPixels(unsigned char* rgba);

private:
    struct Functions;

    int width_, height_;
    double ratioX_ = 1.0, ratioY_ = 1.0;
    bool ok_ = false;
    QString error_;
    void* display_ = nullptr;  // EGLDisplay
    void* context_ = nullptr;  // EGLContext
    Functions* gl_ = nullptr;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    QImage overlay_;
};
