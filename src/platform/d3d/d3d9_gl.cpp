// The 3-D device on OpenGL 3.3 core (see d3d9.h).
//
// One shader program does what the fixed-function pipeline would: transform
// with world * view * projection (row vectors), per-vertex lighting by light 0,
// two modulating texture stages, and toon shading's shade coordinate made from
// the normal. States are CPU-side and applied in full before every draw, so
// nothing depends on what another GL user (the text painter) left behind.
//
// Meshes and textures are uploaded on first use and again whenever a mesh's
// version changes. The device keeps a reference on everything it uploaded, so
// an address can never be reused under a stale upload; a reference only the
// device still holds is dropped at the end of the scene.
#include "d3d9.h"

#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QPainter>
#include <QPaintDevice>
#include <QScreen>
#include <QSurfaceFormat>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "d3d_hooks.h"
#include "d3dx_mesh.h"

// Neither CreateDevice nor Reset reads the parameters it is given. lpD3D and lpD3DDevice are set
// to null by the Release of the object they point at.
IDirect3D9* lpD3D = nullptr;
IDirect3DDevice9* lpD3DDevice = nullptr;
D3DPRESENT_PARAMETERS d3dpp{};

namespace {

// The OpenGL functions the device calls, as plain pointers: resolved from a
// Qt context or from a native one (no display), so the device needs no
// QOpenGLContext. Each pointer's type is taken from Qt's declaration.
template <class M>
struct FunctionOf;
// Turns the type of a pointer to a member of QOpenGLFunctions_3_3_Core into a plain function
// pointer with the same result and arguments and GL's calling convention. For example, the member
// glClear(GLbitfield) becomes void (QOPENGLF_APIENTRYP)(GLbitfield).
template <class C, class R, class... A>
struct FunctionOf<R (C::*)(A...)> {
    using type = R(QOPENGLF_APIENTRYP)(A...);
};
// clang-format off
#define KAV_GL_FUNCTIONS(X) \
    X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer) X(glBindSampler) \
    X(glBindTexture) X(glBindVertexArray) X(glBlendEquation) X(glBlendFuncSeparate) X(glBufferData) \
    X(glClear) X(glClearColor) X(glClearDepth) X(glColorMask) X(glCompileShader) X(glCreateProgram) \
    X(glCreateShader) X(glCullFace) X(glDeleteBuffers) X(glDeleteProgram) X(glDeleteSamplers) \
    X(glDeleteShader) X(glDeleteTextures) X(glDeleteVertexArrays) X(glDepthFunc) X(glDepthMask) \
    X(glDepthRange) X(glDisable) X(glDisableVertexAttribArray) X(glDrawArrays) X(glDrawElements) \
    X(glEnable) X(glEnableVertexAttribArray) X(glFrontFace) X(glGenBuffers) X(glGenSamplers) \
    X(glGenTextures) X(glGenVertexArrays) X(glGenerateMipmap) X(glGetIntegerv) X(glGetProgramiv) \
    X(glGetShaderInfoLog) X(glGetShaderiv) X(glGetString) X(glGetUniformLocation) X(glLinkProgram) \
    X(glPixelStorei) X(glSamplerParameteri) X(glScissor) X(glShaderSource) X(glTexImage2D) \
    X(glTexParameteri) X(glUniform1f) X(glUniform1i) X(glUniform1iv) X(glUniform3f) X(glUniform4f) \
    X(glUniformMatrix4fv) X(glUseProgram) X(glVertexAttribPointer) X(glViewport)
// clang-format on

struct GLFunctions {
// One member per name in the list, of that function's pointer type, null until Resolve fills it.
#define KAV_GL_MEMBER(name) FunctionOf<decltype(&QOpenGLFunctions_3_3_Core::name)>::type name = nullptr;
    KAV_GL_FUNCTIONS(KAV_GL_MEMBER)
#undef KAV_GL_MEMBER

    // False when any function is missing.
    bool Resolve(DeviceTarget* target) {
        // Every name is looked up, even after one fails, because the assignment comes before the
        // test. all stays false from the first null onward.
        bool all = true;
#define KAV_GL_RESOLVE(name)                                             \
    name = reinterpret_cast<decltype(name)>(target->ProcAddress(#name)); \
    all = all && name != nullptr;
        KAV_GL_FUNCTIONS(KAV_GL_RESOLVE)
#undef KAV_GL_RESOLVE
        return all;
    }
};

// The vertex shader maps depth as z' = 2(z + bias·w) − w. After the divide, z/w = 0.5 with bias
// 0.001 gives 2·0.501 − 1 = 0.002. The normal is turned by the world matrix's upper 3×3 and is not
// renormalised, so a scaled world matrix scales N·L too. The shade coordinate replaces the mesh's
// coordinates: N·L = 1 gives tu 0, a perpendicular face gives 0.5, and a face turned away gives 1.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTex;

// Matrices as the device holds them (row vectors: p * World * ViewProj).
uniform mat4 uWorld;
uniform mat4 uViewProj;
uniform bool uHasNormal;
uniform bool uHasColor;
uniform bool uHasTex;
uniform bool uLighting;
uniform bool uLightOn;
uniform vec3 uToLight;       // unit vector towards the light
uniform vec3 uLightDiffuse;
uniform vec4 uMatDiffuse;
uniform vec3 uMatEmissive;
uniform bool uShade;
uniform vec3 uShadeLight;
uniform float uDepthBias;

out vec4 vColor;
out vec2 vTex;

void main() {
    vec4 clip = (vec4(aPos, 1.0) * uWorld) * uViewProj;
    // Depth 0..1 as the device defines it, onto OpenGL's -1..1.
    gl_Position = vec4(clip.x, clip.y, 2.0 * (clip.z + uDepthBias * clip.w) - clip.w, clip.w);

    vec3 n = uHasNormal ? aNormal * mat3(uWorld) : vec3(0.0);
    if (uLighting) {
        // A vertex colour stands in for the material's diffuse colour.
        vec4 diffuse = uHasColor ? aColor : uMatDiffuse;
        float d = uLightOn ? max(dot(n, uToLight), 0.0) : 0.0;
        vColor = vec4(clamp(uMatEmissive + diffuse.rgb * uLightDiffuse * d, 0.0, 1.0), diffuse.a);
    } else {
        vColor = uHasColor ? aColor : vec4(1.0);
    }
    if (uShade)
        vTex = vec2((1.0 - dot(uShadeLight, n)) * 0.5, 0.0);
    else
        vTex = uHasTex ? aTex : vec2(0.0);
}
)";

// Stage 1 runs only when stage 0's colour op is not DISABLE. Any colour op other than ARG1 or ARG2
// modulates. Any alpha op other than ARG1, ARG2 or MODULATE keeps the incoming alpha. Any argument
// code other than TEXTURE or CURRENT reads the vertex colour. With the default states, colour =
// texture × vertex colour and alpha = texture alpha.
const char* const kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTex;
out vec4 fragColor;

uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform bool uBound0;
uniform bool uBound1;
// Per stage: colour op, arg1, arg2, alpha op, arg1, arg2 (device codes).
uniform int uStage0[6];
uniform int uStage1[6];

const int OP_DISABLE = 1, OP_ARG1 = 2, OP_ARG2 = 3, OP_MODULATE = 4;
const int TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2;

vec4 arg(int a, vec4 tex, vec4 current) {
    if (a == TA_TEXTURE) return tex;
    if (a == TA_CURRENT) return current;
    return vColor;
}

float combine(int op, float a, float b, float current) {
    if (op == OP_ARG1) return a;
    if (op == OP_ARG2) return b;
    if (op == OP_MODULATE) return a * b;
    return current;
}

vec4 stage(int s[6], vec4 tex, vec4 current) {
    vec4 c1 = arg(s[1], tex, current), c2 = arg(s[2], tex, current);
    vec4 a1 = arg(s[4], tex, current), a2 = arg(s[5], tex, current);
    vec3 rgb = s[0] == OP_ARG1 ? c1.rgb : s[0] == OP_ARG2 ? c2.rgb : c1.rgb * c2.rgb;
    return vec4(rgb, combine(s[3], a1.a, a2.a, current.a));
}

void main() {
    // An unbound stage reads as white.
    vec4 t0 = uBound0 ? texture(uTex0, vTex) : vec4(1.0);
    vec4 t1 = uBound1 ? texture(uTex1, vTex) : vec4(1.0);
    vec4 c = vColor;
    if (uStage0[0] != OP_DISABLE) {
        c = stage(uStage0, t0, c);
        if (uStage1[0] != OP_DISABLE) c = stage(uStage1, t1, c);
    }
    fragColor = c;
}
)";

