// Sound output of a song (see song_player.h).
#include "song_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kBufferSeconds = 0.1;
}  // namespace

// What the sink pulls: the stream's next frames, as many as asked, for ever
// (silence after the song), until the player stops.
class SongPlayer::Feed final : public QIODevice {
public:
    explicit Feed(SongStream* stream) : stream_(stream) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return kAlways + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 frameBytes = qint64(sizeof(int16_t)) * stream_->song().channels;
        const qint64 frames = maxSize / frameBytes;
        // The sink hands over a buffer of its own, aligned for its samples.
        stream_->Fill(reinterpret_cast<int16_t*>(data), frames);
        return frames * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qint64 kAlways = 1 << 20;
    SongStream* stream_;
};

bool SongPlayer::Playable(const Song& song) {
    return song.sampleRate > 0 && song.sampleRate <= 384000 && (song.channels == 1 || song.channels == 2);
}

SongPlayer::SongPlayer(std::shared_ptr<const Song> song)
    : stream_(std::move(song)), feed_(std::make_unique<Feed>(&stream_)) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        sound_ = false;
        return;
    }
    QAudioFormat format;
    format.setSampleRate(stream_.song().sampleRate);
    format.setChannelCount(stream_.song().channels);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = new QAudioSink(device, format);
    sink_->setBufferSize(qsizetype(std::lround(kBufferSeconds * stream_.song().sampleRate)) *
                         format.bytesPerFrame());
    // A server that goes away while playing: carry on silently from where
    // the sound stopped.
    QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError && playing_ && sound_) {
            wallBase_ = Elapsed();
            wall_.start();
            Silence();
        }
    });
    ApplyVolume();
}

SongPlayer::~SongPlayer() {
    if (sink_) sink_->stop();
    delete sink_;
}

void SongPlayer::Silence() {
    sound_ = false;
    if (sink_) {
        sink_->disconnect();
        sink_->stop();
        sink_->deleteLater();
        sink_ = nullptr;
    }
}

void SongPlayer::Play(double songTime) {
    const int rate = stream_.song().sampleRate;
    if (playing_) Stop();
    stream_.Start(std::llround(songTime * rate));
    playing_ = true;
    last_ = 0.0;
    wallBase_ = 0.0;
    wall_.start();
    if (!sound_) return;
    feed_->open(QIODevice::ReadOnly);
    sink_->start(feed_.get());
    if (sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) Silence();
}

void SongPlayer::JumpAt(double at, double songTime) {
    const int rate = stream_.song().sampleRate;
    stream_.JumpAt(std::llround(at * rate), std::llround(songTime * rate));
}

void SongPlayer::Stop() {
    if (!playing_) return;
    last_ = Elapsed();
    playing_ = false;
    if (sink_) sink_->stop();
    feed_->close();
}

double SongPlayer::Elapsed() const {
    if (!playing_) return last_;
    double now = 0.0;
    if (sound_ && sink_)
        now = double(sink_->processedUSecs()) / 1e6;
    else
        now = wallBase_ + (held_ ? 0.0 : double(wall_.nsecsElapsed()) / 1e9);
    last_ = std::max(last_, now);
    return last_;
}

int64_t SongPlayer::HeardFrame() const { return std::llround(Elapsed() * stream_.song().sampleRate); }

double SongPlayer::SongTime() const {
    return double(stream_.SongFrameAt(HeardFrame())) / stream_.song().sampleRate;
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
    if (sink_) sink_->setVolume(muted_ ? 0.0 : volume_);
}

void SongPlayer::HoldClock(bool hold) {
    if (hold == held_) return;
    if (hold) wallBase_ += double(wall_.nsecsElapsed()) / 1e9;
    held_ = hold;
    wall_.start();
}
