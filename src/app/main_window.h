// The main window: menu, the 3-D view at the left of the client area and the
// panel at its right; mouse presses in the view pick and drag, the menu sets
// display and camera flags, closing asks first.
#pragma once

#include <QMainWindow>
#include <limits>
#include <memory>

#include "camera_view.h"
#include "platform/win/hwnd.h"

class GLView;
class Scrubber;
class StageEditor;

constexpr int IDC_TIMELINE = 3000;
constexpr int IDC_POSE_VALUES = 3001;
constexpr int kClientWidth = 1040;
constexpr int kClientHeight = 640;

// The window can be resized and maximised; it starts with a client area of
// kClientWidth x kClientHeight plus the timeline's height, the 3-D view
// taking all but the panel's width and the timeline under it.
class MainWindow final : public QMainWindow {
public:
    MainWindow();
    ~MainWindow() override;
    GLView* View() const { return view_; }
    QWidget* Panel() const { return panel_; }
    // The title names the open file and marks unsaved changes; "元に戻す" and
    // "やり直し" name the steps they would take; the recent files are listed.
    void ShowDocumentName();
    // The timeline under the view shows the document's slots as they are now,
    // and the pose values row the current part's values (called with every
    // frame drawn; each costs a compare when nothing changed).
    void ShowTimeline() {
        ShowSlots();
        ShowPoseValues();
    }
    void ShowSlots();
    void ShowPoseValues();
    void SetTimelineShown(bool shown);
    // The time cursor where it was placed on the timeline (a drag released, a
    // key of moving by the music), in song seconds; NaN once the current slot,
    // the document or the song changed since: it stands at the current slot's
    // pose then.
    double PlacedCursor() const;
    HWND Timeline() const { return timeline_; }
    // The stage open in the window, if any (stage_editor.h).
    StageEditor* StageEditing() const { return stage_.get(); }
    // "カメラで見る" (camera_view.h).
    CameraView& TrackView() { return trackView_; }
    HWND PoseValues() const { return values_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // A choreography file dropped on the window opens as if chosen in "開く…".
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The view takes the client area but the panel's strip on the right.
    void LayOut();
    // The timeline's time cursor: placed, and scrubbed while dragged (NaN
    // seconds: the output is only made ready).
    void PlaceCursor(double seconds, int slot);
    void ScrubAt(double seconds);
    void EndScrub();
    GLView* view_ = nullptr;
    QWidget* panel_ = nullptr;
    HWND timeline_ = nullptr;
    HWND values_ = nullptr;  // the current part's pose, typed exactly
    bool timelineShown_ = true;
    struct {
        double seconds = std::numeric_limits<double>::quiet_NaN();
        int slot = -1, document = -1, song = -1;  // what it was placed in
    } cursor_;
    std::unique_ptr<Scrubber> scrub_;  // the song under the dragged cursor
    std::unique_ptr<StageEditor> stage_;
    CameraView trackView_;
};

// What the window does with each message, callable on their own.
void OnCommand(HWND window, int id);            // a menu command
void OnLButtonDown(HWND window, int x, int y);  // focus, pick at client (x, y), start a drag
void OnLButtonUp();
// Ends the drag in the view as its release would (its edit one undo step) and
// forgets the timeline's press, with the button still held: the rest of that
// press drags nothing. Every change of document and every undo or redo calls
// it first.
void EndEveryGesture();
void OnRButtonDblClk();     // camera angles back to their start
bool OnClose(HWND window);  // true when the user agreed to close
