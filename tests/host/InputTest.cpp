// What ends the saver: the host's message handling by mode, on fake windows (no device is made).
#include "HostFixture.h"

#include "host/CommandLine.h"
#include "host/SaverEntry.h"
#include "platform/System.h"
#include "platform/Window.h"

#include <cstdlib>

namespace {

using InputTest = HostFixture;

// Removes the quit it finds, so one posted quit answers true once and a second call answers false.
// The filter runs from WM_QUIT to WM_QUIT, so the call is not a general drain of the queue.
bool QuitPosted()
{
    MSG m;
    return PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

TEST_F(InputTest, KeysActivationAndSuspendEndFullScreenButMouseInputDoesNot)
{
    struct Case {
        SaverMode mode;
        UINT message;
        WPARAM wParam;
        bool ends;
    };
    const Case cases[] = {
        {SaverMode::FullScreen, WM_KEYDOWN, 'A', true},
        {SaverMode::FullScreen, WM_KEYDOWN, VK_ESCAPE, true},
        {SaverMode::FullScreen, WM_MOUSEMOVE, 0, false},
        {SaverMode::FullScreen, WM_LBUTTONDOWN, MK_LBUTTON, false},
        {SaverMode::FullScreen, WM_RBUTTONDOWN, MK_RBUTTON, false},
        {SaverMode::FullScreen, WM_ACTIVATEAPP, FALSE, true},
        {SaverMode::FullScreen, WM_ACTIVATEAPP, TRUE, false},
        {SaverMode::FullScreen, WM_POWERBROADCAST, PBT_APMSUSPEND, true},
        {SaverMode::FullScreen, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, false},
        {SaverMode::WindowedTest, WM_KEYDOWN, 'A', false},
        {SaverMode::WindowedTest, WM_ACTIVATEAPP, FALSE, false},
        {SaverMode::Preview, WM_KEYDOWN, 'A', false},
        {SaverMode::Preview, WM_ACTIVATEAPP, FALSE, false},
    };
    // 0x4242 is 16962 in decimal, the number the preview's command line gives below. The fake
    // window has to be registered before Setup looks for its parent.
    FakeWindows().foreignWindows[0x4242] = SIZE{152, 112};
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " message " + std::to_string(c.message));
        TestHost& host = MakeHost(c.mode);
        if (c.mode == SaverMode::Preview) {
            // Setting the mode is not enough for a preview: the command line also brings the
            // parent window's id, so it is parsed on this host before Setup.
            host.SetMode(host.ParseCommandLine("aquarium /p 16962"));
        }
        host.Setup(nullptr);
        ASSERT_NE(host.MainWindow(), nullptr);
        // Messages left from making the window, a quit among them, are cleared here, and the log
        // is emptied next, so what is checked below comes from this case's message.
        DrainMessages();
        host.Take();
        // SendMessage runs the window procedure before it returns, so the outcome can be checked
        // without a message loop.
        SendMessage(host.MainWindow(), c.message, c.wParam, 0);
        EXPECT_EQ(QuitPosted(), c.ends);
        const std::vector<std::string> log = host.Take();
        // The empty check comes first because back() on an empty vector is undefined; a case that
        // does not end the saver may log nothing.
        EXPECT_EQ(!log.empty() && log.back() == "FinalShutdown", c.ends);
        // The old host is destroyed before the next pass makes its own. Assigning a new one over
        // it would construct the new host while the old one still lived. The drain then drops what
        // its end left queued.
        host_.reset();
        DrainMessages();
    }
}

