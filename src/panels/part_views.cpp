// The part lists and the tree view (see part_views.h).
#include "part_views.h"

#include <memory>
#include <vector>

#include "pages.h"
#include "platform/win/sjis.h"
#include "render/meshes.h"

HWND hTree = nullptr;

namespace {

HWND Pose() { return g_hwnd_Dlg[kPosePage]; }
HWND Tree() { return g_hwnd_Dlg[kTreePage]; }

// What an entry or item of `part` carries.
const void* Key(const MOTIONOBJ* part) { return part == Cha.pTop ? nullptr : part; }
MOTIONOBJ* PartOf(void* key) { return key ? static_cast<MOTIONOBJ*>(key) : Cha.pTop; }

void SelectBoth(int i) {
    ComboSelect(Tree(), IDC_PART_LIST, i);
    ComboSelect(Pose(), IDC_PART_LIST, i);
}

void DeleteBoth(int i) {
    ComboDelete(Tree(), IDC_PART_LIST, i);
    ComboDelete(Pose(), IDC_PART_LIST, i);
}

}  // namespace

MOTIONOBJ* EntryPart(HWND page, int index) {
    if (index < 0 || index >= ComboCount(page, IDC_PART_LIST)) return nullptr;
    return PartOf(ComboData(page, IDC_PART_LIST, index));
}

MOTIONOBJ* ItemPart(HTREEITEM item) { return item ? PartOf(TreeItemData(hTree, item)) : nullptr; }

HTREEITEM InsertPartItem(HTREEITEM parent, const MOTIONOBJ* part) {
    return TreeInsertItem(hTree, parent, PartText(part), Key(part));
}

int EntryOf(const MOTIONOBJ* part) { return ComboFindData(Tree(), IDC_PART_LIST, Key(part)); }

void AddPartEntry(const MOTIONOBJ* part) {
    ComboAdd(Pose(), IDC_PART_LIST, PartText(part), Key(part));
    ComboAdd(Tree(), IDC_PART_LIST, PartText(part), Key(part));
}

void SETCURSEL(MOTIONOBJ* part) {
    if (!part) return;
    const int i = ComboFindData(Pose(), IDC_PART_LIST, Key(part));
    if (i >= 0) SelectBoth(i);
    // The tree's highlight follows, so that every view shows one selection.
    if (HTREEITEM item = TreeFindData(hTree, Key(part)); item && item != TreeGetSelection(hTree))
        TreeSelectItem(hTree, item);
}

void ShowSelection() { SETCURSEL(pGet); }

void RebuildPartViews() {
    TreeDeleteAll(hTree);
    while (ComboCount(Pose(), IDC_PART_LIST)) ComboDelete(Pose(), IDC_PART_LIST, 0);
    while (ComboCount(Tree(), IDC_PART_LIST)) ComboDelete(Tree(), IDC_PART_LIST, 0);
    std::vector<HTREEITEM> items;  // the last item of each depth on the way down
    WalkWithDepth(Cha.pTop, [&](MOTIONOBJ* p, int64_t depth) {
        items.resize(size_t(depth));
        items.push_back(InsertPartItem(depth > 0 ? items[size_t(depth - 1)] : nullptr, p));
        AddPartEntry(p);
    });
    TreeExpandAll(hTree);
    ShowSelection();
}

void SelectPartFromList(HWND page, HWND other) {
    const int i = ComboCurSel(page, IDC_PART_LIST);
    MOTIONOBJ* part = EntryPart(page, i);
    if (!part) return;
    pGet = part;
    ComboSelect(other, IDC_PART_LIST, i);
    // The tree's highlight follows too, or a click on the item it stayed on
    // would select nothing.
    ShowSelection();
}

void RemovePartEntries(const std::unordered_set<const MOTIONOBJ*>& parts) {
    std::vector<int> gone;
    const int n = ComboCount(Tree(), IDC_PART_LIST);
    for (int i = 0; i < n && gone.size() < parts.size(); ++i)
        if (parts.count(EntryPart(Tree(), i))) gone.push_back(i);
    // From the end, so that the indices still to go keep their place.
    for (auto i = gone.rbegin(); i != gone.rend(); ++i) DeleteBoth(*i);
}

void ShowRenamed(MOTIONOBJ* part, HTREEITEM item) {
    const QString shown = PartText(part);
    TreeSetItemText(hTree, item, shown);
    const int i = EntryOf(part);
    if (i < 0) return;
    DeleteBoth(i);
    ComboInsert(Tree(), IDC_PART_LIST, i, shown, Key(part));
    ComboInsert(Pose(), IDC_PART_LIST, i, shown, Key(part));
    SelectBoth(i);
}

namespace {

// After a load: the tree view and the lists show the new tree, every item
// visible with its parents open and the last one scrolled to.
class PanelView : public LoadView {
public:
    void Refill(const _MOTIONDATA*) override {
        RebuildPartViews();
        if (HTREEITEM last = LastItem(nullptr)) TreeEnsureVisible(hTree, last);
    }
    void PlayRange(int first, int last) override {
        if (g_PlayRanges) g_PlayRanges(first, last);
    }

private:
    // The last item in walk order below `under` (the whole tree for null).
    static HTREEITEM LastItem(HTREEITEM under) {
        HTREEITEM last = nullptr;
        for (int n; (n = TreeChildCount(hTree, under)) > 0; under = last)
            last = TreeChild(hTree, under, n - 1);
        return last;
    }
};
PanelView gView;

}  // namespace

void (*g_PlayRanges)(int first, int last) = nullptr;

LoadView* PanelLoadView() { return &gView; }

bool LoadChoreography() {
    LoadView* before = CurrentLoadView();
    SetLoadView(&gView);
    const bool loaded = LoadChosenFile(&Cha, true);
    SetLoadView(before);
    return loaded;
}
