// The pose tools (see pose_commands.h).
#include "pose_commands.h"

#include <cstring>
#include <memory>

#include "edits.h"
#include "model/pose_tools.h"
#include "pages.h"
#include "part_views.h"
#include "ui/history.h"
#include "platform/win/sjis.h"
#include "platform/win/translations.h"

namespace {

// Holds only the most recent copy. Once a copy has been made, gHasClip stays true.
PoseClip gClip;
bool gHasClip = false;

// A paste: the poses it overwrote and the slot it marked as stored.
class PasteStep final : public UndoStep {
public:
    PasteStep(PoseSnapshot undo, int slot, bool storedBefore)
        : snapshot_(std::move(undo)), slot_(slot), storedBefore_(storedBefore) {}
    // On undo the slot gets back the mark it had before the paste; on redo it is marked as stored
    // again.
    void Undo() override { Swap(storedBefore_); }
    void Redo() override { Swap(true); }
    // Counts the capacity of the saved poses, not just their current size.
    size_t Bytes() const override { return sizeof *this + snapshot_.poses.capacity() * sizeof(SavedPose); }

private:
    void Swap(bool stored) {
        // ApplySnapshot returns the poses it overwrote. The one member therefore swaps between
        // undo data and redo data, and the same call serves both directions.
        snapshot_ = ApplySnapshot(snapshot_);
        // A paste onto the view records slot -1, so its undo and redo leave the stored marks
        // alone.
        if (slot_ >= 0) SlotStored[slot_] = stored;
        ShowDocumentState();
    }
    PoseSnapshot snapshot_;
    int slot_;
    bool storedBefore_;
};

// Slots moved up or down; the stored marks move with them.
class ShiftStep final : public UndoStep {
public:
    // `after_` is read from SlotStored while the step is being built. The caller must therefore
    // have moved the marks already, as ShiftSlots does before it creates the step.
    ShiftStep(bool insert, SlotShift shift, const bool marksBefore[kSlotCount])
        : insert_(insert), shift_(std::move(shift)) {
        std::memcpy(before_, marksBefore, sizeof before_);
        std::memcpy(after_, SlotStored, sizeof after_);
    }
    void Undo() override {
        if (insert_)
            UndoInsertSlot(&Cha, shift_);
        else
            UndoDeleteSlot(&Cha, shift_);
        std::memcpy(SlotStored, before_, sizeof before_);
        ShowDocumentState();
    }
    void Redo() override {
        // The shift is redone at the same slot, and the fresh SlotShift replaces the old one,
        // because the next Undo needs the data from the most recent shift.
        shift_ = insert_ ? InsertSlot(&Cha, shift_.at) : DeleteSlot(&Cha, shift_.at);
        std::memcpy(SlotStored, after_, sizeof after_);
        ShowDocumentState();
    }
    size_t Bytes() const override { return sizeof *this + shift_.poses.capacity() * sizeof(SavedPose); }

private:
    bool insert_;
    SlotShift shift_;
    bool before_[kSlotCount], after_[kSlotCount];
};

// The stored marks follow the slots: from `at` on they move up a place (`at`
// left empty) or down (the last slot left empty).
void ShiftMarks(int at, bool up) {
    if (up) {
        // Marks at..kSlotCount-2 move up one place and the last mark falls off. With at = 5, mark
        // 5 becomes mark 6 and slot 5 is cleared.
        std::memmove(&SlotStored[at + 1], &SlotStored[at], size_t(kSlotCount - 1 - at));
        SlotStored[at] = false;
    } else {
        // Marks at+1..kSlotCount-1 move down one place, so the mark of slot `at` is lost and the
        // last slot is cleared.
        std::memmove(&SlotStored[at], &SlotStored[at + 1], size_t(kSlotCount - 1 - at));
        SlotStored[kSlotCount - 1] = false;
    }
}

// The current slot inserted (empty) or deleted, the later ones moving, as
// one undo step.
void ShiftSlots(bool insert) {
    // The slot is taken before the shift, because the recorded step and the marks must use the
    // same index.
    const int at = No;
    bool marks[kSlotCount];
    // These are the marks from before the shift; ShiftStep restores them on undo.
    std::memcpy(marks, SlotStored, sizeof marks);
    SlotShift shift = insert ? InsertSlot(&Cha, at) : DeleteSlot(&Cha, at);
    // A negative `at` means nothing moved. No marks shift and no step is recorded.
    if (shift.at < 0) return;
    ShiftMarks(at, insert);
    const QString text =
        insert ? TrText("PoseCommands", "保存番号を挿入 %1") : TrText("PoseCommands", "保存番号を削除 %1");
    RecordStep(text.arg(at), std::make_unique<ShiftStep>(insert, std::move(shift), marks));
    ShowDocumentState();
}

QString Names(const std::vector<std::string>& names) {
    QString text;
    for (const std::string& n : names)
        text += TrText("PoseCommands", "・%1").arg(SjisToQString(n)) + QLatin1Char('\n');
    return text;
}

}  // namespace

