// The commands the pages share (see shared_commands.h).
#include "shared_commands.h"

#include <cstring>

#include "edits.h"
#include "file_commands.h"
#include "files/modfile.h"
#include "music_doc.h"
#include "ui/history.h"
#include "platform/win/settings.h"
#include "pages.h"
#include "part_views.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "playback/anime.h"
#include "platform/win/translations.h"

namespace {

QString Title() { return TrText("SharedCommands", "ファイル選択"); }

// The save dialog until a file is chosen whose replacing, if it exists, the
// user agreed to: FileName is then the file to write. False when cancelled.
bool AskSaveName() {
    const QStringList filters = {QStringLiteral("*.mod (*.mod)"),
                                 TrText("SharedCommands", "全てのファイル (*)")};
    for (;;) {
        int filter = 0;
        if (!AskPanelFile(true, filters, &filter, true)) return false;
        CharLowerA(FileName);
        if (filter == 0 && !HasExtension(FileName, ".mod")) {
            if (std::strlen(FileName) + 4 >= sizeof FileName) {
                Notice(TrText("SharedCommands", "ファイル名が長すぎます"),
                       TrText("SharedCommands", "エラー"));
                return false;
            }
            std::strcat(FileName, ".mod");
        }
        // Ask about the file that will really be written: with ".mod" added it
        // may not be the one the dialog saw.
        const QString target = LocalToQString(FileName);
        if (PathExists(target) &&
            !Confirm(TrText("SharedCommands", "%1 は既に存在します。\n上書きしますか？").arg(target),
                     Title()))
            continue;
        return true;
    }
}

void SaveFile() {
    if (!Confirm(TrText("SharedCommands", "現在の状況をファイルに保存しますか？"),
                 TrText("SharedCommands", "保存確認")))
        return;
    if (AskSaveName()) FileSave(&Cha, Cha.pTop, Cha.pTop);
}

// A chosen choreography file (FileName in the current directory) replaces the
// open one; the part lists then show the root, as after any load.
void LoadChosen() {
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
    ShowDocumentState();
}

// The open dialog, then the chosen file.
void AskAndLoad() {
    int filter = 0;
    if (!AskPanelFile(
            false,
            {TrText("SharedCommands", "modファイル (*.mod)"), TrText("SharedCommands", "全てのファイル (*)")},
            &filter, true))
        return;
    LoadChosen();
}

void LoadFile() {
    if (!MaybeSaveChanges()) return;
    if (Confirm(TrText("SharedCommands", "ファイルを読み込みますか？"), TrText("SharedCommands", "読込確認")))
        AskAndLoad();
}

// Takes an absolute path as the file dialog leaves a choice: FullFileName,
// FileName and the file's folder current. False (told) when it does not fit.
bool TakeChosenPath(const QString& path) {
    const PathParts chosen = SplitPath(path);
    const std::string full = QStringToLocal(chosen.absolute);
    const std::string name = QStringToLocal(chosen.name);
    if (full.size() >= sizeof FullFileName) {
        Notice(TrText("SharedCommands", "ファイル名が長すぎます\n%1").arg(path),
               TrText("SharedCommands", "エラー"));
        return false;
    }
    std::memset(FullFileName, 0, sizeof FullFileName);
    std::memcpy(FullFileName, full.data(), full.size());
    std::memset(FileName, 0, sizeof FileName);
    std::memcpy(FileName, name.data(), name.size());
    SetCurrentDirectoryA(QStringToLocal(chosen.folder).c_str());
    return true;
}

}  // namespace

