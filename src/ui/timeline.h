// The timeline under the 3-D view: the pose slots in a row, each cell as wide
// as the segment ending at that slot plays, under a ruler of seconds that
// counts from slot 0's pose (the end of cell 0, as the song's time does);
// stored slots carry a key mark, the current slot and the play range are shown
// and, while playing, a play head moves through the segment being played.
//
// A click picks a slot (or a marker's flag on the ruler, or a camera key in its lane: timeline_camera.h), a
// double-click asks for its pose, a drag over slots sets a range (or, in the song's band, moves a section's
// edge: timeline_song_edit.h), the wheel scrolls and Ctrl with the wheel zooms around the cursor; the context
// menu switches playing once. With a song, Shift+Left/Right move to the slot at the previous/next beat, Ctrl+
// to the bar, Ctrl+Shift+ to the section and Alt+ to the marker. Where the editor takes a time cursor (the
// cursor hooks), a song shows one as a line: pressing and dragging on the ruler or the waveform
// moves it (Shift snaps it to the nearest beat), and the keys above move it instead of the slot.
// Everything the user asks for goes to hooks: the timeline never changes its own state. A
// right-click on a slot, or inside the range, offers the timing curves of the segments it covers;
// each segment that is not linear shows its curve as a small glyph in its cell. The editor hands it
// that state once per frame (TimelineSetState), which costs a compare when nothing changed.
//
// The cell arithmetic (segment steps, the slot at an x and the x of a slot)
// is plain code that needs no display: TimelineAxis and its functions.
#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/math/timing_curve.h"
#include "platform/win/hwnd.h"
#include "timeline_camera.h"
#include "timeline_song.h"
#include "timeline_song_edit.h"

constexpr int kTimelineSlots = 200;
// One playback step.
constexpr int kTimelineStepMs = 17;
// Segments longer than this count as this long (about 4.7 hours).
constexpr int kTimelineMaxSteps = 1000000;
// Widest cell, in steps: a segment that never ends or plays longer gets this
// width (5.1 s, three times the slowest speed of the slider), so one slot
// cannot take the whole strip.
constexpr int kTimelineMaxCellSteps = 300;

// What the timeline shows; the editor fills one every frame.
struct TimelineState {
    bool stored[kTimelineSlots] = {};  // slots holding a pose
    float speed[kTimelineSlots] = {};  // per-slot speeds: of the segment that ends at each slot
    bool commonSpeed = true;           // every segment at `common` instead
    float common = 0.05f;
    int current = -1;  // the current slot (No); -1 none
    bool hasRange = false;
    int rangeFrom = 0, rangeTo = 0;  // the play range of the page in front
    bool playing = false;
    int playTo = 0;            // the slot playback moves towards (the range's first slot in the lead-in)
    float playFraction = 0.f;  // how far along that segment, 0..1
    bool playOnce = false;     // check of the context menu's entry
    // The timing curve of the segment that ends at each slot; a glyph shows
    // every one that is not linear.
    TimingCurve curve[kTimelineSlots] = {};
    TimelineSong song;  // waveform and beats under the cells; none by default
    // The time cursor, in song seconds; NaN: it stands at the current slot's pose.
    double cursor = std::numeric_limits<double>::quiet_NaN();
    // The camera track's keys in time order, in a lane under the slots while there are any.
    std::vector<TimelineCameraKey> camera;
};

// What the user asked for; any may be empty.
struct TimelineHooks {
    std::function<void(int slot)> slotClicked;
    std::function<void(int slot)> slotDoubleClicked;
    std::function<void(int from, int to)> rangeDragged;  // from < to
    std::function<void(bool on)> playOnceToggled;
    std::function<void()> copy;   // Ctrl+C while the timeline has the focus
    std::function<void()> paste;  // Ctrl+V
    // A curve picked from the context menu for the segments ending at slots
    // from..to (from <= to): the right-clicked slot, or the whole range when
    // the click was inside it.
    std::function<void(int from, int to, const TimingCurve& curve)> curveChosen;
    // "カーブ編集…" for the same slots.
    std::function<void(int from, int to)> editCurve;
    // Markers of the song: "M" adds one at the current slot, a double-click on
    // a flag renames it, Delete removes the flag picked with a click.
    std::function<void()> addMarker;
    std::function<void(int index)> renameMarker;
    std::function<void(int index)> removeMarker;
    // The time cursor, shown with a song only where cursorPlaced is given. It
    // comes to rest at `seconds` (a drag released, a key of moving by the
    // music); `slot` is the slot at or nearest before it (TimelineSlotAtSeconds).
    std::function<void(double seconds, int slot)> cursorPlaced;
    // Pressed or dragged to `seconds`, the button still held.
    std::function<void(double seconds)> cursorDragged;
    // The drag of the cursor is over: released (before cursorPlaced) or
    // forgotten (TimelineEndDrag).
    std::function<void()> cursorDragEnded;
    // The pointer came over the timeline while a song is shown: a drag of the
    // cursor may follow.
    std::function<void()> cursorNear;
    // Bars and sections corrected on the ruler and the song's band.
    TimelineSongEditHooks songEdits;
    // Camera keys moved, removed and given another way to the next key in their lane.
    TimelineCameraHooks camera;
};

