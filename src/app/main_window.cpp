// The main window and its commands (see main_window.h).
#include "main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QRegularExpression>
#include <cmath>
#include <cstring>

#include "export/gltf_export.h"
#include "input/drag_motion.h"
#include "input/gizmo_drag.h"
#include "input/input.h"
#include "input/mesh_pick.h"
#include "input/reach_drag.h"
#include "platform/win/controls.h"
#include "platform/win/paths.h"
#include "platform/d3d/gl_view.h"
#include "platform/win/menu_resource.h"
#include "platform/win/prompter.h"
#include "platform/win/winuser.h"
#include "render/frame.h"
#include "render/mod_load.h"
#include "render/outline.h"
#include "render/toon.h"
#include "curve_dialog.h"
#include "frame_loop.h"
#include "import_menu.h"
#include "music/peaks.h"
#include "music_menu.h"
#include "music_playback.h"
#include "stage_editor.h"
#include "audio/scrubber.h"
#include "video_dialog.h"
#include "model/segment_curves.h"
#include "panels/camera_commands.h"
#include "panels/curve_commands.h"
#include "panels/edits.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "panels/pages.h"
#include "panels/pose_commands.h"
#include "panels/part_views.h"
#include "panels/shared_commands.h"
#include "ui/history.h"
#include "ui/pose_values.h"
#include "ui/timeline.h"
#include "web/web_page.h"
#include "model/pose_tools.h"
#include "panels/panel_host.h"

MainWindow::MainWindow() {
    setWindowTitle(QStringLiteral("Kavelin ver1.17"));
    // The same picture as the desktop's menu entry (Qt's SVG icon engine).
    setWindowIcon(QIcon(QStringLiteral(":/kavelin/kavelin.svg")));
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    Gizmoflg = GizmosShown() ? 1 : 0;
    setMenuBar(LoadMainMenu(this));
    for (QAction* a : menuBar()->findChildren<QAction*>()) {
        const int id = a->property("commandId").toInt();
        if (id) connect(a, &QAction::triggered, this, [this, id] { OnCommand(this, id); });
    }

    auto* client = new QWidget(this);
    // The panel's pages need their height; the view keeps some room.
    client->setMinimumSize(kPanelWidth + 320, kClientHeight);
    setCentralWidget(client);
    g_hwnd = this;
    stage_ = std::make_unique<StageEditor>();
    // The panel first: it exists before the device and the motion set do.
    panel_ = CreatePanelHost(client);
    PlacePanelHost(panel_, kClientWidth, 0);
    view_ = new GLView(client, kViewWidth, kViewHeight);
    view_->move(0, 0);
    view_->installEventFilter(this);
    view_->onPaint = [this] {
        if (startflg != 1) return;
        // The ghosts are the stored slots nearest the current one on either side.
        OnionSlots[0] = OnionSlots[1] = -1;
        for (int n = No - 1; n >= 0 && OnionSlots[0] < 0; --n)
            if (SlotStored[n]) OnionSlots[0] = n;
        for (int n = No + 1; n < kSlotCount && OnionSlots[1] < 0; ++n)
            if (SlotStored[n]) OnionSlots[1] = n;
        bool left = false;
        const CameraShot* shot = trackView_.Frame(Cha, PlacedCursor(), &left);
        if (left) CheckMenuItem(GetMenu(this), IDM_CAMERA_VIEW, MF_UNCHECKED);
        // A stage's other dancers are drawn with the document's figure.
        DrawFrame(
            &Cha, shot, [](void* stage) { static_cast<StageEditor*>(stage)->DrawOthers(); }, stage_.get());
        ShowTimeline();
    };
    TimelineHooks hooks;
    hooks.slotClicked = [this](int slot) {
        No = slot;
        cursor_.slot = -1;
        ShowDocumentState();
    };
    hooks.slotDoubleClicked = [this](int slot) {
        No = slot;
        cursor_.slot = -1;
        RestoreSlot();
    };
    hooks.rangeDragged = [](int from, int to) { SetShownPlayRange(from, to); };
    hooks.playOnceToggled = [](bool once) { SetPlayOnce(once); };
    hooks.copy = [] { CopyPoseCommand(true, false); };
    hooks.paste = [] { PastePoseCommand(true, false); };
    hooks.curveChosen = [](int from, int to, const TimingCurve& curve) { SetCurvesCommand(from, to, curve); };
    hooks.editCurve = [this](int from, int to) { EditCurvesCommand(this, from, to); };
    hooks.addMarker = [this] {
        const double at = PlacedCursor();
        std::isfinite(at) ? AddMarkerAtCommand(at) : AddMarkerCommand();
    };
    hooks.renameMarker = [](int index) { RenameMarkerCommand(index); };
    hooks.removeMarker = [](int index) { RemoveMarkerCommand(index); };
    hooks.cursorPlaced = [this](double seconds, int slot) { PlaceCursor(seconds, slot); };
    hooks.cursorDragged = [this](double seconds) { ScrubAt(seconds); };
    hooks.cursorDragEnded = [this] { EndScrub(); };
    hooks.cursorNear = [this] { ScrubAt(std::nan("")); };
    hooks.songEdits.barStart = [](double seconds) { SetBarStartCommand(seconds); };
    hooks.songEdits.moveSectionEdge = [](int index, bool end, double seconds) {
        MoveSectionEdgeCommand(index, end, seconds);
    };
    hooks.songEdits.splitSection = [](double seconds) { SplitSectionCommand(seconds); };
    hooks.songEdits.joinSection = [](int index) { JoinSectionCommand(index); };
    hooks.songEdits.labelSection = [](int index, const QString& label) {
        RelabelSectionCommand(index, label);
    };
    hooks.camera.moveKey = [](int index, double seconds) { MoveCameraKeyCommand(index, seconds); };
    hooks.camera.removeKey = [](int index) { RemoveCameraKeyCommand(index); };
    hooks.camera.setNext = [](int index, bool cut, const TimingCurve& curve) {
        SetCameraKeyNextCommand(index, cut, curve);
    };
    timeline_ = CreateTimeline(client, IDC_TIMELINE, 0, kViewHeight, kViewWidth, 1, hooks);
    PoseValuesHooks typed;
    typed.edited = [](const float values[6]) {
        StopPlayback();
        SetCurrentPoseValues(values);
    };
    values_ = CreatePoseValues(client, IDC_POSE_VALUES, 0, kViewHeight, kViewWidth, 1, typed,
                               QCoreApplication::translate("PoseTools", kAngleOrderText));
    // The window grows to hold the timeline and the pose values under the view.
    const int clientHeight = kClientHeight + TimelineHeight(timeline_) + PoseValuesHeight(values_);
    client->installEventFilter(this);
    client->setMinimumHeight(clientHeight);
    client->resize(kClientWidth, clientHeight);
    resize(kClientWidth, clientHeight + menuBar()->sizeHint().height());
    LayOut();
    SetHistoryListener([this] { ShowDocumentName(); });
    g_EndGestures = EndEveryGesture;
    ShowDocumentName();
}

