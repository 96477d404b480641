// The multi-monitor functions the host uses, looked up at run time in "USER32" all together, with the
// single-monitor fallbacks that answer when any of them is missing (one primary monitor, handle 0x12340042,
// the size of SM_CXSCREEN x SM_CYSCREEN).
#pragma once

#include "platform/Monitors.h"

struct MonitorApi {
    int (*getSystemMetrics)(int) = nullptr;
    HMONITOR (*monitorFromWindow)(HWND, DWORD) = nullptr;
    HMONITOR (*monitorFromRect)(const RECT*, DWORD) = nullptr;
    HMONITOR (*monitorFromPoint)(POINT, DWORD) = nullptr;
    BOOL (*enumDisplayMonitors)(HDC, const RECT*, MONITORENUMPROC, LPARAM) = nullptr;
    BOOL (*getMonitorInfo)(HMONITOR, MONITORINFO*) = nullptr;
    BOOL (*enumDisplayDevices)(LPCSTR, DWORD, DISPLAY_DEVICE*, DWORD) = nullptr;
    bool system = false; // the system's functions were found; otherwise the fallbacks are in place

    // Looks the seven functions up; when one is missing all are dropped and the fallbacks installed.
    static MonitorApi Load();
};

// The fallbacks.
HMONITOR FallbackMonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR FallbackMonitorFromWindow(HWND window, DWORD flags);
HMONITOR FallbackMonitorFromPoint(POINT point, DWORD flags);
BOOL FallbackGetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
BOOL FallbackEnumDisplayDevices(LPCSTR device, DWORD index, DISPLAY_DEVICE* dd, DWORD flags);
BOOL FallbackEnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC callback, LPARAM data);
