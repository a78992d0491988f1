// The part tree panel (see tree_panel.h).
#include "tree_panel.h"

#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

#include "edits.h"
#include "pages.h"
#include "platform/os/tr_text.h"
#include "part_views.h"
#include "platform/win/menu_resource.h"
#include "platform/win/paths.h"
#include "platform/win/prompter.h"
#include "platform/win/sjis.h"
#include "render/meshes.h"
#include "shared_commands.h"
#include "platform/win/translations.h"

char AddName[kNameSize];
MOTIONOBJ* pSave = nullptr;
MOTIONOBJ* pC = nullptr;

namespace {

const DlgItem kItems2[] = {
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "現在選択中のパーツ"), 13, 275, 68, 10},
    {Ctl::DropList, IDC_PART_LIST, "", 84, 274, 77, 96},
    {Ctl::Button, IDC_CLEAR_PART, KAV_TR_NOOP("Pages", "現在のパーツをクリア"), 3, 298, 78, 14},
    {Ctl::Button, IDC_CLEAR_ALL, KAV_TR_NOOP("Pages", "全てのパーツをクリア"), 88, 298, 81, 14},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "現在の保存番号"), 55, 318, 56, 11},
    {Ctl::NumberEdit, IDC_SLOT, "", 121, 316, 25, 12},
    {Ctl::Label, -1, KAV_TR_NOOP("Pages", "番"), 149, 318, 9, 11},
    {Ctl::Button, IDC_SLOT_STORE, KAV_TR_NOOP("Pages", "保存"), 20, 334, 50, 14},
    {Ctl::Button, IDC_SLOT_RESTORE, KAV_TR_NOOP("Pages", "読込"), 99, 334, 50, 14},
};

// The right-click menu of the tree, translated when it is shown.
struct TreeMenuItem {
    int id;
    const char* text;
};
const TreeMenuItem kMenu[] = {
    {IDM_SELECT, KAV_TR_NOOP("TreePanel", "選択")},
    {IDM_ADD_PART, KAV_TR_NOOP("TreePanel", "パーツを追加")},
    {IDM_CHANGE_XFILE, KAV_TR_NOOP("TreePanel", "Xファイルを変更")},
    {IDM_RENAME, KAV_TR_NOOP("TreePanel", "名前を変更")},
    {IDM_DELETE_PART, KAV_TR_NOOP("TreePanel", "パーツを削除")},
};

std::vector<MenuEntry> ContextMenu() {
    std::vector<MenuEntry> entries;
    for (const TreeMenuItem& item : kMenu) entries.push_back({item.id, TrText("TreePanel", item.text)});
    return entries;
}

// Names are stored in CP932; a name it cannot hold would not survive the file.
QString kNotEncodable() {
    return TrText("TreePanel", "この名前にはファイルに保存できない文字が含まれています");
}

void NoMemoryNotice() {
    Notice(TrText("TreePanel", "メモリが足りないためパーツを追加できません"), TrText("TreePanel", "エラー"));
}

// Asks for a part mesh file (every kind first, then each kind); false when cancelled.
bool AskXFile() {
    int filter = 0;
    return AskPanelFile(
        false,
        {TrText("TreePanel", "モデル (*.x *.obj *.glb *.gltf)"), TrText("TreePanel", "xファイル (*.x)"),
         TrText("TreePanel", "OBJファイル (*.obj)"), TrText("TreePanel", "glTFファイル (*.glb *.gltf)"),
         TrText("TreePanel", "全てのファイル (*)")},
        &filter);
}

void FreePart(MOTIONOBJ* p, void*) { ReleasePartMeshes(p); }

void AddPart() {
    GetMySelect(hTree);
    HTREEITEM selected = TreeGetSelection(hTree);
    if (!selected) return;
    if (CurrentPrompter()->AskName(TrText("TreePanel", "名前を入力"), DialogProc4) != IDOK) {
        pGet = pSave;  // the dialog's Cancel
        return;
    }
    pC = pGet;
    MOTIONOBJ* part;
    try {
        part = AddPartUnder(pC, AddName);
    } catch (const std::bad_alloc&) {
        NoMemoryNotice();
        return;
    }
    HTREEITEM item = InsertPartItem(selected, part);
    TreeEnsureVisible(hTree, item);
    AddPartEntry(part);
    pGet = part;
    SETCURSEL(part);

    if (AskXFile()) {
        CharLowerA(FileName);
        if (HasExtension(FileName, ".x")) {
            XFileLoad(part);
            RecordPartAdded(TrText("TreePanel", "パーツを追加 %1").arg(PartText(part)), part);
            return;
        }
        CannotOpenNotice();
    }
    // No mesh chosen: the new part goes again.
    RemovePartEntries({part});
    TreeDeleteItem(hTree, item);
    DetachPart(part);
    FreeSubtree(part, FreePart, nullptr);
    SETCURSEL(pC);
    pGet = pC;
}