// The window's time cursor (see main_window.h) ---------------------------------

double MainWindow::PlacedCursor() const {
    if (cursor_.slot != No || cursor_.document != DocumentMusicSerial() || cursor_.song != EditorSongSerial())
        return std::nan("");
    return cursor_.seconds;
}

void MainWindow::PlaceCursor(double seconds, int slot) {
    if (slot < 0 || slot >= kSlotCount || !std::isfinite(seconds)) return;
    cursor_ = {seconds, slot, DocumentMusicSerial(), EditorSongSerial()};
    No = slot;
    ShowDocumentState();
}

void MainWindow::ScrubAt(double seconds) {
    trackView_.SetScrub(seconds);
    const std::shared_ptr<const Song>& song = EditorMusic().song();
    const SongPlayer* player = EditorMusic().player();
    // The song playing with the dance is heard already.
    if (!song || (player && player->Playing())) return EndScrub();
    // One scrubber for the window's life: ending one waits for its sound thread.
    if (!scrub_)
        scrub_ = std::make_unique<Scrubber>(song);
    else
        scrub_->SetSong(song);
    const MusicSettings& music = DocumentMusic();
    scrub_->SetGain(music.muted ? 0.0 : music.volume);
    if (std::isfinite(seconds))
        scrub_->Scrub(seconds);
    else
        scrub_->Warm();
}

void MainWindow::EndScrub() {
    trackView_.SetScrub(std::nan(""));
    if (scrub_) scrub_->Stop();
}

// The history outlives the window; it stops telling a window that is gone.
MainWindow::~MainWindow() {
    SetHistoryListener({});
    g_EndGestures = nullptr;
    // The pages go with this window's widgets: nothing may send them a message after.
    ForgetPanelHost();
}

