// The process's side of the host: its command line joined back into one text, and SIGTERM / SIGINT
// turning into a normal close of the program's windows, or ending the program while a message box waits.
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

TEST(ProcessTest, ArgumentsAreJoinedWithTheProgramPathQuotedWhenItHoldsSpaces)
{
    EXPECT_EQ(JoinCommandLine({"/usr/bin/aquarium", "/p", "1234"}), "/usr/bin/aquarium /p 1234");
    EXPECT_EQ(JoinCommandLine({"/opt/my savers/aquarium", "/s"}), "\"/opt/my savers/aquarium\" /s");
    EXPECT_EQ(JoinCommandLine({"aquarium"}), "aquarium");
    EXPECT_EQ(JoinCommandLine({}), "");
    // This very process: the test program's own path comes first.
    EXPECT_NE(std::strstr(GetCommandLine(), "host_process_tests"), nullptr);
}

LRESULT PassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

TEST(ProcessTest, QuitSignalsCloseEveryTopLevelWindowOrQuitWithoutWindows)
{
    InstallWindowBackend(std::make_unique<FakeWindowBackend>());
    WNDCLASS wc;
    wc.lpfnWndProc = PassProc;
    wc.lpszClassName = "ProcessTestClass";
    RegisterClass(&wc);
    InstallQuitSignalHandlers();
    HWND first = CreateWindowEx(0, "ProcessTestClass", "a", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                nullptr, nullptr, nullptr);
    HWND second = CreateWindowEx(0, "ProcessTestClass", "b", WS_POPUP | WS_VISIBLE, 10, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_EQ(std::raise(SIGTERM), 0); // noted, not fatal
    std::vector<HWND> closed;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_CLOSE) {
            closed.push_back(m.hwnd);
        }
        DispatchMessage(&m);
    }
    EXPECT_EQ(closed, (std::vector<HWND>{first, second}));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(IsWindow(second));

    ASSERT_EQ(std::raise(SIGINT), 0);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_FALSE(TakeQuitSignal());
}

// A box of the presenter that is answered only after a quit signal arrived, or that opens with one already
// noted: the program must end with 0 there rather than carry on (3) once the box is closed.
class SignalDuringShowPresenter final : public MessageBoxPresenter {
public:
    explicit SignalDuringShowPresenter(bool raiseWhileShown) : raiseWhileShown_(raiseWhileShown) {}
    void Show(const std::string& /*text*/, const std::string& /*caption*/, MessageBoxIcon /*icon*/) override
    {
        if (raiseWhileShown_) {
            std::raise(SIGTERM);
        }
    }

private:
    bool raiseWhileShown_;
};

void ShowBoxAroundQuitSignal(bool raiseWhileShown)
{
    InstallQuitSignalHandlers();
    InstallMessageBoxPresenter(std::make_unique<SignalDuringShowPresenter>(raiseWhileShown));
    if (!raiseWhileShown) {
        std::raise(SIGINT);
    }
    MessageBox(nullptr, "text", "caption", MB_OK | MB_ICONERROR);
    std::_Exit(3);
}

TEST(ProcessDeathTest, QuitSignalEndsTheProgramWhileAMessageBoxWaits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ShowBoxAroundQuitSignal(true), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ShowBoxAroundQuitSignal(false), ::testing::ExitedWithCode(0), "");
}

} // namespace
