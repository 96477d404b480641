// <windows.h> as the Windows backend's system-calling files take it (Win32Api.cpp, Win32Gui.cpp,
// Win32Testing.cpp): without its rarely used parts and without its min and max macros, which would break
// std::min and std::max. Never included by a layer header: the layer's WinTypes.h defines the same names.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace win32 {

// The description of a top-down 32-bit DIB of width x height pixels (rows from the top, BGRA bytes), as
// the GDI calls that read and write the layer's 0xAARRGGBB pixels take it.
inline BITMAPINFO TopDownDibInfo(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

} // namespace win32