TEST_F(InputTest, FullScreenHidesTheCursorAndSwallowsSystemCommands)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    AddScreen(RECT{1024, 0, 2048, 768}, {Mode(1024, 768)});
    TestHost& host = SetUpHost(SaverMode::FullScreen);
    ASSERT_NE(host.Monitor(1).window, nullptr);
    EXPECT_EQ(host.MainWindow(), host.Monitor(0).window);
    // Every window covers its monitor, top-most; later ones are owned by the first.
    for (int i = 0; i < 2; ++i) {
        // at() throws when the backend has no such window, so a missing one fails the test here
        // instead of adding an empty entry.
        const FakeWindowBackend::Window& w =
            FakeWindows().windows.at(FakeWindowBackend::NativeIdOf(host.Monitor(i).window));
        EXPECT_EQ(w.spec.kind, NativeWindowKind::TopMostPopup);
        EXPECT_EQ(w.bounds.left, host.Monitor(i).rect.left);
        EXPECT_EQ(w.bounds.right, host.Monitor(i).rect.right);
        EXPECT_TRUE(w.topMost);
    }
    EXPECT_EQ(GetParent(host.Monitor(1).window), host.Monitor(0).window); // the owner
    // Destroying an owner destroys the windows it owns, so the second monitor's window must go
    // without a call of its own.
    DestroyWindow(host.Monitor(0).window);
    EXPECT_FALSE(IsWindow(host.Monitor(1).window));
    DrainMessages();

    // MakeHost replaces host_, so `host` refers to a destroyed object from here on and must not be
    // used again.
    TestHost& again = SetUpHost(SaverMode::FullScreen);
    EXPECT_EQ(
        SendMessage(again.MainWindow(), WM_SETCURSOR, reinterpret_cast<WPARAM>(again.MainWindow()), HTCLIENT),
        TRUE);
    EXPECT_FALSE(FakeWindows().cursorVisible);
    // A zero result means the command was handled. Had SC_CLOSE reached the default handling, it
    // would have closed the window, which the checks after the loop would show.
    for (WPARAM command : {SC_CLOSE, SC_SCREENSAVE, SC_NEXTWINDOW, SC_PREVWINDOW}) {
        EXPECT_EQ(SendMessage(again.MainWindow(), WM_SYSCOMMAND, command, 0), 0);
    }
    EXPECT_TRUE(IsWindow(again.MainWindow()));
    EXPECT_FALSE(QuitPosted());
}

TEST_F(InputTest, ShutDownRunsSafelyTwiceAndClosingTheWindowEndsTheTestWindow)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    TestHost& host = SetUpHost(SaverMode::WindowedTest);
    RECT client;
    GetClientRect(host.MainWindow(), &client);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    const FakeWindowBackend::Window& w =
        FakeWindows().windows.at(FakeWindowBackend::NativeIdOf(host.MainWindow()));
    EXPECT_EQ(w.spec.kind, NativeWindowKind::Captioned);
    EXPECT_NE(w.spec.iconPixels, nullptr); // the saver's icon
    EXPECT_EQ(w.spec.iconWidth, 32);
    host.Take();
    host.ShutDown();
    host.ShutDown();
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"FinalShutdown", "FinalShutdown"}));
    // Two shutdowns log twice but leave a single quit: the first call takes it and the second
    // finds none. That also leaves no old quit to satisfy the check after WM_CLOSE.
    EXPECT_TRUE(QuitPosted());
    EXPECT_FALSE(QuitPosted());
    SendMessage(host.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(host.MainWindow()));
    EXPECT_TRUE(QuitPosted());
}

TEST_F(InputTest, PreviewIsAChildFillingTheForeignParentAfterHalfASecond)
{
    FakeWindows().foreignWindows[0x4242] = SIZE{152, 112};
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    TestHost& host = MakeHost(SaverMode::Unset);
    host.SetMode(host.ParseCommandLine("aquarium /p:16962"));
    const std::uint64_t before = FakeWindows().nowMs;
    host.Setup(nullptr);
    // The half second is measured on the fake backend's own clock, as a difference, so its
    // starting value does not matter.
    EXPECT_GE(FakeWindows().nowMs - before, 500u);
    ASSERT_NE(host.MainWindow(), nullptr);
    const FakeWindowBackend::Window& w =
        FakeWindows().windows.at(FakeWindowBackend::NativeIdOf(host.MainWindow()));
    EXPECT_EQ(w.spec.kind, NativeWindowKind::ForeignChild);
    EXPECT_EQ(w.spec.foreignParent, 0x4242u);
    // The size comes from the foreign parent, 152 x 112, not from the 1024 x 768 screen.
    EXPECT_EQ(host.RenderRect().right, 152);
    EXPECT_EQ(host.RenderRect().bottom, 112);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"LoadSettings"});
}

