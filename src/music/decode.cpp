// Songs decoded by the ffmpeg program (see decode.h): ffprobe tells the
// stream's rate, channels and length, then ffmpeg writes raw 16-bit samples
// to a pipe that is read into a buffer reserved from what the probe said.
#include "decode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/os/number_text.h"
#include "platform/os/tr_text.h"

extern char** environ;

namespace {

// How often a silent ffmpeg still lets the caller cancel.
constexpr int kPollMs = 100;
// ffprobe tells a few lines; more than this is not an answer worth reading.
constexpr size_t kMaxProbeBytes = 64 * 1024;
// The end of ffmpeg's error output that is kept.
constexpr size_t kMaxErrorBytes = 4096;
// A probe that takes longer than this is given up.
constexpr double kProbeSeconds = 30.0;
// A song that ends short of its probed length by more than this share (and
// kShortSlack seconds) was cut or is damaged.
constexpr double kShortShare = 0.03;
constexpr double kShortSlack = 0.25;

const char kNoFfmpeg[] = KAV_TR_NOOP(
    "Decode",
    "曲を読むには ffmpeg が要ります。パッケージ ffmpeg を入れてください (sudo apt-get install ffmpeg)。");
const char kUnreadable[] =
    KAV_TR_NOOP("Decode", "曲のファイルとして読めません（形式が分からないか、壊れています）。");
const char kNoAudio[] = KAV_TR_NOOP("Decode", "音声が入っていないため、曲として読めません。");
const char kDamaged[] = KAV_TR_NOOP("Decode", "曲が途中で壊れているか切れているため、読めません。");
const char kTooLong[] = KAV_TR_NOOP("Decode", "1 時間を超える曲は読めません。");
const char kNoMemory[] = KAV_TR_NOOP("Decode", "メモリが足りないため、曲を読めません。");
const char kCancelled[] = KAV_TR_NOOP("Decode", "曲の読み込みを取り消しました。");
const char kEmpty[] = KAV_TR_NOOP("Decode", "曲に音が入っていません。");

// A reason above in the user's language.
std::string Say(const char* reason) { return KavTr("Decode", reason); }

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The program `name` in a folder of PATH, or empty.
std::string FindProgram(const char* name) {
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/usr/local/bin:/usr/bin:/bin";
    size_t from = 0;
    while (from <= path.size()) {
        size_t to = path.find(':', from);
        if (to == std::string::npos) to = path.size();
        std::string dir = path.substr(from, to - from);
        if (dir.empty()) dir = ".";
        const std::string full = dir + "/" + name;
        struct stat st {};
        if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0)
            return full;
        from = to + 1;
    }
    return {};
}

