// Sound output of a song (see song_player.h).
#include "song_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kBufferSeconds = 0.1;
// The server asks for more in pieces of about this (its minimum request).
constexpr double kRequestSeconds = 0.02;
}  // namespace

// What the sink pulls: the stream's next frames, as many as asked, for ever
// (silence after the song), until the player stops. Made and read on the
// sound thread.
class SongPlayer::Feed final : public QIODevice {
public:
    explicit Feed(SongPlayer* player) : player_(player) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return kAlways + QIODevice::bytesAvailable(); }
    // The run whose stream this feed plays; 0 for none.
    uint64_t run = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        SongPlayer& p = *player_;
        std::lock_guard<std::mutex> hold(p.streamLock_);
        const qint64 frameBytes = qint64(sizeof(int16_t)) * p.stream_.song().channels;
        const qint64 frames = maxSize / frameBytes;
        // A sink still pulling after its run ended, before its stop comes,
        // must not take the next run's frames.
        if (run != p.run_) {
            std::memset(data, 0, size_t(frames * frameBytes));
            return frames * frameBytes;
        }
        p.begun_ = true;
        // The sink hands over a buffer of its own, aligned for its samples.
        p.stream_.Fill(reinterpret_cast<int16_t*>(data), frames);
        return frames * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qint64 kAlways = 1 << 20;
    SongPlayer* player_;
};

bool SongPlayer::Playable(const Song& song) {
    return song.sampleRate > 0 && song.sampleRate <= 384000 && (song.channels == 1 || song.channels == 2);
}

SongPlayer::SongPlayer(std::shared_ptr<const Song> song) : stream_(std::move(song)) {
    thread_.setObjectName(QStringLiteral("song"));
    thread_.start();
    context_ = new QObject;
    context_->moveToThread(&thread_);
    // Asked here, so that Qt's connection to the server is made on the
    // application's thread and outlives this player's thread.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    OnSoundThread([this, &device] {
        feed_ = new Feed(this);
        if (device.isNull()) return;
        QAudioFormat format;
        format.setSampleRate(stream_.song().sampleRate);
        format.setChannelCount(stream_.song().channels);
        format.setSampleFormat(QAudioFormat::Int16);
        sink_ = new QAudioSink(device, format);
        sink_->setBufferSize(qsizetype(std::lround(kBufferSeconds * stream_.song().sampleRate)) *
                             format.bytesPerFrame());
        // A server going away while playing: the editor's thread carries on
        // silently from where the sound stopped.
        QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) failed_ = true;
        });
    });
    sound_ = sink_ != nullptr;
    ApplyVolume();
}

SongPlayer::~SongPlayer() {
    OnSoundThread([this] {
        if (sink_) sink_->stop();
        delete sink_;
        delete feed_;
        delete context_;
    });
    thread_.quit();
    thread_.wait();
}

void SongPlayer::OnSoundThread(const std::function<void()>& f) {
    QMetaObject::invokeMethod(context_, f, Qt::BlockingQueuedConnection);
}

void SongPlayer::PostToSoundThread(std::function<void()> f) {
    QMetaObject::invokeMethod(context_, std::move(f), Qt::QueuedConnection);
}

void SongPlayer::Play(double songTime) {
    const int rate = stream_.song().sampleRate;
    if (playing_) Stop();
    uint64_t run = 0;
    begun_ = false;
    {
        std::lock_guard<std::mutex> hold(streamLock_);
        stream_.Start(std::llround(songTime * rate));
        run = ++run_;
    }
    flowing_ = false;
    playing_ = true;
    last_ = 0.0;
    lastWall_ = 0.0;
    wallBase_ = 0.0;
    wall_.start();
    if (!HasSound()) {
        sound_ = false;
        return;
    }
    PostToSoundThread([this, run] {
        feed_->run = run;
        if (!feed_->isOpen()) feed_->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        sink_->start(feed_);
        if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) failed_ = true;
    });
}

void SongPlayer::JumpAt(double at, double songTime) {
    const int rate = stream_.song().sampleRate;
    std::lock_guard<std::mutex> hold(streamLock_);
    stream_.JumpAt(std::llround(at * rate), std::llround(songTime * rate));
}

void SongPlayer::Stop() {
    if (!playing_) return;
    last_ = Elapsed();
    playing_ = false;
    PostToSoundThread([this] {
        feed_->run = 0;
        if (sink_) sink_->stop();
        feed_->close();
    });
}

double SongPlayer::Taken() const {
    const int64_t frameBytes = int64_t(sizeof(int16_t)) * stream_.song().channels;
    int64_t written = 0;
    {
        std::lock_guard<std::mutex> hold(streamLock_);
        written = stream_.Written();
    }
    // Read after what was written: a write in between makes this too little
    // for a moment, never too much.
    const int64_t queued =
        std::max<int64_t>(0, int64_t(sink_->bufferSize() - sink_->bytesFree()) / frameBytes);
    return double(std::max<int64_t>(0, written - queued)) / stream_.song().sampleRate;
}

double SongPlayer::Elapsed() const {
    if (!playing_) return last_;
    if (sound_ && failed_) {
        // The sound stopped: the wall clock goes on from there.
        sound_ = false;
        wallBase_ = last_;
        wall_.start();
    }
    double now = 0.0;
    if (sound_ && !flowing_) {
        // Until the server takes from the stream (starting the output can
        // take it a second or two) the clock is the wall clock; then the
        // stream passes over what that time would have played, so that the
        // song joins where the clock is, behind it by what was queued.
        const double wall = double(wall_.nsecsElapsed()) / 1e9;
        now = wall;
        lastWall_ = wall;
        const double taken = begun_ ? Taken() : 0.0;
        if (taken > 0.0) {
            flowing_ = true;
            const double late = std::max(last_, wall) - taken;
            if (late > kRequestSeconds) {
                std::lock_guard<std::mutex> hold(streamLock_);
                stream_.Skip(std::llround(late * stream_.song().sampleRate));
            }
        }
    } else if (sound_) {
        // What the server has taken comes in steps of its requests: between
        // them the clock runs on with the wall clock, never more than a
        // request ahead of it and never behind it.
        const double taken = Taken();
        const double wall = double(wall_.nsecsElapsed()) / 1e9;
        now = std::clamp(last_ + (wall - lastWall_), taken, taken + kRequestSeconds);
        lastWall_ = wall;
    } else {
        now = wallBase_ + (held_ ? 0.0 : double(wall_.nsecsElapsed()) / 1e9);
    }
    last_ = std::max(last_, now);
    return last_;
}

int64_t SongPlayer::HeardFrame() const { return std::llround(Elapsed() * stream_.song().sampleRate); }

double SongPlayer::SongTime() const {
    const int64_t heard = HeardFrame();
    std::lock_guard<std::mutex> hold(streamLock_);
    return double(stream_.SongFrameAt(heard)) / stream_.song().sampleRate;
}

void SongPlayer::SetVolume(double volume) {
    volume_ = std::clamp(std::isfinite(volume) ? volume : 1.0, 0.0, 1.0);
    ApplyVolume();
}

void SongPlayer::SetMuted(bool muted) {
    muted_ = muted;
    ApplyVolume();
}

void SongPlayer::ApplyVolume() {
    if (!sound_) return;
    const double volume = muted_ ? 0.0 : volume_;
    OnSoundThread([this, volume] {
        if (sink_) sink_->setVolume(volume);
    });
}

void SongPlayer::HoldClock(bool hold) {
    if (hold == held_) return;
    if (hold) wallBase_ += double(wall_.nsecsElapsed()) / 1e9;
    held_ = hold;
    wall_.start();
}
