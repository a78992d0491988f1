// The pose values row (see pose_values.h).
#include "pose_values.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <cstring>

namespace {

class PoseValues : public QWidget {
public:
    PoseValues(QWidget* parent, const PoseValuesHooks& hooks, const QString& angleTip)
        : QWidget(parent), hooks_(hooks) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 2, 4, 2);
        row->setSpacing(4);
        static const char* const kLabels[6] = {QT_TRANSLATE_NOOP("PoseValues", "回転 X"), "Y", "Z",
                                               QT_TRANSLATE_NOOP("PoseValues", "位置 X"), "Y", "Z"};
        for (int i = 0; i < 6; ++i) {
            if (i == 3) row->addSpacing(12);
            row->addWidget(new QLabel(QCoreApplication::translate("PoseValues", kLabels[i]), this));
            auto* box = new QDoubleSpinBox(this);
            const bool angle = i < 3;
            box->setRange(angle ? -360.0 : -100000.0, angle ? 360.0 : 100000.0);
            box->setDecimals(angle ? 2 : 3);
            box->setSingleStep(angle ? 1.0 : 0.01);
            box->setKeyboardTracking(false);
            box->setAccelerated(true);
            box->setSuffix(angle ? QStringLiteral("°") : QString());
            box->setToolTip(angle ? angleTip
                                  : QCoreApplication::translate("PoseValues", "親パーツの座標系での位置"));
            box->setObjectName(QString::number(i));
            boxes_[i] = box;
            row->addWidget(box, 1);
            connect(box, &QDoubleSpinBox::editingFinished, this, [this, i] { Finished(i); });
        }
    }

    void Set(const float values[6]) {
        for (int i = 0; i < 6; ++i) {
            if (std::memcmp(&values[i], &shown_[i], sizeof shown_[i]) == 0) continue;
            shown_[i] = values[i];
            if (boxes_[i]->hasFocus()) continue;  // being typed into
            // Setting a box lays its text out and repaints it: a value that
            // reads as before (it changed in digits not shown) is left alone.
            if (boxes_[i]->textFromValue(double(values[i])) == boxes_[i]->cleanText()) continue;
            Show(i);
        }
    }
    QDoubleSpinBox* Box(int i) const { return boxes_[i]; }

private:
    void Show(int i) {
        const QSignalBlocker quiet(boxes_[i]);
        boxes_[i]->setValue(double(shown_[i]));
        set_[i] = boxes_[i]->value();
    }

    // A confirmed box that now shows another value than was put into it is
    // an edit; the other values go with it unrounded. One left unchanged
    // shows the value again, which may have changed while it had the focus.
    void Finished(int i) {
        if (boxes_[i]->value() == set_[i]) return Show(i);
        set_[i] = boxes_[i]->value();
        float values[6];
        std::memcpy(values, shown_, sizeof values);
        values[i] = float(set_[i]);
        if (hooks_.edited) hooks_.edited(values);
    }
    PoseValuesHooks hooks_;
    QDoubleSpinBox* boxes_[6] = {};
    float shown_[6] = {};
    double set_[6] = {};
};

}  // namespace

HWND CreatePoseValues(HWND parent, int id, int x, int y, int w, int h, const PoseValuesHooks& hooks,
                      const QString& angleTip) {
    auto* row = new PoseValues(parent, hooks, angleTip);
    row->setObjectName(QString::number(id));
    row->setGeometry(x, y, w, h);
    row->show();
    return row;
}

void PoseValuesSet(HWND row, const float values[6]) {
    if (auto* r = dynamic_cast<PoseValues*>(row)) r->Set(values);
}

int PoseValuesHeight(HWND row) { return row ? row->sizeHint().height() : 0; }

HWND PoseValueBox(HWND row, int i) {
    auto* r = dynamic_cast<PoseValues*>(row);
    return r && i >= 0 && i < 6 ? r->Box(i) : nullptr;
}