void MainWindow::LayOut() {
    QWidget* client = centralWidget();
    const int w = client->width(), h = client->height();
    PlacePanelHost(panel_, w, 0);
    const int timeline = timelineShown_ ? TimelineHeight(timeline_) + PoseValuesHeight(values_) : 0;
    ViewWidth = qMax(1, w - kPanelWidth);
    ViewHeight = qMax(1, h - timeline);
    view_->setGeometry(0, 0, ViewWidth, ViewHeight);
    MoveWindow(values_, 0, ViewHeight, ViewWidth, PoseValuesHeight(values_));
    MoveWindow(timeline_, 0, ViewHeight + PoseValuesHeight(values_), ViewWidth, TimelineHeight(timeline_));
}

void MainWindow::SetTimelineShown(bool shown) {
    timelineShown_ = shown;
    ShowWindow(timeline_, shown);
    ShowWindow(values_, shown);
    LayOut();
}

void MainWindow::ShowSlots() {
    if (!timelineShown_ || !Cha.pTop) return;
    TimelineState s;
    static_assert(kTimelineSlots == kSlotCount);
    std::memcpy(s.stored, SlotStored, sizeof s.stored);
    std::memcpy(s.speed, Cha.Speed, sizeof s.speed);
    int from = 0, to = 0;
    ShownPlayRange(&from, &to, &s.commonSpeed);
    s.common = AnimeFramePlus;
    s.current = No;
    s.hasRange = from >= 0 && from < to && to < kSlotCount;
    s.rangeFrom = from, s.rangeTo = to;
    s.playing = Cha.Playing == 1;
    s.playTo = Cha.PlayNo;
    s.playFraction = qBound(0.0f, Cha.AnimeFrame, 1.0f);
    s.playOnce = Cha.Loop == 0;
    s.cursor = PlacedCursor();
    std::copy(SegmentCurves, SegmentCurves + kSlotCount, s.curve);
    for (const CameraKey& k : DocumentCameraTrack().keys) s.camera.push_back({k.time, k.cut, k.curve});
    // The song's waveform and beats under the cells.
    if (const SongPeaks* peaks = EditorSongPeaks()) {
        const MusicSettings& music = DocumentMusic();
        s.song.serial = uint64_t(EditorSongSerial());
        s.song.peaks = [peaks](double from, double to, int columns, std::vector<TimelinePeak>* out) {
            static thread_local std::vector<Peak> got;
            peaks->Columns(from, to, size_t(columns), &got);
            out->resize(got.size());
            for (size_t i = 0; i < got.size(); ++i) (*out)[i] = {got[i].min, got[i].max};
        };
        s.song.sampleRate = peaks->SampleRate();
        s.song.frames = int64_t(peaks->Frames());
        s.song.offset = music.offset;
        s.song.showBeats = music.hasGrid;
        s.song.bpm = music.grid.bpm;
        s.song.firstBeat = music.grid.firstBeat;
        s.song.beatsPerBar = music.beatsPerBar;
        s.song.barBeat = music.barBeat;
        s.song.notice = EditorTempoNotice();
        for (const MusicSection& sec : music.sections)
            s.song.sections.push_back({sec.start, sec.end, QString::fromStdString(sec.label)});
        for (const SongMarker& m : music.markers) s.song.markers.push_back({m.time, m.name});
    }
    const int height = TimelineHeight(timeline_);
    TimelineSetState(timeline_, s);
    // A song's band makes the timeline taller, or lower again.
    if (TimelineHeight(timeline_) != height) LayOut();
}

void MainWindow::ShowPoseValues() {
    if (!timelineShown_ || !Cha.pTop || !pGet) return;
    float values[6];
    CurrentPoseValues(values);
    PoseValuesSet(values_, values);
}

