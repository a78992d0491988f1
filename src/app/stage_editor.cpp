// The editor with a stage open (see stage_editor.h).
#include "stage_editor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

#include "input/mesh_pick.h"
#include "panels/file_commands.h"
#include "panels/music_doc.h"
#include "panels/shared_commands.h"
#include "platform/d3d/d3dx_mesh.h"
#include "platform/os/file_io.h"
#include "platform/os/number_text.h"
#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "playback/anime.h"
#include "render/frame.h"
#include "render/gizmo.h"
#include "render/stage_load.h"
#include "stage/stage_pose.h"
#include "ui/history.h"

namespace {

// Every message box about the stage carries this title.
QString Caption() { return QCoreApplication::translate("StageEditor", "ステージ"); }
void Tell(const QString& text) { MessageBoxA(text, Caption(), MB_OK); }

// The .mod names in dancer order. Follow compares this list with the one kept at the last load, so
// a changed file, an added or removed dancer, or a new order all count as a change.
std::vector<std::string> ModsOf(const Stage& stage) {
    std::vector<std::string> mods;
    for (const StageDancer& d : stage.dancers) mods.push_back(d.mod);
    return mods;
}

// A .mod as a stage in `stageFolder` names it: relative (with '/') when it is
// in that folder or below, else absolute.
std::string StageModName(const QString& stageFolder, const QString& mod) {
    // A mod in the stage folder or below gives a relative path. One outside it gives a path
    // beginning "../", and the absolute path is used instead. Example: stage folder /a/b, mod
    // /a/b/c/x.mod gives "c/x.mod"; mod /a/y.mod gives "../y.mod", so "/a/y.mod" is stored.
    const QString rel = QDir(stageFolder).relativeFilePath(SplitPath(mod).absolute);
    const QString name = rel.startsWith(QStringLiteral("../")) ? SplitPath(mod).absolute : rel;
    return QStringToLocal(name);
}

// Formats a value with NumberText; the prompts use it for their starting text.
QString Number(double v) { return QString::fromStdString(NumberText(v)); }

// Numbers typed with '.' whatever the locale; false when one is not a number.
bool ReadNumbers(const QString& text, int count, double* out) {
    // Splits on runs of spaces and commas and drops empty pieces. So "1.5, 0  90" gives three
    // parts, and a leading comma adds none.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    // The count must match exactly: "1 2" where three numbers are asked for fails.
    if (parts.size() != count) return false;
    for (int i = 0; i < count; ++i) {
        // Rejects a value that parses but is infinite or NaN. On failure, `out` may already hold
        // the earlier values.
        if (!ParseNumber(parts[i].toStdString(), &out[i]) || !std::isfinite(out[i])) return false;
    }
    return true;
}

}  // namespace

// Shared through a shared_ptr so undo steps and the save hooks can hold weak pointers. Once s_ is
// reset or replaced, those steps and hooks find the state gone and do nothing to it.
struct StageEditor::State {
    QString path;  // the .stage, absolute
    // Saved() compares only the dancers of `full` and `saved`, so a change of music alone does not
    // count as unsaved.
    Stage full;    // every dancer the file names, as edited
    Stage saved;   // as on disk
    // Only the dancers whose figures could load, so it may hold fewer than `full`.
    LoadedStage loaded;
    // Example: full has A, B, C and B could not load; loaded holds A, C and fullOf is {0, 2}.
    std::vector<int> fullOf;        // per dancer of `loaded`: its index in `full`
    // Follow compares the current names with this list to decide whether the figures must load
    // again.
    std::vector<std::string> mods;  // full's .mod names when `loaded` was made
    // Put clamps it after an undo or redo shrinks the list.
    int edited = 0;                 // an index of full.dancers
    QString editedMod;              // its .mod, canonical
    // Caches the document path so Active touches the file system only when the document's name
    // changes.
    QString docPath;                // the document's path last seen to be editedMod
    // Set by Open. Called before the state is dropped or replaced, so the hooks installed by Open
    // do not outlive this stage.
    std::function<void()> unhook;   // takes the save hook back
    // The handle a press holds, and the drag's start.
    struct Hold {
        // kHandleNone means no drag is under way; HandleDrag, HandleRelease and HandleCancel then
        // do nothing.
        StageEditor::Handle handle = StageEditor::kHandleNone;
        // The whole list, so that a release or a cancel can put every dancer back before one step
        // is recorded.
        std::vector<StageDancer> before;  // every dancer at the press
        D3DXVECTOR3 from{};               // where the press met the floor, in the view's world
        // In radians. `last` is the angle of the previous drag point; `swept` is the unwound total
        // since the press.
        float last = 0, swept = 0;        // the ring: the cursor's angle about the feet, and the sweep
    } hold;
};

