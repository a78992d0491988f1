// "書き出し" → "動画…": the dialog takes its switches from the menus, the
// export lands where the dialog says, and a cancelled one leaves no file.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressDialog>
#include <QSpinBox>

#include "app/main_window.h"
#include "app/video_dialog.h"
#include "platform/win/menu_resource.h"
#include "platform/win/winuser.h"
#include "render/stage_load.h"
#include "ui/history.h"
#include "qt_app_environment.h"
#include "recorders.h"
#include "sound_fixture.h"
#include "video_fixture.h"
#include "when_shown.h"

KAV_QT_TEST_APPLICATION(false);

namespace videotest {
namespace {

class VideoMenuTest : public VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        window_.setMenuBar(LoadMainMenu(&window_));
        // g_hwnd points at this window only for the test, and it is cleared before the base
        // teardown.
        g_hwnd = &window_;
    }
    void TearDown() override {
        g_hwnd = nullptr;
        VideoTest::TearDown();
    }
    // Returns the first check box whose text matches exactly; a miss records a failure and returns
    // null.
    QCheckBox* Box(QDialog* d, const QString& text) {
        for (QCheckBox* b : d->findChildren<QCheckBox*>())
            if (b->text() == text) return b;
        ADD_FAILURE() << "no check box " << text.toStdString();
        return nullptr;
    }
    // Small frames and a short range: from, to, speed, loops, width, height.
    static void Shrink(QDialog* d) {
        // Depends on exactly six spin boxes in the order from, to, speed, loops, width, height;
        // speed and loops keep the dialog's values. The ASSERT returns only from Shrink.
        const QList<QSpinBox*> spins = d->findChildren<QSpinBox*>();
        ASSERT_EQ(spins.size(), 6);
        spins[0]->setValue(0), spins[1]->setValue(1), spins[4]->setValue(64), spins[5]->setValue(48);
    }
    QMainWindow window_;
};

TEST_F(VideoMenuTest, DialogTakesTheMenusSwitchesAndWritesTheVideo) {
    QAction* entry = nullptr;
    // The entry is found by its visible menu texts; if several match, the last one wins.
    for (QAction* a : window_.menuBar()->actions())
        if (a->text() == QStringLiteral("書き出し") && a->menu())
            for (QAction* b : a->menu()->actions())
                if (b->text() == QStringLiteral("動画…")) entry = b;
    ASSERT_NE(entry, nullptr);

    // These switches are set before the dialog opens, so its initial state must reflect them.
    OnCommand(&window_, IDM_LINES);  // grid and markers off
    OnCommand(&window_, IDM_TOON);   // toon on
    OnCommand(&window_, IDM_SHADE_DARK);
    const QString out = Out(QStringLiteral("menu.gif"));
    bool grid = true, toon = false;
    QString shade;
    // The callback is registered before the command that shows the dialog, and it runs when the
    // next QDialog appears.
    WhenShown<QDialog>([&](QDialog* d) {
        grid = Box(d, QStringLiteral("床の格子と軸"))->isChecked();
        toon = Box(d, QStringLiteral("有効"))->isChecked();
        // Combo box indices as this suite uses them: 0 is the format, 1 the speed mode, 2 the
        // shade.
        shade = d->findChildren<QComboBox*>()[2]->currentText();
        d->findChildren<QComboBox*>()[0]->setCurrentIndex(2);  // GIF
        d->findChild<QLineEdit*>()->setText(out);
        Shrink(d);
        d->accept();
    });
    ScriptedPrompter prompter;
    OnCommand(&window_, IDM_EXPORT_VIDEO);
    EXPECT_FALSE(grid);
    EXPECT_TRUE(toon);
    EXPECT_EQ(shade, QStringLiteral("濃い"));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("menu.gif に書き出しました")))
        << prompter.shown[0].text.toStdString();
    EXPECT_GT(QFileInfo(out).size(), 0);
    // After the export the globals still hold the menus' state; the dialog's choices are not
    // written back.
    EXPECT_EQ(Lineflg, 0) << "the menus' switches are left alone";
    EXPECT_EQ(TOONflg, 1);
}

