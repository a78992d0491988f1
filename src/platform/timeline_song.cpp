// The song under the timeline's cells (see timeline_song.h).
#include "timeline_song.h"

#include <QPainter>
#include <QPalette>
#include <QRect>
#include <algorithm>
#include <bit>
#include <cmath>

#include "timeline.h"

namespace {

constexpr double kStepSeconds = kTimelineStepMs / 1000.0;
// Pixel positions are held within this, far beyond any widget, so that a
// song hours away from the cells still makes an int.
constexpr double kFar = 1e9;

// Beats read on light and dark palettes alike.
const QColor kBeatColor(0x20, 0x78, 0xE0);

QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The pixel column holding continuous position x, rounded as the cells' edges are.
int Column(double x) { return int(std::clamp(std::floor(x + 0.5), -kFar, kFar)); }

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

}  // namespace

bool TimelineSong::SameAs(const TimelineSong& o) const {
    return serial == o.serial && sampleRate == o.sampleRate && frames == o.frames &&
           SameBits(offset, o.offset) && showBeats == o.showBeats && SameBits(bpm, o.bpm) &&
           SameBits(firstBeat, o.firstBeat);
}

double TimelineSongSecondsAt(const TimelineAxis& axis, double offset, double x) {
    const double step = (x - axis.left + axis.scroll) / axis.pxPerStep;
    return (step - axis.edge[1]) * kStepSeconds + offset;
}

double TimelineSongX(const TimelineAxis& axis, double offset, double seconds) {
    const double step = (seconds - offset) / kStepSeconds + axis.edge[1];
    return axis.left + step * axis.pxPerStep - axis.scroll;
}

bool TimelineSongColumns(const TimelineAxis& axis, const TimelineSong& song, int* from, int* to) {
    if (!song.Shown() || !std::isfinite(song.offset)) return false;
    // Where time is to scale, rounded as the cells are...
    const int scaledFrom = Column(axis.left + axis.scaledFrom * axis.pxPerStep - axis.scroll);
    const int scaledTo = Column(axis.left + axis.scaledTo * axis.pxPerStep - axis.scroll);
    // ... and where the song sounds, rounded the same way.
    const int songFrom = Column(TimelineSongX(axis, song.offset, 0.0));
    const int songTo = Column(TimelineSongX(axis, song.offset, song.Seconds()));
    *from = std::max({*from, scaledFrom, songFrom});
    *to = std::min({*to, scaledTo, songTo});
    return *from < *to;
}

void TimelineSongBeats(const TimelineAxis& axis, const TimelineSong& song, int from, int to,
                       std::vector<TimelineBeat>* out) {
    out->clear();
    if (!song.showBeats || !(song.bpm >= 20.0 && song.bpm <= 400.0) || !std::isfinite(song.firstBeat)) return;
    if (!TimelineSongColumns(axis, song, &from, &to)) return;
    const double period = 60.0 / song.bpm;
    const double pxPerBeat = period / kStepSeconds * axis.pxPerStep;
    const int every = pxPerBeat >= kTimelineMinBeatGap ? 1 : 4 * pxPerBeat >= kTimelineMinBeatGap ? 4 : 0;
    if (every == 0) return;
    // Beats inside the song, over the columns [from, to).
    const double t0 = std::max(0.0, TimelineSongSecondsAt(axis, song.offset, from - 0.5));
    const double t1 = std::min(song.Seconds(), TimelineSongSecondsAt(axis, song.offset, to - 0.5));
    if (!(t0 <= t1)) return;
    auto first = int64_t(std::ceil((t0 - song.firstBeat) / period));
    const auto last = int64_t(std::floor((t1 - song.firstBeat) / period));
    if (every == 4) first += ((4 - first % 4) % 4);  // bars only
    for (int64_t k = first; k <= last; k += every) {
        const int x = Column(TimelineSongX(axis, song.offset, song.firstBeat + double(k) * period));
        if (x < from || x >= to) continue;
        out->push_back({x, k % 4 == 0});
    }
}

void PaintSongBand(QPainter& p, const TimelineAxis& axis, const TimelineSong& song, const QRect& band,
                   const QRect& clip, const QPalette& pal, TimelineSongScratch* scratch) {
    const QRect r = band & clip;
    if (r.isEmpty()) return;
    const QColor base = pal.color(QPalette::Base), text = pal.color(QPalette::Text);
    p.fillRect(r, Mix(base, text, 0.05));
    p.setPen(pal.color(QPalette::Mid));
    if (r.top() == band.top()) p.drawLine(r.left(), band.top(), r.right(), band.top());

    int from = r.left(), to = r.right() + 1;
    if (!TimelineSongColumns(axis, song, &from, &to)) return;
    // One column of peaks a pixel: column c covers [c - 0.5, c + 0.5) of the
    // axis, so a partial repaint asks for the very frames a whole one did.
    const int n = to - from;
    auto frameAt = [&](double x) { return TimelineSongSecondsAt(axis, song.offset, x) * song.sampleRate; };
    std::vector<TimelinePeak>& peaks = scratch->peaks;
    peaks.clear();
    song.peaks(frameAt(from - 0.5), frameAt(to - 0.5), n, &peaks);
    if (int(peaks.size()) != n) return;

    const int top = band.top() + 3, bottom = band.bottom() - 2;
    const int mid = (top + bottom) / 2, half = (bottom - top) / 2;
    auto y = [&](int v) { return mid - int(std::lround(v * half / 32768.0)); };
    std::vector<QLine>& lines = scratch->lines;
    lines.resize(size_t(n));
    for (int c = 0; c < n; ++c)
        lines[size_t(c)] = QLine(from + c, y(peaks[size_t(c)].max), from + c, y(peaks[size_t(c)].min));
    p.setPen(Mix(base, text, 0.55));
    p.drawLines(lines.data(), n);
}

void PaintSongBeats(QPainter& p, const TimelineAxis& axis, const TimelineSong& song, int from, int to,
                    int top, int bottom, const QPalette& pal, TimelineSongScratch* scratch) {
    TimelineSongBeats(axis, song, from, to, &scratch->beats);
    if (scratch->beats.empty()) return;
    const QColor base = pal.color(QPalette::Base);
    std::vector<QLine>& lines = scratch->lines;
    // Beats first, bars over them.
    for (const bool bars : {false, true}) {
        lines.clear();
        for (const TimelineBeat& b : scratch->beats)
            if (b.bar == bars) lines.emplace_back(b.x, top, b.x, bottom);
        if (lines.empty()) continue;
        p.setPen(bars ? Mix(base, kBeatColor, 0.9) : Mix(base, kBeatColor, 0.35));
        p.drawLines(lines.data(), int(lines.size()));
    }
}