namespace {

// Loads the dancers' figures for `s.full`; false with *why.
bool LoadFigures(StageEditor::State* s, QString* why) {
    // Loads into a local first, so a failure leaves the state's figures and mapping as they were.
    LoadedStage loaded;
    if (!LoadStageDancers(s->path, s->full, true, &loaded, why)) return false;
    // The loader keeps the dancers in order and only leaves some out; equal
    // dancers name one file and share its fate, so the first match is theirs.
    std::vector<int> fullOf;
    // Two-pointer match: k walks `full` and stops at each loaded dancer. For full A, B, C and
    // loaded A, C: A matches at 0 and k becomes 1; C skips B and matches at 2. A loaded dancer
    // with no match gets full's size, which Follow's bounds check skips.
    size_t k = 0;
    for (const StageDancer& d : loaded.stage.dancers) {
        while (k < s->full.dancers.size() && !(s->full.dancers[k] == d)) ++k;
        fullOf.push_back(int(k));
        ++k;
    }
    // The state changes only after loading succeeded.
    s->loaded = std::move(loaded);
    s->fullOf = std::move(fullOf);
    // Remembers the names at this load for Follow's later comparison.
    s->mods = ModsOf(s->full);
    return true;
}

// `s.loaded` follows `s.full`: the places, turns and delays taken over, the
// figures loaded again when the dancers' files changed.
void Follow(StageEditor::State* s) {
    // The music is taken over on every call, whether or not the figures load again.
    s->loaded.stage.music = s->full.music;
    // A different file list means loading every figure again. The loader is given `full`, so its
    // dancers already carry the new places. On failure the old figures stay and the reason is
    // shown.
    if (ModsOf(s->full) != s->mods) {
        QString why;
        if (!LoadFigures(s, &why)) Tell(why);
        return;
    }
    // Same files: each loaded dancer takes its entry from `full` through fullOf. Indexes outside
    // `full` are skipped.
    for (size_t i = 0; i < s->fullOf.size(); ++i)
        if (s->fullOf[i] >= 0 && size_t(s->fullOf[i]) < s->full.dancers.size())
            s->loaded.stage.dancers[i] = s->full.dancers[size_t(s->fullOf[i])];
}

// Linear search of fullOf. Gives -1 when that dancer of `full` is not among the loaded ones.
int LoadedIndexOf(const StageEditor::State& s, int dancer) {
    for (size_t i = 0; i < s.fullOf.size(); ++i)
        if (s.fullOf[i] == dancer) return int(i);
    return -1;
}

// A change of the stage, taken back and done again as a whole.
class StageStep final : public UndoStep {
public:
    // Holds the state only weakly: after the stage is closed, undoing or redoing this step changes
    // nothing.
    StageStep(std::weak_ptr<StageEditor::State> s, Stage before, Stage after)
        : s_(std::move(s)), before_(std::move(before)), after_(std::move(after)) {}
    void Undo() override { Put(before_); }
    void Redo() override { Put(after_); }
    // Counts the step itself and both dancer lists at the fixed size of StageDancer.
    size_t Bytes() const override {
        return sizeof *this + (before_.dancers.size() + after_.dancers.size()) * sizeof(StageDancer);
    }

private:
    // Only the dancers are replaced; the stage's music is left as it is.
    void Put(const Stage& stage) {
        const std::shared_ptr<StageEditor::State> s = s_.lock();
        if (!s) return;
        s->full.dancers = stage.dancers;
        // Keeps `edited` inside the list. Example: undoing an add while the added dancer (index 3)
        // was edited leaves 3 dancers, so `edited` becomes min(3, 2) = 2.
        s->edited = std::min(s->edited, int(s->full.dancers.size()) - 1);
        // Follow loads the figures again when the step added or removed a file.
        Follow(s.get());
    }
    std::weak_ptr<StageEditor::State> s_;
    Stage before_, after_;
};

// The placement that takes the edited dancer's place and facing off: the view
// stays the edited figure's own.
D3DXMATRIX FromEdited(const StageEditor::State& s) {
    // The inverse of the edited dancer's placement. Multiplied after any other dancer's placement,
    // it moves a dancer standing at the edited one's place and facing to the view's origin.
    D3DXMATRIX place = DancerPlacement(s.full.dancers[size_t(s.edited)]), inverse;
    D3DXMatrixInverse(&inverse, nullptr, &place);
    return inverse;
}

// Poses dancer `i` of `s.loaded` as it stands at `step`, seen from the edited one.
MOTIONOBJ* PoseOther(StageEditor::State* s, size_t i, int64_t step, const D3DXMATRIX& fromEdited) {
    // The posed root is placed at once and returned for immediate use. A later call that poses the
    // same figure moves it again.
    PoseStageDancer(&s->loaded, i, step);
    MOTIONOBJ* root = s->loaded.figures[s->loaded.figureOf[i]]->data.pTop;
    PlaceFigure(root, fromEdited);
    return root;
}

// The handles on the floor, in units of the stage: a ring about a figure's
// feet, and arrows from it that end short of a dancer added beside (1.5 away).
constexpr float kRingRadius = 0.6f, kArrowEnd = 1.2f;
// How near a press must come to a handle, in pixels.
constexpr float kHandleGrabPixels = 7.0f;
// The ring is drawn and hit-tested as 48 straight chords.
constexpr int kHandleRingSegments = 48;
// Turns radians into degrees (about 57.3 per radian).
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// The stage's axis `axis` (0 x, 2 z) in the view's world.
D3DXVECTOR3 StageAxis(const StageEditor::State& s, int axis) {
    // A unit vector along x or z, reached by indexing the vector's floats in order.
    // TransformNormal ignores translation, so only the edited dancer's turn and mirror affect the
    // result.
    D3DXVECTOR3 a(0, 0, 0), out;
    (&a.x)[axis] = 1;
    const D3DXMATRIX from = FromEdited(s);
    D3DXVec3TransformNormal(&out, &a, &from);
    return out;
}

// Where the ray under client point (x, y) meets the floor of the view's world.
bool FloorUnder(int x, int y, D3DXVECTOR3* at) {
    // Meets the ray with the plane y = 0. A nearly level ray (|dy| < 1e-6) and a meeting point
    // outside the from–to segment both fail. Example: from.y = 5 and to.y = -5 give t = 0.5, the
    // midpoint.
    PickRay ray;
    if (!RayUnder(x, y, &ray)) return false;
    const D3DXVECTOR3 d = ray.to - ray.from;
    if (std::abs(d.y) < 1e-6f) return false;
    const float t = -ray.from.y / d.y;
    if (!(t >= 0 && t <= 1)) return false;
    *at = ray.from + d * t;
    return true;
}

// Pixels from (x, y) to the segment a-b on the screen.
float ToSegment(float x, float y, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    // Projects the point onto the segment and clamps the parameter to [0, 1]. A zero-length
    // segment measures from a. Example: a (0,0), b (10,0), point (15,3): t = 1.5 clamps to 1,
    // giving hypot(5, 3) ≈ 5.83.
    const float ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
    float t = len2 > 0 ? ((x - a.x) * ex + (y - a.y) * ey) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(x - (a.x + t * ex), y - (a.y + t * ey));
}

// Nearest multiple of `step`. Example: Rounded(1.234, 0.01) = 1.23.
double Rounded(double v, double step) { return std::round(v / step) * step; }

}  // namespace