void MainWindow::ShowDocumentName() {
    QString title = QStringLiteral("Kavelin ver1.17");
    const QString name = DocumentName();
    if (!name.isEmpty()) title += QStringLiteral(" - ") + name;
    if (!HistoryIsClean()) title += QStringLiteral(" *");
    setWindowTitle(title);
    QMenuBar* bar = menuBar();
    QAction* undo = MenuAction(bar, IDM_UNDO);
    QAction* redo = MenuAction(bar, IDM_REDO);
    // The recent files, numbered for the keyboard, newest first.
    const QStringList recent = RecentFiles();
    for (int i = 0; i < kRecentFiles; ++i) {
        QAction* a = MenuAction(bar, IDM_RECENT_FIRST + i);
        a->setVisible(i < recent.size());
        if (i >= recent.size()) continue;
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(SplitPath(recent[i]).name));
        a->setStatusTip(recent[i]);
        a->setToolTip(recent[i]);
    }
    undo->setEnabled(CanUndo());
    const QString undoText = QCoreApplication::translate("Menu", "元に戻す");
    undo->setText(CanUndo() ? undoText + QStringLiteral(": ") + UndoText() : undoText);
    redo->setEnabled(CanRedo());
    const QString redoText = QCoreApplication::translate("Menu", "やり直し");
    redo->setText(CanRedo() ? redoText + QStringLiteral(": ") + RedoText() : redoText);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.size() == 1 && urls[0].isLocalFile() &&
        urls[0].toLocalFile().endsWith(QStringLiteral(".mod"), Qt::CaseInsensitive))
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.size() != 1 || !urls[0].isLocalFile()) return;
    e->acceptProposedAction();
    OpenPathCommand(urls[0].toLocalFile());
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    // Esc lets go of a stage's handle: the dancer goes back.
    if (e->key() == Qt::Key_Escape && stage_->HandleHeld() != StageEditor::kHandleNone) {
        stage_->HandleCancel();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    e->ignore();
    if (OnClose(this)) {
        hide();
        PostQuitMessage(0);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
    if (watched == centralWidget() && e->type() == QEvent::Resize) LayOut();
    // Presses on the panel's controls are theirs; the view and bare client area are ours.
    if (watched != view_ && watched != centralWidget()) return false;
    // The stage's handle held follows the cursor.
    if (e->type() == QEvent::MouseMove && watched == view_ &&
        stage_->HandleHeld() != StageEditor::kHandleNone) {
        const QPoint at = view_->mapTo(centralWidget(), static_cast<QMouseEvent*>(e)->position().toPoint());
        stage_->HandleDrag(at.x(), at.y());
        return true;
    }
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease &&
        e->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* m = static_cast<QMouseEvent*>(e);
    if (watched == centralWidget() && centralWidget()->childAt(m->position().toPoint())) return false;
    // The second press of a double-click has no handler of its own.
    if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
        const QPoint at = static_cast<QWidget*>(watched)->mapTo(centralWidget(), m->position().toPoint());
        OnLButtonDown(this, at.x(), at.y());
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton) {
        OnLButtonUp();
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && m->button() == Qt::RightButton) {
        OnRButtonDblClk();
        return true;
    }
    return false;
}

namespace {

// What a drag may change, from its press on, and how it edits.
PoseCapture gDragBefore;
int32_t gDragMode = 0;
MOTIONOBJ* gDragPart = nullptr;  // the part the step is named after

// A drag is one undo step from its press to its release. While playback
// runs, the next step overwrites what a drag did, so nothing is recorded.
void EndDrag() {
    if (Downflg != 1 || !Cha.pTop) return;
    // The motion polled since the last frame belongs to this drag.
    ApplyDragMotion();
    if (Cha.Playing == 1 || gDragBefore.parts.empty()) return;
    const QString what = gDragMode == 0   ? QCoreApplication::translate("MainWindow", "回転 %1")
                         : gDragMode == 1 ? QCoreApplication::translate("MainWindow", "移動 %1")
                                          : QCoreApplication::translate("MainWindow", "IK %1");
    const QString text = what.arg(PartText(gDragPart ? gDragPart : gDragBefore.parts.front().part));
    RecordPoseChange(text, std::move(gDragBefore));
    gDragBefore = {};
}

}  // namespace

void OnLButtonDown(HWND window, int x, int y) {
    SetFocus(window);
    // A release outside the window went unseen: that drag ends here.
    EndDrag();
    pt = {x, y};
    // A press on the selected part's ring or arrow picks nothing yet: a
    // click there picks at the release, a drag turns or moves with it.
    const bool onGizmo = Cha.pTop && GizmoPress(pt.x, pt.y);
    // The edited dancer's ring or arrows on the floor: they move or turn it, nothing is picked.
    auto* main = dynamic_cast<MainWindow*>(window);
    if (!onGizmo && main && main->StageEditing()->HandlePress(pt.x, pt.y)) return;
    // Another dancer of a stage pressed: it becomes the one edited, nothing is dragged.
    if (!onGizmo && main && main->StageEditing()->ClickAt(pt.x, pt.y)) {
        ShowSelection();
        return;
    }
    if (Cha.pTop && !onGizmo) PickAt(Cha.pTop, pt.x, pt.y);
    ShowSelection();
    Downflg = 1;
    gDragMode = Modeflg;
    if (pGet) gDragBefore = CapturePartPose(pGet);
    gDragPart = pGet;
    // A reach turns the parent and the grandparent: the step keeps those.
    if (ReachPress(pt.x, pt.y)) gDragBefore = CapturePartPose(ReachChainTop());
}

