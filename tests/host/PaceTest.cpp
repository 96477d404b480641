// The saver loop's pace on a real window under the X server: on a software device frames come at the cap
// (counted as the presents the graphics layer reports, against the wall clock), and no frame is drawn while
// another window covers the saver's window whole.
#include "host/SaverHost.h"

#include "platform/D3D9.h"
#include "platform/Messages.h"
#include "platform/System.h"
#include "platform/Window.h"
#include "platform/x11/XTestInput.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

constexpr UINT_PTR kScriptTimer = 77;
constexpr int kCap = 10; // low enough to be kept on a loaded two-core machine

// Clears and presents; every 20 ms its script looks at the clock and the presents so far.
class PacedHost final : public SaverHost {
public:
    HRESULT LoadSettings() override
    {
        SetSettingsFrameRateCap(kCap);
        return S_OK;
    }
    HRESULT InitialiseScene() override
    {
        SetTimer(MainWindow(), kScriptTimer, 20, nullptr);
        return S_OK;
    }
    HRESULT DrawFrame() override
    {
        return CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF306090, 1.0f, 0);
    }
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == kScriptTimer) {
            if (RenderUnitCount() == 1 && Unit(0).deviceType != D3DDEVTYPE_SW) {
                hardware = true;
                PostMessage(MainWindow(), WM_CLOSE, 0, 0);
            } else if (script && script(Seconds(), PresentedFrameCount())) {
                PostMessage(MainWindow(), WM_CLOSE, 0, 0);
            }
            return 0;
        }
        return SaverHost::HandleWindowMessage(window, message, wParam, lParam);
    }

    // Called with the seconds since the host was made and the presents so far; true ends the loop.
    std::function<bool(double seconds, unsigned long long presents)> script;
    bool hardware = false;

private:
    double Seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

class PaceTest : public ::testing::Test {
protected:
    void SetUp() override { AQ_REQUIRE_X_SERVER(); }

    // Runs the test window's saver loop until the script ends it (skips on a hardware device).
    void Run(PacedHost& host)
    {
        host.SetMode(SaverMode::WindowedTest);
        host.Setup(nullptr);
        // At its own idle priority the loop could starve behind a parallel build; the pace does not need it.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        ASSERT_FALSE(host.HasError());
        ASSERT_EQ(host.RunSaver(), S_OK);
        ASSERT_FALSE(host.HasError());
        if (host.hardware) {
            GTEST_SKIP() << "the cap applies to software devices; this display has a hardware one";
        }
    }
};

TEST_F(PaceTest, FramesComeAtTheCapOnASoftwareDevice)
{
    PacedHost host;
    double from = -1.0;
    unsigned long long presentsFrom = 0;
    double rate = 0.0;
    host.script = [&](double seconds, unsigned long long presents) {
        if (from < 0.0) {
            // Counted from a second after the first frame, when the device has settled.
            if (presents > 0 && seconds > 1.0) {
                from = seconds;
                presentsFrom = presents;
            }
            return seconds > 20.0;
        }
        if (seconds - from < 5.0) {
            return false;
        }
        rate = static_cast<double>(presents - presentsFrom) / (seconds - from);
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(Run(host));
    if (IsSkipped()) {
        return;
    }
    ASSERT_GT(from, 0.0) << "no frame was presented";
    EXPECT_LE(rate, kCap * 1.1);
    // A frame the loaded machine delays is not made up for, so the rate may fall short of the cap; far
    // short (a wait of two intervals would give half of it) is a fault.
    EXPECT_GE(rate, kCap * 0.75);
}

TEST_F(PaceTest, NothingIsDrawnWhileAnotherWindowCoversTheSaver)
{
    int screenWidth = 0;
    int screenHeight = 0;
    ASSERT_TRUE(TestScreenSize(&screenWidth, &screenHeight));
    enum class Stage { Drawing, Covered, Counting, Uncovered } stage = Stage::Drawing;
    std::uintptr_t cover = 0;
    double since = 0.0;
    unsigned long long presentsCovered = 0;
    unsigned long long presentsWhileCovered = 0;
    unsigned long long presentsUncovered = 0;
    bool resumed = false;
    PacedHost host;
    host.script = [&](double seconds, unsigned long long presents) {
        switch (stage) {
        case Stage::Drawing:
            if (presents > 3) {
                cover = CreateTestParentWindow(0, 0, screenWidth, screenHeight);
                stage = Stage::Covered;
                since = seconds;
            }
            return seconds > 20.0;
        case Stage::Covered:
            // The X server's notice and a frame already under way are let through first.
            if (seconds - since > 0.5) {
                presentsCovered = presents;
                stage = Stage::Counting;
                since = seconds;
            }
            return false;
        case Stage::Counting:
            if (seconds - since > 1.5) {
                presentsWhileCovered = presents - presentsCovered;
                DestroyTestParentWindow(cover);
                cover = 0;
                presentsUncovered = presents;
                stage = Stage::Uncovered;
                since = seconds;
            }
            return false;
        case Stage::Uncovered:
            resumed = presents > presentsUncovered + 2;
            return resumed || seconds - since > 5.0;
        }
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(Run(host));
    if (cover != 0) {
        DestroyTestParentWindow(cover);
    }
    if (IsSkipped()) {
        return;
    }
    ASSERT_EQ(stage, Stage::Uncovered) << "the saver did not draw before it was covered";
    EXPECT_EQ(presentsWhileCovered, 0u);
    EXPECT_TRUE(resumed) << "no frames after the cover went";
}

} // namespace