void CopyPoseCommand(bool fromSlot, bool currentPartOnly) {
    // Either the subtree of pGet or the whole figure from Cha.pTop is copied, from slot No or from
    // the current view.
    gClip = CopyPose(currentPartOnly ? pGet : Cha.pTop, fromSlot ? PoseAt::Slot(No) : PoseAt::View());
    gHasClip = true;
}

bool HasCopiedPose() { return gHasClip; }

void PastePoseCommand(bool intoSlot, bool mirrored) {
    if (!gHasClip) return;
    const PoseAt to = intoSlot ? PoseAt::Slot(No) : PoseAt::View();
    // This only matters for a paste into a slot; a paste onto the view never changes the marks.
    const bool storedBefore = intoSlot && SlotStored[No];
    PasteResult r = PastePose(gClip, Cha.pTop, to, mirrored);
    // When nothing was pasted, no step is recorded and the slot keeps its mark. The notice about
    // unpaired parts can still appear.
    if (r.pasted > 0) {
        if (intoSlot) SlotStored[No] = true;
        QString text =
            mirrored ? TrText("PoseCommands", "左右反転して貼り付け") : TrText("PoseCommands", "貼り付け");
        if (intoSlot) text += QStringLiteral(" %1").arg(No);
        RecordStep(text, std::make_unique<PasteStep>(std::move(r.undo), intoSlot ? No : -1, storedBefore));
        ShowDocumentState();
    }
    if (mirrored && !r.unmatched.empty())
        Notice(TrText("PoseCommands",
                      "次のパーツには左右の相手が見つからないため、その場で反転しました。\n%1\n%2")
                   .arg(Names(r.unmatched), TrText("PoseTools", kMirrorRuleText)),
               TrText("PoseCommands", "左右反転して貼り付け"));
}

void CurrentPoseValues(float values[6]) {
    // values[0..2] hold the angles and values[3..5] hold the offset x, y and z.
    RotationToAngles(pGet->mRot, &values[0], &values[1], &values[2]);
    values[3] = pGet->vOffset.x;
    values[4] = pGet->vOffset.y;
    values[5] = pGet->vOffset.z;
}

void SetCurrentPoseValues(const float values[6]) {
    // The pose is captured before it changes, so that RecordPoseChange can build the undo step
    // from it.
    PoseCapture before = CapturePartPose(pGet);
    pGet->mRot = AnglesToRotation(values[0], values[1], values[2]);
    pGet->vOffset = D3DXVECTOR3(values[3], values[4], values[5]);
    RecordPoseChange(TrText("PoseCommands", "数値入力 %1").arg(PartText(pGet)), std::move(before));
}

void InsertSlotCommand() {
    const int at = No;
    const bool lastStored = SlotStored[kSlotCount - 1];
    // The question is asked only when the last slot is marked as stored or holds a pose. Answering
    // No leaves every slot as it was.
    if ((lastStored || SlotHoldsPose(Cha.pTop, kSlotCount - 1)) &&
        !Confirm(TrText("PoseCommands",
                        "保存番号 %1 番のポーズは押し出されて失われます。\n"
                        "保存番号 %2 番に空きを挿入しますか？")
                     .arg(kSlotCount - 1)
                     .arg(at),
                 TrText("PoseCommands", "保存番号を挿入")))
        return;
    ShiftSlots(true);
}

// Deleting asks no question; the deleted slot's poses are kept in the undo step.
void DeleteSlotCommand() { ShiftSlots(false); }
