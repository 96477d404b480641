// What the tests of the system's real windows share on Linux (RealWindowTest, SDL windows under X) and on
// Windows (SystemWindowTest, user32 windows under Wine): a window class that records every message, pumping
// with a time limit, and the cases whose checks are the same on both, over the backend's native window.
#pragma once

#include "platform/Messages.h"
#include "platform/Monitors.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// The parent window of "another program", declared alike by each system's test support
// (x11/XTestInput.h, win32/Win32Testing.h), which the test links.
std::uintptr_t CreateTestParentWindow(int x, int y, int width, int height);
void ResizeTestParentWindow(std::uintptr_t window, int width, int height);
void DestroyTestParentWindow(std::uintptr_t window);

class RealWindowFixture : public ::testing::Test {
protected:
    static constexpr const char* kWindowClass = "RealWindowFixture";

    static void SetUpTestSuite()
    {
        WNDCLASS wc;
        wc.lpfnWndProc = RecordProc;
        wc.lpszClassName = kWindowClass;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClass(&wc);
    }

    void SetUp() override { Messages().clear(); }

    // Every message the class's windows received, oldest first.
    static std::vector<MSG>& Messages()
    {
        static std::vector<MSG> messages;
        return messages;
    }

    // Pumps until `done` holds or two seconds passed.
    template <typename Pred> static bool PumpUntil(Pred done)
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
        const auto& messages = Messages();
        const auto it = std::find_if(messages.begin(), messages.end(),
                                     [message](const MSG& m) { return m.message == message; });
        return it != messages.end() ? &*it : nullptr;
    }

    // Opens the captioned test window of the saver's /t mode, checks its 800 x 600 client area and pumps
    // for a while so that it is shown; null (with a failure) when it cannot be made.
    static HWND OpenTestWindow()
    {
        RECT r{50, 50, 850, 650};
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
        AdjustWindowRect(&r, style, FALSE);
        HWND w = CreateWindowEx(0, kWindowClass, "Korvessa", style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        if (w == nullptr) {
            ADD_FAILURE() << "the test window was not made";
            return nullptr;
        }
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, 800);
        EXPECT_EQ(client.bottom, 600);
        PumpUntil([] { return false; });
        return w;
    }

    // A top-most saver window over each monitor of the desktop, the later ones owned by the first, has the
    // monitor's rectangle and a native window (`native` gives it, null for none); destroying the first
    // destroys them all.
    template <typename Native> static void ExpectTopMostWindowPerMonitorCoversItsRectangle(Native native)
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
            HWND w = CreateWindowEx(WS_EX_TOPMOST, kWindowClass, "Korvessa", WS_POPUP | WS_VISIBLE, r.left,
                                    r.top, r.right - r.left, r.bottom - r.top,
                                    windows.empty() ? nullptr : windows[0], nullptr, nullptr, nullptr);
            ASSERT_NE(w, nullptr);
            ASSERT_NE(native(w), nullptr);
            windows.push_back(w);
            PumpUntil([] { return false; });
            RECT client;
            GetWindowRect(w, &client);
            EXPECT_EQ(client.left, r.left);
            EXPECT_EQ(client.top, r.top);
            EXPECT_EQ(client.right - client.left, r.right - r.left);
            EXPECT_EQ(client.bottom - client.top, r.bottom - r.top);
            EXPECT_EQ(MonitorFromWindow(w, MONITOR_DEFAULTTONULL),
                      MonitorFromRect(&r, MONITOR_DEFAULTTONULL));
        }
        ASSERT_FALSE(windows.empty());
        DestroyWindow(windows[0]);
        for (HWND w : windows) {
            EXPECT_FALSE(IsWindow(w));
        }
    }

    // A child window filling `parent`, a 152 x 112 window of another program, has a native window, takes
    // the parent's new size with a WM_SIZE when the parent is resized, and goes when the parent goes.
    template <typename Native>
    static void ExpectChildFollowsParentSizeAndGoesWithIt(std::uintptr_t parent, Native native)
    {
        HWND child = CreateWindowEx(0, kWindowClass, "Korvessa", WS_CHILD | WS_VISIBLE, 0, 0, 152, 112,
                                    reinterpret_cast<HWND>(parent), nullptr, nullptr, nullptr);
        ASSERT_NE(child, nullptr);
        ASSERT_NE(native(child), nullptr);
        RECT client;
        GetClientRect(child, &client);
        EXPECT_EQ(client.right, 152);
        EXPECT_EQ(client.bottom, 112);
        Messages().clear();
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

private:
    static LRESULT RecordProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        MSG m{};
        m.hwnd = hwnd;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        Messages().push_back(m);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};
