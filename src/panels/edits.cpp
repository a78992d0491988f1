// The document's changes as undo steps (see edits.h).
#include "edits.h"

#include <cstring>
#include <unordered_set>

#include "file_commands.h"
#include "pages.h"
#include "part_views.h"
#include "render/meshes.h"
#include "render/view_state.h"
#include "platform/win/translations.h"

// Every page in g_hwnd_Dlg gets WM_SHOWDOCUMENT to refresh from the document, then the selection
// is shown.
void ShowDocumentState() {
    for (HWND page : g_hwnd_Dlg) SendPageMessage(page, WM_SHOWDOCUMENT, 0, 0);
    ShowSelection();
}

namespace {

void ShowDocument() { ShowDocumentState(); }

// The comparison is by bytes, so 0.0 and -0.0 count as different and a NaN matches itself.
bool SamePose(const PoseCapture::Entry& a, const PoseCapture::Entry& b) {
    return std::memcmp(&a.rot, &b.rot, sizeof a.rot) == 0 &&
           std::memcmp(&a.offset, &b.offset, sizeof a.offset) == 0;
}

// Sets each part's live rotation and offset.
void Put(const std::vector<PoseCapture::Entry>& poses) {
    for (const PoseCapture::Entry& e : poses) {
        e.part->mRot = e.rot;
        e.part->vOffset = e.offset;
    }
}

// Same as Put, but writes the slot's stored pose rather than the live one.
void PutSlot(int slot, const std::vector<PoseCapture::Entry>& poses) {
    for (const PoseCapture::Entry& e : poses) {
        e.part->mSlotRot[slot] = e.rot;
        e.part->vSlotOffset[slot] = e.offset;
    }
}

// Steps that put one of two captured states back.
template <class State>
class SwapStep : public UndoStep {
public:
    // The step owns both states. Undo puts back the first and redo the second, through the
    // subclass's Put.
    SwapStep(State before, State after) : before_(std::move(before)), after_(std::move(after)) {}
    void Undo() override { Put(before_); }
    void Redo() override { Put(after_); }

protected:
    virtual void Put(const State& s) = 0;
    State before_, after_;
};

class PoseStep final : public SwapStep<std::vector<PoseCapture::Entry>> {
public:
    using SwapStep::SwapStep;
    // Counts twice before's capacity; both vectors come from the same loop and have equal length.
    size_t Bytes() const override { return sizeof *this + 2 * before_.capacity() * sizeof before_[0]; }

private:
    void Put(const std::vector<PoseCapture::Entry>& s) override {
        ::Put(s);
        ShowDocument();
    }
};

class SlotStep final : public UndoStep {
public:
    SlotStep(int slot, bool storedBefore, std::vector<PoseCapture::Entry> before,
             std::vector<PoseCapture::Entry> after)
        : slot_(slot), storedBefore_(storedBefore), before_(std::move(before)), after_(std::move(after)) {}
    // Undo restores the slot's old stored mark. Redo always marks it stored.
    void Undo() override { Put(before_, storedBefore_); }
    void Redo() override { Put(after_, true); }
    size_t Bytes() const override { return sizeof *this + 2 * before_.capacity() * sizeof before_[0]; }

private:
    void Put(const std::vector<PoseCapture::Entry>& s, bool stored) {
        PutSlot(slot_, s);
        SlotStored[slot_] = stored;
        ShowDocument();
    }
    int slot_;
    bool storedBefore_;
    std::vector<PoseCapture::Entry> before_, after_;
};

using Homes = std::vector<std::pair<MOTIONOBJ*, D3DXVECTOR3>>;
class HomeStep final : public SwapStep<Homes> {
public:
    using SwapStep::SwapStep;
    size_t Bytes() const override { return sizeof *this + 2 * before_.capacity() * sizeof before_[0]; }

private:
    // Only each part's home is written back.
    void Put(const Homes& s) override {
        for (const auto& [part, home] : s) part->vHome = home;
    }
};

class SpeedStep final : public SwapStep<SpeedCapture> {
public:
    using SwapStep::SwapStep;
    size_t Bytes() const override { return sizeof *this; }

private:
    void Put(const SpeedCapture& s) override {
        // The whole speed array is swapped, not just the range that changed.
        std::memcpy(Cha.Speed, s.speed, sizeof s.speed);
        ShowDocument();
    }
};

struct Colour {
    int red, green, blue;
};
class ColourStep final : public SwapStep<Colour> {
public:
    using SwapStep::SwapStep;
    size_t Bytes() const override { return sizeof *this; }
    // A following ColourStep is absorbed: this step keeps its own before and takes the other's
    // after. If the history merges them, a run of colour changes undoes as one step.
    bool Merge(const UndoStep& next) override {
        const auto* c = dynamic_cast<const ColourStep*>(&next);
        if (!c) return false;
        after_ = c->after_;
        return true;
    }

private:
    void Put(const Colour& c) override {
        Red = c.red, Green = c.green, Blue = c.blue;
        ShowDocument();
    }
};

// The current part, when it is inside the subtree of `part`, moves out of it
// to `to`: the current part is always in the tree.
void LeaveSubtree(MOTIONOBJ* part, MOTIONOBJ* to) {
    // Walks up from the current part through its ancestors, moving it only if part is one of them.
    for (MOTIONOBJ* p = pGet; p; p = p->pParent)
        if (p == part) {
            pGet = to;
            return;
        }
}

// Estimated as the part count times one part's size.
size_t SubtreeBytes(const MOTIONOBJ* part) { return size_t(CountParts(part)) * sizeof(MOTIONOBJ); }

// Meshes are released for each part of a subtree as it is freed.
void FreeDetached(MOTIONOBJ* part) {
    FreeSubtree(
        part, [](MOTIONOBJ* p, void*) { ReleasePartMeshes(p); }, nullptr);
}

// A subtree in the tree or out of it at its place.
class PlaceStep final : public UndoStep {
public:
    PlaceStep(MOTIONOBJ* part, PartPlace place, bool inTree, size_t bytes)
        : part_(part), place_(place), inTree_(inTree), bytes_(bytes) {}
    // Once detached, the subtree belongs to the step, so it is freed with it. While attached, it
    // belongs to the tree.
    ~PlaceStep() override {
        if (!inTree_) FreeDetached(part_);
    }
    // Added: undo takes it out. Removed: undo puts it back.
    void Undo() override { Toggle(); }
    void Redo() override { Toggle(); }
    size_t Bytes() const override { return sizeof *this + bytes_; }

private:
    // Detaching records where the part stood so it can be reattached there. The current part moves
    // to the old parent so it never points into the removed subtree.
    void Toggle() {
        if (inTree_) {
            place_ = DetachPart(part_);
            LeaveSubtree(part_, place_.parent);
        } else {
            AttachPart(part_, place_);
        }
        inTree_ = !inTree_;
        // The part views are rebuilt because the tree's shape changed.
        RebuildPartViews();
        ShowDocument();
    }
    MOTIONOBJ* part_;
    PartPlace place_;
    bool inTree_;
    size_t bytes_;
};

// The X file a part shows and the one it showed: each undo and redo
// exchanges them; the one not shown is freed with the step.
class MeshStep final : public UndoStep {
public:
    MeshStep(MOTIONOBJ* part, HeldMeshes other) : part_(part), other_(other) {}
    // Releases the meshes not shown at the time the step is destroyed, whichever they are.
    ~MeshStep() override { ReleasePartMeshes(&other_); }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    size_t Bytes() const override { return sizeof *this; }

private:
    void Swap() {
        // Each call exchanges the shown meshes with other_, so undo and redo are the same
        // operation.
        SwapPartMeshes(part_, &other_);
        ShowDocument();
    }
    MOTIONOBJ* part_;
    HeldMeshes other_;
};

class RenameStep final : public SwapStep<PartField> {
public:
    RenameStep(MOTIONOBJ* part, PartField before, PartField after) : SwapStep(before, after), part_(part) {}
    size_t Bytes() const override { return sizeof *this; }

private:
    void Put(const PartField& name) override {
        // Only the part views are rebuilt, as a name changes no pose.
        RestoreName(part_, name);
        RebuildPartViews();
    }
    MOTIONOBJ* part_;
};

}  // namespace