StageEditor::StageEditor() = default;

// Takes the save hooks back, since they capture `this`.
StageEditor::~StageEditor() {
    if (s_ && s_->unhook) s_->unhook();
}

bool StageEditor::Active() {
    if (!s_) return false;
    // Asked every frame: the file system only when the document's name changed.
    const QString doc = DocumentPath();
    if (doc == s_->docPath) return true;
    // Compares canonical paths, so the same file under another spelling keeps the stage open and
    // is cached as the new docPath.
    if (CanonicalPath(doc) == s_->editedMod) {
        s_->docPath = doc;
        return true;
    }
    // Another document: the stage is closed.
    if (s_->unhook) s_->unhook();
    s_.reset();
    return false;
}

QString StageEditor::Path() const { return s_ ? s_->path : QString(); }

// With no stage open, returns a static empty stage, so callers always get a valid reference.
const Stage& StageEditor::Current() const {
    static const Stage kNone;
    return s_ ? s_->full : kNone;
}

// -1 when no stage is open.
int StageEditor::Edited() const { return s_ ? s_->edited : -1; }

// True when no stage is open. Only the dancers are compared, not the music.
bool StageEditor::Saved() const { return !s_ || s_->full.dancers == s_->saved.dancers; }

void StageEditor::OpenCommand() {
    FileQuestion q;
    q.title = QCoreApplication::translate("StageEditor", "ステージを開く");
    q.filters = {QCoreApplication::translate("StageEditor", "ステージ (*.stage)")};
    q.startDir = LocalToQString(CurrentPath);
    const FileAnswer a = CurrentPrompter()->AskFile(q);
    if (a.accepted && !a.path.isEmpty()) Open(a.path);
}

// The new state is built in full before it replaces s_, so every failure below leaves the stage
// that was open as it was.
bool StageEditor::Open(const QString& path, int dancer) {
    EndGestures();
    auto s = std::make_shared<State>();
    s->path = SplitPath(path).absolute;
    FileBytes bytes;
    // Reads at most kStageMaxBytes of a regular file; any read failure is shown with the path.
    const FileReadResult r = ReadRegularFile(QStringToLocal(s->path), kStageMaxBytes, &bytes);
    std::string error;
    if (!r) {
        Tell(path + QStringLiteral(": ") + QString::fromUtf8(FileReadErrorText(r)));
        return false;
    }
    if (!ReadStage(std::string_view(reinterpret_cast<const char*>(bytes.data.get()), bytes.size), &s->full,
                   &error)) {
        Tell(path + QStringLiteral(": ") + QString::fromUtf8(error));
        return false;
    }
    // The freshly read stage is the saved one, so Saved() starts true.
    s->saved = s->full;
    QString why;
    if (!LoadFigures(s.get(), &why)) {
        Tell(why);
        return false;
    }
    // Dancers the reader left out come first, then the loader's notices, with lines already listed
    // skipped.
    QStringList notices;
    for (const std::string& line : s->full.leftOut) notices << QString::fromUtf8(line);
    for (const QString& line : s->loaded.notices)
        if (!notices.contains(line)) notices << line;
    // A stage with no dancer that can be danced is refused, with the reasons.
    if (s->fullOf.empty()) {
        Tell(QCoreApplication::translate("StageEditor", "%1: 踊れる踊り手がいません。").arg(path) +
             QStringLiteral("\n") + notices.join(QLatin1Char('\n')));
        return false;
    }
    if (!notices.isEmpty()) Tell(notices.join(QLatin1Char('\n')));
    // `dancer` is an index into `full`. When that dancer was left out or is out of range, the
    // first loaded one is edited instead.
    int i = LoadedIndexOf(*s, dancer);
    if (i < 0) i = 0;
    const QString mod = s->loaded.figures[s->loaded.figureOf[size_t(i)]]->path;
    // The edited dancer's file must be the document. When opening it fails or is declined, the
    // document's path still differs and the open stops.
    if (CanonicalPath(DocumentPath()) != mod) {
        OpenPathCommand(mod);
        if (CanonicalPath(DocumentPath()) != mod) return false;
    }
    // fullOf turns the loaded index back into an index of `full`.
    s->edited = s->fullOf[size_t(i)];
    s->editedMod = mod;
    // The old stage's hooks are cleared before the new ones are installed.
    if (s_ && s_->unhook) s_->unhook();
    s_ = std::move(s);
    // "保存" saves the stage with the dancer while this stage is the one open.
    std::weak_ptr<State> weak = s_;
    // Runs only while this state is still the open stage and its dancer is the document. Otherwise
    // it removes itself and does a plain save of the choreography.
    SetSaveInstead([this, weak] {
        if (weak.lock() == s_ && Active()) return Save();
        SetSaveInstead({});
        return SaveCommand();
    });
    // Saved under another name, the dancer leaves the stage: its own changes are asked about first.
    SetBeforeSaveAs([this, weak] {
        if (weak.lock() != s_ || !Active() || Saved()) return true;
        switch (
            MessageBoxA(QCoreApplication::translate("StageEditor",
                                                    "%1 への変更が保存されていません。保存しますか？\n"
                                                    "振り付けを別の名前で保存すると、ステージを閉じます。")
                            .arg(SplitPath(s_->path).name),
                        Caption(), MB_SAVECHANGES)) {
            case IDYES:
                return SaveStageOnly();
            case IDNO:
                return true;
            default:
                return false;
        }
    });
    // Clears both hooks. The lambda holds the state only weakly, so the state does not keep itself
    // alive.
    s_->unhook = [weak] {
        if (weak.expired()) return;
        SetSaveInstead({});
        SetBeforeSaveAs({});
    };
    // The stage's stored song becomes the document's, resolved against the stage's folder.
    if (s_->full.music) SetDocumentMusic(MusicOfStored(*s_->full.music, SplitPath(s_->path).folder));
    return true;
}

