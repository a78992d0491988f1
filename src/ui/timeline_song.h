// The song under the timeline's cells: its waveform in a band below the key
// marks and its beats as lines across the cells, on the cells' own time axis.
//
// Slot k's pose is reached at the end of cell k, so slot 0's pose, at the end
// of cell 0, is time 0 of the axis and a step position p is axis time
// (p - edge[1]) × 17 ms. The song sounds `offset` seconds ahead of the axis:
// song time = axis time + offset. Time is to scale only as far as cells are
// as wide as their segments play: from the first cell that was capped
// (a segment that never ends or plays longer than the widest cell) on, there
// is no song time, and neither waveform nor beats are drawn there.
//
// The timeline knows nothing of how songs are decoded or analysed: the editor
// hands it a source of min/max columns and the beat grid as plain numbers.
#pragma once

#include <QImage>
#include <QHash>
#include <QRect>
#include <QStaticText>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QFontMetrics;
class QPainter;
class QPalette;

// One column of the waveform: the lowest and highest sample of the mono mix.
struct TimelinePeak {
    int16_t min = 0, max = 0;
};

// Fills `out` with `columns` peaks of equal share between song frames `from`
// and `to` (fractions allowed; frames outside the song give {0, 0}).
using TimelinePeaksSource =
    std::function<void(double from, double to, int columns, std::vector<TimelinePeak>* out)>;

// A stretch of the song ("A", "B", ...: the same letter for the same music).
struct TimelineSection {
    double start = 0, end = 0;  // song seconds
    QString label;
    bool operator==(const TimelineSection&) const = default;
};

// A named moment of the song.
struct TimelineMarker {
    double time = 0;  // song seconds
    QString name;
    bool operator==(const TimelineMarker&) const = default;
};

// The song as the editor hands it over every frame. Comparing it is cheap:
// `serial` stands for the samples (the source is never compared), the rest
// are numbers.
struct TimelineSong {
    uint64_t serial = 0;  // 0: no song; another number whenever the song changes
    TimelinePeaksSource peaks;
    int sampleRate = 0;  // frames per second
    int64_t frames = 0;  // the song's length
    double offset = 0;   // song time at slot 0's pose, in seconds (may be negative)
    bool showBeats = false;
    double bpm = 0;        // the beat grid; no beats unless 20 to 400
    double firstBeat = 0;  // seconds of song: beat 0 of the grid
    // The bars: beat barBeat and every beatsPerBar-th beat from it start one
    // (3 or 4 beats a bar). 0 while the bars are not known: every fourth beat
    // from beat 0 starts one then, and bars are neither numbered nor counted.
    int beatsPerBar = 0;
    int barBeat = 0;
    std::vector<TimelineSection> sections;  // in time order
    std::vector<TimelineMarker> markers;    // in time order
    QString notice;                         // said over the band's left end (an unsure tempo); empty: nothing

    int BeatsPerBar() const { return beatsPerBar == 3 ? 3 : 4; }
    bool Shown() const { return serial != 0 && sampleRate > 0 && frames > 0 && bool(peaks); }
    double Seconds() const { return sampleRate > 0 ? double(frames) / sampleRate : 0.0; }
    bool SameAs(const TimelineSong& o) const;
};

// The cells' axis as the song sees it (TimelineSongAxisOf in timeline.h makes
// one): a step s lies at x = left + s * pxPerStep - scroll.
struct TimelineSongAxis {
    double left = 0, scroll = 0, pxPerStep = 1;
    double secondsPerStep = 0.017;
    int32_t zero = 0;                      // the step of axis time 0: the end of cell 0
    int32_t scaledFrom = 0, scaledTo = 0;  // the steps where time is to scale
};

// Height of the waveform's band, in pixels.
constexpr int kTimelineSongBand = 36;
// Beats closer together than this many pixels are left out; bars too, when
// they are.
constexpr int kTimelineMinBeatGap = 4;

