// Rendering the dance to a video (see video.h).
#include "video.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "camera/body_centre.h"
#include "camera/smooth_follow.h"
#include "encoder.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3d_hooks.h"
#include "platform/d3d/d3dx_font.h"
#include "platform/d3d/egl_target.h"
#include "platform/d3d/offscreen_target.h"
#include "playback/anime.h"
#include "playback/locked_playback.h"
#include "playback/segment_steps.h"
#include "render/frame.h"
#include "render/outline.h"
#include "render/toon.h"

// ---------------------------------------------------------------------------
// Options and frame count

bool VideoFormatFor(const QString& output, VideoFormat* format, QString* why) {
    const QFileInfo fi(output);
    // A trailing slash or an existing folder means a PNG sequence. A path like "frames/" whose
    // folder does not exist is refused rather than created.
    if (output.endsWith(QLatin1Char('/')) || fi.isDir()) {
        if (!fi.isDir()) {
            *why = QCoreApplication::translate("Video", "%1: フォルダがありません。").arg(output);
            return false;
        }
        *format = VideoFormat::PngSequence;
        return true;
    }
    // The extension is compared in lower case, so "Dance.MP4" is read as MP4.
    const QString ext = fi.suffix().toLower();
    if (ext == QLatin1String("mp4"))
        *format = VideoFormat::Mp4;
    else if (ext == QLatin1String("webm"))
        *format = VideoFormat::WebM;
    else if (ext == QLatin1String("gif"))
        *format = VideoFormat::Gif;
    else {
        *why = QCoreApplication::translate(
                   "Video", "%1: 書き出せる形式は .mp4、.webm、.gif と PNG の連番 (フォルダ/) です。")
                   .arg(output);
        return false;
    }
    // Only the parent folder must exist; the output file itself may be new.
    if (!fi.absoluteDir().exists()) {
        *why = QCoreApplication::translate("Video", "%1: フォルダがありません。").arg(fi.absolutePath());
        return false;
    }
    return true;
}

// The checks run in order, and the first one that fails sets *why. The song is checked last.
bool CheckVideoOptions(const VideoOptions& o, VideoFormat format, QString* why) {
    if (o.from < 0 || o.from >= kSlotCount || o.to < 0 || o.to >= kSlotCount) {
        *why = QCoreApplication::translate("Video", "保存番号は 0 から %1 までです。").arg(kSlotCount - 1);
        return false;
    }
    if (o.from == o.to) {
        *why = QCoreApplication::translate("Video", "範囲が空です: 開始番号と終了番号が同じ %1 番です。")
                   .arg(o.from);
        return false;
    }
    // Only forward ranges are accepted: `to` must be greater than `from`.
    if (o.from > o.to) {
        *why = QCoreApplication::translate("Video", "終了番号を開始番号より大きい数字で設定してください。");
        return false;
    }
    if (o.width < kVideoMinWidth || o.height < kVideoMinHeight || o.width > kVideoMaxWidth ||
        o.height > kVideoMaxHeight) {
        *why = QCoreApplication::translate("Video", "大きさは %1×%2 から %3×%4 までです。")
                   .arg(kVideoMinWidth)
                   .arg(kVideoMinHeight)
                   .arg(kVideoMaxWidth)
                   .arg(kVideoMaxHeight);
        return false;
    }
    // H.264 in yuv420p halves the colour planes: odd sizes do not encode.
    if (format == VideoFormat::Mp4 && (o.width % 2 || o.height % 2)) {
        *why = QCoreApplication::translate("Video", "MP4 の幅と高さは偶数にしてください。");
        return false;
    }
    // The speed is in hundredths (CommonSpeed divides by 100), so 1..25 means 0.01..0.25. Per-slot
    // speeds come from the data instead, and CountVideoFrames judges those.
    if (!o.perSlot && (o.speed < 1 || o.speed > 25)) {
        *why = QCoreApplication::translate("Video", "速度は 1 から 25 までです。");
        return false;
    }
    if (o.loops < 1 || o.loops > 1000) {
        *why = QCoreApplication::translate("Video", "繰り返しは 1 から 1000 回までです。");
        return false;
    }
    if (o.shade < 1 || o.shade > kRampCount) {
        *why = QCoreApplication::translate("Video", "影の濃さは 1 から %1 までです。").arg(kRampCount);
        return false;
    }
    if (o.red < 0 || o.red > 255 || o.green < 0 || o.green > 255 || o.blue < 0 || o.blue > 255) {
        *why = QCoreApplication::translate("Video", "背景色は 0 から 255 までの 3 つの数です。");
        return false;
    }
    return CheckVideoSong(o.song, format, why);
}