void StageEditor::NewCommand() {
    // A new stage starts with the document as its only dancer, so the document must have a file.
    if (DocumentPath().isEmpty()) {
        Tell(QCoreApplication::translate(
            "StageEditor",
            "先に振り付けを保存してください。新しいステージはその振り付けの踊り手ひとりで始まります。"));
        return;
    }
    const PathParts doc = SplitPath(DocumentPath());
    FileQuestion q;
    q.title = QCoreApplication::translate("StageEditor", "新しいステージ");
    q.filters = {QCoreApplication::translate("StageEditor", "ステージ (*.stage)")};
    q.startDir = doc.folder;
    // Suggests the document's base name with the stage extension in its folder. completeBaseName
    // drops only the last suffix: "a.b.mod" gives "a.b".
    q.startFile =
        QDir(doc.folder).filePath(QFileInfo(doc.name).completeBaseName() + QLatin1String(kStageExtension));
    q.save = true;
    const FileAnswer a = CurrentPrompter()->AskFile(q);
    if (!a.accepted || a.path.isEmpty()) return;
    QString path = a.path;
    // A name typed without any suffix gets the stage extension.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1String(kStageExtension);
    New(path);
}

// Writes a stage file with one dancer, the document, at the default place, then opens it like any
// other stage. A failed write opens nothing.
bool StageEditor::New(const QString& path) {
    const QString absolute = SplitPath(path).absolute;
    const QString folder = SplitPath(absolute).folder;
    Stage stage;
    StageDancer d;
    d.mod = StageModName(folder, DocumentPath());
    stage.dancers.push_back(d);
    // The current song is stored relative to the stage's folder.
    if (DocumentMusic().HasSong()) stage.music = StoredMusicOf(DocumentMusic(), folder, nullptr);
    std::string why;
    if (!WriteFileAtomically(QStringToLocal(absolute), WriteStage(stage), &why)) {
        Tell(QCoreApplication::translate("StageEditor", "%1を保存できませんでした。\n%2")
                 .arg(path, QString::fromUtf8(why)));
        return false;
    }
    return Open(absolute);
}

void StageEditor::AddDancerCommand() {
    if (!Active()) {
        Tell(QCoreApplication::translate(
            "StageEditor",
            "ステージが開かれていません。「ステージを開く…」か「新しいステージ…」を先に選んでください。"));
        return;
    }
    FileQuestion q;
    q.title = QCoreApplication::translate("StageEditor", "ステージに踊り手を追加");
    q.filters = {QCoreApplication::translate("StageEditor", "振り付け (*.mod)")};
    q.startDir = SplitPath(s_->path).folder;
    const FileAnswer a = CurrentPrompter()->AskFile(q);
    if (a.accepted && !a.path.isEmpty()) AddDancer(a.path);
}

bool StageEditor::AddDancer(const QString& modPath) {
    if (!Active()) return false;
    const Stage before = s_->full;
    // A full stage is refused before anything changes.
    if (before.dancers.size() >= kStageMaxDancers) {
        Tell(QCoreApplication::translate("StageEditor", "ステージの踊り手は %1 人までです。")
                 .arg(kStageMaxDancers));
        return false;
    }
    StageDancer d;
    d.mod = StageModName(SplitPath(s_->path).folder, modPath);
    // Beside the last one, on its right.
    if (!before.dancers.empty()) {
        // The new dancer stands 1.5 to the right of the last one, clamped to the stage. Example:
        // last at x = 1.5, z = -1 gives x = 3.0, z = -1. The first dancer of an empty list keeps
        // the defaults.
        d.x = std::clamp(before.dancers.back().x + 1.5, -kStageMaxPlace, kStageMaxPlace);
        d.z = before.dancers.back().z;
    }
    s_->full.dancers.push_back(d);
    Follow(s_.get());
    // Follow loaded the figures again, as the file list changed. If the new last dancer is not
    // among the loaded ones, its file could not be danced.
    if (LoadedIndexOf(*s_, int(s_->full.dancers.size()) - 1) < 0) {
        // Its file cannot be danced: the stage stays as it was.
        QStringList why;
        // Keeps only the loader's notices that mention the new dancer's .mod name.
        for (const QString& line : s_->loaded.notices)
            if (line.contains(QString::fromStdString(d.mod))) why << line;
        // Restoring `full` and following again reloads the figures as they were.
        s_->full = before;
        Follow(s_.get());
        Tell(QCoreApplication::translate("StageEditor", "%1 を踊り手にできません。").arg(modPath) +
             (why.isEmpty() ? QString() : QStringLiteral("\n") + why.join(QLatin1Char('\n'))));
        return false;
    }
    // Recorded only after success, so one undo removes the added dancer.
    RecordStep(QCoreApplication::translate("StageEditor", "踊り手を追加"),
               std::make_unique<StageStep>(s_, before, s_->full));
    return true;
}

void StageEditor::SetDancer(int index, const StageDancer& dancer, const QString& text) {
    if (!Active() || index < 0 || index >= int(s_->full.dancers.size())) return;
    // An unchanged dancer records no step, so repeated commands leave no empty undo entries.
    if (s_->full.dancers[size_t(index)] == dancer) return;
    const Stage before = s_->full;
    s_->full.dancers[size_t(index)] = dancer;
    Follow(s_.get());
    RecordStep(text, std::make_unique<StageStep>(s_, before, s_->full));
}

