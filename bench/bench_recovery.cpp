// One recovery copy of a figure of 200 parts with a song (so with its
// companion): what the frame pays to encode it, against the 17 ms of a frame,
// and the whole copy as its writing thread makes it (both files and the info
// file, each flushed to disk before it replaces the last).
//
// And the frame that does it: one turn of the editor's frame loop (drag step,
// composition and playback of the 200 parts, no drawing, the copy's chore, and
// the rest to 17 ms) in which a copy is due, against one in which none is. The
// copy's encoding takes from the frame's rest, so the frame with it lasts no
// longer while both fit in 17 ms; the CPU time is the work without the rest,
// busy_ms the wall time before the rest (the frame's own clock, whole ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/recovery.h"
#include "files/modfile.h"
#include "panels/edits.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "ratio.h"
#include "render/meshes.h"
#include "ui/history.h"

namespace {

constexpr int kParts = 200;

// A figure of kParts parts, four children to a part, every slot of every
// part posed, and a song beside it.
struct Figure {
    QTemporaryDir dir;
    Figure() {
        std::memset(static_cast<void*>(&Cha), 0, sizeof Cha);
        GameInit(&Cha);
        std::vector<MOTIONOBJ*> all{Cha.pTop};
        for (int i = 1; i < kParts; ++i)
            all.push_back(AddPartUnder(all[size_t(i - 1) / 4], ("part" + std::to_string(i)).c_str()));
        for (MOTIONOBJ* p : all)
            for (int n = 0; n < kSlotCount; ++n) {
                D3DXMatrixRotationY(&p->mSlotRot[n], 0.01f * float(n));
                p->vSlotOffset[n] = D3DXVECTOR3(float(n), 0.5f, -1.0f);
            }
        MusicSettings music;
        music.path = dir.path() + QStringLiteral("/song.mp3");
        music.hasGrid = true;
        SetDocumentMusic(music);
    }
    QString Original() const { return dir.path() + QStringLiteral("/figure.mod"); }
};

Figure& TheFigure() {
    static Figure* figure = new Figure;
    return *figure;
}

void BM_RecoveryEncode(benchmark::State& state) {
    Figure& f = TheFigure();
    size_t bytes = 0;
    for (auto _ : state) {
        const ChoreographyBytes b = EncodeChoreography(&Cha, Cha.pTop, f.Original());
        bytes = b.mod.size() + (b.dance ? b.dance->size() : 0);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["KB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_RecoveryEncode)->Unit(benchmark::kMicrosecond);

void BM_RecoveryCopy(benchmark::State& state) {
    Figure& f = TheFigure();
    const QString folder = f.dir.path() + QStringLiteral("/copy");
    QDir().mkpath(folder);
    for (auto _ : state) {
        const ChoreographyBytes b = EncodeChoreography(&Cha, Cha.pTop, f.Original());
        RecoveryInfo info{f.Original(), QStringLiteral("figure.mod"), QStringLiteral("figure.mod"),
                          QDateTime::currentDateTimeUtc()};
        std::string reason;
        if (!WriteRecoveryFiles(folder, info.file, b.mod, b.dance, RecoveryInfoJson(info), &reason)) {
            state.SkipWithError(reason.c_str());
            break;
        }
    }
}
BENCHMARK(BM_RecoveryCopy)->Unit(benchmark::kMillisecond);

// Changes enough for a copy to be due at the next frame.
void MakeCopyDue() {
    for (long long i = 0; i < kRecoveryChanges; ++i) {
        SlotCapture before = CaptureSlot(3);
        Cha.pTop->pChild->vSlotOffset[3].x += 0.5f;
        RecordSlotChange(QStringLiteral("保存 3"), std::move(before));
    }
}

void BM_FrameWithoutCopy(benchmark::State& state) {
    TheFigure();
    StartRecovery();
    double busy = 0;
    for (auto _ : state) {
        RunFrame(AutosaveTick);
        busy += double(et - st);
    }
    state.counters["busy_ms"] = busy / double(state.iterations());
}
BENCHMARK(BM_FrameWithoutCopy)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_FrameWithCopy(benchmark::State& state) {
    TheFigure();
    StartRecovery();
    double busy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The last copy's thread is done (a copy written now waits for it),
        // and the next one is due.
        MakeCopyDue();
        AutosaveNow();
        MakeCopyDue();
        state.ResumeTiming();
        RunFrame(AutosaveTick);
        busy += double(et - st);
    }
    state.counters["busy_ms"] = busy / double(state.iterations());
    EndRecovery();
    ClearHistory();
}
BENCHMARK(BM_FrameWithCopy)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The copies of the frame benchmarks go to a folder of their own.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    RegisterBudget("BM_RecoveryEncode", 17.0);
    RegisterRatio("BM_FrameWithCopy/iterations:60", "BM_FrameWithoutCopy/iterations:60", 1.1);
    return RunBenchmarks(argc, argv);
}
