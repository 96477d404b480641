// The hack modes (/p, -window-id, -root, XSCREENSAVER_WINDOW) on fake windows: no message box ever opens,
// failures go to standard error and into the window where there is one, and the exit status tells them; the
// frame-rate cap a hack's -max-fps gives one run.
#include "HostFixture.h"

#include "platform/MessageBox.h"

#include <cstdlib>

namespace {

class HackModeTest : public HostFixture {
protected:
    void TearDown() override
    {
        ::unsetenv("XSCREENSAVER_WINDOW");
        EnableMessageBoxes(true);
        HostFixture::TearDown();
    }

    // A host in the mode of `line`, set up as the program sets it up.
    TestHost& StartHost(const char* line)
    {
        TestHost& host = MakeHost(SaverMode::Unset);
        host.SetMode(host.ParseCommandLine(line));
        host.Setup(nullptr);
        return host;
    }
};

TEST_F(HackModeTest, AMissingWindowIsToldOnStandardErrorWithoutABoxAndFailsTheExit)
{
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    const struct {
        const char* line;
        const char* environment; // XSCREENSAVER_WINDOW
        const char* window;
    } cases[] = {
        {"aquarium --window-id 0x1234567", nullptr, "0x1234567"},
        {"aquarium /p 77", nullptr, "0x4d"},
        {"aquarium /p", nullptr, "0x0"},
        {"aquarium --root", "0x1234567", "0x1234567"},
        {"aquarium", "0x1234567", "0x1234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.environment != nullptr) {
            ::setenv("XSCREENSAVER_WINDOW", c.environment, 1);
        } else {
            ::unsetenv("XSCREENSAVER_WINDOW");
        }
        FakeMessageBoxes().shown.clear();
        ::testing::internal::CaptureStderr();
        TestHost& host = StartHost(c.line);
        EXPECT_TRUE(host.HackMode());
        host.Run();
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(FakeMessageBoxes().shown.empty());
        EXPECT_NE(errors.find(std::string("there is no window ") + c.window + " to draw into"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("The screen saver met a problem it could not name."), std::string::npos)
            << errors;
        EXPECT_EQ(host.ExitStatus(), 1);
    }
}

TEST_F(HackModeTest, BoxesGoToStandardErrorInTheHackModesOnly)
{
    FakeWindows().foreignWindows[0x4242] = SIZE{160, 120};
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    for (const char* line : {"aquarium /p 16962", "aquarium -window-id 0x4242", "aquarium -root"}) {
        SCOPED_TRACE(line);
        StartHost(line);
        FakeMessageBoxes().shown.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBox(nullptr, "Brak pliku", "Nie moge", MB_OK), IDOK);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Nie moge] Brak pliku\n");
        EXPECT_TRUE(FakeMessageBoxes().shown.empty());
    }
    for (const char* line : {"aquarium /t", "aquarium /s", "aquarium /c"}) {
        SCOPED_TRACE(line);
        TestHost& host = StartHost(line);
        EXPECT_FALSE(host.HackMode());
        FakeMessageBoxes().shown.clear();
        MessageBox(nullptr, "Brak pliku", "Nie moge", MB_OK);
        EXPECT_EQ(FakeMessageBoxes().shown.size(), 1u);
    }
}

// Ends the saver loop once the error box has been painted.
class QuitOnErrorBoxHost : public TestHost {
public:
    void PaintErrorBox(HWND window, HDC dc) override
    {
        TestHost::PaintErrorBox(window, dc);
        PostQuitMessage(0);
    }
};

TEST_F(HackModeTest, AFailureWithAWindowIsDrawnIntoItAndToldOnStandardError)
{
    FakeWindows().foreignWindows[0x4242] = SIZE{160, 120};
    AddScreen(RECT{0, 0, 1024, 768}, {Mode(1024, 768)});
    MakeHost(SaverMode::Unset);
    host_ = std::make_unique<QuitOnErrorBoxHost>();
    TestHost& host = *host_;
    host.SetWindowTitle("Aquarium");
    host.SetMode(host.ParseCommandLine("aquarium -window-id 0x4242"));
    host.Setup(nullptr);
    host.failing.insert("InitialiseScene");
    ::testing::internal::CaptureStderr();
    host.Run();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(FakeMessageBoxes().shown.empty());
    EXPECT_TRUE(host.HasError());
    EXPECT_EQ(errors, "[Aquarium] The screen saver met a problem it could not name.\n");
    EXPECT_EQ(host.ExitStatus(), 1);

    // The same failure in the test window is the described box, and the program ends as usual.
    FakeMessageBoxes().shown.clear();
    TestHost& test = SetUpHost(SaverMode::WindowedTest);
    test.failing.insert("InitialiseScene");
    test.Run();
    EXPECT_EQ(FakeMessageBoxes().shown.size(), 1u);
    EXPECT_EQ(test.ExitStatus(), 0);
}

// XScreenSaver's frame-rate slider gives -max-fps; it holds for the run over the cap the settings read later
// (the registry's "MaxFps"), and a value the option cannot take leaves the settings' cap.
TEST_F(HackModeTest, TheRunsFrameRateCapWinsOverTheSettings)
{
    const struct {
        const char* line;
        int settings; // the settings' cap; -1: none
        int cap;
    } cases[] = {
        {"aquarium --root", -1, kDefaultFrameRateCap},      {"aquarium --root", 12, 12},
        {"aquarium --root", 5000, kMaxFrameRateCap},        {"aquarium --root --max-fps 40", 12, 40},
        {"aquarium --window-id 0x4242 --max-fps 0", 12, 0}, {"aquarium --root --max-fps 2000", 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TestHost& host = MakeHost(SaverMode::Unset);
        ::testing::internal::CaptureStderr();
        host.SetMode(host.ParseCommandLine(c.line));
        ::testing::internal::GetCapturedStderr();
        if (c.settings >= 0) {
            host.SetSettingsFrameRateCap(c.settings);
        }
        EXPECT_EQ(host.FrameRateCap(), c.cap);
    }
}

} // namespace