// GL names for one mesh. version is the mesh version last uploaded and is 0 before any upload.
struct MeshUpload {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
};

class GLDevice;

// How the mesh layer reaches this device.
class Hook final : public DeviceHook {
public:
    // Forwards the mesh layer's calls to the device. The device owns the hook as a member, so d_
    // lives exactly as long as the hook.
    explicit Hook(GLDevice* d) : d_(d) {}
    void SetMaterial(const D3DMATERIAL9* m) override;
    void SetTexture(DWORD stage, IDirect3DTexture9* t) override;
    // Sets up stage 1 to modulate a ramp texture over stage 0's result.
    void SetRampStageStates() override;
    void DrawSubset(ID3DXMesh* mesh, DWORD attribId) override;
    IDirect3DDevice9* Device() override;

private:
    GLDevice* d_;
};

// Any code not listed, including D3DBLEND_ONE, maps to GL_ONE.
GLenum BlendFactor(DWORD b) {
    switch (b) {
        case D3DBLEND_ZERO:
            return GL_ZERO;
        case D3DBLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        default:
            return GL_ONE;
    }
}

// Any code not listed, including D3DCMP_LESSEQUAL, maps to GL_LEQUAL.
GLenum DepthFunc(DWORD f) {
    switch (f) {
        case D3DCMP_LESS:
            return GL_LESS;
        case D3DCMP_ALWAYS:
            return GL_ALWAYS;
        default:
            return GL_LEQUAL;
    }
}

// Device states live in plain arrays and members. Apply pushes all of them into GL before each
// draw, and GL objects exist only while the target's context is current.
class GLDevice final : public IDirect3DDevice9 {
public:
    // No GL call happens here. Init must follow, with the target's context current, before
    // anything is drawn.
    GLDevice(DeviceTarget* target, const GLFunctions& gl) : target_(target), glf_(gl), hook_(this) {
        ResetStates();
    }

    bool Init();

    DeviceHook* MeshHook() { return &hook_; }

    // There is no reference count: one Release unhooks the mesh layer from this device, clears the
    // global if it points here, frees GL objects and references, and deletes the device.
    DWORD Release() override {
        if (CurrentDeviceHook() == &hook_) SetDeviceHook(nullptr);
        if (lpD3DDevice == this) lpD3DDevice = nullptr;
        FreeGL();
        delete this;
        return 0;
    }

    // Only stored. ApplyTarget turns it into GL viewport, scissor and depth range at the next
    // Clear or draw.
    HRESULT SetViewport(const D3DVIEWPORT9* v) override {
        if (!v) return D3DERR_INVALIDCALL;
        viewport_ = *v;
        return S_OK;
    }
    HRESULT GetViewport(D3DVIEWPORT9* v) override {
        if (!v) return D3DERR_INVALIDCALL;
        *v = viewport_;
        return S_OK;
    }

    // Makes the target current if it is not already, so the later GL calls in the scene, and
    // Sweep, have a context. Nested scenes are rejected.
    HRESULT BeginScene() override {
        if (inScene_) return D3DERR_INVALIDCALL;
        if (!target_->IsCurrent() && !target_->MakeCurrent()) return E_FAIL;
        inScene_ = true;
        return S_OK;
    }
    // Sweep deletes GL objects, so it runs here, inside the scene's context.
    HRESULT EndScene() override {
        if (!inScene_) return D3DERR_INVALIDCALL;
        inScene_ = false;
        Sweep();
        return S_OK;
    }

