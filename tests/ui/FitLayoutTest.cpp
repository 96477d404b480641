// FitControls, the layout both real dialog backends grow their controls with: a control grown to its text
// moves what lies after it on its row and widens the dialog, a label that wraps is measured at the width
// laid out and pushes the rows below it and its frame down, and hidden controls keep their place, push
// nothing and are never measured.
#include "platform/dialogcore/FitLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult Placed(const FitPlacement& p, std::size_t i, RECT expected)
{
    const RECT& r = p.rects[i];
    if (Same(r, expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "control " << i << " at " << r.left << "," << r.top << " - " << r.right << "," << r.bottom
           << ", expected " << expected.left << "," << expected.top << " - " << expected.right << ","
           << expected.bottom;
}

TEST(FitControlsTest, AGrownControlMovesItsRowOnAndWidensTheDialog)
{
    // A check box and the button after it on one row, a slider on the row below.
    const std::vector<FitControl> controls = {{{10, 10, 50, 20}}, {{60, 10, 100, 20}}, {{10, 30, 100, 40}}};
    const FitPlacement p =
        FitControls(controls, 110, 50,
                    {[](std::size_t i) { return i == 0 ? 80 : 0; }, [](std::size_t, int) { return 0; }});
    EXPECT_TRUE(Placed(p, 0, {10, 10, 90, 20}));
    EXPECT_TRUE(Placed(p, 1, {100, 10, 140, 20})) << "the button keeps its gap after the grown check box";
    EXPECT_TRUE(Placed(p, 2, {10, 30, 100, 40})) << "the row below is left alone";
    EXPECT_EQ(p.width, 150) << "the dialog keeps its margin after the moved button";
    EXPECT_EQ(p.height, 50);
}

TEST(FitControlsTest, AWrappingLabelIsMeasuredAtItsLaidOutWidthAndPushesTheRowsBelowDown)
{
    // A frame holding a label two lines high and a check box before it, and a button row under the frame.
    const std::vector<FitControl> controls = {
        {{0, 0, 100, 50}, true, true}, {{5, 10, 30, 20}}, {{35, 10, 90, 30}}, {{0, 60, 100, 70}}};
    std::vector<int> widthsAsked;
    const FitPlacement p = FitControls(controls, 100, 80,
                                       {[](std::size_t i) { return i == 1 ? 45 : 0; },
                                        [&](std::size_t i, int width) {
                                            if (i != 2) {
                                                return 0;
                                            }
                                            widthsAsked.push_back(width);
                                            return width == 55 ? 35 : 0; // 15 more than its template height
                                        }});
    EXPECT_EQ(widthsAsked, std::vector<int>{55}) << "the label is measured once, at its new place's width";
    EXPECT_TRUE(Placed(p, 1, {5, 10, 50, 20}));
    EXPECT_TRUE(Placed(p, 2, {55, 10, 110, 45}));
    EXPECT_TRUE(Placed(p, 0, {0, 0, 120, 65})) << "the frame holds what grew inside it, with its margins";
    EXPECT_TRUE(Placed(p, 3, {0, 75, 100, 85})) << "the row under the frame moves down by the label's growth";
    EXPECT_EQ(p.width, 120);
    EXPECT_EQ(p.height, 95);
}

TEST(FitControlsTest, HiddenControlsKeepTheirPlacePushNothingAndAreNotMeasured)
{
    // A hidden text holder overlapping the row of a label that grows, and a button after the label.
    const std::vector<FitControl> controls = {
        {{10, 10, 40, 20}}, {{40, 10, 200, 20}, false}, {{50, 10, 90, 20}}};
    std::vector<std::size_t> measured;
    const FitPlacement p = FitControls(controls, 100, 30,
                                       {[&](std::size_t i) {
                                            measured.push_back(i);
                                            return i == 0 ? 50 : 0;
                                        },
                                        [&](std::size_t i, int) {
                                            measured.push_back(i);
                                            return 0;
                                        }});
    EXPECT_EQ(measured, (std::vector<std::size_t>{0, 2, 0, 2}));
    EXPECT_TRUE(Placed(p, 1, {40, 10, 200, 20}));
    EXPECT_TRUE(Placed(p, 2, {70, 10, 110, 20})) << "moved by the label alone, not past the hidden one";
    EXPECT_EQ(p.width, 120);
}

} // namespace
