// The timeline (see timeline.h).
#include "timeline.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStaticText>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <cstring>
#include <limits>

// ---- steps and cells -----------------------------------------------------------

int TimelineSegmentSteps(float speed) {
    if (!(speed > 0.0f)) return 0;
    float sum = 0.0f;
    int64_t n = 0;
    for (;;) {
        const float prev = sum;
        sum = prev + speed;
        ++n;
        if (sum >= 1.0f) return int(std::min<int64_t>(n, kTimelineMaxSteps));
        if (sum == prev) return 0;  // too small to move the sum any more
        // Small speeds take millions of additions before they end or stop
        // moving the sum, so they are not made one by one. Inside one binade
        // of the sum (below 1) every step adds the same amount: the exact sum
        // rounds to a multiple of the binade's spacing, and a tie rounds to an
        // even multiple, after which the sum stays even and the tie always goes
        // the same way. So once a step has stayed inside a binade, the steps
        // that still end inside it are taken at once.
        if (!(prev > 0.0f) || std::ilogb(prev) != std::ilogb(sum)) continue;
        const int e = std::ilogb(sum);
        const double spacing = std::ldexp(1.0, std::max(e - 23, -149));
        const double top = std::ldexp(1.0, e + 1) - spacing / 2;  // exact sums below it round inside
        const double step = double(sum + speed) - double(sum);
        const double room = top - double(speed) - double(sum);  // steps j with j * step < room end inside
        if (!(step > 0.0) || !(room > 0.0)) continue;
        // The products and sums below are exact in double: every term is a
        // multiple of the speed's last bit or of the spacing, within 2^50 of it.
        int64_t k = int64_t(std::ceil(room / step));
        while (k > 0 && !(double(sum) + double(k - 1) * step + double(speed) < top)) --k;
        while (double(sum) + double(k) * step + double(speed) < top) ++k;
        sum = float(double(sum) + double(k) * step);
        n += k;
    }
}

void TimelineSetCells(TimelineAxis* axis, const int segmentSteps[kTimelineSlots]) {
    int32_t at = 0;
    for (int k = 0; k < kTimelineSlots; ++k) {
        axis->edge[k] = at;
        const int n = segmentSteps[k];
        at += n <= 0 || n > kTimelineMaxCellSteps ? kTimelineMaxCellSteps : n;
    }
    axis->edge[kTimelineSlots] = at;
    // Time runs from slot 0's pose both ways until a capped cell.
    auto capped = [&](int k) { return segmentSteps[k] <= 0 || segmentSteps[k] > kTimelineMaxCellSteps; };
    axis->scaledFrom = capped(0) ? axis->edge[1] : 0;
    axis->scaledTo = at;
    for (int k = 1; k < kTimelineSlots; ++k)
        if (capped(k)) {
            axis->scaledTo = axis->edge[k];
            break;
        }
}

TimelineSongAxis TimelineSongAxisOf(const TimelineAxis& axis) {
    TimelineSongAxis a;
    a.left = axis.left;
    a.scroll = axis.scroll;
    a.pxPerStep = axis.pxPerStep;
    a.secondsPerStep = kTimelineStepMs / 1000.0;
    a.zero = axis.edge[1];  // slot 0's pose: the end of its cell
    a.scaledFrom = axis.scaledFrom;
    a.scaledTo = axis.scaledTo;
    return a;
}

int TimelineJumpSlot(const TimelineAxis& axis, const TimelineSong& song, int current, TimelineJump kind,
                     int dir) {
    if (current < 0 || current >= kTimelineSlots || dir == 0 || !song.Shown()) return -1;
    const TimelineSongAxis a = TimelineSongAxisOf(axis);
    auto scaled = [&](int k) { return axis.edge[k + 1] >= a.scaledFrom && axis.edge[k + 1] <= a.scaledTo; };
    auto seconds = [&](int k) { return (axis.edge[k + 1] - a.zero) * a.secondsPerStep + song.offset; };
    if (!scaled(current)) return -1;
    const double target = TimelineSongJump(song, seconds(current), kind, dir);
    if (std::isnan(target)) return -1;
    constexpr double kOn = 1e-3;
    if (dir > 0) {
        for (int k = current + 1; k < kTimelineSlots && scaled(k); ++k)
            if (seconds(k) >= target - kOn) return k;
    } else {
        for (int k = current - 1; k >= 0 && scaled(k); --k)
            if (seconds(k) <= target + kOn) return k;
    }
    return -1;
}

int TimelineSlotAtSeconds(const TimelineAxis& axis, const TimelineSong& song, double seconds) {
    if (!song.Shown() || !std::isfinite(seconds)) return -1;
    const TimelineSongAxis a = TimelineSongAxisOf(axis);
    constexpr double kOn = 1e-3;
    int found = -1;
    for (int k = 0; k < kTimelineSlots; ++k) {
        const int32_t pose = axis.edge[k + 1];
        if (pose < a.scaledFrom) continue;
        if (pose > a.scaledTo) break;
        if (found >= 0 && (pose - a.zero) * a.secondsPerStep + song.offset > seconds + kOn) break;
        found = k;
    }
    return found;
}

int TimelineSlotX(const TimelineAxis& axis, int slot) {
    const int32_t steps = axis.edge[std::clamp(slot, 0, kTimelineSlots)];
    return int(std::floor(axis.left + steps * axis.pxPerStep - axis.scroll + 0.5));
}