TEST_F(VideoMenuTest, CancelledExportLeavesNoFile) {
    const QString out = Out(QStringLiteral("cancel.mp4"));
    WhenShown<QDialog>([&](QDialog* d) {
        d->findChild<QLineEdit*>()->setText(out);
        Shrink(d);
        // Registered inside the dialog callback, so it catches the progress dialog that appears
        // after accept and cancels it at once.
        WhenShown<QProgressDialog>([](QProgressDialog* p) { p->cancel(); });
        d->accept();
    });
    ScriptedPrompter prompter;
    OnCommand(&window_, IDM_EXPORT_VIDEO);
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_FALSE(QFileInfo::exists(out));
    // The folder has no files at all, hidden ones included, so the cancelled export left no
    // partial or temporary file.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST_F(VideoMenuTest, SoundCheckBoxFollowsTheSongAndTheFormat) {
    const QString song = Out(QStringLiteral("song.wav"));
    soundtest::WriteSong(song, 1.0);
    struct Case {
        const char* out;
        VideoSong song;
        bool checked, enabled;
        QString shown, streams;
    };
    const Case cases[] = {
        {"with.mp4",
         {song, -0.25},
         true,
         true,
         QStringLiteral("song.wav  (ずれ -0.25 秒)"),
         QStringLiteral("video,audio")},
        {"without.mp4", {}, false, false, QStringLiteral("(曲がありません)"), QStringLiteral("video")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const QString out = Out(QLatin1String(c.out));
        // Each flag starts opposite to its expected value, so a callback that never runs shows up
        // as a failure.
        bool checked = false, enabled = false, enabledForGif = true, noteForGif = false, noteForMp4 = true;
        QString shown;
        WhenShown<QDialog>([&](QDialog* d) {
            QCheckBox* sound = Box(d, QStringLiteral("音楽を入れる"));
            QLabel* note = nullptr;
            for (QLabel* l : d->findChildren<QLabel*>()) {
                if (l->text() == QStringLiteral("GIF と PNG には音が入りません")) note = l;
                // `shown` is the last label that mentions the song file or the no-song text.
                if (l->text().contains(QStringLiteral("song.wav")) ||
                    l->text().contains(QStringLiteral("曲")))
                    shown = l->text();
            }
            checked = sound->isChecked(), enabled = sound->isEnabled();
            noteForMp4 = note && note->isVisible();
            QComboBox* format = d->findChildren<QComboBox*>()[0];
            // Switching to GIF must disable the sound box and show the note; the format then goes
            // back to MP4, so the written file can be checked for streams.
            format->setCurrentIndex(2);  // GIF
            enabledForGif = sound->isEnabled(), noteForGif = note && note->isVisible();
            format->setCurrentIndex(0);  // back to MP4
            d->findChild<QLineEdit*>()->setText(out);
            Shrink(d);
            d->accept();
        });
        ScriptedPrompter prompter;
        // Called directly with the case's song, so each case sets its own song and offset.
        ExportVideoCommand(&window_, nullptr, c.song);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        EXPECT_FALSE(enabledForGif);
        EXPECT_TRUE(noteForGif);
        EXPECT_FALSE(noteForMp4);
        EXPECT_EQ(soundtest::Streams(out).toStdString(), c.streams.toStdString());
    }
}

TEST_F(VideoMenuTest, AStageIsRenderedWholeWhateverTheDocumentsRange) {
    Stage stage;
    StageDancer a, b;
    a.mod = b.mod = DemoPath().toStdString();
    // b is moved, mirrored and delayed by half a second, so the stage outlasts a lone dancer.
    b.x = 2, b.mirror = true, b.delaySeconds = 0.5;
    stage.dancers = {a, b};
    const QString stagePath = Out(QStringLiteral("two.stage"));
    const QString out = Out(QStringLiteral("frames/"));
    ASSERT_TRUE(QDir().mkpath(out));
    WhenShown<QDialog>([&](QDialog* d) {
        d->findChildren<QComboBox*>()[0]->setCurrentIndex(3);  // PNG files
        d->findChildren<QComboBox*>()[1]->setCurrentIndex(1);  // each slot's own speed
        d->findChild<QLineEdit*>()->setText(out);
        Shrink(d);  // slots 0 to 1: a stage plays every dancer to its end
        d->accept();
    });
    ScriptedPrompter prompter;
    ClearHistory();
    ExportVideoCommand(&window_, nullptr, {}, &stage, stagePath);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("に書き出しました")))
        << prompter.shown[0].text.toStdString();
    LoadedStage loaded;
    QString why;
    // The stage is reloaded here only to count its steps, independently of the export.
    ASSERT_TRUE(LoadStageDancers(stagePath, stage, false, &loaded, &why)) << why.toStdString();
    // Steps run from 0 to StageSteps inclusive, hence the +1.
    const int64_t frames = StageSteps(loaded) + 1;
    // More frames than the delay alone, and far more than the dialog's range 0–1, so the range did
    // not cut the stage short.
    EXPECT_GT(frames, DelaySteps(0.5) + 1);
    // Exactly one PNG per step.
    EXPECT_EQ(QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files).size(), frames);
}

}  // namespace
}  // namespace videotest
