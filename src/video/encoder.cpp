// Frame sinks: ffmpeg through a pipe and PNG files (see encoder.h).
#include "encoder.h"

#include <QCoreApplication>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QStandardPaths>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#include "platform/os/file_io.h"

// Passed to posix_spawn so ffmpeg inherits this process's environment.
extern char** environ;

namespace {

// Frames in flight: one being drawn, one being encoded, two waiting.
constexpr int kBuffers = 4;

// The system's text for an errno value, decoded in the locale's encoding.
QString Errno(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// A queue of frame buffers emptied by a thread of the sink's own.
class QueueSink : public FrameSink {
public:
    // One RGBA frame is width × height × 4 bytes, computed in size_t so it does not overflow int;
    // e.g. 1920 × 1080 gives 8,294,400.
    QueueSink(int width, int height)
        : bytes_(size_t(width) * size_t(height) * 4), width_(width), height_(height) {}
    ~QueueSink() override = default;

    std::vector<unsigned char> Take() override {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits for a failure, a returned buffer, or room for a new one. Free buffers are reused
        // before any is allocated, so at most kBuffers frames exist and the drawing side waits
        // whenever encoding lags. An empty vector means the sink failed.
        cv_.wait(lock, [this] { return failed_ || !free_.empty() || made_ < kBuffers; });
        if (failed_) return {};
        if (!free_.empty()) {
            std::vector<unsigned char> b = std::move(free_.back());
            free_.pop_back();
            return b;
        }
        try {
            std::vector<unsigned char> b(bytes_);
            ++made_;
            return b;
        } catch (const std::bad_alloc&) {
            Fail(QCoreApplication::translate("Encoder", "メモリが足りません。"));
            return {};
        }
    }

    bool Push(std::vector<unsigned char> frame) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // A failed sink or a buffer of the wrong size is refused; the caller should stop pushing
        // on false.
        if (failed_ || frame.size() != bytes_) return false;
        full_.push_back(std::move(frame));
        cv_.notify_all();
        return true;
    }

protected:
    // The worker calls the virtual Consume, so each derived sink calls this once it can consume:
    // FfmpegSink at the end of Open, PngSink in its constructor.
    void Start() {
        worker_ = std::thread([this] { Work(); });
    }

    // Drains the queue and stops the thread; false when a frame failed.
    bool Drain() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // closing_ lets the worker write everything already queued before it exits. failed_ is
            // read only after the join, when the worker no longer changes it.
            closing_ = true;
            cv_.notify_all();
        }
        if (worker_.joinable()) worker_.join();
        return !failed_;
    }
    // Stops the thread without writing what is queued.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // With failed_ set and the queue emptied, the worker returns at its next wait, and
            // Take and Push refuse from then on.
            failed_ = true;
            full_.clear();
            cv_.notify_all();
        }
        if (worker_.joinable()) worker_.join();
    }
    // Called with mutex_ held or from the worker before it takes it.
    void Fail(const QString& why) {
        failed_ = true;
        // Only the first reason is kept; later failures are usually consequences of it.
        if (error_.isEmpty()) error_ = why;
        cv_.notify_all();
    }
    QString Error() {
        std::lock_guard<std::mutex> lock(mutex_);
        return error_;
    }

    // Writes one frame (bottom row first); false with *why on failure.
    virtual bool Consume(const std::vector<unsigned char>& frame, int64_t index, QString* why) = 0;

    const size_t bytes_;
    const int width_, height_;

private:
    void Work() {
        // index counts the frames consumed, in push order; PngSink numbers its files by it.
        for (int64_t index = 0;; ++index) {
            std::vector<unsigned char> frame;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                cv_.wait(lock, [this] { return failed_ || closing_ || !full_.empty(); });
                // Once closing_ is set the worker returns only when the queue is empty, so every
                // frame pushed before Drain is written.
                if (failed_ || full_.empty()) return;
                frame = std::move(full_.front());
                full_.pop_front();
            }
            QString why;
            // Consume runs without the lock, so Push and Take go on while a frame is encoded.
            const bool ok = Consume(frame, index, &why);
            std::lock_guard<std::mutex> lock(mutex_);
            // The buffer goes back to free_ even when the write failed.
            free_.push_back(std::move(frame));
            if (!ok) {
                Fail(why);
                return;
            }
            // Wakes a Take waiting for a free buffer.
            cv_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    // full_ holds frames waiting to be written, oldest first; free_ holds spare buffers; made_
    // counts buffers allocated so far.
    std::deque<std::vector<unsigned char>> full_;
    std::vector<std::vector<unsigned char>> free_;
    int made_ = 0;
    bool failed_ = false, closing_ = false;
    QString error_;
    std::thread worker_;
};

