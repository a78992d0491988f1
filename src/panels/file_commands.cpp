// The editor's file commands (see file_commands.h).
#include "file_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "files/companion.h"
#include "files/modfile.h"
#include "model/pose_tools.h"
#include "model/segment_curves.h"
#include "pages.h"
#include "platform/os/file_io.h"
#include "ui/history.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/win/settings.h"
#include "render/meshes.h"
#include "render/mod_load.h"
#include "music_doc.h"
#include "platform/win/translations.h"

namespace {

LoadView gDefaultView;
LoadView* gLoadView = &gDefaultView;
QString gDocumentPath;

void ReleasePart(MOTIONOBJ* part, void*) { ReleasePartMeshes(part); }

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The companion file read with the document or last saved with it: what it
// holds beyond the song settings (keys of newer editors) is written back.
// None when the document has no companion or its companion could not be read.
std::optional<Companion> gCompanion;

// The song's path as the companion stores it: relative to the .mod's folder
// (with '/') for a song in it or below, else absolute.
std::string StoredSongPath(const QString& song, const QString& modFolder) {
    const QString folder = modFolder.endsWith(QLatin1Char('/')) ? modFolder : modFolder + QLatin1Char('/');
    if (song.startsWith(folder) && song.size() > folder.size()) return song.mid(folder.size()).toStdString();
    return song.toStdString();
}

// A stored song path as a file name: relative ones against the .mod's folder.
QString SongPath(const std::string& stored, const QString& modFolder) {
    const QString path = Utf8(stored);
    if (path.startsWith(QLatin1Char('/'))) return SplitPath(path).absolute;
    return SplitPath(modFolder + QLatin1Char('/') + path).absolute;
}

MusicSettings SettingsOf(const CompanionMusic& m, const QString& modFolder) {
    MusicSettings s;
    s.path = SongPath(m.path, modFolder);
    s.offset = m.offset;
    s.volume = m.volume;
    s.muted = m.muted;
    s.hasGrid = m.bpm.has_value();
    s.grid.bpm = m.bpm.value_or(s.grid.bpm);
    s.grid.firstBeat = m.firstBeat;
    for (const auto& [from, to] : m.fitted) s.fitted = WithFittedRange(std::move(s.fitted), from, to);
    if (m.beatsPerBar) {
        s.beatsPerBar = *m.beatsPerBar;
        s.barBeat = m.barBeat;
    }
    s.confidence = m.confidence;
    for (const auto& section : m.sections) s.sections.push_back({section.start, section.end, section.label});
    for (const auto& marker : m.markers) s.markers.push_back({marker.time, Utf8(marker.name)});
    return s;
}

}  // namespace

MusicSettings MusicOfStored(const CompanionMusic& stored, const QString& folder) {
    return SettingsOf(stored, folder);
}

CompanionMusic StoredMusicOf(const MusicSettings& music, const QString& folder, const CompanionMusic* kept) {
    CompanionMusic m;
    if (kept) m.unknown = kept->unknown;
    m.path = StoredSongPath(music.path, folder);
    m.offset = music.offset;
    m.volume = music.volume;
    m.muted = music.muted;
    if (music.hasGrid) m.bpm = music.grid.bpm;
    m.firstBeat = music.grid.firstBeat;
    m.fitted = music.fitted;
    if (music.beatsPerBar == 3 || music.beatsPerBar == 4) {
        m.beatsPerBar = music.beatsPerBar;
        m.barBeat = ((music.barBeat % music.beatsPerBar) + music.beatsPerBar) % music.beatsPerBar;
    }
    m.confidence = music.confidence;
    for (const auto& section : music.sections)
        m.sections.push_back({section.start, section.end, section.label});
    for (const auto& marker : music.markers) m.markers.push_back({marker.time, marker.name.toStdString()});
    return m;
}

