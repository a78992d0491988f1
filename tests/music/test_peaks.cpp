// The waveform pyramid answers every stretch exactly as a scan of the mono
// mix would, at any zoom.
#include <gtest/gtest.h>

#include <random>

#include "music/peaks.h"

namespace {

// The reference answer: a linear scan of the mono mix over frames from..to-1. The end is clamped
// to the song's length, and min and max start at the opposite extremes so that the first sample
// replaces both.
Peak BruteForce(const Song& song, size_t from, size_t to) {
    to = std::min(to, song.Frames());
    // An empty or out-of-range stretch, such as 70..80 on a 64-frame song, returns a default Peak.
    if (from >= to) return {};
    Peak p{INT16_MAX, INT16_MIN};
    for (size_t f = from; f < to; ++f) {
        p.min = int16_t(std::min(int(p.min), MonoSample(song, f)));
        p.max = int16_t(std::max(int(p.max), MonoSample(song, f)));
    }
    return p;
}

Song RandomSong(int channels, size_t frames, unsigned seed) {
    std::mt19937 rng(seed);
    Song s;
    s.sampleRate = 44100;
    s.channels = channels;
    // Samples are interleaved, frames times channels in all.
    s.samples.resize(frames * size_t(channels));
    // A wandering signal with spikes, so that extremes sit anywhere.
    int v = 0;
    for (int16_t& x : s.samples) {
        // A random walk with steps of -1000..1000, clamped to the int16 range.
        v = std::clamp(v + int(rng() % 2001) - 1000, -32768, 32767);
        // About one sample in 5000 is replaced by a uniform value over the whole int16 range.
        x = int16_t(rng() % 5000 == 0 ? int(rng() % 65536) - 32768 : v);
    }
    return s;
}

TEST(Peaks, RangesMatchAScan) {
    for (int channels : {1, 2})
        for (size_t frames : {size_t(1), size_t(63), size_t(64), size_t(1000), size_t(300001)}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << frames << " frames");
            const Song song = RandomSong(channels, frames, unsigned(frames + channels));
            SongPeaks peaks;
            ASSERT_TRUE(peaks.Build(song));
            std::mt19937 rng(7);
            for (int i = 0; i < 2000; ++i) {
                // Ends run up to frames+1, so stretches that reach past the last frame are checked
                // too.
                size_t a = rng() % (frames + 2), b = rng() % (frames + 2);
                if (i % 3 == 0) b = a + rng() % 300;  // short stretches too
                // After the swap a <= b holds, and a == b gives an empty stretch.
                if (a > b) std::swap(a, b);
                const Peak got = peaks.Range(a, b), want = BruteForce(song, a, b);
                ASSERT_EQ(got.min, want.min) << a << ".." << b;
                ASSERT_EQ(got.max, want.max) << a << ".." << b;
            }
        }
}

TEST(Peaks, ColumnsAtEveryZoomMatchAScanAndStaySmall) {
    const Song song = RandomSong(2, 44100 * 30, 3);
    SongPeaks peaks;
    ASSERT_TRUE(peaks.Build(song));
    // The pyramid is small beside the samples.
    EXPECT_LT(peaks.Bytes() * 20, song.samples.size() * sizeof(int16_t));
    // From a whole song in 1000 columns down to columns narrower than a frame.
    for (double span : {double(song.Frames()), 1e6, 44100.0, 5000.0, 300.0}) {
        SCOPED_TRACE(span);
        // A fractional start puts column edges between frames.
        const double from = 12345.5;
        std::vector<Peak> columns;
        peaks.Columns(from, from + span, 1000, &columns);
        ASSERT_EQ(columns.size(), 1000u);
        const double step = span / 1000;
        // Checks columns 0, 37, ... up to 999.
        for (size_t c = 0; c < columns.size(); c += 37) {
            const size_t a = size_t(std::floor(from + step * double(c)));
            // Each column covers at least one frame: with span 300, step 0.3, column 0 floors both
            // 12345.5 and 12345.8 to 12345, so b becomes 12346.
            const size_t b = std::max(a + 1, size_t(std::floor(from + step * double(c + 1))));
            const Peak want = BruteForce(song, a, b);
            EXPECT_EQ(columns[c].min, want.min) << c;
            EXPECT_EQ(columns[c].max, want.max) << c;
        }
    }
}

}  // namespace
