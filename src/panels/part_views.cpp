// The part lists and the tree view (see part_views.h).
#include "part_views.h"

#include <QProgressDialog>
#include <memory>
#include <vector>

#include "pages.h"
#include "platform/sjis.h"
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

QString PartText(const MOTIONOBJ* part) {
    return SjisToQString(std::string_view(part->Name, FieldLength(part->Name, kNameSize)));
}

bool TypedName(const QString& text, std::string* sjis) {
    if (!QStringToSjis(text, sjis)) return false;
    sjis->resize(SjisPrefixLength(*sjis, kNameSize - 1));
    return true;
}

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

class PanelView : public ModLoadView {
public:
    bool cleared = false;
    void ClearParts() override {
        cleared = true;
        meshes_.Clear();
        last_ = nullptr;
        TreeDeleteAll(hTree);
        while (ComboCount(Pose(), IDC_PART_LIST)) ComboDelete(Pose(), IDC_PART_LIST, 0);
        while (ComboCount(Tree(), IDC_PART_LIST)) ComboDelete(Tree(), IDC_PART_LIST, 0);
    }
    void ReleaseMeshes(MOTIONOBJ* part) override { ReleasePartMeshes(part); }
    // Parts naming one file share one read of it within the load.
    MeshResult LoadMeshes(MOTIONOBJ* part, QString* why) override {
        return LoadPartMeshes(part, why, &meshes_);
    }
    // Every item of a load ends up visible with its parents open and the
    // last one scrolled to. Opening the parents of each item as it comes
    // would climb the whole depth every time, so the tree opens once at the
    // end (the load put every item in it).
    HTREEITEM InsertItem(HTREEITEM parent, const MOTIONOBJ* part) override {
        HTREEITEM item = InsertPartItem(parent, part);
        if (parent)
            last_ = item;
        else
            TreeEnsureVisible(hTree, item);
        return item;
    }
    void ShowInserted() {
        if (!last_) return;
        TreeExpandAll(hTree);
        TreeEnsureVisible(hTree, last_);
        last_ = nullptr;
    }
    void AddPartEntry(const MOTIONOBJ* part) override { ::AddPartEntry(part); }
    // Meshes that take long to load show a progress dialog (after half a
    // second) naming the part; it cannot be cancelled, so no part is left
    // without the mesh its file names.
    void Progress(int done, int total, const MOTIONOBJ* part) override {
        if (!part) {
            progress_.reset();
            meshes_.Clear();  // the load is over
            ShowInserted();
            return;
        }
        if (!progress_) {
            progress_ = std::make_unique<QProgressDialog>(g_hwnd);
            progress_->setWindowTitle(QStringLiteral("読込中"));
            progress_->setCancelButton(nullptr);
            progress_->setWindowModality(Qt::WindowModal);
            progress_->setMinimumDuration(500);
            progress_->setRange(0, total);
        }
        progress_->setLabelText(QStringLiteral("%1 を読み込んでいます").arg(PartText(part)));
        progress_->setValue(done);
    }

private:
    std::unique_ptr<QProgressDialog> progress_;
    PartMeshCache meshes_;
    HTREEITEM last_ = nullptr;  // the last item inserted below another, not yet shown
};
PanelView gView;

}  // namespace

ModLoadView* PanelLoadView() { return &gView; }

bool LoadChoreography() {
    ModLoadView* before = CurrentLoadView();
    SetLoadView(&gView);
    gView.cleared = false;
    FileLoad(&Cha, Cha.pTop, Cha.pTop);
    gView.ShowInserted();
    SetLoadView(before);
    return gView.cleared;
}