namespace {

// The companion to save beside `modPath` (absolute), or none: a document
// without a song and without timing curves whose companion was not read
// needs none, unless one beside another file it now replaces would tell of
// that file's song or curves.
std::optional<Companion> CompanionFor(const QString& modPath) {
    const MusicSettings& music = DocumentMusic();
    const bool replacesOther =
        modPath != gDocumentPath && PathExists(Utf8(CompanionPathFor(modPath.toStdString())));
    if (!music.HasSong() && !AnySegmentCurve() && !gCompanion && !replacesOther) return std::nullopt;
    Companion c = gCompanion.value_or(Companion{});
    c.curves = CompanionCurvesOf(SegmentCurves);
    c.leftOut.clear();
    if (music.HasSong()) {
        c.music = StoredMusicOf(music, SplitPath(modPath).folder, c.music ? &*c.music : nullptr);
    } else {
        c.music.reset();
    }
    return c;
}

// Whether the .mod at `local` is the one `check` names, read piece by piece
// (a file that cannot be read is not).
bool SavedTogether(const std::string& local, const CompanionModCheck& check) {
    InputFile in;
    if (!in.Open(local, check.bytes) || in.Size() != check.bytes) return false;
    unsigned char piece[1 << 16];
    uint64_t hash = kModCheckStart;
    FileReadResult r;
    for (uint64_t at = 0; at < check.bytes;) {
        const size_t n = size_t(std::min<uint64_t>(sizeof piece, check.bytes - at));
        if (!in.ReadAt(at, piece, n, &r)) return false;
        hash = ModCheckAdd(hash, piece, n);
        at += n;
    }
    return hash == check.fnv1a64;
}

// Reads the companion beside `readPath`, the .mod just opened for the document
// `modPath` (the same file, or a copy of it), into the song settings and the
// segment curves; its relative song paths lead from the folder of `modPath`.
// Missing: no song, every segment linear. Unreadable: the same, and the
// notice returned says what was left out and why. A song that is not there
// stays in the settings (a save keeps it), and the notice names it, as it
// names each curve left out. Empty: nothing to tell.
QString OpenCompanion(const QString& modPath, const QString& readPath) {
    gCompanion.reset();
    ResetSegmentCurves();
    const std::string local = CompanionPathFor(QStringToLocal(readPath));
    FileBytes bytes;
    const FileReadResult r = ReadRegularFile(local, kCompanionMaxBytes, &bytes);
    if (!r && r.status == FileReadResult::OpenFailed && r.err == ENOENT) {
        SetNewDocumentMusic(MusicSettings{});
        return {};
    }
    Companion c;
    std::string error;
    if (!r) {
        error = FileReadErrorText(r);
    } else if (ReadCompanion(std::string_view(reinterpret_cast<const char*>(bytes.data.get()), bytes.size),
                             &c, &error)) {
        gCompanion = c;
    }
    if (!gCompanion) {
        SetNewDocumentMusic(MusicSettings{});
        return TrText(
                   "FileCommands",
                   "%1を読み込めないため、曲の設定（曲、テンポ、拍に合わせた範囲）とタイミングカーブなしで開"
                   "きました。\n%2")
            .arg(SplitPath(LocalToQString(local.c_str())).name, Utf8(error));
    }
    const MusicSettings music = c.music ? SettingsOf(*c.music, SplitPath(modPath).folder) : MusicSettings{};
    SetNewDocumentMusic(music);
    CurvesFromCompanion(c.curves, SegmentCurves);
    QString notice;
    if (c.mod && !SavedTogether(QStringToLocal(readPath), *c.mod))
        notice = TrText("FileCommands",
                        "%1は%2と一緒に保存されたものではありません（保存が途中で止まったか、"
                        "どちらかだけが別に保存されました）。曲の設定はそのまま読み込みました。")
                     .arg(SplitPath(LocalToQString(local.c_str())).name, SplitPath(readPath).name);
    if (music.HasSong() && !PathExists(music.path)) {
        if (!notice.isEmpty()) notice += QLatin1Char('\n');
        notice += TrText("FileCommands", "%1\n曲のファイルが見つかりません。曲の設定はそのまま残します。")
                      .arg(music.path);
    }
    const size_t camera = std::min(c.cameraLeftOut, c.leftOut.size());
    for (size_t i = 0; i < c.leftOut.size(); ++i) {
        // Curves first, then camera keys, each kind under its own heading.
        if (i == 0 || i == camera) {
            if (!notice.isEmpty()) notice += QLatin1Char('\n');
            notice +=
                (i < camera ? TrText("FileCommands",
                                     "%1のタイミングカーブのうち、次のものを読み飛ばしました（その区間は等速"
                                     "で再生します）。")
                            : TrText("FileCommands", "%1のカメラキーのうち、次のものを読み飛ばしました。"))
                    .arg(SplitPath(LocalToQString(local.c_str())).name);
        }
        notice += QLatin1Char('\n') + Utf8(c.leftOut[i]);
    }
    return notice;
}

// The bytes of a save to `path` (absolute), and the companion they hold.
ChoreographyBytes Encode(_MOTIONDATA* data, MOTIONOBJ* part, const QString& path,
                         std::optional<Companion>* companion) {
    ChoreographyBytes bytes;
    bytes.mod = ModEncode(data, part);
    *companion = CompanionFor(path);
    // The companion names the .mod it was saved with, so that an open finds
    // a pair that a cut-short save or another program split.
    if (*companion) {
        (*companion)->mod = ModCheckOf(bytes.mod);
        bytes.dance = WriteCompanion(**companion);
    }
    return bytes;
}

}  // namespace

