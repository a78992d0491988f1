// The undo history on a figure of 200 parts: undo and redo of a drag, of a
// slot store and of deleting a subtree (which fills the part views anew), each
// against the 17 ms of a frame; and the memory the history holds after 1,000
// drag edits. The panel is made on Qt's offscreen platform, no display needed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panels/edits.h"
#include "panels/panel_host.h"
#include "panels/part_views.h"
#include "panels/tree_panel.h"
#include "ui/history.h"
#include "platform/win/hwnd.h"
#include "ratio.h"
#include "render/meshes.h"

namespace {

constexpr int kParts = 200;

// The panel, and a figure of kParts parts, four children to a part, each
// named (names are unique) and listed in the panel's views.
struct Editor {
    QWidget window;
    Editor() {
        window.resize(1040, 640);
        g_hwnd = &window;
        CreatePanelHost(&window);
        std::memset(static_cast<void*>(&Cha), 0, sizeof Cha);
        GameInit(&Cha);
        std::vector<MOTIONOBJ*> all{Cha.pTop};
        for (int i = 1; i < kParts; ++i)
            all.push_back(AddPartUnder(all[size_t(i - 1) / 4], ("part" + std::to_string(i)).c_str()));
        RebuildPartViews();
        ClearHistory();
    }
    ~Editor() {
        ClearHistory();
        FreeTree(
            &Cha, [](MOTIONOBJ* p, void*) { ReleasePartMeshes(p); }, nullptr);
        g_hwnd = nullptr;
    }
};

Editor& TheEditor() {
    static Editor* editor = new Editor;
    return *editor;
}

void UndoRedo(benchmark::State& state) {
    for (auto _ : state) {
        UndoLastStep();
        RedoNextStep();
    }
}

void BM_UndoRedoDrag(benchmark::State& state) {
    TheEditor();
    ClearHistory();
    MOTIONOBJ* arm = Cha.pTop->pChild;
    D3DXMatrixIdentity(&arm->mRot);
    PoseCapture before = CapturePartPose(arm);
    D3DXMatrixRotationY(&arm->mRot, 0.5f);
    RecordPoseChange(QStringLiteral("回転"), std::move(before));
    UndoRedo(state);
    state.counters["steps"] = HistoryCount();
}
BENCHMARK(BM_UndoRedoDrag)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoSlotStore(benchmark::State& state) {
    TheEditor();
    ClearHistory();
    static float turn = 0.0f;
    turn += 0.1f;
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) D3DXMatrixRotationX(&p->mRot, turn);
    SlotCapture before = CaptureSlot(12);
    No = 12;
    DataSave(Cha.pTop, Cha.pTop);
    RecordSlotChange(QStringLiteral("保存 12"), std::move(before));
    UndoRedo(state);
    state.counters["steps"] = HistoryCount();
}
BENCHMARK(BM_UndoRedoSlotStore)->Unit(benchmark::kMicrosecond);

// The first child of the root with its subtree (85 parts) goes and comes
// back; the tree view and both part lists are filled anew each time.
void BM_UndoRedoDeleteSubtree(benchmark::State& state) {
    TheEditor();
    ClearHistory();
    MOTIONOBJ* part = Cha.pTop->pChild;
    TreeDelete(part, Cha.pTop, Cha.pTop);
    UndoRedo(state);
    state.counters["parts"] = double(CountParts(part));
    UndoLastStep();
}
BENCHMARK(BM_UndoRedoDeleteSubtree)->Unit(benchmark::kMicrosecond);

// 1,000 drag edits, each on another part with its children, kept whole.
void BM_HistoryOf1000Drags(benchmark::State& state) {
    TheEditor();
    for (auto _ : state) {
        state.PauseTiming();
        ClearHistory();
        state.ResumeTiming();
        MOTIONOBJ* p = Cha.pTop;
        for (int i = 0; i < 1000; ++i) {
            p = NextInWalk(p, Cha.pTop) ? NextInWalk(p, Cha.pTop) : Cha.pTop;
            PoseCapture before = CapturePartPose(p);
            D3DXMatrixRotationZ(&p->mRot, 0.001f * float(i + 1));
            RecordPoseChange(QStringLiteral("回転"), std::move(before));
        }
    }
    state.counters["steps"] = HistoryCount();
    state.counters["history_KB"] = double(HistoryBytes()) / 1024.0;
}
BENCHMARK(BM_HistoryOf1000Drags)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    for (const char* name : {"BM_UndoRedoDrag", "BM_UndoRedoSlotStore", "BM_UndoRedoDeleteSubtree"})
        RegisterBudget(name, 17.0);
    return RunBenchmarks(argc, argv);
}