int TimelineSlotAt(const TimelineAxis& axis, int x) {
    if (x < TimelineSlotX(axis, 0) || x >= TimelineSlotX(axis, kTimelineSlots)) return -1;
    // The last cell starting at or before x; cells narrower than a pixel lose
    // their column to the next one.
    int lo = 0, hi = kTimelineSlots - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (TimelineSlotX(axis, mid) <= x)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

QString TimelineCurveName(const TimingCurve& curve) {
    switch (curve.kind) {
        case CurveKind::Linear:
            return QCoreApplication::translate("Timeline", "リニア");
        case CurveKind::EaseIn:
            return QCoreApplication::translate("Timeline", "イーズイン");
        case CurveKind::EaseOut:
            return QCoreApplication::translate("Timeline", "イーズアウト");
        case CurveKind::EaseInOut:
            return QCoreApplication::translate("Timeline", "イーズインアウト");
        case CurveKind::Hold:
            return QCoreApplication::translate("Timeline", "ホールド");
        case CurveKind::Bezier:
            break;
    }
    return QCoreApplication::translate("Timeline", "カスタム");
}

// ---- the widget ----------------------------------------------------------------

namespace {

constexpr int kMargin = 4;  // pixels before the first cell and after the last
constexpr double kMinPxPerStep = 0.2, kMaxPxPerStep = 24.0;
constexpr double kStepSeconds = kTimelineStepMs / 1000.0;

// Fixed colours that read on light and dark palettes alike.
const QColor kKeyFill(0xE0, 0x80, 0x10), kKeyEdge(0x7A, 0x3A, 0x00), kHeadColor(0xD8, 0x10, 0x10);
const QColor kCurveColor(0x8C, 0x28, 0xC8);
const QColor kCursorColor(0x10, 0x9A, 0x50);

// The curve entries of the context menu, in their order.
constexpr CurveKind kMenuCurves[] = {CurveKind::Linear, CurveKind::EaseIn, CurveKind::EaseOut,
                                     CurveKind::EaseInOut, CurveKind::Hold};

// One coordinate of a timing curve's Bézier at parameter s (from 0 to 1, with
// inner control values a and b).
double CurveAt(double a, double b, double s) {
    const double u = 1.0 - s;
    return 3.0 * u * u * s * a + 3.0 * u * s * s * b + s * s * s;
}

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// Seconds on the ruler, with the decimals the tick spacing needs.
QString SecondsText(double seconds, int decimals) {
    return QCoreApplication::translate("Timeline", "%1秒").arg(QString::number(seconds, 'f', decimals));
}

// Rectangles of one colour, filled with one call.
struct RectBatch {
    QRect rects[kTimelineSlots];
    int count = 0;
    void Add(const QRect& r) { rects[count++] = r; }
    void Fill(QPainter& p, const QColor& c) {
        if (!count) return;
        p.setBrush(c);
        p.drawRects(rects, count);
    }
};

class Timeline : public QWidget {
public:
    Timeline(QWidget* parent, const TimelineHooks& hooks) : QWidget(parent), hooks_(hooks) {
        QFont small = font();
        small.setPointSize(8);
        setFont(small);
        setFocusPolicy(Qt::StrongFocus);
        // Every pixel is painted here, so Qt need not clear first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        axis_.left = kMargin;
        std::fill(seg_, seg_ + kTimelineSlots, TimelineSegmentSteps(st_.common));
        CellsChanged();
    }

    void SetState(const TimelineState& in) {
        const bool cellsChanged = in.commonSpeed != st_.commonSpeed ||
                                  (in.commonSpeed ? Bits(in.common) != Bits(st_.common)
                                                  : std::memcmp(in.speed, st_.speed, sizeof in.speed) != 0);
        const bool marksChanged = std::memcmp(in.stored, st_.stored, sizeof in.stored) != 0 ||
                                  in.current != st_.current || in.hasRange != st_.hasRange ||
                                  in.rangeFrom != st_.rangeFrom || in.rangeTo != st_.rangeTo;
        const bool headChanged =
            in.playing != st_.playing ||
            (in.playing && (in.playTo != st_.playTo || Bits(in.playFraction) != Bits(st_.playFraction)));
        const bool songChanged = !in.song.SameAs(st_.song);
        const bool curvesChanged = !std::equal(in.curve, in.curve + kTimelineSlots, st_.curve);
        const bool cursorChanged = std::bit_cast<uint64_t>(in.cursor) != std::bit_cast<uint64_t>(st_.cursor);
        const bool cameraChanged = in.camera != st_.camera;
        if (!cellsChanged && !marksChanged && !headChanged && !songChanged && !curvesChanged &&
            !cursorChanged && !cameraChanged && in.playOnce == st_.playOnce)
            return;

        const QRect oldHead = HeadRect(), oldCursor = CursorRect();
        const bool newCurrent = in.current != st_.current;
        const bool newSegment = in.playing && (!st_.playing || in.playTo != st_.playTo);
        if (cellsChanged) {
            if (in.commonSpeed) {
                std::fill(seg_, seg_ + kTimelineSlots, TimelineSegmentSteps(in.common));
            } else {
                // Dragging a speed slider changes one slot a frame: only changed
                // speeds are counted again.
                for (int k = 0; k < kTimelineSlots; ++k)
                    if (st_.commonSpeed || Bits(in.speed[k]) != Bits(st_.speed[k]))
                        seg_[k] = TimelineSegmentSteps(in.speed[k]);
            }
        }
        const bool bandChanged =
            in.song.Shown() != st_.song.Shown() || in.camera.empty() != st_.camera.empty();
        // Another track (an edit, an undo): the key picked or dragged may be another one now.
        if (cameraChanged) {
            cameraKey_ = -1;
            cameraDrag_.End();
        }
        if (in.song.markers != st_.song.markers || in.song.serial != st_.song.serial) marker_ = -1;
        if (sectionDrag_.Active() &&
            (in.song.sections != st_.song.sections || in.song.serial != st_.song.serial)) {
            sectionDrag_.End();
            unsetCursor();
        }
        st_ = in;
        // The song went away under a drag of the cursor: it ends there.
        if (!CursorShown()) EndCursorDrag();
        if (bandChanged) updateGeometry();
        if (cellsChanged) CellsChanged();
        const double scroll = axis_.scroll;
        if (newCurrent && st_.current >= 0 && st_.current < kTimelineSlots) EnsureVisible(st_.current);
        if (newSegment && PlayedSlot() >= 0) EnsureVisible(PlayedSlot());
        if (cellsChanged || marksChanged || songChanged || curvesChanged || cameraChanged ||
            scroll != axis_.scroll) {
            update();
        } else {
            if (headChanged) {
                update(oldHead);
                update(HeadRect());
            }
            if (cursorChanged) {
                update(oldCursor);
                update(CursorRect());
            }
        }
    }

    int HeightHint() {
        Measure();
        return KeysTop() + lineH_ + 6 + LaneHeight() + BandHeight() + barH_;
    }

    int SlotAt(int x) const { return TimelineSlotAt(axis_, x); }

    QRect SlotRect(int slot) {
        Measure();
        const int x0 = TimelineSlotX(axis_, slot), x1 = TimelineSlotX(axis_, slot + 1);
        return QRect(x0, KeysTop(), x1 - x0, KeysBottom() - KeysTop());
    }

    QRect CameraLane() {
        Measure();
        return LaneHeight() ? Lane() : QRect();
    }
    int CameraX(double seconds) const {
        return int(std::lround(TimelineSongX(TimelineSongAxisOf(axis_), 0.0, seconds)));
    }

    // See TimelineEndDrag.
    void EndDrag() {
        EndCursorDrag();
        if (cameraDrag_.Active()) {
            cameraDrag_.End();
            update(Lane());
        }
        if (sectionDrag_.Active()) {
            sectionDrag_.End();
            unsetCursor();
            update();
        }
        if (pressSlot_ < 0) return;
        const bool dragged = dragging_;
        pressSlot_ = dragSlot_ = -1;
        dragging_ = false;
        if (dragged) update();
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ShortcutOverride) {
            // Ctrl+C and Ctrl+V are the timeline's while it has the focus, even
            // where the window has shortcuts of its own for them.
            auto* k = static_cast<QKeyEvent*>(e);
            if ((k->matches(QKeySequence::Copy) && hooks_.copy) ||
                (k->matches(QKeySequence::Paste) && hooks_.paste)) {
                e->accept();
                return true;
            }
        } else if (e->type() == QEvent::ToolTip) {
            auto* h = static_cast<QHelpEvent*>(e);
            const int k = SlotAt(h->pos().x());
            if (k >= 0 && h->pos().y() < Bottom()) {
                const int x0 = TimelineSlotX(axis_, k), x1 = TimelineSlotX(axis_, k + 1);
                QToolTip::showText(h->globalPos(), Tip(k), this, QRect(x0, 0, x1 - x0, Bottom()));
            } else {
                QToolTip::hideText();
            }
            return true;
        }
        return QWidget::event(e);
    }

    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange) {
            measured_ = false;
            labels_.clear();
        }
        QWidget::changeEvent(e);
    }

    void resizeEvent(QResizeEvent*) override { Relayout(); }

    void paintEvent(QPaintEvent* e) override;

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
        const int x = int(e->position().x());
        if (e->position().y() >= Bottom()) {
            // On the scroll bar: the thumb is grabbed where it was pressed; a
            // press beside it brings the thumb's middle there first.
            const QRect thumb = Thumb();
            if (!thumb.contains(x, thumb.center().y())) ScrollToThumb(x - thumb.width() / 2);
            thumbGrab_ = x - Thumb().left();
            return;
        }
        if (SectionEdgePressed(e)) return;
        if (CameraPressed(e)) return;
        // A marker's flag on the ruler is picked instead of a slot.
        const int flag = MarkerAt(e->position());
        if (flag != marker_) {
            marker_ = flag;
            update(QRect(0, 0, width(), RulerBottom()));
        }
        if (flag >= 0) return;
        if (StartCursorDrag(e)) return;
        pressSlot_ = SlotAt(x);
        pressX_ = x;
        dragSlot_ = pressSlot_;
        dragging_ = false;
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (!(e->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(e);
        int x = int(e->position().x());
        if (thumbGrab_ >= 0) return ScrollToThumb(x - thumbGrab_);
        if (sectionDrag_.Active()) return SectionEdgeDragged(x);
        if (cameraDrag_.Active()) {
            if (cameraDrag_.Move(TimelineSongAxisOf(axis_), st_.song, x, e->modifiers() & Qt::ShiftModifier))
                update(Lane());
            return;
        }
        if (DragCursor(e)) return;
        if (pressSlot_ < 0) return;
        // Past either end the strip scrolls along with the drag.
        if (x < 0 || x >= width()) {
            const double before = axis_.scroll;
            ScrollTo(axis_.scroll + (x < 0 ? x : x - width() + 1));
            pressX_ -= int(axis_.scroll - before);
        }
        const int slot = SlotNear(x);
        // A hand that shakes over a cell border does not make a range.
        if (!dragging_ && slot != pressSlot_ && std::abs(x - pressX_) >= 3) dragging_ = true;
        if (dragging_ && slot != dragSlot_) {
            dragSlot_ = slot;
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
        if (sectionDrag_.Active()) return SectionEdgeReleased(int(e->position().x()));
        if (cameraDrag_.Active()) {
            update(Lane());
            return cameraDrag_.Release(TimelineSongAxisOf(axis_), st_.song, int(e->position().x()),
                                       e->modifiers() & Qt::ShiftModifier, hooks_.camera);
        }
        if (ReleaseCursor()) return;
        const int from = pressSlot_, to = dragSlot_;
        const bool dragged = dragging_;
        pressSlot_ = dragSlot_ = thumbGrab_ = -1;
        dragging_ = false;
        if (from < 0) return;
        if (!dragged) {
            if (hooks_.slotClicked) hooks_.slotClicked(from);
            return;
        }
        update();
        // Dragged back to where it started: no range.
        if (to != from && hooks_.rangeDragged) hooks_.rangeDragged(std::min(from, to), std::max(from, to));
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || e->position().y() >= Bottom()) return;
        // The release that follows is not another click.
        pressSlot_ = dragSlot_ = -1;
        dragging_ = false;
        if (const int flag = MarkerAt(e->position()); flag >= 0) {
            if (hooks_.renameMarker) hooks_.renameMarker(flag);
            return;
        }
        const int slot = SlotAt(int(e->position().x()));
        if (slot >= 0 && hooks_.slotDoubleClicked) hooks_.slotDoubleClicked(slot);
    }

    void wheelEvent(QWheelEvent* e) override {
        const QPoint a = e->angleDelta();
        const int delta = a.y() != 0 ? a.y() : a.x();
        if (delta == 0) return e->ignore();
        if (e->modifiers() & Qt::ControlModifier)
            Zoom(std::pow(1.25, delta / 120.0), int(e->position().x()));
        else
            ScrollTo(axis_.scroll - delta / 120.0 * std::max(40, width() / 8));
        e->accept();
    }

    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Copy) && hooks_.copy) return hooks_.copy();
        if (e->matches(QKeySequence::Paste) && hooks_.paste) return hooks_.paste();
        if (e->key() == Qt::Key_M && e->modifiers() == Qt::NoModifier && hooks_.addMarker)
            return hooks_.addMarker();
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && cameraKey_ >= 0 &&
            hooks_.camera.removeKey) {
            const int key = cameraKey_;
            cameraKey_ = -1;
            return hooks_.camera.removeKey(key);
        }
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && marker_ >= 0 &&
            hooks_.removeMarker) {
            const int flag = marker_;
            marker_ = -1;
            return hooks_.removeMarker(flag);
        }
        const int step = e->key() == Qt::Key_Left ? -1 : e->key() == Qt::Key_Right ? 1 : 0;
        const Qt::KeyboardModifiers mods =
            e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (step && mods != Qt::NoModifier) {
            const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
            const std::optional<TimelineJump> kind =
                mods == Qt::AltModifier       ? std::optional(TimelineJump::Marker)
                : shift && ctrl               ? std::optional(TimelineJump::Section)
                : mods == Qt::ShiftModifier   ? std::optional(TimelineJump::Beat)
                : mods == Qt::ControlModifier ? std::optional(TimelineJump::Bar)
                                              : std::nullopt;
            if (kind && JumpCursor(*kind, step)) return;
            if (kind) {
                const int slot = TimelineJumpSlot(axis_, st_.song, st_.current, *kind, step);
                if (slot >= 0 && hooks_.slotClicked) hooks_.slotClicked(slot);
                return;
            }
        }
        const int next = st_.current + step;
        if (step && e->modifiers() == Qt::NoModifier && st_.current >= 0 && next >= 0 &&
            next < kTimelineSlots && hooks_.slotClicked)
            return hooks_.slotClicked(next);
        QWidget::keyPressEvent(e);
    }

    void contextMenuEvent(QContextMenuEvent* e) override {
        if (e->reason() != QContextMenuEvent::Keyboard && Lane().contains(e->pos())) {
            // A camera key's own menu; beside the keys the lane offers nothing.
            const int key = TimelineCameraKeyAt(TimelineSongAxisOf(axis_), st_.camera, e->pos().x());
            if (key < 0) return;
            PickCameraKey(key);
            QMenu menu(this);
            TimelineCameraMenu camera;
            camera.Add(&menu, st_.camera, key, hooks_.camera, TimelineCurveName);
            camera.Run(menu.exec(e->globalPos()), hooks_.camera);
            return;
        }
        QMenu menu(this);
        QAction* once = menu.addAction(QCoreApplication::translate("Timeline", "一度だけ再生"));
        once->setCheckable(true);
        once->setChecked(st_.playOnce);
        once->setEnabled(bool(hooks_.playOnceToggled));
        QAction* copy = nullptr;
        QAction* paste = nullptr;
        if (hooks_.copy || hooks_.paste) menu.addSeparator();
        if (hooks_.copy) {
            copy = menu.addAction(QCoreApplication::translate("Timeline", "コピー"));
            copy->setShortcut(QKeySequence::Copy);
        }
        if (hooks_.paste) {
            paste = menu.addAction(QCoreApplication::translate("Timeline", "貼り付け"));
            paste->setShortcut(QKeySequence::Paste);
        }
        // The curve of the segment under the click; when the click is inside
        // the play range, a submenu offers the curve of the whole range too.
        int slot = -1, lo = -1, hi = -1;
        if (hooks_.curveChosen || hooks_.editCurve) {
            if (e->reason() == QContextMenuEvent::Keyboard)
                slot = st_.current >= 0 && st_.current < kTimelineSlots ? st_.current : -1;
            else if (e->pos().y() < Bottom())
                slot = SlotAt(e->pos().x());
            if (slot >= 0 && st_.hasRange) {
                lo = std::clamp(std::min(st_.rangeFrom, st_.rangeTo), 0, kTimelineSlots - 1);
                hi = std::clamp(std::max(st_.rangeFrom, st_.rangeTo), 0, kTimelineSlots - 1);
                if (slot < lo || slot > hi || lo == hi) lo = hi = -1;
            }
        }
        struct CurveEntries {
            int from = -1, to = -1;
            QAction* curves[std::size(kMenuCurves)] = {};
            QAction* edit = nullptr;
        } one, range;
        auto addCurveEntries = [this](QMenu* into, CurveEntries* entries, int from, int to) {
            entries->from = from;
            entries->to = to;
            for (size_t i = 0; i < std::size(kMenuCurves); ++i) {
                const TimingCurve preset = PresetCurve(kMenuCurves[i]);
                QAction* a = into->addAction(TimelineCurveName(preset));
                a->setCheckable(true);
                bool all = true;
                for (int k = from; k <= to && all; ++k) all = st_.curve[k].kind == preset.kind;
                a->setChecked(all);
                a->setEnabled(bool(hooks_.curveChosen));
                entries->curves[i] = a;
            }
            into->addSeparator();
            entries->edit = into->addAction(QCoreApplication::translate("Timeline", "カーブ編集…"));
            entries->edit->setEnabled(bool(hooks_.editCurve));
        };
        if (slot >= 0) {
            menu.addSeparator();
            menu.addAction(QCoreApplication::translate("Timeline", "カーブ（保存番号 %1）").arg(slot))
                ->setEnabled(false);
            addCurveEntries(&menu, &one, slot, slot);
            if (lo >= 0) {
                QMenu* sub = menu.addMenu(QCoreApplication::translate("Timeline", "範囲 %1～%2 のカーブ")
                                              .arg(QString::number(lo), QString::number(hi)));
                addCurveEntries(sub, &range, lo, hi);
            }
        }
        TimelineSongMenu song;
        if (e->reason() != QContextMenuEvent::Keyboard)
            song.Add(&menu, TimelineSongAxisOf(axis_), st_.song, e->pos().x(), e->pos().y() < RulerBottom(),
                     e->pos().y() >= BandTop() && e->pos().y() < Bottom(), hooks_.songEdits);
        QAction* chosen = menu.exec(e->globalPos());
        if (!chosen || song.Run(chosen, hooks_.songEdits)) return;
        if (chosen == once && hooks_.playOnceToggled) hooks_.playOnceToggled(once->isChecked());
        if (chosen == copy) hooks_.copy();
        if (chosen == paste) hooks_.paste();
        for (const CurveEntries* entries : {&one, &range}) {
            for (size_t i = 0; i < std::size(kMenuCurves); ++i)
                if (chosen == entries->curves[i] && hooks_.curveChosen)
                    hooks_.curveChosen(entries->from, entries->to, PresetCurve(kMenuCurves[i]));
            if (chosen == entries->edit && entries->edit && hooks_.editCurve)
                hooks_.editCurve(entries->from, entries->to);
        }
    }

    void enterEvent(QEnterEvent* e) override {
        if (CursorShown() && hooks_.cursorNear) hooks_.cursorNear();
        QWidget::enterEvent(e);
    }

