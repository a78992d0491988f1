// The document's song settings (see music_doc.h).
#include "music_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "files/companion.h"
#include "pages.h"
#include "platform/win/prompter.h"
#include "playback/anime.h"
#include "playback/beat_fit.h"
#include "playback/locked_playback.h"
#include "render/view_state.h"
#include "ui/history.h"
#include "platform/win/translations.h"

namespace {

// The one copy of the document's song settings; every replacement goes through Install, so the
// beat ranges, SongHasBeat, the listener and the animation page follow each change.
MusicSettings gMusic;
// Told after each Install with the new settings and the ones just replaced; empty: nobody listens.
std::function<void(const MusicSettings&, const MusicSettings&)> gListener;
std::function<void()> gChangeEnd;
// Bumped by SetNewDocumentMusic only, so a result begun for one document can be told apart from
// the next document's.
int gDocument = 0;

// The playback state (beat ranges, SongHasBeat) is set before the listener runs, so the listener
// already sees it matching the new settings; `before` is copied first because gMusic is
// overwritten next.
void Install(const MusicSettings& now) {
    const MusicSettings before = gMusic;
    gMusic = now;
    // Fitted ranges play on the beat only with the song to play them to.
    SetBeatRanges(gMusic.HasSong() ? gMusic.fitted : std::vector<std::pair<int, int>>{});
    SongHasBeat = gMusic.HasSong() && gMusic.hasGrid;
    if (gListener) gListener(gMusic, before);
    // The animation page tells the current slot's fitted speed in beats.
    if (HWND anime = g_hwnd_Dlg[kAnimePage]) SendPageMessage(anime, WM_SHOWDOCUMENT, 0, 0);
}

// What the settings hold beyond their own size, for the history's bound.
size_t HeldBytes(const MusicSettings& m) {
    // Strings are counted as QChar units (a 40-character path: 80 bytes) and vectors by their
    // size; section labels are std::string, so their capacity is counted instead.
    size_t n = size_t(m.path.size()) * sizeof(QChar) + m.fitted.size() * sizeof(std::pair<int, int>) +
               m.sections.size() * sizeof(MusicSection) + m.markers.size() * sizeof(SongMarker);
    for (const MusicSection& s : m.sections) n += s.label.capacity();
    for (const SongMarker& k : m.markers) n += size_t(k.name.size()) * sizeof(QChar);
    return n;
}

// A change of the song settings: undo and redo put the whole settings back.
class MusicStep : public UndoStep {
public:
    // Holds whole copies of both settings, so undo needs nothing from the settings in between.
    MusicStep(MusicSettings before, MusicSettings after)
        : before_(std::move(before)), after_(std::move(after)) {}
    // Install, not ChangeDocumentMusic: undo and redo must not record a step of their own.
    void Undo() override { Install(before_); }
    void Redo() override { Install(after_); }
    size_t Bytes() const override { return sizeof *this + HeldBytes(before_) + HeldBytes(after_); }

private:
    MusicSettings before_, after_;
};

// Speeds fitted to the beat with the range they cover: one step for both.
class FitStep : public UndoStep {
public:
    // The array wrapped in a struct so it copies as a value and compares with memcmp.
    struct Speeds {
        float speed[kSlotCount];
    };
    FitStep(const Speeds& before, const Speeds& after, MusicSettings musicBefore, MusicSettings musicAfter)
        : before_(before), after_(after), music_(std::move(musicBefore), std::move(musicAfter)) {}
    // The music goes back first; Put then refreshes every page, so the last refresh sees both the
    // ranges and the speeds.
    void Undo() override {
        music_.Undo();
        Put(before_);
    }
    void Redo() override {
        music_.Redo();
        Put(after_);
    }
    // music_ is counted in sizeof *this and again inside music_.Bytes(), so its own size is taken
    // out once.
    size_t Bytes() const override { return sizeof *this + music_.Bytes() - sizeof music_; }

    // The pages show the current slot's speed anew.
    static void Put(const Speeds& s) {
        // Writes all kSlotCount speeds at once.
        std::memcpy(Cha.Speed, s.speed, sizeof s.speed);
        for (HWND page : g_hwnd_Dlg) SendPageMessage(page, WM_SHOWDOCUMENT, 0, 0);
    }

private:
    Speeds before_, after_;
    MusicStep music_;
};

// Converts using the string's size, not a terminator.
QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// Appends, sorts by start, then merges each range whose start is at or before the last merged end.
// Example: (2,5),(8,10) plus (5,8) sorts to (2,5),(5,8),(8,10) and merges to (2,10); (2,5) and
// (6,9) stay apart, as they share no slot.
std::vector<std::pair<int, int>> WithFittedRange(std::vector<std::pair<int, int>> ranges, int from, int to) {
    ranges.emplace_back(from, to);
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    return merged;
}

// A bpm of 0 or less means no grid. The bars are cleared first, so a meter other than 3 or 4, or
// no downbeats, leaves them unknown or barBeat 0.
void TakeAnalysis(const BeatAnalysis& a, MusicSettings* s) {
    s->hasGrid = a.bpm > 0;
    s->grid = s->hasGrid ? a.Grid() : BeatGrid{};
    s->confidence = a.confidence;
    s->sections = a.sections;
    s->beatsPerBar = 0;
    s->barBeat = 0;
    if (!s->hasGrid || (a.beatsPerBar != 3 && a.beatsPerBar != 4)) return;
    s->beatsPerBar = a.beatsPerBar;
    if (a.downbeats.empty()) return;
    // Beats from the first grid beat to the first downbeat: at 120 bpm, firstBeat 0.25 s and
    // downbeat 1.75 s gives 1.5 × 2 = 3, so barBeat 3 in 4/4; −1 wraps to 3 as well.
    const double beat = std::round((a.downbeats.front() - a.firstBeat) * a.bpm / 60.0);
    // A double that is not finite or too large cannot be converted to int64_t with defined
    // behaviour.
    if (!std::isfinite(beat) || std::fabs(beat) > 1e9) return;
    const int n = a.beatsPerBar;
    s->barBeat = ((int64_t(beat) % n) + n) % n;
}

// Takes the old grid's time of the first bar start, finds the new grid's nearest beat to it and
// wraps it round the bar. Example: old 120 bpm, firstBeat 0, barBeat 1 → 0.5 s; new 240 bpm,
// firstBeat 0 → beat 2.
void KeepBarsOnNewGrid(const BeatGrid& before, MusicSettings* s) {
    const int n = s->beatsPerBar;
    if ((n != 3 && n != 4) || !(before.bpm > 0) || !(s->grid.bpm > 0)) return;
    const double start = before.firstBeat + s->barBeat * 60.0 / before.bpm;
    const double beat = std::round((start - s->grid.firstBeat) * s->grid.bpm / 60.0);
    if (!std::isfinite(beat) || std::fabs(beat) > 1e9) return;
    s->barBeat = int(((int64_t(beat) % n) + n) % n);
}

// Settings without a confidence never count as unsure.
bool TempoUnsure(const MusicSettings& s) { return s.hasGrid && s.confidence && *s.confidence < kUnsureTempo; }

const MusicSettings& DocumentMusic() { return gMusic; }

void SetDocumentMusic(const MusicSettings& now) { Install(now); }

// The serial changes before Install, so the listener already sees the new document's number.
void SetNewDocumentMusic(const MusicSettings& now) {
    ++gDocument;
    Install(now);
}

int DocumentMusicSerial() { return gDocument; }

// Equal settings record nothing. The step stores gMusic after Install, which is the same as `now`.
void ChangeDocumentMusic(const QString& text, const MusicSettings& now) {
    if (now == gMusic) return;
    const MusicSettings before = gMusic;
    Install(now);
    RecordStep(text, std::make_unique<MusicStep>(before, gMusic));
}

void SetMusicListener(std::function<void(const MusicSettings& now, const MusicSettings& before)> listener) {
    gListener = std::move(listener);
}

void EndMusicChange() {
    if (gChangeEnd) gChangeEnd();
}

void SetMusicChangeEnd(std::function<void()> end) { gChangeEnd = std::move(end); }

// Adds the offset, so slot 0's pose sits at `offset` song seconds.
double SlotSongTime(int slot) {
    return TimeRange(Cha, Btflg, AnimeFramePlus, slot, slot).slotTime + gMusic.offset;
}

bool AddMarkerCommand() { return AddMarkerAtCommand(SlotSongTime(No)); }

// The name's number is the count of markers plus one, not the position in time. upper_bound places
// a marker after any already at the same time: with markers at 1 s and 3 s, one added at 3 s goes
// last, numbered 3.
bool AddMarkerAtCommand(double seconds) {
    if (!gMusic.HasSong() || !std::isfinite(seconds)) return false;
    MusicSettings s = gMusic;
    const SongMarker m{seconds, TrText("MusicDoc", "マーカー %1").arg(s.markers.size() + 1)};
    const auto at = std::upper_bound(s.markers.begin(), s.markers.end(), m.time,
                                     [](double t, const SongMarker& k) { return t < k.time; });
    s.markers.insert(at, m);
    ChangeDocumentMusic(TrText("MusicDoc", "マーカーを追加"), s);
    return true;
}

bool RenameMarkerCommand(int index) {
    if (index < 0 || size_t(index) >= gMusic.markers.size()) return false;
    QString name = gMusic.markers[size_t(index)].name;
    // A false return from AskText (the question declined) changes nothing.
    if (!CurrentPrompter()->AskText(TrText("MusicDoc", "マーカーの名前"), &name)) return false;
    name = name.trimmed();
    if (name.isEmpty() || name == gMusic.markers[size_t(index)].name) return false;
    MusicSettings s = gMusic;
    s.markers[size_t(index)].name = name;
    ChangeDocumentMusic(TrText("MusicDoc", "マーカーの名前"), s);
    return true;
}

bool RemoveMarkerCommand(int index) {
    if (index < 0 || size_t(index) >= gMusic.markers.size()) return false;
    MusicSettings s = gMusic;
    s.markers.erase(s.markers.begin() + index);
    ChangeDocumentMusic(TrText("MusicDoc", "マーカーを削除"), s);
    return true;
}

// Beats as the unit, counting from the beat nearest slot from's pose.
bool FitBeatsCommand(int from, int to, const std::vector<double>& beats) {
    MusicFit fit;
    fit.from = from;
    fit.to = to;
    fit.amounts = beats;
    return FitBeatsCommand(fit);
}

// The fit runs on a copy of the speeds, so a refusal from FitSlotsToBeats leaves Cha's speeds as
// they are.
bool FitBeatsCommand(const MusicFit& fit) {
    const int from = fit.from, to = fit.to;
    const QString caption = TrText("MusicDoc", "拍に合わせる");
    if (!gMusic.HasSong()) {
        Notice(TrText("MusicDoc", "曲がないため、拍に合わせられません。\n先に曲を選んでください。"), caption);
        return false;
    }
    if (!gMusic.hasGrid) {
        Notice(TrText("MusicDoc",
                      "曲のテンポがわからないため、拍に合わせられません。\n"
                      "テンポを入力するか、タップして決めてください。"),
               caption);
        return false;
    }
    BeatFitRequest request;
    request.bpm = gMusic.grid.bpm;
    request.firstBeat = gMusic.grid.firstBeat;
    request.offset = gMusic.offset;
    request.from = from;
    request.to = to;
    request.beats = fit.amounts;
    // Bars become beats here: 2 bars in 3/4 ask for 6 beats; unknown bars count as 4 beats from
    // grid beat 0.
    if (fit.unit == FitUnit::Bars) {
        const bool known = gMusic.beatsPerBar == 3 || gMusic.beatsPerBar == 4;
        request.beatsPerBar = known ? gMusic.beatsPerBar : 4;
        request.barBeat = known ? gMusic.barBeat : 0;
        for (double& b : request.beats) b *= request.beatsPerBar;
    }
    if (fit.start) {
        request.hasStart = true;
        request.start = *fit.start;
    }
    float speeds[kSlotCount];
    std::memcpy(speeds, Cha.Speed, sizeof speeds);
    std::string why;
    if (!FitSlotsToBeats(speeds, request, nullptr, &why)) {
        Notice(Utf8(why), caption);
        return false;
    }

    FitStep::Speeds before, after;
    std::memcpy(before.speed, Cha.Speed, sizeof before.speed);
    std::memcpy(after.speed, speeds, sizeof after.speed);
    MusicSettings music = gMusic;
    music.fitted = WithFittedRange(music.fitted, from, to);
    // A fit that changes neither the speeds nor the ranges succeeds without an undo step.
    if (std::memcmp(&before, &after, sizeof before) == 0 && music == gMusic) return true;
    auto step = std::make_unique<FitStep>(before, after, gMusic, music);
    // Redo applies the new ranges and speeds; the step is then recorded as already done.
    step->Redo();
    RecordStep(TrText("MusicDoc", "拍に合わせる %1～%2").arg(from).arg(to), std::move(step));
    return true;
}

// changed stays kSlotCount when no segment's steps differ. Example: range (2,8) with the first
// change at slot 5 becomes (2,4); a change at 3 or earlier leaves last ≤ 2 and drops the range.
std::vector<std::pair<int, int>> FittedRangesKept(const std::vector<std::pair<int, int>>& ranges,
                                                  const float before[kSlotCount],
                                                  const float after[kSlotCount]) {
    int changed = kSlotCount;  // the first segment after slot 0's pose whose steps changed
    for (int n = 1; n < kSlotCount && changed == kSlotCount; ++n)
        if (SegmentSteps(before[n]) != SegmentSteps(after[n])) changed = n;
    std::vector<std::pair<int, int>> kept;
    for (const auto& [from, to] : ranges) {
        const int last = std::min(to, changed - 1);
        if (last > from) kept.emplace_back(from, last);
    }
    return kept;
}

// Cha already holds the new speeds; only the ranges are installed, and the step keeps both so that
// undo can restore the old speeds.
void RecordSpeedsLeavingTheBeat(const QString& text, const float before[kSlotCount]) {
    FitStep::Speeds was, now;
    std::memcpy(was.speed, before, sizeof was.speed);
    std::memcpy(now.speed, Cha.Speed, sizeof now.speed);
    MusicSettings music = gMusic;
    music.fitted = FittedRangesKept(gMusic.fitted, was.speed, now.speed);
    if (std::memcmp(&was, &now, sizeof was) == 0 && music == gMusic) return;
    const MusicSettings musicBefore = gMusic;
    // The speeds are in place already; the ranges follow them.
    Install(music);
    RecordStep(text, std::make_unique<FitStep>(was, now, musicBefore, gMusic));
}

// ---- bars and sections

namespace {

// Bars not yet known count as 4 beats starting at grid beat 0.
int BeatsPerBarOf(const MusicSettings& s) {
    return s.beatsPerBar == 3 || s.beatsPerBar == 4 ? s.beatsPerBar : 4;
}
int BarBeatOf(const MusicSettings& s) { return s.beatsPerBar == 3 || s.beatsPerBar == 4 ? s.barBeat : 0; }

// Two edges closer than this are one.
constexpr double kSameEdge = 1e-6;

}  // namespace

double BarLineTime(const MusicSettings& s, double k) {
    if (!s.hasGrid || !(s.grid.bpm > 0)) return std::nan("");
    return s.grid.BeatTime(BarBeatOf(s) + k * BeatsPerBarOf(s));
}

// With bars of 2 s and bar 0 at 0.5 s, 4.8 s gives round(2.15) = 2.
double NearestBarLine(const MusicSettings& s, double seconds) {
    if (!s.hasGrid || !(s.grid.bpm > 0)) return std::nan("");
    const double bar = BeatsPerBarOf(s) * s.grid.Period();
    return std::round((seconds - BarLineTime(s, 0)) / bar);
}

// A first start at 0 stays at 0 and the last end is never moved. snap keeps the time as it is when
// no bar line can be found, and clamps to 0 when the nearest bar line falls before the song start.
void KeepSectionsOnBars(MusicSettings* s) {
    std::vector<MusicSection>& v = s->sections;
    if (v.empty() || !s->hasGrid) return;
    auto snap = [&](double t) {
        const double k = NearestBarLine(*s, t);
        const double at = std::isfinite(k) ? BarLineTime(*s, k) : t;
        return std::isfinite(at) ? std::max(0.0, at) : t;
    };
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0 || v[i].start != 0.0) v[i].start = snap(v[i].start);
        if (i + 1 < v.size()) v[i].end = snap(v[i].end);
    }
    // Snapping keeps the order; sections that shrank to nothing go.
    std::erase_if(v, [](const MusicSection& x) { return !(x.start < x.end); });
}

// The nearest beat's index, wrapped round the bar, becomes barBeat; unknown bars become 4 beats.
// Returns false when the bars and sections come out as they were.
bool SetBarStartCommand(double seconds) {
    if (!gMusic.HasSong() || !gMusic.hasGrid || !std::isfinite(seconds)) return false;
    const double beat = gMusic.grid.NearestBeatIndex(seconds);
    if (!std::isfinite(beat) || std::fabs(beat) > 1e9) return false;
    MusicSettings s = gMusic;
    s.beatsPerBar = BeatsPerBarOf(gMusic);
    s.barBeat = int(((int64_t(beat) % s.beatsPerBar) + s.beatsPerBar) % s.beatsPerBar);
    KeepSectionsOnBars(&s);
    if (s == gMusic) return false;
    ChangeDocumentMusic(TrText("MusicDoc", "この拍を1拍目にする"), s);
    return true;
}

bool SetBeatsPerBarCommand(int beats) {
    if (!gMusic.HasSong() || (beats != 3 && beats != 4) || gMusic.beatsPerBar == beats) return false;
    MusicSettings s = gMusic;
    // The bar beat wraps into the new bar: barBeat 3 in 4/4 becomes 0 in 3/4.
    s.barBeat = BarBeatOf(gMusic) % beats;
    s.beatsPerBar = beats;
    KeepSectionsOnBars(&s);
    ChangeDocumentMusic(TrText("MusicDoc", "拍子"), s);
    return true;
}

// Works on a copy of the sections. A shared edge may move up to, but not onto, the neighbour's far
// edge (open bound). An unshared one may reach the neighbour's near edge (closed bound). There is
// no upper bound after the last section, and 0 is the floor before the first.
bool MoveSectionEdgeCommand(int index, bool end, double seconds) {
    std::vector<MusicSection> v = gMusic.sections;
    if (index < 0 || size_t(index) >= v.size() || !std::isfinite(seconds)) return false;
    const auto i = size_t(index);
    // The neighbour on the moved side, whether it shares the edge, and the
    // open or closed bounds the edge stays within.
    const bool hasNext = end ? i + 1 < v.size() : i > 0;
    MusicSection* other = hasNext ? &v[end ? i + 1 : i - 1] : nullptr;
    const double edge = end ? v[i].end : v[i].start;
    const bool shared = other && std::fabs((end ? other->start : other->end) - edge) < kSameEdge;
    double lo, hi;
    bool loOpen, hiOpen;
    if (end) {
        lo = v[i].start, loOpen = true;
        hi = !other ? HUGE_VAL : shared ? other->end : other->start, hiOpen = shared;
    } else {
        lo = !other ? 0.0 : shared ? other->start : other->end, loOpen = shared;
        hi = v[i].end, hiOpen = true;
    }
    // An open bound needs more than kSameEdge of clearance; a closed bound allows kSameEdge of
    // slack.
    auto inside = [&](double t) {
        return (loOpen ? t > lo + kSameEdge : t >= lo - kSameEdge) &&
               (hiOpen ? t < hi - kSameEdge : t <= hi + kSameEdge);
    };
    double t = seconds;
    if (gMusic.hasGrid) {
        // The nearest bar line within the bounds.
        const double bar = BeatsPerBarOf(gMusic) * gMusic.grid.Period(), phase = BarLineTime(gMusic, 0);
        double k = NearestBarLine(gMusic, seconds);
        // The first and last bar indices between the bounds; kHi is infinite when hi is HUGE_VAL.
        // A bar line lying exactly on an open bound is stepped past next.
        double kLo = std::ceil((lo - phase) / bar), kHi = std::floor((hi - phase) / bar);
        if (!std::isfinite(k) || std::fabs(k) > 1e9) return false;
        if (!inside(BarLineTime(gMusic, kLo))) ++kLo;
        if (std::isfinite(kHi) && !inside(BarLineTime(gMusic, kHi))) --kHi;
        // When no bar line fits between the bounds, kLo exceeds kHi, k ends at kHi, and inside()
        // then refuses it.
        k = std::max(k, kLo);
        if (std::isfinite(kHi)) k = std::min(k, kHi);
        t = BarLineTime(gMusic, k);
    }
    // Also refuses a move that would leave the edge where it is.
    if (!inside(t) || std::fabs(t - edge) < kSameEdge) return false;
    (end ? v[i].end : v[i].start) = t;
    // The sharing neighbour's edge moves too, so the two stay touching.
    if (shared) (end ? other->start : other->end) = t;
    MusicSettings s = gMusic;
    s.sections = std::move(v);
    ChangeDocumentMusic(TrText("MusicDoc", "セクションの境目"), s);
    return true;
}

// Labels are compared with one-letter strings, so "A2" does not take the letter A.
QString FreeSectionLetter(const std::vector<MusicSection>& sections) {
    for (char c = 'A'; c <= 'Z'; ++c) {
        const std::string letter(1, c);
        if (std::none_of(sections.begin(), sections.end(),
                         [&](const MusicSection& x) { return x.label == letter; }))
            return QString(QLatin1Char(c));
    }
    return QStringLiteral("A");
}

bool SplitSectionCommand(double seconds) {
    // No more than the companion keeps.
    if (gMusic.sections.size() >= kCompanionMaxSections) return false;
    // Without a tempo the bar line is NaN and nothing is split.
    const double k = NearestBarLine(gMusic, seconds);
    if (!std::isfinite(k) || std::fabs(k) > 1e9) return false;
    const double t = BarLineTime(gMusic, k);
    std::vector<MusicSection> v = gMusic.sections;
    // Only a section holding the bar line strictly inside it is split, so a bar line on an edge
    // splits nothing.
    const auto it = std::find_if(v.begin(), v.end(), [&](const MusicSection& x) {
        return t > x.start + kSameEdge && t < x.end - kSameEdge;
    });
    if (it == v.end()) return false;
    // The second part copies the first, apart from its start and label.
    MusicSection second = *it;
    second.start = t;
    second.label = FreeSectionLetter(v).toStdString();
    it->end = t;
    v.insert(it + 1, second);
    MusicSettings s = gMusic;
    s.sections = std::move(v);
    ChangeDocumentMusic(TrText("MusicDoc", "セクションを分ける"), s);
    return true;
}

bool JoinSectionCommand(int index) {
    if (index < 0 || size_t(index) + 1 >= gMusic.sections.size()) return false;
    MusicSettings s = gMusic;
    // The first keeps its label and extends to the next one's end, taking in any gap between them.
    s.sections[size_t(index)].end = s.sections[size_t(index) + 1].end;
    s.sections.erase(s.sections.begin() + index + 1);
    ChangeDocumentMusic(TrText("MusicDoc", "セクションをつなぐ"), s);
    return true;
}

bool RelabelSectionCommand(int index, const QString& label) {
    if (index < 0 || size_t(index) >= gMusic.sections.size()) return false;
    const QString now = QString::fromStdString(gMusic.sections[size_t(index)].label);
    QString text = label;
    // A blank label opens a question, filled in with the current label.
    if (text.trimmed().isEmpty()) {
        text = now;
        if (!CurrentPrompter()->AskText(TrText("MusicDoc", "セクションの名前"), &text)) return false;
    }
    text = text.trimmed();
    // As long as the companion keeps, cut between characters.
    while (size_t(text.toUtf8().size()) > kCompanionMaxLabel) text.chop(text.back().isLowSurrogate() ? 2 : 1);
    if (text.isEmpty() || text == now) return false;
    MusicSettings s = gMusic;
    s.sections[size_t(index)].label = text.toStdString();
    ChangeDocumentMusic(TrText("MusicDoc", "セクションの名前"), s);
    return true;
}
