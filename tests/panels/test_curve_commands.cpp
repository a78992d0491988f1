// Changing segments' timing curves as undo steps: one step per change, each
// undo and redo giving back every slot's own curve exactly.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "model/segment_curves.h"
#include "panels/curve_commands.h"
#include "ui/history.h"

namespace {

using Curves = std::array<TimingCurve, kSlotCount>;

Curves Now() {
    Curves c;
    std::copy(SegmentCurves, SegmentCurves + kSlotCount, c.begin());
    return c;
}

class CurveCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSegmentCurves();
        ClearHistory();
    }
    void TearDown() override {
        ClearHistory();
        ResetSegmentCurves();
    }
};

TEST_F(CurveCommands, EachChangeIsOneStepThatUndoAndRedoTakeExactly) {
    TimingCurve custom;
    ASSERT_TRUE(MakeBezierCurve(0.25f, 1.5f, 0.5f, 0.875f, &custom));
    struct Change {
        int from, to;
        TimingCurve curve;
        const char16_t* text;  // the step's name; null when nothing changes
    };
    // Overlapping runs, so that an undo must put back different curves in
    // one run; one slot left as it was and one run given what it has.
    const Change changes[] = {
        {3, 7, PresetCurve(CurveKind::EaseIn), u"カーブ 3～7"},
        {5, 5, PresetCurve(CurveKind::Hold), u"カーブ 5"},
        {9, 4, custom, u"カーブ 4～9"},
        {6, 6, custom, nullptr},
        {8, 8, PresetCurve(CurveKind::Linear), u"カーブ 8"},
        {0, kSlotCount - 1, PresetCurve(CurveKind::EaseOut), u"カーブ 0～199"},
    };
    std::vector<Curves> states = {Now()};
    for (const Change& c : changes) {
        const int steps = HistoryCount();
        SetCurvesCommand(c.from, c.to, c.curve);
        for (int k = std::min(c.from, c.to); k <= std::max(c.from, c.to); ++k)
            EXPECT_EQ(SegmentCurves[k], c.curve) << k;
        if (!c.text) {
            EXPECT_EQ(HistoryCount(), steps) << c.from;
            EXPECT_EQ(Now(), states.back());
            continue;
        }
        EXPECT_EQ(HistoryCount(), steps + 1);
        EXPECT_EQ(UndoText(), QString::fromUtf16(c.text));
        EXPECT_FALSE(HistoryIsClean());
        states.push_back(Now());
    }
    EXPECT_EQ(SegmentCurves[2], PresetCurve(CurveKind::EaseOut));

    for (size_t i = states.size() - 1; i > 0; --i) {
        UndoLastStep();
        EXPECT_EQ(Now(), states[i - 1]) << "undo to state " << i - 1;
    }
    EXPECT_TRUE(HistoryIsClean());
    EXPECT_FALSE(AnySegmentCurve());
    for (size_t i = 1; i < states.size(); ++i) {
        RedoNextStep();
        EXPECT_EQ(Now(), states[i]) << "redo to state " << i;
    }
}

}  // namespace
