// Takes the README's pictures of the editor: the window on the demo
// character in normal and toon mode, each page of the control panel, and a
// frame in the middle of the dance played from the animation page:
// editor.png, toon.png, tree-panel.png, dance.png, pose-panel.png, the
// timeline with and without a song and after a draft of the dance
// (timeline-draft.png), the timeline's curve glyphs and the curve
// editor, the edit menu, the rings on the selected arm (gizmo-rings.png) and
// an IK drag of the hand (ik-drag.png), four dancers of a stage in a V
// (stage-v.png), and Kavconv's dialog (kavconv.png).
// With --english it takes the three pages and Kavconv's dialog in English
// instead, as tree-panel-en.png, dance-en.png, pose-panel-en.png and
// kavconv-en.png.
//
//   screenshots [--english] OUTDIR   (from samples/, under a display: tools/screenshots.sh)
//
// The editor runs in this process exactly as kavelin starts it; the pictures
// are the main window as drawn (menu bar, view, panel), without the window
// manager's frame. Any message the editor would have shown is printed and
// makes the run fail, so a picture never hides a missing mesh.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <QImage>
#include <QPainter>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTabBar>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/curve_dialog.h"
#include "conv.h"
#include "conv_prompter.h"
#include "dialog.h"
#include "app/main_window.h"
#include "app/music_menu.h"
#include "input/reach_drag.h"
#include "render/gizmo.h"
#include "drum_track.h"
#include "panels/music_doc.h"
#include "panels/draft_commands.h"
#include "model/pose_tools.h"
#include "ui/history.h"
#include "app/shell.h"
#include "export/gltf_import.h"
#include "model/motion.h"
#include "panels/anime_panel.h"
#include "panels/file_commands.h"
#include "panels/pages.h"
#include "panels/panel_host.h"
#include "panels/pose_panel.h"
#include "panels/part_views.h"
#include "panels/speed_slider.h"
#include "panels/tree_panel.h"
#include "panels/edits.h"
#include "panels/shared_commands.h"
#include "panels/part_views.h"
#include "platform/win/menu_resource.h"
#include "platform/win/controls.h"
#include "platform/d3d/gl_view.h"
#include "platform/win/prompter.h"
#include "platform/win/sjis.h"
#include "platform/win/translations.h"
#include "playback/anime.h"
#include "panels/curve_commands.h"
#include "ui/timeline.h"
#include "render/stage_load.h"
#include "render/view_state.h"
#include "stage/formation.h"
#include "video/video.h"

