// The undo history bounded by memory: the oldest steps go, the newest stay
// and still undo in order, and the saved state is kept only while an undo
// can reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/history.h"

namespace {

// A step that writes its name into a log when undone or redone and claims
// the memory it is told to.
class LoggedStep final : public UndoStep {
public:
    LoggedStep(std::vector<std::string>* log, std::string name, size_t bytes)
        : log_(log), name_(std::move(name)), bytes_(bytes) {}
    void Undo() override { log_->push_back("undo " + name_); }
    void Redo() override { log_->push_back("redo " + name_); }
    size_t Bytes() const override { return bytes_; }

private:
    std::vector<std::string>* log_;
    std::string name_;
    size_t bytes_;
};

class History : public ::testing::Test {
protected:
    void SetUp() override {
        ClearHistory();
        SetHistoryBudget(1000);
    }
    void TearDown() override {
        ClearHistory();
        SetHistoryBudget(kHistoryBudget);
    }
    void Record(int i, size_t bytes = 100) {
        const std::string name = "step " + std::to_string(i);
        RecordStep(QString::fromStdString(name), std::make_unique<LoggedStep>(&log, name, bytes));
    }
    std::vector<std::string> log;
};

TEST_F(History, OverTheBudgetTheOldestStepsGoAndTheRestStillUndoInOrder) {
    for (int i = 0; i < 10; ++i) Record(i);
    EXPECT_EQ(HistoryCount(), 10);
    EXPECT_TRUE(log.empty()) << "recording ran a step";
    Record(10);  // 1100 bytes: down to three quarters of the budget
    EXPECT_EQ(HistoryCount(), 7);
    EXPECT_EQ(HistoryBytes(), 700u);
    EXPECT_EQ(UndoText(), QStringLiteral("step 10"));
    while (CanUndo()) UndoLastStep();
    EXPECT_EQ(log, (std::vector<std::string>{"undo step 10", "undo step 9", "undo step 8", "undo step 7",
                                             "undo step 6", "undo step 5", "undo step 4"}));
    RedoNextStep();
    EXPECT_EQ(log.back(), "redo step 4");
}

TEST_F(History, ASingleStepLargerThanTheBudgetStaysUndoable) {
    Record(0);
    Record(1, 5000);
    EXPECT_EQ(HistoryCount(), 1);
    EXPECT_EQ(HistoryBytes(), 5000u);
    ASSERT_TRUE(CanUndo());
    UndoLastStep();
    EXPECT_EQ(log, std::vector<std::string>{"undo step 1"});
}

TEST_F(History, TheSavedStateSurvivesATrimOnlyWhileAnUndoReachesIt) {
    const struct {
        int savedAfter;  // steps recorded when the file was saved
        bool reachable;  // whether undoing all that stays gets back to it
    } cases[] = {{0, false}, {3, false}, {4, true}, {8, true}};
    for (const auto& c : cases) {
        ClearHistory();
        for (int i = 0; i < c.savedAfter; ++i) Record(i);
        MarkHistorySaved();
        for (int i = c.savedAfter; i < 11; ++i) Record(i);  // 11 steps: the first four go
        ASSERT_EQ(HistoryCount(), 7) << c.savedAfter;
        EXPECT_FALSE(HistoryIsClean()) << c.savedAfter;
        bool reached = false;
        while (CanUndo() && !reached) {
            UndoLastStep();
            reached = HistoryIsClean();
        }
        EXPECT_EQ(reached, c.reachable) << "saved after " << c.savedAfter << " steps";
    }
}

}  // namespace
