// Scrubbing: while the time cursor is dragged over the waveform, the song
// under it sounds, so that the user finds a moment by ear. Grains of the song
// (scrub_grains.h) are written to the sound server through a QAudioSink of its
// own with a short buffer, on a thread of its own as SongPlayer's sink is.
//
// Latency: the stream is kept full (every kPumpMs, and at once on a cue) with
// the grains and silence between them, so a cue is heard after about the
// buffer's worth queued before it, once the output is open. Opening it makes
// a stream on the server, which can take long (a device waking), so it is
// opened ahead (Warm: when the pointer comes over the timeline, and at the
// press) on the sound thread, never waited for, and kept open, silent, until
// kIdleSeconds after the last use. The sink is written to (Qt's push mode):
// pulled, Qt asks for whole 20 ms periods, and a short buffer then never fills
// to what the server waits for before it starts playing.
//
// Nothing after the release: Stop drops the grains and closes the stream, so
// what the server still held of them goes with it; a new stream, silent, is
// opened at once for the next drag.
//
// Without a sound server nothing sounds and nothing waits: HasSound() is false.
// Made once for a window, it takes each new song without waiting: ending it
// waits for the sound thread, which may be opening a stream.
#pragma once

#include <QAudioDevice>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "scrub_grains.h"

class QAudioSink;
class QIODevice;
class QTimer;

class Scrubber {
public:
    static constexpr double kBufferSeconds = 0.04;
    static constexpr int kIdleSeconds = 10;
    static constexpr int kPumpMs = 5;

    // `song` as SongPlayer::Playable takes it.
    explicit Scrubber(std::shared_ptr<const Song> song);
    ~Scrubber();
    Scrubber(const Scrubber&) = delete;
    Scrubber& operator=(const Scrubber&) = delete;

    // The song scrubbed: the last one given.
    const std::shared_ptr<const Song>& song() const { return wanted_; }
    // Another song (not waited for: its output is made on the sound thread).
    void SetSong(std::shared_ptr<const Song> song);
    // Opens the output, silent, unless it is open (not waited for).
    void Warm();
    // The cursor is at `seconds` of the song: a grain from there sounds next.
    void Scrub(double seconds);
    // The drag is over: nothing more is heard.
    void Stop();
    // The grains' loudness, 0..1 (the song's volume; 0 when muted).
    void SetGain(double gain);
    // Whether the sound reaches a server: false once a sink could not be had
    // or started.
    bool HasSound() const { return sound_ && !failed_; }
    // Nothing cued or sounding.
    bool Idle() const;

private:
    void Post(std::function<void()> f);
    // On the sound thread: the stream opened (unless it is) and kept from
    // closing for kIdleSeconds; closed; topped up.
    void Open();
    void Close();
    void Pump();
    void MakeSink();  // for song_, on device_

    std::shared_ptr<const Song> wanted_;  // the editor's thread's
    std::shared_ptr<const Song> song_;    // the sound thread's: the sink's format
    mutable std::mutex lock_;             // the grains, between the two threads
    ScrubGrains grains_;
    QThread thread_;
    QObject* context_ = nullptr;  // lives on thread_
    // Made, used and deleted on thread_.
    QAudioDevice device_;
    QAudioSink* sink_ = nullptr;
    QIODevice* out_ = nullptr;  // the open stream's, the sink's own
    QTimer* idle_ = nullptr;
    QTimer* pump_ = nullptr;
    std::vector<int16_t> scratch_;
    bool sound_ = false;
    std::atomic<bool> failed_{false};
};
