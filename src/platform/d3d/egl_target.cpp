// Device target on EGL without a surface (see egl_target.h).
#define EGL_NO_X11  // no X headers: their macros clash with Qt's names
#include "egl_target.h"

#include <QCoreApplication>
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <qopengl.h>

#include <cstring>
#include <new>
#include <type_traits>

// The few OpenGL calls the target makes itself: its framebuffer and read-back.
struct EglTarget::Functions {
    // Entry points looked up by name at run time, since the context is native and no Qt function
    // table exists for it.
    void(QOPENGLF_APIENTRYP GenFramebuffers)(GLsizei, GLuint*);
    void(QOPENGLF_APIENTRYP BindFramebuffer)(GLenum, GLuint);
    void(QOPENGLF_APIENTRYP DeleteFramebuffers)(GLsizei, const GLuint*);
    void(QOPENGLF_APIENTRYP GenRenderbuffers)(GLsizei, GLuint*);
    void(QOPENGLF_APIENTRYP BindRenderbuffer)(GLenum, GLuint);
    void(QOPENGLF_APIENTRYP DeleteRenderbuffers)(GLsizei, const GLuint*);
    void(QOPENGLF_APIENTRYP RenderbufferStorage)(GLenum, GLenum, GLsizei, GLsizei);
    void(QOPENGLF_APIENTRYP FramebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint);
    GLenum(QOPENGLF_APIENTRYP CheckFramebufferStatus)(GLenum);
    void(QOPENGLF_APIENTRYP PixelStorei)(GLenum, GLint);
    void(QOPENGLF_APIENTRYP ReadPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);

    // Every lookup is attempted even after one fails, so each field is assigned. The result is
    // true only when all of them are non-null.
    bool Resolve() {
        bool all = true;
        auto get = [&all](auto& fn, const char* name) {
            // With fn an auto& parameter, decltype(fn) is a reference type; the cast needs the
            // plain function-pointer type of the field.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(eglGetProcAddress(name));
            all = all && fn;
        };
        get(GenFramebuffers, "glGenFramebuffers");
        get(BindFramebuffer, "glBindFramebuffer");
        get(DeleteFramebuffers, "glDeleteFramebuffers");
        get(GenRenderbuffers, "glGenRenderbuffers");
        get(BindRenderbuffer, "glBindRenderbuffer");
        get(DeleteRenderbuffers, "glDeleteRenderbuffers");
        get(RenderbufferStorage, "glRenderbufferStorage");
        get(FramebufferRenderbuffer, "glFramebufferRenderbuffer");
        get(CheckFramebufferStatus, "glCheckFramebufferStatus");
        get(PixelStorei, "glPixelStorei");
        get(ReadPixels, "glReadPixels");
        return all;
    }
};