void StageEditor::PlaceCommand() {
    if (!Active()) return;
    // The prompt starts with the current x, z and facing in degrees.
    StageDancer d = s_->full.dancers[size_t(s_->edited)];
    QString text = Number(d.x) + QLatin1Char(' ') + Number(d.z) + QLatin1Char(' ') + Number(d.facing);
    const QString title = QCoreApplication::translate("StageEditor", "踊り手の位置と向き");
    if (!CurrentPrompter()->AskLabelledText(
            title, QCoreApplication::translate("StageEditor", "x z 向き（度）"), &text))
        return;
    double v[3];
    // x and z must each be within kStageMaxPlace, and the facing within kStageMaxFacing, or
    // nothing changes.
    if (!ReadNumbers(text, 3, v) || std::abs(v[0]) > kStageMaxPlace || std::abs(v[1]) > kStageMaxPlace ||
        std::abs(v[2]) > kStageMaxFacing) {
        MessageBoxA(
            QCoreApplication::translate(
                "StageEditor", "「1.5 0 90」のように、x、z（%1 以内）と向き（度）を入力してください。")
                .arg(kStageMaxPlace),
            title, MB_OK);
        return;
    }
    d.x = v[0], d.z = v[1], d.facing = v[2];
    SetDancer(s_->edited, d, QCoreApplication::translate("StageEditor", "踊り手を移動"));
}

void StageEditor::MirrorCommand() {
    if (!Active()) return;
    StageDancer d = s_->full.dancers[size_t(s_->edited)];
    d.mirror = !d.mirror;
    SetDancer(s_->edited, d, QCoreApplication::translate("StageEditor", "踊り手を左右反転"));
}

void StageEditor::DelayCommand() {
    if (!Active()) return;
    StageDancer d = s_->full.dancers[size_t(s_->edited)];
    QString text = Number(d.delayBeats) + QLatin1Char(' ') + Number(d.delaySeconds);
    const QString title = QCoreApplication::translate("StageEditor", "踊り手の遅れ");
    if (!CurrentPrompter()->AskLabelledText(title, QCoreApplication::translate("StageEditor", "拍 秒"),
                                            &text))
        return;
    double v[2];
    // Beats and seconds must each be non-negative and within their limits.
    if (!ReadNumbers(text, 2, v) || v[0] < 0 || v[1] < 0 || v[0] > kStageMaxDelayBeats ||
        v[1] > kStageMaxDelaySeconds) {
        MessageBoxA(QCoreApplication::translate(
                        "StageEditor", "「2 0」のように、拍と秒（どちらも 0 以上）を入力してください。"),
                    title, MB_OK);
        return;
    }
    d.delayBeats = v[0], d.delaySeconds = v[1];
    SetDancer(s_->edited, d, QCoreApplication::translate("StageEditor", "踊り手の遅れ"));
}

void StageEditor::ArrangeCommand() {
    if (!Active()) return;
    // Ids are the formation plus one, so a dismissed menu (0 or less) chooses nothing.
    const std::vector<MenuEntry> entries = {
        {1 + int(Formation::Line), QCoreApplication::translate("StageEditor", "横一列")},
        {1 + int(Formation::TwoLines), QCoreApplication::translate("StageEditor", "二列")},
        {1 + int(Formation::V), QCoreApplication::translate("StageEditor", "V 字")},
        {1 + int(Formation::Circle), QCoreApplication::translate("StageEditor", "円")},
        {1 + int(Formation::Grid), QCoreApplication::translate("StageEditor", "格子")}};
    const int chosen = CurrentPrompter()->PopupMenu(entries, QCursor::pos());
    if (chosen <= 0) return;
    // The spacing offered first matches the gap AddDancer leaves between dancers.
    QString text = QStringLiteral("1.5");
    const QString title = QCoreApplication::translate("StageEditor", "並べる");
    if (!CurrentPrompter()->AskLabelledText(title, QCoreApplication::translate("StageEditor", "間隔"), &text))
        return;
    double spacing = 0;
    // The spacing must be greater than 0 and at most kStageMaxPlace.
    if (!ReadNumbers(text, 1, &spacing) || spacing <= 0 || spacing > kStageMaxPlace) {
        MessageBoxA(QCoreApplication::translate("StageEditor", "間隔は 0 より大きい数で入力してください。"),
                    title, MB_OK);
        return;
    }
    Arrange(Formation(chosen - 1), spacing);
}

void StageEditor::Arrange(Formation formation, double spacing) {
    if (!Active()) return;
    const Stage before = s_->full;
    // The formation may place dancers beyond the stage's limits, so each place is clamped
    // afterwards.
    ArrangeStage(&s_->full, formation, spacing);
    for (StageDancer& d : s_->full.dancers) {
        d.x = std::clamp(d.x, -kStageMaxPlace, kStageMaxPlace);
        d.z = std::clamp(d.z, -kStageMaxPlace, kStageMaxPlace);
    }
    // A formation that moves nobody records no step.
    if (s_->full.dancers == before.dancers) return;
    Follow(s_.get());
    RecordStep(QCoreApplication::translate("StageEditor", "並べる"),
               std::make_unique<StageStep>(s_, before, s_->full));
}

void StageEditor::Nudge(double dx, double dz) {
    if (!Active()) return;
    StageDancer d = s_->full.dancers[size_t(s_->edited)];
    // Clamped to the stage. At an edge, a further nudge gives an equal dancer and SetDancer
    // records nothing.
    d.x = std::clamp(d.x + dx, -kStageMaxPlace, kStageMaxPlace);
    d.z = std::clamp(d.z + dz, -kStageMaxPlace, kStageMaxPlace);
    SetDancer(s_->edited, d, QCoreApplication::translate("StageEditor", "踊り手を移動"));
}

