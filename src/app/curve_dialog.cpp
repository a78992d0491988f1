// The curve editor (see curve_dialog.h).
#include "curve_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "model/segment_curves.h"
#include "panels/curve_commands.h"
#include "ui/timeline.h"

namespace {

// The curve ink also colours the preview's bar and, at alpha 110, its dots. The handle ink colours
// the handles and their lines, and the ball ink colours the preview's moving ball.
const QColor kCurveInk(0x8C, 0x28, 0xC8), kHandleInk(0xE0, 0x80, 0x10), kBallInk(0xD8, 0x40, 0x10);

// One coordinate of the curve's Bézier at parameter s.
double At(double a, double b, double s) {
    // The cubic Bézier runs from (0, 0) to (1, 1), so the start point's term drops out and the end
    // point adds just s³. For example, with a = 0.25, b = 0.75 and s = 0.5, the result is
    // 0.375·0.25 + 0.375·0.75 + 0.125 = 0.5.
    const double u = 1.0 - s;
    return 3.0 * u * u * s * a + 3.0 * u * s * s * b + s * s * s;
}

// A Bézier with the handles of a preset is that preset.
TimingCurve Named(const TimingCurve& c) {
    // Only Bézier curves are matched. Any other kind, such as Hold, is returned as it came.
    if (c.kind != CurveKind::Bezier) return c;
    for (CurveKind k : {CurveKind::Linear, CurveKind::EaseIn, CurveKind::EaseOut, CurveKind::EaseInOut}) {
        const TimingCurve p = PresetCurve(k);
        // Exact float equality: a handle that differs from a preset's by any amount keeps the
        // curve a plain Bézier. The first preset that matches wins.
        if (p.x1 == c.x1 && p.y1 == c.y1 && p.x2 == c.x2 && p.y2 == c.y2) return p;
    }
    return c;
}

// Handle values as the fields show them.
QString Number(float v) { return QLocale::c().toString(double(v), 'g', 6); }

// Dragged handles land on hundredths.
float Hundredths(double v) { return float(std::round(v * 100.0) / 100.0); }

}  // namespace

namespace curve_dialog_detail {

// The curve in its unit square with the two handles; a handle pressed on
// follows the mouse.
class Plot final : public QWidget {
public:
    // The dialog sets this callback. It is called with the new curve after each mouse move that
    // yields a curve MakeBezierCurve accepts.
    std::function<void(const TimingCurve&)> dragged;

    explicit Plot(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("plot"));
        setMinimumSize(280, 280);
        setCursor(Qt::CrossCursor);
    }

    void SetCurve(const TimingCurve& c) {
        curve_ = c;
        // While a handle is held the vertical range stays fixed, so the scale does not shift under
        // the mouse. The release refits it.
        if (grabbed_ < 0) FitRange();
        update();
    }

