// Real SDL windows under an X server: the saver's window kinds, a child of a foreign parent that follows
// its size, and key and mouse input synthesised into the server arriving as window messages.
#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/Window.h"
#include "platform/sdl2/SdlWindows.h"
#include "platform/x11/XTestInput.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Messages seen by the windows of the running test, including those sent while a window is being
// created. SetUp empties it.
std::vector<MSG> g_messages;

LRESULT RecordProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    g_messages.push_back(m);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// These tests talk to a live X server, so results arrive late and not in step with the calls. A
// test acts, pumps with PumpUntil until a condition holds, and then looks in g_messages. The
// window class is registered once for the whole suite, while the recorded messages start empty for
// each test.
class RealWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASS wc;
        wc.lpfnWndProc = RecordProc;
        wc.lpszClassName = "RealWindowTest";
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClass(&wc);
    }

    void SetUp() override
    {
        AQ_REQUIRE_X_SERVER();
        g_messages.clear();
    }

    // Pumps until `done` holds or two seconds passed.
    template <typename Pred> bool PumpUntil(Pred done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Each round empties the queue before testing the condition, so the test sees the effect
        // of all messages taken. The time limit is checked between rounds only.
        while (std::chrono::steady_clock::now() < end) {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessage(&m);
            }
            if (done()) {
                return true;
            }
            // Gives the server time to deliver more events without keeping a processor busy.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Returns the oldest match, or null. The pointer leads into g_messages, so it is valid only
    // until the next message is recorded or the list is cleared; use it before pumping again.
    static const MSG* Find(UINT message)
    {
        for (const MSG& m : g_messages) {
            if (m.message == message) {
                return &m;
            }
        }
        return nullptr;
    }
};

TEST_F(RealWindowTest, TopMostWindowPerMonitorCoversItsRectangle)
{
    std::vector<HWND> windows;
    // The loop has no upper limit of its own: it ends at the first index for which
    // EnumDisplayDevices fails.
    for (DWORD i = 0;; ++i) {
        DISPLAY_DEVICE dd;
        dd.cb = sizeof dd;
        if (!EnumDisplayDevices(nullptr, i, &dd, 0)) {
            break;
        }
        DEVMODE mode;
        mode.dmSize = sizeof mode;
        ASSERT_TRUE(EnumDisplaySettings(dd.DeviceName, ENUM_CURRENT_SETTINGS, &mode));
        // The mode gives a position and a size, and the rectangle needs edges. The sizes are
        // unsigned, so they are cast before being added to a position that may be negative.
        const RECT r{mode.dmPosition.x, mode.dmPosition.y,
                     mode.dmPosition.x + static_cast<LONG>(mode.dmPelsWidth),
                     mode.dmPosition.y + static_cast<LONG>(mode.dmPelsHeight)};
        // The first window has no owner and becomes the owner of the others, which the end of the
        // test relies on.
        HWND w = CreateWindowEx(WS_EX_TOPMOST, "RealWindowTest", "Korvessa", WS_POPUP | WS_VISIBLE, r.left,
                                r.top, r.right - r.left, r.bottom - r.top,
                                windows.empty() ? nullptr : windows[0], nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(GetSdlWindow(w), nullptr);
        windows.push_back(w);
        // A condition that never holds makes this a plain two-second pump, so that the server can
        // finish placing the window before its geometry is read.
        PumpUntil([] { return false; });
        RECT client;
        GetWindowRect(w, &client);
        EXPECT_EQ(client.left, r.left);
        EXPECT_EQ(client.top, r.top);
        EXPECT_EQ(client.right - client.left, r.right - r.left);
        // The window and its intended rectangle must lead to the same monitor handle.
        EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), MonitorFromRect(&r, MONITOR_DEFAULTTONULL));
    }
    // Without a single display there would be no windows[0] to destroy.
    ASSERT_FALSE(windows.empty());
    // Only the owner is destroyed here. The loop then expects the owned windows to be gone with
    // it.
    DestroyWindow(windows[0]);
    for (HWND w : windows) {
        EXPECT_FALSE(IsWindow(w));
    }
}

