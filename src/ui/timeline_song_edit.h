// Correcting the song's bars and sections on the timeline: a right-click
// near a beat line (over the ruler or the song's band) offers to make that
// beat the first of its bar; a right-click over a section in the band offers
// to split it at the nearest bar line, join it with the next and relabel it;
// a section's edge in the band is dragged to another bar line.
//
// Like the rest of the timeline it changes nothing itself: the hooks hear
// what the user asked for, in song seconds, and the editor snaps, checks and
// records it (the sections' order, bar lines, undo).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "timeline_song.h"

class QAction;
class QMenu;
class QPainter;
class QPalette;
class QRect;

struct TimelineSongEditHooks {
    std::function<void(double seconds)> barStart;  // the beat at `seconds` starts a bar
    // Section `index`'s end (or start) dragged to `seconds`.
    std::function<void(int index, bool end, double seconds)> moveSectionEdge;
    std::function<void(double seconds)> splitSection;  // at the bar line nearest `seconds`
    std::function<void(int index)> joinSection;        // with the next one
    // Section `index` relabelled; an empty label asks the user for a name.
    std::function<void(int index, const QString& label)> labelSection;
};

// A beat line drawn within `reach` pixels of column x: its song seconds; NaN
// when there is none (no beats drawn there, or too crowded to tell apart).
double TimelineBeatNear(const TimelineSongAxis& axis, const TimelineSong& song, int x, int reach);
// The bar line nearest song time `seconds`: its time and its number (bar 1
// starts at the grid's bar beat, as the ruler numbers them). False without a tempo.
bool TimelineBarNear(const TimelineSong& song, double seconds, double* time, int64_t* number);
// The section at column x, or -1.
int TimelineSectionAt(const TimelineSongAxis& axis, const TimelineSong& song, int x);
// The section edge within `reach` pixels of column x, nearest first: section
// *index's start, or its end when *end. An edge two sections share counts as
// the later one's start.
bool TimelineSectionEdgeAt(const TimelineSongAxis& axis, const TimelineSong& song, int x, int reach,
                           int* index, bool* end);
// The labels the relabel menu offers: each label in use once, in order, then
// the first of "A".."Z" none has.
QStringList TimelineSectionLabels(const TimelineSong& song);

// The entries of the context menu for a right-click at column x.
class TimelineSongMenu {
public:
    // Adds them to `menu` (with a separator first) when the click is over the
    // ruler (`onRuler`) or the band (`onBand`) and there is something to offer.
    void Add(QMenu* menu, const TimelineSongAxis& axis, const TimelineSong& song, int x, bool onRuler,
             bool onBand, const TimelineSongEditHooks& hooks);
    // Runs `chosen` when it is one of them; false otherwise.
    bool Run(QAction* chosen, const TimelineSongEditHooks& hooks) const;

private:
    QAction* barStart_ = nullptr;
    QAction* split_ = nullptr;
    QAction* join_ = nullptr;
    QAction* name_ = nullptr;
    std::vector<std::pair<QAction*, QString>> labels_;
    double beat_ = 0, bar_ = 0;
    int section_ = -1;
};

// Dragging a section's edge along the band; the edge follows the bar line
// nearest the cursor.
class TimelineSectionDrag {
public:
    static constexpr int kReach = 3;  // pixels either side of an edge that grab it
    // A press at column x in the band: true when it grabbed an edge.
    bool Press(const TimelineSongAxis& axis, const TimelineSong& song, int x);
    // The cursor at x while held; true when the edge shown moved.
    bool Move(const TimelineSongAxis& axis, const TimelineSong& song, int x);
    // The release at x: the hook hears the edge and where it was let go.
    void Release(const TimelineSongAxis& axis, const TimelineSong& song, int x,
                 const TimelineSongEditHooks& hooks);
    void End() { index_ = -1; }
    bool Active() const { return index_ >= 0; }
    // The edge where it would land, over the band.
    void Paint(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, const QRect& band,
               const QPalette& pal) const;

private:
    int index_ = -1;
    bool end_ = false;
    double at_ = 0;  // song seconds shown
    int pressX_ = 0;
    bool moved_ = false;
};
