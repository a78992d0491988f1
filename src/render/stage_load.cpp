// A stage loaded to dance (see stage_load.h).
#include "stage_load.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <map>

#include "files/companion.h"
#include "meshes.h"
#include "mod_load.h"
#include "platform/os/file_io.h"
#include "platform/win/paths.h"
#include "platform/win/translations.h"
#include "stage/stage_files.h"

namespace {

// Callback for FreeTree on a figure loaded with meshes: it releases each part's meshes and ignores
// the context pointer.
void ReleasePart(MOTIONOBJ* part, void*) { ReleasePartMeshes(part); }

// Making and freeing a figure's tree writes the open document's globals (the
// current part, the stored slots): a stage loaded in the editor puts them back.
class KeepDocumentGlobals {
public:
    // Saves the current part and every stored-slot flag when constructed. The destructor writes
    // both back, so each way out of the holder's scope leaves them as they were, the early false
    // returns included.
    KeepDocumentGlobals() : part_(pGet) { std::copy(SlotStored, SlotStored + kSlotCount, stored_); }
    ~KeepDocumentGlobals() {
        pGet = part_;
        std::copy(stored_, stored_ + kSlotCount, SlotStored);
    }

private:
    MOTIONOBJ* part_;
    bool stored_[kSlotCount];
};

// The figure's timing curves from the companion beside it; a companion that
// cannot be read leaves every segment linear, with a notice.
void ReadCurves(StageFigure* f, std::vector<QString>* notices) {
    // Each slot is reset to the default curve first, so every return below leaves defined curves.
    std::fill(f->curves, f->curves + kSlotCount, TimingCurve{});
    const std::string local = CompanionPathFor(QStringToLocal(f->path));
    FileBytes bytes;
    const FileReadResult r = ReadRegularFile(local, kCompanionMaxBytes, &bytes);
    // A companion that does not exist is not worth a notice: only an open that fails with ENOENT
    // returns quietly. Any other read failure falls through and becomes a notice.
    if (!r && r.status == FileReadResult::OpenFailed && r.err == ENOENT) return;
    const QString name = LocalToQString(local.c_str());
    std::string why;
    Companion c;
    // `why` holds either the read error or what ReadCompanion refused. Only a successful parse
    // copies curves and returns before the notice.
    if (!r) {
        why = FileReadErrorText(r);
    } else if (ReadCompanion(std::string_view(reinterpret_cast<const char*>(bytes.data.get()), bytes.size),
                             &c, &why)) {
        CurvesFromCompanion(c.curves, f->curves);
        return;
    }
    notices->push_back(TrText("Stage", "%1: タイミングカーブを読めないため、直線で踊ります。%2")
                           .arg(name, QString::fromUtf8(why)));
}

// The figure with its meshes: its parts and their textures are looked up from
// its own folder, as when it is rendered alone, whatever the open document's.
ModLoadResult LoadFigureMeshes(const QString& path, _MOTIONDATA* data) {
    // Both search folders are the .mod's own folder, so the open document's folder plays no part.
    const QString folder = SplitPath(path).folder;
    return LoadModWithMeshes(path, data, {}, folder, folder);
}

}  // namespace

// Freeing the tree writes the document's globals, so they are saved around it. Meshes are released
// only when they were loaded, and a figure whose tree was never built frees nothing.
StageFigure::~StageFigure() {
    KeepDocumentGlobals keep;
    if (data.pTop) FreeTree(&data, meshes ? &ReleasePart : nullptr, nullptr);
}

