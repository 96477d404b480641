// The aquarium program under the suite's X server: its windows in every drawing mode, the input that ends
// it and the input that does not, drawing into windows of other programs (the preview, XScreenSaver's
// -window-id and XSCREENSAVER_WINDOW) and its failures drawn there, a clean end on SIGTERM and SIGINT, no
// process of it (SDL's message-box child) left however it ends, and an end without a display.
#include "SaverProcess.h"

#include "e2e/ChildProcess.h"

#include "platform/x11/XTestInput.h"
#include "support/GeneratedProgramFolder.h"
#include "support/TestEnvironment.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

namespace {

// A wait ends as soon as what it waits for is seen, so its bound costs nothing in a run that passes: it only
// has to outlast a loaded machine, where the program took over 25 s to start and load the GL driver on 2 busy
// cores.
constexpr int kWaitMs = 120000;
constexpr unsigned long kEscape = 0xff1b;

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        ASSERT_TRUE(TestScreenSize(&screenWidth_, &screenHeight_));
        for (const TestWindowInfo& w : ListTestWindows(0)) {
            before_.push_back(w.id);
        }
        // Every program run here inherits it: the generated settings (no frame-rate text over the corner
        // the pictures are looked at in), whatever a run from this build tree saved in its own folder.
        ::setenv("AQUARIUM_PROGRAM_DIR", program_.Path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("AQUARIUM_PROGRAM_DIR"); }

    // A mapped top-level window that was not there before the test, of the given size.
    std::optional<TestWindowInfo> NewWindow(int width, int height) const
    {
        for (const TestWindowInfo& w : ListTestWindows(0)) {
            if (w.mapped && w.width == width && w.height == height &&
                std::find(before_.begin(), before_.end(), w.id) == before_.end()) {
                return w;
            }
        }
        return std::nullopt;
    }

    // True while a top-level window that was not there before the test is mapped.
    bool AnyNewWindowMapped() const
    {
        const std::vector<TestWindowInfo> windows = ListTestWindows(0);
        return std::any_of(windows.begin(), windows.end(), [this](const TestWindowInfo& w) {
            return w.mapped && std::find(before_.begin(), before_.end(), w.id) == before_.end();
        });
    }

    // Waits for a new top-level window of that size showing the saver's colour at its centre (the native
    // window may be made again while the device is set up, so it is looked for anew each time).
    std::optional<TestWindowInfo> WaitForDrawnWindow(SaverProcess& saver, int width, int height) const
    {
        std::optional<TestWindowInfo> found;
        WaitFor(saver, kWaitMs, [&] {
            found = NewWindow(width, height);
            return found && Drawn(found->id, width / 2, height / 2);
        });
        return found && Drawn(found->id, width / 2, height / 2) ? found : std::nullopt;
    }

    // A mapped child of `parent` covering it.
    static std::optional<TestWindowInfo> ChildFilling(std::uintptr_t parent, int width, int height)
    {
        for (const TestWindowInfo& w : ListTestWindows(parent)) {
            if (w.mapped && w.x == 0 && w.y == 0 && w.width == width && w.height == height) {
                return w;
            }
        }
        return std::nullopt;
    }

    // True once the window shows the saver's colour (never black, never the test parent's white) at (x, y).
    static bool Drawn(std::uintptr_t window, int x, int y)
    {
        std::vector<std::uint32_t> pixels;
        int w = 0;
        int h = 0;
        if (!CaptureTestWindow(window, pixels, &w, &h) || x >= w || y >= h) {
            return false;
        }
        const std::uint32_t p = pixels[static_cast<std::size_t>(y * w + x)];
        return p != 0 && p != 0xFFFFFF;
    }

    static int CountYellow(std::uintptr_t window, int width, int height)
    {
        std::vector<std::uint32_t> pixels;
        int w = 0;
        int h = 0;
        if (!CaptureTestWindow(window, pixels, &w, &h)) {
            return 0;
        }
        int count = 0;
        for (int y = 0; y < std::min(h, height); ++y) {
            for (int x = 0; x < std::min(w, width); ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * w + x)];
                count += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) < 100 ? 1 : 0;
            }
        }
        return count;
    }

    int screenWidth_ = 0;
    int screenHeight_ = 0;
    std::vector<std::uintptr_t> before_;
    GeneratedProgramFolder program_{"aq_program_test"};
};

