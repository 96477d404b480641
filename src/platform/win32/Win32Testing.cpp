// Test parent windows and posted input, over user32.
#include "platform/win32/Win32Testing.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

constexpr wchar_t kParentClass[] = L"AquariumTestParent";

bool RegisterParentClass()
{
    static const bool registered = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = DefWindowProcW;
        c.hInstance = ::GetModuleHandleW(nullptr);
        c.lpszClassName = kParentClass;
        return ::RegisterClassExW(&c) != 0;
    }();
    return registered;
}

LPARAM KeyData(UINT scan, bool release)
{
    return static_cast<LPARAM>(1 | (scan << 16) | (release ? (3u << 30) : 0u));
}

} // namespace

std::uintptr_t CreateTestParentWindow(int x, int y, int width, int height)
{
    if (!RegisterParentClass()) {
        return 0;
    }
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT frame{x, y, x + width, y + height};
    ::AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = ::CreateWindowExW(0, kParentClass, L"Test parent", style, frame.left, frame.top,
                                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    if (window != nullptr) {
        ::ShowWindow(window, SW_SHOWNOACTIVATE);
    }
    return reinterpret_cast<std::uintptr_t>(window);
}

void ResizeTestParentWindow(std::uintptr_t window, int width, int height)
{
    HWND w = reinterpret_cast<HWND>(window);
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(w, GWL_STYLE)), FALSE, 0);
    ::SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DestroyTestParentWindow(std::uintptr_t window)
{
    ::DestroyWindow(reinterpret_cast<HWND>(window));
}

bool PostTestKey(std::uintptr_t systemWindow, unsigned virtualKey)
{
    HWND w = reinterpret_cast<HWND>(systemWindow);
    const UINT scan = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    return ::PostMessageW(w, WM_KEYDOWN, virtualKey, KeyData(scan, false)) != 0 &&
           ::PostMessageW(w, WM_KEYUP, virtualKey, KeyData(scan, true)) != 0;
}

bool PostTestPointer(std::uintptr_t systemWindow, int x, int y, unsigned button)
{
    HWND w = reinterpret_cast<HWND>(systemWindow);
    const LPARAM at = MAKELPARAM(x, y);
    bool posted = ::PostMessageW(w, WM_MOUSEMOVE, 0, at) != 0;
    if (button == 1) {
        posted = posted && ::PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, at) != 0 &&
                 ::PostMessageW(w, WM_LBUTTONUP, 0, at) != 0;
    } else if (button == 2) {
        posted = posted && ::PostMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, at) != 0 &&
                 ::PostMessageW(w, WM_RBUTTONUP, 0, at) != 0;
    }
    return posted;
}
