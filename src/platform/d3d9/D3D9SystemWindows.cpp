// Devices on the window system's windows: registers, before main starts, how the Direct3D 9 device finds the
// system window behind one of the layer's windows and the layer's monitor over a system monitor. Compiled
// into every program that links aq_gfx_system, as sdlgfx/ is elsewhere.
#include "platform/Monitors.h"
#include "platform/d3d9/D3D9Device.h"
#include "platform/win32/Win32Windows.h"

namespace {

HMONITOR MonitorCovering(const RECT& area)
{
    return MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST);
}

const bool g_registered = [] {
    RegisterD3D9WindowLink(D3D9WindowLink{GetSystemWindow, MonitorCovering});
    return true;
}();

} // namespace