void OnLButtonUp() {
    if (auto* main = dynamic_cast<MainWindow*>(g_hwnd)) main->StageEditing()->HandleRelease();
    EndDrag();
    Downflg = 0;
    ReachRelease();
    POINT click;
    if (GizmoRelease(&click) && Cha.pTop) {
        PickAt(Cha.pTop, click.x, click.y);
        ShowSelection();
    }
}

void EndEveryGesture() {
    EndDrag();
    Downflg = 0;
    ReachRelease();
    GizmoRelease(nullptr);
    gDragBefore = {};
    gDragPart = nullptr;
    if (auto* main = dynamic_cast<MainWindow*>(g_hwnd)) {
        TimelineEndDrag(main->Timeline());
        // A stage's handle gives the dancer back: the document may be going.
        main->StageEditing()->HandleCancel();
    }
}

void OnRButtonDblClk() {
    CameraX = 30.0f;
    CameraY = 135.0f;
}

bool OnClose(HWND) {
    // With unsaved changes the question is whether to save them; without,
    // whether to quit at all.
    EndGestures();
    if (!HistoryIsClean()) return MaybeSaveChanges();
    return MessageBoxA(QCoreApplication::translate("MainWindow", "終了しますか？"),
                       QCoreApplication::translate("MainWindow", "終了確認"), MB_YESNO) == IDYES;
}