// ffmpeg reading raw RGBA frames from a socket on its standard input and
// writing a temporary file beside the output, renamed into place at the end.
class FfmpegSink final : public QueueSink {
public:
    FfmpegSink(int width, int height) : QueueSink(width, height) {}
    ~FfmpegSink() override {
        // An unfinished sink is aborted so that ffmpeg is stopped and its temporary file removed.
        if (!done_) Abort();
    }

    bool Open(const QString& ffmpeg, VideoFormat format, const QString& output, const SinkSound* sound,
              QString* why) {
        output_ = QFileInfo(output).absoluteFilePath();
        const QFileInfo fi(output_);
        // The temporary is a hidden ".name.XXXXXX" in the output's folder, so the final rename
        // stays on one filesystem; mkstemp replaces the six X's.
        QByteArray tmpl =
            QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName()) + ".XXXXXX";
        const int tfd = mkstemp(tmpl.data());
        if (tfd < 0) {
            *why = QCoreApplication::translate("Encoder", "%1: 書き込めません。%2")
                       .arg(fi.absolutePath(), Errno(errno));
            return false;
        }
        ::close(tfd);
        temp_ = tmpl;
        // An anonymous temporary file collects ffmpeg's error output for ErrorText.
        errors_ = std::tmpfile();
        int sv[2];
        // sv[0] stays here and sv[1] becomes ffmpeg's standard input. SOCK_CLOEXEC keeps both ends
        // from leaking into the child beyond the dup2 copy.
        if (!errors_ || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
            *why = QCoreApplication::translate("Encoder", "ffmpeg を起動できません: %1").arg(Errno(errno));
            Discard();
            return false;
        }
        sock_ = sv[0];
        // Room for a whole frame or more: fewer wake-ups on both sides.
        int size = int(std::min<size_t>(bytes_, 8u << 20));
        // 8 << 20 is 8,388,608 bytes, enough for one 1920 × 1080 frame of 8,294,400 bytes; the
        // call's result is not checked.
        setsockopt(sock_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);

