// A first draft of a whole dance: a 4-minute song (120 bars at 120 BPM,
// loud and quiet sections), the slots after a library of 40 poses filled
// (160 slots) on the demo figure's 18 parts. Target: a draft in under 1 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "demo_figure.h"
#include "draft/draft.h"

namespace {

void BM_Draft(benchmark::State& state) {
    DemoFigure figure;
    // 40 library poses: each part turned a little about its own axes.
    for (int s = 0; s < 40; ++s)
        for (int i = 0; i < kDemoCount; ++i)
            D3DXMatrixRotationYawPitchRoll(&figure.part[i]->mSlotRot[s], 0.3f * std::sin(1.3f * float(s + i)),
                                           0.4f * std::sin(0.7f * float(s * 3 + i)),
                                           0.3f * std::cos(0.9f * float(s + 2 * i)));
    DraftSong song;
    song.bpm = 120;
    song.firstBeat = 0.5;
    const char* labels = "ABABCBDB";  // 15 bars each
    for (int bar = 0; bar < 120; ++bar) {
        song.downbeats.push_back(0.5 + 2.0 * bar);
        const char l = labels[bar / 15];
        song.barEnergy.push_back(l == 'A' ? 1.0 : l == 'B' ? 0.2 : l == 'C' ? 0.6 : 0.4);
    }
    for (int k = 0; k < 8; ++k)
        song.sections.push_back(
            {k == 0 ? 0.0 : 0.5 + 30.0 * k, 0.5 + 30.0 * (k + 1), std::string(1, labels[k])});
    DraftRequest r;
    r.libraryFrom = 0;
    r.libraryTo = 39;
    r.from = 40;
    r.to = kSlotCount - 1;
    r.mirror = true;
    TimingCurve curves[kSlotCount];
    for (auto _ : state) {
        std::string why;
        DraftResult result;
        if (!DraftDance(&Cha, song, r, curves, &result, &why)) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(result);
        ++r.seed;
    }
}
BENCHMARK(BM_Draft)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
