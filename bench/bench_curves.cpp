// One playback step of 200 parts with an eased segment (the curve solved
// every step) against the same step with a linear one.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "model/segment_curves.h"
#include "playback/anime.h"
#include "ratio.h"

namespace {

// 200 parts, four children to a part, every slot posed.
void BuildTree() {
    // Step calls BuildTree once per benchmark and FreeTree at its end, so Cha is zeroed here to
    // drop whatever the previous benchmark left in it before GameInit sets up the top part.
    std::memset(static_cast<void*>(&Cha), 0, sizeof Cha);
    GameInit(&Cha);
    std::vector<MOTIONOBJ*> all{Cha.pTop};
    std::vector<MOTIONOBJ*> last(200, nullptr);
    // Part i hangs under all[(i - 1) / 4], so parts 1 to 4 go under part 0 and parts 5 to 8 under
    // part 1; last[up] keeps that parent's newest child.
    for (int i = 1; i < 200; ++i) {
        const size_t up = size_t(i - 1) / 4;
        MOTIONOBJ* n;
        // A parent's first child is made by OBJInit on the parent and is read from pChild. Each
        // later child is made by OBJInit on the newest child with NextIsSibling set to 1, read
        // from its pNext, and the flag is cleared again.
        if (MOTIONOBJ* prev = last[up]) {
            prev->NextIsSibling = 1;
            OBJInit(prev, "part");
            prev->NextIsSibling = 0;
            n = prev->pNext;
        } else {
            OBJInit(all[up], "part");
            n = all[up]->pChild;
        }
        last[up] = n;
        all.push_back(n);
    }
    for (MOTIONOBJ* p : all)
        for (int s = 0; s < kSlotCount; ++s) {
            // Each slot gets a different rotation and offset, so every segment moves between two
            // different poses.
            D3DXMatrixRotationYawPitchRoll(&p->mSlotRot[s], 0.01f * s, 0.02f * s, 0.03f * s);
            p->vSlotOffset[s] = D3DXVECTOR3(0.1f * s, 1, 0);
        }
}

void Step(benchmark::State& state, const TimingCurve& curve) {
    BuildTree();
    // Every segment uses the same curve, and ResetSegmentCurves below puts them back for the next
    // benchmark.
    for (TimingCurve& c : SegmentCurves) c = curve;
    Btflg = 2;
    AnimeFramePlus = 0.013f;  // 77 steps a segment: fractions all over 0..1
    Cha.StartNo = 0;
    Cha.EndNo = 199;
    Cha.StartReq = 1;
    for (auto _ : state) {
        Anime(&Cha);
        benchmark::ClobberMemory();
    }
    ResetSegmentCurves();
    FreeTree(&Cha, nullptr, nullptr);
}

void BM_AnimeStepLinear(benchmark::State& state) { Step(state, TimingCurve{}); }
BENCHMARK(BM_AnimeStepLinear);

void BM_AnimeStepEased(benchmark::State& state) {
    TimingCurve bounce;
    MakeBezierCurve(0.2f, 1.6f, 0.4f, 1.0f, &bounce);
    // Argument 0 uses the ease-in-out preset. Argument 1 uses a Bézier whose second value, 1.6,
    // goes above 1, so the curve overshoots.
    Step(state, state.range(0) == 0 ? PresetCurve(CurveKind::EaseInOut) : bounce);
}
BENCHMARK(BM_AnimeStepEased)->Arg(0)->Arg(1)->ArgName("bezier");

// Each eased step may cost at most 1.3 times the linear step.
const bool kRatios = [] {
    RegisterRatio("BM_AnimeStepEased/bezier:0", "BM_AnimeStepLinear", 1.3);
    RegisterRatio("BM_AnimeStepEased/bezier:1", "BM_AnimeStepLinear", 1.3);
    return true;
}();

}  // namespace
