// The editor's undo history, kept by a QUndoStack. Every change of the open
// document is recorded as a step that can be taken back and done again; the
// history is bounded by the memory its steps hold, the oldest going first.
// Whether the document is as it was saved (the stack's clean state) is read
// here too.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

// One change of the document that can be taken back.
class UndoStep {
public:
    virtual ~UndoStep() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // The memory the step holds, its own size included.
    virtual size_t Bytes() const = 0;
    // Takes `next`, recorded right after this step, into this one when both
    // are one continued change; false keeps them apart (the default).
    virtual bool Merge(const UndoStep& /*next*/) { return false; }
};

// The history's bound unless set otherwise.
constexpr size_t kHistoryBudget = size_t(256) << 20;

// Records a change that has been made: the step's Redo runs only when the
// change is done again after an undo. Steps that were undone are dropped.
void RecordStep(const QString& text, std::unique_ptr<UndoStep> step);
bool CanUndo();
bool CanRedo();
QString UndoText();  // the step an undo takes back, as recorded (e.g. "Store 12")
QString RedoText();
void UndoLastStep();
void RedoNextStep();
// A fresh history for an opened or new document, which counts as saved.
void ClearHistory();
// Whether the document is as it was last saved or opened.
bool HistoryIsClean();
// The document has just been saved.
void MarkHistorySaved();
// The document differs from every file on disk (it came from a recovery
// copy): no undo or redo reaches a saved state until the next save.
void MarkHistoryUnsaved();
// Counts every step recorded, undone or redone since the program started;
// only ever grows.
long long HistoryChanges();
int HistoryCount();
size_t HistoryBytes();
void SetHistoryBudget(size_t bytes);
// Called after every change of the history: a step recorded, undone, redone,
// dropped, the history cleared or the document saved.
void SetHistoryListener(std::function<void()> listener);