    // The cleared rectangle is the viewport, because ApplyTarget sets the scissor to it. Colour
    // alpha is always written as 1 whatever the D3DCOLOR holds: 0x80336699 clears to (0.2, 0.4,
    // 0.6, 1). The stencil argument is ignored.
    HRESULT Clear(DWORD count, const void* rects, DWORD flags, D3DCOLOR color, float z, DWORD) override {
        if (count || rects || !inScene_) return D3DERR_INVALIDCALL;
        ApplyTarget();
        // glClear honours the scissor, so this keeps the clear inside the viewport.
        gl_->glEnable(GL_SCISSOR_TEST);
        GLbitfield mask = 0;
        if (flags & D3DCLEAR_TARGET) {
            gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            gl_->glClearColor(float((color >> 16) & 255) / 255.0f, float((color >> 8) & 255) / 255.0f,
                              float(color & 255) / 255.0f, 1.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (flags & D3DCLEAR_ZBUFFER) {
            // A draw with Z writes off leaves the depth mask false, and glClear would then leave
            // depth untouched.
            gl_->glDepthMask(GL_TRUE);
            gl_->glClearDepth(z);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (mask) gl_->glClear(mask);
        // Draws enable their own states, and Apply turns the scissor off too.
        gl_->glDisable(GL_SCISSOR_TEST);
        return S_OK;
    }

    // Allowed only between scenes. The result is whatever the target's Show reports.
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override {
        if (inScene_) return D3DERR_INVALIDCALL;
        return target_->Show() ? S_OK : E_FAIL;
    }
    // Sizes come from the target on every draw, so there is nothing to rebuild.
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return S_OK; }

    // Only world, view and projection have slots; any other type is rejected.
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE which, const D3DXMATRIX* m) override {
        D3DXMATRIX* slot = Transform(which);
        if (!slot || !m) return D3DERR_INVALIDCALL;
        *slot = *m;
        return S_OK;
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE which, D3DXMATRIX* m) override {
        D3DXMATRIX* slot = Transform(which);
        if (!slot || !m) return D3DERR_INVALIDCALL;
        *m = *slot;
        return S_OK;
    }

    // Any value is stored as it is; Apply gives it meaning when something is drawn.
    HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
        if (s >= D3DRS_COUNT_) return D3DERR_INVALIDCALL;
        rs_[s] = v;
        return S_OK;
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE s, DWORD* v) override {
        if (s >= D3DRS_COUNT_ || !v) return D3DERR_INVALIDCALL;
        *v = rs_[s];
        return S_OK;
    }
    // Stage states are indexed by stage (0 or 1) and type, and are read by Apply into the shader's
    // per-stage arrays.
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD v) override {
        if (stage >= kStages || t >= D3DTSS_COUNT_) return D3DERR_INVALIDCALL;
        tss_[stage][t] = v;
        return S_OK;
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD* v) override {
        if (stage >= kStages || t >= D3DTSS_COUNT_ || !v) return D3DERR_INVALIDCALL;
        *v = tss_[stage][t];
        return S_OK;
    }
    // Sampler states are stored per stage and turned into GL sampler parameters by ApplySampler.
    HRESULT SetSamplerState(DWORD s, D3DSAMPLERSTATETYPE t, DWORD v) override {
        if (s >= kStages || t >= D3DSAMP_COUNT_) return D3DERR_INVALIDCALL;
        samp_[s][t] = v;
        return S_OK;
    }
    HRESULT GetSamplerState(DWORD s, D3DSAMPLERSTATETYPE t, DWORD* v) override {
        if (s >= kStages || t >= D3DSAMP_COUNT_ || !v) return D3DERR_INVALIDCALL;
        *v = samp_[s][t];
        return S_OK;
    }

    // The new texture gets its reference before the old one is released, so setting the texture
    // already bound never drops it to zero in between.
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* t) override {
        if (stage >= kStages) return D3DERR_INVALIDCALL;
        // Held while bound, so a texture released elsewhere stays valid here.
        if (t) t->AddRef();
        if (tex_[stage]) tex_[stage]->Release();
        tex_[stage] = t;
        return S_OK;
    }
    // The caller receives a reference of its own and must release it.
    HRESULT GetTexture(DWORD stage, IDirect3DTexture9** t) override {
        if (stage >= kStages || !t) return D3DERR_INVALIDCALL;
        *t = tex_[stage];
        if (*t) (*t)->AddRef();
        return S_OK;
    }
    HRESULT SetMaterial(const D3DMATERIAL9* m) override {
        if (!m) return D3DERR_INVALIDCALL;
        material_ = *m;
        return S_OK;
    }
    HRESULT GetMaterial(D3DMATERIAL9* m) override {
        if (!m) return D3DERR_INVALIDCALL;
        *m = material_;
        return S_OK;
    }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* l) override {
        if (index != 0 || !l) return D3DERR_INVALIDCALL;  // one light is all the editor uses
        light_ = *l;
        return S_OK;
    }
    HRESULT GetLight(DWORD index, D3DLIGHT9* l) override {
        if (index != 0 || !l) return D3DERR_INVALIDCALL;
        *l = light_;
        return S_OK;
    }
    // Only a directional light counts as on, as Apply decides.
    HRESULT LightEnable(DWORD index, BOOL on) override {
        if (index != 0) return D3DERR_INVALIDCALL;
        lightOn_ = on != 0;
        return S_OK;
    }
    // The vector is copied, and null turns the shade coordinate off. It is used only for vertices
    // that carry normals.
    HRESULT SetShadeCoordinate(const D3DXVECTOR3* l) override {
        shade_ = l != nullptr;
        if (l) shadeLight_ = *l;
        return S_OK;
    }
    // A format for which D3DXGetFVFVertexSize gives 0 is rejected, so the stride check in
    // DrawPrimitiveUP can never match a zero size.
    HRESULT SetFVF(DWORD fvf) override {
        if (!D3DXGetFVFVertexSize(fvf)) return D3DERR_INVALIDCALL;
        fvf_ = fvf;
        return S_OK;
    }

    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, unsigned count, const void* vertices,
                            unsigned stride) override;
    HRESULT DrawSubset(ID3DXMesh* mesh, DWORD attribId) override;
    HRESULT PaintOverlay(void (*paint)(QPainter*, void*), void* context) override;

    // The GL_RENDERER string read in Init, or empty when GL gave none.
    const char* RendererName() override { return renderer_.c_str(); }
    uint64_t DrawCalls() const override { return drawCalls_; }