PoseCapture CaptureAllPoses() {
    PoseCapture c;
    // Reserving the part count avoids regrowth during the walk.
    c.parts.reserve(size_t(CountParts(Cha.pTop)));
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) c.parts.push_back({p, p->mRot, p->vOffset});
    return c;
}

// Captures the part and its direct children only, following pChild and then the pNext siblings;
// grandchildren are not included.
PoseCapture CapturePartPose(MOTIONOBJ* part) {
    PoseCapture c;
    c.parts.push_back({part, part->mRot, part->vOffset});
    for (MOTIONOBJ* child = part->pChild; child; child = child->pNext)
        c.parts.push_back({child, child->mRot, child->vOffset});
    return c;
}

// Only entries whose pose changed go into the step. If none changed, nothing is recorded.
void RecordPoseChange(const QString& text, PoseCapture before) {
    std::vector<PoseCapture::Entry> was, now;
    for (const PoseCapture::Entry& e : before.parts) {
        const PoseCapture::Entry cur{e.part, e.part->mRot, e.part->vOffset};
        if (SamePose(e, cur)) continue;
        was.push_back(e);
        now.push_back(cur);
    }
    if (was.empty()) return;
    RecordStep(text, std::make_unique<PoseStep>(std::move(was), std::move(now)));
}

