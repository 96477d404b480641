// The monitor functions over the installed MonitorSource, and the single-monitor answers given when the
// source has no display to ask.
#include "platform/Monitors.h"

#include "platform/PlatformDefaults.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <strings.h>

namespace {

// Monitor handles are numbers, not pointers: device 0 gets 0x4D4F4E01 and device 1 gets
// 0x4D4F4E02. The extra 1 keeps the base itself from being a valid handle.
constexpr std::uintptr_t kMonitorHandleBase = 0x4D4F4E00;

std::unique_ptr<MonitorSource>& SourceSlot()
{
    static std::unique_ptr<MonitorSource> source;
    return source;
}

// Only a remembered flag: SystemParametersInfo sets it and reads it back, and nothing here starts
// or stops a screen saver.
bool g_screenSaverRunning = false;

// Copies at most size - 1 bytes and always terminates, so 40 characters into a 32-byte field leave
// 31 and a zero. The size must be at least 1, because size - 1 is unsigned and would wrap at 0.
void CopyText(char* dest, std::size_t size, const std::string& text)
{
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

bool Listed(const DisplayDeviceInfo& d)
{
    return (d.stateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) == 0;
}

// The test for counting as a monitor: handles, enumeration, metrics and the virtual screen all go
// through it. EnumDisplayDevices is the exception and lists detached and mirroring devices too.
bool Attached(const DisplayDeviceInfo& d)
{
    return Listed(d) && (d.stateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0;
}

HMONITOR HandleOf(std::size_t index)
{
    return reinterpret_cast<HMONITOR>(kMonitorHandleBase + index + 1);
}

// The device behind a monitor handle of the source, or -1.
int IndexOf(HMONITOR monitor, const std::vector<DisplayDeviceInfo>& devices)
{
    // The handle is compared as an integer and never dereferenced, so any value may be passed in.
    // With two devices only base + 1 and base + 2 get past the range test.
    const auto value = reinterpret_cast<std::uintptr_t>(monitor);
    if (value <= kMonitorHandleBase || value > kMonitorHandleBase + devices.size()) {
        return -1;
    }
    const int index = static_cast<int>(value - kMonitorHandleBase - 1);
    // A handle names a position in the current device list, so one kept from earlier fails here
    // once the device at that position is no longer attached.
    return Attached(devices[static_cast<std::size_t>(index)]) ? index : -1;
}

// Prefers the attached device flagged as primary and falls back to the first attached one, so a
// primary exists whenever there is a monitor. The result is -1 only when nothing is attached.
int PrimaryIndex(const std::vector<DisplayDeviceInfo>& devices)
{
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (Attached(devices[i]) && (devices[i].stateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0) {
            return static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (Attached(devices[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Right and bottom edges are exclusive, so rectangles that merely touch share an area of 0. Spans
// 0..100 and 60..200 overlap by 40, and with 50 common rows the area is 2000.
long long OverlapArea(const RECT& a, const RECT& b)
{
    const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both extents must be positive before multiplying, since two negative gaps would otherwise
    // give a positive area for rectangles that are apart on both axes.
    return w > 0 && h > 0 ? w * h : 0;
}

// Each axis contributes its gap, or 0 where the spans overlap. Gaps of 30 and 40 give 900 + 1600 =
// 2500; comparing squares orders distances correctly without a root.
long long DistanceSquared(const RECT& a, const RECT& b)
{
    const long long dx = std::max<long long>({0, b.left - a.right, a.left - b.right});
    const long long dy = std::max<long long>({0, b.top - a.bottom, a.top - b.bottom});
    return dx * dx + dy * dy;
}

// Asked again on every call rather than remembered, so the answers follow the source when its
// display appears or goes away.
bool UseFallback()
{
    return !ActiveMonitorSource().Available();
}

int FallbackWidth()
{
    return kFallbackScreenWidth;
}
int FallbackHeight()
{
    return kFallbackScreenHeight;
}

HMONITOR FallbackFromRect(const RECT& r, DWORD flags)
{
    // With a single monitor the primary and the nearest are the same, so either flag settles the
    // answer without looking at the rectangle.
    if ((flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) != 0) {
        return kFallbackPrimaryMonitor;
    }
    if (r.right <= 0 || r.bottom <= 0 || r.left >= FallbackWidth()) {
        return nullptr;
    }
    return r.top < FallbackHeight() ? kFallbackPrimaryMonitor : nullptr;
}

// The monitor with the largest overlap wins whatever the flags say; they matter only when no
// attached monitor is touched at all.
HMONITOR SourceFromRect(const RECT& r, DWORD flags)
{
    const auto devices = ActiveMonitorSource().Devices();
    long long best = 0;
    int bestIndex = -1;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!Attached(devices[i])) {
            continue;
        }
        // A degenerate rectangle (a point) counts as touching the monitor it lies in.
        RECT probe = r;
        // OverlapArea gives 0 for an empty rectangle, so the probe is widened to one pixel: left =
        // right = 5 becomes 5..6.
        if (probe.right <= probe.left) {
            probe.right = probe.left + 1;
        }
        if (probe.bottom <= probe.top) {
            probe.bottom = probe.top + 1;
        }
        const long long area = OverlapArea(probe, devices[i].bounds);
        // The strict comparison leaves an equal overlap with the device that comes first in the
        // list, and an area of 0 never selects one.
        if (area > best) {
            best = area;
            bestIndex = static_cast<int>(i);
        }
    }
    if (bestIndex >= 0) {
        return HandleOf(static_cast<std::size_t>(bestIndex));
    }
    if ((flags & MONITOR_DEFAULTTOPRIMARY) != 0) {
        const int primary = PrimaryIndex(devices);
        return primary >= 0 ? HandleOf(static_cast<std::size_t>(primary)) : nullptr;
    }
    if ((flags & MONITOR_DEFAULTTONEAREST) != 0) {
        // -1 marks that no monitor has been measured yet; real distances are never negative. As
        // with the overlap, a tie stays with the earlier device.
        long long nearest = -1;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            if (Attached(devices[i])) {
                const long long d = DistanceSquared(r, devices[i].bounds);
                if (nearest < 0 || d < nearest) {
                    nearest = d;
                    bestIndex = static_cast<int>(i);
                }
            }
        }
        return bestIndex >= 0 ? HandleOf(static_cast<std::size_t>(bestIndex)) : nullptr;
    }
    return nullptr;
}

// A null name stands for the primary monitor. The result points into `devices`, so the vector must
// outlive it. A name can also match a detached device, which callers that need a monitor have to
// test for themselves.
const DisplayDeviceInfo* FindDevice(const std::vector<DisplayDeviceInfo>& devices, LPCSTR name)
{
    if (name == nullptr) {
        const int primary = PrimaryIndex(devices);
        return primary >= 0 ? &devices[static_cast<std::size_t>(primary)] : nullptr;
    }
    for (const auto& d : devices) {
        if (strcasecmp(d.deviceName.c_str(), name) == 0) {
            return &d;
        }
    }
    return nullptr;
}

// The bounding box of all attached monitors. Its left and top may be negative: monitors spanning
// 0..1920 and -1280..0 give left -1280, right 1920 and a width of 3200.
RECT VirtualScreen()
{
    if (UseFallback()) {
        return RECT{0, 0, FallbackWidth(), FallbackHeight()};
    }
    RECT all;
    bool first = true;
    for (const auto& d : ActiveMonitorSource().Devices()) {
        if (!Attached(d)) {
            continue;
        }
        // The first monitor is copied instead of merged, because merging into a zero rectangle
        // would stretch the box to the origin even when no monitor reaches it.
        if (first) {
            all = d.bounds;
            first = false;
        } else {
            all.left = std::min(all.left, d.bounds.left);
            all.top = std::min(all.top, d.bounds.top);
            all.right = std::max(all.right, d.bounds.right);
            all.bottom = std::max(all.bottom, d.bounds.bottom);
        }
    }
    return all;
}

} // namespace

// Destroys the previous source, so references obtained from ActiveMonitorSource must not be kept
// across this call.
void InstallMonitorSource(std::unique_ptr<MonitorSource> source)
{
    SourceSlot() = std::move(source);
}

MonitorSource& ActiveMonitorSource()
{
    auto& slot = SourceSlot();
    if (!slot) {
        slot = CreateDefaultMonitorSource();
    }
    return *slot;
}

BOOL EnumDisplayDevices(LPCSTR device, DWORD index, DISPLAY_DEVICE* dd, DWORD /*flags*/)
{
    // The number of bytes before DeviceID. A caller may pass this shorter record, and then the two
    // fields behind it do not exist.
    constexpr DWORD kShortRecord = offsetof(DISPLAY_DEVICE, DeviceID);
    if (dd == nullptr || dd->cb < kShortRecord) {
        return FALSE;
    }
    const DWORD cb = dd->cb;
    const bool full = cb >= sizeof(DISPLAY_DEVICE);
    // Shared by all three successful answers. DeviceID and DeviceKey are written only for a full
    // record, since with a short one they lie beyond the size the caller declared.
    auto fill = [&](const std::string& name, const std::string& text, DWORD state, const std::string& id) {
        CopyText(dd->DeviceName, sizeof dd->DeviceName, name);
        CopyText(dd->DeviceString, sizeof dd->DeviceString, text);
        dd->StateFlags = state;
        if (full) {
            CopyText(dd->DeviceID, sizeof dd->DeviceID, id);
            dd->DeviceKey[0] = '\0';
        }
    };
    if (UseFallback()) {
        // The fallback has one adapter and reports no monitor below it, so a device name or a
        // later index ends the enumeration.
        if (device != nullptr || index != 0) {
            return FALSE;
        }
        fill("DISPLAY", "DISPLAY", DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE, "");
        return TRUE;
    }
    const auto devices = ActiveMonitorSource().Devices();
    // Without a name the index runs over the adapters in source order, until FALSE tells the
    // caller's loop to stop.
    if (device == nullptr) {
        if (index >= devices.size()) {
            return FALSE;
        }
        const auto& d = devices[index];
        fill(d.deviceName, d.description, d.stateFlags, d.deviceName);
        return TRUE;
    }
    const DisplayDeviceInfo* d = FindDevice(devices, device);
    // Each adapter has at most one monitor, at index 0, and an empty monitor description means
    // that it has none.
    if (d == nullptr || index != 0 || d->monitorDescription.empty()) {
        return FALSE;
    }
    // The monitor's name is derived from its adapter's: an adapter called X yields X\Monitor0.
    // Only an attached one is marked active.
    fill(d->deviceName + "\\Monitor0", d->monitorDescription, Attached(*d) ? DISPLAY_DEVICE_ACTIVE : 0,
         "MONITOR\\Default_Monitor");
    return TRUE;
}

BOOL EnumDisplaySettings(LPCSTR device, DWORD mode, DEVMODE* devMode)
{
    // Mode 0 is answered with the current settings, like the two special modes. Mode 1 fails, so a
    // loop over the modes ends after one entry.
    if (devMode == nullptr ||
        (mode != ENUM_CURRENT_SETTINGS && mode != ENUM_REGISTRY_SETTINGS && mode != 0)) {
        return FALSE;
    }
    // A copy rather than a pointer, because the device list found below is gone when its block
    // ends.
    DisplayDeviceInfo d;
    if (UseFallback()) {
        if (device != nullptr && strcasecmp(device, "DISPLAY") != 0) {
            return FALSE;
        }
        d.deviceName = "DISPLAY";
        d.bounds = RECT{0, 0, FallbackWidth(), FallbackHeight()};
    } else {
        const auto devices = ActiveMonitorSource().Devices();
        const DisplayDeviceInfo* found = FindDevice(devices, device);
        if (found == nullptr || !Attached(*found)) {
            return FALSE;
        }
        d = *found;
    }
    // The size has to be saved before the structure is reset, as the reset wipes it. A caller who
    // left it at 0 gets the full size.
    const WORD size = devMode->dmSize;
    *devMode = DEVMODE{};
    devMode->dmSize = size != 0 ? size : sizeof(DEVMODE);
    CopyText(devMode->dmDeviceName, sizeof devMode->dmDeviceName, d.deviceName);
    devMode->dmFields = DM_POSITION | DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    devMode->dmPosition = POINTL{d.bounds.left, d.bounds.top};
    devMode->dmBitsPerPel = d.bitsPerPixel;
    devMode->dmPelsWidth = static_cast<DWORD>(d.bounds.right - d.bounds.left);
    devMode->dmPelsHeight = static_cast<DWORD>(d.bounds.bottom - d.bounds.top);
    devMode->dmDisplayFrequency = d.frequency;
    return TRUE;
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags)
{
    if (rect == nullptr) {
        return nullptr;
    }
    return UseFallback() ? FallbackFromRect(*rect, flags) : SourceFromRect(*rect, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    RECT r;
    if (GetWindowRect(window, &r) == FALSE) {
        // A window without a rectangle still gets an answer if the caller asked for any default.
        // Both defaults then lead to the primary monitor, since there is no position to measure a
        // distance from.
        if ((flags & (MONITOR_DEFAULTTOPRIMARY | MONITOR_DEFAULTTONEAREST)) == 0) {
            return nullptr;
        }
        return UseFallback() ? kFallbackPrimaryMonitor
                             : SourceFromRect(RECT{0, 0, 1, 1}, MONITOR_DEFAULTTOPRIMARY);
    }
    return MonitorFromRect(&r, flags);
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags)
{
    // One pixel wide and high, so the overlap is 1 with a monitor that contains the point and 0
    // with the rest.
    const RECT r{point.x, point.y, point.x + 1, point.y + 1};
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    if (info == nullptr || info->cbSize < sizeof(MONITORINFO)) {
        return FALSE;
    }
    // The caller's declared size decides whether the device name behind the basic fields may be
    // written.
    const bool extended = info->cbSize > 71;
    if (UseFallback()) {
        RECT work;
        // While the fallback is active only its own handle is known; handles made from the
        // source's devices fail.
        if (monitor != kFallbackPrimaryMonitor ||
            SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) == FALSE) {
            return FALSE;
        }
        info->rcMonitor = RECT{0, 0, FallbackWidth(), FallbackHeight()};
        info->rcWork = work;
        info->dwFlags = MONITORINFOF_PRIMARY;
        if (extended) {
            CopyText(static_cast<MONITORINFOEX*>(info)->szDevice, 32, "DISPLAY");
        }
        return TRUE;
    }
    const auto devices = ActiveMonitorSource().Devices();
    const int index = IndexOf(monitor, devices);
    if (index < 0) {
        return FALSE;
    }
    const auto& d = devices[static_cast<std::size_t>(index)];
    info->rcMonitor = d.bounds;
    info->rcWork = d.workArea;
    // Comparing with PrimaryIndex, instead of testing the device's own flag, marks exactly one
    // monitor as primary even if the source flags several or none.
    info->dwFlags = index == PrimaryIndex(devices) ? MONITORINFOF_PRIMARY : 0;
    if (extended) {
        CopyText(static_cast<MONITORINFOEX*>(info)->szDevice, 32, d.deviceName);
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC /*dc*/, const RECT* clip, MONITORENUMPROC callback, LPARAM data)
{
    if (callback == nullptr) {
        return FALSE;
    }
    if (UseFallback()) {
        RECT r{0, 0, FallbackWidth(), FallbackHeight()};
        if (clip == nullptr || OverlapArea(*clip, r) > 0) {
            // The callback's result does not matter here, as there is no second monitor to go on
            // to.
            callback(kFallbackPrimaryMonitor, nullptr, &r, data);
        }
        return TRUE;
    }
    const auto devices = ActiveMonitorSource().Devices();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!Attached(devices[i])) {
            continue;
        }
        // The callback gets a pointer to this copy, so writing through it does not alter the
        // device list.
        RECT r = devices[i].bounds;
        if (clip != nullptr && OverlapArea(*clip, r) == 0) {
            continue;
        }
        // The handle is made from the device's index, not from a count of the monitors visited, so
        // it equals what MonitorFromRect returns for the same device. A FALSE ends the walk, yet
        // the enumeration still counts as successful.
        if (callback(HandleOf(i), nullptr, &r, data) == FALSE) {
            break;
        }
    }
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        // The fallback size also remains the answer when the source is available but has no
        // attached monitor.
        RECT primary{0, 0, FallbackWidth(), FallbackHeight()};
        if (!UseFallback()) {
            const auto devices = ActiveMonitorSource().Devices();
            const int p = PrimaryIndex(devices);
            if (p >= 0) {
                primary = devices[static_cast<std::size_t>(p)].bounds;
            }
        }
        return index == SM_CXSCREEN ? primary.right - primary.left : primary.bottom - primary.top;
    }
    case SM_XVIRTUALSCREEN:
        return VirtualScreen().left;
    case SM_YVIRTUALSCREEN:
        return VirtualScreen().top;
    case SM_CXVIRTUALSCREEN: {
        const RECT v = VirtualScreen();
        return v.right - v.left;
    }
    case SM_CYVIRTUALSCREEN: {
        const RECT v = VirtualScreen();
        return v.bottom - v.top;
    }
    case SM_CMONITORS: {
        if (UseFallback()) {
            return 1;
        }
        const auto devices = ActiveMonitorSource().Devices();
        // Uses the same filter as EnumDisplayMonitors, so the count agrees with the number of
        // callbacks made without a clip rectangle.
        return static_cast<int>(std::count_if(devices.begin(), devices.end(), Attached));
    }
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    default:
        return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT uiParam, LPVOID param, UINT /*winIni*/)
{
    switch (action) {
    case SPI_GETWORKAREA: {
        if (param == nullptr) {
            return FALSE;
        }
        RECT work{0, 0, FallbackWidth(), FallbackHeight()};
        if (!UseFallback()) {
            const auto devices = ActiveMonitorSource().Devices();
            const int p = PrimaryIndex(devices);
            // With no attached monitor the call fails and leaves the caller's rectangle untouched.
            if (p < 0) {
                return FALSE;
            }
            work = devices[static_cast<std::size_t>(p)].workArea;
        }
        *static_cast<RECT*>(param) = work;
        return TRUE;
    }
    case SPI_SCREENSAVERRUNNING:
        // The old state is handed out before the new one is stored, so a caller can put it back
        // later. The pointer is optional here, unlike in the query below.
        if (param != nullptr) {
            *static_cast<BOOL*>(param) = g_screenSaverRunning ? TRUE : FALSE;
        }
        g_screenSaverRunning = uiParam != 0;
        return TRUE;
    case SPI_GETSCREENSAVERRUNNING:
        if (param == nullptr) {
            return FALSE;
        }
        *static_cast<BOOL*>(param) = g_screenSaverRunning ? TRUE : FALSE;
        return TRUE;
    default:
        return FALSE;
    }
}