private:
    // Two stages, matching the shader's two samplers and stage arrays.
    static constexpr DWORD kStages = 2;

    // Null for any other type, which both callers turn into D3DERR_INVALIDCALL.
    D3DXMATRIX* Transform(D3DTRANSFORMSTATETYPE which) {
        switch (which) {
            case D3DTS_WORLD:
                return &world_;
            case D3DTS_VIEW:
                return &view_;
            case D3DTS_PROJECTION:
                return &proj_;
        }
        return nullptr;
    }

    // With these defaults, stage 0 modulates texture and vertex colour, stage 1 is off, and the
    // light points along +z but stays disabled. The material is all zero, so a lit mesh without
    // vertex colours comes out black with alpha 0 until a material is set.
    void ResetStates() {
        // What a fresh device starts with; the editor sets the rest at start-up.
        rs_[D3DRS_ZENABLE] = TRUE;
        rs_[D3DRS_ZWRITEENABLE] = TRUE;
        rs_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
        rs_[D3DRS_ALPHABLENDENABLE] = FALSE;
        rs_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
        rs_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
        rs_[D3DRS_CULLMODE] = D3DCULL_CCW;
        rs_[D3DRS_LIGHTING] = TRUE;
        rs_[D3DRS_DEPTHBIAS] = 0;
        for (DWORD s = 0; s < kStages; ++s) {
            tss_[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
            tss_[s][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
            tss_[s][D3DTSS_COLORARG2] = D3DTA_CURRENT;
            tss_[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
            tss_[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
            tss_[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
            tss_[s][D3DTSS_TEXCOORDINDEX] = s;
            tss_[s][D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
            samp_[s][D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
            samp_[s][D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
            samp_[s][D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
            samp_[s][D3DSAMP_MINFILTER] = D3DTEXF_POINT;
            samp_[s][D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        }
        world_ = view_ = proj_ = kIdentityMatrix;
        std::memset(&material_, 0, sizeof material_);
        std::memset(&light_, 0, sizeof light_);
        light_.Type = D3DLIGHT_DIRECTIONAL;
        light_.Diffuse = {1, 1, 1, 0};
        light_.Direction = {0, 0, 1};
        // A 1×1 viewport at the origin with depth 0..1, until SetViewport.
        viewport_ = {0, 0, 1, 1, 0.0f, 1.0f};
    }

    // Both edges are scaled and rounded, and the size is their difference, so viewports that touch
    // stay touching. X = 10 and Width = 101 at ratio 1.5 give x = 15, right edge lround(166.5) =
    // 167, w = 152. GL counts rows from the bottom: Y = 0, Height = 100 on a 600-pixel target
    // gives y = 500.
    void ApplyTarget() {
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, target_->Framebuffer());
        // The viewport is in logical pixels; at a pixel ratio above 1 the
        // framebuffer has more pixels than that, and the view must fill them.
        const double r = target_->PixelRatio(), ry = target_->PixelRatioY();
        const auto px = [](DWORD v, double ratio) { return GLint(std::lround(double(v) * ratio)); };
        const GLint x = px(viewport_.X, r), w = px(viewport_.X + viewport_.Width, r) - x;
        const GLint top = px(viewport_.Y, ry), hgt = px(viewport_.Y + viewport_.Height, ry) - top;
        const GLint y = GLint(target_->Height()) - (top + hgt);
        gl_->glViewport(x, y, w, hgt);
        gl_->glScissor(x, y, w, hgt);
        // MinZ and MaxZ narrow the window depth range the shader's 0..1 is mapped onto.
        gl_->glDepthRange(viewport_.MinZ, viewport_.MaxZ);
    }

    void Apply(DWORD fvf);
    void ApplySampler(DWORD s);
    HRESULT PaintThroughImage(QImage* image, void (*paint)(QPainter*, void*), void* context);
    GLuint TextureFor(IDirect3DTexture9* t);
    void SetupAttributes(DWORD fvf);
    void Sweep();
    void FreeGL();

    // Owned by the caller, who must keep it alive until Release.
    DeviceTarget* target_;
    GLFunctions glf_;
    // All GL calls go through this pointer to the functions resolved for this target's context.
    GLFunctions* const gl_ = &glf_;
    Hook hook_;
    std::string renderer_;

    DWORD rs_[D3DRS_COUNT_];
    DWORD tss_[kStages][D3DTSS_COUNT_];
    DWORD samp_[kStages][D3DSAMP_COUNT_];
    // Each non-null entry holds one reference, taken in SetTexture.
    IDirect3DTexture9* tex_[kStages] = {nullptr, nullptr};
    D3DMATERIAL9 material_;
    D3DLIGHT9 light_;
    bool lightOn_ = false;
    D3DXMATRIX world_, view_, proj_;
    D3DVIEWPORT9 viewport_;
    // Positions only, until SetFVF.
    DWORD fvf_ = D3DFVF_XYZ;
    bool shade_ = false;
    D3DXVECTOR3 shadeLight_{0, 0, 0};
    bool inScene_ = false;
    uint64_t drawCalls_ = 0;

    // The stream VAO and buffer carry DrawPrimitiveUP's vertices. The overlay quad also binds the
    // VAO, because the core profile needs one bound to draw.
    GLuint program_ = 0, streamVao_ = 0, streamVbo_ = 0;
    GLuint overlayProgram_ = 0, overlayTexture_ = 0;  // made on first use
    GLuint samplers_[kStages] = {0, 0};
    // Uniform locations found by name in Init. A name the linker dropped gives −1, which GL
    // ignores on upload.
    struct {
        GLint world, viewProj, hasNormal, hasColor, hasTex, lighting, lightOn, toLight, lightDiffuse,
            matDiffuse, matEmissive, shade, shadeLight, depthBias, bound0, bound1, stage0, stage1;
    } u_{};
    // Each entry owns one reference to its mesh, taken on first draw and dropped by Sweep or
    // FreeGL.
    std::unordered_map<ID3DXMesh*, MeshUpload> meshes_;
    // Each entry owns one reference to its texture, taken in TextureFor and dropped by Sweep or
    // FreeGL.
    std::unordered_map<IDirect3DTexture9*, GLuint> textures_;

    friend class Hook;
};

void Hook::SetMaterial(const D3DMATERIAL9* m) { d_->SetMaterial(m); }
void Hook::SetTexture(DWORD stage, IDirect3DTexture9* t) { d_->SetTexture(stage, t); }
// NONE filters become GL_NEAREST in ApplySampler, and the mip filter is left as it is. Stage 1's
// alpha op is not touched, so with the defaults (DISABLE) alpha passes through from stage 0.
void Hook::SetRampStageStates() {
    d_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    d_->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_NONE);
    d_->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_NONE);
    // The shade coordinate reaches 1 on faces turned straight away from the
    // light; wrapping would read the lit end of the ramp there.
    d_->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d_->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}
// Lets mesh code draw through the hook with the same checks as a direct call.
void Hook::DrawSubset(ID3DXMesh* mesh, DWORD attribId) { d_->DrawSubset(mesh, attribId); }
IDirect3DDevice9* Hook::Device() { return d_; }

// Returns the shader name, or 0 on failure after appending the info log (at most 2047 characters)
// to *log and deleting the shader.
GLuint Compile(GLFunctions* gl, GLenum kind, const char* source, std::string* log) {
    const GLuint s = gl->glCreateShader(kind);
    gl->glShaderSource(s, 1, &source, nullptr);
    gl->glCompileShader(s);
    GLint ok = 0;
    gl->glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        gl->glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        *log += buf;
        gl->glDeleteShader(s);
        return 0;
    }
    return s;
}

// Needs the target's context current. After a failed link program_ keeps its name, and FreeGL
// deletes it when CreateDevice releases the device.
bool GLDevice::Init() {
    std::string log;
    const GLuint vs = Compile(gl_, GL_VERTEX_SHADER, kVertexShader, &log);
    const GLuint fs = Compile(gl_, GL_FRAGMENT_SHADER, kFragmentShader, &log);
    if (!vs || !fs) {
        qWarning("3-D device: shader does not compile: %s", log.c_str());
        if (vs) gl_->glDeleteShader(vs);
        if (fs) gl_->glDeleteShader(fs);
        return false;
    }
    program_ = gl_->glCreateProgram();
    gl_->glAttachShader(program_, vs);
    gl_->glAttachShader(program_, fs);
    gl_->glLinkProgram(program_);
    // Deleting shaders that are attached only marks them; GL frees them with the program.
    gl_->glDeleteShader(vs);
    gl_->glDeleteShader(fs);
    GLint ok = 0;
    gl_->glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        qWarning("3-D device: shader program does not link");
        return false;
    }
    auto loc = [&](const char* n) { return gl_->glGetUniformLocation(program_, n); };
    u_.world = loc("uWorld");
    u_.viewProj = loc("uViewProj");
    u_.hasNormal = loc("uHasNormal");
    u_.hasColor = loc("uHasColor");
    u_.hasTex = loc("uHasTex");
    u_.lighting = loc("uLighting");
    u_.lightOn = loc("uLightOn");
    u_.toLight = loc("uToLight");
    u_.lightDiffuse = loc("uLightDiffuse");
    u_.matDiffuse = loc("uMatDiffuse");
    u_.matEmissive = loc("uMatEmissive");
    u_.shade = loc("uShade");
    u_.shadeLight = loc("uShadeLight");
    u_.depthBias = loc("uDepthBias");
    u_.bound0 = loc("uBound0");
    u_.bound1 = loc("uBound1");
    u_.stage0 = loc("uStage0");
    u_.stage1 = loc("uStage1");
    // Sampler uniforms are program state, so units 0 and 1 are set once here and hold for every
    // later draw.
    gl_->glUseProgram(program_);
    gl_->glUniform1i(loc("uTex0"), 0);
    gl_->glUniform1i(loc("uTex1"), 1);
    gl_->glUseProgram(0);

    gl_->glGenVertexArrays(1, &streamVao_);
    gl_->glGenBuffers(1, &streamVbo_);
    // One sampler object per stage. ApplySampler rewrites its parameters before every draw.
    gl_->glGenSamplers(kStages, samplers_);
    if (const GLubyte* r = gl_->glGetString(GL_RENDERER)) renderer_ = reinterpret_cast<const char*>(r);
    return true;
}

// References are dropped whether or not a context is available. GL objects are deleted only if the
// target's context is, or can be made, current; otherwise they are left to that context.
void GLDevice::FreeGL() {
    for (IDirect3DTexture9*& t : tex_)
        if (t) t->Release(), t = nullptr;
    const bool current = target_->IsCurrent() || target_->MakeCurrent();
    for (auto& [mesh, up] : meshes_) {
        if (current) {
            gl_->glDeleteVertexArrays(1, &up.vao);
            gl_->glDeleteBuffers(1, &up.vbo);
            gl_->glDeleteBuffers(1, &up.ibo);
        }
        mesh->Release();
    }
    meshes_.clear();
    for (auto& [tex, name] : textures_) {
        if (current) gl_->glDeleteTextures(1, &name);
        tex->Release();
    }
    textures_.clear();
    if (current) {
        gl_->glDeleteSamplers(kStages, samplers_);
        gl_->glDeleteBuffers(1, &streamVbo_);
        gl_->glDeleteVertexArrays(1, &streamVao_);
        gl_->glDeleteProgram(program_);
        if (overlayProgram_) gl_->glDeleteProgram(overlayProgram_);
        if (overlayTexture_) gl_->glDeleteTextures(1, &overlayTexture_);
    }
}

// True when nobody but the device refers to the object any more.
template <class T>
bool OnlyDeviceHolds(T* object) {
    // AddRef then Release leaves the count as it was, and Release's result is read as the count
    // left. A mesh held by the device and by a scene gives 2 and is kept; 1 means only the
    // device's own entry remains.
    object->AddRef();
    return object->Release() == 1;
}

// Runs at EndScene. A texture still bound in tex_ carries SetTexture's reference as well, so it
// counts 2 and is never swept while bound.
void GLDevice::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (OnlyDeviceHolds(it->first)) {
            gl_->glDeleteVertexArrays(1, &it->second.vao);
            gl_->glDeleteBuffers(1, &it->second.vbo);
            gl_->glDeleteBuffers(1, &it->second.ibo);
            it->first->Release();
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (OnlyDeviceHolds(it->first)) {
            gl_->glDeleteTextures(1, &it->second);
            it->first->Release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Cached by address. A texture's image is read and uploaded only the first time it is drawn.
GLuint GLDevice::TextureFor(IDirect3DTexture9* t) {
    auto it = textures_.find(t);
    if (it != textures_.end()) return it->second;
    const QImage img = t->Image().convertToFormat(QImage::Format_RGBA8888);
    GLuint name = 0;
    gl_->glGenTextures(1, &name);
    gl_->glBindTexture(GL_TEXTURE_2D, name);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length is given in pixels (4 bytes each), so padded image rows upload correctly. It
    // is reset to 0 afterwards because later uploads expect the default.
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(img.bytesPerLine() / 4));
    // Row 0 of the image is v = 0, the top, as texture coordinates count.
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width(), img.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      img.constBits());
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Mipmaps are always built; they are sampled only when a stage's mip filter is POINT or
    // LINEAR.
    gl_->glGenerateMipmap(GL_TEXTURE_2D);
    // The cache entry's own reference, which Sweep later tests with OnlyDeviceHolds.
    t->AddRef();
    textures_.emplace(t, name);
    return name;
}

// MIN = LINEAR with MIP = POINT gives GL_LINEAR_MIPMAP_NEAREST, and MIN = POINT with MIP = NONE
// gives GL_NEAREST. Any address mode other than CLAMP repeats.
void GLDevice::ApplySampler(DWORD s) {
    const DWORD* st = samp_[s];
    auto filter = [](DWORD f) { return f == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST; };
    GLenum minf = filter(st[D3DSAMP_MINFILTER]);
    if (st[D3DSAMP_MIPFILTER] == D3DTEXF_LINEAR)
        minf = minf == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    else if (st[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
        minf = minf == GL_LINEAR ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    auto wrap = [](DWORD a) { return a == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT; };
    gl_->glSamplerParameteri(samplers_[s], GL_TEXTURE_MIN_FILTER, GLint(minf));
    gl_->glSamplerParameteri(samplers_[s], GL_TEXTURE_MAG_FILTER, GLint(filter(st[D3DSAMP_MAGFILTER])));
    gl_->glSamplerParameteri(samplers_[s], GL_TEXTURE_WRAP_S, GLint(wrap(st[D3DSAMP_ADDRESSU])));
    gl_->glSamplerParameteri(samplers_[s], GL_TEXTURE_WRAP_T, GLint(wrap(st[D3DSAMP_ADDRESSV])));
}

// Sets target, program, fixed-function states, uniforms, textures and samplers from scratch. Every
// draw calls it before binding vertices.
void GLDevice::Apply(DWORD fvf) {
    ApplyTarget();
    gl_->glUseProgram(program_);
    // The text painter may leave scissor, stencil or colour masks set between draws.
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glDisable(GL_STENCIL_TEST);
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (rs_[D3DRS_ZENABLE]) {
        gl_->glEnable(GL_DEPTH_TEST);
        gl_->glDepthFunc(DepthFunc(rs_[D3DRS_ZFUNC]));
    } else {
        gl_->glDisable(GL_DEPTH_TEST);
    }
    gl_->glDepthMask(rs_[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (rs_[D3DRS_ALPHABLENDENABLE]) {
        gl_->glEnable(GL_BLEND);
        gl_->glBlendEquation(GL_FUNC_ADD);
        // The back buffer has no alpha of its own: keep it opaque, or the
        // view would turn translucent where blended lines and markers are.
        gl_->glBlendFuncSeparate(BlendFactor(rs_[D3DRS_SRCBLEND]), BlendFactor(rs_[D3DRS_DESTBLEND]), GL_ZERO,
                                 GL_ONE);
    } else {
        gl_->glDisable(GL_BLEND);
    }
    // Front faces are the clockwise ones as the viewer sees them.
    gl_->glFrontFace(GL_CW);
    // With clockwise as front, D3DCULL_CW discards clockwise (front) faces and the default
    // D3DCULL_CCW discards counter-clockwise ones.
    if (rs_[D3DRS_CULLMODE] == D3DCULL_NONE) {
        gl_->glDisable(GL_CULL_FACE);
    } else {
        gl_->glEnable(GL_CULL_FACE);
        gl_->glCullFace(rs_[D3DRS_CULLMODE] == D3DCULL_CW ? GL_FRONT : GL_BACK);
    }

    // Row-major matrices taken as they are: GLSL then multiplies row vectors.
    const D3DXMATRIX vp = view_ * proj_;
    // View and projection are multiplied on the CPU, so the shader does two matrix products per
    // vertex instead of three.
    gl_->glUniformMatrix4fv(u_.world, 1, GL_TRUE, &world_._11);
    gl_->glUniformMatrix4fv(u_.viewProj, 1, GL_TRUE, &vp._11);
    gl_->glUniform1i(u_.hasNormal, (fvf & D3DFVF_NORMAL) != 0);
    gl_->glUniform1i(u_.hasColor, (fvf & D3DFVF_DIFFUSE) != 0);
    gl_->glUniform1i(u_.hasTex, (fvf & D3DFVF_TEX1) != 0);
    gl_->glUniform1i(u_.lighting, rs_[D3DRS_LIGHTING] != 0);
    // A point or spot light gives d = 0 in the shader, so only the emissive colour remains.
    const bool directional = light_.Type == D3DLIGHT_DIRECTIONAL;
    gl_->glUniform1i(u_.lightOn, lightOn_ && directional);
    // The shader wants the direction towards the light: Direction (0, 0, 1) gives toLight (0, 0,
    // −1).
    D3DXVECTOR3 toLight = -light_.Direction;
    D3DXVec3Normalize(&toLight, &toLight);
    gl_->glUniform3f(u_.toLight, toLight.x, toLight.y, toLight.z);
    gl_->glUniform3f(u_.lightDiffuse, light_.Diffuse.r, light_.Diffuse.g, light_.Diffuse.b);
    const D3DCOLORVALUE& d = material_.Diffuse;
    gl_->glUniform4f(u_.matDiffuse, d.r, d.g, d.b, d.a);
    gl_->glUniform3f(u_.matEmissive, material_.Emissive.r, material_.Emissive.g, material_.Emissive.b);
    // Without normals n would be zero and every vertex would read tu = 0.5, so the mesh's own
    // coordinates are kept.
    gl_->glUniform1i(u_.shade, shade_ && (fvf & D3DFVF_NORMAL));
    gl_->glUniform3f(u_.shadeLight, shadeLight_.x, shadeLight_.y, shadeLight_.z);
    // The render state holds a float's bits in a DWORD; memcpy turns them back into the float
    // without breaking aliasing rules.
    float bias;
    std::memcpy(&bias, &rs_[D3DRS_DEPTHBIAS], sizeof bias);
    gl_->glUniform1f(u_.depthBias, bias);

    // Binding a texture may upload it first through TextureFor, which binds on the same active
    // unit.
    GLint stage[kStages][6];
    for (DWORD s = 0; s < kStages; ++s) {
        const DWORD* t = tss_[s];
        const DWORD vals[6] = {t[D3DTSS_COLOROP], t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2],
                               t[D3DTSS_ALPHAOP], t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2]};
        for (int i = 0; i < 6; ++i) stage[s][i] = GLint(vals[i]);
        gl_->glActiveTexture(GL_TEXTURE0 + s);
        gl_->glBindTexture(GL_TEXTURE_2D, tex_[s] ? TextureFor(tex_[s]) : 0);
        ApplySampler(s);
        gl_->glBindSampler(s, samplers_[s]);
    }
    // Unit 0 is left active, the unit that TextureFor and later uploads expect.
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glUniform1iv(u_.stage0, 6, stage[0]);
    gl_->glUniform1iv(u_.stage1, 6, stage[1]);
    gl_->glUniform1i(u_.bound0, tex_[0] != nullptr);
    gl_->glUniform1i(u_.bound1, tex_[1] != nullptr);
}

// Offsets grow only for attributes the format has, in the order position, normal, colour,
// texcoord. XYZ with DIFFUSE gives stride 16 with the colour at byte 12. It reads from the buffer
// bound to GL_ARRAY_BUFFER and records into the bound VAO.
void GLDevice::SetupAttributes(DWORD fvf) {
    const GLsizei stride = GLsizei(D3DXGetFVFVertexSize(fvf));
    uintptr_t at = 0;
    auto attrib = [&](GLuint loc, bool present, GLint size, GLenum type, GLboolean norm, uintptr_t bytes) {
        if (!present) {
            gl_->glDisableVertexAttribArray(loc);
            return;
        }
        gl_->glEnableVertexAttribArray(loc);
        gl_->glVertexAttribPointer(loc, size, type, norm, stride, reinterpret_cast<const void*>(at));
        at += bytes;
    };
    attrib(0, true, 3, GL_FLOAT, GL_FALSE, 12);
    attrib(1, fvf & D3DFVF_NORMAL, 3, GL_FLOAT, GL_FALSE, 12);
    // D3DCOLOR is B, G, R, A in memory.
    attrib(2, fvf & D3DFVF_DIFFUSE, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    attrib(3, fvf & D3DFVF_TEX1, 2, GL_FLOAT, GL_FALSE, 8);
}

// count is in primitives: 5 lines become 10 vertices, and 10 × stride bytes are copied. The stride
// must equal the current format's vertex size.
HRESULT GLDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, unsigned count, const void* vertices,
                                  unsigned stride) {
    if (!inScene_ || !vertices || stride != D3DXGetFVFVertexSize(fvf_)) return D3DERR_INVALIDCALL;
    if (count == 0) return S_OK;
    GLenum mode;
    unsigned n;
    switch (type) {
        case D3DPT_LINELIST:
            mode = GL_LINES, n = count * 2;
            break;
        case D3DPT_TRIANGLELIST:
            mode = GL_TRIANGLES, n = count * 3;
            break;
        default:
            return D3DERR_INVALIDCALL;
    }
    Apply(fvf_);
    // The attribute layout is set again on every call, since fvf_ may have changed since the last
    // draw.
    gl_->glBindVertexArray(streamVao_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(n) * stride, vertices, GL_STREAM_DRAW);
    SetupAttributes(fvf_);
    gl_->glDrawArrays(mode, 0, GLsizei(n));
    gl_->glBindVertexArray(0);
    ++drawCalls_;
    return S_OK;
}

// When several ranges share the attribute id, the last one is drawn. An absent or empty range
// draws nothing, uploads nothing and returns S_OK.
HRESULT GLDevice::DrawSubset(ID3DXMesh* mesh, DWORD attribId) {
    if (!inScene_ || !mesh) return D3DERR_INVALIDCALL;
    DWORD size = 0;
    mesh->GetAttributeTable(nullptr, &size);
    std::vector<D3DXATTRIBUTERANGE> table(size);
    if (size) mesh->GetAttributeTable(table.data(), &size);
    const D3DXATTRIBUTERANGE* range = nullptr;
    for (const auto& r : table)
        if (r.AttribId == attribId) range = &r;
    if (!range || range->FaceCount == 0) return S_OK;

    // A new entry gets GL names and a reference to the mesh. Its version 0 forces the upload
    // below.
    auto [it, fresh] = meshes_.try_emplace(mesh);
    MeshUpload& up = it->second;
    const bool wide = mesh->GetOptions() & D3DXMESH_32BIT;
    if (fresh) {
        mesh->AddRef();
        gl_->glGenVertexArrays(1, &up.vao);
        gl_->glGenBuffers(1, &up.vbo);
        gl_->glGenBuffers(1, &up.ibo);
    }
    Apply(mesh->GetFVF());
    gl_->glBindVertexArray(up.vao);
    // The VAO keeps the attribute layout and the element buffer, so both are set only when data is
    // uploaded, and later draws just bind the VAO.
    if (up.version != mesh->Version()) {
        gl_->glBindBuffer(GL_ARRAY_BUFFER, up.vbo);
        gl_->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->GetNumVertices()) * mesh->GetNumBytesPerVertex(),
                          mesh->VertexData(), GL_STATIC_DRAW);
        gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, up.ibo);
        // Three indices per face, 2 bytes each unless the mesh is 32-bit: 100 faces give 600
        // bytes.
        gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->GetNumFaces()) * 3 * (wide ? 4 : 2),
                          mesh->IndexData(), GL_STATIC_DRAW);
        SetupAttributes(mesh->GetFVF());
        up.version = mesh->Version();
    }
    // FaceStart 10 with 16-bit indices starts at byte 60 of the element buffer.
    const uintptr_t offset = uintptr_t(range->FaceStart) * 3 * (wide ? 4 : 2);
    gl_->glDrawElements(GL_TRIANGLES, GLsizei(range->FaceCount * 3),
                        wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(offset));
    gl_->glBindVertexArray(0);
    ++drawCalls_;
    return S_OK;
}

// An image paint device takes the image route. Otherwise a QPainter draws straight into the target
// after the device's GL states are cleared.
HRESULT GLDevice::PaintOverlay(void (*paint)(QPainter*, void*), void* context) {
    if (!inScene_ || !paint) return D3DERR_INVALIDCALL;
    QPaintDevice* pd = target_->PaintDevice();
    if (!pd) return E_FAIL;
    if (pd->devType() == QInternal::Image) return PaintThroughImage(static_cast<QImage*>(pd), paint, context);
    // Hand the painter a plain context: our sampler objects would override
    // its glyph textures' filtering, and our culling and depth test its quads.
    gl_->glBindVertexArray(0);
    gl_->glUseProgram(0);
    for (DWORD s = 0; s < kStages; ++s) {
        gl_->glBindSampler(s, 0);
        gl_->glActiveTexture(GL_TEXTURE0 + s);
        gl_->glBindTexture(GL_TEXTURE_2D, 0);
    }
    gl_->glActiveTexture(GL_TEXTURE0);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDepthMask(GL_FALSE);
    {
        QPainter p(pd);
        // An inactive painter returns E_FAIL with the GL states already cleared, which the next
        // draw's Apply replaces anyway.
        if (!p.isActive()) return E_FAIL;
        paint(&p, context);
    }
    // The painter leaves its own states; every draw applies ours in full.
    return S_OK;
}

// Text painted into an image (top row first) and laid over the whole target:
// a quad made from the vertex number, blended by the image's alpha.
const char* const kOverlayVertexShader = R"(#version 330 core
out vec2 vTex;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vTex = vec2(p.x, 1.0 - p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Draws the painted image as it is; the blend set in PaintThroughImage lays it over the picture.
const char* const kOverlayFragmentShader = R"(#version 330 core
in vec2 vTex;
out vec4 fragColor;
uniform sampler2D uImage;
void main() { fragColor = texture(uImage, vTex); }
)";

// The overlay program is built on first use. If the build fails, overlayProgram_ stays 0 and the
// next call tries again. The vertex shader turns vertex numbers 0–3 into the corners (0,0), (1,0),
// (0,1), (1,1) of a strip covering the viewport, flipping v so that the image's top row lands at
// the top.
HRESULT GLDevice::PaintThroughImage(QImage* image, void (*paint)(QPainter*, void*), void* context) {
    if (!overlayProgram_) {
        std::string log;
        const GLuint vs = Compile(gl_, GL_VERTEX_SHADER, kOverlayVertexShader, &log);
        const GLuint fs = Compile(gl_, GL_FRAGMENT_SHADER, kOverlayFragmentShader, &log);
        if (vs && fs) {
            overlayProgram_ = gl_->glCreateProgram();
            gl_->glAttachShader(overlayProgram_, vs);
            gl_->glAttachShader(overlayProgram_, fs);
            gl_->glLinkProgram(overlayProgram_);
        }
        if (vs) gl_->glDeleteShader(vs);
        if (fs) gl_->glDeleteShader(fs);
        GLint ok = 0;
        if (overlayProgram_) gl_->glGetProgramiv(overlayProgram_, GL_LINK_STATUS, &ok);
        if (!ok) {
            qWarning("3-D device: text overlay program does not build: %s", log.c_str());
            if (overlayProgram_) gl_->glDeleteProgram(overlayProgram_);
            overlayProgram_ = 0;
            return E_FAIL;
        }
        gl_->glGenTextures(1, &overlayTexture_);
    }
    // Clearing to transparent keeps the last frame's text from showing through.
    image->fill(Qt::transparent);
    {
        QPainter p(image);
        if (!p.isActive()) return E_FAIL;
        // Text is placed in logical pixels, as on the view.
        p.scale(target_->PixelRatio(), target_->PixelRatioY());
        paint(&p, context);
    }
    // Straight alpha, as the blend below takes it.
    const QImage img = image->convertToFormat(QImage::Format_RGBA8888);
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, target_->Framebuffer());
    // The viewport is the image's size from the lower-left corner, so the quad covers the target
    // when the image matches the framebuffer.
    gl_->glViewport(0, 0, img.width(), img.height());
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glDisable(GL_CULL_FACE);
    gl_->glDisable(GL_DEPTH_TEST);
    gl_->glDepthMask(GL_FALSE);
    gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_->glEnable(GL_BLEND);
    gl_->glBlendEquation(GL_FUNC_ADD);
    // Colour is blended by the text's alpha, while destination alpha stays as it was.
    gl_->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    gl_->glActiveTexture(GL_TEXTURE0);
    // Sampler 0 is unbound so the texture's own nearest filtering applies, one image texel per
    // framebuffer pixel.
    gl_->glBindSampler(0, 0);
    gl_->glBindTexture(GL_TEXTURE_2D, overlayTexture_);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(img.bytesPerLine() / 4));
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width(), img.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      img.constBits());
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl_->glUseProgram(overlayProgram_);
    // The quad takes no vertex data, but the core profile needs a VAO bound to draw.
    gl_->glBindVertexArray(streamVao_);
    gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl_->glBindVertexArray(0);
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
    ++drawCalls_;
    // Every draw applies the device's states in full.
    return S_OK;
}

