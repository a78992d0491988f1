// The song under the timeline's cells (see timeline_song.h).
#include "timeline_song.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRect>
#include <algorithm>
#include <bit>
#include <cmath>

namespace {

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
           SameBits(firstBeat, o.firstBeat) && BeatsPerBar() == o.BeatsPerBar() && barBeat == o.barBeat &&
           notice == o.notice && sections == o.sections && markers == o.markers;
}

double TimelineSongSecondsAt(const TimelineSongAxis& axis, double offset, double x) {
    const double step = (x - axis.left + axis.scroll) / axis.pxPerStep;
    return (step - axis.zero) * axis.secondsPerStep + offset;
}

double TimelineSongX(const TimelineSongAxis& axis, double offset, double seconds) {
    const double step = (seconds - offset) / axis.secondsPerStep + axis.zero;
    return axis.left + step * axis.pxPerStep - axis.scroll;
}

bool TimelineSongColumns(const TimelineSongAxis& axis, const TimelineSong& song, int* from, int* to) {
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

void TimelineSongBeats(const TimelineSongAxis& axis, const TimelineSong& song, int from, int to,
                       std::vector<TimelineBeat>* out) {
    out->clear();
    if (!song.showBeats || !(song.bpm >= 20.0 && song.bpm <= 400.0) || !std::isfinite(song.firstBeat)) return;
    if (!TimelineSongColumns(axis, song, &from, &to)) return;
    const double period = 60.0 / song.bpm;
    const double pxPerBeat = period / axis.secondsPerStep * axis.pxPerStep;
    const int n = song.BeatsPerBar();
    const int every = pxPerBeat >= kTimelineMinBeatGap ? 1 : n * pxPerBeat >= kTimelineMinBeatGap ? n : 0;
    if (every == 0) return;
    // Beats inside the song, over the columns [from, to).
    const double t0 = std::max(0.0, TimelineSongSecondsAt(axis, song.offset, from - 0.5));
    const double t1 = std::min(song.Seconds(), TimelineSongSecondsAt(axis, song.offset, to - 0.5));
    if (!(t0 <= t1)) return;
    auto first = int64_t(std::ceil((t0 - song.firstBeat) / period));
    const auto last = int64_t(std::floor((t1 - song.firstBeat) / period));
    // Beat k's place from the first bar beat; the song's bars beyond an int64 are not drawn.
    const int64_t bar = song.barBeat;
    auto mod = [](int64_t a, int64_t m) { return ((a % m) + m) % m; };
    if (every == n) first += mod(bar - first, n);  // bars only
    for (int64_t k = first; k <= last; k += every) {
        const int x = Column(TimelineSongX(axis, song.offset, song.firstBeat + double(k) * period));
        if (x < from || x >= to) continue;
        const int64_t i = k - bar;
        out->push_back({x, mod(i, n) == 0, int(mod(i, 2 * n)) + 1, (i - mod(i, n)) / n + 1});
    }
}

void PaintSongBand(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, const QRect& band,
                   const QRect& clip, const QPalette& pal, TimelineSongScratch* scratch) {
    const QRect r = band & clip;
    if (r.isEmpty()) return;
    const QColor base = pal.color(QPalette::Base), text = pal.color(QPalette::Text);
    p.fillRect(r, Mix(base, text, 0.05));  // the waveform's background too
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

    // The waveform is set into an image of its own, row by row, and copied in
    // one call: Qt takes several times as long to fill a rectangle a column.
    const int top = band.top() + 3, h = band.height() - 5;
    if (h <= 0) return;
    QImage& img = scratch->wave;
    if (img.width() < n || img.height() != h) {
        img = QImage(std::max(n, img.width()), h, QImage::Format_RGB32);
        if (img.isNull()) return;  // out of memory: no waveform
    }
    const int mid = (h - 1) / 2;
    for (TimelinePeak& k : peaks) {  // now the rows of each column's top and bottom
        const int hi = mid - int(std::lround(k.max * mid / 32768.0)),
                  lo = mid - int(std::lround(k.min * mid / 32768.0));
        k.max = int16_t(std::clamp(hi, 0, h - 1));
        k.min = int16_t(std::clamp(std::max(lo, hi), 0, h - 1));
    }
    const QRgb bg = Mix(base, text, 0.05).rgb(), fg = Mix(base, text, 0.55).rgb();
    uchar* bits = img.bits();
    for (int row = 0; row < h; ++row) {
        auto* line = reinterpret_cast<QRgb*>(bits + qsizetype(row) * img.bytesPerLine());
        for (int c = 0; c < n; ++c)
            line[c] = row >= peaks[size_t(c)].max && row <= peaks[size_t(c)].min ? fg : bg;
    }
    p.drawImage(QPoint(from, top), img, QRect(0, 0, n, h));
}

void PaintSongNotice(QPainter& p, const TimelineSong& song, const QRect& band, const QPalette& pal) {
    if (song.notice.isEmpty() || band.isEmpty()) return;
    const QFontMetrics fm = p.fontMetrics();
    const QRect text(band.left() + 6, band.top() + (band.height() - fm.height()) / 2,
                     std::min(fm.horizontalAdvance(song.notice), band.width() - 12), fm.height());
    p.fillRect(text.adjusted(-4, -1, 4, 1), pal.color(QPalette::ToolTipBase));
    p.setPen(pal.color(QPalette::ToolTipText));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, song.notice);
}

