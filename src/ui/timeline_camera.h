// The camera lane under the slots: the camera track's keys as marks on the
// dance's time axis, a line between two keys where the camera moves from one
// to the next and none where it cuts. A key is picked with a click and
// dragged to another time (with Shift onto the song's nearest beat); Delete
// removes the picked one; a right-click on a key offers how the camera goes
// on to the next key: a cut, or a move along one of the timing curves.
//
// Like the rest of the timeline it changes nothing itself: the hooks hear
// what the user asked for and the editor records it (undo).
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/math/timing_curve.h"
#include "timeline_song.h"

class QAction;
class QMenu;
class QPainter;
class QPalette;
class QRect;

// A key as the lane shows it.
struct TimelineCameraKey {
    double time = 0;    // seconds from slot 0's pose
    bool cut = false;   // holds its shot until the next key
    TimingCurve curve;  // else the move to the next key
    bool operator==(const TimelineCameraKey&) const = default;
};

struct TimelineCameraHooks {
    std::function<void(int index, double seconds)> moveKey;  // dragged to `seconds` of the dance
    std::function<void(int index)> removeKey;
    std::function<void(int index, bool cut, const TimingCurve& curve)> setNext;
};

// The lane's height in pixels; it is shown while the track has keys.
constexpr int kTimelineCameraLane = 14;

// The key whose mark covers column x (the nearest within a few pixels), or -1.
int TimelineCameraKeyAt(const TimelineSongAxis& axis, const std::vector<TimelineCameraKey>& keys, int x);

// The lane where it meets `clip`. `selected` (an index, or -1) is outlined;
// a key being dragged (`dragged`, or -1) is drawn at `dragTo` seconds.
void PaintCameraLane(QPainter& p, const TimelineSongAxis& axis, const std::vector<TimelineCameraKey>& keys,
                     const QRect& lane, const QRect& clip, const QPalette& pal, int selected, int dragged,
                     double dragTo);

// The context menu of a right-click on key `index`; `curveName` names the
// timing curves as the rest of the timeline does.
class TimelineCameraMenu {
public:
    void Add(QMenu* menu, const std::vector<TimelineCameraKey>& keys, int index,
             const TimelineCameraHooks& hooks, QString (*curveName)(const TimingCurve&));
    // Runs `chosen` when it is one of the menu's; false otherwise.
    bool Run(QAction* chosen, const TimelineCameraHooks& hooks) const;

private:
    int index_ = -1;
    QAction* cut_ = nullptr;
    QAction* remove_ = nullptr;
    std::vector<std::pair<QAction*, TimingCurve>> curves_;
};

// A key dragged along the lane.
class TimelineCameraDrag {
public:
    static constexpr int kReach = 3;  // pixels the pointer moves before the key does
    // A press at column x: true when it took a key (Index()).
    bool Press(const TimelineSongAxis& axis, const std::vector<TimelineCameraKey>& keys, int x);
    // The pointer at x while held; `snap` puts the key on the song's nearest
    // beat. True when the key shown moved.
    bool Move(const TimelineSongAxis& axis, const TimelineSong& song, int x, bool snap);
    // The release at x: the hook hears where a key that moved was let go.
    void Release(const TimelineSongAxis& axis, const TimelineSong& song, int x, bool snap,
                 const TimelineCameraHooks& hooks);
    void End() { index_ = -1; }
    bool Active() const { return index_ >= 0; }
    int Index() const { return index_; }
    // Where the key is shown while dragged; only meaningful once Moved().
    double At() const { return at_; }
    bool Moved() const { return moved_; }

private:
    int index_ = -1;
    int pressX_ = 0;
    bool moved_ = false;
    double at_ = 0;
};
