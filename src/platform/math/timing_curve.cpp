// Timing curves (see timing_curve.h).
#include "timing_curve.h"

#include <cmath>

#include "platform/os/number_text.h"
#include "platform/os/tr_text.h"

// Starts from TimingCurve's defaults (0,0,1,1) and overrides only x handles, since every preset
// keeps y1 = 0 and y2 = 1; Linear, Hold and Bezier reach the default branch and keep the linear
// handles.
TimingCurve PresetCurve(CurveKind kind) {
    TimingCurve c;
    c.kind = kind;
    switch (kind) {
        case CurveKind::EaseIn:
            c.x1 = 0.42f;
            break;
        case CurveKind::EaseOut:
            c.x2 = 0.58f;
            break;
        case CurveKind::EaseInOut:
            c.x1 = 0.42f;
            c.x2 = 0.58f;
            break;
        default:
            break;
    }
    return c;
}

bool MakeBezierCurve(float x1, float y1, float x2, float y2, TimingCurve* out) {
    // Finiteness is checked first because NaN fails every comparison below and would slip through
    // the range tests.
    for (float v : {x1, y1, x2, y2})
        if (!std::isfinite(v)) return false;
    if (x1 < 0.0f || x1 > 1.0f || x2 < 0.0f || x2 > 1.0f) return false;
    if (std::fabs(y1) > kCurveMaxY || std::fabs(y2) > kCurveMaxY) return false;
    *out = TimingCurve{CurveKind::Bezier, x1, y1, x2, y2};
    return true;
}

namespace {

// One coordinate of the Bézier from 0 to 1 with inner control values a and b.
double Bez(double a, double b, double s) {
    // The end values are fixed at 0 and 1, so the first Bernstein term vanishes and the last is
    // s³; with a = 0.42, b = 1 and s = 0.5 it gives 0.1575 + 0.375 + 0.125 = 0.6575.
    const double u = 1.0 - s;
    return 3.0 * u * u * s * a + 3.0 * u * s * s * b + s * s * s;
}

// The derivative of Bez in s, used as the divisor of each Newton step.
double BezSlope(double a, double b, double s) {
    const double u = 1.0 - s;
    return 3.0 * u * u * a + 6.0 * u * s * (b - a) + 3.0 * s * s * (1.0 - b);
}

}  // namespace

float CurveWeight(const TimingCurve& curve, float fraction) {
    switch (curve.kind) {
        case CurveKind::Linear:
            return fraction;
        case CurveKind::Hold:
            // Only a fraction of 1 or more shows the end pose; 0.99 still returns 0.
            return fraction >= 1.0f ? 1.0f : 0.0f;
        default:
            break;
    }
    // Clamping happens here, for the Bézier kinds only: -0.1 gives 0 and 1.2 gives 1.
    if (!(fraction > 0.0f)) return 0.0f;  // NaN too
    if (fraction >= 1.0f) return 1.0f;
    // x(s) rises from 0 to 1 monotonically (x1, x2 in 0..1): Newton's method
    // from s = fraction, falling back to bisection where the slope is flat.
    const double x = fraction;
    // The fraction is the first guess, which is exact for x handles 1/3 and 2/3, where x(s) = s.
    double s = x;
    bool solved = false;
    for (int i = 0; i < 8; ++i) {
        const double err = Bez(curve.x1, curve.x2, s) - x;
        if (std::fabs(err) < 1e-7) {
            solved = true;
            break;
        }
        const double d = BezSlope(curve.x1, curve.x2, s);
        // A near-zero slope would make the step huge, so Newton stops and bisection takes over.
        if (std::fabs(d) < 1e-6) break;
        s -= err / d;
        // A step that leaves 0..1 also hands over to bisection, which keeps s inside by
        // construction.
        if (s < 0.0 || s > 1.0) break;
    }
    if (!solved) {
        double lo = 0.0, hi = 1.0;
        s = x;
        // Forty halvings narrow 0..1 to about 1e-12, well under the 1e-7 tolerance.
        for (int i = 0; i < 40; ++i) {
            const double v = Bez(curve.x1, curve.x2, s);
            if (std::fabs(v - x) < 1e-7) break;
            (v < x ? lo : hi) = s;
            s = 0.5 * (lo + hi);
        }
    }
    // With the ease-in handles a fraction of 0.6575 solves to s = 0.5 and returns y = 0.375 +
    // 0.125 = 0.5.
    return static_cast<float>(Bez(curve.y1, curve.y2, s));
}

