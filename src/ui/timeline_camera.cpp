// The camera lane (see timeline_camera.h).
#include "timeline_camera.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace {

// The fill draws the move lines and the marks of keys that move on; the edge draws the outlines
// and the marks of cut keys.
const QColor kCameraFill(0x28, 0x78, 0xD8), kCameraEdge(0x0C, 0x34, 0x70);
constexpr int kHalf = 4;  // half a mark's width

// The seconds of the dance where time is to scale.
void ScaledSeconds(const TimelineSongAxis& axis, double* from, double* to) {
    *from = (axis.scaledFrom - axis.zero) * axis.secondsPerStep;
    *to = (axis.scaledTo - axis.zero) * axis.secondsPerStep;
}

// Key times are axis seconds from slot 0's pose, so they are placed with offset 0 rather than the
// song's offset.
double KeyX(const TimelineSongAxis& axis, double seconds) { return TimelineSongX(axis, 0.0, seconds); }

}  // namespace

// Scans every key and keeps the nearest within kHalf + 1.5 = 5.5 pixels. For a key drawn at x 100,
// a click at 105 takes it and a click at 106 does not. When two keys are equally near, the lower
// index wins, because only a strictly smaller distance replaces the best.
int TimelineCameraKeyAt(const TimelineSongAxis& axis, const std::vector<TimelineCameraKey>& keys, int x) {
    double from, to;
    ScaledSeconds(axis, &from, &to);
    int best = -1;
    double bestD = kHalf + 1.5;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Keys outside the scaled stretch are drawn pinned to its edge, but they cannot be picked
        // here.
        if (keys[i].time < from || keys[i].time > to) continue;
        const double d = std::fabs(KeyX(axis, keys[i].time) - x);
        if (d < bestD) best = int(i), bestD = d;
    }
    return best;
}

void PaintCameraLane(QPainter& p, const TimelineSongAxis& axis, const std::vector<TimelineCameraKey>& keys,
                     const QRect& lane, const QRect& clip, const QPalette& pal, int selected, int dragged,
                     double dragTo) {
    const QRect area = lane & clip;
    if (area.isEmpty()) return;
    p.fillRect(area, pal.color(QPalette::AlternateBase));
    p.fillRect(QRect(lane.left(), lane.top(), lane.width(), 1) & clip, pal.color(QPalette::Mid));
    if (keys.empty()) return;
    double from, to;
    ScaledSeconds(axis, &from, &to);
    auto shownAt = [&](size_t i) {
        // The dragged key shows at dragTo. Every time is clamped into the scaled stretch, so keys
        // beyond it stack at its edge.
        const double t = int(i) == dragged ? dragTo : keys[i].time;
        return std::clamp(t, from, to);
    };
    // Centres the marks below the one-pixel top line: a 14-pixel lane puts cy at top + 7.
    const int cy = lane.top() + 1 + (lane.height() - 1) / 2;
    // Only the keys near the columns repainted are looked at: the track is in
    // time order, so the ones in view are a run of it (a dragged key may stand
    // elsewhere and is drawn on its own).
    const double t0 = TimelineSongSecondsAt(axis, 0.0, area.left() - kHalf - 1);
    const double t1 = TimelineSongSecondsAt(axis, 0.0, area.right() + kHalf + 1);
    auto byTime = [](const TimelineCameraKey& k, double t) { return k.time < t; };
    // lower_bound relies on the keys being sorted by time.
    size_t first = size_t(std::lower_bound(keys.begin(), keys.end(), t0, byTime) - keys.begin());
    size_t last = size_t(std::lower_bound(keys.begin(), keys.end(), t1, byTime) - keys.begin());
    // The moves that reach into view start one key before it.
    if (first > 0) --first;
    // One key more is taken, so the move from the last key in view to the next one is drawn.
    last = std::min(last + 1, keys.size());
    p.setPen(QPen(kCameraFill, 2));
    // A cut key draws no line to the next key. The b > a test skips empty lines and also a dragged
    // key that has passed its neighbour.
    for (size_t i = first; i + 1 < last; ++i) {
        if (keys[i].cut) continue;
        const int a = int(std::lround(KeyX(axis, shownAt(i)))),
                  b = int(std::lround(KeyX(axis, shownAt(i + 1))));
        if (b > a) p.drawLine(a, cy, b, cy);
    }
    auto mark = [&](size_t i) {
        const int x = int(std::lround(KeyX(axis, shownAt(i))));
        const QRect r(x - kHalf, cy - kHalf, 2 * kHalf + 1, 2 * kHalf + 1);
        if (!r.intersects(area)) return;
        p.setPen(int(i) == selected ? QPen(pal.color(QPalette::Highlight), 2) : QPen(kCameraEdge, 1));
        p.setBrush(keys[i].cut ? kCameraEdge : kCameraFill);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    };
    // The dragged key is drawn last, so it lies over the others, and it is drawn even when it is
    // outside first..last.
    for (size_t i = first; i < last; ++i)
        if (int(i) != dragged) mark(i);
    if (dragged >= 0 && size_t(dragged) < keys.size()) mark(size_t(dragged));
}

