// kavtool mod fit-beats: the speeds of a run of slots fitted to a song's beats
// (playback/beat_fit.h), written to a copy of the choreography that differs
// from it only in those speeds.
//
//   kavtool mod fit-beats FILE.mod --bpm B --first-beat T --from A --to C
//                         (--beats N[,N...] | --bars N | --counts N) [--offset S]
//                         [--from-section K | --from-marker NAME] -o OUT.mod
//
// A count is one beat. A bar is the beats a bar of the companion beside
// FILE.mod (FILE.dance); its bar start, a beat of the companion's grid, goes
// to the nearest beat of the grid given here. Without stored bars: four beats
// a bar from beat 0. The stored bars are the user's (corrected or not), so the
// song is not analysed again. --from-section and --from-marker count from the
// beat nearest a section's start or a marker of that companion instead of
// slot A's beat.
#include <QCoreApplication>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "command_table.h"
#include "common.h"
#include "files/companion.h"
#include "files/modfile.h"
#include "json.h"
#include "platform/os/file_io.h"
#include "platform/os/number_text.h"
#include "platform/win/paths.h"
#include "playback/beat_fit.h"

namespace {

int Usage() {
    std::fputs(Utf8(KavtoolUsage("mod", "fit-beats")).c_str(), stderr);
    return 2;
}

// The largest file the editor reads, trailing bytes included: the copy keeps
// every byte, so they are read too, but no more than a file of the most parts.
constexpr uint64_t kMaxFileBytes = kModRecordsStart + uint64_t(kModMaxParts) * kModRecordSize;
constexpr size_t kPiece = 8 * kModRecordSize;

// More bars or counts than this a segment are refused as a mistyped number.
constexpr int kMaxCountsOrBars = 10000;

bool Number(std::string_view s, double* out) { return ParseNumber(s, out); }

bool Int(std::string_view s, int* out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

// "1,0.5,2": every piece a number.
bool NumberList(std::string_view s, std::vector<double>* out) {
    for (;;) {
        const size_t comma = s.find(',');
        double v;
        if (!Number(s.substr(0, comma), &v)) return false;
        out->push_back(v);
        if (comma == std::string_view::npos) return true;
        s.remove_prefix(comma + 1);
    }
}

}  // namespace

bool ReadModImage(const QString& path, std::string* image, _MOTIONDATA* doc, int32_t* count) {
    ModDecoder decoder;
    ModError error = ModError::None;
    std::string why;
    bool tooLarge = false;
    uint64_t size = 0;
    const FileReadResult r = ReadHeaderFirst(
        QStringToLocal(path), kModRecordsStart,
        [&](const unsigned char* head, size_t headSize, uint64_t fileSize, uint64_t* needed) {
            size = fileSize;
            error = decoder.Header(head, headSize, fileSize, &why);
            if (error != ModError::None) return false;
            if (fileSize > kMaxFileBytes) {
                tooLarge = true;
                return false;
            }
            image->reserve(size_t(fileSize));
            image->assign(reinterpret_cast<const char*>(head), headSize);
            *needed = fileSize;
            return true;
        },
        kPiece,
        [&](const unsigned char* bytes, size_t n) {
            const size_t at = image->size();
            image->append(reinterpret_cast<const char*>(bytes), n);
            // Bytes after the records are kept but not decoded.
            if (at >= decoder.Needed()) return true;
            error = decoder.Feed(bytes, std::min(n, decoder.Needed() - at), &why);
            return error == ModError::None;
        });
    ModLoadResult result;
    if (error != ModError::None) {
        result.error = error == ModError::WrongHeader ? ModLoadError::WrongHeader
                       : error == ModError::Damaged   ? ModLoadError::Damaged
                                                      : ModLoadError::NoMemory;
        result.reason = QString::fromUtf8(why.data(), qsizetype(why.size()));
    } else if (tooLarge) {
        result.error = ModLoadError::CannotOpen;
        result.reason = QCoreApplication::translate("kavtool", "ファイルが大きすぎます（%1、上限は %2）。")
                            .arg(QString::fromStdString(ByteSizeText(size)),
                                 QString::fromStdString(ByteSizeText(kMaxFileBytes)));
    } else if (!r) {
        result.error =
            r.status == FileReadResult::NoMemory ? ModLoadError::NoMemory : ModLoadError::CannotOpen;
        result.reason = QString::fromUtf8(FileReadErrorText(r));
    } else if (!decoder.Complete()) {
        result.error = ModLoadError::Damaged;  // the read ended before the records did
    }
    if (result.error != ModLoadError::None) {
        Fail(RefusalText(path, result));
        return false;
    }
    *count = decoder.Count();
    GameInit(doc);
    ModCommit(&decoder, doc, nullptr, nullptr);
    return true;
}

namespace {

// Writes `speed` as slot n's speed into every record of the image.
void PutSpeed(std::string* image, int32_t count, int n, float speed) {
    static_assert(std::endian::native == std::endian::little, "the file's floats are little-endian");
    for (int32_t rec = 0; rec < count; ++rec)
        std::memcpy(
            image->data() + kModRecordsStart + size_t(rec) * kModRecordSize + size_t(n) * kModSlotSize + 76,
            &speed, sizeof speed);
}

}  // namespace

// kavtool mod fit-beats ...; argv[0] is "mod".
int KavtoolFitBeatsCommand(int argc, char** argv) {
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Utf8(KavtoolHelp("mod", "fit-beats")).c_str(), stdout);
            return 0;
        }
    const char* input = nullptr;
    const char* output = nullptr;
    BeatFitRequest request;
    bool bpm = false, first = false, from = false, to = false, beats = false;
    int bars = 0;
    int section = 0;  // 1-based; 0: none
    const char* marker = nullptr;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue && !output) {
            output = argv[++i];
        } else if (a == "--bpm" && hasValue && !bpm) {
            if (!Number(argv[++i], &request.bpm)) return Usage();
            bpm = true;
        } else if (a == "--first-beat" && hasValue && !first) {
            if (!Number(argv[++i], &request.firstBeat)) return Usage();
            first = true;
        } else if (a == "--offset" && hasValue) {
            if (!Number(argv[++i], &request.offset)) return Usage();
        } else if (a == "--from" && hasValue && !from) {
            if (!Int(argv[++i], &request.from)) return Usage();
            from = true;
        } else if (a == "--to" && hasValue && !to) {
            if (!Int(argv[++i], &request.to)) return Usage();
            to = true;
        } else if (a == "--beats" && hasValue && !beats) {
            if (!NumberList(argv[++i], &request.beats)) return Usage();
            beats = true;
        } else if ((a == "--bars" || a == "--counts") && hasValue && !beats) {
            int n = 0;
            if (!Int(argv[++i], &n) || n < 1 || n > kMaxCountsOrBars) return Usage();
            if (a == "--bars") bars = n;
            request.beats = {double(n)};
            beats = true;
        } else if (a == "--from-section" && hasValue && !section && !marker) {
            if (!Int(argv[++i], &section) || section < 1) return Usage();
        } else if (a == "--from-marker" && hasValue && !section && !marker) {
            marker = argv[++i];
        } else if (!a.empty() && a[0] != '-' && !input) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    if (!input || !output || !bpm || !first || !from || !to || !beats) return Usage();

    const QString in = QString::fromLocal8Bit(input);
    std::string image;
    _MOTIONDATA doc{};
    int32_t count = 0;
    std::optional<Companion> companion;
    if (bars > 0 || section || marker) {
        int status = 1;
        if (!ReadCompanionBeside(in, &companion, &status)) return status;
    }
    if (section || marker) {
        const CompanionMusic* m = companion && companion->music ? &*companion->music : nullptr;
        if (section) {
            if (!m || size_t(section) > m->sections.size())
                return Fail(
                    QCoreApplication::translate("kavtool", "%1: セクション %2 がありません（%3 個）。")
                        .arg(in)
                        .arg(section)
                        .arg(m ? qsizetype(m->sections.size()) : 0));
            request.start = m->sections[size_t(section - 1)].start;
        } else {
            // Names are stored as UTF-8; the command line is in the locale's encoding.
            const QString name = QString::fromLocal8Bit(marker);
            const std::string utf8 = name.toStdString();
            bool found = false;
            for (size_t k = 0; m && k < m->markers.size() && !found; ++k)
                if (m->markers[k].name == utf8) {
                    request.start = m->markers[k].time;
                    found = true;
                }
            if (!found)
                return Fail(
                    QCoreApplication::translate("kavtool", "%1: マーカー「%2」がありません。").arg(in, name));
        }
        request.hasStart = true;
    }
    if (bars > 0) {
        request.beatsPerBar = 4;
        if (companion && companion->music && companion->music->beatsPerBar) {
            const CompanionMusic& m = *companion->music;
            request.beatsPerBar = *m.beatsPerBar;
            const double start = m.firstBeat + m.barBeat * 60.0 / m.bpm.value_or(request.bpm);
            const double beat = std::round((start - request.firstBeat) * request.bpm / 60.0);
            // A tempo or first beat out of range is refused by the fit.
            if (std::fabs(beat) < 1e9) request.barBeat = int(beat);
        }
        request.beats = {double(bars) * request.beatsPerBar};
    }
    if (!ReadModImage(in, &image, &doc, &count)) return 1;
    BeatFitResult fit;
    std::string why;
    const bool fitted = FitSlotsToBeats(doc.Speed, request, &fit, &why);
    FreeTree(&doc, nullptr, nullptr);
    if (!fitted)
        return Fail(QCoreApplication::translate("kavtool", "%1: 拍に合わせられません。%2")
                        .arg(in, QString::fromUtf8(why.c_str())));
    for (size_t i = 0; i < fit.speed.size(); ++i)
        PutSpeed(&image, count, request.from + 1 + int(i), fit.speed[i]);

    const QString out = QString::fromLocal8Bit(output);
    std::string failed;
    if (!WriteFileAtomically(QStringToLocal(out), image, &failed))
        return Fail(QCoreApplication::translate("kavtool", "%1: 保存できませんでした。%2")
                        .arg(out, QString::fromUtf8(failed)));
    std::string report;
    for (size_t i = 0; i < fit.speed.size(); ++i) {
        const std::string beat = NumberText(fit.beat[i], 6);
        report += "slot " + std::to_string(request.from + 1 + int(i)) + ": speed " +
                  FloatText(fit.speed[i], false) + ", " + std::to_string(fit.steps[i]) + " steps, beat " +
                  beat + "\n";
    }
    std::fwrite(report.data(), 1, report.size(), stdout);
    return 0;
}