void (*g_EndGestures)() = nullptr;

void EndGestures() {
    if (g_EndGestures) g_EndGestures();
    EndMusicChange();
}

ChoreographyBytes EncodeChoreography(_MOTIONDATA* data, MOTIONOBJ* part, const QString& path) {
    std::optional<Companion> companion;
    return Encode(data, part, path, &companion);
}

LoadView* CurrentLoadView() { return gLoadView; }
void SetLoadView(LoadView* view) { gLoadView = view ? view : &gDefaultView; }

QString DocumentPath() { return gDocumentPath; }
CameraTrack DocumentCameraTrack() { return gCompanion ? gCompanion->camera : CameraTrack{}; }

void SetDocumentCameraTrack(CameraTrack track) {
    if (!gCompanion) gCompanion = Companion{};
    gCompanion->camera = std::move(track);
}

QString DocumentName() { return gDocumentPath.isEmpty() ? QString() : SplitPath(gDocumentPath).name; }

void FileSave(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ*) {
    SaveChoreography(data, part, LocalToQString(FileName), true);
}

bool SaveChoreography(_MOTIONDATA* data, MOTIONOBJ* part, const QString& name, bool announce) {
    // One absolute path for the .mod, its companion and the document, taken
    // before anything can move the current directory.
    const QString absolute = SplitPath(name).absolute;
    QString why = Utf8(ModSaveRefusal(part));
    bool saved = false;
    std::optional<Companion> written;
    if (why.isEmpty()) {
        try {
            // The .mod and its companion are one save: both are written and
            // flushed before either replaces its old file, the companion first.
            const std::string modLocal = QStringToLocal(absolute);
            const std::string danceLocal = CompanionPathFor(modLocal);
            std::optional<Companion> companion;
            const ChoreographyBytes bytes = Encode(data, part, absolute, &companion);
            const std::string& modBytes = bytes.mod;
            const std::optional<std::string>& dance = bytes.dance;
            PreparedFile danceFile, modFile;
            std::string reason;
            if (dance && !danceFile.Prepare(danceLocal, *dance, &reason)) {
                why = QStringLiteral("%1: %2").arg(SplitPath(LocalToQString(danceLocal.c_str())).name,
                                                   Utf8(reason));
            } else if (modFile.Prepare(modLocal, modBytes, &reason) &&
                       (!dance || danceFile.Commit(&reason)) && modFile.Commit(&reason)) {
                saved = true;
                written = companion;
            } else {
                why = Utf8(reason);
            }
        } catch (const std::bad_alloc&) {
            why = TrText("FileCommands", "メモリが足りないため保存できません。");
        }
    }
    if (!saved) {
        MessageBoxA(TrText("FileCommands", "%1を保存できませんでした。\n%2").arg(name, why),
                    TrText("FileCommands", "エラー"), MB_OK);
        return false;
    }
    // The document is this file now, as it stands.
    gDocumentPath = absolute;
    gCompanion = std::move(written);
    NoteRecentFile(gDocumentPath);
    MarkHistorySaved();
    if (announce)
        MessageBoxA(TrText("FileCommands", "%1を保存しました").arg(name), TrText("FileCommands", "確認"),
                    MB_OK);
    return true;
}

