// Scrubbing heard: from a motion of the time cursor (Scrubber::Scrub) to the
// first sound of it on the sound server's sink, and what is still heard after
// the release (Scrubber::Stop). A PulseAudio of the program's own plays to a
// null sink whose monitor a parec records; a thread reads the recording as it
// comes and notes when a sample is first loud. That moment includes the
// monitor's own delivery (parec asks for 5 ms pieces), so the figures are
// upper bounds of what reaches the sink.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "audio/scrubber.h"
#include "ratio.h"
#include "sound_server.h"

namespace {

using Clock = std::chrono::steady_clock;

SoundServer* gServer = nullptr;

// A steady tone over the whole song: whatever the cursor's time, it is loud.
std::shared_ptr<const Song> Tone() {
    static const auto song = [] {
        auto s = std::make_shared<Song>();
        s->sampleRate = 44100;
        s->channels = 2;
        s->samples.resize(size_t(s->sampleRate) * 10 * 2);
        for (size_t f = 0; f < s->samples.size() / 2; ++f)
            s->samples[2 * f] = s->samples[2 * f + 1] =
                int16_t(12000 * std::sin(2 * M_PI * 440.0 * double(f) / s->sampleRate));
        return s;
    }();
    return song;
}

// The monitor as it arrives: the last moment a loud sample came, and the
// first one after `Arm`.
class Listener {
public:
    bool Start() {
        const std::string server = "--server=" + gServer->address().toStdString();
        const char* argv[] = {"parec",          server.c_str(), "-d",           "kavtest.monitor",  "--raw",
                              "--format=s16le", "--channels=1", "--rate=44100", "--latency-msec=5", nullptr};
        int fds[2];
        if (pipe(fds) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int failed = posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (failed) {
            ::close(fds[0]);
            return false;
        }
        fd_ = fds[0];
        thread_ = std::thread([this] { Read(); });
        return true;
    }
    ~Listener() {
        if (fd_ < 0) return;
        ::kill(pid_, SIGTERM);  // its end of the pipe closes: the read ends
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
        waitpid(pid_, nullptr, 0);
    }
    void Arm() {
        first_ = {};
        armed_ = true;
    }
    bool Heard(Clock::time_point* at) const {
        if (armed_) return false;
        *at = first_;
        return true;
    }
    Clock::time_point LastLoud() const { return Clock::time_point(Clock::duration(last_.load())); }
    // Bytes read so far.
    int64_t BytesRead() const { return bytes_; }

private:
    void Read() {
        int16_t buf[256];
        for (;;) {
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return;
            const auto now = Clock::now();
            bytes_ += n;
            bool loud = false;
            for (ssize_t i = 0; i < n / 2; ++i) loud = loud || std::abs(int(buf[i])) > 1000;
            if (!loud) continue;
            last_ = now.time_since_epoch().count();
            if (armed_) {
                first_ = now;
                armed_ = false;
            }
        }
    }

    pid_t pid_ = 0;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> armed_{false};
    std::atomic<Clock::rep> last_{0};
    std::atomic<int64_t> bytes_{0};
    Clock::time_point first_;
};

Listener* gListener = nullptr;

// Lets the editor's side of Qt run for `ms`.
void Spin(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        QCoreApplication::processEvents();
        QThread::usleep(500);
    }
}

// Seconds from a cue to its first sound; the stream open (warm) or closed
// (cold: a new scrubber, its stream made by the cue).
double FirstSound(Scrubber* scrub) {
    gListener->Arm();
    const auto start = Clock::now();
    scrub->Scrub(5.0);
    Clock::time_point heard;
    while (!gListener->Heard(&heard)) {
        if (Clock::now() - start > std::chrono::seconds(3)) return 3.0;
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return std::chrono::duration<double>(heard - start).count();
}

// The median and the worst of the runs, beside the mean that the time column shows.
void Report(benchmark::State& state, std::vector<double> seconds) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    state.counters["worst_ms"] = seconds.back() * 1000;
}

// The drag's motion with the output open, as after the pointer came over the
// timeline or the press.
void BM_ScrubFirstSound(benchmark::State& state) {
    Scrubber scrub(Tone());
    scrub.Warm();
    Spin(300);
    std::vector<double> runs;
    for (auto _ : state) {
        const double s = FirstSound(&scrub);
        runs.push_back(s);
        state.SetIterationTime(s);
        scrub.Stop();
        Spin(150);
    }
    Report(state, runs);
}
BENCHMARK(BM_ScrubFirstSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The press with the output closed (the first drag after the idle time): the
// stream is made by the first cue.
void BM_ScrubFirstSoundCold(benchmark::State& state) {
    std::vector<double> runs;
    for (auto _ : state) {
        Scrubber scrub(Tone());
        const double s = FirstSound(&scrub);
        runs.push_back(s);
        state.SetIterationTime(s);
        scrub.Stop();
        Spin(150);
    }
    Report(state, runs);
}
BENCHMARK(BM_ScrubFirstSoundCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// From the release to the last loud sample heard after it (none: 0), a drag
// of 300 ms before it.
void BM_ScrubSoundAfterRelease(benchmark::State& state) {
    Scrubber scrub(Tone());
    scrub.Warm();
    Spin(300);
    std::vector<double> runs;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            scrub.Scrub(2.0 + 0.01 * i);
            Spin(15);
        }
        const auto released = Clock::now();
        scrub.Stop();
        Spin(300);
        const double s =
            std::max(0.0, std::chrono::duration<double>(gListener->LastLoud() - released).count());
        runs.push_back(s);
        state.SetIterationTime(std::max(s, 1e-9));
    }
    Report(state, runs);
}
BENCHMARK(BM_ScrubSoundAfterRelease)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SoundServer server;
    std::string why;
    if (!server.Start(&why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    gServer = &server;
    qputenv("PULSE_SERVER", server.address().toUtf8());
    Listener listener;
    gListener = &listener;
    if (!listener.Start()) {
        std::fprintf(stderr, "parec could not be started: install pulseaudio-utils\n");
        return 1;
    }
    // A new server's sink takes a while before it turns and its monitor gives anything.
    const auto start = Clock::now();
    while (listener.BytesRead() < 44100 && Clock::now() - start < std::chrono::seconds(10)) Spin(20);
    RegisterBudget("BM_ScrubFirstSound/iterations:30/manual_time", 50.0);
    return RunBenchmarks(argc, argv);
}
