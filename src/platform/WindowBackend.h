// The native side of the window system, used only inside the platform layer: the message queue and window
// table (core/) call it to make native windows and to collect their events. Backends: SDL2 (sdl2/) for real
// windows, and a fake (fake/) that records windows and lets tests inject input.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

// What kind of native window CreateWindowEx asks for.
enum class NativeWindowKind {
    TopMostPopup, // borderless, over a monitor rectangle, above other windows
    Captioned,    // a normal top-level window with a title bar
    ForeignChild, // a child filling a native window that is not ours (an X11 window id)
};

struct NativeWindowSpec {
    NativeWindowKind kind = NativeWindowKind::Captioned;
    std::string title;
    RECT clientRect;                  // virtual-screen coordinates (ForeignChild: relative to the parent)
    std::uintptr_t foreignParent = 0; // ForeignChild only
    bool visible = true;
    // The window's icon (its class's), 0xAARRGGBB top row first; null for none. Shown by captioned windows.
    const std::uint32_t* iconPixels = nullptr;
    int iconWidth = 0;
    int iconHeight = 0;
};

// Receives what happens to native windows. The core implements it: every call turns into window messages.
class NativeEventSink {
public:
    virtual ~NativeEventSink() = default;
    // `id` is the backend's id of the window the event belongs to (from CreateNativeWindow).
    virtual void OnKey(std::uint64_t id, UINT message, WPARAM virtualKey, LPARAM keyData) = 0;
    virtual void OnChar(std::uint64_t id, WPARAM character) = 0;
    // message: WM_MOUSEMOVE or a button message; (x, y) in client coordinates; buttons as MK_* flags.
    virtual void OnMouse(std::uint64_t id, UINT message, int x, int y, WPARAM buttons) = 0;
    virtual void OnFocus(std::uint64_t id, bool gained) = 0;
    virtual void OnCloseRequest(std::uint64_t id) = 0;
    virtual void OnExposed(std::uint64_t id) = 0;
    virtual void OnResized(std::uint64_t id, int width, int height) = 0;
    virtual void OnMoved(std::uint64_t id, int x, int y) = 0;
    virtual void OnMinimized(std::uint64_t id, bool minimized) = 0;
    // unseen: the window is not mapped, or other windows cover all of it; false again once any of it shows.
    virtual void OnVisibility(std::uint64_t id, bool unseen) = 0;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;

    // Makes a native window; returns its id (never 0) or 0 on failure. The sink outlives every window.
    virtual std::uint64_t CreateNativeWindow(const NativeWindowSpec& spec) = 0;
    virtual void DestroyNativeWindow(std::uint64_t id) = 0;
    virtual void SetNativeBounds(std::uint64_t id, const RECT& clientRect) = 0;
    virtual void SetNativeVisible(std::uint64_t id, bool visible) = 0;
    virtual void SetNativeTopMost(std::uint64_t id, bool topMost) = 0;
    virtual void SetNativeTitle(std::uint64_t id, const std::string& title) = 0;
    virtual void RaiseNativeWindow(std::uint64_t id) = 0;
    // The current client rectangle of a window in virtual-screen coordinates.
    virtual bool GetNativeBounds(std::uint64_t id, RECT* clientRect) = 0;
    // The client size of a native window that is not ours (an X11 window id); false when it does not exist.
    virtual bool GetForeignClientSize(std::uintptr_t foreignWindow, int* width, int* height) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual bool GetCursorPosition(POINT* point) = 0;

    // Hands every native event that is waiting to the sink, without blocking.
    virtual void PumpEvents(NativeEventSink& sink) = 0;
    // Blocks until a native event may be waiting or timeoutMs (-1: no limit) has passed. Returns false when
    // no event can ever arrive (nothing to wait for), so a wait without a timeout must not begin.
    virtual bool WaitForEvents(int timeoutMs) = 0;
    // Wakes a WaitForEvents of the pumping thread (called from PostMessage on any thread).
    virtual void Wake() = 0;
    // Milliseconds on the clock that timers run on.
    virtual std::uint64_t NowMs() = 0;

    // Copies a 32-bit 0x00RRGGBB top-down image of the client area's size onto the window (the 2-D painter).
    virtual void PresentPixels(std::uint64_t id, const std::uint32_t* pixels, int width, int height) = 0;
    // False while a graphics device draws into the window: the 2-D painter then keeps no image of it and
    // presents none, as the device's frames are what the window shows.
    virtual bool ShowsPainting(std::uint64_t /*id*/) { return true; }
};

// The backend the window system uses. Installing replaces the previous one (all windows must be gone).
void InstallWindowBackend(std::unique_ptr<WindowBackend> backend);
// The installed backend; a null backend (no windows can be made) when none was installed.
WindowBackend& ActiveWindowBackend();