private:
    // ---- the time cursor

    // The editor takes a time cursor and a song is shown.
    bool CursorShown() const { return st_.song.Shown() && bool(hooks_.cursorPlaced); }
    // The columns where the cursor can stand: where time is to scale.
    double ScaledX(int32_t step) const { return axis_.left + step * axis_.pxPerStep - axis_.scroll; }
    // Song seconds at x, held where time is to scale; on the nearest beat with `snap`.
    double CursorSecondsAt(double x, bool snap) const {
        const TimelineSongAxis a = TimelineSongAxisOf(axis_);
        x = std::clamp(x, ScaledX(a.scaledFrom), ScaledX(a.scaledTo));
        const double t = TimelineSongSecondsAt(a, st_.song.offset, x);
        if (!snap) return t;
        const double beat = TimelineSongNearestBeat(st_.song, t);
        return CursorCanStand(beat) ? beat : t;
    }
    bool CursorCanStand(double seconds) const {
        const TimelineSongAxis a = TimelineSongAxisOf(axis_);
        const double x = TimelineSongX(a, st_.song.offset, seconds);
        return std::isfinite(x) && x >= ScaledX(a.scaledFrom) - 1e-6 && x <= ScaledX(a.scaledTo) + 1e-6;
    }
    // Where the cursor stands now: dragged, placed by the editor, or at the
    // current slot's pose; NaN where it is not shown.
    double CursorSeconds() const {
        if (!CursorShown()) return std::nan("");
        if (std::isfinite(dragCursor_)) return dragCursor_;
        if (std::isfinite(st_.cursor)) return CursorCanStand(st_.cursor) ? st_.cursor : std::nan("");
        const int k = st_.current;
        if (k < 0 || k >= kTimelineSlots) return std::nan("");
        const TimelineSongAxis a = TimelineSongAxisOf(axis_);
        if (axis_.edge[k + 1] < a.scaledFrom || axis_.edge[k + 1] > a.scaledTo) return std::nan("");
        return (axis_.edge[k + 1] - a.zero) * a.secondsPerStep + st_.song.offset;
    }
    int CursorX() const {
        return int(
            std::floor(TimelineSongX(TimelineSongAxisOf(axis_), st_.song.offset, CursorSeconds()) + 0.5));
    }
    QRect CursorRect() const {
        if (!std::isfinite(CursorSeconds())) return {};
        return QRect(CursorX() - 5, 0, 11, Bottom());
    }
    // A press on the ruler or the waveform where time is to scale takes the cursor.
    bool StartCursorDrag(QMouseEvent* e) {
        if (!CursorShown()) return false;
        const double y = e->position().y(), x = e->position().x();
        const bool onRuler = y < RulerBottom(), onWave = y >= BandTop() && y < Bottom();
        const TimelineSongAxis a = TimelineSongAxisOf(axis_);
        if ((!onRuler && !onWave) || x < ScaledX(a.scaledFrom) - 0.5 || x > ScaledX(a.scaledTo) + 0.5)
            return false;
        MoveDraggedCursor(CursorSecondsAt(x, e->modifiers() & Qt::ShiftModifier));
        return true;
    }
    void MoveDraggedCursor(double seconds) {
        if (std::bit_cast<uint64_t>(seconds) == std::bit_cast<uint64_t>(dragCursor_)) return;
        const QRect before = CursorRect();
        dragCursor_ = seconds;
        update(before);
        update(CursorRect());
        if (hooks_.cursorDragged) hooks_.cursorDragged(seconds);
    }
    bool DragCursor(QMouseEvent* e) {
        if (!std::isfinite(dragCursor_)) return false;
        const int x = int(e->position().x());
        // Past either end the strip scrolls along with the drag.
        if (x < 0 || x >= width()) ScrollTo(axis_.scroll + (x < 0 ? x : x - width() + 1));
        MoveDraggedCursor(CursorSecondsAt(x, e->modifiers() & Qt::ShiftModifier));
        return true;
    }
    bool ReleaseCursor() {
        if (!std::isfinite(dragCursor_)) return false;
        const double seconds = dragCursor_;
        EndCursorDrag();
        if (hooks_.cursorPlaced)
            hooks_.cursorPlaced(seconds, TimelineSlotAtSeconds(axis_, st_.song, seconds));
        return true;
    }
    void EndCursorDrag() {
        if (!std::isfinite(dragCursor_)) return;
        dragCursor_ = std::nan("");
        update();
        if (hooks_.cursorDragEnded) hooks_.cursorDragEnded();
    }
    // A key of moving by the music: the cursor goes to the next or previous
    // beat, bar, section or marker where time is to scale.
    bool JumpCursor(TimelineJump kind, int dir) {
        const double from = CursorSeconds();
        if (!std::isfinite(from)) return false;
        const double to = TimelineSongJump(st_.song, from, kind, dir);
        if (std::isfinite(to) && CursorCanStand(to))
            hooks_.cursorPlaced(to, TimelineSlotAtSeconds(axis_, st_.song, to));
        return true;
    }
    void PaintCursor(QPainter& p) {
        if (!std::isfinite(CursorSeconds())) return;
        const int x = CursorX(), rulerBottom = RulerBottom();
        p.fillRect(QRect(x, 0, 1, Bottom()), kCursorColor);
        const QPoint grip[3] = {{x - 4, rulerBottom - 8}, {x + 5, rulerBottom - 8}, {x, rulerBottom - 3}};
        p.setPen(Qt::NoPen);
        p.setBrush(kCursorColor);
        p.drawConvexPolygon(grip, 3);
    }

    // Rows from the top: ruler, slot numbers, key marks, the song's band while
    // there is a song; the scroll bar below.
    int RulerBottom() const { return lineH_ + 7; }
    int KeysTop() const { return RulerBottom() + lineH_ + 1; }
    int KeysBottom() const { return BandTop() - LaneHeight(); }
    int BandTop() const { return Bottom() - BandHeight(); }
    int LaneHeight() const { return st_.camera.empty() ? 0 : kTimelineCameraLane; }
    QRect Lane() const { return QRect(0, KeysBottom(), width(), LaneHeight()); }
    // The marker whose flag is at `pos`, or -1.
    int MarkerAt(QPointF pos) const {
        if (pos.y() >= RulerBottom()) return -1;
        return TimelineSongMarkerAt(TimelineSongAxisOf(axis_), st_.song, QFontMetrics(font()), 0,
                                    int(pos.x()));
    }
    int BandHeight() const { return st_.song.Shown() ? kTimelineSongBand : 0; }
    QRect Band() const { return QRect(0, BandTop(), width(), Bottom() - BandTop()); }

    // A press in the camera lane picks the key there, or none, and may drag it.
    bool CameraPressed(QMouseEvent* e) {
        if (!Lane().contains(e->position().toPoint())) return false;
        const TimelineSongAxis a = TimelineSongAxisOf(axis_);
        PickCameraKey(cameraDrag_.Press(a, st_.camera, int(e->position().x())) ? cameraDrag_.Index() : -1);
        if (marker_ >= 0) {
            marker_ = -1;
            update(QRect(0, 0, width(), RulerBottom()));
        }
        return true;
    }
    void PickCameraKey(int key) {
        if (key == cameraKey_) return;
        cameraKey_ = key;
        update(Lane());
    }

    // A section's edge in the band follows the cursor from bar line to bar line.
    bool SectionEdgePressed(QMouseEvent* e) {
        const double y = e->position().y();
        if (y < BandTop() || y >= Bottom() || !hooks_.songEdits.moveSectionEdge ||
            !sectionDrag_.Press(TimelineSongAxisOf(axis_), st_.song, int(e->position().x())))
            return false;
        setCursor(Qt::SizeHorCursor);
        return true;
    }
    void SectionEdgeDragged(int x) {
        if (sectionDrag_.Move(TimelineSongAxisOf(axis_), st_.song, x)) update(Band());
    }
    void SectionEdgeReleased(int x) {
        unsetCursor();
        update(Band());
        sectionDrag_.Release(TimelineSongAxisOf(axis_), st_.song, x, hooks_.songEdits);
    }
    int Bottom() const { return height() - barH_; }

    // Sizes that follow the font, and the slot numbers laid out once.
    void Measure() {
        if (measured_) return;
        measured_ = true;
        const QFontMetrics fm(font());
        lineH_ = fm.height();
        barH_ = std::max(6, lineH_ / 2);
        ascent_ = fm.ascent();
        numberW_ = fm.horizontalAdvance(QStringLiteral("888"));
        tickLabelW_ = fm.horizontalAdvance(SecondsText(888.8, 1));
        for (int k = 0; k < kTimelineSlots; ++k) {
            number_[k].setText(QString::number(k));
            number_[k].setTextFormat(Qt::PlainText);
            number_[k].prepare(QTransform(), font());
        }
        for (QStaticText* t : {&never_, &beyond_}) {
            t->setText(t == &never_ ? QStringLiteral("∞") : QStringLiteral("≫"));
            t->setTextFormat(Qt::PlainText);
            t->prepare(QTransform(), font());
        }
    }

    // A ruler label, laid out once: the labels in view repeat from frame to
    // frame, and the ones of other zooms and places are few.
    const QStaticText& Label(double seconds, int decimals) {
        const int64_t key = std::llround(seconds * 100.0) * 4 + decimals;
        auto it = labels_.constFind(key);
        if (it != labels_.constEnd()) return *it;
        if (labels_.size() >= 512) labels_.clear();
        QStaticText t(SecondsText(seconds, decimals));
        t.setTextFormat(Qt::PlainText);
        t.prepare(QTransform(), font());
        return *labels_.insert(key, t);
    }

    // After the speeds changed: the cells, the ruler's times, the scroll range.
    void CellsChanged() {
        TimelineSetCells(&axis_, seg_);
        // The ruler's 0 is slot 0's pose, at the end of cell 0, as for the song:
        // cell 0 is the time before it. The ruler starts again after a segment
        // that never ends.
        time0_[0] = -seg_[0];
        time0_[1] = 0;
        for (int k = 1; k < kTimelineSlots; ++k) time0_[k + 1] = seg_[k] == 0 ? 0 : time0_[k] + seg_[k];
        Relayout();
    }

    double ContentWidth() const { return 2 * kMargin + axis_.edge[kTimelineSlots] * axis_.pxPerStep; }

    void Relayout() {
        maxScroll_ = std::max(0, int(std::ceil(ContentWidth() - width())));
        ScrollTo(axis_.scroll);
    }

    void ScrollTo(double scroll) {
        const double v = std::clamp(std::round(scroll), 0.0, double(maxScroll_));
        if (v == axis_.scroll) return;
        axis_.scroll = v;
        update();
    }

    // The scroll bar's thumb: the part of the strip in view.
    QRect Thumb() const {
        const double content = std::max(ContentWidth(), double(width()));
        const int w = std::max(barH_ * 2, int(width() * width() / content));
        const int x = maxScroll_ ? int(axis_.scroll / maxScroll_ * (width() - w)) : 0;
        return QRect(x, Bottom() + 1, w, barH_ - 2);
    }

    void ScrollToThumb(int thumbX) {
        const int room = width() - Thumb().width();
        ScrollTo(room > 0 ? double(thumbX) / room * maxScroll_ : 0.0);
    }

    // Zooms by `factor`, keeping the time under x where it is.
    void Zoom(double factor, int x) {
        const double px = std::clamp(axis_.pxPerStep * factor, kMinPxPerStep, kMaxPxPerStep);
        if (px == axis_.pxPerStep) return;
        const double steps = (x + axis_.scroll - axis_.left) / axis_.pxPerStep;
        axis_.pxPerStep = px;
        Relayout();
        ScrollTo(steps * px + axis_.left - x);
        update();
    }

    void EnsureVisible(int slot) {
        const int x0 = TimelineSlotX(axis_, slot), x1 = TimelineSlotX(axis_, slot + 1);
        if (x0 < kMargin)
            ScrollTo(axis_.scroll + x0 - kMargin);
        else if (x1 > width() - kMargin)
            ScrollTo(axis_.scroll + std::min(x1 - (width() - kMargin), x0 - kMargin));
    }

    // The slot under x, or the nearest end of the strip.
    int SlotNear(int x) const {
        if (x < TimelineSlotX(axis_, 0)) return 0;
        if (x >= TimelineSlotX(axis_, kTimelineSlots)) return kTimelineSlots - 1;
        return std::max(0, SlotAt(x));
    }

    int PlayedSlot() const {
        return st_.playing && st_.playTo >= 0 && st_.playTo < kTimelineSlots ? st_.playTo : -1;
    }

    int HeadX() const {
        const int k = PlayedSlot();
        const int x0 = TimelineSlotX(axis_, k), x1 = TimelineSlotX(axis_, k + 1);
        const float f = st_.playFraction >= 0.0f ? std::min(st_.playFraction, 1.0f) : 0.0f;  // NaN: 0
        return x0 + int(std::lround(f * (x1 - x0)));
    }

    QRect HeadRect() const {
        if (PlayedSlot() < 0) return {};
        return QRect(HeadX() - 6, 0, 13, Bottom());
    }

    QString Tip(int k) const {
        const int n = seg_[k];
        const float speed = st_.commonSpeed ? st_.common : st_.speed[k];
        QString t;
        if (n == 0)
            t = QCoreApplication::translate("Timeline", "スロット %1 ・ 速度 %2 では先へ進みません")
                    .arg(k)
                    .arg(double(speed));
        else if (n >= kTimelineMaxSteps)
            t = QCoreApplication::translate("Timeline", "スロット %1 ・ %2 ステップ以上").arg(k).arg(n);
        else
            t = QCoreApplication::translate("Timeline", "スロット %1 ・ %2 秒（%3 ステップ）")
                    .arg(k)
                    .arg(n * kStepSeconds, 0, 'f', 2)
                    .arg(n);
        if (!st_.curve[k].IsLinear())
            t += QCoreApplication::translate("Timeline", " ・ %1").arg(TimelineCurveName(st_.curve[k]));
        if (st_.stored[k]) t += QCoreApplication::translate("Timeline", " ・ ポーズあり");
        return t;
    }

    void PaintCells(QPainter& p, int first, int last);
    void PaintCurve(QPainter& p, const TimingCurve& curve, const QRect& box, const QColor& colour,
                    const QColor& rim);
    const QPixmap& Glyph(const TimingCurve& curve, QSize size, const QColor& colour, const QColor& rim);
    const QPixmap& Diamond(int r);
    void PaintLabels(QPainter& p, const QRect& clip, int first, int last);

    TimelineHooks hooks_;
    TimelineState st_;
    int seg_[kTimelineSlots];  // steps of each slot's segment, 0 = never ends
    int64_t time0_[kTimelineSlots + 1] =
        {};  // the ruler's time at each cell's start, in steps from slot 0's pose
    TimelineAxis axis_;
    int maxScroll_ = 0;
    QStaticText number_[kTimelineSlots];
    QStaticText never_, beyond_;
    QHash<int64_t, QStaticText> labels_;
    QPixmap diamonds_[24];               // by half-width
    QHash<QByteArray, QPixmap> glyphs_;  // curve glyphs drawn, by curve, size and colours
    qint64 glyphBytes_ = 0;
    qreal glyphRatio_ = 0;
    qreal diamondRatio_ = 0;
    bool measured_ = false;
    int lineH_ = 0, barH_ = 0, ascent_ = 0, numberW_ = 0, tickLabelW_ = 0;
    TimelineSongScratch songScratch_;
    int marker_ = -1;     // the marker whose flag was picked
    int cameraKey_ = -1;  // the camera key picked
    TimelineCameraDrag cameraDrag_;
    TimelineSectionDrag sectionDrag_;
    // A left-button press: the slot it started on, then the slot the drag is
    // over; or where it holds the scroll bar's thumb.
    int pressSlot_ = -1, pressX_ = 0, dragSlot_ = -1, thumbGrab_ = -1;
    bool dragging_ = false;
    double dragCursor_ = std::nan("");  // the time cursor while it is dragged
};