void ChangeXFile() {
    GetMySelect(hTree);
    if (pGet == Cha.pTop) {
        SETCURSEL(pGet);
        return;
    }
    if (Confirm(TrText("TreePanel", "Xファイルを変更しますか？"), TrText("TreePanel", "読込確認")) &&
        AskXFile()) {
        CharLowerA(FileName);
        if (!HasExtension(FileName, ".x")) {
            CannotOpenNotice();
            return;
        }
        // What the part showed is held for the undo: the new file loads into
        // a part without meshes, and a path that cannot be stored gets it back.
        HeldMeshes before;
        SwapPartMeshes(pGet, &before);
        if (XFileLoad(pGet))
            RecordMeshChange(TrText("TreePanel", "Xファイルを変更 %1").arg(PartText(pGet)), pGet, before);
        else
            SwapPartMeshes(pGet, &before);
    }
    SETCURSEL(pGet);
}

void DeletePart() {
    GetMySelect(hTree);
    if (pGet == Cha.pTop) {
        SETCURSEL(pGet);
        return;
    }
    if (!Confirm(TrText("TreePanel", "パーツを削除しますか？"), TrText("TreePanel", "確認"))) return;
    HTREEITEM item = TreeGetSelection(hTree);
    TreeDelete(pGet, pGet->pParent, pGet->pParent);
    TreeDeleteItem(hTree, item);
    ShowSelection();
}

// The end of a label edit. The tree never applies the text itself.
void EndLabelEdit(const NMTVDISPINFO* info, int32_t* flg) {
    // An edit still open when the document went (the window closing after
    // the tree was freed) has no part left to name.
    if (!pGet) {
        *flg = 0;
        return;
    }
    if (*flg == 0) {
        GetMySelect(hTree);
        *flg = 1;
    }
    if (!info->text) {
        *flg = 0;
        return;
    }
    HTREEITEM item = TreeGetSelection(hTree);
    auto refuse = [&](const QString& why) {
        Notice(why, TrText("TreePanel", "エラー"));
        TreeSetItemText(hTree, item, PartText(pGet));
        TreeEditLabel(hTree, item);  // flg stays 1: the new edit is for the same part
    };
    std::string name;
    if (!TypedName(*info->text, &name)) {
        refuse(kNotEncodable());
        return;
    }
    if (MOTIONOBJ* same = FindPartNamed(Cha.pTop, name.c_str()); same && same != pGet) {
        refuse(TrText("TreePanel", "すでに同じ名前のものが存在します"));
        return;
    }
    if (name.empty()) {
        refuse(TrText("TreePanel", "名前を入力してください"));
        return;
    }
    const PartField before = RenamePart(pGet, name);
    ShowRenamed(pGet, item);
    RecordRename(TrText("TreePanel", "名前を変更 %1").arg(PartText(pGet)), pGet, before);
    *flg = 0;
}

}  // namespace

const DlgTemplate DIALOG2 = {173, 443, true, kItems2};

void GetMySelect(HWND tree) {
    HTREEITEM item = TreeGetSelection(tree);
    if (!item) return;
    pSave = pGet;
    pC = Cha.pTop;
    pGet = ItemPart(item);
}

void TreeDelete(MOTIONOBJ* part, MOTIONOBJ*, MOTIONOBJ* top) {
    // Each subtree goes children first, as the model frees it (without
    // recursion, so any depth); the entries leave the lists together at the
    // end. `top` stays: called on itself (the root, in whole-tree mode) it
    // loses everything below it and its entry.
    std::unordered_set<const MOTIONOBJ*> gone;
    auto forget = [](MOTIONOBJ* p, void* gone) {
        static_cast<std::unordered_set<const MOTIONOBJ*>*>(gone)->insert(p);
        ReleasePartMeshes(p);
    };
    if (part == top) {
        while (MOTIONOBJ* c = top->pChild) {
            DetachPart(c);
            FreeSubtree(c, forget, &gone);
        }
        gone.insert(top);
    } else {
        // Out of the tree, not freed: the undo history keeps it, so that an
        // undo puts it back whole.
        const QString text = TrText("TreePanel", "パーツを削除 %1").arg(PartText(part));
        for (MOTIONOBJ* p = part; p; p = NextInWalk(p, part)) gone.insert(p);
        const PartPlace place = DetachPart(part);
        RecordPartRemoved(text, part, place);
    }
    RemovePartEntries(gone);
    pGet = top;
    SETCURSEL(top);
}

