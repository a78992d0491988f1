// The export's frames against the editor's: the same renderer drawing the
// same poses gives the same pixels, one frame per playback step.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "camera/body_centre.h"
#include "platform/d3d/d3d_hooks.h"
#include "platform/d3d/d3dx_font.h"
#include "qt_app_environment.h"
#include "video_fixture.h"

KAV_QT_TEST_APPLICATION(false);

namespace videotest {
namespace {

// What the editor's view shows resting on slot n's pose (a frame drawn twice,
// as the view always has a frame before), on a device of its own.
QImage EditorFrame(int n, const VideoOptions& o) {
    EglTarget target(o.width, o.height, kViewWidth, kViewHeight);
    if (!target.ok()) return {};
    IDirect3DDevice9* const videoDevice = lpD3DDevice;
    DeviceHook* const videoHook = CurrentDeviceHook();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3DDevice9* device = nullptr;
    QImage picture;
    if (d3d && SUCCEEDED(d3d->CreateDevice(&target, &d3dpp, &device))) {
        InitFrameStates(device);
        lpD3DDevice = device;
        const int32_t saveNo = No;
        No = n;
        DataLoad(Cha.pTop, Cha.pTop);
        No = saveNo;
        pGet = Cha.pTop;
        Lineflg = o.grid ? 1 : 0, Markflg = o.markers ? 1 : 0, STRflg = 0, TOONflg = o.toon ? 1 : 0;
        mSiten = D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (int i = 0; i < 2; ++i) {
            Trans(Cha.pTop, Cha.pTop);
            Gousei(Cha.pTop, Cha.pTop);
            DrawFrame(&Cha);
        }
        picture = target.Grab();
        device->Release();
    }
    if (d3d) d3d->Release();
    lpD3DDevice = videoDevice;
    SetDeviceHook(videoHook);
    return picture;
}

QImage Png(const QString& dir, int index) {
    return QImage(dir + QStringLiteral("/%1.png").arg(index, 6, 10, QLatin1Char('0')))
        .convertToFormat(QImage::Format_ARGB32);
}

int Files(const QString& dir) { return int(QDir(dir).entryList(QDir::Files | QDir::Hidden).size()); }

// Playback's own count: steps of Anime from slot `from` until it has passed `to`.
int64_t PlaybackSteps(const VideoOptions& o) {
    _MOTIONDATA d = Cha;
    Btflg = o.perSlot ? 3 : 2;
    AnimeFramePlus = float(o.speed) / 100.0f;
    d.StartNo = o.from, d.EndNo = o.to, d.Loop = 0, d.StartReq = 0, d.Playing = 1;
    d.PlayNo = o.from + 1, d.AnimeFrame = 0.0f;
    int64_t n = 0;
    while (d.Playing == 1 && n < 100000) {
        // Only the counters matter here: a walk over no parts.
        d.pTop = nullptr;
        Anime(&d);
        ++n;
    }
    Btflg = 0;
    return n;
}

TEST_F(VideoTest, PngSequenceStartsAndEndsOnTheEditorsFramesOfTheRangesSlots) {
    const VideoOptions o = Options();
    const QString out = Out(QStringLiteral("frames"));
    ASSERT_TRUE(QDir().mkpath(out));
    QString why;
    ASSERT_TRUE(renderer_->Render(&Cha, o, VideoFormat::PngSequence, out, nullptr, &why))
        << why.toStdString();

    const int64_t frames = 1 + PlaybackSteps(o);
    QString countWhy;
    EXPECT_EQ(CountVideoFrames(Cha, o, &countWhy), frames);
    ASSERT_EQ(Files(out), frames);

    const QImage first = Png(out, 0), last = Png(out, int(frames - 1)), middle = Png(out, int(frames / 4));
    ASSERT_EQ(first.size(), QSize(kW, kH));
    const QImage slot0 = EditorFrame(0, o), slot2 = EditorFrame(2, o);
    ASSERT_FALSE(slot0.isNull());
    EXPECT_TRUE(first == slot0) << "frame 0 differs from the editor's frame of slot 0";
    EXPECT_TRUE(last == slot2) << "the last frame differs from the editor's frame of slot 2";
    EXPECT_FALSE(middle == slot0);
    EXPECT_FALSE(middle == slot2);
    EXPECT_FALSE(slot0 == slot2);
}

TEST_F(VideoTest, FramesFollowSpeedsAndLoops) {
    struct Case {
        bool perSlot;
        int speed, loops;
    };
    const Case cases[] = {{true, 5, 1}, {false, 25, 1}, {false, 10, 1}, {false, 25, 3}};
    for (const Case& c : cases) {
        VideoOptions o = Options();
        o.perSlot = c.perSlot, o.speed = c.speed, o.loops = c.loops;
        const QString out = Out(QStringLiteral("s%1_%2_%3").arg(c.perSlot).arg(c.speed).arg(c.loops));
        ASSERT_TRUE(QDir().mkpath(out));
        QString why;
        ASSERT_TRUE(renderer_->Render(&Cha, o, VideoFormat::PngSequence, out, nullptr, &why))
            << why.toStdString();
        // Each further pass also returns from the last slot to the first.
        const int64_t pass = PlaybackSteps(o);
        const int64_t returning =
            c.perSlot ? SegmentSteps(Cha.Speed[o.from], 100000) : pass / (o.to - o.from);
        EXPECT_EQ(Files(out), 1 + pass * c.loops + returning * (c.loops - 1)) << c.speed << " " << c.loops;
        if (c.loops > 1) {
            // Every pass ends on the last slot's pose, so passes repeat exactly.
            EXPECT_TRUE(Png(out, int(pass)) == Png(out, int(pass + returning + pass)));
        }
    }
}

TEST_F(VideoTest, ToonFramesShowTheOutline) {
    VideoOptions o = Options();
    o.to = 1;
    auto dark = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                n += qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
            }
        return n;
    };
    int counts[2];
    for (int toon = 0; toon < 2; ++toon) {
        o.toon = toon == 1;
        const QString out = Out(QStringLiteral("toon%1").arg(toon));
        ASSERT_TRUE(QDir().mkpath(out));
        QString why;
        ASSERT_TRUE(renderer_->Render(&Cha, o, VideoFormat::PngSequence, out, nullptr, &why))
            << why.toStdString();
        counts[toon] = dark(Png(out, 0));
    }
    EXPECT_GT(counts[1], counts[0] + 100) << "no black rim around the figure";
}