// Callers read a result of 0 as a segment that never ends.
int64_t SegmentSteps(float speed, int64_t limit) {
    // The same float sums as playback; an infinite speed counts as never ending.
    return std::isfinite(speed) ? PlaybackSegmentSteps(speed, limit) : 0;
}

namespace {

float CommonSpeed(const VideoOptions& o) { return float(o.speed) / 100.0f; }

// Speed of the segment that ends at slot `n`.
float SpeedTo(const _MOTIONDATA& data, const VideoOptions& o, int n) {
    // data.Speed[n] is used for the segment that arrives at slot n.
    return o.perSlot ? data.Speed[n] : CommonSpeed(o);
}

}  // namespace

int64_t CountVideoFrames(const _MOTIONDATA& data, const VideoOptions& o, QString* why) {
    // The range is checked again here, so this works even without CheckVideoOptions.
    if (o.from < 0 || o.to >= kSlotCount || o.from >= o.to || o.loops < 1) {
        *why = QCoreApplication::translate("Video", "再生する範囲がありません。");
        return 0;
    }
    int64_t pass = 0;
    // Sums the steps of the segments from+1 through to. Each is capped at kVideoMaxFrames, and the
    // loop stops once the sum passes the cap; the test below then refuses it.
    for (int n = o.from + 1; n <= o.to; ++n) {
        const int64_t s = SegmentSteps(SpeedTo(data, o, n), kVideoMaxFrames);
        if (s == 0) {
            *why =
                QCoreApplication::translate("Video", "%1 番から %2 番への速度 (%3) では再生が終わりません。")
                    .arg(n - 1)
                    .arg(n)
                    .arg(double(SpeedTo(data, o, n)));
            return 0;
        }
        pass += s;
        if (pass > kVideoMaxFrames) break;
    }
    int64_t back = 0;
    if (o.loops > 1) {
        // The way back from `to` to `from` plays at the speed of the segment into `from`. It is
        // only counted when there is a second pass.
        back = SegmentSteps(SpeedTo(data, o, o.from), kVideoMaxFrames);
        if (back == 0) {
            *why = QCoreApplication::translate("Video", "%1 番へ戻る速度 (%2) では再生が終わりません。")
                       .arg(o.from)
                       .arg(double(SpeedTo(data, o, o.from)));
            return 0;
        }
    }
    // The 1 is the opening frame on from's pose. Example: segments of 30 and 20 steps, a way back
    // of 25 and 3 loops give 1 + 50 * 3 + 25 * 2 = 201 frames.
    const int64_t total = 1 + pass * o.loops + back * (o.loops - 1);
    // pass is tested on its own because the loop above may have stopped early with a partial sum.
    if (pass > kVideoMaxFrames || total > kVideoMaxFrames) {
        *why = QCoreApplication::translate("Video", "フレームが多すぎます (%1 まで)。").arg(kVideoMaxFrames);
        return 0;
    }
    return total;
}

int64_t StepsToSlot(const _MOTIONDATA& data, const VideoOptions& o, int slot) {
    int64_t steps = 0;
    // Sums segments 1..slot, so slot 0 gives 0 steps. A segment that never ends adds 0 here.
    for (int n = 1; n <= slot && n < kSlotCount; ++n) {
        const int64_t s = SegmentSteps(SpeedTo(data, o, n), kVideoMaxFrames);
        steps += s;
    }
    return steps;
}

// first is the playback time of from's pose. With loops, piece is one pass plus its way back: 50 +
// 25 = 75 steps in the example above. Three pieces (225) are more than the 201 frames, and the
// sound is cut at total.
SoundtrackPlan PlanVideoSoundtrack(const _MOTIONDATA& data, const VideoOptions& o, int64_t frames) {
    const int64_t first = StepsToSlot(data, o, o.from);
    int64_t piece = frames;
    // Each further pass sounds as the first: the pass and the way back repeat.
    if (o.loops > 1)
        piece = StepsToSlot(data, o, o.to) - first + SegmentSteps(SpeedTo(data, o, o.from), kVideoMaxFrames);
    return PlanSoundtrack(o.song, first, frames, piece);
}