void PaintSongCounts(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, const QRect& band,
                     const QRect& clip, const QPalette& pal, TimelineSongScratch* scratch) {
    if ((band & clip).isEmpty() || (song.beatsPerBar != 3 && song.beatsPerBar != 4)) return;
    // Labels reach right of their beat: the columns left of the clip count too.
    const QFontMetrics fm = p.fontMetrics();
    const int wide = fm.horizontalAdvance(QStringLiteral("8888"));
    TimelineSongBeats(axis, song, clip.left() - wide, clip.right() + 1, &scratch->beats);
    if (scratch->beats.empty()) return;
    auto text = [&](int64_t key, int64_t number) -> const QStaticText& {
        auto it = scratch->numbers.constFind(key);
        if (it != scratch->numbers.constEnd()) return *it;
        if (scratch->numbers.size() >= 512) scratch->numbers.clear();
        QStaticText t(QString::number(number));
        t.setTextFormat(Qt::PlainText);
        t.prepare(QTransform(), p.font());
        return *scratch->numbers.insert(key, t);
    };
    const QColor base = pal.color(QPalette::Base);
    p.setPen(Mix(base, kBeatColor, 0.95));
    // Counts want room between beats; bar numbers stand apart from each other.
    const std::vector<TimelineBeat>& beats = scratch->beats;
    const bool counts =
        beats.size() >= 2 && beats[1].x - beats[0].x >= fm.horizontalAdvance(QStringLiteral("8")) + 4;
    const int countTop = band.bottom() - fm.height();
    // Every m-th bar numbered, m from the zoom alone so that a partial repaint
    // numbers the bars a whole one did.
    const double pxPerBar = song.BeatsPerBar() * 60.0 / song.bpm / axis.secondsPerStep * axis.pxPerStep;
    int64_t every = 1;
    while (every < (int64_t(1) << 40) && double(every) * pxPerBar < wide) every *= 2;
    for (const TimelineBeat& b : beats) {
        if (counts) p.drawStaticText(b.x + 2, countTop, text(-b.count, b.count));
        if (b.bar && b.bar1 >= 1 && (b.bar1 - 1) % every == 0)
            p.drawStaticText(b.x + 2, band.top() + 1, text(b.bar1, b.bar1));
    }
}

double TimelineSongJump(const TimelineSong& song, double seconds, TimelineJump kind, int dir) {
    constexpr double kOn = 1e-3;
    const double none = std::nan("");
    if (!std::isfinite(seconds) || dir == 0) return none;
    std::vector<double> times;
    switch (kind) {
        case TimelineJump::Beat:
        case TimelineJump::Bar: {
            if (!song.showBeats || !(song.bpm >= 20.0 && song.bpm <= 400.0) || !std::isfinite(song.firstBeat))
                return none;
            const double period = 60.0 / song.bpm * (kind == TimelineJump::Bar ? song.BeatsPerBar() : 1);
            const double phase =
                song.firstBeat + (kind == TimelineJump::Bar ? song.barBeat * 60.0 / song.bpm : 0.0);
            const double k = dir > 0 ? std::floor((seconds + kOn - phase) / period) + 1
                                     : std::ceil((seconds - kOn - phase) / period) - 1;
            const double t = phase + k * period;
            return t >= 0.0 && t <= song.Seconds() ? t : none;
        }
        case TimelineJump::Section:
            for (const TimelineSection& s : song.sections) times.push_back(s.start);
            break;
        case TimelineJump::Marker:
            for (const TimelineMarker& m : song.markers) times.push_back(m.time);
            break;
    }
    double best = none;
    for (double t : times) {
        if (dir > 0 && t > seconds + kOn && !(t >= best)) best = t;
        if (dir < 0 && t < seconds - kOn && !(t <= best)) best = t;
    }
    return best;
}

double TimelineSongNearestBeat(const TimelineSong& song, double seconds) {
    if (!std::isfinite(seconds) || !song.showBeats || !(song.bpm >= 20.0 && song.bpm <= 400.0) ||
        !std::isfinite(song.firstBeat))
        return seconds;
    const double period = 60.0 / song.bpm, end = song.Seconds();
    // The beats inside the song are k = first..last.
    const double first = std::ceil(-song.firstBeat / period),
                 last = std::floor((end - song.firstBeat) / period);
    if (!(first <= last)) return seconds;
    const double k = std::clamp(std::round((seconds - song.firstBeat) / period), first, last);
    return song.firstBeat + k * period;
}

