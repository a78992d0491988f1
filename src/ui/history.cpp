// The undo history (see history.h).
#include "history.h"

#include <QUndoStack>
#include <vector>

namespace {

size_t gBytes = 0;
size_t gBudget = kHistoryBudget;
bool gRebuilding = false;
std::function<void()> gListener;
long long gChanges = 0;

// A recorded step on the stack. The stack redoes a command as it is pushed;
// the change is already made then, so that first redo does nothing.
class Command : public QUndoCommand {
public:
    Command(const QString& text, std::unique_ptr<UndoStep> step)
        : QUndoCommand(text), step_(std::move(step)), bytes_(step_->Bytes()) {
        gBytes += bytes_;
    }
    ~Command() override { gBytes -= bytes_; }
    void undo() override { step_->Undo(); }
    void redo() override {
        if (pushed_) step_->Redo();
        pushed_ = true;
    }
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override {
        if (gRebuilding) return false;
        auto* next = static_cast<const Command*>(other);
        if (!step_->Merge(*next->step_)) return false;
        gBytes -= bytes_;
        bytes_ = step_->Bytes();
        gBytes += bytes_;
        return true;
    }
    size_t Bytes() const { return bytes_; }
    // Hands the step over to a new command (when the history is rebuilt).
    std::unique_ptr<UndoStep> Take() {
        gBytes -= bytes_;
        bytes_ = 0;
        return std::move(step_);
    }

private:
    std::unique_ptr<UndoStep> step_;
    size_t bytes_;
    bool pushed_ = false;
};

QUndoStack& Stack() {
    static QUndoStack* stack = [] {
        auto* s = new QUndoStack;
        QObject::connect(s, &QUndoStack::indexChanged, [] {
            if (!gRebuilding) ++gChanges;
            if (gListener && !gRebuilding) gListener();
        });
        QObject::connect(s, &QUndoStack::cleanChanged, [] {
            if (gListener && !gRebuilding) gListener();
        });
        return s;
    }();
    return *stack;
}

Command* At(int i) { return const_cast<Command*>(static_cast<const Command*>(Stack().command(i))); }

// Over the budget after a step was recorded (so nothing lies above the
// current index): the oldest steps go until the history holds at most three
// quarters of the budget, the newest always staying. A QUndoStack drops
// commands from its bottom only by a count fixed while it is empty, so the
// history is built again from the steps that stay, without running them.
void Trim() {
    QUndoStack& s = Stack();
    const int n = s.count();
    size_t left = gBytes;
    int drop = 0;
    while (drop < n - 1 && left > gBudget / 4 * 3) left -= At(drop++)->Bytes();
    if (drop == 0) return;
    const int clean = s.cleanIndex();
    std::vector<std::pair<QString, std::unique_ptr<UndoStep>>> keep;
    keep.reserve(size_t(n - drop));
    for (int i = drop; i < n; ++i) keep.emplace_back(At(i)->text(), At(i)->Take());
    gRebuilding = true;
    s.clear();
    if (clean == drop) s.setClean();
    for (size_t i = 0; i < keep.size(); ++i) {
        s.push(new Command(keep[i].first, std::move(keep[i].second)));
        if (clean == drop + int(i) + 1) s.setClean();
    }
    // The saved state went with the dropped steps (or was out of reach
    // already): no undo reaches it now.
    if (clean < drop) s.resetClean();
    gRebuilding = false;
    if (gListener) gListener();
}

}  // namespace

void RecordStep(const QString& text, std::unique_ptr<UndoStep> step) {
    Stack().push(new Command(text, std::move(step)));
    if (gBytes > gBudget) Trim();
}

bool CanUndo() { return Stack().canUndo(); }
bool CanRedo() { return Stack().canRedo(); }
QString UndoText() { return Stack().undoText(); }
QString RedoText() { return Stack().redoText(); }
void UndoLastStep() { Stack().undo(); }
void RedoNextStep() { Stack().redo(); }

void ClearHistory() {
    Stack().clear();
    Stack().setClean();
    if (gListener) gListener();
}

bool HistoryIsClean() { return Stack().isClean(); }

void MarkHistorySaved() {
    Stack().setClean();
    if (gListener) gListener();
}

void MarkHistoryUnsaved() {
    Stack().resetClean();
    if (gListener) gListener();
}

long long HistoryChanges() { return gChanges; }

int HistoryCount() { return Stack().count(); }
size_t HistoryBytes() { return gBytes; }
void SetHistoryBudget(size_t bytes) { gBudget = bytes; }
void SetHistoryListener(std::function<void()> listener) { gListener = std::move(listener); }
