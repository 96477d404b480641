// The saver's command line: the Windows switches and the XScreenSaver options on top of them.
#include "host/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Each row pairs a whole command line, program name included, with the fields expected from
// parsing it. Rows are parsed separately, so nothing carries over from one to the next.
struct Case {
    const char* line;
    const char* environment; // XSCREENSAVER_WINDOW, null when unset
    SaverMode mode;
    // The window named by a switch or by -window-id, in decimal here even when the line has it in
    // hexadecimal: 0x2a becomes 42. Zero means that no window was given, as in a bare /p.
    std::uintptr_t parent;
    // Filled from the environment, not from the line: -root with a null environment still selects
    // full screen but leaves this at 0.
    std::uintptr_t root;
    bool fps;
    // Counts dropped options, not tokens. An option and its value make one entry, so -geometry
    // 800x600 gives 1, and -install --visual 0x21 -mono gives 3.
    std::size_t ignored;
};

// The first switch settles the mode: --verbose /t is full screen because an unlisted letter means
// full screen, and the later /t no longer changes that. A switch also beats a following -root, as
// in -test -root.
const Case kCases[] = {
    {"aquarium", nullptr, SaverMode::Configure, 0, 0, false, 0},
    {"aquarium ", nullptr, SaverMode::Configure, 0, 0, false, 0},
    {"aquarium /c", nullptr, SaverMode::Configure, 0, 0, false, 0},
    {"aquarium /C:4321", nullptr, SaverMode::Configure, 4321, 0, false, 0},
    {"aquarium /s", nullptr, SaverMode::FullScreen, 0, 0, false, 0},
    {"aquarium -S", nullptr, SaverMode::FullScreen, 0, 0, false, 0},
    {"aquarium -x", nullptr, SaverMode::FullScreen, 0, 0, false, 0},
    {"aquarium /p 1234", nullptr, SaverMode::Preview, 1234, 0, false, 0},
    {"aquarium /p:1234", nullptr, SaverMode::Preview, 1234, 0, false, 0},
    {"aquarium -P1234", nullptr, SaverMode::Preview, 1234, 0, false, 0},
    {"aquarium /p", nullptr, SaverMode::Preview, 0, 0, false, 0},
    {"aquarium /a 77", nullptr, SaverMode::ChangePassword, 77, 0, false, 0},
    {"aquarium /t", nullptr, SaverMode::WindowedTest, 0, 0, false, 0},
    {"aquarium /T 99", nullptr, SaverMode::WindowedTest, 0, 0, false, 0},
    // A quoted program path with spaces, dashes and slashes is skipped whole.
    {"\"/opt/my savers/aqua-rium/bin\" /p 55", nullptr, SaverMode::Preview, 55, 0, false, 0},
    {"\"/opt/my savers/aqua-rium/bin\"", nullptr, SaverMode::Configure, 0, 0, false, 0},
    {"\"/opt/unterminated /s", nullptr, SaverMode::Configure, 0, 0, false, 0},
    {"/usr/bin/aquarium /t", nullptr, SaverMode::WindowedTest, 0, 0, false, 0},
    // The XScreenSaver options.
    {"aquarium -root", nullptr, SaverMode::FullScreen, 0, 0, false, 0},
    {"aquarium --root", "0x1c00007", SaverMode::FullScreen, 0, 0x1c00007, false, 0},
    {"aquarium -root", "29360135", SaverMode::FullScreen, 0, 29360135, false, 0},
    {"aquarium", "0x1c00007", SaverMode::FullScreen, 0, 0x1c00007, false, 0},
    {"aquarium", "not-a-window", SaverMode::Configure, 0, 0, false, 0},
    {"aquarium -window-id 0x2a", nullptr, SaverMode::Preview, 42, 0, false, 0},
    {"aquarium --window-id 4242 -fps", nullptr, SaverMode::Preview, 4242, 0, true, 0},
    {"aquarium -root -fps", "0x10", SaverMode::FullScreen, 0, 16, true, 0},
    {"aquarium -fps /s", nullptr, SaverMode::FullScreen, 0, 0, true, 0},
    // A switch wins over the daemon's window.
    {"aquarium /c", "0x10", SaverMode::Configure, 0, 0, false, 0},
    // Protocol options the saver does not act on are ignored with their values.
    {"aquarium -geometry 800x600", nullptr, SaverMode::Configure, 0, 0, false, 1},
    {"aquarium -install --visual 0x21 -mono /t", nullptr, SaverMode::WindowedTest, 0, 0, false, 3},
    {"aquarium -window -display :1 -root", nullptr, SaverMode::FullScreen, 0, 0, false, 2},
    // Any other dash token is a switch, decided by the letter after the dash.
    {"aquarium -screen", nullptr, SaverMode::FullScreen, 0, 0, false, 0},
    {"aquarium -preview 77", nullptr, SaverMode::Preview, 77, 0, false, 0},
    {"aquarium -config", nullptr, SaverMode::Configure, 0, 0, false, 0},
    {"aquarium -test -root", nullptr, SaverMode::WindowedTest, 0, 0, false, 0},
    {"aquarium --verbose /t", nullptr, SaverMode::FullScreen, 0, 0, false, 0},
    {"aquarium -rooted", nullptr, SaverMode::FullScreen, 0, 0, false, 0},
    {"aquarium -window-id", nullptr, SaverMode::Configure, 0, 0, false, 1},
    {"aquarium -window-id zz -root", nullptr, SaverMode::FullScreen, 0, 0, false, 1},
};

