// The open choreography's song settings: which song plays with the dance,
// from where, how loud, its beat grid and bars, its sections and markers, and
// the ranges fitted to it. They are part of the document (undo steps, the
// title's mark, saved beside the .mod in its companion file) but not of the
// .mod itself. The decoded song is the editor's (app), which listens for
// changes here and loads what the settings name.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "model/motion.h"
#include "music/beat_grid.h"
#include "music/beats.h"
#include "music/structure.h"
#include "ui/history.h"

// A named moment of the song (a lyric line, a cue).
struct SongMarker {
    double time = 0;  // song seconds
    QString name;
    bool operator==(const SongMarker&) const = default;
};

struct MusicSettings {
    QString path;         // the song file, absolute; empty: no song
    double offset = 0.0;  // song time at slot 0's pose, seconds; may be negative
    double volume = 1.0;  // 0..1
    bool muted = false;
    bool hasGrid = false;  // a tempo is known (detected or typed)
    BeatGrid grid;
    // Slot ranges [from, to] whose speeds were fitted to the beat: played at
    // the slots' own speeds wherever they are started.
    std::vector<std::pair<int, int>> fitted;
    // The bars on the grid: beat barBeat (0..beatsPerBar-1) and every
    // beatsPerBar-th beat from it starts one.
    int beatsPerBar = 0;  // 3 or 4; 0 while the bars are not known
    int barBeat = 0;
    std::optional<double> confidence;    // 0..1: how sure the analysis was of the tempo
    std::vector<MusicSection> sections;  // in time order, apart
    std::vector<SongMarker> markers;     // in time order

    bool HasSong() const { return !path.isEmpty(); }
    bool operator==(const MusicSettings& o) const {
        return path == o.path && offset == o.offset && volume == o.volume && muted == o.muted &&
               hasGrid == o.hasGrid && grid.bpm == o.grid.bpm && grid.firstBeat == o.grid.firstBeat &&
               fitted == o.fitted && beatsPerBar == o.beatsPerBar && barBeat == o.barBeat &&
               confidence == o.confidence && sections == o.sections && markers == o.markers;
    }
};

// The analysis' grid, bars, sections and confidence put into `s`: barBeat is
// the grid beat of the first downbeat, counted round the bar.
void TakeAnalysis(const BeatAnalysis& analysis, MusicSettings* s);
// After the grid changed from `before` to s->grid (another tempo, ×2, ÷2):
// the bar beat becomes the new grid's beat nearest the moment the first bar
// started, so that the bars stay where the music has them.
void KeepBarsOnNewGrid(const BeatGrid& before, MusicSettings* s);
// The chosen tempo's share of the likelihood of its multiples (×½ … ×2): under
// a half, another level was about as likely, and the user hears so.
constexpr double kUnsureTempo = 0.5;
bool TempoUnsure(const MusicSettings& s);

// The document's settings (none for a new character).
const MusicSettings& DocumentMusic();
// Replaces them without an undo step (an undo or redo puts them back, a
// detected tempo comes in); the listener hears of it.
void SetDocumentMusic(const MusicSettings& now);
// Replaces them with another document's (a file opened, a new character), as
// SetDocumentMusic does; what was under way for the document before (a song
// loading for it) is not this one's.
void SetNewDocumentMusic(const MusicSettings& now);
// Counts the documents: changes with every SetNewDocumentMusic.
int DocumentMusicSerial();
// A change by the user: one undo step named `text`, the title marked.
void ChangeDocumentMusic(const QString& text, const MusicSettings& now);
// Told after every replacement or change, with what was there before.
void SetMusicListener(std::function<void(const MusicSettings& now, const MusicSettings& before)> listener);
// Before the document is closed or replaced, ahead of the question about
// unsaved changes: a change of the settings still going on (a run of taps)
// ends, recorded as its undo step, so that the question counts it. `end` is
// what does it (empty: nothing goes on).
void EndMusicChange();
void SetMusicChangeEnd(std::function<void()> end);