TEST_F(InputTest, TheDaemonsWindowGetsOneFullScreenChild)
{
    FakeWindows().foreignWindows[0x77] = SIZE{1024, 768};
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    AddScreen(RECT{1024, 0, 2048, 768}, {Mode(1024, 768)});
    TestHost& host = MakeHost(SaverMode::Unset);
    // The variable must be set before the command line is parsed and is removed straight after, so
    // that later tests in this process do not pick it up. The host keeps the id, as RootWindow
    // shows.
    setenv("XSCREENSAVER_WINDOW", "0x77", 1);
    host.SetMode(host.ParseCommandLine("aquarium -root -fps"));
    unsetenv("XSCREENSAVER_WINDOW");
    EXPECT_EQ(host.Mode(), SaverMode::FullScreen);
    EXPECT_TRUE(host.ShowFrameRate());
    EXPECT_EQ(host.RootWindow(), 0x77u);
    host.Setup(nullptr);
    ASSERT_NE(host.MainWindow(), nullptr);
    // There are two screens, yet the second gets no window: the daemon's window takes the place of
    // the one-per-monitor layout.
    EXPECT_EQ(host.Monitor(1).window, nullptr);
    const FakeWindowBackend::Window& w =
        FakeWindows().windows.at(FakeWindowBackend::NativeIdOf(host.MainWindow()));
    EXPECT_EQ(w.spec.kind, NativeWindowKind::ForeignChild);
    EXPECT_EQ(w.spec.foreignParent, 0x77u);
    EXPECT_EQ(host.RenderRect().right, 1024);
    // Full-screen rules apply: a key ends it.
    DrainMessages();
    SendMessage(host.MainWindow(), WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(QuitPosted());
}

} // namespace

namespace {

// An application object that notes the mode each pass starts in and asks for one restart.
class RestartingHost final : public TestHost {
public:
    // The list is held by reference because it must outlive the objects that write to it: the
    // entry destroys the first host before the test reads both modes.
    RestartingHost(std::vector<SaverMode>& modes, SaverMode next) : modes_(modes), next_(next) {}
    HRESULT Setup(HINSTANCE instance) override
    {
        const HRESULT hr = TestHost::Setup(instance);
        modes_.push_back(Mode());
        return hr;
    }
    HRESULT Run() override
    {
        // Setup has already added this pass's mode, so a size of 1 means the first pass. On the
        // second the size is 2, no restart is requested and the program can end.
        if (modes_.size() == 1) {
            // The settings dialog's run button or the menu's options button.
            g_restart.restart = true;
            g_restart.nextMode = next_;
        }
        return S_OK;
    }

private:
    std::vector<SaverMode>& modes_;
    SaverMode next_;
};

TEST_F(InputTest, TheEntryBuildsAFreshObjectForARestartWithoutReadingTheCommandLineAgain)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    // Called for its side effect of installing the adapters; the host itself is dropped, since the
    // entry builds its own.
    MakeHost(SaverMode::Unset);
    host_.reset();
    std::vector<SaverMode> modes;
    g_restart = RestartRequest{};
    // The first object takes the mode of the test program's own command line; the restart asks for another.
    const SaverMode first = ParseSaverCommandLine(GetCommandLine(), std::getenv("XSCREENSAVER_WINDOW")).mode;
    // The second mode must differ from the first, or a reread command line would look the same as
    // an obeyed restart. Starting in Configure gives FullScreen next; any other start gives
    // Configure.
    const SaverMode next = first == SaverMode::Configure ? SaverMode::FullScreen : SaverMode::Configure;
    EXPECT_EQ(RunSaverProgram(nullptr, [&] { return std::make_unique<RestartingHost>(modes, next); }), 0);
    EXPECT_EQ(modes, (std::vector<SaverMode>{first, next}));
    // The request must be consumed, otherwise the flag would still ask for another pass.
    EXPECT_FALSE(g_restart.restart);
}

TEST_F(InputTest, ChangingThePasswordDoesNothingWithoutThePasswordLibrary)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    TestHost& host = SetUpHost(SaverMode::ChangePassword);
    // With no window made, Run must still return S_OK, and the log holds nothing beyond the
    // loading of settings.
    EXPECT_EQ(host.MainWindow(), nullptr);
    EXPECT_EQ(host.Run(), S_OK);
    EXPECT_TRUE(FakeMessageBoxes().shown.empty());
    EXPECT_EQ(host.Take(), std::vector<std::string>{"LoadSettings"});
}

} // namespace