        const QByteArray program = QFile::encodeName(ffmpeg);
        // Raw RGBA frames of the sink's size at a rational rate of 1000 / kVideoFrameMs, so a
        // frame length in milliseconds need not divide 1000.
        std::vector<QByteArray> args = {program,
                                        "-hide_banner",
                                        "-loglevel",
                                        "error",
                                        "-nostdin",
                                        "-f",
                                        "rawvideo",
                                        "-pix_fmt",
                                        "rgba",
                                        "-s",
                                        QByteArray::number(width_) + 'x' + QByteArray::number(height_),
                                        "-framerate",
                                        QByteArray::number(1000) + '/' + QByteArray::number(kVideoFrameMs),
                                        "-i",
                                        "pipe:0"};
        auto add = [&args](std::initializer_list<const char*> more) {
            for (const char* a : more) args.emplace_back(a);
        };
        // The second input is raw 16-bit little-endian 48 kHz stereo from a file, looped without
        // end. Video is mapped from input 0 and audio from input 1, and atrim stops the audio at
        // sound->samples.
        if (sound) {
            // The piece over and over, cut at the video's last sample: the
            // sound lasts exactly as long as the frames.
            add({"-stream_loop", "-1", "-f", "s16le", "-ar", "48000", "-ac", "2", "-i"});
            args.push_back("file:" + sound->piece);
            add({"-map", "0:v", "-map", "1:a", "-af"});
            args.push_back("atrim=end_sample=" + QByteArray::number(qint64(sound->samples)));
            if (format == VideoFormat::Mp4)
                add({"-c:a", "aac", "-b:a", "192k"});
            else
                add({"-c:a", "libopus", "-b:a", "128k"});
        }
        switch (format) {
            case VideoFormat::Mp4:
                // vflip is needed because frames arrive bottom row first. +faststart moves the MP4
                // index to the front of the file.
                add({"-vf", "vflip", "-c:v", "libx264", "-preset", "superfast", "-crf", "20", "-pix_fmt",
                     "yuv420p", "-movflags", "+faststart", "-f", "mp4"});
                break;
            case VideoFormat::WebM:
                // -b:v 0 with -crf puts libvpx-vp9 into constant-quality mode.
                add({"-vf", "vflip", "-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
                     "-row-mt", "1", "-b:v", "0", "-crf", "33", "-pix_fmt", "yuv420p", "-f", "webm"});
                break;
            // split feeds the frames both to palettegen and to paletteuse. -loop 0 makes the GIF
            // repeat forever.
            case VideoFormat::Gif:
                // One palette for the whole dance, made from every frame.
                add({"-vf",
                     "vflip,split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse=dither=bayer",
                     "-loop", "0", "-f", "gif"});
                break;
            // OpenFrameSink handles PNG sequences itself, so no options are added here.
            case VideoFormat::PngSequence:
                break;
        }
        // -y lets ffmpeg overwrite the empty file mkstemp created.
        args.emplace_back("-y");
        args.push_back(temp_);
        // argv points into args' buffers, so args must outlive posix_spawn.
        std::vector<char*> argv;
        for (QByteArray& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The socket end becomes stdin, stdout goes to /dev/null, and stderr goes to errors_.
        posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, fileno(errors_), 2);
        // A group of its own: Ctrl-C on the terminal reaches only us, and we
        // stop the encoder after removing what it began.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        // posix_spawn returns an error number instead of setting errno, hence Errno(rc) below.
        const int rc = posix_spawn(&pid_, program.constData(), &fa, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&fa);
        ::close(sv[1]);
        if (rc != 0) {
            pid_ = -1;
            *why = QCoreApplication::translate("Encoder", "%1 を起動できません: %2").arg(ffmpeg, Errno(rc));
            Discard();
            return false;
        }
        Start();
        return true;
    }

    bool Finish(QString* why) override {
        // The order matters: queued frames are sent first, then the socket is closed so ffmpeg
        // sees end of input and completes the file, and only then is its exit awaited.
        const bool sent = Drain();
        CloseSocket();
        const int status = Wait();
        done_ = true;
        if (sent && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            // The temporary was made private; the video gets a new file's usual mode.
            ::chmod(temp_.constData(), 0666 & ~ProcessUmask());
            if (::rename(temp_.constData(), QFile::encodeName(output_).constData()) == 0) {
                // temp_ is cleared so Discard does not unlink the renamed output; Discard still
                // closes errors_.
                temp_.clear();
                Discard();
                return true;
            }
            *why =
                QCoreApplication::translate("Encoder", "%1: 書き込めません。%2").arg(output_, Errno(errno));
            Discard();
            return false;
        }
        // Prefers ffmpeg's own error output, prefixed by the signal when it was killed; otherwise
        // the sink's own reason, such as a failed send.
        QString detail = ErrorText();
        if (WIFSIGNALED(status))
            detail = QCoreApplication::translate("Encoder", "ffmpeg が止められました (シグナル %1)。")
                         .arg(WTERMSIG(status)) +
                     detail;
        if (detail.isEmpty()) detail = Error();
        *why = QCoreApplication::translate("Encoder", "動画を書き出せませんでした。") + detail;
        Discard();
        return false;
    }

    void Abort() override {
        Stop();
        CloseSocket();
        // SIGTERM goes to the child's pid only; it runs in its own process group.
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        Wait();
        done_ = true;
        Discard();
    }

protected:
    bool Consume(const std::vector<unsigned char>& frame, int64_t, QString* why) override {
        size_t at = 0;
        while (at < frame.size()) {
            // MSG_NOSIGNAL turns a reader that has gone away into an EPIPE error instead of a
            // SIGPIPE. Partial sends loop, and interrupted sends are retried.
            const ssize_t n = ::send(sock_, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                *why =
                    QCoreApplication::translate("Encoder", "ffmpeg に書き込めません: %1").arg(Errno(errno));
                return false;
            }
            at += size_t(n);
        }
        return true;
    }

