// The child window a graph shows its video in: an X11 window inside the owner's native window, over its
// client area.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

class VideoChildWindow {
public:
    // Makes the (hidden) child of `owner`'s native X11 window; Valid() is false when the owner has none
    // (a window of the fake backend, or a program without the SDL window backend).
    explicit VideoChildWindow(HWND owner);
    ~VideoChildWindow();
    VideoChildWindow(const VideoChildWindow&) = delete;
    VideoChildWindow& operator=(const VideoChildWindow&) = delete;

    bool Valid() const { return window_ != 0; }
    // The X11 window id, for the video sink.
    std::uintptr_t Id() const { return window_; }
    void SetPosition(LONG left, LONG top, LONG width, LONG height);
    void SetVisible(bool visible);
    void Raise();

private:
    void* display_ = nullptr; // the X11 display of the owner's window; not ours to close
    unsigned long window_ = 0;
};
