// The frame's light colour: the palette fade, the long-frame rule, the lock and the brightness.
#include <gtest/gtest.h>

#include "app/ColourCycle.h"

namespace {

// Runs ColourCycle::Advance with chosen frame times and checks the returned colour together with
// the indices and timer left behind. Calls inside a test build on each other, because the cycle
// keeps its place between them. The fade also depends on the process-wide g_globals, so the
// fixture resets it before and after a test.
const ColourCycle::Palette kPalette{
    {{1, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {1, 0.5f, 0.75f, 1}, {0, 1, 0, 1}}};

class ColourCycleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_globals = Globals{};
        // With the flag still set, the first Advance would ignore its frame time and 2.5 seconds
        // would not reach mid-fade.
        g_globals.firstFrame = false;
    }
    void TearDown() override { g_globals = Globals{}; }

    ColourCycle cycle;
    LightColour stored{};
};

void ExpectColour(const LightColour& c, float r, float g, float b, float a)
{
    EXPECT_NEAR(c.r, r, 1e-5f);
    EXPECT_NEAR(c.g, g, 1e-5f);
    EXPECT_NEAR(c.b, b, 1e-5f);
    EXPECT_NEAR(c.a, a, 1e-5f);
}

TEST_F(ColourCycleTest, FadesFromTheFirstEntryTowardsTheSecondAndCopiesIntoTheStoredColour)
{
    ExpectColour(cycle.Advance(2.5f, false, stored, 0.0f, kPalette), 0.5f, 0.5f, 0.5f, 1.0f);
    ExpectColour(stored, 0.5f, 0.5f, 0.5f, 1.0f);
    ExpectColour(cycle.Advance(2.5f, false, stored, 0.0f, kPalette), 0.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(cycle.current, 1) << "a timer equal to the period does not yet move on";
}

TEST_F(ColourCycleTest, AFrameLongerThanThePeriodAdvancesOneEntryAndRestartsTheFade)
{
    // The period is 5 seconds; the 7 left over are dropped, so the new fade starts exactly at
    // entry 1.
    ExpectColour(cycle.Advance(12.0f, false, stored, 0.0f, kPalette), 0.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(cycle.previous, 1);
    EXPECT_EQ(cycle.current, 2);
    EXPECT_EQ(cycle.timer, 0.0f);
}

TEST_F(ColourCycleTest, WrapsFromTheLastEntryToTheFirst)
{
    cycle.previous = 4;
    cycle.current = 5;
    cycle.timer = 5.0f;
    cycle.Advance(0.5f, false, stored, 0.0f, kPalette);
    EXPECT_EQ(cycle.previous, 5);
    EXPECT_EQ(cycle.current, 0);
}

TEST_F(ColourCycleTest, TheFirstFrameOfTheProcessStartsTheFadeAtZero)
{
    g_globals.firstFrame = true;
    // The 4 seconds are not counted: otherwise the next 2.5 would make 6.5 and pass the period.
    ExpectColour(cycle.Advance(4.0f, false, stored, 0.0f, kPalette), 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(g_globals.firstFrame);
    ExpectColour(cycle.Advance(2.5f, false, stored, 0.0f, kPalette), 0.5f, 0.5f, 0.5f, 1.0f);
}

TEST_F(ColourCycleTest, LockedColourIsTheStoredOneWithBrightnessStillApplied)
{
    stored = {0.2f, 0.4f, 0.6f, 0.8f};
    ExpectColour(cycle.Advance(1.0f, true, stored, 0.0f, kPalette), 0.2f, 0.4f, 0.6f, 0.8f);
    // Positive brightness moves the channels, alpha included, towards 1: 0.2 + (1 - 0.2) * 0.5 =
    // 0.6. Negative brightness scales them down: 0.2 * (1 - 0.5) = 0.1.
    ExpectColour(cycle.Advance(1.0f, true, stored, 0.5f, kPalette), 0.6f, 0.7f, 0.8f, 0.9f);
    ExpectColour(cycle.Advance(1.0f, true, stored, -0.5f, kPalette), 0.1f, 0.2f, 0.3f, 0.4f);
    ExpectColour(stored, 0.2f, 0.4f, 0.6f, 0.8f);
}

TEST_F(ColourCycleTest, FullBrightnessGivesWhiteAndFullDarknessBlackWhateverThePalette)
{
    ExpectColour(cycle.Advance(1.3f, false, stored, 1.0f, kPalette), 1.0f, 1.0f, 1.0f, 1.0f);
    ExpectColour(cycle.Advance(1.3f, false, stored, -1.0f, kPalette), 0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace
