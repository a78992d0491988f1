// The editor's file commands (see file_commands.h).
#include "file_commands.h"

#include <new>

#include "files/modfile.h"
#include "model/pose_tools.h"
#include "pages.h"
#include "platform/os/file_io.h"
#include "ui/history.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/win/settings.h"
#include "render/meshes.h"
#include "render/mod_load.h"

namespace {

LoadView gDefaultView;
LoadView* gLoadView = &gDefaultView;
QString gDocumentPath;

void ReleasePart(MOTIONOBJ* part, void*) { ReleasePartMeshes(part); }

QString Utf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

LoadView* CurrentLoadView() { return gLoadView; }
void SetLoadView(LoadView* view) { gLoadView = view ? view : &gDefaultView; }

QString DocumentPath() { return gDocumentPath; }
QString DocumentName() { return gDocumentPath.isEmpty() ? QString() : SplitPath(gDocumentPath).name; }

void FileSave(_MOTIONDATA* data, MOTIONOBJ* part, MOTIONOBJ*) {
    SaveChoreography(data, part, LocalToQString(FileName), true);
}

bool SaveChoreography(_MOTIONDATA* data, MOTIONOBJ* part, const QString& name, bool announce) {
    QString why = Utf8(ModSaveRefusal(part));
    bool saved = false;
    if (why.isEmpty()) {
        try {
            std::string reason;
            saved = WriteFileAtomically(QStringToLocal(name), ModEncode(data, part), &reason);
            why = Utf8(reason);
        } catch (const std::bad_alloc&) {
            why = QStringLiteral("メモリが足りないため保存できません。");
        }
    }
    if (!saved) {
        MessageBoxA(QStringLiteral("%1を保存できませんでした。\n%2").arg(name, why), QStringLiteral("エラー"),
                    MB_OK);
        return false;
    }
    // The document is this file now, as it stands.
    gDocumentPath = SplitPath(name).absolute;
    NoteRecentFile(gDocumentPath);
    MarkHistorySaved();
    if (announce) MessageBoxA(QStringLiteral("%1を保存しました").arg(name), QStringLiteral("確認"), MB_OK);
    return true;
}

bool LoadChosenFile(_MOTIONDATA* data, bool announce) {
    const QString name = LocalToQString(FileName);
    const QString path = SplitPath(name).absolute;
    data->pTop->NextIsSibling = 0;
    // The file is read from the current directory, which is where it was
    // chosen; the X-file paths in its records are relative to the start
    // directory, where the meshes are loaded from and the editor stays.
    ModLoadResult r;
    try {
        // Meshes that take long show a window naming the part (after half a
        // second); it cannot be cancelled, so no part is left without the
        // mesh its file names.
        std::unique_ptr<ProgressWindow> progress = CurrentPrompter()->ShowProgress(QStringLiteral("読込中"));
        r = LoadModWithMeshes(name, data, [&](int done, int total, const MOTIONOBJ* part) {
            progress->Step(done, total, QStringLiteral("%1 を読み込んでいます").arg(PartText(part)));
        });
    } catch (const std::bad_alloc&) {
        r.error = ModLoadError::NoMemory;
        r.reason = QStringLiteral("メモリが足りないため読み込めません。");
    }
    SetCurrentDirectoryA(CurrentPath);
    switch (r.error) {
        case ModLoadError::None:
            break;
        case ModLoadError::WrongHeader:
            MessageBoxA(QStringLiteral("ファイルが違います。"), QStringLiteral("エラー"), MB_OK);
            return false;
        case ModLoadError::CannotOpen:
        case ModLoadError::NoMemory:
            MessageBoxA(QStringLiteral("%1を開けませんでした。\n%2").arg(name, r.reason),
                        QStringLiteral("エラー"), MB_OK);
            return false;
        case ModLoadError::Damaged:
            MessageBoxA(QStringLiteral("%1は壊れているため読み込めません。\n%2").arg(name, r.reason),
                        QStringLiteral("エラー"), MB_OK);
            return false;
    }
    // The old parts are gone; the root is the selection now. The figure stands
    // at its initial placement, the slots it holds are marked, and the history
    // starts afresh with the file as saved.
    pGet = data->pTop;
    AllClear(data, data->pTop, data->pTop);
    FindStoredSlots(data->pTop, SlotStored);
    gDocumentPath = path;
    NoteRecentFile(path);
    ClearHistory();
    gLoadView->Refill(data);

    if (announce) MessageBoxA(QStringLiteral("%1をよみこみました").arg(name), QStringLiteral("確認"), MB_OK);
    if (!r.missing.empty() || !r.unreadable.empty()) {
        QString text;
        if (!r.missing.empty()) {
            for (const QString& m : r.missing) text += m + QLatin1Char('\n');
            text += QStringLiteral("上記のファイルが見つかりません");
        }
        if (!r.unreadable.empty()) {
            if (!text.isEmpty()) text += QLatin1Char('\n');
            for (const QString& u : r.unreadable) text += u + QLatin1Char('\n');
            text += QStringLiteral("上記のファイルは読み込めません");
        }
        MessageBoxA(text, QStringLiteral("読込失敗"), MB_OK);
    }
    return true;
}

void FileLoad(_MOTIONDATA* data, MOTIONOBJ*, MOTIONOBJ*) { LoadChosenFile(data, true); }

void NewDocument(_MOTIONDATA* data) {
    FreeTree(data, ReleasePart, nullptr);
    GameInit(data);
    gDocumentPath.clear();
    FileName[0] = FullFileName[0] = 0;
    ClearHistory();
    gLoadView->Refill(data);
}
