// Scrubbing through the sound server (see scrubber.h).
#include "scrubber.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <cmath>

Scrubber::Scrubber(std::shared_ptr<const Song> song) : wanted_(song), song_(song), grains_(song) {
    thread_.setObjectName(QStringLiteral("scrub"));
    thread_.start();
    context_ = new QObject;
    context_->moveToThread(&thread_);
    // Asked here, as SongPlayer does, so that Qt's link to the server is made
    // on the application's thread.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QMetaObject::invokeMethod(
        context_,
        [this, &device] {
            idle_ = new QTimer(context_);
            idle_->setSingleShot(true);
            idle_->setInterval(kIdleSeconds * 1000);
            QObject::connect(idle_, &QTimer::timeout, context_, [this] { Close(); });
            pump_ = new QTimer(context_);
            pump_->setTimerType(Qt::PreciseTimer);
            pump_->setInterval(kPumpMs);
            QObject::connect(pump_, &QTimer::timeout, context_, [this] { Pump(); });
            device_ = device;
            MakeSink();
        },
        Qt::BlockingQueuedConnection);
    sound_ = sink_ != nullptr;
}

void Scrubber::MakeSink() {
    if (device_.isNull()) return;
    QAudioFormat format;
    format.setSampleRate(song_->sampleRate);
    format.setChannelCount(song_->channels);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = new QAudioSink(device_, format);
    sink_->setBufferSize(qsizetype(std::lround(kBufferSeconds * song_->sampleRate)) * format.bytesPerFrame());
    QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) failed_ = true;
    });
}

void Scrubber::SetSong(std::shared_ptr<const Song> song) {
    if (song == wanted_) return;
    wanted_ = song;
    {
        std::lock_guard<std::mutex> hold(lock_);
        grains_ = ScrubGrains(song);
    }
    // The output's format is the song's: a sink of the new one's.
    Post([this, song] {
        Close();
        delete sink_;
        sink_ = nullptr;
        song_ = song;
        MakeSink();
    });
}

Scrubber::~Scrubber() {
    QMetaObject::invokeMethod(
        context_,
        [this] {
            Close();
            delete sink_;
            delete context_;  // and the timers with it
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void Scrubber::Post(std::function<void()> f) { QMetaObject::invokeMethod(context_, std::move(f)); }

void Scrubber::Open() {
    idle_->start();
    if (!sink_ || failed_ || out_) return;
    out_ = sink_->start();
    if (!out_ || sink_->error() != QAudio::NoError || sink_->state() == QAudio::StoppedState) {
        out_ = nullptr;
        failed_ = true;
        return;
    }
    Pump();
    pump_->start();
}

void Scrubber::Close() {
    pump_->stop();
    // The sink's device goes with its stream.
    out_ = nullptr;
    if (sink_ && sink_->state() != QAudio::StoppedState) sink_->stop();
}

// Keeps the stream full: the grains, silence between them. The server then
// plays a cue after about the buffer's worth queued before it.
void Scrubber::Pump() {
    if (!out_) return;
    const int channels = song_->channels;
    const qsizetype frameBytes = qsizetype(sizeof(int16_t)) * channels;
    const qsizetype frames = sink_->bytesFree() / frameBytes;
    if (frames <= 0) return;
    scratch_.resize(size_t(frames * channels));
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Grains of a new song wait for its sink.
        if (grains_.song().channels != channels || grains_.song().sampleRate != song_->sampleRate) return;
        grains_.Fill(scratch_.data(), frames);
    }
    out_->write(reinterpret_cast<const char*>(scratch_.data()), frames * frameBytes);
}

void Scrubber::Warm() {
    if (HasSound()) Post([this] { Open(); });
}

void Scrubber::Scrub(double seconds) {
    if (!std::isfinite(seconds)) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        grains_.Cue(std::llround(seconds * grains_.song().sampleRate));
    }
    if (HasSound())
        Post([this] {
            Open();
            Pump();
        });
}

void Scrubber::Stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        grains_.Stop();
    }
    if (!HasSound()) return;
    Post([this] {
        // A stream closed drops what it still held; the next drag finds a
        // fresh one open, silent.
        Close();
        Open();
    });
}

void Scrubber::SetGain(double gain) {
    std::lock_guard<std::mutex> hold(lock_);
    grains_.SetGain(gain);
}

bool Scrubber::Idle() const {
    std::lock_guard<std::mutex> hold(lock_);
    return grains_.Idle();
}