namespace {

// Matches a whole space-separated name. For the list "EGL_X_foo_bar EGL_X_foo" and the name
// "EGL_X_foo", the first hit is followed by '_' and is rejected; the search resumes past it, and
// the second hit, with a space before and '\0' after, matches. A null list gives false.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

// Each step below depends on the one before; a failure sets error_ and returns with ok_ still
// false, and whatever was already acquired is released by the destructor. The ratios stretch the
// view to fill the target: 1560 x 1280 pixels for a 780 x 640 view gives 2.0 on each axis. Without
// a view size both ratios stay 1.0.
EglTarget::EglTarget(int width, int height, int viewWidth, int viewHeight) : width_(width), height_(height) {
    if (viewWidth > 0 && viewHeight > 0)
        ratioX_ = double(width) / viewWidth, ratioY_ = double(height) / viewHeight;
    // Querying EGL_NO_DISPLAY lists the client extensions, which may be null; HasExtension handles
    // that case.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless") || !getPlatformDisplay) {
        error_ = QCoreApplication::translate(
            "EglTarget", "画面のない描画 (EGL surfaceless) が使えません。libegl-mesa0 を入れてください。");
        return;
    }
    // display_ is set only after eglInitialize succeeds, so the destructor touches only an
    // initialized display.
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        error_ = QCoreApplication::translate("EglTarget", "EGL を初期化できません。");
        return;
    }
    display_ = dpy;
    // The API bound here on this thread decides what kind of context eglCreateContext makes, so it
    // must come first.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = QCoreApplication::translate("EglTarget", "EGL で OpenGL が使えません。");
        return;
    }
    // A surface type of 0 asks for no surface support, as none is ever created. When no config
    // matches, context creation is still tried with EGL_NO_CONFIG_KHR rather than failing here.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint found = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &found) || found < 1) config = EGL_NO_CONFIG_KHR;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        error_ = QCoreApplication::translate("EglTarget", "OpenGL 3.3 の描画環境を作れません。");
        return;
    }
    context_ = ctx;
    // With nothrow, running out of memory takes the error path instead of throwing out of the
    // constructor.
    gl_ = new (std::nothrow) Functions{};
    // MakeCurrent runs before Resolve fills gl_; this is safe only because fbo_ is still 0, so
    // MakeCurrent makes no GL call yet.
    if (!gl_ || !MakeCurrent() || !gl_->Resolve()) {
        error_ = QCoreApplication::translate("EglTarget", "OpenGL の関数が見つかりません。");
        return;
    }
    // A colour and a depth renderbuffer of the full target size are attached to one framebuffer,
    // which stays bound for drawing. Their names are stored at once, so the destructor deletes
    // them even if the completeness check fails.
    gl_->GenFramebuffers(1, &fbo_);
    gl_->BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl_->GenRenderbuffers(1, &colour_);
    gl_->BindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl_->RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    gl_->GenRenderbuffers(1, &depth_);
    gl_->BindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl_->RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl_->FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (gl_->CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error_ =
            QCoreApplication::translate("EglTarget", "描画先 (%1×%2) を作れません。").arg(width).arg(height);
        return;
    }
    // The overlay matches the target's pixel size so the device can lay the status text over the
    // picture one to one.
    overlay_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (overlay_.isNull()) {
        error_ = QCoreApplication::translate("EglTarget", "メモリが足りません。");
        return;
    }
    ok_ = true;
}

// GL names can only be deleted while their context is current. A zero name was never generated and
// is skipped.
EglTarget::~EglTarget() {
    auto dpy = static_cast<EGLDisplay>(display_);
    if (context_ && gl_ && MakeCurrent()) {
        if (fbo_) gl_->DeleteFramebuffers(1, &fbo_);
        if (colour_) gl_->DeleteRenderbuffers(1, &colour_);
        if (depth_) gl_->DeleteRenderbuffers(1, &depth_);
    }
    delete gl_;
    if (dpy) {
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_) eglDestroyContext(dpy, static_cast<EGLContext>(context_));
        // Not eglTerminate: the display is shared by every target of the process.
    }
}

bool EglTarget::IsCurrent() {
    return context_ && eglGetCurrentContext() == static_cast<EGLContext>(context_);
}

void (*EglTarget::ProcAddress(const char* name))() { return eglGetProcAddress(name); }

// Rebinding the framebuffer on every call makes later drawing land in the target, because without
// a surface there is no default framebuffer to draw into.
bool EglTarget::MakeCurrent() {
    if (!context_) return false;
    if (!eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(context_)))
        return false;
    if (fbo_) gl_->BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void EglTarget::DoneCurrent() {
    if (display_)
        eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// rgba must hold width * height * 4 bytes. An alignment of 4 leaves no row padding, because each
// RGBA row is a multiple of 4 bytes. GL returns the bottom row first.
bool EglTarget::ReadPixels(unsigned char* rgba) {
    if (!ok_ || !MakeCurrent()) return false;
    gl_->BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl_->PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_->ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

// mirrored() flips the rows read from GL so the top row comes first. The result is a null image
// when the allocation or the read fails.
QImage EglTarget::Grab() {
    QImage img(width_, height_, QImage::Format_RGBA8888);
    if (img.isNull() || !ReadPixels(img.bits())) return {};
    return img.mirrored().convertToFormat(QImage::Format_ARGB32);
}