TEST(CommandLineTest, SwitchesAndProtocolOptions)
{
    for (const Case& c : kCases) {
        // Names the failing line in the output. Rows that share a line, such as the three bare
        // "aquarium" rows, differ only in their environment, which the trace does not show.
        SCOPED_TRACE(c.line);
        const SaverCommandLine parsed = ParseSaverCommandLine(c.line, c.environment);
        // EXPECT rather than ASSERT, so one run reports every field that differs and still goes on
        // to the remaining rows.
        EXPECT_EQ(parsed.mode, c.mode);
        EXPECT_EQ(parsed.parent, c.parent);
        EXPECT_EQ(parsed.rootWindow, c.root);
        EXPECT_EQ(parsed.showFrameRate, c.fps);
        EXPECT_EQ(parsed.ignored.size(), c.ignored);
    }
}

// The range is 0 to 1000 inclusive, in whole numbers. 1001, 2.5, -3 and a missing value each leave
// the cap at -1 and add one ignored entry. The -3 is used up as the value, so it is not counted as
// a second option.
TEST(CommandLineTest, FrameRateCapTakesAWholeNumberUpToTheLimit)
{
    const struct {
        const char* line;
        // -1 means no cap was set. Zero is a value of its own that can be given, so it cannot
        // stand for unset.
        int cap;
        std::size_t ignored;
    } cases[] = {
        {"aquarium /s", -1, 0},
        {"aquarium --max-fps 10 /s", 10, 0},
        {"aquarium -root -max-fps 0", 0, 0},
        {"aquarium /t -max-fps 1000", 1000, 0},
        {"aquarium -max-fps 1001 /s", -1, 1},
        {"aquarium -max-fps 2.5 /s", -1, 1},
        {"aquarium -max-fps -3 /s", -1, 1},
        {"aquarium -max-fps", -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const SaverCommandLine parsed = ParseSaverCommandLine(c.line, nullptr);
        EXPECT_EQ(parsed.maxFramesPerSecond, c.cap);
        EXPECT_EQ(parsed.ignored.size(), c.ignored);
    }
    // The number is the option's own: it is not taken for a switch's parent.
    EXPECT_EQ(ParseSaverCommandLine("aquarium -max-fps 20 /p 55", nullptr).parent, 55u);
}

// The hack's own options choose the scene, the fish and the bubbles of one run beside any mode.
struct RunCase {
    // The program name comes first here too. Modes are checked beside the run options because a
    // value wrongly read as a switch would show up as a changed mode.
    const char* line;
    SaverMode mode;
    // The name is kept as typed, with its case, dashes and slashes, and is not checked against
    // known scenes at this stage. An empty string means that no scene was given.
    const char* scene;
    int fish;    // -1: unset
    // The words and the numbers share one scale: scattered is 0, curtain 1 and column 2, in upper
    // or lower case. A 3 or an unknown word is refused.
    int bubbles; // -1: unset
    std::size_t ignored;
};

// In the row --scene --root the second token is consumed as the bad value, so the mode stays
// Configure and one entry is ignored. With --fish many --bubbles 1 the bad count is dropped, but
// the bubble mode is still set to 1.
const RunCase kRunCases[] = {
    {"aquarium --root --scene KelpForest", SaverMode::FullScreen, "KelpForest", -1, -1, 0},
    {"aquarium -root -fish 7 -bubbles curtain", SaverMode::FullScreen, "", 7, 1, 0},
    {"aquarium --window-id 0x2a --bubbles 2 --scene coralreef", SaverMode::Preview, "coralreef", -1, 2, 0},
    {"aquarium /t --fish 0 --bubbles Scattered", SaverMode::WindowedTest, "", 0, 0, 0},
    {"aquarium --bubbles COLUMN /s --fish 10", SaverMode::FullScreen, "", 10, 2, 0},
    // A value is never read as a switch, whatever it holds.
    {"aquarium --root --scene Kelp-Forest/2", SaverMode::FullScreen, "Kelp-Forest/2", -1, -1, 0},
    {"aquarium --scene Tide-Pool", SaverMode::Configure, "Tide-Pool", -1, -1, 0},
    // A missing or bad value is ignored with its option (the token after it is the value), and the option
    // after that still counts.
    {"aquarium --root --scene", SaverMode::FullScreen, "", -1, -1, 1},
    {"aquarium --scene --root", SaverMode::Configure, "", -1, -1, 1},
    {"aquarium --root --fish", SaverMode::FullScreen, "", -1, -1, 1},
    {"aquarium --root --fish many --bubbles 1", SaverMode::FullScreen, "", -1, 1, 1},
    {"aquarium --root --fish 1000", SaverMode::FullScreen, "", -1, -1, 1},
    {"aquarium --root --fish 2.5", SaverMode::FullScreen, "", -1, -1, 1},
    {"aquarium --root --bubbles 3 --fish 4", SaverMode::FullScreen, "", 4, -1, 1},
    {"aquarium --root --bubbles foam", SaverMode::FullScreen, "", -1, -1, 1},
};

TEST(CommandLineTest, HackOptionsChooseTheRunsSceneFishAndBubbles)
{
    for (const RunCase& c : kRunCases) {
        SCOPED_TRACE(c.line);
        const SaverCommandLine parsed = ParseSaverCommandLine(c.line, nullptr);
        EXPECT_EQ(parsed.mode, c.mode);
        EXPECT_EQ(parsed.run.scene, c.scene);
        // The count is optional, and value_or turns an absent one into the table's -1. This keeps
        // --fish 0, a real request for no fish, apart from no request.
        EXPECT_EQ(parsed.run.fishCount.value_or(-1), c.fish);
        EXPECT_EQ(parsed.run.bubbleMode.value_or(-1), c.bubbles);
        EXPECT_EQ(parsed.ignored.size(), c.ignored);
    }
}

// The flag is true when the mode came from -root, from a valid -window-id or from the
// environment's window. A switch clears the matter even if the environment is set, as /c with 0x10
// shows, and a -window-id that cannot be parsed does not count.
TEST(CommandLineTest, HackProtocolModesAreToldApartFromSwitches)
{
    const struct {
        const char* line;
        const char* environment;
        bool hack;
    } cases[] = {
        {"aquarium -root", nullptr, true},
        {"aquarium --window-id 0x2a", nullptr, true},
        {"aquarium", "0x1c00007", true},
        {"aquarium -root", "0x1c00007", true},
        {"aquarium /s", nullptr, false},
        {"aquarium /p 1234", nullptr, false},
        {"aquarium /c", "0x10", false},
        {"aquarium", nullptr, false},
        {"aquarium -window-id zz", nullptr, false},
        {"aquarium -fps /t", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseSaverCommandLine(c.line, c.environment).hackProtocol, c.hack);
    }
}

// The whole text must be a number: 12ab gives 0, not 12. Zero is also the answer for empty text, a
// bare 0x, a minus sign and a number too large for the type, so callers can treat 0 as no window.
TEST(CommandLineTest, WindowIdsInHexadecimalOrDecimal)
{
    EXPECT_EQ(ParseWindowId("0x1C00007"), 0x1C00007u);
    EXPECT_EQ(ParseWindowId("123"), 123u);
    EXPECT_EQ(ParseWindowId(""), 0u);
    EXPECT_EQ(ParseWindowId("0x"), 0u);
    EXPECT_EQ(ParseWindowId("12ab"), 0u);
    EXPECT_EQ(ParseWindowId("-5"), 0u);
    EXPECT_EQ(ParseWindowId("99999999999999999999999"), 0u);
}

} // namespace