// Has no reference count: Release deletes it and clears lpD3D if that points here.
class GLDirect3D final : public IDirect3D9 {
public:
    DWORD Release() override {
        if (lpD3D == this) lpD3D = nullptr;
        delete this;
        return 0;
    }
    // All zeros, in X8R8G8B8, when there is no primary screen.
    HRESULT GetAdapterDisplayMode(unsigned adapter, D3DDISPLAYMODE* mode) override {
        if (adapter != 0 || !mode) return D3DERR_INVALIDCALL;
        const QScreen* s = QGuiApplication::primaryScreen();
        mode->Width = s ? DWORD(s->size().width()) : 0;
        mode->Height = s ? DWORD(s->size().height()) : 0;
        mode->RefreshRate = s ? DWORD(s->refreshRate()) : 0;
        mode->Format = D3DFMT_X8R8G8B8;
        return S_OK;
    }
    // A Qt context is checked before it is made current; a native one only afterwards, through GL
    // itself. Versions are compared as major·10 + minor: 3.2 gives 32 and fails, 4.1 gives 41 and
    // passes.
    HRESULT CreateDevice(DeviceTarget* target, D3DPRESENT_PARAMETERS*, IDirect3DDevice9** out) override {
        if (!out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        if (!target) return E_FAIL;
        if (QOpenGLContext* ctx = target->Context()) {
            if (!ctx->isValid() || ctx->isOpenGLES() || ctx->format().version() < qMakePair(3, 3))
                return E_FAIL;
        }
        if (!target->MakeCurrent()) return E_FAIL;
        GLFunctions gl;
        if (!gl.Resolve(target)) return E_FAIL;
        if (!target->Context()) {
            // A native context says its version only once it is current.
            GLint major = 0, minor = 0;
            gl.glGetIntegerv(GL_MAJOR_VERSION, &major);
            gl.glGetIntegerv(GL_MINOR_VERSION, &minor);
            if (major * 10 + minor < 33) return E_FAIL;
        }
        // The device keeps its own copy of the resolved function pointers.
        auto* d = new GLDevice(target, gl);
        // Release frees whatever Init made before it failed.
        if (!d->Init()) {
            d->Release();
            return E_FAIL;
        }
        // Mesh drawing reaches the device from now on.
        SetDeviceHook(d->MeshHook());
        *out = d;
        return S_OK;
    }
};

}  // namespace

// A target without a Qt context is never reported current by this default.
bool DeviceTarget::IsCurrent() { return Context() && QOpenGLContext::currentContext() == Context(); }

// Null for a target without a Qt context, which makes Resolve, and so CreateDevice, fail.
void (*DeviceTarget::ProcAddress(const char* name))() {
    return Context() ? Context()->getProcAddress(name) : nullptr;
}

// Null when the version does not match or when no QGuiApplication exists.
IDirect3D9* Direct3DCreate9(unsigned sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION || !qGuiApp) return nullptr;
    return new GLDirect3D;
}