// Writes only the .stage, atomically, with `full` and its music as they are; the choreography is
// not written.
bool StageEditor::SaveStageOnly() {
    if (!Active()) return false;
    State& s = *s_;
    std::string why;
    bool saved = false;
    try {
        saved = WriteFileAtomically(QStringToLocal(s.path), WriteStage(s.full), &why);
    } catch (const std::bad_alloc&) {
        why =
            QCoreApplication::translate("StageEditor", "メモリが足りないため保存できません。").toStdString();
    }
    if (!saved) {
        MessageBoxA(QCoreApplication::translate("StageEditor", "%1を保存できませんでした。\n%2")
                        .arg(SplitPath(s.path).name, QString::fromUtf8(why)),
                    Caption(), MB_OK);
        return false;
    }
    // Only a successful write makes the stage count as saved.
    s.saved = s.full;
    return true;
}

bool StageEditor::Save() {
    if (!Active()) return false;
    State& s = *s_;
    // The stage is saved with the song the editor plays now. The old stored entry is passed along,
    // and with no song the music entry goes.
    Stage out = s.full;
    // The song the editor plays is the stage's.
    const QString folder = SplitPath(s.path).folder;
    if (DocumentMusic().HasSong())
        out.music = StoredMusicOf(DocumentMusic(), folder, out.music ? &*out.music : nullptr);
    else
        out.music.reset();
    QString why;
    bool saved = false;
    try {
        // Writes the choreography and the stage file in one call. On failure neither the saved
        // state nor the music is updated.
        saved = SaveChoreographyWith(&Cha, Cha.pTop, DocumentPath(),
                                     {{QStringToLocal(s.path), WriteStage(out)}}, &why);
    } catch (const std::bad_alloc&) {
        why = QCoreApplication::translate("StageEditor", "メモリが足りないため保存できません。");
    }
    if (!saved) {
        MessageBoxA(QCoreApplication::translate("StageEditor",
                                                "%1を保存できませんでした。古いファイルはそのままです。\n%2")
                        .arg(SplitPath(s.path).name, why),
                    Caption(), MB_OK);
        return false;
    }
    // The stored music and the saved copy follow only after success.
    s.full.music = out.music;
    s.saved = s.full;
    // Dancers sharing the edited .mod dance it as saved now.
    QString reload;
    // Other dancers that name the edited .mod load it again, so they dance it as just saved.
    if (!LoadFigures(&s, &reload)) Tell(reload);
    return true;
}

// The document's current position in steps, plus the edited dancer's delay, so the others can be
// posed on the same stage clock.
int64_t StageEditor::StepNow() {
    if (!Active()) return 0;
    // The document's own time, at the speeds its playback runs (the common one on the pose page).
    DanceTiming t;
    // Btflg 2 means one common speed; otherwise each slot has its own.
    t.perSlot = Btflg != 2;
    t.common = AnimeFramePlus;
    int64_t local = 0;
    // While playing, counts the steps before the playing slot, then adds the slot's fraction.
    // Example: speed 0.25, AnimeFrame 0.5 adds 0.5 / 0.25 = 2 steps. When not playing, the current
    // slot No, clamped, is used.
    if (Cha.Playing == 1 && Cha.PlayNo > 0 && Cha.PlayNo < kSlotCount) {
        t.to = Cha.PlayNo - 1;
        local = DanceSteps(Cha, t);
        const float speed = t.perSlot ? Cha.Speed[Cha.PlayNo] : t.common;
        if (speed > 0) local += int64_t(std::llround(std::clamp(Cha.AnimeFrame, 0.0f, 1.0f) / speed));
    } else {
        t.to = std::clamp(No, 0, kSlotCount - 1);
        local = DanceSteps(Cha, t);
    }
    const int i = LoadedIndexOf(*s_, s_->edited);
    // A left-out edited dancer adds no delay.
    return local + (i < 0 ? 0 : StageDelaySteps(s_->loaded, size_t(i)));
}

void StageEditor::DrawOthers() {
    if (!Active()) return;
    const int64_t step = StepNow();
    const D3DXMATRIX from = FromEdited(*s_);
    // The edited dancer is the document's own figure and is drawn by the editor, so it is skipped.
    // Each other dancer is posed and drawn in turn.
    for (size_t i = 0; i < s_->fullOf.size(); ++i) {
        if (s_->fullOf[i] == s_->edited) continue;
        MOTIONOBJ* root = PoseOther(s_.get(), i, step, from);
        Parts(root, root);
    }
    DrawHandles();
}

D3DXVECTOR3 StageEditor::HandlePoint(Handle h, float t) {
    // Points are in the view's world, whose origin is the edited dancer's feet. With no stage
    // open, every point is the origin.
    if (!Active() || h == kHandleNone) return {0, 0, 0};
    if (h == kHandleRing) {
        // t in [0, 1] runs once around the ring. Example: t = 0.25 gives (0, 0, 0.6).
        const float a = t * 2 * D3DX_PI;
        return {kRingRadius * std::cos(a), 0, kRingRadius * std::sin(a)};
    }
    // An arrow runs from the ring (t = 0) to kArrowEnd (t = 1) along the stage's axis. Example: t
    // = 0.5 gives 0.9 along it.
    return StageAxis(*s_, h == kHandleX ? 0 : 2) * (kRingRadius + t * (kArrowEnd - kRingRadius));
}

