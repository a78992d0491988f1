// Timing curves: how a segment of playback spreads its motion over its steps.
//
// A segment is the motion that arrives at a slot. Playback advances a fraction
// from 0 to 1 over the segment's steps; the curve maps that fraction to the
// weight of the slerp and lerp between the segment's start and end poses. The
// number of steps never changes with the curve, only where the part is at each.
//
// Linear is the default and hands the fraction through untouched, so a linear
// segment plays bit for bit as it always has (its last step may overshoot 1).
// The eased presets are the cubic Béziers of CSS; "hold" keeps the start pose
// until the last step, which shows the arriving pose. A custom curve is a cubic
// Bézier from (0,0) to (1,1) with handles (x1,y1) and (x2,y2): x in 0..1, y
// free, so a move can overshoot and settle.
//
// No Qt, no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class CurveKind : uint8_t { Linear, EaseIn, EaseOut, EaseInOut, Hold, Bezier };

// Handles further from 0 than this in y are refused (they would fling a part
// out of the view for no use).
constexpr float kCurveMaxY = 10.0f;

struct TimingCurve {
    CurveKind kind = CurveKind::Linear;
    // The Bézier handles. For the presets they are the preset's own, for
    // linear (0,0,1,1) and for hold (0,0,1,1) as well (unused).
    float x1 = 0.0f, y1 = 0.0f, x2 = 1.0f, y2 = 1.0f;

    bool IsLinear() const { return kind == CurveKind::Linear; }
    bool operator==(const TimingCurve&) const = default;
};

// The curve of a kind with its handles: ease in (0.42, 0, 1, 1), ease out
// (0, 0, 0.58, 1), ease in-out (0.42, 0, 0.58, 1); linear and hold (0, 0, 1, 1).
// For CurveKind::Bezier, the linear handles.
TimingCurve PresetCurve(CurveKind kind);
// A custom curve; false (and *out untouched) for an x outside 0..1, a y
// beyond kCurveMaxY or a value that is not finite.
bool MakeBezierCurve(float x1, float y1, float x2, float y2, TimingCurve* out);

// The weight of slerp/lerp for a playback fraction. Linear: the fraction
// itself, whatever it is. Hold: 0 below 1, then 1. The Béziers: the fraction is
// clamped to 0..1, x(s) = fraction is solved for s and y(s) is returned (0 at
// 0, 1 at 1).
float CurveWeight(const TimingCurve& curve, float fraction);

// Text forms, as the command line and the companion file write them:
// "linear", "in", "out", "in-out", "hold", "bezier:X1,Y1,X2,Y2".
std::string CurveText(const TimingCurve& curve);
// Parses a text form; false with a reason (UTF-8) in *error for an
// unknown name, a non-number, a handle x outside 0..1 or a y beyond kCurveMaxY.
bool ParseCurveText(std::string_view text, TimingCurve* out, std::string* error);
