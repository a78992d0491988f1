// Where rendered frames go: ffmpeg fed raw RGBA frames through a pipe, or
// numbered PNG files. Each sink works on a thread of its own, so the next
// frame is drawn while the last one is encoded; a small queue of buffers
// bounds the memory.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// What the frames become.
enum class VideoFormat { Mp4, WebM, Gif, PngSequence };
// The editor's frame time: one playback step, 1000 / 17 frames per second.
constexpr int kVideoFrameMs = 17;

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // A buffer for the next frame (width * height * 4 bytes, bottom row
    // first); waits while the queue is full. Empty when the sink has failed.
    virtual std::vector<unsigned char> Take() = 0;
    // Queues a filled buffer. False when the sink has failed (see Finish).
    virtual bool Push(std::vector<unsigned char> frame) = 0;
    // Waits for everything queued; on success the output is in place. False
    // with *why when anything failed; then nothing is left behind.
    virtual bool Finish(QString* why) = 0;
    // Stops without output: whatever was written is removed.
    virtual void Abort() = 0;
};

// Sound for the video: a raw piece (signed 16-bit stereo at 48 kHz) read
// over and over until the video's `samples` are there.
struct SinkSound {
    QByteArray piece;  // the file, as a path of the system
    int64_t samples = 0;
};

// The ffmpeg program on PATH, or empty.
QString FindFfmpeg();
// A sink for `format` writing `output`, with `sound` when it is given (MP4:
// AAC, WebM: Opus); null with *why when it cannot start (no ffmpeg, the
// folder not writable, out of memory).
std::unique_ptr<FrameSink> OpenFrameSink(VideoFormat format, const QString& output, int width, int height,
                                         QString* why, const SinkSound* sound = nullptr);
