// Correcting bars and sections on the timeline (see timeline_song_edit.h).
#include "timeline_song_edit.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <algorithm>
#include <cmath>

namespace {

// A beat grid exists only when the song is shown with beats turned on, its tempo lies within
// 20–400 BPM, and both the first beat and the offset are finite. Every lookup below returns
// nothing without a grid, so a NaN or absurd tempo never reaches the divisions by bpm.
bool HasBeats(const TimelineSong& song) {
    return song.Shown() && song.showBeats && song.bpm >= 20.0 && song.bpm <= 400.0 &&
           std::isfinite(song.firstBeat) && std::isfinite(song.offset);
}

// Rounds to the nearest column, with halves going up, and clamps to ±1e9 before the int conversion
// so a far-off x stays in int range; e.g. 12.5 gives 13 and -0.5 gives 0.
int Column(double x) { return int(std::clamp(std::floor(x + 0.5), -1e9, 1e9)); }

// Two edges closer than this are one.
constexpr double kSameEdge = 1e-6;

// True when section i+1 starts where section i ends, within kSameEdge, so the two sections share
// one edge line; always false for the last section.
bool Shared(const TimelineSong& song, size_t i) {
    return i + 1 < song.sections.size() &&
           std::fabs(song.sections[i + 1].start - song.sections[i].end) < kSameEdge;
}

// The bar line nearest `t` strictly between lo and hi (a bound that is not
// `open` may be met); `t` itself without bars, NaN when no bar line fits.
double BarWithin(const TimelineSong& song, double t, double lo, bool loOpen, double hi, bool hiOpen) {
    // An open bound must be passed by more than kSameEdge; a closed bound may be missed by up to
    // kSameEdge.
    auto inside = [&](double x) {
        return (loOpen ? x > lo + kSameEdge : x >= lo - kSameEdge) &&
               (hiOpen ? x < hi - kSameEdge : x <= hi + kSameEdge);
    };
    double bar = 0;
    int64_t number = 0;
    // Without a bar grid the raw time is kept when it fits, so edges still follow the cursor
    // freely on a song with no tempo.
    if (!TimelineBarNear(song, t, &bar, &number)) return inside(t) ? t : std::nan("");
    // Past a bound: the first bar line back inside it.
    const double length = 60.0 / song.bpm * song.BeatsPerBar();
    // Steps forward by whole bars to the first line at or after lo, and one more bar when that
    // line sits on an open lo. E.g. lo 5, bar 3, length 2: ceil(1) × 2 gives 5; with lo open, 5 is
    // outside, so the result is 7.
    if (bar <= lo + kSameEdge) {
        bar += std::ceil((lo - bar) / length) * length;
        if (!inside(bar)) bar += length;
    } else if (bar >= hi - kSameEdge) {
        bar -= std::ceil((bar - hi) / length) * length;
        if (!inside(bar)) bar -= length;
    }
    // A range narrower than a bar may hold no bar line at all; NaN then tells Move that the edge
    // stays where it is.
    return inside(bar) ? bar : std::nan("");
}

}  // namespace

double TimelineBeatNear(const TimelineSongAxis& axis, const TimelineSong& song, int x, int reach) {
    const double none = std::nan("");
    if (!HasBeats(song)) return none;
    // Where beats are drawn at all, and far enough apart to pick one.
    int from = x - reach, to = x + reach + 1;
    // On false there is no beat; otherwise the result must fall in the half-open column range
    // [from, to), which is checked below.
    if (!TimelineSongColumns(axis, song, &from, &to)) return none;
    const double period = 60.0 / song.bpm;
    // The beat period is converted from seconds to pixels through pxPerStep / secondsPerStep;
    // lines closer than kTimelineMinBeatGap on screen are too crowded to pick one.
    if (period / axis.secondsPerStep * axis.pxPerStep < kTimelineMinBeatGap) return none;
    // k is the index of the beat nearest the clicked time, counted from firstBeat. E.g. firstBeat
    // 0.2, period 0.5, click at 1.4 s: k = round(2.4) = 2, t = 1.2.
    const double k = std::round((TimelineSongSecondsAt(axis, song.offset, x) - song.firstBeat) / period);
    const double t = song.firstBeat + k * period;
    const int at = Column(TimelineSongX(axis, song.offset, t));
    // The beat is mapped back to its column. It must be within reach of x, inside the drawn
    // columns, and within 0..Seconds() of the song.
    if (std::abs(at - x) > reach || at < from || at >= to || t < 0.0 || t > song.Seconds()) return none;
    return t;
}