bool LoadStage(const QString& path, bool meshes, LoadedStage* out, QString* why) {
    // The absolute path is the base from which LoadStageDancers finds the dancers' files. Messages
    // still name `path` as the caller gave it.
    const QString absolute = SplitPath(path).absolute;
    const std::string local = QStringToLocal(absolute);
    FileBytes bytes;
    const FileReadResult r = ReadRegularFile(local, kStageMaxBytes, &bytes);
    if (!r) {
        *why = path + QStringLiteral(": ") + QString::fromUtf8(FileReadErrorText(r));
        return false;
    }
    // A scratch stage: *out is written only by LoadStageDancers, and only when it succeeds.
    LoadedStage s;
    s.path = absolute;
    std::string error;
    if (!ReadStage(std::string_view(reinterpret_cast<const char*>(bytes.data.get()), bytes.size), &s.stage,
                   &error)) {
        *why = path + QStringLiteral(": ") + QString::fromUtf8(error);
        return false;
    }
    // The dancers the file itself left out become the first notices.
    for (const std::string& line : s.stage.leftOut) s.notices.push_back(QString::fromUtf8(line));
    return LoadStageDancers(absolute, std::move(s.stage), meshes, out, why, std::move(s.notices));
}

bool LoadStageDancers(const QString& path, Stage stage, bool meshes, LoadedStage* out, QString* why,
                      std::vector<QString> notices) {
    // Held for the whole load: making each figure's tree moves pGet and the stored slots.
    KeepDocumentGlobals keep;
    const QString absolute = SplitPath(path).absolute;
    const std::string local = QStringToLocal(absolute);
    LoadedStage s;
    s.path = absolute;
    s.stage = std::move(stage);
    s.notices = std::move(notices);
    std::string error;
    std::vector<std::string> fileNotices;
    // CheckStageFiles can refuse the whole stage. Its notices follow the caller's.
    if (!CheckStageFiles(local, &s.stage, &fileNotices, &error)) {
        *why = path + QStringLiteral(": ") + QString::fromUtf8(error);
        return false;
    }
    for (const std::string& line : fileNotices) s.notices.push_back(QString::fromUtf8(line));

    // Each file once, by its canonical name; a file that cannot be read
    // takes its dancers with it.
    std::map<QString, size_t> byFile;
    // A file that failed is remembered, so its other dancers are dropped without a second notice.
    // byFile maps each loaded file to its index in figures.
    std::map<QString, bool> refused;
    std::vector<StageDancer> kept;
    for (const StageDancer& d : s.stage.dancers) {
        const QString file = LocalToQString(DancerModPath(local, d.mod).c_str());
        // Two dancers that reach one file through different relative names share one figure.
        const QString canonical = CanonicalPath(file);
        if (refused.count(canonical)) continue;
        auto it = byFile.find(canonical);
        if (it == byFile.end()) {
            auto f = std::make_unique<StageFigure>();
            f->path = canonical;
            f->meshes = meshes;
            GameInit(&f->data);
            const ModLoadResult m =
                meshes ? LoadFigureMeshes(canonical, &f->data) : ReadModFile(canonical, &f->data);
            // On failure, `continue` destroys `f`, and its destructor frees whatever part of the
            // tree was built.
            if (m.error != ModLoadError::None) {
                // A failure with no reason is reported with the general "not a choreography file"
                // text.
                s.notices.push_back(
                    TrText("Stage", "%1: 読み込めないため、この振り付けの踊り手を除きました。%2")
                        .arg(QString::fromUtf8(d.mod.c_str()),
                             m.reason.isEmpty() ? TrText("Stage", "振り付けファイルではありません。")
                                                : m.reason));
                refused[canonical] = true;
                continue;
            }
            // A missing X file only costs that mesh: the figure is kept and drawn without it.
            for (const QString& x : m.missing)
                s.notices.push_back(
                    TrText("Stage", "%1: X ファイルが見つかりません（メッシュなしで描きます）。").arg(x));
            for (const QString& x : m.unreadable) s.notices.push_back(x);
            ReadCurves(f.get(), &s.notices);
            f->timing.to = LastDancedSlot(f->data.pTop);
            // figures.size() before push_back is the index the new figure takes.
            it = byFile.emplace(canonical, s.figures.size()).first;
            s.figures.push_back(std::move(f));
        }
        // figureOf grows only for kept dancers. After the next step, figureOf[i] belongs to
        // stage.dancers[i].
        s.figureOf.push_back(it->second);
        kept.push_back(d);
    }
    s.stage.dancers = std::move(kept);
    *out = std::move(s);
    return true;
}