// Song seconds at widget column x (a continuous position: the pixel column c
// covers [c - 0.5, c + 0.5)), and back.
double TimelineSongSecondsAt(const TimelineSongAxis& axis, double offset, double x);
double TimelineSongX(const TimelineSongAxis& axis, double offset, double seconds);

// The pixel columns [*from, *to) within [from, to) where the song is drawn:
// inside the song and where time is to scale. False when none.
bool TimelineSongColumns(const TimelineSongAxis& axis, const TimelineSong& song, int* from, int* to);

struct TimelineBeat {
    int x;         // pixel column
    bool bar;      // it starts a bar
    int count;     // its place in the eight-count: 1..8 over two bars of 4, 1..6 over two of 3
    int64_t bar1;  // the number of the bar it lies in: bar 1 starts at the grid's first bar beat
};
// The beats over the pixel columns [from, to) where the song is drawn, left
// to right; none when beats are hidden or the grid is not a tempo. Beats
// closer than kTimelineMinBeatGap pixels show bars only, or nothing.
void TimelineSongBeats(const TimelineSongAxis& axis, const TimelineSong& song, int from, int to,
                       std::vector<TimelineBeat>* out);

// What the keys of moving by the music jump to.
enum class TimelineJump { Beat, Bar, Section, Marker };
// The song time of the next (dir > 0) or previous (dir < 0) beat, bar start,
// section start or marker strictly after or before `seconds` (a thousandth of
// a second counts as on it); NaN when there is none (no grid, none left, or
// outside the song for beats and bars).
double TimelineSongJump(const TimelineSong& song, double seconds, TimelineJump kind, int dir);
// The beat of the grid nearest `seconds` inside the song (Shift while dragging
// the time cursor); `seconds` itself when there is no grid or no beat in the song.
double TimelineSongNearestBeat(const TimelineSong& song, double seconds);

// Buffers a timeline keeps between paints so that painting allocates nothing.
struct TimelineSongScratch {
    std::vector<TimelinePeak> peaks;
    QHash<int64_t, QStaticText> numbers;  // bar numbers and counts laid out once
    std::vector<TimelineBeat> beats;
    std::vector<QRect> rects;
    QImage wave;
};

// The band `band` where it meets `clip`: its background and the waveform.
void PaintSongBand(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, const QRect& band,
                   const QRect& clip, const QPalette& pal, TimelineSongScratch* scratch);
// The song's notice over the band's left end, on a backing of its own so that
// beats and waveform do not cross it.
void PaintSongNotice(QPainter& p, const TimelineSong& song, const QRect& band, const QPalette& pal);
// Over the band where it meets `clip`: each bar's number at the top, right of
// its first beat, and the eight-count's numbers at the bottom, where there is
// room for them.
void PaintSongCounts(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, const QRect& band,
                     const QRect& clip, const QPalette& pal, TimelineSongScratch* scratch);
// The sections over the band where it meets `clip`: a tint of their letter's
// colour (the same letter, the same colour) and the letter at their start.
void PaintSongSections(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, const QRect& band,
                       const QRect& clip, const QPalette& pal);
// The colour of a section's letter.
QColor TimelineSectionColor(const QString& label);
// The markers as flags on the ruler (rows top..bottom), each with its name.
// `selected` (an index, or -1) is outlined.
void PaintSongMarkers(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, int top,
                      int bottom, const QRect& clip, const QPalette& pal, int selected = -1);
// The marker whose flag covers (x, y) of a ruler from top to bottom, or -1.
int TimelineSongMarkerAt(const TimelineSongAxis& axis, const TimelineSong& song, const QFontMetrics& fm,
                         int top, int x);
// Beat lines over pixel columns [from, to) between rows top and bottom (inclusive).
void PaintSongBeats(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, int from, int to,
                    int top, int bottom, const QPalette& pal, TimelineSongScratch* scratch);