TEST_F(VideoTest, StatusTextIsPaintedOverTheFramesWithoutADisplay) {
    VideoOptions o = Options();
    o.to = 1, o.width = 390, o.height = 320;
    renderer_ = std::make_unique<VideoRenderer>();
    QString why;
    ASSERT_TRUE(renderer_->Open(o.width, o.height, &why)) << why.toStdString();
    // White glyphs of the first block ("保存番号…", 16 px at (0, 24) in the
    // view's pixels, half that here), and none without the text.
    auto white = [](const QImage& img) {
        int n = 0;
        for (int y = 10; y < 22; ++y)
            for (int x = 0; x < 120; ++x) n += qGray(img.pixel(x, y)) > 200;
        return n;
    };
    int counts[2];
    for (int text = 0; text < 2; ++text) {
        o.text = text == 1;
        const QString out = Out(QStringLiteral("text%1").arg(text));
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(renderer_->Render(&Cha, o, VideoFormat::PngSequence, out, nullptr, &why))
            << why.toStdString();
        counts[text] = white(Png(out, 0));
    }
    EXPECT_EQ(counts[0], 0);
    EXPECT_GT(counts[1], 40);
}

TEST_F(VideoTest, ExportLeavesDocumentPlaybackAndViewAsTheyWere) {
    No = 1;
    DataLoad(Cha.pTop, Cha.pTop);
    Trans(Cha.pTop, Cha.pTop);
    Gousei(Cha.pTop, Cha.pTop);
    Cha.PlayNo = 7, Cha.Playing = 0, Cha.AnimeFrame = 0.25f;
    CameraY = 100.0f, Lineflg = 0, STRflg = 1, TOONflg = 0, Red = 10, LineSize = 0.02f;
    const D3DXMATRIX world = Cha.pTop->pChild->mWorld;
    IDirect3DDevice9* const device = lpD3DDevice;
    ID3DXFont* const font = lpFont;
    const D3DLIGHT9 light = Light;
    const D3DXMATRIX view = mView;

    VideoOptions o = Options();
    o.toon = true, o.outline = 0.09f;
    const QString out = Out(QStringLiteral("keep"));
    ASSERT_TRUE(QDir().mkpath(out));
    QString why;
    ASSERT_TRUE(renderer_->Render(&Cha, o, VideoFormat::PngSequence, out, nullptr, &why))
        << why.toStdString();

    EXPECT_EQ(Cha.PlayNo, 7);
    EXPECT_EQ(Cha.Playing, 0);
    EXPECT_EQ(Cha.AnimeFrame, 0.25f);
    EXPECT_EQ(CameraY, 100.0f);
    EXPECT_EQ(Lineflg, 0);
    EXPECT_EQ(STRflg, 1);
    EXPECT_EQ(TOONflg, 0);
    EXPECT_EQ(Red, 10);
    EXPECT_EQ(LineSize, 0.02f);
    EXPECT_EQ(Sizeflg, 1) << "hulls made at the video's width are not rebuilt";
    EXPECT_EQ(Btflg, 0);
    EXPECT_EQ(pGet, Cha.pTop);
    EXPECT_EQ(std::memcmp(&world, &Cha.pTop->pChild->mWorld, sizeof world), 0);
    EXPECT_EQ(lpD3DDevice, device);
    EXPECT_EQ(lpFont, font);
    EXPECT_EQ(std::memcmp(&light, &Light, sizeof light), 0);
    EXPECT_EQ(std::memcmp(&view, &mView, sizeof view), 0);
}

