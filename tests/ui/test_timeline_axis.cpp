// The timeline's arithmetic, without a display: how many steps a segment
// plays, how wide its cell is and which slot lies under a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ui/timeline.h"

namespace {

// Playback's own count: float additions until the sum reaches 1; 0 when the
// sum stops moving first, -1 beyond `limit`.
int64_t AddedSteps(float speed, int64_t limit) {
    if (!(speed > 0.0f)) return 0;
    float sum = 0.0f;
    for (int64_t n = 1; n <= limit; ++n) {
        const float prev = sum;
        sum += speed;
        if (sum >= 1.0f) return n;
        if (sum == prev) return 0;
    }
    return -1;
}

struct StepsCase {
    float speed;
    int steps;
};

TEST(TimelineSegmentSteps, CountsThePlaybacksFloatAdditions) {
    const float inf = std::numeric_limits<float>::infinity();
    const StepsCase cases[] = {
        {0.05f, 20},  // the float sum after 20 additions is 1.0000001
        {0.01f, 101},
        {0.25f, 4},
        {0.1f, 10},
        {1.0f / 3.0f, 3},
        {1.0f, 1},
        {7.5f, 1},
        {inf, 1},
        {0.0f, 0},
        {-0.0f, 0},
        {-0.05f, 0},
        {-inf, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        // Never ends: the sum stops at 0.5, where adding 2^-25 rounds back down.
        {0x1p-25f, 0},
        {1e-30f, 0},
        {std::numeric_limits<float>::denorm_min(), 0},
        // Ends, after more steps than are counted.
        {std::nextafter(0x1p-25f, 1.0f), kTimelineMaxSteps},
        {1e-7f, kTimelineMaxSteps},
    };
    for (const StepsCase& c : cases) EXPECT_EQ(TimelineSegmentSteps(c.speed), c.steps) << "speed " << c.speed;
}

// Speeds of every size and last bit, ties of the rounding included, against
// the additions made one by one.
TEST(TimelineSegmentSteps, AgreesWithAddingOneStepAtATime) {
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    for (int i = 0; i < 3000; ++i) {
        const float speed = std::ldexp(mantissa(rng), -int(rng() % 19));
        const int64_t expected = AddedSteps(speed, kTimelineMaxSteps);
        ASSERT_GE(expected, 0) << "speed " << speed;
        ASSERT_EQ(TimelineSegmentSteps(speed), expected) << "speed " << std::hexfloat << speed;
    }
}

TimelineAxis Axis(const int (&steps)[kTimelineSlots], double pxPerStep, double scroll) {
    TimelineAxis axis;
    axis.left = 4;
    axis.pxPerStep = pxPerStep;
    axis.scroll = scroll;
    TimelineSetCells(&axis, steps);
    return axis;
}

TEST(TimelineAxis, CellsAreAsWideAsTheirSegmentsPlay) {
    struct Case {
        int steps, cellSteps;
    };
    const Case cases[] = {
        {20, 20},
        {101, 101},
        {4, 4},
        {1, 1},
        {kTimelineMaxCellSteps, kTimelineMaxCellSteps},
        // Never ends, or longer than the widest cell: the widest cell.
        {0, kTimelineMaxCellSteps},
        {kTimelineMaxCellSteps + 1, kTimelineMaxCellSteps},
        {kTimelineMaxSteps, kTimelineMaxCellSteps},
    };
    int steps[kTimelineSlots];
    for (int k = 0; k < kTimelineSlots; ++k) steps[k] = cases[k % std::size(cases)].steps;
    const TimelineAxis axis = Axis(steps, 2.0, 0.0);
    for (int k = 0; k < kTimelineSlots; ++k)
        EXPECT_EQ(TimelineSlotX(axis, k + 1) - TimelineSlotX(axis, k),
                  2 * cases[k % std::size(cases)].cellSteps)
            << "slot " << k;
    EXPECT_EQ(TimelineSlotX(axis, 0), 4);
}

// Every pixel column over the strip belongs to the one slot whose cell covers
// it, at scales where cells are fractions of pixels wide and scrolled.
TEST(TimelineAxis, SlotAtIsTheCellUnderThePixel) {
    int steps[kTimelineSlots];
    for (int k = 0; k < kTimelineSlots; ++k) steps[k] = k % 5 == 0 ? 0 : 1 + k % 7 * 9;
    for (const double px : {0.2, 0.37, 1.2, 5.0, 24.0})
        for (const double scroll : {0.0, 13.0, 500.0}) {
            const TimelineAxis axis = Axis(steps, px, scroll);
            const int from = TimelineSlotX(axis, 0), to = TimelineSlotX(axis, kTimelineSlots);
            EXPECT_EQ(TimelineSlotAt(axis, from - 1), -1);
            EXPECT_EQ(TimelineSlotAt(axis, to), -1);
            for (int x = from; x < to; ++x) {
                const int k = TimelineSlotAt(axis, x);
                ASSERT_GE(k, 0) << "x " << x << " at " << px << " px a step";
                ASSERT_LE(TimelineSlotX(axis, k), x);
                ASSERT_GT(TimelineSlotX(axis, k + 1), x);
            }
        }
}

}  // namespace
