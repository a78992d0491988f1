// The samples a sound output plays for a song: the song's frames laid along
// the output's own stream of frames, which runs on from the start without a
// break, while the song may jump (a loop starts it again). Song frames before
// the song's first or past its last are silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "music/song.h"

class SongStream {
public:
    explicit SongStream(std::shared_ptr<const Song> song);
    const Song& song() const { return *song_; }

    // Stream frame 0 plays song frame `songFrame`; nothing is written yet.
    void Start(int64_t songFrame);
    // From stream frame `at` on, the song plays from `songFrame`. Frames
    // already written stay as they are: a jump into them takes effect at the
    // first frame still to be written, that far into the song.
    void JumpAt(int64_t at, int64_t songFrame);
    // Writes the next `frames` frames (interleaved, the song's channels).
    void Fill(int16_t* out, int64_t frames);
    // Passes over the next `frames` frames as if they were written.
    void Skip(int64_t frames) { written_ += frames > 0 ? frames : 0; }
    // Stream frames written so far.
    int64_t Written() const { return written_; }
    // Song frame played at stream frame `at` (negative: before the song).
    int64_t SongFrameAt(int64_t at) const;

private:
    struct Mark {
        int64_t stream;  // from this stream frame on…
        int64_t song;    // …the song plays from this frame
    };
    // Marks kept for the clock, which reads what is heard, behind what is
    // written; passes of a loop are at least two steps long, so this covers
    // well over the output's buffer.
    static constexpr size_t kMaxMarks = 64;

    std::shared_ptr<const Song> song_;
    std::vector<Mark> marks_;  // ascending by stream frame, the first at 0
    int64_t written_ = 0;
};