// Holds the slot's stored pose for every part and whether the slot was marked stored.
SlotCapture CaptureSlot(int slot) {
    SlotCapture c;
    c.slot = slot;
    c.stored = SlotStored[slot];
    c.parts.reserve(size_t(CountParts(Cha.pTop)));
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop))
        c.parts.push_back({p, p->mSlotRot[slot], p->vSlotOffset[slot]});
    return c;
}

void RecordSlotChange(const QString& text, SlotCapture before) {
    std::vector<PoseCapture::Entry> was, now;
    for (const PoseCapture::Entry& e : before.parts) {
        const PoseCapture::Entry cur{e.part, e.part->mSlotRot[before.slot], e.part->vSlotOffset[before.slot]};
        if (SamePose(e, cur)) continue;
        was.push_back(e);
        now.push_back(cur);
    }
    // Storing the pose a slot already holds changes nothing, unless it marks
    // a slot as stored for the first time.
    if (was.empty() && before.stored == SlotStored[before.slot]) return;
    RecordStep(text, std::make_unique<SlotStep>(before.slot, before.stored, std::move(was), std::move(now)));
}

std::vector<std::pair<MOTIONOBJ*, D3DXVECTOR3>> CaptureHomes() {
    std::vector<std::pair<MOTIONOBJ*, D3DXVECTOR3>> homes;
    for (MOTIONOBJ* p = Cha.pTop; p; p = NextInWalk(p, Cha.pTop)) homes.emplace_back(p, p->vHome);
    return homes;
}

// Compared bytewise, like poses; unchanged homes are left out of the step.
void RecordHomeChange(const QString& text, std::vector<std::pair<MOTIONOBJ*, D3DXVECTOR3>> before) {
    Homes was, now;
    for (const auto& [part, home] : before) {
        if (std::memcmp(&home, &part->vHome, sizeof home) == 0) continue;
        was.emplace_back(part, home);
        now.emplace_back(part, part->vHome);
    }
    if (was.empty()) return;
    RecordStep(text, std::make_unique<HomeStep>(std::move(was), std::move(now)));
}

SpeedCapture CaptureSpeeds() {
    SpeedCapture c;
    std::memcpy(c.speed, Cha.Speed, sizeof c.speed);
    return c;
}

// If the speeds are identical byte for byte, no step is recorded.
void RecordSpeedChange(const QString& text, const SpeedCapture& before) {
    const SpeedCapture now = CaptureSpeeds();
    if (std::memcmp(before.speed, now.speed, sizeof now.speed) == 0) return;
    RecordStep(text, std::make_unique<SpeedStep>(before, now));
}

namespace {
class CameraStep final : public SwapStep<CameraTrack> {
public:
    using SwapStep::SwapStep;
    size_t Bytes() const override {
        return sizeof *this + (before_.keys.capacity() + after_.keys.capacity()) * sizeof(CameraKey);
    }

private:
    void Put(const CameraTrack& t) override {
        SetDocumentCameraTrack(t);
        ShowDocument();
    }
};
}  // namespace

void RecordCameraChange(const QString& text, CameraTrack before) {
    CameraTrack now = DocumentCameraTrack();
    // An unchanged track records nothing.
    if (now == before) return;
    RecordStep(text, std::make_unique<CameraStep>(std::move(before), std::move(now)));
}

// The arguments are the colour before the change; the current one comes from the globals.
void RecordColourChange(int red, int green, int blue) {
    const Colour before{red, green, blue}, now{Red, Green, Blue};
    if (std::memcmp(&before, &now, sizeof now) == 0) return;
    RecordStep(TrText("Edits", "背景色"), std::make_unique<ColourStep>(before, now));
}

void RecordPartAdded(const QString& text, MOTIONOBJ* part) {
    // The part is recorded as in the tree, with its parent as the place; undo detaches it.
    RecordStep(
        text, std::make_unique<PlaceStep>(part, PartPlace{part->pParent, nullptr}, true, SubtreeBytes(part)));
}

void RecordPartRemoved(const QString& text, MOTIONOBJ* part, PartPlace place) {
    // The part is recorded as already detached at place, so the step owns it until undo reattaches
    // it.
    RecordStep(text, std::make_unique<PlaceStep>(part, place, false, SubtreeBytes(part)));
}

void RecordMeshChange(const QString& text, MOTIONOBJ* part, HeldMeshes before) {
    // before is the mesh set no longer shown, which the step now holds.
    RecordStep(text, std::make_unique<MeshStep>(part, before));
}

void RecordRename(const QString& text, MOTIONOBJ* part, const PartField& before) {
    PartField now;
    std::memcpy(now.bytes, part->Name, kNameSize);
    // Compares the first kNameSize bytes of the names; an identical name records nothing.
    if (std::memcmp(now.bytes, before.bytes, kNameSize) == 0) return;
    RecordStep(text, std::make_unique<RenameStep>(part, before, now));
}
