// Timing curves: the presets against the values browsers give for the same
// cubic Béziers, hold and linear at the edges, and the text forms: the
// shortest that read back the same, with a '.' in every locale.
#include <gtest/gtest.h>

#include <cmath>

#include "comma_locale.h"
#include "platform/math/timing_curve.h"

TEST(TimingCurve, WeightsAtKnownFractions) {
    struct Case {
        CurveKind kind;
        float fraction, weight;
    } cases[] = {
        {CurveKind::EaseIn, 0.5f, 0.3153f}, {CurveKind::EaseOut, 0.5f, 0.6847f},
        {CurveKind::EaseInOut, 0.5f, 0.5f}, {CurveKind::EaseInOut, 0.25f, 0.1291f},
        {CurveKind::EaseIn, 0.0f, 0.0f},    {CurveKind::EaseOut, 1.0f, 1.0f},
        {CurveKind::EaseIn, 1.25f, 1.0f},   {CurveKind::Hold, 0.999f, 0.0f},
        {CurveKind::Hold, 1.0f, 1.0f},      {CurveKind::Hold, 1.1f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CurveWeight(PresetCurve(c.kind), c.fraction), c.weight, 2e-4f)
            << CurveText(PresetCurve(c.kind)) << " at " << c.fraction;
}

// Linear hands the fraction through untouched, overshoot and all: the
// playback of a document without curves stays what it was.
TEST(TimingCurve, LinearIsTheFractionItself) {
    for (float f : {0.0f, 0.1f, 1.0f / 3.0f, 0.7f, 1.0f, 1.0625f})
        EXPECT_EQ(CurveWeight(TimingCurve{}, f), f);
}

// A custom curve may overshoot in y; flat handles (x1 = x2 = 0 or 1) still
// solve.
TEST(TimingCurve, CustomCurvesSolveEverywhere) {
    TimingCurve c;
    ASSERT_TRUE(MakeBezierCurve(0.2f, 1.6f, 0.4f, 1.0f, &c));
    float peak = 0.0f;
    for (int i = 0; i <= 100; ++i) peak = std::max(peak, CurveWeight(c, i / 100.0f));
    EXPECT_GT(peak, 1.05f);
    for (auto h : {TimingCurve{CurveKind::Bezier, 0, 0, 0, 1}, TimingCurve{CurveKind::Bezier, 1, 0, 1, 1},
                   TimingCurve{CurveKind::Bezier, 1, 1, 0, 0}})
        for (int i = 0; i <= 1000; ++i) {
            const float w = CurveWeight(h, i / 1000.0f);
            ASSERT_TRUE(std::isfinite(w));
            ASSERT_GE(w, -1e-4f);
            ASSERT_LE(w, 1.0001f);
        }
}

TEST(TimingCurve, TextRoundTripsAndRefusals) {
    for (const char* text : {"linear", "in", "out", "in-out", "hold", "bezier:0.25,-0.5,0.75,1.5"}) {
        TimingCurve c;
        std::string error;
        ASSERT_TRUE(ParseCurveText(text, &c, &error)) << text << ": " << error;
        EXPECT_EQ(CurveText(c), text);
    }
    for (const char* text :
         {"", "ease", "bezier:", "bezier:1,2,3", "bezier:0.5,x,0.5,1", "bezier:1.5,0,0.5,1",
          "bezier:0.5,0,-0.1,1", "bezier:0.5,0,0.5,1,2", "bezier:0.5,nan,0.5,1", "bezier:0.5,99,0.5,1"}) {
        TimingCurve c{CurveKind::Hold};
        std::string error;
        EXPECT_FALSE(ParseCurveText(text, &c, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(c.kind, CurveKind::Hold) << text;
    }
}

// A handle set to 0.34 is written "0.34", not the float's nine digits, and
// with a '.' under a locale whose numbers have a comma.
TEST(TimingCurve, TextIsTheShortestThatReadsBack) {
    struct Case {
        float x1, y1, x2, y2;
        const char* text;
    };
    const Case cases[] = {
        {0.34f, 1.56f, 0.64f, 1.0f, "bezier:0.34,1.56,0.64,1"},
        {0.25f, 0.1f, 0.25f, 1.0f, "bezier:0.25,0.1,0.25,1"},
        {0.1f + 0.2f, -1.0f / 3, 1e-7f, 9.99f, "bezier:0.3,-0.33333334,1e-07,9.99"},
    };
    auto check = [&](const char* where) {
        for (const Case& c : cases) {
            TimingCurve curve, back;
            ASSERT_TRUE(MakeBezierCurve(c.x1, c.y1, c.x2, c.y2, &curve));
            EXPECT_EQ(CurveText(curve), c.text) << where;
            std::string error;
            ASSERT_TRUE(ParseCurveText(c.text, &back, &error)) << where << ": " << error;
            EXPECT_EQ(back, curve) << where << ": " << c.text;
        }
    };
    check("C locale");
    SKIP_WITHOUT_COMMA_LOCALE();
    CommaLocaleScope comma;
    check(kCommaLocale);
}
