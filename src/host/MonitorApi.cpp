// Run-time lookup of the multi-monitor functions and their single-monitor fallbacks.
#include "host/MonitorApi.h"

#include "platform/System.h"
#include "platform/Window.h"

#include <cstring>

namespace {

// Fills a table of multi-monitor functions, either wholly from the system or wholly from the
// fallbacks here. Load fetches each address through Lookup and replaces the full set if one is
// absent. The fallbacks describe a single primary monitor at the origin: the MonitorFrom functions
// end in DefaultsToPrimary or PrimaryIfOnScreen, and the others report the size and name of that
// one screen.
template <typename F> F Lookup(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

HMONITOR PrimaryIfOnScreen(const RECT& r)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Right and bottom are exclusive, so a rectangle from -100 to 0 does not touch the screen.
    if (r.right <= 0 || r.bottom <= 0 || r.left >= width) {
        return nullptr;
    }
    return r.top < height ? kFallbackPrimaryMonitor : nullptr;
}

bool DefaultsToPrimary(DWORD flags)
{
    return (flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) != 0;
}

} // namespace

HMONITOR FallbackMonitorFromRect(const RECT* rect, DWORD flags)
{
    // The flags are settled first, so a null rectangle still gets the primary monitor when a
    // default is asked for.
    if (DefaultsToPrimary(flags)) {
        return kFallbackPrimaryMonitor;
    }
    return rect != nullptr ? PrimaryIfOnScreen(*rect) : nullptr;
}

HMONITOR FallbackMonitorFromWindow(HWND window, DWORD flags)
{
    if (DefaultsToPrimary(flags)) {
        return kFallbackPrimaryMonitor;
    }
    // Our windows keep their rectangle while minimised, so it is also their normal-position rectangle.
    RECT r;
    if (!GetWindowRect(window, &r)) {
        return nullptr;
    }
    return PrimaryIfOnScreen(r);
}

HMONITOR FallbackMonitorFromPoint(POINT point, DWORD flags)
{
    // A one-pixel rectangle gives the point the same edge rules: x = -1 has right = 0 and is off
    // screen, x = 0 has right = 1 and is on it.
    const RECT r{point.x, point.y, point.x + 1, point.y + 1};
    return FallbackMonitorFromRect(&r, flags);
}

BOOL FallbackGetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    RECT work;
    if (monitor != kFallbackPrimaryMonitor || info == nullptr || info->cbSize < sizeof(MONITORINFO) ||
        !SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) {
        return FALSE;
    }
    info->rcMonitor = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    info->rcWork = work;
    info->dwFlags = MONITORINFOF_PRIMARY;
    // The size field tells which structure the caller passed: a plain MONITORINFO of 40 bytes has
    // no szDevice to write to, a MONITORINFOEX of 72 has.
    if (info->cbSize > 71) {
        std::strcpy(static_cast<MONITORINFOEX*>(info)->szDevice, "DISPLAY");
    }
    return TRUE;
}

BOOL FallbackEnumDisplayDevices(LPCSTR device, DWORD index, DISPLAY_DEVICE* dd, DWORD /*flags*/)
{
    // 168 bytes reach to the end of StateFlags (4 + 32 + 128 + 4), the last field written here.
    // Failing for index 1 ends a caller's counting loop after the one device.
    if (device != nullptr || index != 0 || dd == nullptr || dd->cb < 168) {
        return FALSE;
    }
    std::strcpy(dd->DeviceName, "DISPLAY");
    std::strcpy(dd->DeviceString, "DISPLAY");
    dd->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
    return TRUE;
}

BOOL FallbackEnumDisplayMonitors(HDC dc, const RECT* /*clip*/, MONITORENUMPROC callback, LPARAM data)
{
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // One monitor means one call, so the callback's answer is also the result of the enumeration.
    return callback != nullptr ? callback(kFallbackPrimaryMonitor, dc, &r, data) : FALSE;
}

MonitorApi MonitorApi::Load()
{
    MonitorApi api;
    HMODULE user32 = GetModuleHandle("USER32");
    if (user32 != nullptr) {
        api.getSystemMetrics = Lookup<decltype(api.getSystemMetrics)>(user32, "GetSystemMetrics");
        api.monitorFromWindow = Lookup<decltype(api.monitorFromWindow)>(user32, "MonitorFromWindow");
        api.monitorFromRect = Lookup<decltype(api.monitorFromRect)>(user32, "MonitorFromRect");
        api.monitorFromPoint = Lookup<decltype(api.monitorFromPoint)>(user32, "MonitorFromPoint");
        api.enumDisplayMonitors = Lookup<decltype(api.enumDisplayMonitors)>(user32, "EnumDisplayMonitors");
        api.getMonitorInfo = Lookup<decltype(api.getMonitorInfo)>(user32, "GetMonitorInfoA");
        api.enumDisplayDevices = Lookup<decltype(api.enumDisplayDevices)>(user32, "EnumDisplayDevicesA");
    }
    api.system = api.getSystemMetrics != nullptr && api.monitorFromWindow != nullptr &&
                 api.monitorFromRect != nullptr && api.monitorFromPoint != nullptr &&
                 api.enumDisplayMonitors != nullptr && api.getMonitorInfo != nullptr &&
                 api.enumDisplayDevices != nullptr;
    // The sets must not be mixed: kFallbackPrimaryMonitor is a made-up handle that the system's
    // own functions would not recognise.
    if (!api.system) {
        api.getSystemMetrics = &GetSystemMetrics;
        api.monitorFromWindow = &FallbackMonitorFromWindow;
        api.monitorFromRect = &FallbackMonitorFromRect;
        api.monitorFromPoint = &FallbackMonitorFromPoint;
        api.enumDisplayMonitors = &FallbackEnumDisplayMonitors;
        api.getMonitorInfo = &FallbackGetMonitorInfo;
        api.enumDisplayDevices = &FallbackEnumDisplayDevices;
    }
    return api;
}