TEST_F(VideoTest, CancelledOrFailedExportLeavesNothing) {
    const VideoOptions o = Options();
    const QString out = Out(QStringLiteral("cancel"));
    ASSERT_TRUE(QDir().mkpath(out));
    QString why;
    int64_t seen = 0;
    EXPECT_FALSE(renderer_->Render(
        &Cha, o, VideoFormat::PngSequence, out, [&](int64_t done, int64_t) { return (seen = done) < 5; },
        &why));
    EXPECT_TRUE(renderer_->Cancelled());
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(Files(out), 0);

    // An encoder that dies after reading a little: its words, and no file.
    const QString bin = Out(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        std::ofstream f((bin + QStringLiteral("/ffmpeg")).toStdString());
        f << "#!/bin/sh\nhead -c 1000 >/dev/null\necho 'No space left on device' >&2\nexit 1\n";
    }
    QFile::setPermissions(bin + QStringLiteral("/ffmpeg"), QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ":/usr/bin:/bin");
    const QString mp4 = Out(QStringLiteral("video/out.mp4"));
    ASSERT_TRUE(QDir().mkpath(Out(QStringLiteral("video"))));
    const bool ok = renderer_->Render(&Cha, o, VideoFormat::Mp4, mp4, nullptr, &why);
    qputenv("PATH", path);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(why.contains(QStringLiteral("No space left on device"))) << why.toStdString();
    EXPECT_EQ(Files(Out(QStringLiteral("video"))), 0);
}

}  // namespace
}  // namespace videotest