bool TimelineBarNear(const TimelineSong& song, double seconds, double* time, int64_t* number) {
    if (!HasBeats(song) || !std::isfinite(seconds)) return false;
    const double period = 60.0 / song.bpm, bar = period * song.BeatsPerBar();
    // Bar 1 starts barBeat beats after firstBeat only in 3 or 4 beats a bar; any other meter
    // counts bars from firstBeat itself.
    const double first =
        song.firstBeat + (song.beatsPerBar == 3 || song.beatsPerBar == 4 ? song.barBeat : 0) * period;
    // E.g. first 1.0, bar 2 s, seconds 6.2: k = round(2.6) = 3, so time is 7.0 and the number is
    // 4; bars before the first get 0 or negative numbers.
    const double k = std::round((seconds - first) / bar);
    // Rejects times too far away before the int64_t conversion; NaN also fails this test.
    if (!(std::fabs(k) < 1e15)) return false;
    *time = first + k * bar;
    *number = int64_t(k) + 1;
    return true;
}

int TimelineSectionAt(const TimelineSongAxis& axis, const TimelineSong& song, int x) {
    // Only where the song is drawn: beyond a capped cell there is no song time.
    int from = x, to = x + 1;
    // A single-column range: false when the song is not drawn at x.
    if (!TimelineSongColumns(axis, song, &from, &to)) return -1;
    const double t = TimelineSongSecondsAt(axis, song.offset, x);
    // Sections are half-open, so a time on a shared edge belongs to the later section.
    for (size_t i = 0; i < song.sections.size(); ++i)
        if (t >= song.sections[i].start && t < song.sections[i].end) return int(i);
    return -1;
}

bool TimelineSectionEdgeAt(const TimelineSongAxis& axis, const TimelineSong& song, int x, int reach,
                           int* index, bool* end) {
    int from = -1000000000, to = 1000000000;  // where the song is drawn; its end is an edge too
    if (!TimelineSongColumns(axis, song, &from, &to)) return false;
    // best starts just beyond reach, so only edges within reach can win; the return tells whether
    // any did.
    int best = reach + 1;
    for (size_t i = 0; i < song.sections.size(); ++i) {
        const TimelineSection& s = song.sections[i];
        for (const bool isEnd : {false, true}) {
            const int at = Column(TimelineSongX(axis, song.offset, isEnd ? s.end : s.start));
            const int d = std::abs(at - x);
            // Strictly nearer: a shared edge stays the later section's start.
            if (d < best && at >= from && at <= to && !(isEnd && Shared(song, i))) {
                best = d;
                *index = int(i);
                *end = isEnd;
            }
        }
    }
    return best <= reach;
}

// Labels come in order of first use, without repeats or empty ones. When all of A..Z are already
// in use, no fresh letter is added.
QStringList TimelineSectionLabels(const TimelineSong& song) {
    QStringList labels;
    for (const TimelineSection& s : song.sections)
        if (!s.label.isEmpty() && !labels.contains(s.label)) labels << s.label;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (!labels.contains(QString(QLatin1Char(c)))) {
            labels << QString(QLatin1Char(c));
            break;
        }
    return labels;
}

void TimelineSongMenu::Add(QMenu* menu, const TimelineSongAxis& axis, const TimelineSong& song, int x,
                           bool onRuler, bool onBand, const TimelineSongEditHooks& hooks) {
    if (!song.Shown() || (!onRuler && !onBand)) return;
    // The beat search uses a fixed reach of 4 pixels. Section entries only ever come from the
    // band, never from the ruler.
    beat_ = TimelineBeatNear(axis, song, x, 4);
    section_ = onBand ? TimelineSectionAt(axis, song, x) : -1;
    // With nothing to offer, not even the separator is added.
    if (std::isnan(beat_) && section_ < 0) return;
    menu->addSeparator();
    if (!std::isnan(beat_)) {
        barStart_ = menu->addAction(QCoreApplication::translate("Timeline", "この拍を1拍目にする"));
        barStart_->setEnabled(bool(hooks.barStart));
    }
    if (section_ < 0) return;
    const TimelineSection& s = song.sections[size_t(section_)];
    int64_t number = 0;
    const double seconds = TimelineSongSecondsAt(axis, song.offset, x);
    // Splitting is offered only when the nearest bar line lies strictly inside the section. bar_
    // keeps that time for Run, and number labels the entry.
    const bool inside = TimelineBarNear(song, seconds, &bar_, &number) && bar_ > s.start && bar_ < s.end;
    split_ = menu->addAction(inside ? QCoreApplication::translate("Timeline", "小節 %1 で分ける").arg(number)
                                    : QCoreApplication::translate("Timeline", "小節で分ける"));
    // Without a bar inside or without the hook, the entry is shown but disabled.
    split_->setEnabled(inside && bool(hooks.splitSection));
    join_ = menu->addAction(QCoreApplication::translate("Timeline", "次のセクションとつなぐ"));
    // Joining needs a following section.
    join_->setEnabled(size_t(section_) + 1 < song.sections.size() && bool(hooks.joinSection));
    QMenu* label = menu->addMenu(QCoreApplication::translate("Timeline", "セクションの名前"));
    label->setEnabled(bool(hooks.labelSection));
    for (const QString& l : TimelineSectionLabels(song)) {
        QAction* a = label->addAction(l);
        a->setCheckable(true);
        // The section's current label is shown checked.
        a->setChecked(l == s.label);
        // Each action is stored with its text so Run can hand that label to the hook.
        labels_.emplace_back(a, l);
    }
    label->addSeparator();
    name_ = label->addAction(QCoreApplication::translate("Timeline", "名前を入力…"));
}

