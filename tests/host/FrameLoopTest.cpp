// The frame loop on fake windows with headless devices: the order of the per-screen operations, lost
// devices, an error on one of several screens, and the error box.
#include "HostFixture.h"

#include "platform/Clock.h"
#include "platform/HeadlessDevice.h"
#include "platform/Painter.h"
#include "platform/Window.h"
#include "platform/core/HeadlessAdapterSource.h"
#include "support/TestEnvironment.h"

#include <cstdlib>

namespace {

// The saver's clock is replaced by nowNs_, which stands still unless a test calls Advance. The
// elapsed time between two frame steps is therefore exact, and positions that depend on it can be
// checked as numbers.
class FrameLoopTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        if (!HeadlessAdapterSource::Available()) {
            AQ_SKIP_WITHOUT("no EGL GL 3.3 device here");
        }
        // The lambda holds this, so it must not outlive the fixture; TearDown takes it out again.
        SetMonotonicClockForTesting([this] { return nowNs_; });
    }
    void TearDown() override
    {
        // The base teardown runs first, while the test's clock is still installed. Clearing the
        // clock then drops the lambda before nowNs_ goes away.
        HostFixture::TearDown();
        SetMonotonicClockForTesting(nullptr);
    }
    void Advance(std::uint64_t ms) { nowNs_ += ms * 1'000'000ull; }

    // The screens stand side by side with left edges at 0, 640 and 1280, so together they span
    // 1920 by 480.
    TestHost& ThreeScreens()
    {
        for (int i = 0; i < 3; ++i) {
            AddScreen(RECT{i * 640, 0, i * 640 + 640, 480}, {Mode(640, 480)});
        }
        return SetUpHost(SaverMode::FullScreen);
    }

    // The last image painted on a window by the 2-D painter.
    static const FakeWindowBackend::Window& Native(HWND window)
    {
        return FakeWindows().windows.at(FakeWindowBackend::NativeIdOf(window));
    }
    // Pixels are stored row by row: on a 640-pixel-wide window (5, 5) is entry 5 * 640 + 5 = 3205.
    // x must stay below the width, because at() checks only the combined index. The mask drops the
    // top byte, so colours compared with the result need the same mask.
    static std::uint32_t Painted(HWND window, int x, int y)
    {
        const FakeWindowBackend::Window& w = Native(window);
        return w.presented.at(static_cast<std::size_t>(y * w.presentedWidth + x)) & 0xFFFFFF;
    }

    std::uint64_t nowNs_ = 10'000'000'000ull;
};

TEST_F(FrameLoopTest, EveryScreenIsDrawnOnceAfterOneAdvance)
{
    TestHost& host = ThreeScreens();
    // Take hands over the operations logged so far and empties the log. Calling it here discards
    // those of the setup, so the next list holds only what CreateRenderUnits did.
    host.Take();
    host.CreateRenderUnits();
    ASSERT_EQ(host.RenderUnitCount(), 3);
    EXPECT_FALSE(host.HasError());
    // Each unit is created and restored before the next one is begun.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"Create0", "Restore0", "Create1", "Restore1", "Create2",
                                                     "Restore2"}));
    const RECT& all = host.RenderRect();
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.right, 1920);
    host.RenderFrameStep();
    // The scene advances once per frame, not once per screen; otherwise three screens would move
    // it three times as far.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"Advance", "Draw0", "Draw1", "Draw2"}));
    EXPECT_EQ(host.CurrentScreenRect().left, 1280); // the last unit selected
    // The comparison starts at the first parenthesis, so the text before it is not checked.
    EXPECT_STREQ(host.FrameText() + std::string(host.FrameText()).find('('), "(640x480x32) (D16)");

    host.ReleaseAllDevices();
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"Release0", "Destroy0", "Release1", "Destroy1",
                                                     "Release2", "Destroy2"}));
    EXPECT_EQ(host.RenderUnitCount(), 0);
    EXPECT_EQ(host.Direct3D(), nullptr);
}