void StageEditor::DrawHandles() {
    IDirect3DDevice9* d = lpD3DDevice;
    if (!d) return;
    // Colours are indexed by the handle's value; the held handle shows yellow.
    constexpr DWORD kColour[3] = {0xFFFF3030, 0xFF3060FF, 0xFF30D0D0}, kHeld = 0xFFFFFF00;
    // The ring, and each arrow as its two shafts and two barbs.
    std::array<COLOR_LINE, 2 * (kHandleRingSegments + 2 * 4)> lines;
    size_t n = 0;
    auto line = [&](const D3DXVECTOR3& a, const D3DXVECTOR3& b, Handle h) {
        const DWORD colour = h == s_->hold.handle ? kHeld : kColour[h];
        lines[n++] = {a, colour};
        lines[n++] = {b, colour};
    };
    for (int k = 0; k < kHandleRingSegments; ++k)
        line(HandlePoint(kHandleRing, float(k) / kHandleRingSegments),
             HandlePoint(kHandleRing, float(k + 1) / kHandleRingSegments), kHandleRing);
    for (Handle h : {kHandleX, kHandleZ}) {
        const D3DXVECTOR3 tip = HandlePoint(h, 1), along = StageAxis(*s_, h == kHandleX ? 0 : 2);
        // A perpendicular to the arrow in the floor plane, used to spread the shafts and barbs
        // sideways.
        const D3DXVECTOR3 side(-along.z, 0, along.x);
        // A double shaft, apart from the floor's axis lines it may lie on.
        for (float sign : {-1.0f, 1.0f}) {
            // Each shaft is offset 0.03 to one side and stops 0.15 short of the tip. Each barb
            // runs from the tip 0.25 back and 0.14 out.
            line(HandlePoint(h, 0) + side * (sign * 0.03f), tip - along * 0.15f + side * (sign * 0.03f), h);
            line(tip, tip - along * 0.25f + side * (sign * 0.14f), h);
        }
    }
    // Over the figures, whole: what shows can be taken.
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetTexture(0, nullptr);
    d->SetTransform(D3DTS_WORLD, &kIdentityMatrix);
    d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    d->DrawPrimitiveUP(D3DPT_LINELIST, UINT(n / 2), lines.data(), sizeof(COLOR_LINE));
    d->SetRenderState(D3DRS_ZENABLE, TRUE);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
}

StageEditor::Handle StageEditor::HandleAt(int x, int y) {
    // A marker near the press wins over every stage handle.
    if (!Active() || !Cha.pTop || MarkerNear(Cha.pTop, x, y)) return kHandleNone;
    const GizmoView v = CurrentGizmoView();
    auto screen = [&](const D3DXVECTOR3& p) {
        D3DXVECTOR3 out;
        D3DXVec3Project(&out, &p, &v.viewport, &v.proj, &v.view, nullptr);
        return out;
    };
    Handle best = kHandleNone;
    // Only segments within 7 pixels qualify. The strict `<` lets an earlier segment keep a tie, so
    // the ring wins over an arrow at an equal distance.
    float nearest = kHandleGrabPixels;
    auto consider = [&](Handle h, const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        const D3DXVECTOR3 sa = screen(a), sb = screen(b);
        // Behind the eye a point projects nowhere sensible.
        if (sa.z < 0 || sa.z > 1 || sb.z < 0 || sb.z > 1) return;
        const float d = ToSegment(float(x), float(y), sa, sb);
        if (d < nearest) nearest = d, best = h;
    };
    for (int k = 0; k < kHandleRingSegments; ++k)
        consider(kHandleRing, HandlePoint(kHandleRing, float(k) / kHandleRingSegments),
                 HandlePoint(kHandleRing, float(k + 1) / kHandleRingSegments));
    for (Handle h : {kHandleX, kHandleZ}) consider(h, HandlePoint(h, 0), HandlePoint(h, 1));
    return best;
}

bool StageEditor::HandlePress(int x, int y) {
    // A drag still held is ended first and recorded as its own step.
    HandleRelease();
    const Handle h = HandleAt(x, y);
    D3DXVECTOR3 at;
    if (h == kHandleNone || !FloorUnder(x, y, &at)) return false;
    State::Hold hold;
    hold.handle = h;
    hold.before = s_->full.dancers;
    hold.from = at;
    // The press's angle about the view's origin, the edited dancer's feet, which the ring sweep
    // starts from.
    hold.last = std::atan2(at.z, at.x);
    s_->hold = std::move(hold);
    return true;
}

void StageEditor::HandleDrag(int x, int y) {
    if (!s_ || s_->hold.handle == kHandleNone || !Active()) return;
    State::Hold& hold = s_->hold;
    D3DXVECTOR3 at;
    if (!FloorUnder(x, y, &at)) return;
    // Each move starts again from the dancer as it was at the press, so rounding does not
    // accumulate over the drag.
    StageDancer d = hold.before[size_t(s_->edited)];
    if (hold.handle == kHandleRing) {
        // The sweep about the feet, unwound: a turn and more is a turn and more.
        const float a = std::atan2(at.z, at.x);
        // Unwraps the step across ±π. Example: last 3.1 and a = -3.1 give -6.2, corrected to about
        // +0.083.
        float step = a - hold.last;
        if (step > D3DX_PI) step -= 2 * D3DX_PI;
        if (step < -D3DX_PI) step += 2 * D3DX_PI;
        hold.swept += step;
        hold.last = a;
        // A turn about y by +facing takes the floor's angle atan2(z, x) down.
        d.facing =
            std::clamp(Rounded(d.facing - hold.swept * kDegrees, 0.1), -kStageMaxFacing, kStageMaxFacing);
    } else {
        // The floor's travel in the view, taken into the stage's axes by the
        // dancer's facing at the press (the view turns with it).
        const D3DXVECTOR3 moved = at - hold.from;
        // Uses the placement at the press, since the view turns with the dancer. The floor travel
        // is turned into stage axes, and only the held arrow's axis changes, rounded to 0.01 and
        // clamped.
        const D3DXMATRIX place = DancerPlacement(d);
        D3DXVECTOR3 onStage;
        D3DXVec3TransformNormal(&onStage, &moved, &place);
        if (hold.handle == kHandleX)
            d.x = std::clamp(Rounded(d.x + onStage.x, 0.01), -kStageMaxPlace, kStageMaxPlace);
        else
            d.z = std::clamp(Rounded(d.z + onStage.z, 0.01), -kStageMaxPlace, kStageMaxPlace);
    }
    // The drag changes `full` without recording a step; HandleRelease records it.
    s_->full.dancers[size_t(s_->edited)] = d;
    Follow(s_.get());
}