TEST_F(ProgramTest, TestWindowIsEightHundredBySixHundredAndEndsOnEscapeOnly)
{
    SaverProcess saver({"/t", "-fps"});
    const std::optional<TestWindowInfo> window = WaitForDrawnWindow(saver, 800, 600);
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->x, 50);
    EXPECT_EQ(window->y, 50);
    // The frame text appears near the top left corner once the first second was counted.
    EXPECT_TRUE(WaitFor(saver, kWaitMs, [&] { return CountYellow(window->id, 300, 60) > 20; }));
    FocusTestWindow(window->id);
    SynthesizeKeyPress('a');
    SynthesizePointerMove(window->x + 10, window->y + 10);
    SynthesizeButton(1, true);
    SynthesizeButton(1, false);
    EXPECT_EQ(saver.WaitExit(800), -1);
    FocusTestWindow(window->id);
    SynthesizeKeyPress(kEscape);
    EXPECT_EQ(saver.WaitExit(kWaitMs), 0);
}

TEST_F(ProgramTest, FullScreenCoversTheScreenHidesThePointerAndIgnoresIt)
{
    SaverProcess saver({"/s"});
    const std::optional<TestWindowInfo> window = WaitForDrawnWindow(saver, screenWidth_, screenHeight_);
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->x, 0);
    EXPECT_EQ(window->y, 0);
    SynthesizePointerMove(screenWidth_ / 3, screenHeight_ / 3);
    EXPECT_TRUE(WaitFor(saver, kWaitMs, [] { return PointerHidden(); }));
    for (int i = 0; i < 5; ++i) {
        SynthesizePointerMove(50 + 60 * i, 40 + 30 * i);
    }
    for (unsigned button : {1u, 2u, 3u}) {
        SynthesizeButton(button, true);
        SynthesizeButton(button, false);
    }
    EXPECT_EQ(saver.WaitExit(800), -1);
    FocusTestWindow(window->id);
    SynthesizeKeyPress('q');
    EXPECT_EQ(saver.WaitExit(kWaitMs), 0);
}

TEST_F(ProgramTest, FullScreenEndsWhenItLosesTheFocus)
{
    const std::uintptr_t other = CreateTestParentWindow(10, 10, 50, 50);
    ASSERT_NE(other, 0u);
    SaverProcess saver({"/s"});
    const std::optional<TestWindowInfo> window = WaitForDrawnWindow(saver, screenWidth_, screenHeight_);
    ASSERT_TRUE(window.has_value());
    FocusTestWindow(window->id);
    EXPECT_EQ(saver.WaitExit(500), -1);
    FocusTestWindow(other);
    EXPECT_EQ(saver.WaitExit(kWaitMs), 0);
    DestroyTestParentWindow(other);
}

struct ForeignCase {
    const char* name;
    std::vector<std::string> arguments; // "%id" stands for the parent's id
    bool inEnvironment;                 // the id goes into XSCREENSAVER_WINDOW
};

class ForeignWindowTest : public ProgramTest, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignWindowTest, DrawsInsideTheParentAndFollowsItsSize)
{
    const ForeignCase& c = GetParam();
    const std::uintptr_t parent = CreateTestParentWindow(60, 60, 200, 150);
    ASSERT_NE(parent, 0u);
    const std::string id = std::to_string(parent);
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(parent));
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) {
        arguments.push_back(a == "%id" ? id : a == "%hex" ? hex : a);
    }
    std::vector<std::string> environment;
    if (c.inEnvironment) {
        environment.push_back(std::string("XSCREENSAVER_WINDOW=") + hex);
    }
    SaverProcess saver(arguments, environment);
    std::optional<TestWindowInfo> child;
    ASSERT_TRUE(
        WaitFor(saver, kWaitMs, [&] { return (child = ChildFilling(parent, 200, 150)).has_value(); }));
    EXPECT_TRUE(WaitFor(saver, kWaitMs, [&] { return Drawn(parent, 190, 140); }));

    ResizeTestParentWindow(parent, 320, 240);
    EXPECT_TRUE(WaitFor(saver, kWaitMs, [&] { return ChildFilling(parent, 320, 240).has_value(); }));
    // The device follows: the new area is drawn too.
    EXPECT_TRUE(WaitFor(saver, kWaitMs, [&] { return Drawn(parent, 310, 230); }));
    EXPECT_TRUE(saver.Running());

    saver.Signal(SIGTERM);
    EXPECT_EQ(saver.WaitExit(kWaitMs), 0);
    DestroyTestParentWindow(parent);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForeignWindowTest,
                         ::testing::Values(ForeignCase{"Preview", {"/p", "%id"}, false},
                                           ForeignCase{"WindowId", {"-window-id", "%hex"}, false},
                                           ForeignCase{"XScreenSaverWindow", {"-root"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A preview host that asks for 30000 x 30000 pixels gets a preview as large as the screen, the most of its
// window anyone can see, instead of drawing surfaces of 3.6 GB each.
TEST_F(ProgramTest, APreviewInsideAHugeParentIsNoLargerThanTheScreen)
{
    const std::uintptr_t parent = CreateTestParentWindow(0, 0, 30000, 30000);
    ASSERT_NE(parent, 0u);
    SaverProcess saver({"/p", std::to_string(parent)});
    std::optional<TestWindowInfo> child;
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] {
        return (child = ChildFilling(parent, screenWidth_, screenHeight_)).has_value();
    }));
    EXPECT_TRUE(
        WaitFor(saver, kWaitMs, [&] { return Drawn(child->id, screenWidth_ / 2, screenHeight_ / 2); }));
    EXPECT_TRUE(saver.Running());
    saver.Signal(SIGTERM);
    EXPECT_EQ(saver.WaitExit(kWaitMs), 0);
    DestroyTestParentWindow(parent);
}

