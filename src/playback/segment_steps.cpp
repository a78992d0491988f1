// Segment lengths in playback steps (see segment_steps.h).
#include "segment_steps.h"

#include <bit>

int64_t PlaybackSegmentSteps(float speed, int64_t limit) {
    if (!(speed > 0.0f)) return 0;
    // The sums of Anime, one addition a step; +inf ends in one step as there.
    float sum = 0.0f;
    int64_t n = 0;
    do {
        sum += speed;
        if (++n > limit) return 0;
    } while (!(sum >= 1.0f));
    return n;
}

namespace {

// Positive floats in the order of their bit patterns are in the order of
// their values, so the search below runs over the patterns.
float FromBits(uint32_t b) { return std::bit_cast<float>(b); }

// Steps at the speed of pattern `b`, where anything over `steps` + 1 counts
// as steps + 1: the search only needs to know on which side of `steps` it is.
int64_t StepsAt(uint32_t b, int64_t steps) {
    const int64_t n = PlaybackSegmentSteps(FromBits(b), steps + 1);
    return n == 0 ? steps + 1 : n;
}

}  // namespace

float SpeedForSteps(int64_t steps) {
    if (steps < 1 || steps > kMaxFittedSteps) return 0.0f;
    // A larger speed never takes more steps: every partial sum is at least as
    // large, since rounding keeps the order of what it rounds. So the speeds
    // taking exactly `steps` form one run of patterns, and the search moves
    // from 1/steps towards it, doubling its stride and then halving it, to the
    // end of the run nearest 1/steps.
    const uint32_t start = std::bit_cast<uint32_t>(1.0f / float(steps));
    const int64_t there = StepsAt(start, steps);
    if (there == steps) return FromBits(start);
    const uint32_t one = std::bit_cast<uint32_t>(1.0f);  // one step: the fastest worth trying
    if (there > steps) {
        // Too slow: the smallest faster pattern with at most `steps` steps.
        uint32_t lo = start, hi = start;  // StepsAt(lo) > steps >= StepsAt(hi) once found
        for (uint32_t stride = 1;; stride *= 2) {
            hi = one - start > stride ? start + stride : one;
            if (StepsAt(hi, steps) <= steps) break;
            lo = hi;
            if (hi == one) return 0.0f;
        }
        while (hi - lo > 1) {
            const uint32_t mid = lo + (hi - lo) / 2;
            (StepsAt(mid, steps) <= steps ? hi : lo) = mid;
        }
        return StepsAt(hi, steps) == steps ? FromBits(hi) : 0.0f;
    }
    // Too fast: the largest slower pattern with at least `steps` steps.
    uint32_t lo = start, hi = start;  // StepsAt(lo) >= steps > StepsAt(hi) once found
    for (uint32_t stride = 1;; stride *= 2) {
        lo = start > stride ? start - stride : 1;  // 1: the smallest positive float
        if (StepsAt(lo, steps) >= steps) break;
        hi = lo;
        if (lo == 1) return 0.0f;
    }
    while (hi - lo > 1) {
        const uint32_t mid = lo + (hi - lo) / 2;
        (StepsAt(mid, steps) >= steps ? lo : hi) = mid;
    }
    return StepsAt(lo, steps) == steps ? FromBits(lo) : 0.0f;
}