// Steps playback takes over a segment at `speed`: the number of float
// additions of it, from 0, until the sum reaches 1 (0.05 takes 20). 0 when it
// never ends (speed 0, negative, NaN, or too small to move the sum); more than
// kTimelineMaxSteps count as kTimelineMaxSteps.
int TimelineSegmentSteps(float speed);

// Where the cells lie: cell k spans the steps [edge[k], edge[k + 1]) from the
// start of slot 0's cell; in the widget, a step s lies at
// x = left + s * pxPerStep - scroll. Time is to scale over the steps
// [scaledFrom, scaledTo): around slot 0's pose, up to the first capped cell.
struct TimelineAxis {
    int32_t edge[kTimelineSlots + 1] = {};
    int32_t scaledFrom = 0, scaledTo = 0;
    double pxPerStep = 1.2;
    double scroll = 0.0;
    double left = 0.0;
};

// Lays the cells out from their segments' steps (TimelineSegmentSteps): each
// as many steps wide, or kTimelineMaxCellSteps for one that never ends or is
// longer.
void TimelineSetCells(TimelineAxis* axis, const int segmentSteps[kTimelineSlots]);
// The axis as the song under the cells sees it.
TimelineSongAxis TimelineSongAxisOf(const TimelineAxis& axis);
// Pixel column where a slot's cell starts; kTimelineSlots gives the end of the
// last cell.
int TimelineSlotX(const TimelineAxis& axis, int slot);
// The slot whose cell covers pixel column x, or -1 outside the cells.
int TimelineSlotAt(const TimelineAxis& axis, int x);

// The name of a curve as the menus show it: "リニア", "イーズイン",
// "イーズアウト", "イーズインアウト", "ホールド", or "カスタム" for a Bézier
// of its own.
QString TimelineCurveName(const TimingCurve& curve);

// A timeline in `parent`, in pixels, shown; `id` as a control's.
HWND CreateTimeline(HWND parent, int id, int x, int y, int w, int h, const TimelineHooks& hooks);
// Shows `state`; repaints only what changed, nothing when nothing did. A new
// current slot, or a new segment while playing, is scrolled into view.
void TimelineSetState(HWND timeline, const TimelineState& state);
// Forgets a press on a slot, a range drag or a drag of the time cursor under
// way: its release then neither chooses a slot, sets a range nor places the
// cursor (the document it was made on has gone); cursorDragEnded is told. A
// drag of the scroll bar goes on.
void TimelineEndDrag(HWND timeline);
// The height the timeline needs for its ruler, numbers, marks and scroll bar,
// the camera lane while the track has keys and the song's band while a song
// is shown.
int TimelineHeight(HWND timeline);
// The slot a key of moving by the music reaches from `current`: the first
// slot after it (dir > 0) whose pose is at or past the next beat, bar start,
// section start or marker of the song (TimelineSongJump), or the last before
// it (dir < 0) at or before the previous one; -1 when there is none. Only
// poses where time is to scale count.
int TimelineJumpSlot(const TimelineAxis& axis, const TimelineSong& song, int current, TimelineJump kind,
                     int dir);
// The slot whose pose is at `seconds` of the song (to a millisecond) or the
// nearest before it, among the poses where time is to scale; the first of
// those when `seconds` lies before them all, -1 without a song.
int TimelineSlotAtSeconds(const TimelineAxis& axis, const TimelineSong& song, double seconds);
// The slot under x (the timeline's coordinates), or -1.
int TimelineSlotAt(HWND timeline, int x);
// A slot's cell in the row of key marks, in the timeline's coordinates (it can
// lie outside the visible part); a stored slot's mark sits at its middle.
QRect TimelineSlotRect(HWND timeline, int slot);
// The camera lane's rows (empty while it is not shown) and the column of a
// camera key's time (seconds from slot 0's pose), in the timeline's coordinates.
QRect TimelineCameraLane(HWND timeline);
int TimelineCameraX(HWND timeline, double seconds);