TEST_F(ProgramTest, APreviewEndsWhenItsParentGoes)
{
    const std::uintptr_t parent = CreateTestParentWindow(60, 60, 160, 120);
    ASSERT_NE(parent, 0u);
    SaverProcess saver({"/p", std::to_string(parent)});
    ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] { return Drawn(parent, 80, 60); }));
    DestroyTestParentWindow(parent);
    EXPECT_EQ(saver.WaitExit(kWaitMs), 0);
}

// The processes whose parent is `pid`.
std::vector<long> ChildrenOf(long pid)
{
    std::vector<long> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        long parent = 0;
        char state = 0;
        if (close != std::string::npos &&
            std::sscanf(text.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == pid &&
            state != 'Z') {
            children.push_back(std::stol(name));
        }
    }
    return children;
}

// Makes the test process the subreaper of what its children leave: a process the saver forked that
// outlives it becomes the test's child instead of init's, where LeftBehind finds it.
class Subreaper {
public:
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    Subreaper(const Subreaper&) = delete;
    Subreaper& operator=(const Subreaper&) = delete;

    // The live processes the test's children left behind, once those that are dying had time to go.
    static std::vector<long> LeftBehind()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        std::vector<long> left = ChildrenOf(::getpid());
        while (!left.empty() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            left = ChildrenOf(::getpid());
        }
        for (long pid : left) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        return left;
    }
};