void Timeline::paintEvent(QPaintEvent* e) {
    Measure();
    QPainter p(this);
    const QRect clip = e->rect();
    const QPalette& pal = palette();
    const int rulerBottom = RulerBottom(), keysBottom = BandTop(), bottom = Bottom();

    p.fillRect(QRect(0, 0, width(), rulerBottom) & clip, pal.color(QPalette::Window));
    p.fillRect(QRect(0, rulerBottom, width(), KeysBottom() - rulerBottom) & clip, pal.color(QPalette::Base));
    if (keysBottom < bottom)
        PaintSongBand(p, TimelineSongAxisOf(axis_), st_.song,
                      QRect(0, keysBottom, width(), bottom - keysBottom), clip, pal, &songScratch_);

    // Cells are drawn where they are repainted; labels, which may reach over
    // their cell, are placed over the whole view so that a partial repaint
    // places them as the whole one did.
    const int start = TimelineSlotX(axis_, 0), end = TimelineSlotX(axis_, kTimelineSlots);
    auto cells = [&](int from, int to, int* first, int* last) {
        if (to < start || from >= end) return false;
        *first = from < start ? 0 : SlotAt(from);
        *last = to >= end ? kTimelineSlots - 1 : SlotAt(to);
        return true;
    };
    int first, last;
    if (cells(clip.left(), clip.right(), &first, &last)) PaintCells(p, first, last);
    if (cells(0, width() - 1, &first, &last)) PaintLabels(p, clip, first, last);
    if (LaneHeight())
        PaintCameraLane(p, TimelineSongAxisOf(axis_), st_.camera, Lane(), clip, pal, cameraKey_,
                        cameraDrag_.Moved() ? cameraDrag_.Index() : -1, cameraDrag_.At());
    if (keysBottom < bottom) {
        const QRect band(0, keysBottom, width(), bottom - keysBottom);
        PaintSongSections(p, TimelineSongAxisOf(axis_), st_.song, band, clip, pal);
        PaintSongCounts(p, TimelineSongAxisOf(axis_), st_.song, band, clip, pal, &songScratch_);
        sectionDrag_.Paint(p, TimelineSongAxisOf(axis_), st_.song, band, pal);
    }
    if (keysBottom < bottom)
        PaintSongNotice(p, st_.song, QRect(0, keysBottom, width(), bottom - keysBottom), pal);
    p.setPen(pal.color(QPalette::Mid));
    p.drawLine(0, rulerBottom - 1, width() - 1, rulerBottom - 1);

    PaintSongMarkers(p, TimelineSongAxisOf(axis_), st_.song, 0, rulerBottom - 1, clip, pal, marker_);

    PaintCursor(p);

    if (PlayedSlot() >= 0) {
        const int x = HeadX();
        p.fillRect(QRect(x - 1, rulerBottom - 4, 2, bottom - rulerBottom + 4), kHeadColor);
        const QPoint tip[3] = {{x - 5, rulerBottom - 9}, {x + 5, rulerBottom - 9}, {x, rulerBottom - 3}};
        p.setPen(kHeadColor);
        p.setBrush(kHeadColor);
        p.drawConvexPolygon(tip, 3);
    }

    if (hasFocus()) {
        p.setPen(pal.color(QPalette::Highlight));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(0, 0, width() - 1, bottom - 1));
    }

    // The scroll bar: a track and the part in view.
    if (clip.bottom() >= bottom) {
        p.fillRect(QRect(0, bottom, width(), barH_), pal.color(QPalette::Window));
        if (maxScroll_) p.fillRect(Thumb(), pal.color(QPalette::Mid));
    }
}