std::string CurveText(const TimingCurve& curve) {
    // Presets are written by name alone, without handles; ParseCurveText rebuilds them through
    // PresetCurve.
    switch (curve.kind) {
        case CurveKind::Linear:
            return "linear";
        case CurveKind::EaseIn:
            return "in";
        case CurveKind::EaseOut:
            return "out";
        case CurveKind::EaseInOut:
            return "in-out";
        case CurveKind::Hold:
            return "hold";
        case CurveKind::Bezier:
            break;
    }
    // The shortest text of each float: 0.34 stays "0.34" and reads back the same.
    return "bezier:" + NumberText(curve.x1) + "," + NumberText(curve.y1) + "," + NumberText(curve.x2) + "," +
           NumberText(curve.y2);
}

bool ParseCurveText(std::string_view text, TimingCurve* out, std::string* error) {
    static constexpr struct {
        const char* name;
        CurveKind kind;
    } kNames[] = {{"linear", CurveKind::Linear},
                  {"in", CurveKind::EaseIn},
                  {"out", CurveKind::EaseOut},
                  {"in-out", CurveKind::EaseInOut},
                  {"hold", CurveKind::Hold}};
    // Names must match exactly, so "Linear" or " in" fall through to the bezier check and are
    // refused.
    for (const auto& n : kNames)
        if (text == n.name) {
            *out = PresetCurve(n.kind);
            return true;
        }
    constexpr std::string_view kBezier = "bezier:";
    if (text.substr(0, kBezier.size()) != kBezier) {
        // The names in the reason are the keywords themselves, in every language.
        *error = FillArgs(KavTr("TimingCurve",
                                "カーブ「%1」は分かりません（linear, in, out, in-out, hold, "
                                "bezier:X1,Y1,X2,Y2 のいずれかです）"),
                          {text});
        return false;
    }
    std::string_view rest = text.substr(kBezier.size());
    float v[4];
    for (int i = 0; i < 4; ++i) {
        // The first three fields end at a comma and the fourth takes everything left, so
        // "bezier:0,0,1,1,5" hands "1,5" to ParseNumber.
        const size_t comma = i < 3 ? rest.find(',') : rest.size();
        if (comma == std::string_view::npos) {
            *error = KavTr("TimingCurve", "ベジェカーブには数が4つ要ります（bezier:X1,Y1,X2,Y2）");
            return false;
        }
        const std::string_view field = rest.substr(0, comma);
        if (!ParseNumber(field, &v[i]) || !std::isfinite(v[i])) {
            *error = FillArgs(KavTr("TimingCurve", "ベジェカーブの値「%1」は数ではありません"), {field});
            return false;
        }
        // After the fourth field rest becomes empty; a missing comma among the first three is
        // reported as too few numbers.
        rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view();
    }
    // The x range is checked here to get its own message; after this and the finiteness test, only
    // the y limit can make MakeBezierCurve fail.
    if (v[0] < 0.0f || v[0] > 1.0f || v[2] < 0.0f || v[2] > 1.0f) {
        *error = KavTr("TimingCurve", "ベジェカーブのハンドルの x は 0 から 1 までです");
        return false;
    }
    if (!MakeBezierCurve(v[0], v[1], v[2], v[3], out)) {
        *error = KavTr("TimingCurve", "ベジェカーブのハンドルの y が大きすぎます（±10 まで）");
        return false;
    }
    return true;
}
