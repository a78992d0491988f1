// The song under a video: the part of it that sounds with the frames, as the
// editor plays it beside the dance, cut to exactly the video's length.
//
// Time: the editor puts slot 0's pose at time 0 and slot k's pose at the
// playback steps of every segment up to k (17 ms each, at the speeds the
// export plays with), and the song sounds `songOffset` seconds ahead of that
// axis (negative: it begins later). So the first frame, slot `from`'s pose,
// sounds with the song at T(from) + offset, and every frame 17 ms further on.
// Where the song has not begun or has ended, the video is silent.
//
// Loops: each further pass starts the song again from that same moment on the
// frame where the dance is back on slot `from`'s pose, as the editor's looping
// playback restarts the song with every pass. The way back from `to` to
// `from` hears the song going on past the range's end, so every pass sounds
// alike: pass and way back together are one piece of sound, repeated.
//
// The piece is cut by ffmpeg (any format it reads, resampled to 48 kHz
// stereo) into a raw temporary file beside the output before any frame is
// drawn; the encoder reads it over and over up to the video's last sample.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "encoder.h"

// A song to put under the video.
struct VideoSong {
    QString path;         // empty: a silent video
    double offset = 0.0;  // seconds of the song before slot 0's pose (negative: the song begins later)
};

// The video's sound rate: one frame of 17 ms is exactly 816 samples.
constexpr int kSoundRate = 48000;
constexpr int64_t kSoundSamplesPerFrame = int64_t(kSoundRate) * kVideoFrameMs / 1000;
// Offsets beyond ten hours either way are refused.
constexpr double kVideoMaxSongOffset = 36000.0;

struct SoundtrackPlan {
    int64_t start = 0;  // the song's sample (at kSoundRate) under the first frame; negative: silence first
    int64_t piece = 0;  // samples of the piece that repeats: a pass and its way back, or the whole video
    int64_t total = 0;  // samples of the whole video
};

// Where the song lies under a video of `frames` frames whose first frame is
// `stepsToFirst` playback steps after slot 0's pose; `pieceFrames` repeat (all
// of them for a single pass).
SoundtrackPlan PlanSoundtrack(const VideoSong& song, int64_t stepsToFirst, int64_t frames,
                              int64_t pieceFrames);
// The ffmpeg filter graph that makes the piece out of the song (input 0): 48
// kHz stereo 16-bit, silence where the song has not begun or has ended.
QByteArray SoundtrackPieceFilters(const SoundtrackPlan& plan);
// With a song: the format takes sound, the offset is in range and the song is
// a regular file. False with *why (Japanese). Always true without a song.
bool CheckVideoSong(const VideoSong& song, VideoFormat format, QString* why);

// The cut piece in a hidden temporary beside the output, removed again when
// this goes.
class Soundtrack {
public:
    Soundtrack() = default;
    ~Soundtrack();
    Soundtrack(const Soundtrack&) = delete;
    Soundtrack& operator=(const Soundtrack&) = delete;

    // Decodes `song` into the piece `plan` says. `keepGoing` is asked every
    // tenth of a second (false cancels; then *cancelled is set). False with
    // *why when the song cannot be read as sound or the folder is not writable.
    bool Make(const QString& song, const SoundtrackPlan& plan, const QString& output,
              const std::function<bool()>& keepGoing, QString* why, bool* cancelled);
    // What the encoder reads: the piece and the video's samples.
    SinkSound ForSink() const { return {path_, plan_.total}; }

private:
    void Remove();

    QByteArray path_;
    SoundtrackPlan plan_;
};