QColor TimelineSectionColor(const QString& label) {
    static const QColor kColors[] = {{0xE0, 0x50, 0x50}, {0x40, 0xA0, 0x40}, {0x50, 0x70, 0xE0},
                                     {0xD0, 0x90, 0x20}, {0xA0, 0x50, 0xC0}, {0x20, 0xA0, 0xB0}};
    uint32_t h = 0;
    for (QChar c : label) h = h * 31 + c.unicode();
    return kColors[h % std::size(kColors)];
}

void PaintSongSections(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, const QRect& band,
                       const QRect& clip, const QPalette& pal) {
    // Where the song is drawn at all: a letter is placed by it, not by the clip,
    // so that a partial repaint draws it as a whole one does.
    int from = -int(kFar), to = int(kFar);
    if (song.sections.empty() || (band & clip).isEmpty() || !TimelineSongColumns(axis, song, &from, &to))
        return;
    const QFontMetrics fm = p.fontMetrics();
    for (const TimelineSection& s : song.sections) {
        const int x0 = std::max(from, Column(TimelineSongX(axis, song.offset, s.start)));
        const int x1 = std::min(to, Column(TimelineSongX(axis, song.offset, s.end)));
        if (x0 >= x1) continue;
        QColor c = TimelineSectionColor(s.label);
        c.setAlpha(48);
        p.fillRect(QRect(x0, band.top() + 1, x1 - x0, band.height() - 1) & clip, c);
        // The letter at the start, where the song is drawn.
        const int start = Column(TimelineSongX(axis, song.offset, s.start));
        const int w = fm.horizontalAdvance(s.label) + 6;
        if (start < from || start + w > Column(TimelineSongX(axis, song.offset, s.end))) continue;
        const QRect chip(start + 1, band.top() + (band.height() - fm.height()) / 2, w, fm.height());
        c.setAlpha(255);
        p.fillRect(chip, c);
        p.setPen(pal.color(QPalette::Base));
        p.drawText(chip, Qt::AlignCenter, s.label);
    }
}

namespace {
const QColor kMarkerColor(0xC0, 0x30, 0x90);
// A marker's flag: a pole from the ruler's top, its name on a pennant.
QRect MarkerFlag(const QFontMetrics& fm, int top, int x, const QString& name) {
    return QRect(x, top, std::min(fm.horizontalAdvance(name), 160) + 6, fm.height() + 1);
}
}  // namespace

void PaintSongMarkers(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, int top,
                      int bottom, const QRect& clip, const QPalette& pal, int selected) {
    if (!song.Shown() || song.markers.empty()) return;
    const QFontMetrics fm = p.fontMetrics();
    for (size_t i = 0; i < song.markers.size(); ++i) {
        const TimelineMarker& m = song.markers[i];
        const int x = Column(TimelineSongX(axis, song.offset, m.time));
        const QRect flag = MarkerFlag(fm, top, x, m.name);
        if (flag.left() > clip.right() || flag.right() < clip.left()) continue;
        p.fillRect(QRect(x, top, 1, bottom - top + 1), kMarkerColor);
        p.fillRect(flag, kMarkerColor);
        p.setPen(pal.color(QPalette::Base));
        p.drawText(flag.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   fm.elidedText(m.name, Qt::ElideRight, flag.width() - 6));
        if (int(i) == selected) {
            p.setPen(pal.color(QPalette::Text));
            p.setBrush(Qt::NoBrush);
            p.drawRect(flag.adjusted(0, 0, -1, -1));
        }
    }
}

int TimelineSongMarkerAt(const TimelineSongAxis& axis, const TimelineSong& song, const QFontMetrics& fm,
                         int top, int x) {
    if (!song.Shown()) return -1;
    // The last drawn lies on top.
    for (int i = int(song.markers.size()) - 1; i >= 0; --i) {
        const TimelineMarker& m = song.markers[size_t(i)];
        const QRect flag = MarkerFlag(fm, top, Column(TimelineSongX(axis, song.offset, m.time)), m.name);
        if (x >= flag.left() - 2 && x <= flag.right()) return i;
    }
    return -1;
}

void PaintSongBeats(QPainter& p, const TimelineSongAxis& axis, const TimelineSong& song, int from, int to,
                    int top, int bottom, const QPalette& pal, TimelineSongScratch* scratch) {
    TimelineSongBeats(axis, song, from, to, &scratch->beats);
    if (scratch->beats.empty()) return;
    const QColor base = pal.color(QPalette::Base);
    // Rectangles a pixel wide: Qt fills them several times faster than it
    // strokes lines.
    std::vector<QRect>& rects = scratch->rects;
    p.setPen(Qt::NoPen);
    // Beats first, bars over them.
    for (const bool bars : {false, true}) {
        rects.clear();
        for (const TimelineBeat& b : scratch->beats)
            if (b.bar == bars) rects.emplace_back(b.x, top, 1, bottom - top + 1);
        if (rects.empty()) continue;
        p.setBrush(bars ? Mix(base, kBeatColor, 0.9) : Mix(base, kBeatColor, 0.35));
        p.drawRects(rects.data(), int(rects.size()));
    }
}
