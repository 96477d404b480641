// Registers, before main starts, the window system's own windows for the DirectShow graphs. Compiled into
// every program that links aq_media.
#include "platform/dshow/DShowWindowLink.h"
#include "platform/win32/Win32Windows.h"

namespace {

const bool g_registered = [] {
    RegisterMediaWindowLink(GetSystemWindow);
    return true;
}();

} // namespace