bool TimelineSongMenu::Run(QAction* chosen, const TimelineSongEditHooks& hooks) const {
    // Entries Add never created stay nullptr, and this check keeps a null choice from matching
    // them. Any entry of this menu returns true even when its hook is empty, so the caller knows
    // the choice was taken.
    if (!chosen) return false;
    if (chosen == barStart_) {
        if (hooks.barStart) hooks.barStart(beat_);
        return true;
    }
    if (chosen == split_) {
        if (hooks.splitSection) hooks.splitSection(bar_);
        return true;
    }
    if (chosen == join_) {
        if (hooks.joinSection) hooks.joinSection(section_);
        return true;
    }
    if (chosen == name_) {
        if (hooks.labelSection) hooks.labelSection(section_, QString());
        return true;
    }
    for (const auto& [a, l] : labels_)
        if (chosen == a) {
            if (hooks.labelSection) hooks.labelSection(section_, l);
            return true;
        }
    return false;
}

bool TimelineSectionDrag::Press(const TimelineSongAxis& axis, const TimelineSong& song, int x) {
    int index = -1;
    bool end = false;
    if (!TimelineSectionEdgeAt(axis, song, x, kReach, &index, &end)) return false;
    // The grabbed edge and its current time are recorded. at_ gives Move's equality test a
    // starting value; moved_ = false keeps Paint silent until a real drag.
    index_ = index;
    end_ = end;
    const TimelineSection& s = song.sections[size_t(index)];
    at_ = end ? s.end : s.start;
    pressX_ = x;
    moved_ = false;
    return true;
}

bool TimelineSectionDrag::Move(const TimelineSongAxis& axis, const TimelineSong& song, int x) {
    if (!Active() || size_t(index_) >= song.sections.size()) return false;
    // A dead zone of kReach pixels around the press keeps a plain click from moving the edge; once
    // passed, moved_ stays true for the rest of the drag.
    if (!moved_ && std::abs(x - pressX_) < kReach) return false;
    moved_ = true;
    // Within the section's other edge and the neighbour's, as the editor keeps them.
    const auto i = size_t(index_);
    const TimelineSection& s = song.sections[i];
    // An end shared with the next section's start, or a start shared with the previous section's
    // end.
    const bool shared = end_ ? Shared(song, i) : i > 0 && Shared(song, i - 1);
    double lo, hi;
    // An unshared end may run from just after its own start up to the next section's start, or to
    // the song's end for the last section. A shared edge is bounded by the neighbours' far edges,
    // open on both sides, so neither section can shrink to nothing.
    if (end_) {
        lo = s.start;
        hi = i + 1 == song.sections.size() ? song.Seconds()
             : shared                      ? song.sections[i + 1].end
                                           : song.sections[i + 1].start;
    } else {
        // An unshared start may meet the previous section's end but must stay before its own end.
        lo = i == 0 ? 0.0 : shared ? song.sections[i - 1].start : song.sections[i - 1].end;
        hi = s.end;
    }
    const double t =
        BarWithin(song, TimelineSongSecondsAt(axis, song.offset, x), lo, end_ || shared, hi, !end_ || shared);
    // NaN or an unchanged time means there is nothing to repaint.
    if (std::isnan(t) || t == at_) return false;
    at_ = t;
    return true;
}

void TimelineSectionDrag::Release(const TimelineSongAxis& axis, const TimelineSong& song, int x,
                                  const TimelineSongEditHooks& hooks) {
    // The release position counts as a last move. The state is copied before End clears index_;
    // at_ is left untouched by End and is read afterwards.
    Move(axis, song, x);
    const int index = index_;
    const bool end = end_, moved = moved_;
    End();
    // A bare click, with no drag past the dead zone, reports nothing; neither does an index that
    // no longer names a section.
    if (moved && index < int(song.sections.size()) && hooks.moveSectionEdge)
        hooks.moveSectionEdge(index, end, at_);
}

void TimelineSectionDrag::Paint(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song,
                                const QRect& band, const QPalette& pal) const {
    // Nothing is drawn before the drag leaves the dead zone.
    if (!Active() || !moved_) return;
    const int x = Column(TimelineSongX(axis, song.offset, at_));
    // A 3-pixel line centred on the edge's column, in the highlight colour, as tall as the band.
    p.fillRect(QRect(x - 1, band.top(), 3, band.height()), pal.color(QPalette::Highlight));
}