// A hack asked to draw into a window that is not there has nothing to draw into: it opens no box (which
// would wait on the user's screen) and ends at once with status 1, leaving no process behind (one that
// still runs is sent SIGTERM first, as the screen-saver daemon would).
TEST_F(ProgramTest, AHackOnAMissingWindowEndsAtOnceWithoutABox)
{
    const Subreaper subreaper;
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
    } cases[] = {
        {{"/p", "0x1234567"}, {}},
        {{"/p"}, {}},
        {{"--window-id", "0x1234567"}, {}},
        {{"--root"}, {"XSCREENSAVER_WINDOW=0x1234567"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
        SaverProcess saver(c.arguments, c.environment);
        EXPECT_EQ(saver.WaitExit(kWaitMs), 1);
        if (saver.Running()) {
            saver.Signal(SIGTERM);
            saver.WaitExit(kWaitMs);
        }
        EXPECT_EQ(Subreaper::LeftBehind(), std::vector<long>{});
        // The server takes a moment to drop the windows of a client that ended.
        EXPECT_TRUE(WaitFor(saver, kWaitMs, [this] { return !AnyNewWindowMapped(); }))
            << "a window was left on the screen";
    }
}

// A hack with a window to draw into draws its failure there, however the window was given (the device
// cannot be made here: the driver offers no GL 3.3), tells it on standard error, ends on SIGTERM with status
// 1 and leaves no process behind.
TEST_F(ProgramTest, AHackDrawsItsFailureIntoItsWindowAndLeavesNothingAfterTermination)
{
    const Subreaper subreaper;
    // How the window is given: the preview's switch, XScreenSaver's option, or its environment variable.
    enum class Given { PreviewSwitch, WindowId, Environment };
    const aq_test::TempFolder folder;
    for (Given given : {Given::PreviewSwitch, Given::WindowId, Given::Environment}) {
        SCOPED_TRACE(static_cast<int>(given));
        const std::uintptr_t parent = CreateTestParentWindow(60, 60, 200, 150);
        ASSERT_NE(parent, 0u);
        const std::string id = std::to_string(parent);
        std::vector<std::string> environment{"MESA_GL_VERSION_OVERRIDE=3.0"};
        std::vector<std::string> arguments{"/p", id};
        if (given == Given::WindowId) {
            arguments = {"--window-id", id};
        } else if (given == Given::Environment) {
            arguments = {"--root"};
            environment.push_back("XSCREENSAVER_WINDOW=" + id);
        }
        const std::string errors = (folder.Path() / "stderr").string();
        SaverProcess saver(std::string(AQ_PROGRAM_DIR) + "/aquarium", arguments, environment, errors);
        // The error box fills the window with the light window colour and the text in dark letters (until it
        // is drawn the window is black; without our window it is the parent's white).
        std::vector<std::uint32_t> pixels;
        long light = 0;
        long dark = 0;
        const bool drawn = WaitFor(saver, kWaitMs, [&] {
            int w = 0;
            int h = 0;
            if (!CaptureTestWindow(parent, pixels, &w, &h)) {
                return false;
            }
            light = std::count_if(pixels.begin(), pixels.end(),
                                  [](std::uint32_t p) { return (p & 0xC0C0C0) == 0xC0C0C0; });
            dark = std::count_if(pixels.begin(), pixels.end(),
                                 [](std::uint32_t p) { return (p & 0xFFFFFF) < 0x404040; });
            return light > static_cast<long>(pixels.size()) / 2 && dark > 30;
        });
        // Whether the error was told by then tells a start that never got so far from a box that went.
        const auto told = [&errors] {
            std::ifstream in(errors);
            return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        };
        EXPECT_TRUE(drawn) << "no error box in the window: " << light << " light and " << dark << " dark of "
                           << pixels.size() << " pixels, the program "
                           << (saver.Running() ? "running" : "ended") << ", its errors: " << told();
        saver.Signal(SIGTERM);
        EXPECT_EQ(saver.WaitExit(kWaitMs), 1);
        EXPECT_EQ(Subreaper::LeftBehind(), std::vector<long>{});
        EXPECT_NE(told().find("[Aquarium] "), std::string::npos) << told();
        DestroyTestParentWindow(parent);
    }
}

// Outside the hack modes a failure is the described box, which SDL shows from a forked child. However the
// program ends while the box waits (SIGTERM, SIGINT, or killed outright), the box goes with it. Here the
// settings mode finds no usable device (the driver offers no GL 3.3) and says so in a box.
TEST_F(ProgramTest, AMessageBoxGoesWithTheProgramHoweverTheProgramEnds)
{
    const Subreaper subreaper;
    const struct {
        int signal;
        int status;
    } cases[] = {{SIGTERM, 0}, {SIGINT, 0}, {SIGKILL, 128 + SIGKILL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        SaverProcess saver({"/c"}, {"MESA_GL_VERSION_OVERRIDE=3.0"});
        std::vector<long> box;
        ASSERT_TRUE(WaitFor(saver, kWaitMs, [&] {
            box = ChildrenOf(saver.Pid());
            return !box.empty() && AnyNewWindowMapped();
        })) << "no message box was shown";
        saver.Signal(c.signal);
        EXPECT_EQ(saver.WaitExit(kWaitMs), c.status);
        EXPECT_EQ(Subreaper::LeftBehind(), std::vector<long>{}) << "the box's process outlived the program";
        // The server takes a moment to drop the windows of a client that ended.
        EXPECT_TRUE(WaitFor(saver, kWaitMs, [this] { return !AnyNewWindowMapped(); }))
            << "a window was left on the screen";
    }
}

TEST_F(ProgramTest, TerminationAndInterruptEndCleanly)
{
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        SaverProcess saver({"/s"});
        ASSERT_TRUE(WaitForDrawnWindow(saver, screenWidth_, screenHeight_).has_value());
        saver.Signal(signal);
        EXPECT_EQ(saver.WaitExit(kWaitMs), 0);
        // The server takes a moment to drop the windows of a client that ended.
        EXPECT_TRUE(WaitFor(saver, kWaitMs, [this] { return !NewWindow(screenWidth_, screenHeight_); }));
    }
}

// Without a display every mode reports that it cannot draw and ends with status 1, instead of drawing unseen
// for ever into windows of SDL's offscreen fallback.
TEST(ProgramWithoutDisplayTest, EveryModeEndsAtOnce)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"/s"}, {"/t"}, {"/c"}, {"--root"}}) {
        SCOPED_TRACE(arguments.front());
        SaverProcess saver(arguments, {"DISPLAY", "WAYLAND_DISPLAY", "AQUARIUM_MESSAGEBOX=stderr"});
        EXPECT_EQ(saver.WaitExit(kWaitMs), 1);
    }
}

} // namespace
