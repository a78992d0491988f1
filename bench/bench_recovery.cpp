// One recovery copy of a figure of 200 parts with a song (so with its
// companion): what the frame pays to encode it, against the 17 ms of a frame,
// and the whole copy as its writing thread makes it (both files and the info
// file, each flushed to disk before it replaces the last).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "app/recovery.h"
#include "files/modfile.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "ratio.h"
#include "render/meshes.h"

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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RegisterBudget("BM_RecoveryEncode", 17.0);
    return RunBenchmarks(argc, argv);
}