// The cells from `first` to `last`: backgrounds, the song's beats, key marks,
// and the marks of segments that never end or were cut short. On the ruler
// those cells are greyed: time is to scale only in cells as wide as their
// segment.
void Timeline::PaintCells(QPainter& p, int first, int last) {
    const QPalette& pal = palette();
    const QColor base = pal.color(QPalette::Base), alt = pal.color(QPalette::AlternateBase);
    const QColor text = pal.color(QPalette::Text), hl = pal.color(QPalette::Highlight);
    const QColor hlText = pal.color(QPalette::HighlightedText);
    const int rulerBottom = RulerBottom(), keysTop = KeysTop(), bottom = KeysBottom();
    const int keysH = bottom - keysTop, cy = keysTop + keysH / 2;
    const int biggest = std::max(2, std::min(keysH / 2 - 2, lineH_ / 2));

    int lo = -1, hi = -2;
    if (dragging_) {
        lo = std::min(pressSlot_, dragSlot_);
        hi = std::max(pressSlot_, dragSlot_);
    } else if (st_.hasRange) {
        lo = std::clamp(std::min(st_.rangeFrom, st_.rangeTo), 0, kTimelineSlots - 1);
        hi = std::clamp(std::max(st_.rangeFrom, st_.rangeTo), 0, kTimelineSlots - 1);
    }

    // Backgrounds: every other cell shaded, the range tinted, the current slot
    // in the selection colour. Two hundred cells are a few calls, one a colour.
    RectBatch odd, rangeEven, rangeOdd, current, unscaled, bars;
    QLine thin[kTimelineSlots], tens[kTimelineSlots];
    int thinCount = 0, tensCount = 0;
    for (int k = first; k <= last; ++k) {
        const int x0 = TimelineSlotX(axis_, k), w = TimelineSlotX(axis_, k + 1) - x0;
        if (w <= 0) continue;
        const QRect cell(x0, rulerBottom, w, bottom - rulerBottom);
        if (k == st_.current)
            current.Add(cell);
        else if (k >= lo && k <= hi)
            (k % 2 ? rangeOdd : rangeEven).Add(cell);
        else if (k % 2)
            odd.Add(cell);
        if (seg_[k] == 0 || seg_[k] > kTimelineMaxCellSteps) unscaled.Add(QRect(x0, 0, w, rulerBottom - 1));
        if (k % 10 == 0)
            tens[tensCount++] = QLine(x0, rulerBottom, x0, bottom - 1);
        else if (w >= 4)
            thin[thinCount++] = QLine(x0, rulerBottom, x0, bottom - 1);
        // Cells too narrow for a diamond get a bar.
        if (st_.stored[k] && std::min(biggest, (w - 2) / 2) < 2)
            bars.Add(QRect(x0 + (w > 2), cy - keysH / 4, std::max(1, w - 2 * (w > 2)), keysH / 2 + 1));
    }
    p.setPen(Qt::NoPen);
    odd.Fill(p, alt);
    rangeEven.Fill(p, Mix(base, hl, 0.22));
    rangeOdd.Fill(p, Mix(alt, hl, 0.22));
    current.Fill(p, hl);
    unscaled.Fill(p, Mix(pal.color(QPalette::Window), pal.color(QPalette::Mid), 0.5));
    bars.Fill(p, kKeyFill);
    p.setPen(Mix(base, text, 0.12));
    p.drawLines(thin, thinCount);
    p.setPen(Mix(base, text, 0.35));
    p.drawLines(tens, tensCount);
    // Beats run across the key row and the song's band, under the marks.
    PaintSongBeats(p, TimelineSongAxisOf(axis_), st_.song, TimelineSlotX(axis_, first),
                   TimelineSlotX(axis_, last + 1), keysTop, Bottom() - 1, pal, &songScratch_);

    for (int k = first; k <= last; ++k) {
        const int x0 = TimelineSlotX(axis_, k), w = TimelineSlotX(axis_, k + 1) - x0;
        if (seg_[k] == 0 || seg_[k] > kTimelineMaxCellSteps) {
            const QStaticText& mark = seg_[k] == 0 ? never_ : beyond_;
            if (mark.size().width() + 4 <= w) {
                p.setPen(k == st_.current ? hlText : text);
                p.drawStaticText(x0 + 3, keysTop + 1, mark);
            }
        }
        const int r = std::min(biggest, (w - 2) / 2);
        if (st_.stored[k] && r >= 2) p.drawPixmap(x0 + w / 2 - r, cy - r, Diamond(r));
    }

    // The curves of segments that are not linear, over the key marks with a
    // rim of the cell's colour so that both read: drawn across the cell where
    // there is room for a shape, else a bar at its foot.
    for (int k = first; k <= last; ++k) {
        if (st_.curve[k].IsLinear()) continue;
        const int x0 = TimelineSlotX(axis_, k), w = TimelineSlotX(axis_, k + 1) - x0;
        const bool cur = k == st_.current;
        if (w >= 8)
            p.drawPixmap(
                x0, keysTop + 1,
                Glyph(st_.curve[k], QSize(w - 4, keysH - 6), cur ? hlText : kCurveColor, cur ? hl : base));
        else if (w >= 2)
            p.fillRect(QRect(x0 + 1, bottom - 3, w - 1, 2), cur ? hlText : kCurveColor);
    }
}

