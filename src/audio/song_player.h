// Plays a song through the system's sound server (PulseAudio, or PipeWire's
// PulseAudio interface) with Qt Multimedia's QAudioSink, pulling the samples
// from a SongStream, and tells the song time the user hears now.
//
// The clock: what the server has taken of the stream, that is the frames
// handed to the sink less those still queued in it (its buffer size less
// bytesFree(), which follows the server's requests as it plays). That moves
// in steps of the server's requests (about 20 ms); between them the clock runs
// on with the wall clock, at most one request ahead, and it never goes back.
// It runs ahead of the loudspeaker by the server's own output latency (a few
// tens of milliseconds), which Qt does not tell. The sink's processedUSecs()
// is not used: Qt caps it by the write position of the server's last timing
// report, which here comes up to a second apart, so it stood still for that
// long. The buffer is kept small (100 ms) so the server keeps asking for data
// steadily.
//
// The sink and what it pulls live on a thread of their own, so the song keeps
// flowing however long the editor's frames take (the frame loop sleeps and
// draws between its event turns); the editor's thread only reads the clock
// and plans jumps, and the stream between them is guarded by a mutex.
//
// Starting and stopping the sink are not waited for, and the clock does not
// wait for the server either: a server can take a second or two to make the
// stream or to begin taking from it (waking a suspended device, or its first
// stream after a while), and the dance must not stand still meanwhile. Until
// the server takes from the stream the clock is the wall clock; the stream
// then passes over what that time would have played, so the song joins where
// the dance is.
//
// Without a sound server (no output device, or the sink failing to start or
// failing later) the player keeps going on the wall clock (QElapsedTimer):
// the same calls, the same clock, only silent; HasSound() then says false.
// Nothing blocks and nothing waits for a server that is not there.
#pragma once

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "song_stream.h"

class QAudioSink;
class QIODevice;

class SongPlayer {
public:
    // `song` must hold a rate above 0 and 1 or 2 channels (see Playable).
    explicit SongPlayer(std::shared_ptr<const Song> song);
    ~SongPlayer();
    SongPlayer(const SongPlayer&) = delete;
    SongPlayer& operator=(const SongPlayer&) = delete;

    // Songs the player takes.
    static bool Playable(const Song& song);

    // The song starts now at `songTime` (seconds; negative: silence until the
    // song begins); Elapsed() starts again from 0.
    void Play(double songTime);
    // From `at` seconds of Elapsed() on, the song plays from `songTime`.
    void JumpAt(double at, double songTime);
    void Stop();
    bool Playing() const { return playing_; }

    // Seconds heard since Play: the audio clock (the wall clock without sound).
    double Elapsed() const;
    // The song time heard now.
    double SongTime() const;

    // Whether the sound reaches a sound server: false once a sink could not be
    // had or started, for the player's whole life.
    bool HasSound() const { return sound_ && !failed_; }
    // Volume 0..1 and mute; they take effect within the buffer's 100 ms.
    void SetVolume(double volume);
    void SetMuted(bool muted);
    // Holds the wall clock of a silent player while the editor waits for a
    // modal notice, so that the playback does not rush on afterwards.
    void HoldClock(bool hold);

private:
    class Feed;
    // Runs `f` on the sound thread and waits for it.
    void OnSoundThread(const std::function<void()>& f);
    // Runs `f` on the sound thread after what was asked before it, not waiting.
    void PostToSoundThread(std::function<void()> f);
    void ApplyVolume();
    int64_t HeardFrame() const;
    // Seconds of the stream the server has taken.
    double Taken() const;

    mutable std::mutex streamLock_;  // the stream, between the two threads
    mutable SongStream stream_;      // mutable: reading the clock may pass it on (Elapsed)
    // The run the stream is laid out for (each Play starts another; a feed
    // of any other fills silence), guarded by streamLock_.
    uint64_t run_ = 0;
    // The sink has begun pulling the current run's stream (set on the sound
    // thread), and the server has begun taking it (seen on the editor's).
    std::atomic<bool> begun_{false};
    mutable bool flowing_ = false;
    QThread thread_;
    QObject* context_ = nullptr;  // lives on thread_
    // Made, used and deleted on thread_ (only the clock is read from outside).
    Feed* feed_ = nullptr;
    QAudioSink* sink_ = nullptr;
    std::atomic<bool> failed_{false};  // the sink stopped with an error
    mutable bool sound_ = true;
    bool playing_ = false;
    double volume_ = 1.0;
    bool muted_ = false;
    // The wall clock without sound: wallBase_ seconds plus the timer, unless held.
    mutable QElapsedTimer wall_;
    mutable double wallBase_ = 0.0;
    bool held_ = false;
    mutable double last_ = 0.0;      // the last clock reading, kept monotonic
    mutable double lastWall_ = 0.0;  // the wall clock at that reading (with sound)
};