namespace {

// One entry of a group checked, the others not; the menu is fetched anew each time.
void CheckOnly(HWND window, int on, std::initializer_list<int> group) {
    for (int id : group) CheckMenuItem(GetMenu(window), id, id == on ? MF_CHECKED : MF_UNCHECKED);
}

void Toggle(HWND window, int32_t* flag, int id) {
    *flag = *flag == 0 ? 1 : 0;
    CheckMenuItem(GetMenu(window), id, *flag == 1 ? MF_CHECKED : MF_UNCHECKED);
}

void Shade(HWND window, int32_t level, int id) {
    Shadowflg = level;
    CheckOnly(window, id, {IDM_SHADE_LIGHT, IDM_SHADE_NORMAL, IDM_SHADE_DARK, IDM_SHADE_BLACK});
}

void Outline(HWND window, float size, int id) {
    LineSize = size;
    Sizeflg = 1;
    CheckOnly(window, id, {IDM_OUTLINE_THIN, IDM_OUTLINE_NORMAL, IDM_OUTLINE_THICK});
}

// The file an export writes: asked with `filter`, in the start directory,
// named after the open file; `suffix` added when none is typed. Empty when
// cancelled.
QString AskExportFile(const QString& caption, const QString& filter, const QString& suffix) {
    FileQuestion q;
    q.title = caption;
    q.filters = {filter};
    q.startDir = LocalToQString(CurrentPath);
    q.save = true;
    const QString stem = QFileInfo(LocalToQString(FileName)).completeBaseName();
    q.startFile = QDir(q.startDir).filePath((stem.isEmpty() ? QStringLiteral("dance") : stem) + suffix);
    const FileAnswer file = CurrentPrompter()->AskFile(q);
    if (!file.accepted || file.path.isEmpty()) return {};
    QString path = file.path;
    if (QFileInfo(path).suffix().isEmpty()) path += suffix;
    return path;
}

// The slot range an export writes, asked with `from`-`to` filled in (-1: slot
// 0, and the last stored slot). False when cancelled or not a range (said).
bool AskExportRange(const QString& caption, int* from, int* to) {
    const int first = *from < 0 ? 0 : *from;
    const int last = *to < 0 ? std::max(LastStoredSlot(Cha.pTop), first) : *to;
    QString range = QStringLiteral("%1-%2").arg(first).arg(last);
    if (!CurrentPrompter()->AskText(
            QCoreApplication::translate("MainWindow", "書き出すスロットの範囲（始め-終わり）"), &range))
        return false;
    static const QRegularExpression kRange(QStringLiteral("^\\s*(\\d{1,3})\\s*[-~〜～]\\s*(\\d{1,3})\\s*$"));
    const QRegularExpressionMatch m = kRange.match(range);
    if (!m.hasMatch()) {
        MessageBoxA(
            QCoreApplication::translate(
                "MainWindow", "範囲は「0-99」のように、始めと終わりのスロット番号で入力してください。"),
            caption, MB_OK);
        return false;
    }
    *from = m.captured(1).toInt();
    *to = m.captured(2).toInt();
    return true;
}

// The open document's name for an export, else the file's.
QString ExportTitle(const QString& path) {
    const QString stem = QFileInfo(LocalToQString(FileName)).completeBaseName();
    return stem.isEmpty() ? QFileInfo(path).completeBaseName() : stem;
}

// What an export says when it is done: the file, its warnings and the meshes
// found elsewhere.
void TellExported(const QString& caption, const QString& path, const QStringList& warnings,
                  const std::vector<QString>& foundByTrailingPart,
                  const std::vector<QString>& foundBesideFile) {
    QString text =
        QCoreApplication::translate("MainWindow", "%1 に書き出しました。").arg(QFileInfo(path).fileName());
    if (!warnings.isEmpty()) text += QStringLiteral("\n\n") + warnings.join(QLatin1Char('\n'));
    if (!foundByTrailingPart.empty())
        text += QStringLiteral("\n\n") + FoundByTrailingPartNotice(foundByTrailingPart);
    if (!foundBesideFile.empty()) text += QStringLiteral("\n\n") + FoundBesideFileNotice(foundBesideFile);
    MessageBoxA(text, caption, MB_OK);
}

// The progress window of an export: shown after half a second, cancelled
// with its button; Step is what the writer calls as it goes.
struct ExportProgressWindow {
    ExportProgressWindow(const QString& caption, const QString& label) : dialog(g_hwnd) {
        dialog.setWindowTitle(caption);
        dialog.setLabelText(label);
        dialog.setCancelButtonText(QCoreApplication::translate("MainWindow", "キャンセル"));
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(500);
    }
    ExportProgress Step() {
        return [this](int done, int total) {
            dialog.setMaximum(total);
            dialog.setValue(done);
            return !dialog.wasCanceled();
        };
    }
    QProgressDialog dialog;
};

// "書き出し" → "glTF 2.0 (.glb)…": the open choreography as it stands (saved
// or not) into a .glb; the range and the speeds are those of the page in
// front (the pose page plays at the common step, the animation page at the
// slots' own speeds). The document is only read.
void ExportGltfCommand() {
    const QString caption = QCoreApplication::translate("MainWindow", "glTF 2.0 で書き出し");
    GltfExportOptions o;
    if (FrontPageRange(&o.from, &o.to, &o.commonSpeed)) o.speed = AnimeFramePlus;
    const QString path = AskExportFile(
        caption, QCoreApplication::translate("MainWindow", "glTF バイナリ (*.glb)"), QStringLiteral(".glb"));
    if (path.isEmpty() || !AskExportRange(caption, &o.from, &o.to)) return;

    // Meshes and textures are found from the start directory, as when loading.
    SetCurrentDirectoryA(CurrentPath);
    if (!DocumentPath().isEmpty()) o.modFolder = SplitPath(DocumentPath()).folder;
    ExportProgressWindow progress(caption,
                                  QCoreApplication::translate("MainWindow", "メッシュを書き出しています"));
    const GltfExportResult r = ExportGltf(Cha, ExportTitle(path), path, o, progress.Step());
    progress.dialog.reset();
    if (!r.ok) {
        MessageBoxA(r.error, QCoreApplication::translate("MainWindow", "書き出し失敗"), MB_OK);
        return;
    }
    TellExported(caption, path, r.warnings, r.foundByTrailingPart, r.foundBesideFile);
}

// "書き出し" → "Webページ…": the open choreography as one web page with the
// document's song under it, at its offset, seen as the view shows it now
// (camera angles and distance, background, grid, toon shading) or through the
// document's camera track when it has one; the page plays the
// slots' own speeds, as the song wants. The document is only read.
void ExportWebPageCommand(HWND window) {
    const QString caption = QCoreApplication::translate("MainWindow", "Webページに書き出し");
    WebPageOptions o;
    bool commonSpeed = false;
    FrontPageRange(&o.from, &o.to, &commonSpeed);
    const QString path = AskExportFile(
        caption, QCoreApplication::translate("MainWindow", "Webページ (*.html)"), QStringLiteral(".html"));
    if (path.isEmpty() || !AskExportRange(caption, &o.from, &o.to)) return;
    if (DocumentMusic().HasSong()) {
        o.songPath = DocumentMusic().path;
        o.songOffset = DocumentMusic().offset;
    }
    o.yaw = CameraY, o.pitch = CameraX, o.distance = Mz;
    o.red = Red, o.green = Green, o.blue = Blue;
    o.grid = Lineflg != 0;
    o.toon = TOONflg == 1;
    const CameraTrack track = DocumentCameraTrack();
    o.camera = &track;  // the page's view follows it, as the view does
    o.outline = LineSize;
    const int shades[] = {IDM_SHADE_LIGHT, IDM_SHADE_NORMAL, IDM_SHADE_DARK, IDM_SHADE_BLACK};
    for (int level = 1; level <= 4; ++level)
        if (GetMenuState(GetMenu(window), shades[level - 1]) == MF_CHECKED) o.shade = level;

    SetCurrentDirectoryA(CurrentPath);
    if (!DocumentPath().isEmpty()) o.modFolder = SplitPath(DocumentPath()).folder;
    ExportProgressWindow progress(caption,
                                  QCoreApplication::translate("MainWindow", "人形と曲を書き出しています"));
    const WebPageResult r = ExportWebPage(Cha, ExportTitle(path), path, o, progress.Step());
    progress.dialog.reset();
    if (!r.ok) {
        MessageBoxA(r.error, QCoreApplication::translate("MainWindow", "書き出し失敗"), MB_OK);
        return;
    }
    TellExported(caption, path, r.warnings, r.foundByTrailingPart, r.foundBesideFile);
}

}  // namespace