void RestoreSlot() {
    PoseCapture before = CaptureAllPoses();
    DataLoad(Cha.pTop, Cha.pTop);
    RecordPoseChange(TrText("SharedCommands", "読込 %1").arg(No), std::move(before));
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
        Notice(TrText("SharedCommands", "終了番号を開始番号より大きい数字で\n設定してください"),
               TrText("SharedCommands", "エラー"));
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

void CannotOpenNotice() {
    Notice(TrText("SharedCommands", "ファイルが開けません"), TrText("SharedCommands", "エラー"));
}

bool AskPanelFile(bool save, const QStringList& filters, int* filterIndex, bool choreography) {
    FileQuestion q;
    q.title = Title();
    q.filters = filters;
    q.startDir = LocalToQString(CurrentPath);
    q.save = save;
    q.startFile = LocalToQString(FullFileName);
    // A choreography's dialog starts at the open file, or in the start
    // folder: never where the last mesh was chosen, from where the file's
    // relative mesh paths would not be found.
    if (choreography) {
        q.startFile = DocumentPath();
        if (!q.startFile.isEmpty()) q.startDir = SplitPath(q.startFile).folder;
    }
    q.filterIndex = 0;
    const FileAnswer a = CurrentPrompter()->AskFile(q);
    if (!a.accepted || a.path.isEmpty()) return false;
    if (!TakeChosenPath(a.path)) return false;
    *filterIndex = a.filterIndex;
    return true;
}

// What is under way ends before the question, so that its edit is one of the
// changes asked about.
bool MaybeSaveChanges() {
    EndGestures();
    if (HistoryIsClean()) return true;
    const QString name =
        DocumentName().isEmpty() ? TrText("SharedCommands", "新しいキャラクター") : DocumentName();
    switch (
        MessageBoxA(TrText("SharedCommands", "%1 への変更が保存されていません。\n保存しますか？").arg(name),
                    TrText("SharedCommands", "確認"), MB_SAVECHANGES)) {
        case IDYES:
            return SaveCommand();
        case IDNO:
            return true;
        default:
            return false;
    }
}

void NewCommand() {
    if (!MaybeSaveChanges()) return;
    StopPlayback();
    NewDocument(&Cha);
    ShowDocumentState();
}

void OpenCommand() {
    if (MaybeSaveChanges()) AskAndLoad();
}

void OpenPathCommand(const QString& path) {
    if (!MaybeSaveChanges()) return;
    if (!PathExists(path)) {
        Notice(TrText("SharedCommands", "%1 が見つかりません").arg(path), TrText("SharedCommands", "エラー"));
        ForgetRecentFile(path);
        return;
    }
    if (TakeChosenPath(path)) LoadChosen();
}

namespace {
std::function<bool()> gSaveInstead, gBeforeSaveAs;
}  // namespace

void SetSaveInstead(std::function<bool()> save) { gSaveInstead = std::move(save); }
void SetBeforeSaveAs(std::function<bool()> ask) { gBeforeSaveAs = std::move(ask); }

bool SaveCommand() {
    if (gSaveInstead) {
        // The hook may take itself back (the stage closed) and save as below.
        const std::function<bool()> save = gSaveInstead;
        return save();
    }
    if (DocumentPath().isEmpty()) return SaveAsCommand();
    return SaveChoreography(&Cha, Cha.pTop, DocumentPath(), false);
}

bool SaveAsCommand() {
    if (gBeforeSaveAs) {
        const std::function<bool()> ask = gBeforeSaveAs;
        if (!ask()) return false;
    }
    return AskSaveName() && SaveChoreography(&Cha, Cha.pTop, LocalToQString(FileName), true);
}

bool SharedCommand(HWND, int id) {
    MOTIONOBJ* top = Cha.pTop;
    switch (id) {
        case IDC_SLOT_STORE:
            if (Confirm(TrText("SharedCommands", "現在の状況を保存番号 %1 番に保存しますか？").arg(No),
                        TrText("SharedCommands", "保存確認"))) {
                SlotCapture before = CaptureSlot(No);
                DataSave(top, top);
                RecordSlotChange(TrText("SharedCommands", "保存 %1").arg(No), std::move(before));
            }
            return true;
        case IDC_SLOT_RESTORE:
            if (Confirm(TrText("SharedCommands", "保存番号 %1 番を読み込みますか？").arg(No),
                        TrText("SharedCommands", "読込確認")))
                RestoreSlot();
            return true;
        case IDC_FILE_SAVE:
            SaveFile();
            return true;
        case IDC_FILE_LOAD:
            LoadFile();
            return true;
        case IDC_CLEAR_PART:
            if (Confirm(TrText("SharedCommands", "現在のパーツ状況を初期化しますか？"),
                        TrText("SharedCommands", "確認"))) {
                PoseCapture before = CapturePartPose(pGet);
                PartsClear(pGet);
                RecordPoseChange(TrText("SharedCommands", "現在のパーツをクリア"), std::move(before));
            }
            return true;
        case IDC_CLEAR_ALL:
            if (Confirm(TrText("SharedCommands", "全てのパーツ状況を初期化しますか？"),
                        TrText("SharedCommands", "確認"))) {
                PoseCapture before = CaptureAllPoses();
                AllClear(&Cha, top, top);
                RecordPoseChange(TrText("SharedCommands", "全てのパーツをクリア"), std::move(before));
            }
            return true;
        default:
            return false;
    }
}