void StageEditor::HandleRelease() {
    if (!s_ || s_->hold.handle == kHandleNone) return;
    const Handle h = s_->hold.handle;
    // The hold is cleared before Active is asked, since Active may close the stage.
    const std::vector<StageDancer> before = std::move(s_->hold.before);
    s_->hold = {};
    if (!Active()) return;
    const StageDancer d = s_->full.dancers[size_t(s_->edited)];
    // Puts every dancer back as at the press, then sets the final one. The whole drag becomes one
    // undo step, and no step is recorded when it ended where it began.
    s_->full.dancers = before;
    Follow(s_.get());
    SetDancer(s_->edited, d,
              h == kHandleRing ? QCoreApplication::translate("StageEditor", "踊り手を回転")
                               : QCoreApplication::translate("StageEditor", "踊り手を移動"));
}

void StageEditor::HandleCancel() {
    if (!s_ || s_->hold.handle == kHandleNone) return;
    // Everything returns to the press's state and no step is recorded.
    s_->full.dancers = std::move(s_->hold.before);
    s_->hold = {};
    Follow(s_.get());
}

StageEditor::Handle StageEditor::HandleHeld() const { return s_ ? s_->hold.handle : kHandleNone; }

bool StageEditor::ClickAt(int x, int y) {
    if (!Active() || !Cha.pTop) return false;
    PickRay ray;
    if (!RayUnder(x, y, &ray)) return false;
    // The limit passed to RayHitsMesh, lowered by each hit, so only a nearer surface counts.
    float nearest = 2.0f, t = 0;
    // The document's own figure is tested first: a hit on it hides the dancers behind it.
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop))
        if (RayHitsMesh(p, ray, nearest, &t)) nearest = t;
    int who = -1;
    const int64_t step = StepNow();
    const D3DXMATRIX from = FromEdited(*s_);
    for (size_t i = 0; i < s_->fullOf.size(); ++i) {
        if (s_->fullOf[i] == s_->edited) continue;
        MOTIONOBJ* root = PoseOther(s_.get(), i, step, from);
        for (MOTIONOBJ* p = root; p; p = NextInWalk(p, root))
            if (RayHitsMesh(p, ray, nearest, &t)) nearest = t, who = s_->fullOf[i];
    }
    // Only a dancer hit nearer than anything else becomes the edited one.
    return who >= 0 && EditDancer(who);
}

bool StageEditor::EditDancer(int index) {
    if (!Active()) return false;
    const int i = LoadedIndexOf(*s_, index);
    if (i < 0) return false;
    const QString mod = s_->loaded.figures[s_->loaded.figureOf[size_t(i)]]->path;
    // A dancer that dances the document's own file only becomes the edited index; no document
    // changes.
    if (mod == s_->editedMod) {
        s_->edited = index;
        return true;
    }
    // Another file: its unsaved changes saved or given up, the stage's with them.
    if (!MaybeSaveChanges()) return false;
    const std::shared_ptr<State> s = s_;
    // Changes given up leave history that is not clean. The stage goes back to its saved state and
    // the history is cleared with it.
    if (!HistoryIsClean()) {
        s->full = s->saved;
        Follow(s.get());
        ClearHistory();
    }
    // Follow may have loaded the figures again, so the loaded index is looked up anew.
    const int again = LoadedIndexOf(*s, index);
    if (again < 0) return false;
    const QString file = s->loaded.figures[s->loaded.figureOf[size_t(again)]]->path;
    // The stage stays open across the change of document.
    const QString wasMod = s->editedMod;
    const int was = s->edited;
    // Set before the open, so Active sees the new document as this stage's and keeps it open.
    s->editedMod = file;
    s->edited = index;
    OpenPathCommand(file);
    // The new document did not open: the old edited dancer and file are put back.
    if (CanonicalPath(DocumentPath()) != file) {
        s->editedMod = wasMod;  // the old document stays, and the stage with it
        s->edited = was;
        return false;
    }
    // The new document plays the stage's song.
    if (s->full.music) SetDocumentMusic(MusicOfStored(*s->full.music, SplitPath(s->path).folder));
    return true;
}

void StageCommand(StageEditor* stage, int id) {
    // A dancer moves this far with each arrow.
    constexpr double kNudge = 0.5;
    // A command ends the drag under way, as its own step.
    stage->HandleRelease();
    const bool open = stage->Active();
    // Every command except opening or making a stage needs an open stage.
    if (!open && id != IDM_STAGE_OPEN && id != IDM_STAGE_NEW) {
        Tell(QCoreApplication::translate(
            "StageEditor",
            "ステージが開かれていません。「ステージを開く…」か「新しいステージ…」を先に選んでください。"));
        return;
    }
    switch (id) {
        case IDM_STAGE_OPEN:
            stage->OpenCommand();
            break;
        case IDM_STAGE_NEW:
            stage->NewCommand();
            break;
        case IDM_STAGE_ADD:
            stage->AddDancerCommand();
            break;
        case IDM_STAGE_PLACE:
            stage->PlaceCommand();
            break;
        case IDM_STAGE_MIRROR:
            stage->MirrorCommand();
            break;
        case IDM_STAGE_DELAY:
            stage->DelayCommand();
            break;
        case IDM_STAGE_ARRANGE:
            stage->ArrangeCommand();
            break;
        case IDM_STAGE_LEFT:
        case IDM_STAGE_RIGHT:
            // Left and right move the edited dancer along x by 0.5; back and front move it along
            // z.
            stage->Nudge(id == IDM_STAGE_LEFT ? -kNudge : kNudge, 0);
            break;
        case IDM_STAGE_BACK:
        case IDM_STAGE_FRONT:
            stage->Nudge(0, id == IDM_STAGE_BACK ? -kNudge : kNudge);
            break;
        default:
            break;
    }
}
