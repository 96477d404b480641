// The process-wide window table and message queue behind Messages.h and Window.h. Internal to the platform
// layer: the painter reaches window records through it.
#pragma once

#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/WindowBackend.h"

#include <cstdint>
#include <string>
#include <vector>

struct WindowRecord {
    HWND handle = nullptr;
    std::string className;
    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;
    HWND parent = nullptr;            // one of our windows, for WS_CHILD
    HWND owner = nullptr;             // one of our windows, for top-level windows
    std::uintptr_t foreignParent = 0; // a native window that is not ours
    std::uint64_t nativeId = 0;
    RECT client; // client area in virtual-screen coordinates
    bool visible = false;
    bool minimized = false;
    bool unseen = false; // the native window is unmapped or fully covered (OnVisibility)
    bool destroying = false;
    bool needsPaint = false;
    RECT update; // client coordinates, valid while needsPaint
    LONG_PTR userData = 0;
    std::vector<std::uint32_t> canvas; // the 2-D painter's image of the client area
};

// The live record of a window of ours; null for anything else (destroyed windows, foreign ids).
WindowRecord* FindWindowRecord(HWND window);

// The window whose native window has the backend id `nativeId`; null when none.
HWND FindWindowByNativeId(std::uint64_t nativeId);

// A window of ours whose native side another part of the platform keeps (the dialog manager's dialogs and
// controls): no native window is made, otherwise it is a window like any other (messages, timers, paint
// requests, children, destruction). Arguments as for CreateWindowEx; a WS_CHILD needs a parent of ours.
HWND CreateWindowWithoutNative(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                               int width, int height, HWND parent, LPVOID param);

// The nominal frame that AdjustWindowRect adds for a style.
RECT WindowFrameFor(DWORD style);