namespace {

// Answers nothing: prints what would have been asked or told.
class PrintingPrompter : public Prompter {
public:
    int shown = 0;
    int Message(const QString& text, const QString& caption, int buttons) override {
        ++shown;
        std::fprintf(stderr, "screenshots: message \"%s\": %s\n", caption.toUtf8().constData(),
                     text.toUtf8().constData());
        return buttons == MB_YESNO ? IDNO : IDOK;
    }
};

// Lets pending events through (page changes paint the container), then runs frames.
void Frames(int n) {
    for (int i = 0; i < n; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        RunFrame();
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ShowPage(int page) {
    static_cast<QTabBar*>(g_hwnd_Tab)->setCurrentIndex(page);
    Frames(3);
}

// The main window as drawn, the view taken from its framebuffer so that the
// status text painted over the 3-D picture is in it for certain.
bool Save(const QString& dir, const char* name) {
    QImage shot = g_hwnd->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage view = g_view->grabFramebuffer();
    QPainter p(&shot);
    p.drawImage(g_view->mapTo(g_hwnd, QPoint(0, 0)), view);
    p.end();
    const QString path = QDir(dir).filePath(QString::fromUtf8(name));
    if (!shot.save(path, "PNG", 9)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", path.toUtf8().constData());
        return false;
    }
    std::printf("%s\n", path.toUtf8().constData());
    return true;
}

// The main window with the menu of `entry` open, as the screen shows them.
bool SaveWithMenu(const QString& dir, const char* name, int entry) {
    auto* menu =
        qobject_cast<QMenu*>(MenuAction(static_cast<QMainWindow*>(g_hwnd)->menuBar(), entry)->parent());
    if (!menu) return false;
    const QPoint at = static_cast<QMainWindow*>(g_hwnd)->menuBar()->mapToGlobal(
        static_cast<QMainWindow*>(g_hwnd)->menuBar()->actionGeometry(menu->menuAction()).bottomLeft());
    menu->popup(at);
    Frames(5);
    QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    menu->hide();
    shot = shot.copy(QRect(g_hwnd->mapToGlobal(QPoint(0, 0)), g_hwnd->size()).intersected(shot.rect()));
    const QString path = QDir(dir).filePath(QString::fromUtf8(name));
    if (!shot.convertToFormat(QImage::Format_RGB32).save(path, "PNG", 9)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", path.toUtf8().constData());
        return false;
    }
    std::printf("%s\n", path.toUtf8().constData());
    return true;
}

// A widget alone, as drawn.
bool SaveWidget(const QString& dir, const char* name, QWidget* w) {
    const QString path = QDir(dir).filePath(QString::fromUtf8(name));
    if (!w->grab().toImage().convertToFormat(QImage::Format_RGB32).save(path, "PNG", 9)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", path.toUtf8().constData());
        return false;
    }
    std::printf("%s\n", path.toUtf8().constData());
    return true;
}

// Answers Kavconv's file questions with the demo's own files, as chosen from samples/.
class DemoFilesPrompter : public kavconv::ConvPrompter {
public:
    kavconv::FileAnswer OpenFile(QWidget*, const kavconv::FileQuestion& q) override {
        return {q.filters.first().contains(QStringLiteral("*.txt")) ? QStringLiteral("demo.txt")
                                                                    : QStringLiteral("demo.prt"),
                0};
    }
    kavconv::FileAnswer SaveFile(QWidget*, const kavconv::FileQuestion&) override { return {}; }
    void Notice(QWidget*, const QString& text, const QString&) override {
        std::fprintf(stderr, "screenshots: Kavconv: %s\n", text.toUtf8().constData());
        ++shown;
    }
    bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
    int shown = 0;
};

// Kavconv's dialog with the demo's motion file and part list chosen.
bool SaveKavconv(const QString& dir, const char* name) {
    kavconv::ConvReset();
    kavconv::CurrentPath = QDir::currentPath();
    DemoFilesPrompter files;
    kavconv::SetPrompter(&files);
    kavconv::ConvDialog dialog;
    dialog.show();
    dialog.DialogProc1(kavconv::IDC_TEXTOPEN);
    dialog.DialogProc1(kavconv::IDC_PRTOPEN);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const bool ok = files.shown == 0 && SaveWidget(dir, name, &dialog);
    kavconv::SetPrompter(nullptr);
    return ok;
}

// A custom curve that shoots past the arriving pose and settles back.
TimingCurve Overshoot() {
    TimingCurve c;
    MakeBezierCurve(0.34f, 1.56f, 0.64f, 1.0f, &c);
    return c;
}

// Closes the editor; the exit status of the run.
int Finish(PrintingPrompter& prompter, bool ok) {
    GameEnd(&Cha);
    ShutDown();
    SetPrompter(nullptr);
    if (prompter.shown) {
        std::fprintf(stderr, "screenshots: the editor showed %d message(s); the pictures may be wrong\n",
                     prompter.shown);
        return 1;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool english = argc == 3 && std::strcmp(argv[1], "--english") == 0;
    if (argc != 2 && !english) {
        std::fputs("usage: screenshots [--english] OUTDIR   (run from samples/)\n", stderr);
        return 2;
    }
    const char* outArg = argv[argc - 1];
    QApplication app(argc, argv);
    const QString samples = QDir::currentPath();  // before the editor moves the current folder
    // English as the editor itself installs it; a missing catalogue would
    // give Japanese pictures under English names.
    if (english && !InstallLanguage(true)) {
        std::fputs("screenshots: the English catalogue kavelin_en.qm is not built\n", stderr);
        return 1;
    }
    QCoreApplication::setApplicationName(QStringLiteral("Generic Game SDK Window"));
    const QString out = QDir(QString::fromLocal8Bit(outArg)).absolutePath();
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", outArg);
        return 1;
    }
    // "tree-panel" -> "tree-panel.png", or "tree-panel-en.png" in English.
    const auto png = [english](const char* base) {
        return std::string(base) + (english ? "-en.png" : ".png");
    };
    PrintingPrompter prompter;
    SetPrompter(&prompter);

    if (!StartUp()) {
        ShutDown();
        return 1;
    }
    OpenAtStart("demo.mod");
    Frames(10);

    bool ok = true;
    if (!english) {
        ok = Save(out, "editor.png");
        // Toon mode from the menu ("トゥーン" > "有効"), then back.
        OnCommand(g_hwnd, 40049);
        Frames(5);
        ok = Save(out, "toon.png") && ok;
        OnCommand(g_hwnd, 40049);
    }

    ShowPage(1);
    ok = Save(out, png("tree-panel").c_str()) && ok;

    // The dance, slots 0 to 7, started as the animation page's "再生" does
    // once its range is set with the two "番号セット" buttons.
    ShowPage(2);
    FNost = 0;
    FNoen = 7;
    SetDlgItemInt(g_hwnd_Dlg[2], 1009, FNost);
    SetDlgItemInt(g_hwnd_Dlg[2], 1010, FNoen);
    pGet = Cha.pTop;
    Cha.StartNo = FNost;
    Cha.EndNo = FNoen;
    Cha.StartReq = 1;
    Btflg = 3;
    Frames(75);
    ok = Save(out, png("dance").c_str()) && ok;
    Cha.Playing = 0;
    Btflg = 0;

    // The pose reached stays; the right arm picked as a click on its marker
    // would, and the Z axis chosen for dragging. The follow camera turns
    // around the part picked.
    ShowPage(0);
    std::string arm;
    QStringToSjis(QStringLiteral("右腕"), &arm);
    if (MOTIONOBJ* part = FindPartNamed(Cha.pTop, arm.c_str())) {
        pGet = part;
        SETCURSEL(pGet);
    }
    SendPageMessage(g_hwnd_Dlg[0], WM_COMMAND, MAKEWPARAM(1024, BN_CLICKED), 0);
    Frames(5);
    ok = Save(out, png("pose-panel").c_str()) && ok;
    // The English run ends here, with Kavconv's dialog.
    if (english) return Finish(prompter, SaveKavconv(out, "kavconv-en.png") && ok);
    // The same arm with its rings, the Z ring held as in a drag.
    GizmoHeld = 2;
    Frames(2);
    ok = Save(out, "gizmo-rings.png") && ok;
    GizmoHeld = -1;

    // "IKモード", the right hand pressed on its marker and drawn out and up:
    // the arm and the shoulder turn, the hand keeps its own turn.
    std::string hand;
    QStringToSjis(QStringLiteral("右手"), &hand);
    if (MOTIONOBJ* part = FindPartNamed(Cha.pTop, hand.c_str())) {
        pGet = part;
        SETCURSEL(pGet);
        SendPageMessage(g_hwnd_Dlg[0], WM_COMMAND, MAKEWPARAM(1033, BN_CLICKED), 0);
        Frames(5);
        const D3DXMATRIX arm0 = part->pParent->mRot, shoulder0 = part->pParent->pParent->mRot;
        const GizmoView v = CurrentGizmoView();
        D3DXVECTOR3 s;
        D3DXVec3Project(&s, &part->vWorldPos, &v.viewport, &v.proj, &v.view, nullptr);
        if (ReachPress(int(s.x), int(s.y))) {
            ReachDragStep({int(s.x) + 30, int(s.y) - 28});
            Frames(3);
            ok = Save(out, "ik-drag.png") && ok;
            ReachRelease();
        } else {
            std::fputs("screenshots: the hand's marker did not start a reach\n", stderr);
            ok = false;
        }
        part->pParent->mRot = arm0, part->pParent->pParent->mRot = shoulder0;
        SendPageMessage(g_hwnd_Dlg[0], WM_COMMAND, MAKEWPARAM(1020, BN_CLICKED), 0);
    }

    // The timeline with the pose page's range 0 to 7 shaded, slot 4 current
    // and the ghosts of slots 3 and 5 ("表示" > "オニオンスキン").
    pGet = Cha.pTop;
    No = 4;
    RestoreSlot();
    SetShownPlayRange(0, 7);
    OnCommand(g_hwnd, IDM_ONION);
    Frames(5);
    ok = Save(out, "timeline.png") && ok;
    OnCommand(g_hwnd, IDM_ONION);

    // The dance to a song: a drum track at 100 bpm (made here, into a folder
    // that goes again), its waveform and beats under the cells, slots 0 to 7
    // fitted a beat each.
    {
        QTemporaryDir dir;
        const std::string song = dir.filePath(QStringLiteral("drums.wav")).toStdString();
        DrumPattern drums;
        drums.bpm = 100;
        drums.firstBeat = 0.3;
        drums.seconds = 24;
        if (!dir.isValid() || !WriteWav(song, MakeDrumTrack(drums))) {
            std::fputs("screenshots: cannot write the drum track\n", stderr);
            return 1;
        }
        MusicSettings music;
        music.path = QString::fromStdString(song);
        ChangeDocumentMusic(QStringLiteral("音楽を開く"), music);
        for (int i = 0; i < 2000 && (MusicLoading() || !EditorSongPeaks()); ++i) Frames(1);
        if (!EditorSongPeaks() || !DocumentMusic().hasGrid) {
            std::fputs("screenshots: the drum track did not load\n", stderr);
            return 1;
        }
        ok = FitBeatsCommand(0, 7, {1.0}) && ok;
        SetShownPlayRange(0, 7);
        No = 4;
        RestoreSlot();
        Frames(5);
        ok = Save(out, "timeline-music.png") && ok;

        // A camera track on the dance's beats, its keys in the camera lane
        // under the slots: cuts, and moves along timing curves (lines); the
        // third key picked. Then taken away.
        {
            const MusicSettings& music = DocumentMusic();
            CameraTrack track;
            const struct {
                int beat;
                bool cut;
                CurveKind curve;
            } keys[] = {{0, true, CurveKind::Linear},  {2, false, CurveKind::EaseInOut},
                        {4, false, CurveKind::Linear}, {5, true, CurveKind::Linear},
                        {6, false, CurveKind::EaseIn}, {8, true, CurveKind::Linear}};
            for (const auto& k : keys) {
                CameraKey key;
                key.time =
                    music.grid.BeatTime(music.grid.NearestBeatIndex(music.offset) + k.beat) - music.offset;
                key.cut = k.cut;
                key.curve = PresetCurve(k.curve);
                track.keys.push_back(key);
            }
            SetDocumentCameraTrack(track);
            Frames(3);
            HWND timeline = static_cast<MainWindow*>(g_hwnd)->Timeline();
            const QPointF at(TimelineCameraX(timeline, track.keys[2].time),
                             TimelineCameraLane(timeline).center().y());
            QMouseEvent press(QEvent::MouseButtonPress, at, timeline->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, {});
            QMouseEvent release(QEvent::MouseButtonRelease, at, timeline->mapToGlobal(at), Qt::LeftButton,
                                Qt::NoButton, {});
            QApplication::sendEvent(timeline, &press);
            QApplication::sendEvent(timeline, &release);
            Frames(3);
            ok = SaveWidget(out, "timeline-camera.png", timeline) && ok;
            SetDocumentCameraTrack({});
            Frames(3);
        }
        // A draft of the dance after the fitted slots, from the demo's
        // stored poses, as the dialog keeps it; then taken back.
        {
            int last = -1;
            for (int n = 0; n < kSlotCount; ++n)
                if (SlotHoldsPose(Cha.pTop, n)) last = n;
            DraftRequest r;
            r.libraryFrom = 0;
            r.libraryTo = last;
            r.from = last + 1;
            r.to = std::min(kSlotCount - 1, r.from + 23);
            const DraftCapture before = CaptureDraft(0, kSlotCount - 1);
            DraftResult result;
            QString why;
            if (DraftIntoDocument(DraftSongOfSettings(DocumentMusic(), nullptr), r, &result, &why)) {
                RecordDraft(before, r.from, r.to);
                SetShownPlayRange(0, r.to);
                No = r.from;
                RestoreSlot();
                Frames(5);
                ok =
                    SaveWidget(out, "timeline-draft.png", static_cast<MainWindow*>(g_hwnd)->Timeline()) && ok;
                UndoLastStep();
                Frames(3);
            } else {
                std::fprintf(stderr, "screenshots: no draft: %s\n", why.toStdString().c_str());
                ok = false;
            }
        }
        ChangeDocumentMusic(QStringLiteral("音楽を外す"), MusicSettings{});
        UndoLastStep();
        UndoLastStep();
        UndoLastStep();
        Frames(3);
    }

    // Curves on the dance's segments, each as the timeline's menu sets it,
    // the timeline zoomed in a little; then taken back.
    {
        const TimingCurve curves[] = {PresetCurve(CurveKind::EaseIn),
                                      PresetCurve(CurveKind::EaseOut),
                                      PresetCurve(CurveKind::EaseInOut),
                                      PresetCurve(CurveKind::Hold),
                                      Overshoot(),
                                      PresetCurve(CurveKind::EaseOut)};
        for (int k = 0; k < int(std::size(curves)); ++k) SetCurvesCommand(k + 1, k + 1, curves[k]);
        SetShownPlayRange(0, 7);
        No = 0;
        RestoreSlot();
        QWidget* timeline = static_cast<MainWindow*>(g_hwnd)->Timeline();
        for (int i = 0; i < 3; ++i) {
            const QPointF at(8, timeline->height() / 2);
            QWheelEvent zoom(at, timeline->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                             Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(timeline, &zoom);
        }
        Frames(5);
        ok = SaveWidget(out, "timeline-curves.png", timeline) && ok;
        for (int i = 0; i < 3; ++i) {
            const QPointF at(8, timeline->height() / 2);
            QWheelEvent back(at, timeline->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                             Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(timeline, &back);
        }

        // The editor on slot 5's overshoot, its preview caught mid-move.
        CurveDialog editor(g_hwnd, 5, 5, Overshoot());
        editor.show();
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 1400 + 550) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ok = SaveWidget(out, "curve-editor.png", &editor) && ok;
        editor.reject();
        for (size_t k = 0; k < std::size(curves); ++k) UndoLastStep();
        Frames(3);
    }

    // A step to take back, and "編集" open on it.
    if (MOTIONOBJ* part = FindPartNamed(Cha.pTop, arm.c_str())) {
        pGet = part;
        ShowSelection();
        PoseCapture before = CapturePartPose(part);
        D3DXMATRIX turn;
        D3DXMatrixRotationZ(&turn, 0.6f);
        part->mRot = turn * part->mRot;
        RecordPoseChange(QStringLiteral("回転 右腕"), std::move(before));
    }
    Frames(5);
    ok = SaveWithMenu(out, "edit-menu.png", IDM_UNDO) && ok;

    // A figure made from a glTF scene ("ファイル" > "glTFから人形を作成…"): the
    // nested test scene written into a folder of its own and opened from there.
    {
        QTemporaryDir dir;
        GltfImportOptions options;
        options.startDir = dir.path();
        GltfImportReport report;
        QString why;
        const QString mod = dir.filePath(QStringLiteral("figure.mod"));
        if (!dir.isValid() ||
            !ImportGltfFigure(
                QDir(QStringLiteral("../tests/data/gltf")).absoluteFilePath(QStringLiteral("nested.gltf")),
                mod, options, &report, &why)) {
            std::fprintf(stderr, "screenshots: the glTF figure: %s\n", why.toUtf8().constData());
            return 1;
        }
        OpenAtStart(mod.toLocal8Bit().constData());
        ShowPage(1);
        Frames(10);
        ok = Save(out, "imported-figure.png") && ok;
    }

    // Four demo dancers in a V, the second and fourth mirrored, each a quarter
    // second after the one before, as kavtool render draws a stage: seen from
    // the front, a frame in the middle of the dance.
    if (!english) {
        QTemporaryDir dir;
        Stage stage;
        for (int i = 0; i < 4; ++i) {
            StageDancer d;
            d.mod = QDir(samples).absoluteFilePath(QStringLiteral("demo.mod")).toStdString();
            d.mirror = i % 2 == 1;
            d.delaySeconds = 0.25 * i;
            stage.dancers.push_back(d);
        }
        ArrangeStage(&stage, Formation::V, 2.5);
        const QString file = dir.filePath(QStringLiteral("v.stage"));
        QFile f(file);
        const std::string text = WriteStage(stage);
        const bool written = f.open(QIODevice::WriteOnly) && f.write(text.data(), qint64(text.size())) > 0;
        f.close();
        const float keepX = CameraX, keepY = CameraY;
        CameraX = 28.0f, CameraY = 170.0f;
        QString why;
        VideoRenderer renderer;
        LoadedStage loaded;
        VideoOptions o;
        o.width = kViewWidth, o.height = kViewHeight;
        const QString frames = dir.filePath(QStringLiteral("frames"));
        if (!written || !QDir().mkpath(frames) || !renderer.Open(o.width, o.height, &why) ||
            !LoadStage(file, true, &loaded, &why) || !loaded.notices.empty() ||
            !renderer.RenderStage(&loaded, o, VideoFormat::PngSequence, frames, nullptr, &why)) {
            std::fprintf(stderr, "screenshots: the stage: %s\n", why.toUtf8().constData());
            ok = false;
        } else {
            const QString shot =
                frames + QStringLiteral("/%1.png").arg(StageSteps(loaded) / 2, 6, 10, QLatin1Char('0'));
            const QString path = QDir(out).filePath(QStringLiteral("stage-v.png"));
            if (!QImage(shot).convertToFormat(QImage::Format_RGB32).save(path, "PNG", 9)) {
                std::fprintf(stderr, "screenshots: cannot write %s\n", path.toUtf8().constData());
                ok = false;
            }
        }
        CameraX = keepX, CameraY = keepY;
    }

    ok = SaveKavconv(out, "kavconv.png") && ok;
    return Finish(prompter, ok);
}
