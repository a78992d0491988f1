// kavtool mod draft: a first draft of a dance (draft/draft.h) written to a
// copy of the choreography that differs from it only in the drafted slots and
// the fitted speeds, with its companion (the song placed, the fitted range,
// the curves) beside it.
//
//   kavtool mod draft FILE.mod --library A-B --from C --to D [--song SONG]
//                     [--seed N] [--energy 0..1] [--mirror] [--mirror-repeats] [--no-repeat] -o OUT.mod
//                     [--json]
//
// Without --song the companion's song is used where it is placed; a song given
// here is placed so that slot C sounds on its first downbeat.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "command_table.h"
#include "common.h"
#include "draft/draft.h"
#include "files/companion.h"
#include "files/modfile.h"
#include "json.h"
#include "music/decode.h"
#include "platform/os/file_io.h"
#include "platform/os/number_text.h"
#include "platform/win/paths.h"

namespace {

// Prints this verb's usage on standard error and returns 2, the exit status for a command line
// that cannot be used.
int Usage() {
    std::fputs(Utf8(KavtoolUsage("mod", "draft")).c_str(), stderr);
    return 2;
}

// Accepts only a whole decimal integer. An empty string, trailing text or a value that overflows
// int64_t leaves the check false.
bool Int(std::string_view s, int64_t* out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// "A-B" into two slots.
bool Range(std::string_view s, int* a, int* b) {
    // The dash is searched from index 1, so a leading minus sign is not taken as the separator. In
    // "-3-5" the dash is at 2, and x = -3 is then refused below. Unlike `mod ease`, a lone slot
    // with no dash is refused here.
    const size_t dash = s.find('-', 1);
    int64_t x = 0, y = 0;
    if (dash == std::string_view::npos || !Int(s.substr(0, dash), &x) || !Int(s.substr(dash + 1), &y))
        return false;
    // Both ends must be slots, and the start must not come after the end. For example, "3-7" gives
    // a = 3 and b = 7.
    if (x < 0 || y >= kSlotCount || x > y) return false;
    *a = int(x);
    *b = int(y);
    return true;
}

// The bars as the companion keeps them, the user's corrections, over the
// analysis' where it has them.
void TakeStoredBars(const CompanionMusic& m, double seconds, DraftSong* song) {
    // Without a stored tempo, the analysis' bars, beats and sections stay as they are.
    if (!m.bpm) return;
    song->bpm = *m.bpm;
    song->firstBeat = m.firstBeat;
    if (m.beatsPerBar) {
        song->beatsPerBar = *m.beatsPerBar;
        song->downbeats.clear();
        // The length of one bar in seconds. At 120 bpm with 4 beats a bar, it is 0.5 × 4 = 2 s.
        const double bar = 60.0 / *m.bpm * *m.beatsPerBar;
        // Starts at the stored bar beat, steps back whole bars to the earliest downbeat at or
        // after 0, then lists every downbeat before the song ends. With firstBeat 0.3 and barBeat
        // 1 at 120 bpm in 4/4, t = 0.8, and the downbeats are 0.8, 2.8, 4.8 and so on.
        double t = m.firstBeat + m.barBeat * 60.0 / *m.bpm;
        while (t - bar >= 0) t -= bar;
        for (; t < seconds; t += bar) song->downbeats.push_back(t);
    }
    // Stored sections replace the analysed ones only when there are any.
    if (!m.sections.empty()) {
        song->sections.clear();
        for (const CompanionMusic::Section& s : m.sections)
            song->sections.push_back({s.start, s.end, s.label});
    }
}

}  // namespace

// kavtool mod draft ...; argv[0] is "mod".
int KavtoolDraftCommand(int argc, char** argv) {
    // `--help` anywhere on the line wins before any other argument is checked.
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Utf8(KavtoolHelp("mod", "draft")).c_str(), stdout);
            return 0;
        }
    const char* input = nullptr;
    const char* output = nullptr;
    const char* songArg = nullptr;
    DraftRequest r;
    // These flags let each valued option be given only once. `--seed` and `--energy` may repeat,
    // and the last one wins.
    bool library = false, from = false, to = false, json = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        int64_t n = 0;
        if (a == "-o" && hasValue && !output) {
            output = argv[++i];
        } else if (a == "--library" && hasValue && !library) {
            if (!Range(argv[++i], &r.libraryFrom, &r.libraryTo)) return Usage();
            library = true;
        } else if (a == "--from" && hasValue && !from) {
            if (!Int(argv[++i], &n) || n < 0 || n >= kSlotCount) return Usage();
            r.from = int(n);
            from = true;
        } else if (a == "--to" && hasValue && !to) {
            if (!Int(argv[++i], &n) || n < 0 || n >= kSlotCount) return Usage();
            r.to = int(n);
            to = true;
        } else if (a == "--song" && hasValue && !songArg) {
            songArg = argv[++i];
        } else if (a == "--seed" && hasValue) {
            if (!Int(argv[++i], &n) || n < 0) return Usage();
            r.seed = uint64_t(n);
        } else if (a == "--energy" && hasValue) {
            // Written as a negated range test so that NaN is refused as well.
            if (!ParseNumber(argv[++i], &r.energy) || !(r.energy >= 0 && r.energy <= 1)) return Usage();
        } else if (a == "--mirror") {
            r.mirror = true;
        } else if (a == "--mirror-repeats") {
            r.mirrorRepeats = true;
        } else if (a == "--no-repeat") {
            r.repeat = false;
        } else if (a == "--json") {
            json = true;
        } else if (!a.empty() && a[0] != '-' && !input) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    if (!input || !output || !library || !from || !to) return Usage();

    const QString in = QString::fromLocal8Bit(input), out = QString::fromLocal8Bit(output);
    int status = 1;
    std::optional<Companion> read;
    if (!ReadCompanionBeside(in, &read, &status)) return status;
    Companion c = read.value_or(Companion{});
    // The companion's song is used only when `--song` is absent and the companion names a path.
    const bool placed = !songArg && c.music && !c.music->path.empty();
    QString songPath;
    // A `--song` path is taken from the current folder. A stored path is taken from the
    // choreography's folder.
    if (songArg)
        songPath = QFileInfo(QString::fromLocal8Bit(songArg)).absoluteFilePath();
    else if (placed)
        songPath = QDir(QFileInfo(in).absolutePath()).filePath(QString::fromStdString(c.music->path));
    else
        return Fail(QCoreApplication::translate("kavtool", "%1: 曲がありません。--song で指定してください。")
                        .arg(in));

    Song song;
    std::string why;
    if (!DecodeSong(QStringToLocal(songPath), &song, &why, {}))
        return Fail(QStringLiteral("%1: %2").arg(songPath, QString::fromUtf8(why)));
    BeatAnalysis analysis;
    // A failed beat analysis is not fatal: the draft goes on from an empty analysis.
    if (!AnalyzeBeats(song, &analysis, &why)) analysis = BeatAnalysis{};
    DraftSong draftSong = DraftSongOf(analysis, song);
    // Stored bars replace the analysed ones, so bar energies are measured again on those
    // downbeats. The song keeps its stored offset.
    if (placed) {
        TakeStoredBars(*c.music, song.Seconds(), &draftSong);
        draftSong.barEnergy = BarEnergies(song, draftSong.downbeats);
        r.placed = true;
        r.offset = c.music->offset;
    }

    std::string image;
    _MOTIONDATA doc{};
    int32_t count = 0;
    // On failure, ReadModImage has already printed its refusal.
    if (!ReadModImage(in, &image, &doc, &count)) return 1;
    TimingCurve curves[kSlotCount];
    CurvesFromCompanion(c.curves, curves);
    DraftResult result;
    const bool drafted = DraftDance(&doc, draftSong, r, curves, &result, &why);
    if (drafted) {
        // The drafted poses and the fitted speeds into the file's own bytes:
        // every other byte stays as it was.
        int rec = 0;
        // Records are written in the tree's walk order and at most `count` of them, the number the
        // file holds.
        for (MOTIONOBJ* p = doc.pTop; p && rec < count; p = NextInWalk(p, doc.pTop), ++rec) {
            char* record = image.data() + kModRecordsStart + size_t(rec) * kModRecordSize;
            // The fit may start before `r.from`. Slots from `fittedFrom + 1` get speeds only.
            // Slots from `r.from` also get their pose: 64 bytes of rotation at 0, 12 of offset at
            // 64, and the speed at 76, the same place PutSpeed writes.
            for (int n = std::min(r.from, result.fittedFrom + 1); n <= r.to; ++n) {
                char* slot = record + size_t(n) * kModSlotSize;
                if (n >= r.from) {
                    std::memcpy(slot, &p->mSlotRot[n], 64);
                    std::memcpy(slot + 64, &p->vSlotOffset[n], 12);
                }
                if (n > result.fittedFrom) std::memcpy(slot + 76, &doc.Speed[n], 4);
            }
        }
    }
    // The tree is freed before the failure check so that both paths release it.
    FreeTree(&doc, nullptr, nullptr);
    if (!drafted)
        return Fail(QCoreApplication::translate("kavtool", "%1: 下書きできません。%2")
                        .arg(in, QString::fromUtf8(why.c_str())));

    // With a new song, every timing field is rebuilt from its analysis, and old fitted ranges are
    // dropped because they belong to the old song.
    CompanionMusic m = c.music.value_or(CompanionMusic{});
    if (songArg) {
        // `songPath` is already absolute, so it is moved from the current folder to the output's
        // folder.
        m.path = MovedSongPath(songPath.toStdString(), QDir::currentPath(), QFileInfo(out).absolutePath());
        m.bpm = draftSong.bpm;
        m.firstBeat = draftSong.firstBeat;
        m.beatsPerBar = draftSong.beatsPerBar;
        m.barBeat = 0;
        if (!draftSong.downbeats.empty()) {
            const double period = 60.0 / draftSong.bpm;
            // `barBeat` is the first downbeat's beat from firstBeat, modulo the bar, made
            // non-negative. With firstBeat 0.2 and a downbeat at 1.7 at 120 bpm, k = 3 and the
            // result is 3. With k = -1 in 4/4, ((-1 % 4) + 4) % 4 = 3.
            const int64_t k = std::llround((draftSong.downbeats[0] - draftSong.firstBeat) / period);
            m.barBeat = int(((k % draftSong.beatsPerBar) + draftSong.beatsPerBar) % draftSong.beatsPerBar);
        }
        m.sections.clear();
        for (const MusicSection& s : draftSong.sections) m.sections.push_back({s.start, s.end, s.label});
        m.fitted.clear();
    } else {
        // The stored song path is moved from the input's folder to the output's folder.
        m.path = MovedSongPath(m.path, QFileInfo(in).absolutePath(), QFileInfo(out).absolutePath());
    }
    m.offset = result.offset;
    // The fitted range over the ranges it meets.
    std::vector<std::pair<int, int>> fitted;
    // Existing ranges that overlap the new one are absorbed into it, others are kept, and the list
    // is sorted. For example, {2,5} and {9,12} with the new {4,10} become {2,12}.
    std::pair<int, int> range{result.fittedFrom, r.to};
    for (const auto& f : m.fitted)
        if (f.second < range.first || f.first > range.second)
            fitted.push_back(f);
        else
            range = {std::min(range.first, f.first), std::max(range.second, f.second)};
    fitted.push_back(range);
    std::sort(fitted.begin(), fitted.end());
    m.fitted = fitted;
    c.music = m;
    // These are the curves as DraftDance left them.
    c.curves = CompanionCurvesOf(curves);
    if (!WriteModWithCompanion(out, image, c)) return 1;

    std::string report;
    // The JSON report opens an object with the chosen offset and a list of the filled slots.
    if (json) report = "{\"offset\": " + NumberText(result.offset, 12) + ", \"slots\": [";
    // There is one line or JSON entry for each slot the draft filled.
    for (size_t i = 0; i < result.filled.size(); ++i) {
        const DraftSlot& s = result.filled[i];
        if (json)
            report += std::string(i ? ", " : "") + "{\"slot\": " + std::to_string(s.slot) +
                      ", \"library\": " + std::to_string(s.library) +
                      ", \"mirrored\": " + (s.mirrored ? "true" : "false") +
                      ", \"beat\": " + NumberText(s.beat, 9) +
                      ", \"curve\": " + JsonString(CurveText(s.curve)) + "}";
        else
            report += "slot " + std::to_string(s.slot) + ": pose " + std::to_string(s.library) +
                      (s.mirrored ? " mirrored" : "") + ", beat " + NumberText(s.beat, 9) + ", " +
                      CurveText(s.curve) + "\n";
    }
    // Closes the list and the object opened above.
    if (json) report += "]}\n";
    std::fwrite(report.data(), 1, report.size(), stdout);
    return 0;
}
