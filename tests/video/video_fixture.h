// The demo choreography loaded with its meshes onto an export renderer, with
// the frame globals at their start values; runs without any display.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "input/input.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/egl_target.h"
#include "platform/win/paths.h"
#include "playback/anime.h"
#include "render/frame.h"
#include "render/meshes.h"
#include "render/mod_load.h"
#include "render/outline.h"
#include "render/toon.h"
#include "video/video.h"

namespace videotest {

inline QString DemoPath() { return QStringLiteral(KAV_SOURCE_DIR "/samples/demo.mod"); }

// Called from SetUp, so each VideoTest test starts from the same camera angles, draw flags,
// colours and playback step, and a test that changes these globals cannot change what the next one
// renders.
inline void ResetFrameGlobals() {
    Lineflg = 1, Markflg = 1, STRflg = 1, TOONflg = 0, cflg = 0;
    Red = Green = Blue = 100;
    CameraX = 30.0f, CameraY = 135.0f, Mz = -10.0f;
    ToonLight = {-1.0f, 1.0f, 0.0f};
    Shadowflg = 2, LineSize = 0.05f, Sizeflg = 0;
    mSiten = D3DXMATRIX(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    CameraPos = {0, 0, 0};
    Btflg = 0;
    AnimeFramePlus = 0.05f;
}

// Adapts ReleasePartMeshes to the per-part callback FreeTree takes in TearDown; the extra pointer
// is ignored.
inline void ReleasePart(MOTIONOBJ* p, void*) { ReleasePartMeshes(p); }

// Small frames keep the tests fast: a quarter of the view each way.
constexpr int kW = 196, kH = 160;

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameGlobals();
        ASSERT_TRUE(dir_.isValid());
        renderer_ = std::make_unique<VideoRenderer>();
        QString why;
        ASSERT_TRUE(renderer_->Open(kW, kH, &why)) << why.toStdString();
        ASSERT_TRUE(QDir::setCurrent(QStringLiteral(KAV_SOURCE_DIR "/samples")));
        RememberStartDirectory();
        GameInit(&Cha);
        const ModLoadResult r = LoadModWithMeshes(DemoPath(), &Cha);
        ASSERT_EQ(r.error, ModLoadError::None) << r.reason.toStdString();
        // Any mesh the demo names but could not load fails setup, so the pixel comparisons always
        // run on the whole figure.
        ASSERT_TRUE(r.missing.empty());
    }
    void TearDown() override {
        FreeTree(&Cha, &ReleasePart, nullptr);
        renderer_.reset();
        ReleaseRamp();
    }

    // Each test starts from slots 0 to 2 at each slot's own speed, at the fixture's small size,
    // and changes fields on its copy.
    VideoOptions Options() const {
        VideoOptions o;
        o.from = 0, o.to = 2, o.perSlot = true, o.width = kW, o.height = kH;
        return o;
    }
    QString Out(const QString& name) const { return dir_.filePath(name); }

    // Each test's outputs go here, and they are removed with the fixture.
    QTemporaryDir dir_;
    std::unique_ptr<VideoRenderer> renderer_;
};

}  // namespace videotest