// A segment's curve in `box`: time to the right, the weight upwards, 0 at the
// box's foot and 1 at its head unless the curve reaches beyond them (then the
// whole of it is scaled in, so an overshoot shows). Hold is a step at the end.
// A rim of `rim` under the line keeps it apart from a key mark.
void Timeline::PaintCurve(QPainter& p, const TimingCurve& curve, const QRect& box, const QColor& colour,
                          const QColor& rim) {
    if (box.width() < 2 || box.height() < 2) return;
    QPointF points[33];
    int count = 0;
    const double left = box.left(), right = box.left() + box.width(), foot = box.top() + box.height();
    if (curve.kind == CurveKind::Hold) {
        const double riser = right - std::max(2.0, box.width() / 6.0);
        points[count++] = {left, foot};
        points[count++] = {riser, foot};
        points[count++] = {riser, double(box.top())};
        points[count++] = {right, double(box.top())};
    } else {
        const int n = std::clamp(box.width() / 3, 6, int(std::size(points)) - 1);
        double y[std::size(points)], lo = 0.0, hi = 1.0;
        for (int i = 0; i <= n; ++i) {
            const double s = double(i) / n;
            points[i].setX(left + CurveAt(curve.x1, curve.x2, s) * box.width());
            y[i] = CurveAt(curve.y1, curve.y2, s);
            lo = std::min(lo, y[i]);
            hi = std::max(hi, y[i]);
        }
        for (int i = 0; i <= n; ++i) points[i].setY(foot - (y[i] - lo) / (hi - lo) * box.height());
        count = n + 1;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    QColor soft = rim;
    soft.setAlphaF(0.75f);
    p.setPen(QPen(soft, 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(points, count);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(points, count);
    p.restore();
}

// A curve's glyph for a box of `size`, with two pixels of room around it for
// the stroke, drawn once: stroking an antialiased line in every cell of every
// paint would cost ten times the rest of the timeline. The glyphs are kept by
// curve, size and colours, up to a few megabytes.
const QPixmap& Timeline::Glyph(const TimingCurve& curve, QSize size, const QColor& colour,
                               const QColor& rim) {
    const qreal ratio = devicePixelRatioF();
    if (ratio != glyphRatio_ || glyphBytes_ > (qint64(8) << 20)) {
        glyphs_.clear();
        glyphBytes_ = 0;
        glyphRatio_ = ratio;
    }
    struct Key {
        int32_t kind, w, h;
        float x1, y1, x2, y2;
        QRgb colour, rim;
    } key = {int32_t(curve.kind), size.width(), size.height(), curve.x1, curve.y1, curve.x2, curve.y2,
             colour.rgba(),       rim.rgba()};
    const QByteArray bytes(reinterpret_cast<const char*>(&key), sizeof key);
    auto it = glyphs_.constFind(bytes);
    if (it != glyphs_.constEnd()) return *it;
    QPixmap g(QSize(size.width() + 4, size.height() + 4) * ratio);
    g.setDevicePixelRatio(ratio);
    g.fill(Qt::transparent);
    QPainter p(&g);
    PaintCurve(p, curve, QRect(QPoint(2, 2), size), colour, rim);
    p.end();
    glyphBytes_ += qint64(g.width()) * g.height() * 4;
    return *glyphs_.insert(bytes, g);
}

// The key mark of half-width r, drawn once: copying it is far cheaper than
// filling and stroking a polygon for every stored slot.
const QPixmap& Timeline::Diamond(int r) {
    const qreal ratio = devicePixelRatioF();
    if (ratio != diamondRatio_) {
        for (QPixmap& d : diamonds_) d = QPixmap();
        diamondRatio_ = ratio;
    }
    QPixmap& d = diamonds_[std::min(r, int(std::size(diamonds_)) - 1)];
    if (!d.isNull()) return d;
    r = std::min(r, int(std::size(diamonds_)) - 1);
    d = QPixmap(QSize(2 * r + 1, 2 * r + 1) * ratio);
    d.setDevicePixelRatio(ratio);
    d.fill(Qt::transparent);
    QPainter p(&d);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kKeyEdge, 1.0));
    p.setBrush(kKeyFill);
    const QPointF corners[4] = {
        {r + 0.5, 0.5}, {2 * r + 0.5, r + 0.5}, {r + 0.5, 2 * r + 0.5}, {0.5, r + 0.5}};
    p.drawConvexPolygon(corners, 4);
    return d;
}

// Slot numbers and the ruler's ticks and seconds over the cells in view,
// drawn where they meet `clip`.
void Timeline::PaintLabels(QPainter& p, const QRect& clip, int first, int last) {
    const QPalette& pal = palette();
    const QColor text = pal.color(QPalette::Text), hlText = pal.color(QPalette::HighlightedText);
    const int rulerBottom = RulerBottom();
    auto shown = [&](int x, int w) { return x <= clip.right() && x + w > clip.left(); };

    // Slot numbers: every n-th slot, n picked from the mean width of the cells
    // in view, and never one over another.
    const double mean =
        double(TimelineSlotX(axis_, last + 1) - TimelineSlotX(axis_, first)) / (last - first + 1);
    int every = 100;
    for (int n : {1, 2, 5, 10, 20, 50})
        if (n * mean >= numberW_ + 4) {
            every = n;
            break;
        }
    int freeFrom = std::numeric_limits<int>::min();
    for (int k = first - first % every; k <= last; k += every) {
        const int x0 = TimelineSlotX(axis_, k), x1 = TimelineSlotX(axis_, k + 1);
        const int w = int(number_[k].size().width() + 0.5);
        const int x = (x0 + x1) / 2 - w / 2;
        if (x < freeFrom) continue;
        freeFrom = x + w + 3;
        if (!shown(x, w)) continue;
        p.setPen(k == st_.current ? hlText : text);
        p.drawStaticText(x, rulerBottom + 1, number_[k]);
    }

    // Ticks every so many seconds, labelled where there is room, in the cells
    // whose time is to scale.
    const double pxPerSecond = axis_.pxPerStep / kStepSeconds;
    static constexpr double kSpacings[] = {0.05, 0.1, 0.2, 0.5, 1,   2,   5,    10,
                                           20,   30,  60,  120, 300, 600, 1800, 3600};
    double major = kSpacings[std::size(kSpacings) - 1];
    for (double s : kSpacings)
        if (s * pxPerSecond >= tickLabelW_ + 8) {
            major = s;
            break;
        }
    const int decimals = major >= 1.0 ? 0 : major >= 0.1 ? 1 : 2;
    // Minor ticks split a major one in 5 or 2 when they stay 5 pixels apart.
    const int split = major / 5 * pxPerSecond >= 5 ? 5 : major / 2 * pxPerSecond >= 5 ? 2 : 1;
    const double minor = major / split;
    QLine ticks[512];
    int count = 0;
    freeFrom = std::numeric_limits<int>::min();
    p.setPen(pal.color(QPalette::WindowText));
    for (int k = first; k <= last; ++k) {
        const int n = seg_[k];
        if (n <= 0 || n > kTimelineMaxCellSteps) continue;
        const int x0 = TimelineSlotX(axis_, k);
        const double s0 = time0_[k] * kStepSeconds, s1 = (time0_[k] + n) * kStepSeconds;
        for (int64_t m = int64_t(std::ceil(s0 / minor - 1e-9)); m * minor < s1 - 1e-9; ++m) {
            const int x = x0 + int(std::lround((m * minor - s0) * pxPerSecond));
            const bool isMajor = m % split == 0;
            if (shown(x, 1)) {
                if (count == int(std::size(ticks))) {
                    p.drawLines(ticks, count);
                    count = 0;
                }
                ticks[count++] = QLine(x, rulerBottom - (isMajor ? 6 : 3), x, rulerBottom - 2);
            }
            if (!isMajor || x + 2 < freeFrom) continue;
            const QStaticText& label = Label(m * minor, decimals);
            const int w = int(label.size().width() + 0.5);
            freeFrom = x + 2 + w + 6;
            if (shown(x + 2, w)) p.drawStaticText(x + 2, 1, label);
        }
    }
    p.drawLines(ticks, count);
}

Timeline* AsTimeline(HWND h) { return dynamic_cast<Timeline*>(h); }

}  // namespace