// ---------------------------------------------------------------------------
// What the export changes, kept and put back

namespace {

// The per-part matrices, vectors and quaternions that export playback overwrites, kept so the
// editor's pose comes back unchanged.
struct PartState {
    MOTIONOBJ* part;
    D3DXMATRIX mWorld, mRot, mAnimStart, mAnimEnd;
    D3DXVECTOR3 vOffset, vWorldPos, vAnimStart, vAnimEnd, vAnimNow;
    D3DXQUATERNION qStart, qEnd, qNow;
};

// Save must run before the export changes anything. Restore writes every kept value back and
// clears data_, so a second Restore does nothing.
class SavedState {
public:
    bool Save(_MOTIONDATA* data) {
        data_ = data;
        play_ = {data->PlayNo, data->StartReq, data->Playing,   data->StartNo,
                 data->EndNo,  data->Loop,     data->AnimeFrame};
        try {
            // Reserving for the whole walk up front puts the allocation inside the try, where
            // bad_alloc becomes a false return.
            parts_.reserve(size_t(CountParts(data->pTop)));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (MOTIONOBJ* p = data->pTop; p; p = NextInWalk(p, data->pTop))
            parts_.push_back({p, p->mWorld, p->mRot, p->mAnimStart, p->mAnimEnd, p->vOffset, p->vWorldPos,
                              p->vAnimStart, p->vAnimEnd, p->vAnimNow, p->qStart, p->qEnd, p->qNow});
        Btflg_ = Btflg, AnimeFramePlus_ = AnimeFramePlus, pGet_ = pGet;
        Lineflg_ = Lineflg, Markflg_ = Markflg, STRflg_ = STRflg, TOONflg_ = TOONflg, cflg_ = cflg;
        // The ghosts of the editor's view are not part of the dance.
        Onionflg_ = Onionflg;
        Onionflg = 0;
        Red_ = Red, Green_ = Green, Blue_ = Blue;
        // Frames are drawn at the view's start size, whatever the window's now.
        ViewWidth_ = ViewWidth, ViewHeight_ = ViewHeight;
        ViewWidth = kViewWidth, ViewHeight = kViewHeight;
        mCamera_ = mCamera, CameraPos_ = CameraPos, mSiten_ = mSiten, mView_ = mView, mProj_ = mProj;
        Light_ = Light, ToonLight_ = ToonLight;
        Shadowflg_ = Shadowflg, LineSize_ = LineSize, Sizeflg_ = Sizeflg;
        pTex_ = pTex;
        // The extra reference keeps the editor's texture alive while the export may replace pTex;
        // Restore gives it back.
        if (pTex_) pTex_->AddRef();
        poll_ = FramePoll;
        // The mouse stays out of the export, as the picture stays out of the mouse.
        FramePoll = nullptr;
        return true;
    }

    void Restore() {
        // Without a successful Save, or on a second call, there is nothing to put back.
        if (!data_) return;
        for (const PartState& s : parts_) {
            MOTIONOBJ* p = s.part;
            p->mWorld = s.mWorld, p->mRot = s.mRot, p->mAnimStart = s.mAnimStart, p->mAnimEnd = s.mAnimEnd;
            p->vOffset = s.vOffset, p->vWorldPos = s.vWorldPos, p->vAnimStart = s.vAnimStart;
            p->vAnimEnd = s.vAnimEnd, p->vAnimNow = s.vAnimNow;
            p->qStart = s.qStart, p->qEnd = s.qEnd, p->qNow = s.qNow;
        }
        data_->PlayNo = play_.PlayNo, data_->StartReq = play_.StartReq, data_->Playing = play_.Playing;
        data_->StartNo = play_.StartNo, data_->EndNo = play_.EndNo, data_->Loop = play_.Loop;
        data_->AnimeFrame = play_.AnimeFrame;
        Btflg = Btflg_, AnimeFramePlus = AnimeFramePlus_, pGet = pGet_;
        Lineflg = Lineflg_, Markflg = Markflg_, STRflg = STRflg_, TOONflg = TOONflg_, cflg = cflg_;
        Onionflg = Onionflg_;
        Red = Red_, Green = Green_, Blue = Blue_;
        ViewWidth = ViewWidth_, ViewHeight = ViewHeight_;
        mCamera = mCamera_, CameraPos = CameraPos_, mSiten = mSiten_, mView = mView_, mProj = mProj_;
        Light = Light_, ToonLight = ToonLight_;
        Shadowflg = Shadowflg_;
        // Hulls built at another width are rebuilt at the editor's own in its next frame.
        if (LineSize != LineSize_)
            Sizeflg = 1;
        else
            Sizeflg = Sizeflg_;
        LineSize = LineSize_;
        // If the export replaced the texture, the replacement is released and the saved one
        // returns, keeping Save's reference as its own. If nothing changed, that extra reference
        // is released.
        if (pTex != pTex_) {
            if (pTex) pTex->Release();
            pTex = pTex_;
        } else if (pTex_) {
            pTex_->Release();
        }
        FramePoll = poll_;
        data_ = nullptr;
    }

private:
    struct {
        int32_t PlayNo, StartReq, Playing, StartNo, EndNo;
        uint8_t Loop;
        float AnimeFrame;
    } play_{};
    _MOTIONDATA* data_ = nullptr;
    std::vector<PartState> parts_;
    int32_t Btflg_ = 0;
    float AnimeFramePlus_ = 0;
    MOTIONOBJ* pGet_ = nullptr;
    int ViewWidth_ = kViewWidth, ViewHeight_ = kViewHeight;
    int32_t Onionflg_ = 0;
    int32_t Lineflg_ = 0, Markflg_ = 0, STRflg_ = 0, TOONflg_ = 0, cflg_ = 0, Red_ = 0, Green_ = 0, Blue_ = 0;
    D3DXMATRIX mCamera_, mSiten_, mView_, mProj_;
    D3DXVECTOR3 CameraPos_, ToonLight_;
    D3DLIGHT9 Light_{};
    float LineSize_ = 0;
    int32_t Shadowflg_ = 0, Sizeflg_ = 0;
    IDirect3DTexture9* pTex_ = nullptr;
    int32_t (*poll_)() = nullptr;
};

// A thread has one current context across Qt's and EGL's: the view's must go
// before the export's is made current (the view makes its own current again
// before it paints).
void ReleaseQtContext() {
    if (QOpenGLContext* c = QOpenGLContext::currentContext()) c->doneCurrent();
}

// Every part at the pose of slot n.
void PoseOfSlot(_MOTIONDATA* data, int n) {
    // Copies slot n's rotation and offset into the live fields of every part, in the same walk
    // order that SavedState uses.
    for (MOTIONOBJ* p = data->pTop; p; p = NextInWalk(p, data->pTop)) {
        p->mRot = p->mSlotRot[n];
        p->vOffset = p->vSlotOffset[n];
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The renderer

struct VideoRenderer::Impl {
    // After a successful Open exactly one of egl and offscreen is set, and target points at that
    // one.
    std::unique_ptr<EglTarget> egl;
    std::unique_ptr<OffscreenTarget> offscreen;
    DeviceTarget* target = nullptr;
    IDirect3D9* d3d = nullptr;  // ours, when the program had none
    IDirect3DDevice9* device = nullptr;
    ID3DXFont* font = nullptr;
    // What was in place before.
    IDirect3DDevice9* oldDevice = nullptr;
    ID3DXFont* oldFont = nullptr;
    DeviceHook* oldHook = nullptr;
    int width = 0, height = 0;

    // Reads from whichever target Open kept.
    bool Read(unsigned char* rgba) { return egl ? egl->ReadPixels(rgba) : offscreen->ReadPixels(rgba); }
};

VideoRenderer::VideoRenderer() = default;

// The font is released before the device it was made on, and the Direct3D object after the device;
// the render targets go last.
VideoRenderer::~VideoRenderer() {
    if (!impl_) return;
    Impl& m = *impl_;
    if (m.font) m.font->Release();
    lpFont = m.oldFont;
    if (m.device) m.device->Release();
    lpD3DDevice = m.oldDevice;
    SetDeviceHook(m.oldHook);
    if (m.d3d) m.d3d->Release();
    m.egl.reset();
    m.offscreen.reset();
}

bool VideoRenderer::Open(int width, int height, QString* why) {
    impl_.reset(new (std::nothrow) Impl);
    if (!impl_) {
        *why = QCoreApplication::translate("Video", "メモリが足りません。");
        return false;
    }
    Impl& m = *impl_;
    m.width = width, m.height = height;
    // The old globals are recorded before anything is replaced, so the destructor restores them
    // even when Open fails partway through.
    m.oldDevice = lpD3DDevice, m.oldFont = lpFont, m.oldHook = CurrentDeviceHook();
    ReleaseQtContext();

    // EGL without a surface works with and without a display; the platform's
    // own offscreen context is the way where EGL is missing.
    m.egl = std::make_unique<EglTarget>(width, height, kViewWidth, kViewHeight);
    if (m.egl->ok()) {
        m.target = m.egl.get();
    } else {
        const QString eglWhy = m.egl->error();
        m.egl.reset();
        const QString platform = QGuiApplication::platformName();
        // No fallback is tried on the "offscreen" and "minimal" platforms; there, EGL's error is
        // the reason reported.
        if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
            m.offscreen = std::make_unique<OffscreenTarget>(width, height, kViewWidth, kViewHeight);
        if (!m.offscreen || !m.offscreen->ok()) {
            *why = eglWhy;
            return false;
        }
        m.target = m.offscreen.get();
    }
    IDirect3D9* d3d = lpD3D;
    // A Direct3D object is created only when the program has none, and only that one is released
    // later.
    if (!d3d) d3d = m.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // A copy of the program's present parameters, so the global d3dpp is not passed to
    // CreateDevice.
    D3DPRESENT_PARAMETERS pp = d3dpp;
    if (!d3d || FAILED(d3d->CreateDevice(m.target, &pp, &m.device))) {
        *why = QCoreApplication::translate("Video", "OpenGL 3.3 の描画装置を作れません。");
        return false;
    }
    // InitFrameStates would reset the light. It is put back only when an editor device exists to
    // match.
    const D3DLIGHT9 light = Light;  // the editor's, which start-up's states would reset
    InitFrameStates(m.device);
    if (m.oldDevice) {
        Light = light;
        m.device->SetLight(0, &Light);
    }
    // States the editor's device has taken on (a cull mode left by toon mode)
    // carry over, so the video shows what the view shows.
    if (m.oldDevice) {
        DWORD v;
        // Copies every render state, and the texture-stage and sampler states of stages 0 and 1. A
        // Get that fails leaves the export's default for that state.
        for (DWORD s = 0; s < D3DRS_COUNT_; ++s)
            if (SUCCEEDED(m.oldDevice->GetRenderState(D3DRENDERSTATETYPE(s), &v)))
                m.device->SetRenderState(D3DRENDERSTATETYPE(s), v);
        for (DWORD stage = 0; stage < 2; ++stage) {
            for (DWORD t = 0; t < D3DTSS_COUNT_; ++t)
                if (SUCCEEDED(m.oldDevice->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(t), &v)))
                    m.device->SetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(t), v);
            for (DWORD t = 0; t < D3DSAMP_COUNT_; ++t)
                if (SUCCEEDED(m.oldDevice->GetSamplerState(stage, D3DSAMPLERSTATETYPE(t), &v)))
                    m.device->SetSamplerState(stage, D3DSAMPLERSTATETYPE(t), v);
        }
    }
    D3DXCreateFontA(m.device, 16, 0, 1000, 0, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_DONTCARE, nullptr, &m.font);
    // The globals point at the export device only once Open has succeeded.
    lpD3DDevice = m.device;
    lpFont = m.font;
    return true;
}

const char* VideoRenderer::RendererName() const {
    return impl_ && impl_->device ? impl_->device->RendererName() : "";
}

bool VideoRenderer::ReadFrame(unsigned char* rgba) { return impl_ && impl_->device && impl_->Read(rgba); }

bool VideoRenderer::Render(_MOTIONDATA* data, const VideoOptions& o, VideoFormat format,
                           const QString& output, const VideoProgress& progress, QString* why) {
    cancelled_ = false;
    why->clear();
    // Without an opened device or any parts there is nothing to draw.
    if (!impl_ || !impl_->device || !data->pTop) {
        *why = QCoreApplication::translate("Video", "描画装置がありません。");
        return false;
    }
    if (!CheckVideoOptions(o, format, why)) return false;
    // The targets were sized in Open, so the options must ask for that same size.
    if (o.width != impl_->width || o.height != impl_->height) {
        *why = QCoreApplication::translate("Video", "描画先の大きさが違います。");
        return false;
    }
    const int64_t total = CountVideoFrames(*data, o, why);
    if (total == 0) return false;

    // The song's piece is cut before any frame is drawn: a song that is not
    // sound is refused with nothing written.
    Soundtrack sound;
    SinkSound sinkSound;
    if (!o.song.path.isEmpty()) {
        bool stopped = false;
        // During decoding, progress reports 0 frames done, so the user can cancel before any frame
        // exists. Without a progress callback, decoding runs to the end.
        const auto keepGoing = [&] { return !progress || progress(0, total); };
        if (!sound.Make(o.song.path, PlanVideoSoundtrack(*data, o, total), output, keepGoing, why,
                        &stopped)) {
            // Tells a cancel apart from a song that cannot be read.
            cancelled_ = stopped;
            return false;
        }
        // sound stays in scope until after Finish, so its temporary file exists while the encoder
        // reads it and is removed on every return.
        sinkSound = sound.ForSink();
    }

    SavedState saved;
    // Save runs before any global is changed, so every return after this point restores the
    // editor.
    if (!saved.Save(data)) {
        *why = QCoreApplication::translate("Video", "メモリが足りません。");
        return false;
    }
    std::unique_ptr<FrameSink> sink =
        OpenFrameSink(format, output, o.width, o.height, why, o.song.path.isEmpty() ? nullptr : &sinkSound);
    if (!sink) {
        // Save has already turned off the onion view and FramePoll, so those must be put back even
        // on this early return.
        saved.Restore();
        return false;
    }

    ReleaseQtContext();
    lpD3DDevice = impl_->device;
    lpFont = impl_->font;
    // Markers need the grid lines on as well.
    Lineflg = o.grid || o.markers ? 1 : 0;
    Markflg = o.markers ? 1 : 0;
    STRflg = o.text ? 1 : 0;
    TOONflg = o.toon ? 1 : 0;
    cflg = o.fixedCamera ? 1 : 0;
    Red = o.red, Green = o.green, Blue = o.blue;
    if (o.toon) Shadowflg = o.shade;
    // The hulls are rebuilt only when the outline width actually changes.
    if (o.outline != LineSize) {
        LineSize = o.outline;
        Sizeflg = 1;
    }
    // Btflg is 3 with per-slot speeds and 2 otherwise; AnimeFramePlus carries the common speed in
    // either case.
    Btflg = o.perSlot ? 3 : 2;
    AnimeFramePlus = CommonSpeed(o);
    // Playback as the panels start it, with the camera on the whole figure.
    pGet = data->pTop;
    data->StartNo = o.from;
    data->EndNo = o.to;
    data->Loop = 1;
    data->StartReq = 0;
    // Begin where the move onto the first slot has just ended: on its pose,
    // heading for the next slot.
    PoseOfSlot(data, o.from);
    data->Playing = 1;
    data->PlayNo = o.from + 1;
    data->AnimeFrame = 0.0f;
    AnimeLoop(data, data->pTop, data->pTop);

    // The frames' own camera: the track's shot at the frame's time, or the
    // orbit around the smooth follow; none leaves DrawFrame's.
    const bool onTrack = !o.track.Empty();
    // With a track, whether the follow camera is used depends on the track; without one, the
    // option decides.
    const bool following = onTrack ? UsesSmoothFollow(o.track) : o.smoothFollow;
    SmoothFollow follow;
    const int64_t firstStep = StepsToSlot(*data, o, o.from);
    // The same first step and piece length as PlanVideoSoundtrack, so the camera track repeats in
    // step with the sound. pieceSteps is 0 for a single pass.
    const int64_t pieceSteps = o.loops > 1 ? StepsToSlot(*data, o, o.to) - firstStep +
                                                 SegmentSteps(SpeedTo(*data, o, o.from), kVideoMaxFrames)
                                           : 0;
    bool ok = true;
    int64_t done = 0;
    // keep = false draws without storing a frame and steps the follow camera by zero time. keep =
    // true also reads the pixels into a sink buffer, pushes it and counts it. It returns false on
    // a sink or read failure, or on a cancel.
    auto draw = [&](bool keep) {
        Trans(data->pTop, data->pTop);
        Gousei(data->pTop, data->pTop);
        CameraShot shot;
        if (onTrack || following) {
            CameraAnchors at;
            at.centre = at.smooth = BodyCentre(data->pTop);
            if (following) at.smooth = follow.Step(at.centre, keep ? kStepSeconds : 0.0);
            if (onTrack) {
                // Example: firstStep = 40, pieceSteps = 75, done = 80 gives step 45, the same
                // track time as frame 5 of the first pass.
                const int64_t step = firstStep + (pieceSteps > 0 ? done % pieceSteps : done);
                shot = ShotAt(o.track, double(step) * kStepSeconds, at);
            } else {
                shot = OrbitShot(at.smooth, CameraX, CameraY, Mz);
            }
        }
        DrawFrame(data, onTrack || following ? &shot : nullptr);
        if (!keep) return true;
        std::vector<unsigned char> frame = sink->Take();
        // An empty buffer means the sink has already failed.
        if (frame.empty() || !impl_->Read(frame.data()) || !sink->Push(std::move(frame))) return false;
        ++done;
        // cancelled_ marks a stop by the user, so the failure branch below adds no error message.
        if (progress && !progress(done, total)) {
            cancelled_ = true;
            return false;
        }
        return true;
    };
    // A first frame lights the figure from the eye and aims the follow
    // camera, as the frames before it do in the editor.
    draw(false);
    // The kept frame here is the first of the `total` counted by CountVideoFrames.
    ok = draw(true);
    int passes = 0;
    // Each round advances playback one step with Anime and stores one frame, until `loops` passes
    // have ended.
    while (ok && passes < o.loops) {
        const int32_t before = data->PlayNo;
        Anime(data);
        // A pass has ended when playback was heading for the last slot and has moved on.
        if (before == data->EndNo && data->PlayNo != before) {
            // A pass ends exactly on the last slot's pose, and the way back
            // starts from there.
            PoseOfSlot(data, o.to);
            // The way back interpolates from the `to` pose just set, not from the mid-step pose
            // that Anime left.
            for (MOTIONOBJ* p = data->pTop; p; p = NextInWalk(p, data->pTop)) {
                p->mAnimStart = p->mRot;
                p->vAnimStart = p->vOffset;
            }
            ++passes;
            // The last frame as the view shows the pose once it rests there:
            // camera and light follow the pose drawn before.
            if (passes == o.loops) draw(false);
        }
        ok = draw(true);
    }
    // Playback and CountVideoFrames must agree frame for frame; for example, 200 frames drawn out
    // of 201 fails.
    if (ok && done != total) {
        *why =
            QCoreApplication::translate("Video", "フレーム数が合いません (%1 / %2)。").arg(done).arg(total);
        ok = false;
    }
    // The editor's state is restored before the sink is finished or aborted.
    saved.Restore();
    if (!ok) {
        // No message and no cancel means the sink or the pixel read failed. The sink's own reason
        // is asked for and used when it gives one; otherwise the read-error message is used. Abort
        // then removes the output.
        if (why->isEmpty() && !cancelled_) {
            QString sinkWhy;
            sink->Finish(&sinkWhy);
            *why = sinkWhy.isEmpty() ? QCoreApplication::translate("Video", "フレームを読み出せません。")
                                     : sinkWhy;
        }
        sink->Abort();
        return false;
    }
    return sink->Finish(why);
}

bool VideoRenderer::RenderStage(LoadedStage* stage, const VideoOptions& options, VideoFormat format,
                                const QString& output, const VideoProgress& progress, QString* why) {
    cancelled_ = false;
    why->clear();
    if (!impl_ || !impl_->device) {
        *why = QCoreApplication::translate("Video", "描画装置がありません。");
        return false;
    }
    // The range is each figure's own: only the rest of the options is checked.
    VideoOptions o = options;
    // from 0, to 1 and loops 1 always pass the range and repeat checks, so size, speed, shade,
    // colour and song are what get judged.
    o.from = 0, o.to = 1, o.loops = 1;
    if (!CheckVideoOptions(o, format, why)) return false;
    if (o.width != impl_->width || o.height != impl_->height) {
        *why = QCoreApplication::translate("Video", "描画先の大きさが違います。");
        return false;
    }
    if (stage->stage.dancers.empty()) {
        *why = QCoreApplication::translate("Video", "ステージに踊り手がいません。");
        return false;
    }
    const int64_t steps = StageSteps(*stage);
    // 0 steps is accepted only when every figure's range is empty; the video is then a single
    // frame.
    if (steps == 0 && std::any_of(stage->figures.begin(), stage->figures.end(),
                                  [](const auto& f) { return f->timing.from != f->timing.to; })) {
        *why = QCoreApplication::translate("Video", "速度が 0 の区間があるため、踊りが終わりません。");
        return false;
    }
    // One frame for each step, 0 through `steps`.
    const int64_t total = steps + 1;
    if (total > kVideoMaxFrames) {
        *why = QCoreApplication::translate("Video", "フレームが多すぎます (%1 まで)。").arg(kVideoMaxFrames);
        return false;
    }

    Soundtrack sound;
    SinkSound sinkSound;
    if (!o.song.path.isEmpty()) {
        bool stopped = false;
        const auto keepGoing = [&] { return !progress || progress(0, total); };
        // The first frame is at time 0 and nothing repeats, so only the song's offset places it
        // and the piece is the whole video.
        if (!sound.Make(o.song.path, PlanSoundtrack(o.song, 0, total, total), output, keepGoing, why,
                        &stopped)) {
            cancelled_ = stopped;
            return false;
        }
        sinkSound = sound.ForSink();
    }

    // Every figure's poses and the globals the frame reads, put back in the
    // reverse order afterwards.
    std::vector<SavedState> saved(stage->figures.size());
    // If Save fails for figure i, the figures saved before it are restored in reverse order.
    for (size_t i = 0; i < saved.size(); ++i)
        if (!saved[i].Save(&stage->figures[i]->data)) {
            while (i-- > 0) saved[i].Restore();
            *why = QCoreApplication::translate("Video", "メモリが足りません。");
            return false;
        }
    // Each Save also saved the globals, and later Saves saw them already changed (onion view off,
    // FramePoll cleared). Restoring in reverse writes the first Save's values, the editor's own,
    // last.
    auto restore = [&] {
        for (size_t i = saved.size(); i-- > 0;) saved[i].Restore();
    };
    std::unique_ptr<FrameSink> sink =
        OpenFrameSink(format, output, o.width, o.height, why, o.song.path.isEmpty() ? nullptr : &sinkSound);
    if (!sink) {
        restore();
        return false;
    }

    ReleaseQtContext();
    lpD3DDevice = impl_->device;
    lpFont = impl_->font;
    Lineflg = o.grid ? 1 : 0;
    Markflg = 0;
    STRflg = 0;
    TOONflg = o.toon ? 1 : 0;
    Red = o.red, Green = o.green, Blue = o.blue;
    if (o.toon) Shadowflg = o.shade;
    if (o.outline != LineSize) {
        LineSize = o.outline;
        Sizeflg = 1;
    }
    // A fixed camera uses a default StageView; otherwise FrameStage chooses the view.
    const StageView view = o.fixedCamera ? StageView{} : FrameStage(stage);

    struct Step {
        LoadedStage* stage;
        int64_t step;
    } at{stage, 0};
    // The callback gets the Step through the void pointer, poses each dancer at s.step, and calls
    // Parts on that dancer's figure right away.
    auto dancers = [](void* context) {
        Step& s = *static_cast<Step*>(context);
        for (size_t i = 0; i < s.stage->stage.dancers.size(); ++i) {
            PoseStageDancer(s.stage, i, s.step);
            MOTIONOBJ* root = s.stage->figures[s.stage->figureOf[i]]->data.pTop;
            Parts(root, root);
        }
    };
    // A first frame lights the stage from the eye, as the frames before it do in the editor.
    DrawStageFrame(view, dancers, &at);
    bool ok = true;
    int64_t done = 0;
    for (int64_t k = 0; ok && k < total; ++k) {
        at.step = k;
        DrawStageFrame(view, dancers, &at);
        std::vector<unsigned char> frame = sink->Take();
        if (frame.empty() || !impl_->Read(frame.data()) || !sink->Push(std::move(frame))) {
            ok = false;
            break;
        }
        ++done;
        // A cancel sets ok to false, which ends the loop at its next test.
        if (progress && !progress(done, total)) {
            cancelled_ = true;
            ok = false;
        }
    }
    restore();
    if (!ok) {
        // The same failure handling as Render: the sink's reason if it has one, otherwise the
        // read-error message, and Abort in every case.
        if (why->isEmpty() && !cancelled_) {
            QString sinkWhy;
            sink->Finish(&sinkWhy);
            *why = sinkWhy.isEmpty() ? QCoreApplication::translate("Video", "フレームを読み出せません。")
                                     : sinkWhy;
        }
        sink->Abort();
        return false;
    }
    return sink->Finish(why);
}
