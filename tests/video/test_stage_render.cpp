// A stage rendered: dancers apart give the pixels each gives alone at its
// place, a delayed dancer shows the undelayed one's frame of that many steps
// before, a mirrored dancer is the mirror paste of the original's pose,
// dancers of one .mod share one figure, and each figure's meshes and textures
// come from its own folder, the working directory untouched.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <cstring>

#include "figure_folders.h"
#include "model/pose_tools.h"
#include "platform/d3d/d3d_hooks.h"
#include "qt_app_environment.h"
#include "render/stage_load.h"
#include "video_fixture.h"

KAV_QT_TEST_APPLICATION(false);

namespace videotest {
namespace {

class StageRender : public ::testing::Test {
protected:
    void SetUp() override {
        // Frame globals are reset before the renderer opens, so each test starts from the same
        // frame state; if the folder or the renderer fails, the ASSERT stops the test, and the
        // renderer's reason is printed.
        ResetFrameGlobals();
        ASSERT_TRUE(dir_.isValid());
        renderer_ = std::make_unique<VideoRenderer>();
        QString why;
        ASSERT_TRUE(renderer_->Open(kW, kH, &why)) << why.toStdString();
    }
    void TearDown() override {
        renderer_.reset();
        ReleaseRamp();
    }

    // A stage of the demo figure: `dancers` is the inside of the list, each
    // dancer's "mod" filled in.
    QString WriteStage(const char* name, const std::string& dancers, const char* music = "") const {
        // `music` goes in verbatim before the dancers, so it must be empty or end in ", "; e.g.
        // the delay test's text gives {"format": ..., "version": 1, "music": {...}, "dancers":
        // [...]}.
        std::string text = std::string("{\"format\": \"kavelin-stage\", \"version\": 1, ") + music +
                           "\"dancers\": [" + dancers + "]}";
        const std::string mod = "\"mod\": \"" + DemoPath().toStdString() + "\"";
        // Each "MOD" placeholder becomes "mod": "<demo path>", so "{MOD, \"x\": 1}" turns into
        // {"mod": "…", "x": 1}; the search restarts at the start after each replacement until none
        // is left.
        for (size_t at; (at = text.find("MOD")) != std::string::npos;) text.replace(at, 3, mod);
        // The stage is written as dir_/<name>.stage, and its full path is returned for Render or
        // LoadStage.
        QFile f(dir_.filePath(QString::fromUtf8(name) + QStringLiteral(".stage")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return f.fileName();
    }

    // Every frame of the stage, through the fixed camera on a plain background.
    std::vector<QImage> Render(const QString& stageFile) {
        LoadedStage stage;
        QString why;
        EXPECT_TRUE(LoadStage(stageFile, true, &stage, &why)) << why.toStdString();
        SetStageTiming(&stage, true, 0.05f);
        VideoOptions o;
        o.width = kW, o.height = kH, o.grid = false, o.fixedCamera = true;
        // Frames go to a folder named after the stage file, e.g. left.stage → dir_/left, so stages
        // rendered in one test never mix their PNGs.
        const QString out = dir_.filePath(QFileInfo(stageFile).completeBaseName());
        EXPECT_TRUE(QDir().mkpath(out));
        EXPECT_TRUE(renderer_->RenderStage(&stage, o, VideoFormat::PngSequence, out, nullptr, &why))
            << why.toStdString();
        std::vector<QImage> frames;
        // Frames are read back as 000000.png, 000001.png, … (arg pads i to six decimal digits),
        // stopping at the first index that fails to load, so the count is the run of consecutive
        // frames.
        for (int i = 0;; ++i) {
            QImage png(out + QStringLiteral("/%1.png").arg(i, 6, 10, QLatin1Char('0')));
            if (png.isNull()) break;
            // Every frame is converted to ARGB32, so pixel() and == compare values and not the
            // format a PNG happened to load in.
            frames.push_back(png.convertToFormat(QImage::Format_ARGB32));
        }
        return frames;
    }

    // Every stage and frame folder lives here and goes away with the temporary directory.
    QTemporaryDir dir_;
    std::unique_ptr<VideoRenderer> renderer_;
};

// Every time the loading asks for the device, where the process stands.
class CwdWatch : public DeviceHook {
public:
    // Records the process's current directory at each device request and returns no device.
    IDirect3DDevice9* Device() override {
        seen.insert(QDir::currentPath());
        return nullptr;
    }
    QSet<QString> seen;
};

}  // namespace

TEST_F(StageRender, EachFiguresMeshesAndTexturesComeFromItsOwnFolderNotTheWorkingOne) {
    // Same-named files in three folders; the editor stands in the third, its
    // start directory.
    const QString root = QFileInfo(dir_.path()).canonicalFilePath();
    // root is canonical so that `here` can compare equal to what QDir::currentPath reports;
    // WriteFigureFolders returns the stage path, or an empty string on failure.
    const QString stagePath = figurefolders::WriteFigureFolders(root, DemoPath());
    ASSERT_FALSE(stagePath.isEmpty());
    const QString here = root + QStringLiteral("/here");
    // The directory is restored before any assertion below, so a failed load does not leave the
    // test process standing in `here`.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(here));
    // Called after the change of directory, so the remembered start directory is `here`.
    RememberStartDirectory();

    CwdWatch watch;
    // The hook is a local, so it is installed only around LoadStage and the old one is put back
    // before anything can return early.
    DeviceHook* old = SetDeviceHook(&watch);
    LoadedStage stage;
    QString why;
    const bool loaded = LoadStage(stagePath, true, &stage, &why);
    SetDeviceHook(old);
    const QString after = QDir::currentPath();
    QDir::setCurrent(before);
    ASSERT_TRUE(loaded) << why.toStdString();
    EXPECT_EQ(after, here);
    // A set holding only `here` means each device request during loading saw the start directory.
    EXPECT_EQ(watch.seen, QSet<QString>{here});
    // The message is only built when the check fails, that is when notices is non-empty, so
    // front() has an element.
    EXPECT_TRUE(stage.notices.empty()) << stage.notices.front().toStdString();
    ASSERT_EQ(stage.figures.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const char* name = figurefolders::kNames[i];
        int parts = 0;
        // Parts are visited with NextInWalk from pTop; parts whose XName is empty are skipped and
        // not counted.
        for (MOTIONOBJ* p = stage.figures[i]->data.pTop; p; p = NextInWalk(p, stage.figures[i]->data.pTop)) {
            if (!p->XName[0]) continue;
            ++parts;
            ASSERT_NE(p->Mesh.lpMesh, nullptr) << name;
            // Figure i's files give meshes of i+1 faces and textures of kColours[i], so a file
            // read from the other figure's folder or from `here` shows as a wrong count or colour;
            // OR-ing in 0xFF000000 makes the colour check ignore alpha.
            EXPECT_EQ(p->Mesh.lpMesh->GetNumFaces(), DWORD(i + 1)) << name;
            ASSERT_NE(p->Mesh.pTextures[0], nullptr) << name;
            EXPECT_EQ(p->Mesh.pTextures[0]->Image().pixel(0, 0) | 0xFF000000u, figurefolders::kColours[i])
                << name;
        }
        // More than five named parts, so the checks above did not pass on an empty walk.
        EXPECT_GT(parts, 5) << name;
    }
}

TEST_F(StageRender, DancersApartGiveThePixelsOfEachAloneAtItsPlace) {
    // Across the fixed camera's view: it looks along (1, 0, -1).
    const char* left = "{MOD, \"x\": -2, \"z\": -2}";
    const char* right = "{MOD, \"x\": 2, \"z\": 2, \"facing\": 40, \"delaySeconds\": 0.2}";
    const std::vector<QImage> a = Render(WriteStage("left", left));
    const std::vector<QImage> b = Render(WriteStage("right", right));
    const std::vector<QImage> both = Render(WriteStage("both", std::string(left) + ", " + right));
    ASSERT_GT(a.size(), 20u);
    ASSERT_EQ(both.size(), std::max(a.size(), b.size()));
    // The background is the top-left pixel of the lone left dancer's first frame.
    const QRgb background = a[0].pixel(0, 0);
    // Every seventh frame is checked; a dancer whose stage has fewer frames is compared at its
    // last frame.
    for (size_t k = 0; k < both.size(); k += 7) {
        const QImage& one = a[std::min(k, a.size() - 1)];
        const QImage& two = b[std::min(k, b.size() - 1)];
        int drawnA = 0, drawnB = 0, wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const QRgb pa = one.pixel(x, y), pb = two.pixel(x, y);
                // The expected picture is only defined where at most one dancer draws, so any
                // shared pixel stops the test.
                ASSERT_FALSE(pa != background && pb != background)
                    << "the dancers overlap at " << x << "," << y;
                const QRgb want = pa != background ? pa : pb;
                drawnA += pa != background, drawnB += pb != background;
                wrong += both[k].pixel(x, y) != want;
            }
        // More than 100 drawn pixels each, so both dancers were in view and the comparison is not
        // between empty frames.
        EXPECT_GT(drawnA, 100) << k;
        EXPECT_GT(drawnB, 100) << k;
        EXPECT_EQ(wrong, 0) << "frame " << k;
    }
}

TEST_F(StageRender, ADelayedDancerShowsTheUndelayedFrameThatManyStepsBefore) {
    // Two beats at 120 a minute: one second, the nearest step 59.
    const char* music = "\"music\": {\"path\": \"song.mp3\", \"bpm\": 120}, ";
    const std::vector<QImage> plain = Render(WriteStage("plain", "{MOD}", music));
    const std::vector<QImage> late = Render(WriteStage("late", "{MOD, \"delayBeats\": 2}", music));
    constexpr size_t kDelay = 59;
    ASSERT_EQ(late.size(), plain.size() + kDelay);
    for (size_t t = 0; t < late.size(); t += 5)
        EXPECT_TRUE(late[t] == plain[t < kDelay ? 0 : t - kDelay]) << "frame " << t;
    // plain's frames differ from each other, so the equalities above say something.
    EXPECT_FALSE(plain[0] == plain[plain.size() / 2]);
}

TEST_F(StageRender, AMirroredDancersPartsAreTheMirrorPasteOfTheOriginal) {
    LoadedStage stage;
    QString why;
    ASSERT_TRUE(LoadStage(WriteStage("pair", "{MOD}, {MOD, \"mirror\": true}"), false, &stage, &why))
        << why.toStdString();
    // Both dancers share one figure, so each PoseStageDancer overwrites the same parts.
    ASSERT_EQ(stage.figures.size(), 1u);
    _MOTIONDATA& data = stage.figures[0]->data;
    const int64_t steps = StageSteps(stage);
    ASSERT_GT(steps, 20);
    for (int64_t k = 0; k <= steps; k += 9) {
        PoseStageDancer(&stage, 0, k);
        // Dancer 0's pose is copied and pasted back onto the same figure with the final flag set,
        // which gives the mirror paste the expected pose is taken from.
        PasteResult undo = PastePose(CopyPose(data.pTop, PoseAt::View()), data.pTop, PoseAt::View(), true);
        std::vector<std::pair<D3DXMATRIX, D3DXVECTOR3>> want;
        // Parts are stored in walk order, so index i below names the same part.
        for (MOTIONOBJ* p = data.pTop; p; p = NextInWalk(p, data.pTop)) want.push_back({p->mRot, p->vOffset});
        PoseStageDancer(&stage, 1, k);
        size_t i = 0;
        for (MOTIONOBJ* p = data.pTop; p; p = NextInWalk(p, data.pTop), ++i) {
            // memcmp demands bit-for-bit equal floats, with no tolerance.
            EXPECT_EQ(std::memcmp(&p->mRot, &want[i].first, sizeof(D3DXMATRIX)), 0)
                << "step " << k << " part " << i;
            EXPECT_EQ(std::memcmp(&p->vOffset, &want[i].second, sizeof(D3DXVECTOR3)), 0)
                << "step " << k << " part " << i;
        }
    }
}

TEST_F(StageRender, DancersOfOneModShareOneFigure) {
    std::string eight;
    for (int i = 0; i < 8; ++i)
        eight += std::string(i ? ", " : "") + "{MOD, \"x\": " + std::to_string(i) + "}";
    LoadedStage stage;
    QString why;
    ASSERT_TRUE(LoadStage(WriteStage("eight", eight), true, &stage, &why)) << why.toStdString();
    ASSERT_EQ(stage.stage.dancers.size(), 8u);
    EXPECT_EQ(stage.figures.size(), 1u);
    // figureOf maps each dancer to its figure's index; all eight map to figure 0.
    EXPECT_EQ(stage.figureOf, std::vector<size_t>(8, 0));
    EXPECT_TRUE(stage.notices.empty());
}

}  // namespace videotest