TEST_F(RealWindowTest, TestWindowHasAnEightHundredBySixHundredClientAndGetsInput)
{
    RECT r{50, 50, 850, 650};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
    // Turns the wanted client area into the outer rectangle for this style, so the client area
    // ends up 850 - 50 = 800 wide and 650 - 50 = 600 high.
    AdjustWindowRect(&r, style, FALSE);
    HWND w = CreateWindowEx(0, "RealWindowTest", "Korvessa", style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    // The window may still be moved after it is shown, and the origin read next is the base for
    // the pointer position.
    PumpUntil([] { return false; });
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // Keys go to the window with the focus, so the Escape press further down depends on this.
    SetForegroundWindow(w);
    // The window may open under the pointer (the screen's centre on small screens), which reports a move
    // of its own first: look for the move to the synthesised place.
    ASSERT_TRUE(SynthesizePointerMove(origin.x + 100, origin.y + 120));
    EXPECT_TRUE(PumpUntil([] {
        return std::any_of(g_messages.begin(), g_messages.end(), [](const MSG& m) {
            return m.message == WM_MOUSEMOVE && GET_X_LPARAM(m.lParam) == 100 &&
                   GET_Y_LPARAM(m.lParam) == 120;
        });
    }));
    EXPECT_NE(Find(WM_SETCURSOR), nullptr);
    // X numbers the buttons: 1 is the left one and 3 the right one.
    SynthesizeButton(1, true);
    SynthesizeButton(1, false);
    SynthesizeButton(3, true);
    SynthesizeButton(3, false);
    // The right button is pressed last, so once its message is in, both left button messages must
    // have arrived too. They are then checked without more waiting.
    EXPECT_TRUE(PumpUntil([] { return Find(WM_RBUTTONDOWN) != nullptr; }));
    EXPECT_NE(Find(WM_LBUTTONDOWN), nullptr);
    EXPECT_NE(Find(WM_LBUTTONUP), nullptr);
    SynthesizeKeyPress(0xff1b); // Escape
    EXPECT_TRUE(PumpUntil([] { return Find(WM_KEYDOWN) != nullptr; }));
    // The check above lets the test go on after a failure, so the pointer may be null here.
    if (const MSG* key = Find(WM_KEYDOWN)) {
        EXPECT_EQ(key->wParam, VK_ESCAPE);
    }
    DestroyWindow(w);
}

TEST_F(RealWindowTest, ChildOfAForeignParentFollowsItsSize)
{
    // The parent is made by a test helper and known here only by its native id, like the window of
    // another program that hosts a preview.
    const std::uintptr_t parent = CreateTestParentWindow(200, 200, 152, 112);
    ASSERT_NE(parent, 0u);
    RECT pr;
    // GetClientRect must accept the foreign id cast to a handle; the child takes its first size
    // from the answer.
    ASSERT_TRUE(GetClientRect(reinterpret_cast<HWND>(parent), &pr));
    EXPECT_EQ(pr.right, 152);
    HWND child = CreateWindowEx(0, "RealWindowTest", "Korvessa", WS_CHILD | WS_VISIBLE, 0, 0, pr.right,
                                pr.bottom, reinterpret_cast<HWND>(parent), nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_NE(GetSdlWindow(child), nullptr);
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 152);
    EXPECT_EQ(client.bottom, 112);
    // Drops the messages from creation, so a WM_SIZE found later comes from the resize.
    g_messages.clear();
    ResizeTestParentWindow(parent, 320, 240);
    // The child follows its parent with some delay, so the size is asked for again after each
    // round of pumping.
    EXPECT_TRUE(PumpUntil([&] {
        RECT c;
        GetClientRect(child, &c);
        return c.right == 320 && c.bottom == 240;
    }));
    const MSG* size = Find(WM_SIZE);
    // The pointer is used in the next check, so the test has to stop here if no WM_SIZE was
    // recorded.
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(size->lParam)), 320);
    DestroyTestParentWindow(parent);
    // The test does not destroy the child itself. Its handle must become invalid within the two
    // seconds because the parent has gone.
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(child); }));
}

} // namespace