    QPointF ToPixel(double x, double y) const {
        const QRectF r = Square();
        // x maps 0..1 across the square's width; y maps lo_..hi_ from bottom to top. With lo_ =
        // -0.5 and hi_ = 1.5, y = 0 lies a quarter of the height above the bottom.
        return {r.left() + x * r.width(), r.bottom() - (y - lo_) / (hi_ - lo_) * r.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override;

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // The nearer handle within reach; P2 first where they lie together
        // at the start (it pulls the curve's end).
        const QPointF at = e->position();
        // A reach of 14 pixels, kept squared so distances compare without a square root.
        double best = 14.0 * 14.0;
        grabbed_ = -1;
        // P2 is tested first and P1 must be strictly nearer to take over, so on a tie P2 is
        // grabbed.
        for (int i : {1, 0}) {
            const QPointF d = ToPixel(i ? curve_.x2 : curve_.x1, i ? curve_.y2 : curve_.y1) - at;
            const double dist = d.x() * d.x() + d.y() * d.y();
            if (dist < best) best = dist, grabbed_ = i;
        }
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (grabbed_ < 0) return;
        const QRectF r = Square();
        // This inverts ToPixel. x is kept within 0..1 and y within ±kCurveMaxY, so a drag past the
        // square pins the handle to the bound.
        const double x = std::clamp((e->position().x() - r.left()) / r.width(), 0.0, 1.0);
        const double y = std::clamp(lo_ + (r.bottom() - e->position().y()) / r.height() * (hi_ - lo_),
                                    double(-kCurveMaxY), double(kCurveMaxY));
        // A Hold curve has no Bézier handles to move, so the drag starts from the linear preset's
        // handles and turns the curve into a Bézier.
        TimingCurve c = curve_.kind == CurveKind::Hold ? PresetCurve(CurveKind::Linear) : curve_;
        (grabbed_ ? c.x2 : c.x1) = Hundredths(x);
        (grabbed_ ? c.y2 : c.y1) = Hundredths(y);
        TimingCurve made;
        // When MakeBezierCurve refuses the handles, the move is dropped: the curve, the plot and
        // the dialog stay as they were.
        if (!MakeBezierCurve(c.x1, c.y1, c.x2, c.y2, &made)) return;
        // Named lets a handle dragged onto a preset's values show that preset's name.
        curve_ = Named(made);
        update();
        if (dragged) dragged(curve_);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        // Releases of other buttons, or releases without a grab, change nothing.
        if (e->button() != Qt::LeftButton || grabbed_ < 0) return;
        grabbed_ = -1;
        // Now that the hand is off, the view takes in where the handles went.
        FitRange();
        update();
    }

private:
    // The square's place: the weights lo_..hi_ fill the height, 0..1 the width.
    QRectF Square() const { return QRectF(28, 12, width() - 44, height() - 36); }

    // The weights in view: 0 to 1 with room for overshoot, and the handles.
    void FitRange() {
        // The view always holds -0.5..1.5 and keeps 0.25 beyond each handle's y. For example, y1 =
        // 1.56 gives hi_ = max(1.5, 1.81, …) = 1.81.
        lo_ = std::min({-0.5, curve_.y1 - 0.25, curve_.y2 - 0.25});
        hi_ = std::max({1.5, curve_.y1 + 0.25, curve_.y2 + 0.25});
    }

    TimingCurve curve_;
    double lo_ = -0.5, hi_ = 1.5;
    int grabbed_ = -1;
};

void Plot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    const QRectF r = Square();
    const QColor text = pal.color(QPalette::Text);
    // The text colour at 15% alpha, so the grid follows light and dark palettes.
    const QColor faint = QColor::fromRgbF(text.redF(), text.greenF(), text.blueF(), 0.15f);