void TimelineCameraMenu::Add(QMenu* menu, const std::vector<TimelineCameraKey>& keys, int index,
                             const TimelineCameraHooks& hooks, QString (*curveName)(const TimingCurve&)) {
    // An index out of range adds no entries.
    if (index < 0 || size_t(index) >= keys.size()) return;
    index_ = index;
    const TimelineCameraKey& k = keys[size_t(index)];
    // A disabled first entry serves as the menu's heading.
    menu->addAction(QCoreApplication::translate("Timeline", "次のカメラキーへ"))->setEnabled(false);
    cut_ = menu->addAction(QCoreApplication::translate("Timeline", "カット"));
    cut_->setCheckable(true);
    cut_->setChecked(k.cut);
    cut_->setEnabled(bool(hooks.setNext));
    for (CurveKind kind :
         {CurveKind::Linear, CurveKind::EaseIn, CurveKind::EaseOut, CurveKind::EaseInOut, CurveKind::Hold}) {
        const TimingCurve preset = PresetCurve(kind);
        QAction* a = menu->addAction(curveName(preset));
        a->setCheckable(true);
        // A cut key checks only the cut entry; otherwise the curve whose kind matches the key's is
        // checked.
        a->setChecked(!k.cut && k.curve.kind == kind);
        a->setEnabled(bool(hooks.setNext));
        // Each action is kept with its preset, so Run can hand that curve to setNext.
        curves_.emplace_back(a, preset);
    }
    menu->addSeparator();
    remove_ = menu->addAction(QCoreApplication::translate("Timeline", "カメラキーを削除"));
    remove_->setShortcut(QKeySequence::Delete);
    remove_->setEnabled(bool(hooks.removeKey));
}

bool TimelineCameraMenu::Run(QAction* chosen, const TimelineCameraHooks& hooks) const {
    if (!chosen || index_ < 0) return false;
    if (chosen == cut_) {
        // A cut carries a default TimingCurve. True means the action was the menu's own, even when
        // the hook is empty.
        if (hooks.setNext) hooks.setNext(index_, true, TimingCurve{});
        return true;
    }
    if (chosen == remove_) {
        if (hooks.removeKey) hooks.removeKey(index_);
        return true;
    }
    for (const auto& [action, curve] : curves_)
        if (action == chosen) {
            if (hooks.setNext) hooks.setNext(index_, false, curve);
            return true;
        }
    return false;
}

bool TimelineCameraDrag::Press(const TimelineSongAxis& axis, const std::vector<TimelineCameraKey>& keys,
                               int x) {
    index_ = TimelineCameraKeyAt(axis, keys, x);
    if (index_ < 0) return false;
    pressX_ = x;
    moved_ = false;
    // at_ starts at the key's own time, so a press alone reports nothing.
    at_ = keys[size_t(index_)].time;
    return true;
}

bool TimelineCameraDrag::Move(const TimelineSongAxis& axis, const TimelineSong& song, int x, bool snap) {
    if (!Active()) return false;
    // The key stays put until the pointer strays kReach pixels: pressed at 100, it stays at 102
    // and starts moving at 103. After that, every move counts.
    if (!moved_ && std::abs(x - pressX_) < kReach) return false;
    moved_ = true;
    double from, to;
    ScaledSeconds(axis, &from, &to);
    // The key is kept within the scaled stretch and never before slot 0's pose.
    double t = std::clamp(TimelineSongSecondsAt(axis, 0.0, x), std::max(0.0, from), std::max(0.0, to));
    if (snap && song.Shown() && song.showBeats) {
        // Key times are axis seconds and song time is axis time plus offset, so the time is
        // shifted into the song to find the beat and shifted back. An out-of-range beat is
        // ignored.
        const double beat = TimelineSongNearestBeat(song, t + song.offset) - song.offset;
        if (beat >= std::max(0.0, from) && beat <= to) t = beat;
    }
    // False lets the caller skip a repaint.
    if (t == at_) return false;
    at_ = t;
    return true;
}

void TimelineCameraDrag::Release(const TimelineSongAxis& axis, const TimelineSong& song, int x, bool snap,
                                 const TimelineCameraHooks& hooks) {
    Move(axis, song, x, snap);
    // The index and the moved flag are read before End() clears the drag; at_ survives it. A click
    // that never passed kReach calls no hook.
    const int index = index_;
    const bool moved = moved_;
    End();
    if (moved && hooks.moveKey) hooks.moveKey(index, at_);
}