void OnCommand(HWND window, int id) {
    if (id >= IDM_RECENT_FIRST && id < IDM_RECENT_FIRST + kRecentFiles) {
        const QStringList recent = RecentFiles();
        if (id - IDM_RECENT_FIRST < recent.size()) OpenPathCommand(recent[id - IDM_RECENT_FIRST]);
        if (auto* main = dynamic_cast<MainWindow*>(window)) main->ShowDocumentName();
        return;
    }
    if (id >= IDM_MUSIC_FIRST && id <= IDM_MUSIC_LAST) {
        MusicCommand(window, id);
        return;
    }
    switch (id) {
        case IDM_NEW:
            NewCommand();
            break;
        case IDM_OPEN:
            OpenCommand();
            break;
        case IDM_SAVE:
            SaveCommand();
            break;
        case IDM_SAVE_AS:
            SaveAsCommand();
            break;
        case IDM_IMPORT_GLTF:
            ImportGltfFigureCommand();
            break;
        case IDM_STAGE_OPEN:
        case IDM_STAGE_NEW:
        case IDM_STAGE_ADD:
        case IDM_STAGE_PLACE:
        case IDM_STAGE_MIRROR:
        case IDM_STAGE_DELAY:
        case IDM_STAGE_ARRANGE:
        case IDM_STAGE_LEFT:
        case IDM_STAGE_RIGHT:
        case IDM_STAGE_BACK:
        case IDM_STAGE_FRONT:
            if (auto* main = dynamic_cast<MainWindow*>(window)) StageCommand(main->StageEditing(), id);
            break;
        case IDM_EXIT:
            window->close();
            break;
        case IDM_UNDO:
        case IDM_REDO:
            // Playback would overwrite the pose the step puts back; a drag
            // would go on with a part the step may take out of the tree.
            StopPlayback();
            EndEveryGesture();
            if (id == IDM_UNDO)
                UndoLastStep();
            else
                RedoNextStep();
            break;
        case IDM_TIMELINE: {
            const bool shown = GetMenuState(GetMenu(window), IDM_TIMELINE) != MF_CHECKED;
            CheckMenuItem(GetMenu(window), IDM_TIMELINE, shown ? MF_CHECKED : MF_UNCHECKED);
            if (auto* main = dynamic_cast<MainWindow*>(window)) main->SetTimelineShown(shown);
            break;
        }
        case IDM_ONION:
            Toggle(window, &Onionflg, IDM_ONION);
            break;
        case IDM_GIZMOS:
            Toggle(window, &Gizmoflg, IDM_GIZMOS);
            SetGizmosShown(Gizmoflg == 1);
            break;
        case IDM_COPY_POSE:
        case IDM_COPY_PART_POSE:
        case IDM_COPY_SLOT:
            CopyPoseCommand(id == IDM_COPY_SLOT, id == IDM_COPY_PART_POSE);
            break;
        case IDM_PASTE_POSE:
        case IDM_PASTE_MIRRORED:
        case IDM_PASTE_SLOT:
        case IDM_PASTE_SLOT_MIRRORED:
            StopPlayback();
            PastePoseCommand(id == IDM_PASTE_SLOT || id == IDM_PASTE_SLOT_MIRRORED,
                             id == IDM_PASTE_MIRRORED || id == IDM_PASTE_SLOT_MIRRORED);
            break;
        case IDM_INSERT_SLOT:
            InsertSlotCommand();
            break;
        case IDM_DELETE_SLOT:
            DeleteSlotCommand();
            break;
        case IDM_PLAY_STOP:
            TogglePlayback();
            break;
        case IDM_NEXT_SLOT:
        case IDM_PREV_SLOT:
            StepSlot(id == IDM_NEXT_SLOT ? 1 : -1);
            break;
        case IDM_EXPORT_GLTF:
            ExportGltfCommand();
            break;
        case IDM_EXPORT_WEB_PAGE:
            ExportWebPageCommand(window);
            break;
        case IDM_EXPORT_VIDEO: {
            // The song goes under the video at the offset it plays at; a stage open is the video.
            auto* main = dynamic_cast<MainWindow*>(window);
            StageEditor* stage = main && main->StageEditing()->Active() ? main->StageEditing() : nullptr;
            ExportVideoCommand(window, g_view,
                               DocumentMusic().HasSong()
                                   ? VideoSong{DocumentMusic().path, DocumentMusic().offset}
                                   : VideoSong{},
                               stage ? &stage->Current() : nullptr, stage ? stage->Path() : QString());
            break;
        }
        case IDM_VERSION:
            MessageBoxA(QStringLiteral("Version 1.17"),
                        QCoreApplication::translate("MainWindow", "バージョン情報"), MB_OK);
            break;
        case IDM_CAMERA_KEY: {
            auto* main = dynamic_cast<MainWindow*>(window);
            RecordCameraKeyCommand(main ? main->PlacedCursor() : std::nan(""));
            break;
        }
        case IDM_CAMERA_AUTO:
        case IDM_CAMERA_ANOTHER: {
            // Each "別の案" takes the next take of the pass; the count is the menu entry's.
            QAction* another = GetMenu(window) ? MenuAction(GetMenu(window), IDM_CAMERA_ANOTHER) : nullptr;
            const unsigned take =
                id == IDM_CAMERA_AUTO || !another ? 0 : another->property("take").toUInt() + 1;
            if (another) another->setProperty("take", take);
            QString why;
            if (!AutoCameraCommand(take, &why))
                MessageBoxA(why, QCoreApplication::translate("MainWindow", "カメラを自動で付ける"), MB_OK);
            break;
        }
        case IDM_CAMERA_VIEW:
            if (auto* main = dynamic_cast<MainWindow*>(window)) {
                main->TrackView().SetOn(!main->TrackView().On());
                CheckMenuItem(GetMenu(window), id, main->TrackView().On() ? MF_CHECKED : MF_UNCHECKED);
            }
            break;
        case IDM_FIXED_CAMERA:
        case IDM_FOLLOW_CAMERA:
        case IDM_SMOOTH_CAMERA:
            cflg = id == IDM_FIXED_CAMERA ? 1 : id == IDM_SMOOTH_CAMERA ? 2 : 0;
            CheckOnly(window, id, {IDM_FIXED_CAMERA, IDM_FOLLOW_CAMERA, IDM_SMOOTH_CAMERA});
            break;
        case IDM_LINES:
            Toggle(window, &Lineflg, IDM_LINES);
            break;
        case IDM_TEXT:
            Toggle(window, &STRflg, IDM_TEXT);
            break;
        case IDM_TOON:
            Toggle(window, &TOONflg, IDM_TOON);
            break;
        case IDM_SHADE_LIGHT:
            Shade(window, 1, id);
            break;
        case IDM_SHADE_NORMAL:
            Shade(window, 2, id);
            break;
        case IDM_SHADE_DARK:
            Shade(window, 3, id);
            break;
        case IDM_SHADE_BLACK:
            Shade(window, 4, id);
            break;
        case IDM_OUTLINE_THIN:
            Outline(window, 0.02f, id);
            break;
        case IDM_OUTLINE_NORMAL:
            Outline(window, 0.05f, id);
            break;
        case IDM_OUTLINE_THICK:
            Outline(window, 0.09f, id);
            break;
        default:
            break;
    }
}