    // The unit square shaded; outside it, where the motion overshoots.
    const QRectF unit(ToPixel(0, 1), ToPixel(1, 0));
    // The corners (0, 1) and (1, 0) span the unit square whatever lo_ and hi_ are. The space above
    // and below it stays Base.
    p.fillRect(unit, pal.color(QPalette::AlternateBase));
    p.setPen(QPen(faint, 1.0, Qt::DotLine));
    // Vertical quarter lines run over the whole lo_..hi_ range; horizontal ones cross only the
    // square's width.
    for (double q : {0.25, 0.5, 0.75}) {
        p.drawLine(ToPixel(q, lo_), ToPixel(q, hi_));
        p.drawLine(ToPixel(0, q), ToPixel(1, q));
    }
    p.setPen(QPen(QColor::fromRgbF(text.redF(), text.greenF(), text.blueF(), 0.45f), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(unit);
    p.setPen(text);
    const QFontMetrics fm(font());
    // The 0 and 1 labels sit right-aligned in the left margin, centred on their heights.
    for (int v : {0, 1}) {
        const QPointF at = ToPixel(0, v);
        p.drawText(QRectF(0, at.y() - fm.height() / 2.0, r.left() - 5, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }
    p.drawText(QRectF(r.left(), r.bottom() + 3, r.width(), fm.height()), Qt::AlignHCenter,
               QCoreApplication::translate("CurveDialog", "時間 →"));

    // Hold draws no handle lines. Its path is a step that stays at 0 until x = 1 and then rises to
    // 1, and its handles are drawn hollow and faint.
    const bool hold = curve_.kind == CurveKind::Hold;
    const QPointF p0 = ToPixel(0, 0), p3 = ToPixel(1, 1);
    const QPointF h1 = ToPixel(curve_.x1, curve_.y1), h2 = ToPixel(curve_.x2, curve_.y2);
    if (!hold) {
        p.setPen(QPen(kHandleInk, 1.2));
        p.drawLine(p0, h1);
        p.drawLine(p3, h2);
    }

    QPainterPath path(p0);
    if (hold) {
        path.lineTo(ToPixel(1, 0));
        path.lineTo(p3);
    } else {
        // 200 steps of the parameter s, not of x, so each point's x also comes from At.
        for (int i = 1; i <= 200; ++i) {
            const double s = i / 200.0;
            path.lineTo(ToPixel(At(curve_.x1, curve_.x2, s), At(curve_.y1, curve_.y2, s)));
        }
    }
    p.setPen(QPen(kCurveInk, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);

    // The handles, kept inside the view while a drag takes them beyond it.
    const QRectF inside = rect().adjusted(6, 6, -6, -6);
    // A handle beyond the widget is drawn on its edge, 6 pixels in. Hit-testing in mousePressEvent
    // uses the unclamped position from ToPixel.
    for (int i = 0; i < 2; ++i) {
        QPointF h = i ? h2 : h1;
        h = QPointF(std::clamp(h.x(), inside.left(), inside.right()),
                    std::clamp(h.y(), inside.top(), inside.bottom()));
        p.setPen(QPen(hold ? faint : kHandleInk.darker(160), 1.5));
        p.setBrush(hold ? pal.color(QPalette::Base) : kHandleInk);
        p.drawEllipse(h, 6, 6);
        p.setPen(text);
        p.drawText(h + QPointF(9, -6), i ? QStringLiteral("P2") : QStringLiteral("P1"));
    }
}

// The motion the curve makes: a ball along a track, from one end to the
// other, and a bar turning a right angle; the dots mark where each of 12
// equal steps of time puts the ball. One second of motion, a moment at rest.
class Preview final : public QWidget {
public:
    explicit Preview(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("preview"));
        setMinimumSize(280, 96);
        // Each paint reads this clock, so the motion keeps real time however the 30 ms ticks fall.
        clock_.start();
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        timer->start(30);
    }
    void SetCurve(const TimingCurve& c) {
        curve_ = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        constexpr double kMotion = 1.0, kRest = 0.4;
        // The time cycles over 1.4 s: for 1.0 s the weight follows the curve, then it stays at the
        // end for 0.4 s. For example, 2.9 s elapsed gives t = 0.1.
        const double t = std::fmod(clock_.elapsed() / 1000.0, kMotion + kRest);
        const double w = CurveWeight(curve_, float(std::min(1.0, t / kMotion)));

        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Base));
        const QColor text = pal.color(QPalette::Text);
        const QColor faint = QColor::fromRgbF(text.redF(), text.greenF(), text.blueF(), 0.3f);

        // The track: the start and end poses at its ends, room beyond them.
        const double radius = std::min(40.0, height() / 2.0 - 8);
        const QPointF pivot(width() - radius - 16, height() / 2.0 + radius / 2);
        // Weight 0 puts the ball at a and weight 1 at b. Overshooting weights carry it past either
        // end.
        const double a = 40, b = pivot.x() - radius - 60, y = height() / 2.0;
        auto along = [&](double weight) {
            // The ball is held 8 pixels inside the left edge and clear of the bar's circle.
            return std::clamp(a + weight * (b - a), 8.0, pivot.x() - radius - 8);
        };
        p.setPen(QPen(faint, 2));
        p.drawLine(QPointF(a, y), QPointF(b, y));
        for (double end : {a, b}) p.drawLine(QPointF(end, y - 8), QPointF(end, y + 8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(kCurveInk.red(), kCurveInk.green(), kCurveInk.blue(), 110));
        // Thirteen dots, at i/12 of the time for i = 0..12. Close dots show slow motion and wide
        // gaps fast motion.
        for (int i = 0; i <= 12; ++i)
            p.drawEllipse(QPointF(along(CurveWeight(curve_, i / 12.0f)), y + 16), 2.5, 2.5);
        p.setBrush(kBallInk);
        p.drawEllipse(QPointF(along(w), y), 8, 8);

        // The bar: from pointing right to pointing up.
        p.setPen(QPen(faint, 1, Qt::DashLine));
        p.drawLine(pivot, pivot + QPointF(radius, 0));
        p.drawLine(pivot, pivot - QPointF(0, radius));
        // Weight 0 points right and weight 1 points up; overshoot swings past upright. The sine is
        // negated because screen y grows downward.
        const double angle = w * std::numbers::pi / 2;
        p.setPen(QPen(kCurveInk, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(pivot, pivot + QPointF(std::cos(angle) * radius, -std::sin(angle) * radius));
        p.setPen(Qt::NoPen);
        p.setBrush(text);
        p.drawEllipse(pivot, 3.5, 3.5);
    }

private:
    TimingCurve curve_;
    QElapsedTimer clock_;
};

}  // namespace curve_dialog_detail

using curve_dialog_detail::Plot;
using curve_dialog_detail::Preview;

CurveDialog::CurveDialog(QWidget* parent, int from, int to, const TimingCurve& start)
    : QDialog(parent), curve_(Named(start)) {
    setWindowTitle(QCoreApplication::translate("CurveDialog", "カーブ編集"));
    auto* layout = new QVBoxLayout(this);
    // One slot, or a range with its count. For example, from 3 to 5 reads as three segments.
    layout->addWidget(new QLabel(
        from == to
            ? QCoreApplication::translate("CurveDialog", "保存番号 %1 に着く区間のカーブ").arg(from)
            : QCoreApplication::translate("CurveDialog", "保存番号 %1～%2 に着く区間（%3 区間）のカーブ")
                  .arg(from)
                  .arg(to)
                  .arg(to - from + 1),
        this));

    auto* body = new QHBoxLayout;
    plot_ = new Plot(this);
    plot_->dragged = [this](const TimingCurve& c) {
        curve_ = c;
        // With true, the fields are rewritten to follow the drag, and any earlier refusal and
        // pending typed values are cleared.
        ShowCurve(true);
    };
    body->addWidget(plot_, 1);

    auto* side = new QVBoxLayout;
    auto* grid = new QGridLayout;
    static const char* const kNames[] = {"x1", "y1", "x2", "y2"};
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(QString::fromLatin1(kNames[i]));
        fields_[i]->setMaximumWidth(80);
        // textEdited comes only from typing, not from setText, so edited_ marks the user's own
        // input. Typed(false) checks it as it is typed without changing the curve.
        connect(fields_[i], &QLineEdit::textEdited, this, [this] {
            edited_ = true;
            Typed(false);
        });
        // editingFinished comes on Enter or when focus leaves. The values are used only if
        // something was typed since the curve was last shown.
        connect(fields_[i], &QLineEdit::editingFinished, this, [this] {
            if (edited_) Typed(true);
        });
        // x1 and x2 take columns 1–2, y1 and y2 take columns 3–4, and column 0 holds the P1/P2 row
        // labels.
        grid->addWidget(new QLabel(i % 2 ? QStringLiteral("y") : QStringLiteral("x"), this), i / 2,
                        1 + i % 2 * 2);
        grid->addWidget(fields_[i], i / 2, 2 + i % 2 * 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("P1"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("P2"), this), 1, 0);
    side->addLayout(grid);
    side->addWidget(new QLabel(
        QCoreApplication::translate("CurveDialog", "x は 0～1、y は -10～10（0 と 1 の外は行き過ぎ）"),
        this));
    name_ = new QLabel(this);
    side->addWidget(name_);
    refusal_ = new QLabel(this);
    refusal_->setObjectName(QStringLiteral("refusal"));
    refusal_->setWordWrap(true);
    QPalette warn = refusal_->palette();
    warn.setColor(QPalette::WindowText, QColor(0xC0, 0x10, 0x10));
    refusal_->setPalette(warn);
    side->addWidget(refusal_);

    // The presets, and a custom curve that overshoots and settles.
    auto* presets = new QGridLayout;
    TimingCurve overshoot;
    // This control-point set overshoots to 1.56 before settling at 1.
    MakeBezierCurve(0.34f, 1.56f, 0.64f, 1.0f, &overshoot);
    const struct {
        QString text;
        TimingCurve curve;
    } kPresets[] = {
        {TimelineCurveName(PresetCurve(CurveKind::Linear)), PresetCurve(CurveKind::Linear)},
        {TimelineCurveName(PresetCurve(CurveKind::EaseIn)), PresetCurve(CurveKind::EaseIn)},
        {TimelineCurveName(PresetCurve(CurveKind::EaseOut)), PresetCurve(CurveKind::EaseOut)},
        {TimelineCurveName(PresetCurve(CurveKind::EaseInOut)), PresetCurve(CurveKind::EaseInOut)},
        {TimelineCurveName(PresetCurve(CurveKind::Hold)), PresetCurve(CurveKind::Hold)},
        {QCoreApplication::translate("CurveDialog", "オーバーシュート"), overshoot},
    };
    int n = 0;
    for (const auto& preset : kPresets) {
        auto* button = new QPushButton(preset.text, this);
        // Each curve is copied into its lambda, because kPresets ends with the constructor.
        const TimingCurve c = preset.curve;
        connect(button, &QPushButton::clicked, this, [this, c] { SetCurve(c); });
        presets->addWidget(button, n / 2, n % 2);
        ++n;
    }
    side->addLayout(presets);
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);

    preview_ = new Preview(this);
    layout->addWidget(preview_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(QCoreApplication::translate("CurveDialog", "キャンセル"));
    // OK is kept so that Typed can disable it while the values are refused.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // This must come last: ShowCurve uses the plot, the preview, both labels and OK.
    ShowCurve(true);
}

void CurveDialog::keyPressEvent(QKeyEvent* e) {
    // Enter in a field takes the value typed (the field has done so); it does
    // not close the dialog.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && qobject_cast<QLineEdit*>(focusWidget()))
        return e->accept();
    QDialog::keyPressEvent(e);
}

void CurveDialog::accept() {
    // OK is normally disabled while values are refused; this check also catches an accept that
    // comes by other paths.
    if (edited_ && !Typed(true)) return;
    QDialog::accept();
}

void CurveDialog::SetCurve(const TimingCurve& curve) {
    curve_ = Named(curve);
    ShowCurve(true);
}

QString CurveDialog::Refusal() const { return refusal_->text(); }

QWidget* CurveDialog::PlotWidget() const { return plot_; }

// The point follows the plot's current lo_..hi_ range and its size, rounded to whole pixels.
QPoint CurveDialog::PlotPoint(double x, double y) const { return plot_->ToPixel(x, y).toPoint(); }

// The four values as typed: all good, they make the curve (with `use`); one
// that is not a number or out of its bounds is named, OK waits, and the curve
// stays as it was.
bool CurveDialog::Typed(bool use) {
    static const char* const kHandle[] = {
        QT_TRANSLATE_NOOP("CurveDialog", "P1 の x"), QT_TRANSLATE_NOOP("CurveDialog", "P1 の y"),
        QT_TRANSLATE_NOOP("CurveDialog", "P2 の x"), QT_TRANSLATE_NOOP("CurveDialog", "P2 の y")};
    float v[4];
    QString why;
    // The check stops at the first bad field, so only its reason is shown.
    for (int i = 0; i < 4 && why.isEmpty(); ++i) {
        const QString text = fields_[i]->text().trimmed();
        bool ok = false;
        // The C-locale parse after trimming accepts " 0.5 " but not "0,5".
        const double d = QLocale::c().toDouble(text, &ok);
        const QString handle = QCoreApplication::translate("CurveDialog", kHandle[i]);
        if (!ok || !std::isfinite(d))
            why =
                QCoreApplication::translate("CurveDialog", "%1「%2」は数ではありません。").arg(handle, text);
        else if (i % 2 == 0 && (d < 0.0 || d > 1.0))
            why = QCoreApplication::translate("CurveDialog", "%1 は 0 から 1 までです（%2 は使えません）。")
                      .arg(handle, text);
        else if (i % 2 == 1 && std::fabs(d) > kCurveMaxY)
            why =
                QCoreApplication::translate("CurveDialog", "%1 は -10 から 10 までです（%2 は使えません）。")
                    .arg(handle, text);
        v[i] = float(d);
    }
    TimingCurve made;
    // Values that are each in bounds can still be refused together by MakeBezierCurve.
    if (why.isEmpty() && !MakeBezierCurve(v[0], v[1], v[2], v[3], &made))
        why = QCoreApplication::translate("CurveDialog", "この値ではカーブになりません。");
    refusal_->setText(why);
    ok_->setEnabled(why.isEmpty());
    if (!why.isEmpty()) return false;
    // Without `use` only the check is shown; curve_ and the fields stay as they are.
    if (use) {
        edited_ = false;
        curve_ = Named(made);
        // With false, the fields keep the text as typed, for example "0.50" is not rewritten to
        // "0.5".
        ShowCurve(false);
    }
    return true;
}

// Everything shows curve_; the fields are written again unless they were
// what made it.
void CurveDialog::ShowCurve(bool fields) {
    const float v[4] = {curve_.x1, curve_.y1, curve_.x2, curve_.y2};
    if (fields) {
        // setText does not emit textEdited, so this leaves edited_ as set just below.
        for (int i = 0; i < 4; ++i) fields_[i]->setText(Number(v[i]));
        refusal_->clear();
        ok_->setEnabled(true);
        edited_ = false;
    }
    name_->setText((curve_.kind == CurveKind::Hold
                        ? QCoreApplication::translate("CurveDialog",
                                                      "カーブ: %1（最後のステップまで始めのポーズのまま）")
                        : QCoreApplication::translate("CurveDialog", "カーブ: %1"))
                       .arg(TimelineCurveName(curve_)));
    // The plot refits its vertical range unless a handle is held.
    plot_->SetCurve(curve_);
    preview_->SetCurve(curve_);
}

void EditCurvesCommand(QWidget* parent, int from, int to) {
    // Either order works. Both ends are then clamped to existing slots.
    if (from > to) std::swap(from, to);
    from = std::clamp(from, 0, kSlotCount - 1);
    to = std::clamp(to, 0, kSlotCount - 1);
    // The editor starts from the first segment's curve, even when the range's curves differ.
    CurveDialog dialog(parent, from, to, SegmentCurves[from]);
    if (dialog.exec() != QDialog::Accepted) return;
    SetCurvesCommand(from, to, dialog.Curve());
}