bool SaveChoreographyWith(_MOTIONDATA* data, MOTIONOBJ* part, const QString& path,
                          const std::vector<std::pair<std::string, std::string>>& others, QString* why) {
    const QString absolute = SplitPath(path).absolute;
    *why = Utf8(ModSaveRefusal(part));
    if (!why->isEmpty()) return false;
    std::optional<Companion> companion;
    try {
        const std::string modLocal = QStringToLocal(absolute);
        ChoreographyBytes bytes = Encode(data, part, absolute, &companion);
        std::vector<std::pair<std::string, std::string>> files = others;
        if (bytes.dance) files.emplace_back(CompanionPathFor(modLocal), std::move(*bytes.dance));
        files.emplace_back(modLocal, std::move(bytes.mod));
        std::string reason;
        if (!SaveFilesTogether(files, &reason)) {
            *why = Utf8(reason);
            return false;
        }
    } catch (const std::bad_alloc&) {
        *why = TrText("FileCommands", "メモリが足りないため保存できません。");
        return false;
    }
    gDocumentPath = absolute;
    gCompanion = std::move(companion);
    NoteRecentFile(gDocumentPath);
    MarkHistorySaved();
    return true;
}

namespace {

// Reads the .mod `name` (absolute, `shown` in the messages) and its companion
// beside it into the tree as the document `path` (absolute; empty: a file
// never saved, whose songs are then found from `name`).
bool LoadDocument(_MOTIONDATA* data, const QString& name, const QString& shown, const QString& path,
                  bool announce) {
    EndGestures();
    data->pTop->NextIsSibling = 0;
    // The X-file paths in the records are relative to the start directory,
    // where the meshes are loaded from and the editor stays; what is not
    // there is looked for beside the document. A document never saved has
    // no folder of its own: the start directory stands for it.
    const QString documentFolder = path.isEmpty() ? LocalToQString(CurrentPath) : SplitPath(path).folder;
    ModLoadResult r;
    try {
        // Meshes that take long show a window naming the part (after half a
        // second); it cannot be cancelled, so no part is left without the
        // mesh its file names.
        std::unique_ptr<ProgressWindow> progress =
            CurrentPrompter()->ShowProgress(TrText("FileCommands", "読込中"));
        r = LoadModWithMeshes(
            name, data,
            [&](int done, int total, const MOTIONOBJ* part) {
                progress->Step(done, total,
                               TrText("FileCommands", "%1 を読み込んでいます").arg(PartText(part)));
            },
            documentFolder);
    } catch (const std::bad_alloc&) {
        r.error = ModLoadError::NoMemory;
        r.reason = TrText("FileCommands", "メモリが足りないため読み込めません。");
    }
    SetCurrentDirectoryA(CurrentPath);
    switch (r.error) {
        case ModLoadError::None:
            break;
        case ModLoadError::WrongHeader:
            MessageBoxA(TrText("FileCommands", "ファイルが違います。"), TrText("FileCommands", "エラー"),
                        MB_OK);
            return false;
        case ModLoadError::CannotOpen:
        case ModLoadError::NoMemory:
            MessageBoxA(TrText("FileCommands", "%1を開けませんでした。\n%2").arg(shown, r.reason),
                        TrText("FileCommands", "エラー"), MB_OK);
            return false;
        case ModLoadError::Damaged:
            MessageBoxA(TrText("FileCommands", "%1は壊れているため読み込めません。\n%2").arg(shown, r.reason),
                        TrText("FileCommands", "エラー"), MB_OK);
            return false;
    }
    // The old parts are gone; the root is the selection now. The figure stands
    // at its initial placement, the slots it holds are marked and make the
    // play ranges, and the history starts afresh with the file as saved.
    pGet = data->pTop;
    AllClear(data, data->pTop, data->pTop);
    FindStoredSlots(data->pTop, SlotStored);
    int first = -1, last = -1;
    for (int n = 0; n < kSlotCount; ++n) {
        if (!SlotStored[n]) continue;
        if (first < 0) first = n;
        last = n;
    }
    if (first >= 0) gLoadView->PlayRange(first, last);
    gDocumentPath = path;
    if (!path.isEmpty()) NoteRecentFile(path);
    ClearHistory();
    gLoadView->Refill(data);
    const QString companionNotice = OpenCompanion(path.isEmpty() ? name : path, name);

    if (announce)
        MessageBoxA(TrText("FileCommands", "%1をよみこみました").arg(shown), TrText("FileCommands", "確認"),
                    MB_OK);
    if (!r.missing.empty() || !r.unreadable.empty()) {
        QString text;
        if (!r.missing.empty()) {
            for (const QString& m : r.missing) text += m + QLatin1Char('\n');
            text += TrText("FileCommands", "上記のファイルが見つかりません");
        }
        if (!r.unreadable.empty()) {
            if (!text.isEmpty()) text += QLatin1Char('\n');
            for (const QString& u : r.unreadable) text += u + QLatin1Char('\n');
            text += TrText("FileCommands", "上記のファイルは読み込めません");
        }
        MessageBoxA(text, TrText("FileCommands", "読込失敗"), MB_OK);
    }
    // The file keeps its paths as written; the user is told where they led.
    QString found = FoundByTrailingPartNotice(r.foundByTrailingPart);
    if (!r.foundBesideFile.empty())
        found +=
            (found.isEmpty() ? QString() : QStringLiteral("\n\n")) + FoundBesideFileNotice(r.foundBesideFile);
    if (!found.isEmpty()) MessageBoxA(found, TrText("FileCommands", "確認"), MB_OK);
    if (!companionNotice.isEmpty()) MessageBoxA(companionNotice, TrText("FileCommands", "読込失敗"), MB_OK);
    return true;
}

}  // namespace

