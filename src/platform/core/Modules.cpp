// Run-time library loading as the saver asks for it: "USER32" answers the multi-monitor functions (the
// layer's own, over the monitor source); the 9x password libraries (PASSWORD.CPL, MPR.DLL) are never
// loaded, as the saver runs on the NT family only, where the system asks for the password itself.
#include "platform/Monitors.h"
#include "platform/System.h"

#include <cstring>
#include <strings.h>

namespace {

const HMODULE kUser32 = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x55530032));

} // namespace

HMODULE GetModuleHandle(LPCSTR name)
{
    if (name == nullptr) {
        return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x00400000));
    }
    return strcasecmp(name, "USER32") == 0 || strcasecmp(name, "USER32.DLL") == 0 ? kUser32 : nullptr;
}

HMODULE LoadLibrary(LPCSTR name)
{
    return name != nullptr ? GetModuleHandle(name) : nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (module != kUser32 || name == nullptr || IS_INTRESOURCE(name) || !ActiveMonitorSource().Available()) {
        return nullptr;
    }
    struct Entry {
        const char* name;
        FARPROC proc;
    };
    static const Entry table[] = {
        {"GetSystemMetrics", reinterpret_cast<FARPROC>(&GetSystemMetrics)},
        {"MonitorFromWindow", reinterpret_cast<FARPROC>(&MonitorFromWindow)},
        {"MonitorFromRect", reinterpret_cast<FARPROC>(&MonitorFromRect)},
        {"MonitorFromPoint", reinterpret_cast<FARPROC>(&MonitorFromPoint)},
        {"EnumDisplayMonitors", reinterpret_cast<FARPROC>(&EnumDisplayMonitors)},
        {"GetMonitorInfoA", reinterpret_cast<FARPROC>(&GetMonitorInfo)},
        {"EnumDisplayDevicesA", reinterpret_cast<FARPROC>(&EnumDisplayDevices)},
    };
    for (const Entry& e : table) {
        if (std::strcmp(e.name, name) == 0) {
            return e.proc;
        }
    }
    return nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
    return module == kUser32 ? TRUE : FALSE;
}
