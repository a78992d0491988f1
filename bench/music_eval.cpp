// The music analysis against real songs whose beats are known: every tracker
// module in the folders given (tests/data/music by default) is rendered,
// analysed and scored as beat trackers are scored: tempo Accuracy 1 (the
// counted tempo within 4 %; a song of 160 and more may be counted at half, one
// under 80 at double) and Accuracy 2 (also ×2, ×½, ×3, ×⅓), beat and downbeat
// F-measure (±70 ms), and the pairwise F-measure of section labels over bars.
// Prints one line a song and the figures over all of them.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "module_song.h"
#include "music/beats.h"

namespace {

constexpr double kWindow = 0.07;

// Within 4 % of `truth`.
bool Near(double bpm, double truth) { return std::fabs(bpm - truth) <= 0.04 * truth; }

// F-measure of `found` against `truth`, each truth time matched at most once
// within the window.
double FMeasure(const std::vector<double>& found, const std::vector<double>& truth) {
    if (found.empty() && truth.empty()) return 1;
    if (found.empty() || truth.empty()) return 0;
    size_t hits = 0, j = 0;
    for (double t : found) {
        while (j < truth.size() && truth[j] < t - kWindow) ++j;
        if (j < truth.size() && std::fabs(truth[j] - t) <= kWindow) ++hits, ++j;
    }
    const double p = double(hits) / double(found.size()), r = double(hits) / double(truth.size());
    return p + r > 0 ? 2 * p * r / (p + r) : 0;
}

// Every other time of `times`, from the `phase`-th.
std::vector<double> EveryOther(const std::vector<double>& times, size_t phase) {
    std::vector<double> out;
    for (size_t i = phase; i < times.size(); i += 2) out.push_back(times[i]);
    return out;
}

// Pairwise F-measure of the labels the analysis gives the bars against the
// bars' patterns.
double PairwiseF(const ModuleSong& m, const BeatAnalysis& a) {
    std::vector<std::string> found;
    for (double t : m.bars) {
        std::string label = "-";
        for (const MusicSection& s : a.sections)
            if (t + 0.1 >= s.start && t + 0.1 < s.end) label = s.label;
        found.push_back(label);
    }
    double both = 0, same = 0, truthSame = 0;
    for (size_t i = 0; i < found.size(); ++i)
        for (size_t j = i + 1; j < found.size(); ++j) {
            const bool f = found[i] == found[j], t = m.barPatterns[i] == m.barPatterns[j];
            both += f && t;
            same += f;
            truthSame += t;
        }
    if (same == 0 || truthSame == 0) return same == truthSame ? 1 : 0;
    const double p = both / same, r = both / truthSame;
    return p + r > 0 ? 2 * p * r / (p + r) : 0;
}

// Where the found times fall between the truth's, as a share of the gap
// (the median; 0 on them, 0.5 halfway between).
double Offset(const std::vector<double>& found, const std::vector<double>& truth) {
    std::vector<double> shares;
    for (double t : found) {
        const auto next = std::upper_bound(truth.begin(), truth.end(), t);
        if (next == truth.begin() || next == truth.end()) continue;
        const double a = *(next - 1), b = *next;
        shares.push_back((t - a) / (b - a));
    }
    if (shares.empty()) return 0;
    std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
    return shares[shares.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> dirs;
    for (int i = 1; i < argc; ++i) dirs.push_back(argv[i]);
    if (dirs.empty()) dirs.push_back(std::string(KAV_SOURCE_DIR) + "/tests/data/music");
    std::vector<std::string> files;
    for (const std::string& dir : dirs)
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (ext != ".md" && e.is_regular_file()) files.push_back(e.path().string());
        }
    std::sort(files.begin(), files.end());

    int songs = 0, acc1 = 0, acc2 = 0;
    double beatF = 0, downF = 0, sectionF = 0, analysisSeconds = 0, songSeconds = 0;
    std::printf("%-32s %7s %7s %5s %4s %5s %5s %5s %5s %5s %5s\n", "song", "truth", "found", "conf", "acc",
                "beatF", "downF", "sectF", "bar", "off", "dOff");
    for (const std::string& file : files) {
        ModuleSong m;
        if (!RenderModule(file, &m)) {
            std::printf("%-32s not rendered\n", std::filesystem::path(file).filename().c_str());
            continue;
        }
        BeatAnalysis a;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = AnalyzeBeats(m.song, &a, &error);
        analysisSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        songSeconds += m.song.Seconds();
        ++songs;
        // The counted tempo, or the other level a dancer may count; the
        // beats are scored at the allowed level found.
        const double t = m.bpm;
        std::vector<double> truthBeats = m.beats, truthBars = m.bars;
        bool one = ok && Near(a.bpm, t);
        if (ok && !one && t >= 160 && Near(a.bpm, t / 2)) {
            one = true;
            truthBeats = EveryOther(m.beats, 0);
            truthBars = EveryOther(m.bars, 0);
        }
        if (ok && !one && t < 80 && Near(a.bpm, t * 2)) {
            one = true;
            truthBeats.clear();
            for (size_t i = 0; i < m.beats.size(); ++i) {
                truthBeats.push_back(m.beats[i]);
                if (i + 1 < m.beats.size()) truthBeats.push_back((m.beats[i] + m.beats[i + 1]) / 2);
            }
        }
        bool two = one;
        for (double f : {2.0, 0.5, 3.0, 1.0 / 3.0}) two = two || (ok && Near(a.bpm, t * f));
        const double bf = ok ? FMeasure(a.beats, truthBeats) : 0;
        const double df = ok ? FMeasure(a.downbeats, truthBars) : 0;
        const double sf = ok ? PairwiseF(m, a) : 0;
        acc1 += one;
        acc2 += two;
        beatF += bf;
        downF += df;
        sectionF += sf;
        std::printf("%-32s %7.2f %7.2f %5.2f %4s %5.2f %5.2f %5.2f %3d/%d %5.2f %5.2f\n",
                    std::filesystem::path(file).filename().c_str(), t, a.bpm, a.confidence,
                    one   ? "1"
                    : two ? "2"
                          : "-",
                    bf, df, sf, a.beatsPerBar, m.beatsPerBar, ok ? Offset(a.beats, m.beats) : 0.0,
                    ok ? Offset(a.downbeats, m.bars) : 0.0);
        std::fflush(stdout);
    }
    if (songs == 0) return 1;
    std::printf(
        "\n%d songs (%.0f min): tempo Accuracy 1 %.0f %%, Accuracy 2 %.0f %%; beat F %.3f, downbeat F %.3f, "
        "section pairwise F %.3f; analysis %.2f s a 4-minute song\n",
        songs, songSeconds / 60, 100.0 * acc1 / songs, 100.0 * acc2 / songs, beatF / songs, downF / songs,
        sectionF / songs, analysisSeconds / songSeconds * 240);
    return 0;
}