// A program started with its standard output and error on pipes. Whatever
// happens, the destructor kills a child still running and reaps it.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        Kill();
        Wait();
        CloseFd(&out_);
        CloseFd(&err_);
    }

    bool Start(const std::string& program, const std::vector<std::string>& args) {
        int outPipe[2], errPipe[2];
        if (::pipe2(outPipe, O_CLOEXEC) != 0) return false;
        if (::pipe2(errPipe, O_CLOEXEC) != 0) {
            ::close(outPipe[0]);
            ::close(outPipe[1]);
            return false;
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
        // A group of its own, so that Ctrl-C on a terminal reaches only us,
        // and the usual signals whatever the calling thread blocks.
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, usual;
        sigemptyset(&none);
        sigemptyset(&usual);
        sigaddset(&usual, SIGPIPE);
        sigaddset(&usual, SIGTERM);
        sigaddset(&usual, SIGINT);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &usual);
        posix_spawnattr_setflags(&attr,
                                 POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        posix_spawnattr_setpgroup(&attr, 0);
        const int rc = posix_spawn(&pid_, program.c_str(), &fa, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&fa);
        ::close(outPipe[1]);
        ::close(errPipe[1]);
        out_ = outPipe[0];
        err_ = errPipe[0];
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    enum class Pumped { Finished, Stopped, Cancelled, TimedOut, Failed };

    // Reads both pipes until the child closes them: `data` gets standard
    // output as it comes (false stops), `tick` is asked at least every
    // kPollMs whether to go on. Error output keeps its last kMaxErrorBytes.
    template <typename Data, typename Tick>
    Pumped Pump(Data&& data, Tick&& tick, double deadline) {
        static thread_local char buffer[64 * 1024];
        while (out_ >= 0 || err_ >= 0) {
            pollfd fds[2];
            nfds_t n = 0;
            if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
            if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
            const int ready = ::poll(fds, n, kPollMs);
            if (ready < 0 && errno != EINTR) return Pumped::Failed;
            if (!tick()) return Pumped::Cancelled;
            if (deadline > 0 && Now() > deadline) return Pumped::TimedOut;
            if (ready <= 0) continue;
            for (nfds_t i = 0; i < n; ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
                if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
                if (got <= 0) {
                    CloseFd(fds[i].fd == out_ ? &out_ : &err_);
                    continue;
                }
                if (fds[i].fd == out_) {
                    if (!data(buffer, size_t(got))) return Pumped::Stopped;
                } else {
                    errors_.append(buffer, size_t(got));
                    if (errors_.size() > kMaxErrorBytes) errors_.erase(0, errors_.size() - kMaxErrorBytes);
                }
            }
        }
        return Pumped::Finished;
    }

    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    // The exit status; -1 when there was no child.
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }
    bool ExitedCleanly() {
        const int status = Wait();
        return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    const std::string& Errors() const { return errors_; }

private:
    static void CloseFd(int* fd) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string errors_;
};

struct Probe {
    int rate = 0;
    int channels = 0;
    double seconds = -1;  // unknown when negative
    // The length was guessed from the bit rate (an MP3 without a length
    // header, raw ADTS AAC): good for the buffer, no measure of the song.
    bool guessed = false;
    bool audio = false;
};

// What ffmpeg's demuxers say when a file does not state its length.
constexpr char kGuessedLength[] = "Estimating duration from bitrate";

// One value of ffprobe's flat output ("key=value" or key="value").
std::string FlatValue(const std::string& text, const std::string& key) {
    size_t at = 0;
    while ((at = text.find(key + "=", at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            const size_t from = at + key.size() + 1;
            const size_t end = text.find('\n', from);
            std::string v = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            return v;
        }
        ++at;
    }
    return {};
}

int IntValue(const std::string& v) {
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    return end != v.c_str() && *end == '\0' && n > 0 && n < 10'000'000 ? int(n) : 0;
}

// ffprobe writes "12.345000" in every locale; strtod would read it in the user's.
double SecondsValue(const std::string& v) {
    double s = -1;
    return ParseNumber(v, &s) && std::isfinite(s) && s >= 0 ? s : -1;
}

// Asks ffprobe about the first audio stream of `input`.
bool RunProbe(const std::string& ffprobe, const std::string& input, Probe* probe, std::string* error,
              const std::function<bool(double)>& progress) {
    Child child;
    if (!child.Start(ffprobe, {"-v", "warning", "-select_streams", "a:0", "-show_entries",
                               "stream=codec_type,sample_rate,channels,duration:format=duration", "-of",
                               "flat", input})) {
        *error = Say(kNoFfmpeg);
        return false;
    }
    std::string text;
    const auto r = child.Pump(
        [&](const char* p, size_t n) {
            text.append(p, n);
            return text.size() <= kMaxProbeBytes;
        },
        [&] { return !progress || progress(0.0); }, Now() + kProbeSeconds);
    if (r == Child::Pumped::Cancelled) {
        *error = Say(kCancelled);
        return false;
    }
    if (r != Child::Pumped::Finished || !child.ExitedCleanly()) {
        *error = Say(kUnreadable);
        return false;
    }
    probe->audio = FlatValue(text, "streams.stream.0.codec_type") == "audio";
    probe->rate = IntValue(FlatValue(text, "streams.stream.0.sample_rate"));
    probe->channels = IntValue(FlatValue(text, "streams.stream.0.channels"));
    probe->seconds = SecondsValue(FlatValue(text, "streams.stream.0.duration"));
    if (probe->seconds < 0) probe->seconds = SecondsValue(FlatValue(text, "format.duration"));
    probe->guessed = child.Errors().find(kGuessedLength) != std::string::npos;
    if (!probe->audio) {
        *error = Say(kNoAudio);
        return false;
    }
    if (probe->rate <= 0 || probe->channels <= 0) {
        *error = Say(kUnreadable);
        return false;
    }
    if (!probe->guessed && probe->seconds > kMaxSongSeconds) {
        *error = Say(kTooLong);
        return false;
    }
    return true;
}

// Makes room for `samples` more samples, growing by a small share so that the
// buffer never holds much more than the song.
bool Grow(std::vector<int16_t>* samples, size_t more, size_t step) {
    if (samples->size() + more <= samples->capacity()) return true;
    try {
        samples->reserve(
            std::max(samples->size() + more, samples->capacity() + std::max(step, samples->capacity() / 32)));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

bool DecodeSong(const std::string& path, Song* out, std::string* error,
                const std::function<bool(double fraction)>& progress) {
    // Only a regular file: a folder, a FIFO or a device is refused before
    // anything opens it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        *error = errno == ENOENT || errno == ENOTDIR ? KavTr("Decode", "ファイルが見つかりません。")
                 : errno == EACCES ? KavTr("Decode", "ファイルを読む権限がありません。")
                                   : KavTr("Decode", "ファイルを開けません。");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = KavTr("Decode", "通常のファイルではないため、曲として読めません。");
        return false;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        *error = KavTr("Decode", "ファイルを読む権限がありません。");
        return false;
    }
    const std::string ffmpeg = FindProgram("ffmpeg");
    const std::string ffprobe = FindProgram("ffprobe");
    if (ffmpeg.empty() || ffprobe.empty()) {
        *error = Say(kNoFfmpeg);
        return false;
    }
    // The file protocol by name: a name that starts with '-' or looks like a
    // URL is still this file.
    const std::string input = "file:" + path;

    Probe probe;
    if (!RunProbe(ffprobe, input, &probe, error, progress)) return false;

    Song song;
    song.sampleRate = std::min(probe.rate, kMaxSongRate);
    song.channels = probe.channels == 1 ? 1 : 2;
    const size_t ch = size_t(song.channels);
    const size_t maxFrames = size_t(kMaxSongSeconds * song.sampleRate);
    // Room for the probed length and a little more; a song that runs longer
    // grows the buffer a little at a time.
    const size_t expected = probe.seconds >= 0
                                ? size_t(std::ceil(probe.seconds * 1.002 * song.sampleRate)) + 4096
                                : size_t(song.sampleRate) * 60;
    try {
        song.samples.reserve(std::min(expected, maxFrames + 1) * ch);
    } catch (const std::bad_alloc&) {
        *error = Say(kNoMemory);
        return false;
    } catch (const std::length_error&) {
        *error = Say(kNoMemory);
        return false;
    }

    Child child;
    const std::string rate = std::to_string(song.sampleRate);
    const std::string channels = std::to_string(song.channels);
    if (!child.Start(ffmpeg, {"-nostdin", "-hide_banner", "-loglevel", "error", "-i",    input,    "-map",
                              "0:a:0",    "-vn",          "-sn",       "-dn",   "-ac",   channels, "-ar",
                              rate,       "-c:a",         "pcm_s16le", "-f",    "s16le", "pipe:1"})) {
        *error = Say(kNoFfmpeg);
        return false;
    }
    const double probedFrames = probe.seconds > 0 ? probe.seconds * song.sampleRate : 0;
    const size_t frameBytes = 2 * ch;
    unsigned char partial[4];  // the start of a frame split between reads
    size_t partialBytes = 0;
    const char* why = nullptr;
    // Asked after every read and every quiet kPollMs.
    auto tell = [&] {
        if (!progress) return true;
        return progress(probedFrames > 0 ? std::min(1.0, double(song.Frames()) / probedFrames) : 0.0);
    };
    const auto r = child.Pump(
        [&](const char* p, size_t n) {
            const size_t whole = (partialBytes + n) / frameBytes;
            if (song.Frames() + whole > maxFrames) {
                why = kTooLong;
                return false;
            }
            if (!Grow(&song.samples, whole * ch, size_t(song.sampleRate) * ch)) {
                why = kNoMemory;
                return false;
            }
            while (n > 0) {
                if (partialBytes > 0 || n < frameBytes) {
                    const size_t take = std::min(n, frameBytes - partialBytes);
                    std::memcpy(partial + partialBytes, p, take);
                    partialBytes += take;
                    p += take;
                    n -= take;
                    if (partialBytes == frameBytes) {
                        for (size_t c = 0; c < ch; ++c) {
                            int16_t v;
                            std::memcpy(&v, partial + 2 * c, 2);
                            song.samples.push_back(v);
                        }
                        partialBytes = 0;
                    }
                    continue;
                }
                const size_t frames = n / frameBytes;
                const size_t at = song.samples.size();
                song.samples.resize(at + frames * ch);
                std::memcpy(song.samples.data() + at, p, frames * frameBytes);
                p += frames * frameBytes;
                n -= frames * frameBytes;
            }
            return true;
        },
        tell, 0);
    if (r != Child::Pumped::Finished) {
        child.Kill();
        child.Wait();
        *error = Say(r == Child::Pumped::Cancelled ? kCancelled : why ? why : kDamaged);
        return false;
    }
    const bool clean = child.ExitedCleanly();
    if (song.Frames() == 0) {
        *error = Say(clean ? kEmpty : kUnreadable);
        return false;
    }
    const double seconds = song.Seconds();
    // Cut short: ffmpeg failed, or less came than the file itself says it holds.
    const bool stated = probe.seconds > 0 && !probe.guessed;
    if (!clean || (stated && seconds < probe.seconds * (1 - kShortShare) - kShortSlack)) {
        *error = Say(kDamaged);
        return false;
    }
    // A probe that promised more than came leaves room unused.
    if (song.samples.capacity() > song.samples.size() + song.samples.size() / 64) {
        try {
            song.samples.shrink_to_fit();
        } catch (const std::bad_alloc&) {
        }
    }
    *out = std::move(song);
    return true;
}