HWND CreateTimeline(HWND parent, int id, int x, int y, int w, int h, const TimelineHooks& hooks) {
    auto* t = new Timeline(parent, hooks);
    t->setObjectName(QString::number(id));
    t->setGeometry(x, y, w, h);
    t->show();
    return t;
}

void TimelineSetState(HWND timeline, const TimelineState& state) {
    if (Timeline* t = AsTimeline(timeline)) t->SetState(state);
}

void TimelineEndDrag(HWND timeline) {
    if (Timeline* t = AsTimeline(timeline)) t->EndDrag();
}

int TimelineHeight(HWND timeline) {
    Timeline* t = AsTimeline(timeline);
    return t ? t->HeightHint() : 0;
}

int TimelineSlotAt(HWND timeline, int x) {
    Timeline* t = AsTimeline(timeline);
    return t ? t->SlotAt(x) : -1;
}

QRect TimelineSlotRect(HWND timeline, int slot) {
    Timeline* t = AsTimeline(timeline);
    return t ? t->SlotRect(slot) : QRect();
}

QRect TimelineCameraLane(HWND timeline) {
    Timeline* t = AsTimeline(timeline);
    return t ? t->CameraLane() : QRect();
}

int TimelineCameraX(HWND timeline, double seconds) {
    Timeline* t = AsTimeline(timeline);
    return t ? t->CameraX(seconds) : 0;
}
