// The video child window on X11, inside the SDL window behind a window handle.
#include "platform/gst/VideoChildWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "platform/sdl2/SdlWindows.h"

// Defined when the program links the SDL window backend (aq_platform); tests on fake windows do not, and
// their graphs then have no window to show video in.
SDL_Window* GetSdlWindow(HWND window) __attribute__((weak));

VideoChildWindow::VideoChildWindow(HWND owner)
{
    if (GetSdlWindow == nullptr || owner == nullptr) {
        return;
    }
    SDL_Window* sdlWindow = GetSdlWindow(owner);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    display_ = display;
    window_ = XCreateSimpleWindow(display, info.info.x11.window, 0, 0, 1, 1, 0, 0,
                                  BlackPixel(display, DefaultScreen(display)));
    XFlush(display);
}

VideoChildWindow::~VideoChildWindow()
{
    if (window_ != 0) {
        auto* display = static_cast<Display*>(display_);
        XDestroyWindow(display, window_);
        XFlush(display);
    }
}

void VideoChildWindow::SetPosition(LONG left, LONG top, LONG width, LONG height)
{
    if (window_ != 0) {
        auto* display = static_cast<Display*>(display_);
        XMoveResizeWindow(display, window_, left, top, static_cast<unsigned>(std::max<LONG>(width, 1)),
                          static_cast<unsigned>(std::max<LONG>(height, 1)));
        XFlush(display);
    }
}

void VideoChildWindow::SetVisible(bool visible)
{
    if (window_ != 0) {
        auto* display = static_cast<Display*>(display_);
        if (visible) {
            XMapRaised(display, window_);
        } else {
            XUnmapWindow(display, window_);
        }
        XFlush(display);
    }
}

void VideoChildWindow::Raise()
{
    if (window_ != 0) {
        auto* display = static_cast<Display*>(display_);
        XRaiseWindow(display, window_);
        XFlush(display);
    }
}