namespace videotest {

// Through a camera track, the frame at a key's time is the picture of that
// key's look-at composed another way: keys with the fixed camera's eye,
// target and lens give its very frames, cuts included, and the frames of the
// other keys do not.
TEST_F(VideoTest, AFrameAtACameraKeyIsTheLookAtOfItsValues) {
    VideoOptions o = Options();
    o.markers = false;
    o.fixedCamera = true;
    const QString fixed = Out(QStringLiteral("fixed")), track = Out(QStringLiteral("track"));
    ASSERT_TRUE(QDir().mkpath(fixed) && QDir().mkpath(track));
    QString why;
    ASSERT_TRUE(renderer_->Render(&Cha, o, VideoFormat::PngSequence, fixed, nullptr, &why))
        << why.toStdString();

    // The fixed camera orbits the origin at Mz, turned by CameraX and CameraY.
    D3DXMATRIX turn;
    D3DXMatrixRotationYawPitchRoll(&turn, CameraY * 3.14159265f / 180, CameraX * 3.14159265f / 180, 0);
    const D3DXVECTOR3 back(0, 0, Mz);
    D3DXVECTOR3 eye;
    D3DXVec3TransformCoord(&eye, &back, &turn);
    auto key = [](int frame, D3DXVECTOR3 eye, D3DXVECTOR3 target, float fov, bool cut) {
        CameraKey k;
        k.time = frame * 0.017, k.eye = eye, k.target = target, k.fov = fov, k.cut = cut;
        return k;
    };
    const D3DXVECTOR3 origin(0, 0, 0);
    o.fixedCamera = false;
    o.track.keys = {key(0, eye, origin, 60, true), key(10, {3, 2, -6}, {0, 1, 0}, 30, true),
                    key(20, eye, origin, 60, false), key(30, {-4, 6, -8}, {0, 2, 0}, 45, true)};
    ASSERT_TRUE(renderer_->Render(&Cha, o, VideoFormat::PngSequence, track, nullptr, &why))
        << why.toStdString();
    ASSERT_GT(Files(track), 31);
    // The track's matrices are made another way (world up, not the turned
    // one): a few pixels on an edge may round to the other side.
    auto alike = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size()) return false;
        int differ = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
        return differ <= a.width() * a.height() / 500;
    };
    for (const int frame : {0, 5, 20})
        EXPECT_TRUE(alike(Png(track, frame), Png(fixed, frame))) << "frame " << frame;
    for (const int frame : {10, 15, 25, 30})
        EXPECT_FALSE(alike(Png(track, frame), Png(fixed, frame))) << "frame " << frame;
}

}  // namespace videotest

namespace videotest {

// "なめらか追尾": the view's camera orbits the smooth follow of the body's
// centre, starting on it, lagging a sudden 2 m move and settled on it within
// the set time; chosen again it starts on the figure where it is.
TEST_F(VideoTest, TheSmoothFollowViewGoesAfterTheBodysCentre) {
    pGet = Cha.pTop;
    cflg = 2;
    auto frame = [] {
        Trans(Cha.pTop, Cha.pTop);
        Gousei(Cha.pTop, Cha.pTop);
        DrawFrame(&Cha);
        return CameraPos;
    };
    auto orbit = [] { return OrbitShot(BodyCentre(Cha.pTop), CameraX, CameraY, Mz).eye; };
    const D3DXVECTOR3 start = frame();
    EXPECT_NEAR(start.x, orbit().x, 1e-4);
    EXPECT_NEAR(start.z, orbit().z, 1e-4);
    Cha.pTop->vOffset.x += 2;
    EXPECT_LT(frame().x - start.x, 0.5f);
    D3DXVECTOR3 at;
    for (int i = 0; i < 30; ++i) at = frame();  // 31 frames: 0.53 s
    EXPECT_NEAR(at.x - start.x, 2, 0.02);
    EXPECT_LE(at.x - start.x, 2 + 1e-4);
    cflg = 0;
    frame();
    Cha.pTop->vOffset.x -= 5;
    cflg = 2;
    const float again = frame().x;
    EXPECT_NEAR(again, orbit().x, 1e-4);
    cflg = 0;
}

}  // namespace videotest