bool LoadChosenFile(_MOTIONDATA* data, bool announce) {
    // FileName leads from the current directory only until the load moves it.
    const QString name = LocalToQString(FileName);
    const QString absolute = SplitPath(name).absolute;
    return LoadDocument(data, absolute, name, absolute, announce);
}

bool OpenRecoveredCopy(_MOTIONDATA* data, const QString& copyMod, const QString& original) {
    // The copy's mesh paths are the original's: relative ones lead from the
    // start directory, which is the original's folder as when it is opened
    // at start.
    if (!original.isEmpty() && SetCurrentDirectoryA(QStringToLocal(SplitPath(original).folder).c_str()))
        RememberStartDirectory();
    const QString copy = SplitPath(copyMod).absolute;
    if (!LoadDocument(data, copy, copyMod, original, false)) return false;
    // The chosen file is the original, as if it had been opened.
    const std::string full = QStringToLocal(original), file = QStringToLocal(SplitPath(original).name);
    FileName[0] = FullFileName[0] = 0;
    if (!original.isEmpty() && full.size() < sizeof FullFileName && file.size() < sizeof FileName) {
        std::memcpy(FullFileName, full.c_str(), full.size() + 1);
        std::memcpy(FileName, file.c_str(), file.size() + 1);
    }
    MarkHistoryUnsaved();
    return true;
}

void FileLoad(_MOTIONDATA* data, MOTIONOBJ*, MOTIONOBJ*) { LoadChosenFile(data, true); }

void NewDocument(_MOTIONDATA* data) {
    EndGestures();
    FreeTree(data, ReleasePart, nullptr);
    GameInit(data);
    gDocumentPath.clear();
    gCompanion.reset();
    SetNewDocumentMusic(MusicSettings{});
    ResetSegmentCurves();
    FileName[0] = FullFileName[0] = 0;
    ClearHistory();
    gLoadView->Refill(data);
}
