// Real windows on Windows (under Wine on the test machine): saver windows over each monitor, the captioned
// test window with its 800 x 600 client area and the input that reaches it, and a child inside a parent
// window of "another program" that follows the parent's size and goes with it.
#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/Window.h"
#include "platform/win32/Win32Testing.h"
#include "platform/win32/Win32Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

std::vector<MSG> g_messages;

LRESULT RecordProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_messages.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class SystemWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        WNDCLASS wc;
        wc.lpfnWndProc = RecordProc;
        wc.lpszClassName = "SystemWindowTest";
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClass(&wc);
    }

    void SetUp() override { g_messages.clear(); }

    // Pumps until `done` holds or two seconds passed.
    template <typename Pred> bool PumpUntil(Pred done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            MSG m;
            while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessage(&m);
            }
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    static const MSG* Find(UINT message)
    {
        const auto it = std::find_if(g_messages.begin(), g_messages.end(),
                                     [message](const MSG& m) { return m.message == message; });
        return it != g_messages.end() ? &*it : nullptr;
    }

    static std::uintptr_t System(HWND window)
    {
        return reinterpret_cast<std::uintptr_t>(GetSystemWindow(window));
    }
};

TEST_F(SystemWindowTest, TopMostWindowPerMonitorCoversItsRectangle)
{
    std::vector<HWND> windows;
    for (DWORD i = 0;; ++i) {
        DISPLAY_DEVICE dd;
        dd.cb = sizeof dd;
        if (!EnumDisplayDevices(nullptr, i, &dd, 0)) {
            break;
        }
        if ((dd.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) == 0) {
            continue;
        }
        DEVMODE mode;
        mode.dmSize = sizeof mode;
        ASSERT_TRUE(EnumDisplaySettings(dd.DeviceName, ENUM_CURRENT_SETTINGS, &mode));
        const RECT r{mode.dmPosition.x, mode.dmPosition.y,
                     mode.dmPosition.x + static_cast<LONG>(mode.dmPelsWidth),
                     mode.dmPosition.y + static_cast<LONG>(mode.dmPelsHeight)};
        HWND w = CreateWindowEx(WS_EX_TOPMOST, "SystemWindowTest", "Korvessa", WS_POPUP | WS_VISIBLE, r.left,
                                r.top, r.right - r.left, r.bottom - r.top,
                                windows.empty() ? nullptr : windows[0], nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        ASSERT_NE(GetSystemWindow(w), nullptr);
        windows.push_back(w);
        PumpUntil([] { return false; });
        RECT client;
        GetWindowRect(w, &client);
        EXPECT_EQ(client.left, r.left);
        EXPECT_EQ(client.top, r.top);
        EXPECT_EQ(client.right - client.left, r.right - r.left);
        EXPECT_EQ(client.bottom - client.top, r.bottom - r.top);
        EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONULL), MonitorFromRect(&r, MONITOR_DEFAULTTONULL));
    }
    ASSERT_FALSE(windows.empty());
    DestroyWindow(windows[0]);
    for (HWND w : windows) {
        EXPECT_FALSE(IsWindow(w));
    }
}

TEST_F(SystemWindowTest, TestWindowHasAnEightHundredBySixHundredClientAndGetsInput)
{
    RECT r{50, 50, 850, 650};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
    AdjustWindowRect(&r, style, FALSE);
    HWND w = CreateWindowEx(0, "SystemWindowTest", "Korvessa", style, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    PumpUntil([] { return false; });

    ASSERT_TRUE(PostTestPointer(System(w), 100, 120, 1));
    ASSERT_TRUE(PostTestPointer(System(w), 100, 120, 2));
    ASSERT_TRUE(PostTestKey(System(w), VK_ESCAPE));
    EXPECT_TRUE(PumpUntil([] { return Find(WM_KEYUP) != nullptr; }));
    const MSG* move = Find(WM_MOUSEMOVE);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(GET_X_LPARAM(move->lParam), 100);
    EXPECT_EQ(GET_Y_LPARAM(move->lParam), 120);
    for (UINT button : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}) {
        EXPECT_NE(Find(button), nullptr) << button;
    }
    const MSG* key = Find(WM_KEYDOWN);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->wParam, VK_ESCAPE);
    EXPECT_EQ(key->lParam & 0xFFFF, 1) << "a repeat count of one";
    DestroyWindow(w);
}

TEST_F(SystemWindowTest, ChildOfAForeignParentFollowsItsSizeAndGoesWithIt)
{
    const std::uintptr_t parent = CreateTestParentWindow(200, 200, 152, 112);
    ASSERT_NE(parent, 0u);
    HWND child = CreateWindowEx(0, "SystemWindowTest", "Korvessa", WS_CHILD | WS_VISIBLE, 0, 0, 152, 112,
                                reinterpret_cast<HWND>(parent), nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(GetSystemWindow(child), nullptr);
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 152);
    EXPECT_EQ(client.bottom, 112);
    g_messages.clear();
    ResizeTestParentWindow(parent, 320, 240);
    EXPECT_TRUE(PumpUntil([&] {
        RECT c;
        GetClientRect(child, &c);
        return c.right == 320 && c.bottom == 240;
    }));
    const MSG* size = Find(WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(size->lParam)), 320);
    DestroyTestParentWindow(parent);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(child); }));
}

} // namespace