// What one segment of a fit spans: beats, bars of the song's own (4 beats
// from beat 0 while they are not known), or counts (a count is one beat).
enum class FitUnit { Beats, Bars, Counts };
struct MusicFit {
    int from = 0, to = 0;
    std::vector<double> amounts;  // in `unit`: one number for all segments, or one per segment
    FitUnit unit = FitUnit::Beats;
    // Song seconds whose nearest beat the counting starts from (a section's
    // start, a marker) instead of the beat nearest slot from's pose.
    std::optional<double> start;
    bool operator==(const MusicFit&) const = default;
};
// Fits the speeds of slots from+1..to to the document's beat grid and offset
// (playback/beat_fit.h): one undo step for the speeds and the fitted range.
// By bars, slot from+1 lands on a bar start. A refusal is told with its
// reason and changes nothing; false then.
bool FitBeatsCommand(const MusicFit& fit);
// The same, `beats` per segment from slot from's beat.
bool FitBeatsCommand(int from, int to, const std::vector<double>& beats);

// Song seconds of slot `slot`'s pose, where the timeline draws it: the
// segments' time up to it (a segment that never ends counts 0) plus the offset.
double SlotSongTime(int slot);
// Markers, each one undo step; false when nothing changed. Adds one at the
// current slot's pose named "マーカー N" (N one past the markers there are;
// none without a song).
bool AddMarkerCommand();
// The same at `seconds` of the song (the time cursor's).
bool AddMarkerAtCommand(double seconds);
// Asks for marker `index`'s new name; an empty or unchanged answer changes nothing.
bool RenameMarkerCommand(int index);
bool RemoveMarkerCommand(int index);

// Bars, each one undo step; false when nothing changed (no song, no tempo).
// The beat nearest song time `seconds` starts a bar from now on: the bars
// number anew from it (4 beats a bar while they were not known).
bool SetBarStartCommand(double seconds);
// 3 or 4 beats a bar; the bar start at the grid's bar beat stays one.
bool SetBeatsPerBarCommand(int beats);
// The song seconds of bar line `k` (bar 0 starts at the grid's first bar
// beat) and the whole k of the bar line nearest `seconds`; NaN without a tempo.
double BarLineTime(const MusicSettings& s, double k);
double NearestBarLine(const MusicSettings& s, double seconds);
// The sections' edges on the nearest bar lines, but the first start at 0 and
// the last end; sections left empty go. After the bars changed.
void KeepSectionsOnBars(MusicSettings* s);

// Sections, each one undo step; false when nothing changed. They stay in
// time order, apart, their inner edges on bar lines.
// Moves section `index`'s start (or its end) to the bar line nearest
// `seconds`, the neighbour that shares that edge with it: never up to the
// section's other edge or the shared neighbour's, never before 0, never over
// a neighbour that does not share it.
bool MoveSectionEdgeCommand(int index, bool end, double seconds);
// Splits the section around the bar line nearest `seconds` there; the second
// part takes the first letter no section has. Never more sections than the
// companion keeps (kCompanionMaxSections).
bool SplitSectionCommand(double seconds);
// Joins section `index` with the next: the first one's label stays.
bool JoinSectionCommand(int index);
// Gives section `index` the label `label` (trimmed, at most
// kCompanionMaxLabel bytes of UTF-8); an empty one asks for it.
bool RelabelSectionCommand(int index, const QString& label);
// The first of "A".."Z" that no section has ("A" again when all have).
QString FreeSectionLetter(const std::vector<MusicSection>& sections);

// `ranges` (sorted, apart) with [from, to] added: ranges that share a slot
// with it become one.
std::vector<std::pair<int, int>> WithFittedRange(std::vector<std::pair<int, int>> ranges, int from, int to);

// The fitted ranges that stay on the beat when the speeds go from `before`
// to `after`. A range [from, to] is reached on its beats as long as the
// segments arriving at slots 1..to keep their steps: it is cut before the
// first segment whose steps changed, and goes when that lies at or before
// `from` (its slots all move off their beats).
std::vector<std::pair<int, int>> FittedRangesKept(const std::vector<std::pair<int, int>>& ranges,
                                                  const float before[kSlotCount],
                                                  const float after[kSlotCount]);
// Speeds the user has just changed from `before` to Cha's, with the fitted
// ranges they leave on the beat (FittedRangesKept): one undo step named `text`.
void RecordSpeedsLeavingTheBeat(const QString& text, const float before[kSlotCount]);