// Overwrites any earlier timing: each figure again runs from slot 0 to its last stored slot.
void SetStageTiming(LoadedStage* s, bool perSlot, float common) {
    for (auto& f : s->figures) {
        f->timing.from = 0;
        f->timing.to = LastDancedSlot(f->data.pTop);
        f->timing.perSlot = perSlot;
        f->timing.common = common;
    }
}

int64_t StageDelaySteps(const LoadedStage& s, size_t i) {
    // Without music there is no tempo, and DancerDelaySeconds then ignores the delay in beats.
    const std::optional<double> bpm = s.stage.music ? s.stage.music->bpm : std::nullopt;
    return DelaySteps(DancerDelaySeconds(s.stage.dancers[i], bpm));
}

int64_t StageSteps(const LoadedStage& s) {
    int64_t steps = 0;
    for (size_t i = 0; i < s.stage.dancers.size(); ++i) {
        const StageFigure& f = *s.figures[s.figureOf[i]];
        const int64_t own = DanceSteps(f.data, f.timing);
        // A zero length over a non-empty slot range marks a dance that never ends, which makes the
        // whole stage 0.
        if (own == 0 && f.timing.from != f.timing.to) return 0;
        // The stage lasts until the latest finish. For example, delay 30 + 120 steps = 150 against
        // 0 + 90 = 90 gives 150.
        steps = std::max(steps, StageDelaySteps(s, i) + own);
    }
    return steps;
}

void PoseStageDancer(LoadedStage* s, size_t i, int64_t step) {
    StageFigure& f = *s->figures[s->figureOf[i]];
    const StageDancer& d = s->stage.dancers[i];
    // Before its delay has passed, a dancer gets a negative step, passed on unchanged.
    PoseAtStep(&f.data, f.curves, f.timing, step - StageDelaySteps(*s, i));
    // Order matters: the pose is mirrored before Trans and Gousei compose it, and it is carried to
    // the dancer's place last.
    if (d.mirror) MirrorPose(f.data.pTop);
    Trans(f.data.pTop, f.data.pTop);
    Gousei(f.data.pTop, f.data.pTop);
    PlaceFigure(f.data.pTop, DancerPlacement(d));
}

StageView FrameStage(LoadedStage* s) {
    StageView view;
    view.fixed = false;
    const int64_t steps = StageSteps(*s);
    D3DXVECTOR3 lo(0, 0, 0), hi(0, 0, 0);
    bool any = false;
    // Every half second of the dance, and its end.
    for (int64_t k = 0;; k = std::min(k + 30, steps)) {
        for (size_t i = 0; i < s->stage.dancers.size(); ++i) {
            PoseStageDancer(s, i, k);
            const MOTIONOBJ* root = s->figures[s->figureOf[i]]->data.pTop;
            for (const MOTIONOBJ* p = root; p; p = NextInWalk(const_cast<MOTIONOBJ*>(p), root)) {
                const D3DXVECTOR3& v = p->vWorldPos;
                // The first part's position seeds the box. With no dancers it stays at the origin.
                if (!any) lo = hi = v, any = true;
                lo = D3DXVECTOR3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
                hi = D3DXVECTOR3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
            }
        }
        if (k >= steps) break;
    }
    view.target = (lo + hi) * 0.5f;
    const D3DXVECTOR3 half = (hi - lo) * 0.5f;
    // Parts reach past their origins: some room all round. The picture's
    // height sees 60 degrees: twice the radius holds the whole sphere, but
    // the box round the parts' origins is looser than the figures are.
    const float radius = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z) + 0.6f;
    view.distance = std::max(1.7f * radius, 6.0f);
    return view;
}
