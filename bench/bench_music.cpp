// Opening a 4-minute MP3 as the editor does: decoding through ffmpeg, the
// waveform pyramid and the tempo, beats, bars and sections, against a budget
// of 2 s; with the memory it takes at its peak per minute of song. The
// analysis alone on the decoded samples, and the decoding alone, apart. The MP3 (a drum track) is
// made once with ffmpeg in a temporary folder. Also the timeline's query of
// 1,000 columns at a few zooms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "drum_track.h"
#include "music/beats.h"
#include "music/decode.h"
#include "music/peaks.h"
#include "ratio.h"

namespace {

constexpr double kSongSeconds = 240;

// The 4-minute MP3, made on first use and removed at exit.
const std::string& SongPath() {
    static const std::string path = [] {
        char tmpl[] = "/tmp/kav-bench-music-XXXXXX";
        if (!::mkdtemp(tmpl)) return std::string();
        const std::string dir = tmpl;
        DrumPattern p;
        p.bpm = 126;
        p.firstBeat = 0.5;
        p.seconds = kSongSeconds;
        const bool ok = WriteWav(dir + "/song.wav", MakeDrumTrack(p)) &&
                        Transcode(dir + "/song.wav", dir + "/song.mp3", "-b:a 192k");
        std::filesystem::remove(dir + "/song.wav");
        static struct Cleanup {
            std::string dir;
            ~Cleanup() { std::filesystem::remove_all(dir); }
        } cleanup{dir};
        return ok ? dir + "/song.mp3" : std::string();
    }();
    return path;
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
double StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(std::string(key) + ":", 0) == 0) return std::stod(line.substr(line.find(':') + 1));
    return 0;
}

// The peak of the resident memory starts again from what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void BM_OpenSong(benchmark::State& state) {
    const std::string& path = SongPath();
    if (path.empty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    double peakKb = 0, minutes = 0, bpm = 0;
    size_t sampleBytes = 0, pyramidBytes = 0;
    for (auto _ : state) {
        ResetPeak();
        const double before = StatusKb("VmRSS");
        Song song;
        std::string error;
        SongPeaks peaks;
        BeatAnalysis beats;
        if (!DecodeSong(path, &song, &error, {}) || !peaks.Build(song) ||
            !AnalyzeBeats(song, &beats, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        peakKb = std::max(peakKb, StatusKb("VmHWM") - before);
        minutes = song.Seconds() / 60;
        sampleBytes = song.samples.capacity() * sizeof(int16_t);
        pyramidBytes = peaks.Bytes();
        bpm = beats.bpm;
    }
    state.counters["peak_MB_per_min"] = peakKb / 1024 / minutes;
    state.counters["samples_MB_per_min"] = double(sampleBytes) / 1e6 / minutes;
    state.counters["pyramid_KB"] = double(pyramidBytes) / 1024;
    state.counters["bpm"] = bpm;
}
BENCHMARK(BM_OpenSong)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The decoded song, made once.
const Song& DecodedSong() {
    static const Song song = [] {
        Song s;
        std::string error;
        if (!SongPath().empty()) DecodeSong(SongPath(), &s, &error, {});
        return s;
    }();
    return song;
}

// Tempo at the counted level, beats, bars and sections of the decoded song.
void BM_AnalyzeSong(benchmark::State& state) {
    const Song& song = DecodedSong();
    if (song.samples.empty()) {
        state.SkipWithError("ffmpeg could not make or decode the MP3");
        return;
    }
    size_t sections = 0;
    for (auto _ : state) {
        BeatAnalysis beats;
        std::string error;
        if (!AnalyzeBeats(song, &beats, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        sections = beats.sections.size();
    }
    state.counters["sections"] = double(sections);
}
BENCHMARK(BM_AnalyzeSong)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Decoding alone (ffmpeg through a pipe).
void BM_DecodeSong(benchmark::State& state) {
    if (SongPath().empty()) {
        state.SkipWithError("ffmpeg could not make the MP3");
        return;
    }
    for (auto _ : state) {
        Song song;
        std::string error;
        if (!DecodeSong(SongPath(), &song, &error, {})) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK(BM_DecodeSong)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The timeline's waveform: 1,000 columns over a span of frames (a whole
// song, a minute, a second).
void BM_PeakColumns(benchmark::State& state) {
    static const Song song = MakeDrumTrack({126, 0.5, kSongSeconds, 44100, 2, 1});
    static SongPeaks peaks;
    static const bool built = peaks.Build(song);
    if (!built) {
        state.SkipWithError("no memory");
        return;
    }
    const double span = double(state.range(0));
    std::vector<Peak> columns;
    for (auto _ : state) {
        peaks.Columns(1000.5, 1000.5 + span, 1000, &columns);
        benchmark::DoNotOptimize(columns.data());
    }
}
BENCHMARK(BM_PeakColumns)->Arg(44100 * 240)->Arg(44100 * 60)->Arg(44100)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RegisterBudget("BM_OpenSong/iterations:3/real_time", 2000.0);
    RegisterBudget("BM_AnalyzeSong/iterations:3/real_time", 2000.0);
    for (const char* span : {"10584000", "2646000", "44100"})
        RegisterBudget(std::string("BM_PeakColumns/") + span, 1.0);
    return RunBenchmarks(argc, argv);
}