private:
    void CloseSocket() {
        if (sock_ >= 0) ::close(sock_);
        sock_ = -1;
    }
    int Wait() {
        int status = 0;
        if (pid_ > 0) {
            // Retries on EINTR. Without a child the status stays 0, and resetting pid_ makes a
            // second call a no-op.
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
        return status;
    }
    // The last lines ffmpeg wrote to its error output.
    QString ErrorText() {
        if (!errors_) return {};
        std::fflush(errors_);
        // Seeks to the end, then reads the size. E.g. a 5000-byte log yields bytes 3000..5000, at
        // most 2000 bytes.
        const long end = (std::fseek(errors_, 0, SEEK_END), std::ftell(errors_));
        const long from = end > 2000 ? end - 2000 : 0;
        std::fseek(errors_, from, SEEK_SET);
        QByteArray text(int(end - from), '\0');
        text.truncate(int(std::fread(text.data(), 1, size_t(text.size()), errors_)));
        return QString::fromLocal8Bit(text.trimmed());
    }
    void Discard() {
        // Safe to repeat: each step clears what it released.
        if (!temp_.isEmpty()) ::unlink(temp_.constData());
        temp_.clear();
        if (errors_) std::fclose(errors_);
        errors_ = nullptr;
    }

    QString output_;
    QByteArray temp_;
    FILE* errors_ = nullptr;
    int sock_ = -1;
    pid_t pid_ = -1;
    bool done_ = false;
};

// Numbered PNG files 000000.png, 000001.png, ... in a folder; the files of a
// failed or cancelled export are removed again.
class PngSink final : public QueueSink {
public:
    PngSink(const QString& folder, int width, int height) : QueueSink(width, height), folder_(folder) {
        Start();
    }
    ~PngSink() override {
        if (!done_) Abort();
    }

    bool Finish(QString* why) override {
        done_ = true;
        if (Drain()) return true;
        *why = Error();
        RemoveWritten();
        return false;
    }
    void Abort() override {
        Stop();
        done_ = true;
        RemoveWritten();
    }

protected:
    bool Consume(const std::vector<unsigned char>& frame, int64_t index, QString* why) override {
        // The QImage only wraps the frame's bytes. mirrored() makes a flipped copy with the top
        // row first, and the conversion drops alpha.
        const QImage img = QImage(frame.data(), width_, height_, width_ * 4, QImage::Format_RGBA8888)
                               .mirrored()
                               .convertToFormat(QImage::Format_RGB32);
        // The index is padded to six digits: frame 42 becomes 000042.png.
        const QString path = folder_ + QStringLiteral("/%1.png").arg(index, 6, 10, QLatin1Char('0'));
        // The path is recorded before writing, so a half-written file is removed as well.
        written_.push_back(path);
        QImageWriter writer(path, "png");
        // Fast compression: the sequence is an intermediate for other tools.
        writer.setCompression(1);
        if (img.isNull() || !writer.write(img)) {
            *why = QCoreApplication::translate("Encoder", "%1: 書き込めません。%2")
                       .arg(path, writer.errorString());
            return false;
        }
        return true;
    }

private:
    void RemoveWritten() {
        for (const QString& p : written_) QFile::remove(p);
        written_.clear();
    }

    QString folder_;
    std::vector<QString> written_;
    bool done_ = false;
};

}  // namespace

// Searches PATH; empty when ffmpeg is not found.
QString FindFfmpeg() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

std::unique_ptr<FrameSink> OpenFrameSink(VideoFormat format, const QString& output, int width, int height,
                                         QString* why, const SinkSound* sound) {
    // Only MP4 and WebM carry sound.
    if (sound && format != VideoFormat::Mp4 && format != VideoFormat::WebM) {
        *why = QCoreApplication::translate("Encoder", "GIF と PNG には音が入りません。");
        return nullptr;
    }
    if (format == VideoFormat::PngSequence) {
        // PNG output needs no ffmpeg. The nothrow new turns an allocation failure into a message
        // instead of an exception.
        auto sink = std::unique_ptr<PngSink>(new (std::nothrow) PngSink(output, width, height));
        if (!sink) *why = QCoreApplication::translate("Encoder", "メモリが足りません。");
        return sink;
    }
    const QString ffmpeg = FindFfmpeg();
    if (ffmpeg.isEmpty()) {
        *why = QCoreApplication::translate(
            "Encoder",
            "動画の書き出しには ffmpeg が要ります。パッケージ ffmpeg を入れてください "
            "(sudo apt-get install ffmpeg)。");
        return nullptr;
    }
    auto sink = std::unique_ptr<FfmpegSink>(new (std::nothrow) FfmpegSink(width, height));
    if (!sink) {
        *why = QCoreApplication::translate("Encoder", "メモリが足りません。");
        return nullptr;
    }
    // On failure Open has already set *why and removed its temporary file.
    if (!sink->Open(ffmpeg, format, output, sound, why)) return nullptr;
    return sink;
}
