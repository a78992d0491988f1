// "カーブ編集": the timing curve of a run of segments, edited by hand. The
// curve is drawn in its unit square (time to the right, the weight of the
// motion upwards; room above and below for curves that overshoot), with its
// two handles P1 and P2 to drag, the four handle values to type (x from 0 to
// 1, y from -10 to 10; a value outside is refused with the reason under the
// fields, and OK waits for good ones; a typed value counts once Enter is pressed or the field is left),
// preset buttons, and a preview of the motion: a ball along a track
// and a turning bar, played over a second again and again.
#pragma once

#include <QDialog>
#include <QPoint>

#include "platform/math/timing_curve.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace curve_dialog_detail {
class Plot;
class Preview;
}  // namespace curve_dialog_detail

class CurveDialog final : public QDialog {
public:
    // For the segments that arrive at slots from..to, starting from `start`.
    CurveDialog(QWidget* parent, int from, int to, const TimingCurve& start);
    // The curve as it stands; a Bézier with a preset's handles counts as that
    // preset, and with (0, 0, 1, 1) as linear.
    const TimingCurve& Curve() const { return curve_; }
    // Shows and uses `curve`, as a preset button does.
    void SetCurve(const TimingCurve& curve);
    // Why the values typed last were refused; empty while they are good.
    QString Refusal() const;
    // The plot the handles are dragged on, and where a point of the curve's
    // square (x, y) lies in it.
    QWidget* PlotWidget() const;
    QPoint PlotPoint(double x, double y) const;
    // Takes the values typed last first.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Checks the typed values, shows why they are refused; with `use`, good
    // ones become the curve. False when refused.
    bool Typed(bool use);
    void ShowCurve(bool fields);
    TimingCurve curve_;
    curve_dialog_detail::Plot* plot_ = nullptr;
    curve_dialog_detail::Preview* preview_ = nullptr;
    QLineEdit* fields_[4] = {};
    QLabel* name_ = nullptr;
    QLabel* refusal_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool edited_ = false;  // the fields hold values typed since the curve was shown
};

// Opens the editor for the segments that arrive at slots from..to (in either
// order), starting from the curve of the first; OK gives them its curve as one
// undo step, Cancel leaves them as they were.
void EditCurvesCommand(QWidget* parent, int from, int to);