TEST_F(FrameLoopTest, TheFrameTextGivesTheSizeDrawnNotTheDisplayMode)
{
    // 0x4242 is 16962 in decimal, the number that the /p command line below passes as its window.
    FakeWindows().foreignWindows[0x4242] = SIZE{152, 112};
    const struct {
        const char* commandLine;
        const char* size;
    } cases[] = {
        {"aquarium /p 16962", "(152x112x32) (D16)"}, // the preview inside another program's window
        {"aquarium /t", "(800x600x32) (D16)"},       // the test window
        {"aquarium /s", "(1920x1080x32) (D16)"},     // full screen: the display mode itself
    };
    AddScreen(RECT{0, 0, 1920, 1080}, {Mode(1920, 1080), Mode(1024, 768)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        TestHost& host = MakeHost(SaverMode::Unset);
        // The host is made with no mode, so the command line alone decides it. The mode has to be
        // set before Setup.
        host.SetMode(host.ParseCommandLine(c.commandLine));
        host.Setup(nullptr);
        host.CreateRenderUnits();
        ASSERT_EQ(host.RenderUnitCount(), 1);
        host.RenderFrameStep();
        const std::string text = host.FrameText();
        EXPECT_EQ(text.substr(text.find('(')), c.size);
        host.ReleaseAllDevices();
        Advance(2000);
    }
}

TEST_F(FrameLoopTest, ALostDeviceStopsEveryScreenUntilItIsResetBetweenReleaseAndRestore)
{
    TestHost& host = ThreeScreens();
    host.CreateRenderUnits();
    ASSERT_EQ(host.RenderUnitCount(), 3);
    host.Take();
    ASSERT_EQ(ForceDeviceLoss(host.Unit(0).device), D3D_OK);
    // The frame that meets the loss still advances the scene but draws on no screen, not even the
    // two whose devices are intact.
    host.RenderFrameStep();
    EXPECT_EQ(host.Take(), std::vector<std::string>{"Advance"});
    // The next frame releases and restores unit 0 alone, then draws all three screens in that same
    // frame.
    host.RenderFrameStep();
    EXPECT_EQ(host.Take(),
              (std::vector<std::string>{"Advance", "Release0", "Restore0", "Draw0", "Draw1", "Draw2"}));
    EXPECT_EQ(host.Unit(0).device->TestCooperativeLevel(), D3D_OK);
    EXPECT_FALSE(host.HasError());

    // A restore that fails after the reset switches to the error display.
    ASSERT_EQ(ForceDeviceLoss(host.Unit(1).device), D3D_OK);
    host.failing.insert("Restore1");
    // Two steps are needed: the first only meets the loss, the second gets as far as the failing
    // Restore1.
    host.RenderFrameStep();
    host.RenderFrameStep();
    EXPECT_TRUE(host.HasError());
}

TEST_F(FrameLoopTest, AnErrorOnOneOfThreeScreensShowsTheBoxOnEveryScreen)
{
    TestHost& host = ThreeScreens();
    source_->FailCreations([](const FakeAdapterSource::Creation& c) { return c.adapter == 1; });
    host.Take();
    host.CreateRenderUnits();
    // Adapter 1 gets no unit, but adapter 2 is still tried after the failure, which leaves two
    // units and a recorded error.
    EXPECT_EQ(host.RenderUnitCount(), 2);
    EXPECT_EQ(host.ErrorCode(), SAVER_E_CREATEDEVICEFAILED);
    EXPECT_TRUE(host.Take().empty()); // no resources on a saver that failed

    // The first error step drops the two working units as well and places a box on every monitor.
    host.ErrorFrameStep();
    EXPECT_EQ(host.RenderUnitCount(), 0);
    EXPECT_STREQ(host.ErrorText(), "The graphics device could not be created.");
    for (int i = 0; i < 3; ++i) {
        const SaverMonitor& m = host.Monitor(i);
        EXPECT_EQ(m.errorWidth, 300.0f);
        // (640 - 300) / 2 = 170.
        EXPECT_EQ(m.errorX, 170.0f); // centred in the window's own coordinates
        EXPECT_EQ(m.errorY, 165.0f);
        EXPECT_FLOAT_EQ(m.errorSpeedX, 64.0f);
    }
    Advance(100);
    host.ErrorFrameStep();
    const DWORD window = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
    for (int i = 0; i < 3; ++i) {
        const SaverMonitor& m = host.Monitor(i);
        // 100 ms at 64 pixels a second is 6.4 pixels, from 170 to 176.4. The cast below cuts that
        // to pixel column 176.
        EXPECT_NEAR(m.errorX, 176.4f, 0.01f);
        const HWND w = m.window;
        ASSERT_FALSE(Native(w).presented.empty());
        const int left = static_cast<int>(m.errorX);
        const int top = static_cast<int>(m.errorY);
        EXPECT_EQ(Painted(w, left, top), 0u);             // the frame
        EXPECT_EQ(Painted(w, left + 3, top + 3), window); // the box
        EXPECT_EQ(Painted(w, 5, 5), 0u);                  // the rest is black
        EXPECT_EQ(Painted(w, 639, 479), 0u);
    }
}

TEST_F(FrameLoopTest, TheBoxBouncesOffEveryEdge)
{
    AddScreen(RECT{0, 0, 640, 480}, {Mode(640, 480)});
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    host.RecordError(E_FAIL);
    host.ErrorFrameStep();
    const SaverMonitor& m = host.Monitor(0);
    bool left = false, right = false, top = false, bottom = false;
    // 300 steps of 200 ms make one minute. At 64 pixels a second a step is 12.8 pixels, so the
    // 13-pixel margin at the sides is just wider than one step, and the 340 pixels of free width
    // take about 27 steps to cross.
    for (int step = 0; step < 300; ++step) {
        Advance(200);
        host.ErrorFrameStep();
        ASSERT_GE(m.errorX, 0.0f);
        ASSERT_LE(m.errorX + m.errorWidth, 640.0f);
        ASSERT_GE(m.errorY, 0.0f);
        ASSERT_LE(m.errorY + m.errorHeight, 480.0f);
        left = left || m.errorX < 13.0f;
        right = right || m.errorX + m.errorWidth > 627.0f;
        top = top || m.errorY < 5.0f;
        bottom = bottom || m.errorY + m.errorHeight > 475.0f;
    }
    EXPECT_TRUE(left && right && top && bottom);
}

// A daemon's window smaller than the box: the box takes the window's size, and steps of uneven length (a
// busy machine stalls the loop now and then) never carry it out of the window.
TEST_F(FrameLoopTest, TheBoxStaysInADaemonsWindowSmallerThanItself)
{
    FakeWindows().foreignWindows[0x4242] = SIZE{200, 150};
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    TestHost& host = MakeHost(SaverMode::Unset);
    ::setenv("XSCREENSAVER_WINDOW", "16962", 1);
    // The window number in XSCREENSAVER_WINDOW is picked up during this call, so the variable is
    // set just before it and removed straight after, before it can reach other tests.
    host.SetMode(host.ParseCommandLine("aquarium --root"));
    ::unsetenv("XSCREENSAVER_WINDOW");
    host.Setup(nullptr);
    source_->FailCreations([](const FakeAdapterSource::Creation&) { return true; });
    host.CreateRenderUnits();
    host.ErrorFrameStep();
    const SaverMonitor& m = host.Monitor(0);
    // A box as wide as the window has no room to move: the two bounds checked in the loop together
    // allow only errorX = 0, and likewise for errorY.
    EXPECT_EQ(m.errorWidth, 200.0f);
    EXPECT_EQ(m.errorHeight, 150.0f);
    for (int step = 0; step < 200; ++step) {
        // Steps 3, 10, 17 and so on last 2.5 s, the others 20 ms. At 64 pixels a second one such
        // stall would carry a box 160 pixels.
        Advance(step % 7 == 3 ? 2500 : 20);
        host.ErrorFrameStep();
        ASSERT_GE(m.errorX, 0.0f) << step;
        ASSERT_LE(m.errorX + m.errorWidth, 200.0f) << step;
        ASSERT_GE(m.errorY, 0.0f) << step;
        ASSERT_LE(m.errorY + m.errorHeight, 150.0f) << step;
    }
}

TEST_F(FrameLoopTest, ThePreviewsBoxFillsTheWindowAndStays)
{
    FakeWindows().foreignWindows[0x4242] = SIZE{152, 112};
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    TestHost& host = MakeHost(SaverMode::Unset);
    host.SetMode(host.ParseCommandLine("aquarium /p 16962"));
    host.Setup(nullptr);
    source_->FailCreations([](const FakeAdapterSource::Creation&) { return true; });
    host.CreateRenderUnits();
    // In the preview a failed device creation is reported with its own code, not
    // SAVER_E_CREATEDEVICEFAILED as in full screen.
    EXPECT_EQ(host.ErrorCode(), SAVER_E_NOPREVIEW);
    host.ErrorFrameStep();
    // Time has to pass between the two steps, or a box that wrongly moved would still be found at
    // 0, 0.
    Advance(500);
    host.ErrorFrameStep();
    const SaverMonitor& m = host.Monitor(0);
    EXPECT_EQ(m.errorX, 0.0f);
    EXPECT_EQ(m.errorY, 0.0f);
    EXPECT_EQ(m.errorWidth, 152.0f);
    EXPECT_EQ(m.errorHeight, 112.0f);
    const DWORD window = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
    EXPECT_EQ(Painted(m.window, 3, 3), window);
    // The last pixel is (151, 111), so this point lies as far inside its corner as (3, 3) does
    // inside the opposite one.
    EXPECT_EQ(Painted(m.window, 148, 108), window);
    // The text is drawn in the middle rows.
    int text = 0;
    // Rows 40 to 71 lie evenly about the middle of the 112 rows, and the columns leave out two
    // pixels at each side so that the frame is not counted as text.
    for (int y = 40; y < 72; ++y) {
        for (int x = 2; x < 150; ++x) {
            text += Painted(m.window, x, y) != window ? 1 : 0;
        }
    }
    // A low threshold proves that something was written without depending on the exact shape of
    // the letters.
    EXPECT_GT(text, 30);
}

TEST_F(FrameLoopTest, TheSaverLoopRunsFramesUntilTheWindowCloses)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)}, false, true);
    TestHost& host = SetUpHost(SaverMode::WindowedTest);
    host.SetSettingsFrameRateCap(0); // the fixture's clock stands still, so a capped loop would wait for ever
    host.closeAfterDraws = 3;        // the body closes the window from inside the loop
    int frames = 0;
    // Emptying the log here makes the Draw0 entries counted below come from RunSaver alone.
    host.Take();
    EXPECT_EQ(host.RunSaver(), S_OK);
    for (const std::string& op : host.Take()) {
        frames += op == "Draw0" ? 1 : 0;
    }
    // The loop must have drawn at least once; the exact number of frames is left open.
    EXPECT_GE(frames, 1);
    EXPECT_EQ(host.RenderUnitCount(), 0); // released by ShutDown
    EXPECT_FALSE(IsWindow(host.MainWindow()));
}

} // namespace
