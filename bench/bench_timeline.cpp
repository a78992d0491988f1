// The timeline's share of a frame: painting it with all 200 slots stored at
// per-slot speeds, and handing it the state once a frame, unchanged and
// changed. Runs on Qt's offscreen platform: no display needed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "ui/timeline.h"

namespace {

// A timeline as wide as the editor's window, every slot stored, the speeds
// of the slider (0.01 to 0.25) and a segment that never ends every 50 slots.
struct Bench {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    HWND tl = nullptr;
    TimelineState st;
    QImage image;

    explicit Bench(int zoomOutNotches) {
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
        TimelineSetState(tl, st);
        window->show();
        for (int i = 0; i < zoomOutNotches; ++i) {
            const QPointF at(10, h / 2);
            QWheelEvent e(at, tl->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(tl, &e);
        }
        QApplication::processEvents();
        image = QImage(tl->size(), QImage::Format_ARGB32_Premultiplied);
    }
};

void Paint(benchmark::State& state, int zoomOutNotches) {
    Bench b(zoomOutNotches);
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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
