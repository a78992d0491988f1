// The song laid along an output's stream (see song_stream.h).
#include "song_stream.h"

#include <algorithm>
#include <cstring>

SongStream::SongStream(std::shared_ptr<const Song> song) : song_(std::move(song)) { Start(0); }

void SongStream::Start(int64_t songFrame) {
    marks_.assign(1, Mark{0, songFrame});
    written_ = 0;
}

void SongStream::JumpAt(int64_t at, int64_t songFrame) {
    if (at < written_) {
        songFrame += written_ - at;
        at = written_;
    }
    while (!marks_.empty() && marks_.back().stream >= at) marks_.pop_back();
    marks_.push_back({at, songFrame});
    if (marks_.size() > kMaxMarks) marks_.erase(marks_.begin(), marks_.end() - kMaxMarks);
}

int64_t SongStream::SongFrameAt(int64_t at) const {
    // The last mark at or before `at`; the first one when `at` lies before every mark kept.
    auto it = std::upper_bound(marks_.begin(), marks_.end(), at,
                               [](int64_t f, const Mark& m) { return f < m.stream; });
    const Mark& m = it == marks_.begin() ? *it : *(it - 1);
    return m.song + (at - m.stream);
}

void SongStream::Fill(int16_t* out, int64_t frames) {
    const int64_t channels = std::max(song_->channels, 1);
    const int64_t length = int64_t(song_->Frames());
    while (frames > 0) {
        // The run up to the next mark plays consecutive song frames.
        auto next = std::upper_bound(marks_.begin(), marks_.end(), written_,
                                     [](int64_t f, const Mark& m) { return f < m.stream; });
        int64_t run = frames;
        if (next != marks_.end()) run = std::min(run, next->stream - written_);
        int64_t from = SongFrameAt(written_);
        int64_t n = run;
        int16_t* to = out;
        // Silence before the song…
        if (from < 0) {
            const int64_t quiet = std::min(n, -from);
            std::memset(to, 0, size_t(quiet * channels) * sizeof *to);
            to += quiet * channels;
            from += quiet;
            n -= quiet;
        }
        // …the song…
        if (n > 0 && from < length) {
            const int64_t take = std::min(n, length - from);
            std::memcpy(to, song_->samples.data() + from * channels, size_t(take * channels) * sizeof *to);
            to += take * channels;
            n -= take;
        }
        // …and silence after it.
        if (n > 0) std::memset(to, 0, size_t(n * channels) * sizeof *to);
        out += run * channels;
        frames -= run;
        written_ += run;
    }
}
