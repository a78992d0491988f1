// The commands the pages share (see shared_commands.h).
#include "shared_commands.h"

#include <cstring>

#include "edits.h"
#include "files/modfile.h"
#include "pages.h"
#include "part_views.h"
#include "platform/paths.h"
#include "platform/prompter.h"
#include "playback/anime.h"

namespace {

QString gDocumentPath;

QString Title() { return QStringLiteral("ファイル選択"); }

void SaveFile() {
    if (!Confirm(QStringLiteral("現在の状況をファイルに保存しますか？"), QStringLiteral("保存確認"))) return;
    const QStringList filters = {QStringLiteral("*.mod (*.mod)"), QStringLiteral("全てのファイル (*)")};
    for (;;) {
        int filter = 0;
        if (!AskPanelFile(true, filters, &filter)) return;
        CharLowerA(FileName);
        if (filter == 0 && !HasExtension(FileName, ".mod")) {
            if (std::strlen(FileName) + 4 >= sizeof FileName) {
                Notice(QStringLiteral("ファイル名が長すぎます"), QStringLiteral("エラー"));
                return;
            }
            std::strcat(FileName, ".mod");
        }
        // Ask about the file that will really be written: with ".mod" added it
        // may not be the one the dialog saw.
        const QString target = LocalToQString(FileName);
        if (PathExists(target) &&
            !Confirm(QStringLiteral("%1 は既に存在します。\n上書きしますか？").arg(target), Title()))
            continue;
        break;
    }
    FileSave(&Cha, Cha.pTop, Cha.pTop);
}

void LoadFile() {
    if (!Confirm(QStringLiteral("ファイルを読み込みますか？"), QStringLiteral("読込確認"))) return;
    const QStringList filters = {QStringLiteral("modファイル (*.mod)"), QStringLiteral("全てのファイル (*)")};
    int filter = 0;
    if (!AskPanelFile(false, filters, &filter)) return;
    // The kind is judged case-blind; the file is opened under its own name,
    // since this file system tells walk.MOD from walk.mod.
    char lowered[sizeof FileName];
    std::memcpy(lowered, FileName, sizeof lowered);
    CharLowerA(lowered);
    if (!HasExtension(lowered, ".mod")) {
        CannotOpenNotice();
        return;
    }
    // The reader checks the whole file before it lets go of the open
    // choreography; only a file it took has emptied and refilled the lists.
    if (!LoadChoreography()) return;
    ComboSelect(g_hwnd_Dlg[kPosePage], IDC_PART_LIST, 0);
    ComboSelect(g_hwnd_Dlg[kTreePage], IDC_PART_LIST, 0);
}

}  // namespace

QString DocumentPath() { return gDocumentPath; }
QString DocumentName() { return gDocumentPath.isEmpty() ? QString() : SplitPath(gDocumentPath).name; }
void SetDocumentPath(const QString& path) { gDocumentPath = path; }

void RestoreSlot() {
    PoseCapture before = CaptureAllPoses();
    DataLoad(Cha.pTop, Cha.pTop);
    RecordPoseChange(QStringLiteral("読込 %1").arg(No), std::move(before));
    ShowDocumentState();
}

void StopPlayback() {
    Cha.Playing = 0;
    Btflg = 0;
}

void TogglePlayback() {
    if (Btflg != 0 || Cha.Playing) {
        StopPlayback();
        return;
    }
    int from = 0, to = 0;
    bool common = true;
    ShownPlayRange(&from, &to, &common);
    pGet = Cha.pTop;
    ShowSelection();
    if (from >= to || to >= kSlotCount) {
        Notice(QStringLiteral("終了番号を開始番号より大きい数字で\n設定してください"),
               QStringLiteral("エラー"));
        return;
    }
    Cha.StartNo = from;
    Cha.EndNo = to;
    Cha.StartReq = 1;
    Btflg = common ? 2 : 3;
}

void StepSlot(int delta) {
    const int next = No + delta;
    if (next < 0 || next >= kSlotCount) return;
    No = next;
    ShowDocumentState();
}

bool HasExtension(const char* name, const char* ext) {
    const size_t n = std::strlen(name), e = std::strlen(ext);
    if (n < e) return false;
    for (size_t i = 0; i < e; ++i) {
        char c = name[n - e + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

void CannotOpenNotice() { Notice(QStringLiteral("ファイルが開けません"), QStringLiteral("エラー")); }

bool AskPanelFile(bool save, const QStringList& filters, int* filterIndex) {
    FileQuestion q;
    q.title = Title();
    q.filters = filters;
    q.startDir = LocalToQString(CurrentPath);
    q.save = save;
    q.startFile = LocalToQString(FullFileName);
    q.filterIndex = 0;
    const FileAnswer a = CurrentPrompter()->AskFile(q);
    if (!a.accepted || a.path.isEmpty()) return false;
    const PathParts chosen = SplitPath(a.path);
    const std::string full = QStringToLocal(chosen.absolute);
    const std::string name = QStringToLocal(chosen.name);
    if (full.size() >= sizeof FullFileName) {
        Notice(QStringLiteral("ファイル名が長すぎます\n%1").arg(a.path), QStringLiteral("エラー"));
        return false;
    }
    std::memset(FullFileName, 0, sizeof FullFileName);
    std::memcpy(FullFileName, full.data(), full.size());
    std::memset(FileName, 0, sizeof FileName);
    std::memcpy(FileName, name.data(), name.size());
    SetCurrentDirectoryA(QStringToLocal(chosen.folder).c_str());
    *filterIndex = a.filterIndex;
    return true;
}

bool SharedCommand(HWND, int id) {
    MOTIONOBJ* top = Cha.pTop;
    switch (id) {
        case IDC_SLOT_STORE:
            if (Confirm(QStringLiteral("現在の状況を保存番号 %1 番に保存しますか？").arg(No),
                        QStringLiteral("保存確認"))) {
                SlotCapture before = CaptureSlot(No);
                DataSave(top, top);
                RecordSlotChange(QStringLiteral("保存 %1").arg(No), std::move(before));
            }
            return true;
        case IDC_SLOT_RESTORE:
            if (Confirm(QStringLiteral("保存番号 %1 番を読み込みますか？").arg(No),
                        QStringLiteral("読込確認")))
                RestoreSlot();
            return true;
        case IDC_FILE_SAVE:
            SaveFile();
            return true;
        case IDC_FILE_LOAD:
            LoadFile();
            return true;
        case IDC_CLEAR_PART:
            if (Confirm(QStringLiteral("現在のパーツ状況を初期化しますか？"), QStringLiteral("確認"))) {
                PoseCapture before = CapturePartPose(pGet);
                PartsClear(pGet);
                RecordPoseChange(QStringLiteral("現在のパーツをクリア"), std::move(before));
            }
            return true;
        case IDC_CLEAR_ALL:
            if (Confirm(QStringLiteral("全てのパーツ状況を初期化しますか？"), QStringLiteral("確認"))) {
                PoseCapture before = CaptureAllPoses();
                AllClear(&Cha, top, top);
                RecordPoseChange(QStringLiteral("全てのパーツをクリア"), std::move(before));
            }
            return true;
        default:
            return false;
    }
}