bool DialogProc4(const QString& text) {
    std::string name;
    if (!TypedName(text, &name)) {
        Notice(kNotEncodable(), TrText("TreePanel", "エラー"));
        return false;
    }
    if (name.empty()) {
        Notice(TrText("TreePanel", "名前を入力してください"), TrText("TreePanel", "エラー"));
        return false;
    }
    if (FindPartNamed(Cha.pTop, name.c_str())) {
        Notice(TrText("TreePanel", "すでに同じ名前のものが存在します"), TrText("TreePanel", "エラー"));
        return false;
    }
    SjisCopyField(AddName, sizeof AddName, name);
    return true;
}

INT_PTR DialogProc2(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    static HWND hUpdown;
    static int32_t flg = 0;

    switch (message) {
        case WM_INITDIALOG:
            ComboAdd(page, IDC_PART_LIST, QStringLiteral("全身"));
            ComboSelect(page, IDC_PART_LIST, 0);
            hUpdown = CreateUpDown(page, IDC_SLOT, 0, 199, No);
            SetDlgItemInt(page, IDC_SLOT, No);
            hTree = CreateTreeView(page, IDC_TREE, 0, 0, 254, 430);
            if (!hTree) {
                Notice(TrText("TreePanel", "ツリー作成失敗"), QStringLiteral("OK"));
            } else {
                TreeInsertItem(hTree, nullptr, QStringLiteral("全身"));
            }
            return 1;

        case WM_VSCROLL:
            if (reinterpret_cast<HWND>(lParam) == hUpdown) {
                No = HIWORD(wParam);
                ShowDocumentState();
            }
            return 1;

        case WM_SHOWDOCUMENT:
            SetDlgItemInt(page, IDC_SLOT, No);
            UpDownSetPos(hUpdown, No);
            return 1;

        case WM_CONTEXTMENU: {
            if (reinterpret_cast<HWND>(wParam) != hTree) return 0;
            const QPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            if (HTREEITEM item = TreeHitTest(hTree, at)) {
                // The item is highlighted for the menu's commands only: a
                // dismissed menu or a cancelled command leaves the selection
                // where it was, and the highlight goes back to it.
                TreeSelectItem(hTree, item);
                TrackPopupMenu(ContextMenu(), at, page);
                ShowSelection();
            }
            return 0;
        }

        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            const auto* info = reinterpret_cast<const NMTVDISPINFO*>(lParam);
            if (hdr->idFrom == IDC_TREE && hdr->code == TVN_ENDLABELEDIT) EndLabelEdit(info, &flg);
            // A click on an item (or the arrow keys) selects its part.
            if (hdr->idFrom == IDC_TREE && hdr->code == TVN_SELCHANGED) {
                pGet = ItemPart(info->hItem);
                ShowSelection();
            }
            return 0;
        }

        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            switch (id) {
                case IDC_SLOT_STORE:
                case IDC_SLOT_RESTORE:
                case IDC_CLEAR_PART:
                case IDC_CLEAR_ALL:
                    SharedCommand(page, id);
                    break;
                case IDC_PART_LIST:
                    if (HIWORD(wParam) == CBN_SELCHANGE) SelectPartFromList(page, g_hwnd_Dlg[kPosePage]);
                    break;
                case IDM_SELECT:
                    GetMySelect(hTree);
                    SETCURSEL(pGet);
                    break;
                case IDM_ADD_PART:
                    AddPart();
                    break;
                case IDM_CHANGE_XFILE:
                    ChangeXFile();
                    break;
                case IDM_RENAME:
                    // The part being renamed is the current one in every view,
                    // also when the edit is cancelled.
                    GetMySelect(hTree);
                    SETCURSEL(pGet);
                    flg = 1;
                    TreeEditLabel(hTree, TreeGetSelection(hTree));
                    break;
                case IDM_DELETE_PART:
                    DeletePart();
                    break;
                default:
                    break;
            }
            return 1;
        }
        default:
            return 0;
    }
}
