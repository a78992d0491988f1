// The timeline's share of a frame: painting it with all 200 slots stored at
// per-slot speeds (and with a curve glyph in every cell), and handing it the
// state once a frame, unchanged and changed; painting it with a 4-minute song's waveform and beats under the
// cells at a few zooms, against 1 ms a frame; the same with the camera lane
// under the slots, a key every two bars. Runs on Qt's offscreen
// platform: no display needed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "drum_track.h"
#include "music/peaks.h"
#include "ui/timeline.h"
#include "ratio.h"

namespace {

// A timeline as wide as the editor's window, every slot stored, the speeds
// of the slider (0.01 to 0.25) and a segment that never ends every 50 slots.
struct Bench {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    HWND tl = nullptr;
    TimelineState st;
    QImage image;

    // Zoomed out by so many notches of Ctrl and the wheel; in, for negative ones.
    explicit Bench(int zoomOutNotches, const TimelineSong* song = nullptr) {
        tl = CreateTimeline(window.get(), 1200, 0, 0, 1040, 100, {});
        const int h = TimelineHeight(tl);
        tl->setGeometry(0, 0, 1040, h);
        window->resize(1040, h);
        st.commonSpeed = false;
        for (int k = 0; k < kTimelineSlots; ++k) {
            st.stored[k] = true;
            st.speed[k] = k % 50 == 49 ? 0.0f : float(1 + k % 25) / 100.0f;
        }
        st.current = 12;
        st.hasRange = true;
        st.rangeFrom = 5;
        st.rangeTo = 30;
        st.playing = true;
        st.playTo = 14;
        st.playFraction = 0.4f;
        if (song) {
            // Slots a beat of 126 bpm apart (28 steps), to scale all the way.
            st.commonSpeed = true;
            st.common = 1.0f / 28;
            st.song = *song;
        }
        TimelineSetState(tl, st);
        window->show();
        if (song) {
            const int withBand = TimelineHeight(tl);
            tl->setGeometry(0, 0, 1040, withBand);
            window->resize(1040, withBand);
        }
        for (int i = 0; i < std::abs(zoomOutNotches); ++i) {
            const QPointF at(10, h / 2);
            QWheelEvent e(at, tl->mapToGlobal(at), QPoint(), QPoint(0, zoomOutNotches > 0 ? -120 : 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(tl, &e);
        }
        QApplication::processEvents();
        image = QImage(tl->size(), QImage::Format_ARGB32_Premultiplied);
    }
};

void Paint(benchmark::State& state, int zoomOutNotches, const TimelineSong* song = nullptr) {
    Bench b(zoomOutNotches, song);
    int shown = 0;
    for (int k = 0; k < kTimelineSlots; ++k) {
        const QRect r = TimelineSlotRect(b.tl, k);
        shown += r.right() >= 0 && r.left() < b.tl->width();
    }
    for (auto _ : state) {
        b.tl->render(&b.image);
        benchmark::DoNotOptimize(b.image.constBits());
    }
    state.counters["slots_in_view"] = shown;
}

// The whole timeline: what a change of slots, range or speeds repaints.
void BM_PaintTimeline(benchmark::State& state) { Paint(state, 0); }
BENCHMARK(BM_PaintTimeline)->Unit(benchmark::kMicrosecond);

// Zoomed out until every cell is in view.
void BM_PaintTimelineAllSlots(benchmark::State& state) { Paint(state, 30); }
BENCHMARK(BM_PaintTimelineAllSlots)->Unit(benchmark::kMicrosecond);

// Every segment with a curve that is not linear (the presets and a custom one
// in turn), each drawn as a glyph in its cell: as opened and zoomed out until
// every cell is in view.
void BM_PaintTimelineCurves(benchmark::State& state) {
    Bench b(int(state.range(0)));
    TimingCurve custom;
    MakeBezierCurve(0.34f, 1.56f, 0.64f, 1.0f, &custom);
    const TimingCurve curves[] = {PresetCurve(CurveKind::EaseIn), PresetCurve(CurveKind::EaseOut),
                                  PresetCurve(CurveKind::EaseInOut), PresetCurve(CurveKind::Hold), custom};
    for (int k = 0; k < kTimelineSlots; ++k) b.st.curve[k] = curves[k % std::size(curves)];
    TimelineSetState(b.tl, b.st);
    QApplication::processEvents();
    for (auto _ : state) {
        b.tl->render(&b.image);
        benchmark::DoNotOptimize(b.image.constBits());
    }
    state.counters["zoom_notches"] = double(state.range(0));
}
BENCHMARK(BM_PaintTimelineCurves)->Arg(0)->Arg(30)->Unit(benchmark::kMicrosecond);

// What a frame of playback repaints: the strips of the old and the new play head.
void BM_PaintPlayHead(benchmark::State& state) {
    Bench b(0);
    const QRect cell = TimelineSlotRect(b.tl, b.st.playTo);
    const int x = cell.left() + cell.width() / 2;
    const QRegion strips = QRegion(x - 8, 0, 13, b.tl->height()) + QRegion(x - 6, 0, 13, b.tl->height());
    for (auto _ : state) {
        b.tl->render(&b.image, QPoint(), strips);
        benchmark::DoNotOptimize(b.image.constBits());
    }
}
BENCHMARK(BM_PaintPlayHead)->Unit(benchmark::kMicrosecond);

void BM_SetStateUnchanged(benchmark::State& state) {
    Bench b(0);
    for (auto _ : state) TimelineSetState(b.tl, b.st);
}
BENCHMARK(BM_SetStateUnchanged)->Unit(benchmark::kMicrosecond);

// Playback moving the head.
void BM_SetStateHeadMoved(benchmark::State& state) {
    Bench b(0);
    int i = 0;
    for (auto _ : state) {
        b.st.playFraction = float(++i % 100) / 100.0f;
        TimelineSetState(b.tl, b.st);
    }
    QApplication::processEvents();
}
BENCHMARK(BM_SetStateHeadMoved)->Unit(benchmark::kMicrosecond);

// A speed slider dragged: one slot's speed a frame.
void BM_SetStateOneSpeedChanged(benchmark::State& state) {
    Bench b(0);
    int i = 0;
    for (auto _ : state) {
        b.st.speed[20] = float(1 + ++i % 25) / 100.0f;
        TimelineSetState(b.tl, b.st);
    }
    QApplication::processEvents();
}
BENCHMARK(BM_SetStateOneSpeedChanged)->Unit(benchmark::kMicrosecond);

// Another page in front: common speed and per-slot speeds in turn, every
// segment counted again.
void BM_SetStateSpeedModeChanged(benchmark::State& state) {
    Bench b(0);
    for (auto _ : state) {
        b.st.commonSpeed = !b.st.commonSpeed;
        TimelineSetState(b.tl, b.st);
    }
    QApplication::processEvents();
}
BENCHMARK(BM_SetStateSpeedModeChanged)->Unit(benchmark::kMicrosecond);

// A 4-minute drum track at 126 bpm, 44.1 kHz stereo, with its pyramid, handed
// to the timeline as the editor does: the pyramid's columns, the grid, its bars, sections and markers.
const TimelineSong& FourMinuteSong() {
    static const Song song = [] {
        DrumPattern p;
        p.bpm = 126;
        p.firstBeat = 0.5;
        p.seconds = 240;
        return MakeDrumTrack(p);
    }();
    static SongPeaks peaks;
    static TimelineSong shown = [] {
        peaks.Build(song);
        TimelineSong s;
        s.serial = 1;
        s.peaks = [](double from, double to, int columns, std::vector<TimelinePeak>* out) {
            thread_local std::vector<Peak> got;
            peaks.Columns(from, to, size_t(std::max(0, columns)), &got);
            out->resize(got.size());
            for (size_t i = 0; i < got.size(); ++i) (*out)[i] = {got[i].min, got[i].max};
        };
        s.sampleRate = song.sampleRate;
        s.frames = int64_t(song.Frames());
        s.offset = 0.5;  // the first beat on slot 0's pose
        s.showBeats = true;
        s.bpm = 126;
        s.firstBeat = 0.5;
        s.beatsPerBar = 4;  // bars numbered and counted
        // A section every 16 bars (30 s), a marker every 20 s.
        const char* labels[] = {"A", "B", "A", "C", "B", "A", "D", "B"};
        for (int i = 0; i < 8; ++i)
            s.sections.push_back({i * 30.0, std::min(240.0, (i + 1) * 30.0), QString::fromLatin1(labels[i])});
        for (int i = 1; i < 12; ++i) s.markers.push_back({i * 20.0, QStringLiteral("マーカー %1").arg(i)});
        return s;
    }();
    return shown;
}

// The whole timeline over the song, as a scroll or a zoom repaints it: zoomed
// in by 15 and 5 notches (24 and 3.7 px a step), as opened (1.2), out by 4
// and 8 (0.5 and 0.2 px a step: a beat every 14 and 6 px, 88 s in view).
void BM_PaintTimelineSong(benchmark::State& state) {
    Paint(state, int(state.range(0)), &FourMinuteSong());
    state.counters["zoom_notches"] = double(state.range(0));
}
BENCHMARK(BM_PaintTimelineSong)->Arg(-15)->Arg(-5)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// A frame of playback over the song: the strips of the old and the new head.
void BM_PaintPlayHeadSong(benchmark::State& state) {
    Bench b(0, &FourMinuteSong());
    const QRect cell = TimelineSlotRect(b.tl, b.st.playTo);
    const int x = cell.left() + cell.width() / 2;
    const QRegion strips = QRegion(x - 8, 0, 13, b.tl->height()) + QRegion(x - 6, 0, 13, b.tl->height());
    for (auto _ : state) {
        b.tl->render(&b.image, QPoint(), strips);
        benchmark::DoNotOptimize(b.image.constBits());
    }
}
BENCHMARK(BM_PaintPlayHeadSong)->Unit(benchmark::kMicrosecond);

void BM_SetStateUnchangedSong(benchmark::State& state) {
    Bench b(0, &FourMinuteSong());
    for (auto _ : state) TimelineSetState(b.tl, b.st);
}
BENCHMARK(BM_SetStateUnchangedSong)->Unit(benchmark::kMicrosecond);

// The camera lane over the song: a key every two bars of the 4 minutes
// (cuts and eased moves in turn), one of them picked, at the song's zooms.
void WithCameraKeys(TimelineState* st) {
    const double twoBars = 8 * 60.0 / 126;
    for (int i = 0; i * twoBars < 240; ++i)
        st->camera.push_back({i * twoBars, i % 2 == 0, PresetCurve(CurveKind::EaseInOut)});
}

void BM_PaintTimelineCameraLane(benchmark::State& state) {
    Bench b(int(state.range(0)), &FourMinuteSong());
    WithCameraKeys(&b.st);
    TimelineSetState(b.tl, b.st);
    const int h = TimelineHeight(b.tl);
    b.tl->setGeometry(0, 0, 1040, h);
    b.window->resize(1040, h);
    QApplication::processEvents();
    b.image = QImage(b.tl->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        b.tl->render(&b.image);
        benchmark::DoNotOptimize(b.image.constBits());
    }
    state.counters["zoom_notches"] = double(state.range(0));
    state.counters["keys"] = double(b.st.camera.size());
}
BENCHMARK(BM_PaintTimelineCameraLane)->Arg(-15)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

// The editor hands the lane its keys every frame: compared, not repainted.
void BM_SetStateUnchangedCameraLane(benchmark::State& state) {
    Bench b(0, &FourMinuteSong());
    WithCameraKeys(&b.st);
    TimelineSetState(b.tl, b.st);
    for (auto _ : state) TimelineSetState(b.tl, b.st);
}
BENCHMARK(BM_SetStateUnchangedCameraLane)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const char* zoom : {"-15", "-5", "0", "4", "8"})
        RegisterBudget(std::string("BM_PaintTimelineSong/") + zoom, 1.0);
    RegisterBudget("BM_PaintPlayHeadSong", 1.0);
    for (const char* zoom : {"-15", "0", "8"})
        RegisterBudget(std::string("BM_PaintTimelineCameraLane/") + zoom, 1.0);
    return RunBenchmarks(argc, argv);
}
