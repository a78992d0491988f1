// The waveform pyramid (see peaks.h).
#include "peaks.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Widens `into` so it also covers the extremes of `p`; used both to fold pairs of blocks into the
// level above and to join partial scans with pyramid entries.
void Merge(Peak* into, const Peak& p) {
    into->min = std::min(into->min, p.min);
    into->max = std::max(into->max, p.max);
}

// Starts with min above and max below every sample, so the first Merge takes the other peak's
// values unchanged.
constexpr Peak kEmpty{INT16_MAX, INT16_MIN};

}  // namespace

bool SongPeaks::Build(const Song& song) {
    Clear();
    // Other channel counts leave the pyramid empty but still report success, and Range then
    // answers {0, 0}.
    if (song.channels < 1 || song.channels > 2) return true;
    try {
        song_ = &song;
        frames_ = song.Frames();
        // Block count rounds up: 130 frames give 3 blocks, the last covering only 2 frames.
        std::vector<Peak> level((frames_ + kBlockFrames - 1) / kBlockFrames);
        for (size_t b = 0; b < level.size(); ++b) level[b] = Scan(b * kBlockFrames, (b + 1) * kBlockFrames);
        levels_.push_back(std::move(level));
        // Pairs are merged upward, and an odd last entry rises alone: 3 blocks give 2 entries,
        // then 1.
        while (levels_.back().size() > 1) {
            const std::vector<Peak>& below = levels_.back();
            std::vector<Peak> up((below.size() + 1) / 2);
            for (size_t i = 0; i < up.size(); ++i) {
                up[i] = below[2 * i];
                if (2 * i + 1 < below.size()) Merge(&up[i], below[2 * i + 1]);
            }
            levels_.push_back(std::move(up));
        }
    } catch (const std::bad_alloc&) {
        // Memory ran out mid-build; dropping the finished levels keeps the pyramid from being half
        // built.
        Clear();
        return false;
    }
    return true;
}

void SongPeaks::Clear() {
    levels_.clear();
    song_ = nullptr;
    frames_ = 0;
}

size_t SongPeaks::Bytes() const {
    size_t bytes = 0;
    // Counts capacity, not size, so memory held but unused is included.
    for (const auto& level : levels_) bytes += level.capacity() * sizeof(Peak);
    return bytes;
}

Peak SongPeaks::Scan(size_t from, size_t to) const {
    to = std::min(to, frames_);
    Peak p = kEmpty;
    for (size_t f = from; f < to; ++f) {
        const int v = MonoSample(*song_, f);
        p.min = std::min<int16_t>(p.min, int16_t(v));
        p.max = std::max<int16_t>(p.max, int16_t(v));
    }
    return p;
}

Peak SongPeaks::Range(size_t from, size_t to) const {
    to = std::min(to, frames_);
    if (from >= to || levels_.empty()) return {};
    // The partial blocks at both ends from the samples, the whole blocks
    // between from the pyramid, climbing a level at a time.
    size_t lo = (from + kBlockFrames - 1) / kBlockFrames, hi = to / kBlockFrames;
    if (lo >= hi) return Scan(from, to);
    Peak p = kEmpty;
    Merge(&p, Scan(from, lo * kBlockFrames));
    Merge(&p, Scan(hi * kBlockFrames, to));
    // At each level an odd lo or hi takes its lone entry, then both halve. Lo 1 and hi 4 take
    // block 1, then levels_[1][1] (blocks 2 and 3).
    for (size_t k = 0; lo < hi; ++k, lo >>= 1, hi >>= 1) {
        if (lo & 1) Merge(&p, levels_[k][lo++]);
        if (hi & 1) Merge(&p, levels_[k][--hi]);
    }
    return p;
}

void SongPeaks::Columns(double from, double to, size_t columns, std::vector<Peak>* out) const {
    out->assign(columns, Peak{});
    // Reversed or NaN bounds leave every column at {0, 0}.
    if (columns == 0 || !(to > from)) return;
    const double step = (to - from) / double(columns);
    auto frameAt = [&](size_t c) {
        const double f = from + step * double(c);
        return f <= 0 ? size_t(0) : size_t(std::min(std::floor(f), double(frames_)));
    };
    size_t start = frameAt(0);
    for (size_t c = 0; c < columns; ++c) {
        const size_t end = frameAt(c + 1);
        // A column narrower than a frame shows the frame it falls in.
        (*out)[c] = Range(start, std::max(end, start + 1));
        // Each column starts where the last ended, so no frame between them is skipped.
        start = end;
    }
}
