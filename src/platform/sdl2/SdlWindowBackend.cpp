// Native windows on SDL2 (X11). SDL video starts with the first window, so programs that never make one
// (tests, tools, the off-screen graphics device) need no X server. Children of foreign windows are X11
// windows made inside the parent (x11/ForeignWindow) and handed to SDL_CreateWindowFrom.
#include "platform/Messages.h"
#include "platform/core/WindowSystem.h"
#include "platform/sdl2/SdlBackends.h"
#include "platform/sdl2/SdlWindows.h"
#include "platform/x11/ForeignWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Once a window's GL visual has made the GL library map its driver, the driver stays mapped for the rest of
// the process. SDL unloads it with its last GL window and when video stops, so every saver window after the
// settings dialog, and every window of a restarted pass, would map the whole driver again and set it up
// anew; and the driver's one-time allocations, reachable only from its own data, would count as leaks once
// that data is gone.
void KeepGlDriverMapped()
{
    // Set only after a driver was really pinned, so a call that finds none leaves the next window
    // to try again.
    static bool kept = false;
    if (kept) {
        return;
    }
    std::vector<std::string> drivers;
    // The walk only copies names, and dlopen runs afterwards, so the loader is not entered again
    // from inside its own callback. Returning 0 continues the walk over all loaded objects.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "_dri.so") != nullptr) {
                static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
            }
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) {
        // The handle is never closed: RTLD_NODELETE keeps the mapping past every other close as well.
        if (dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr) {
            kept = true;
        }
    }
}

// Turns SDL's key code, which follows the keyboard layout, into a Windows virtual key. 0 means
// there is no counterpart, and Handle then drops the key event.
WPARAM VirtualKey(SDL_Keycode key)
{
    // SDL names letter keys by the lower-case character while virtual keys use upper-case ASCII:
    // SDLK_c is 2 past SDLK_a and becomes 'A' + 2 = 'C'. Digits have the same code in both.
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<WPARAM>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<WPARAM>(key);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return VK_F1 + static_cast<WPARAM>(key - SDLK_F1);
    }
    // SDL numbers the keypad 1 to 9 and puts 0 after 9, so this range starts at 1 and the switch
    // handles 0. For example, SDLK_KP_3 gives VK_NUMPAD0 + 1 + 2, which is VK_NUMPAD3.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return VK_NUMPAD0 + 1 + static_cast<WPARAM>(key - SDLK_KP_1);
    }
    switch (key) {
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    // Left and right modifiers share the general virtual key, so receivers cannot tell the two
    // sides apart. The two GUI keys below do stay distinct.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_LGUI:
        return VK_LWIN;
    case SDLK_RGUI:
        return VK_RWIN;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    // Punctuation is matched by the character the key gives, and each goes to the virtual key that
    // carries this character on a US keyboard.
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

// Builds the MK_ flags of a mouse message. The buttons come from the caller's state, but Shift and
// Control come from SDL's current modifier state, because SDL's mouse events do not carry them.
WPARAM ButtonFlags(Uint32 state)
{
    WPARAM flags = 0;
    if ((state & SDL_BUTTON_LMASK) != 0) {
        flags |= MK_LBUTTON;
    }
    if ((state & SDL_BUTTON_RMASK) != 0) {
        flags |= MK_RBUTTON;
    }
    if ((state & SDL_BUTTON_MMASK) != 0) {
        flags |= MK_MBUTTON;
    }
    const SDL_Keymod mod = SDL_GetModState();
    if ((mod & KMOD_SHIFT) != 0) {
        flags |= MK_SHIFT;
    }
    if ((mod & KMOD_CTRL) != 0) {
        flags |= MK_CONTROL;
    }
    return flags;
}

// What the backend knows about one window. It is a plain record that is copied into the map, so it
// frees nothing itself; Release does that.
struct NativeWindow {
    SDL_Window* window = nullptr;
    // The X11 child made inside another program's window, or 0 for a window SDL made itself. A
    // nonzero value also marks the windows whose position, stacking and focus are left alone.
    std::uintptr_t foreignChild = 0;
    ::Window xWindow = 0;
    // These two are kept apart because they come from different events: SDL's shown and hidden
    // events set mapped, the X server's visibility notices set obscured. ReportVisibility combines
    // them.
    bool mapped = true;
    bool obscured = false;
};

// Windows are kept under SDL's own window id, which is also the native id handed to callers and
// the id SDL puts in its events, so events can be passed on without a lookup. Video starts with
// the first CreateNativeWindow; until then the cursor and event calls only remember a wish, report
// failure or do nothing, and waiting uses a condition variable instead of SDL's queue.
class SdlWindowBackend final : public WindowBackend {
public:
    ~SdlWindowBackend() override
    {
        // The windows go first, while SDL's video and its X connection still exist. The quit then
        // balances the one successful StartSdlVideo of this backend.
        for (auto& [id, w] : windows_) {
            Release(w);
        }
        if (videoStarted_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    // Returns the new window's id, or 0 on failure, which SDL never uses as a window id. A window
    // is entered in the map only once it is complete, so each earlier return has to leave nothing
    // behind.
    std::uint64_t CreateNativeWindow(const NativeWindowSpec& spec) override
    {
        if (!StartVideo()) {
            return 0;
        }
        // SDL picks the window's visual from these attributes when the window is made, so they
        // have to be set before either way of creating it.
        SetGlAttributes();
        NativeWindow w;
        // An empty or inverted rectangle still gives one pixel, because X11 refuses windows of
        // size zero: left 100 and right 100 give width 1.
        const int width = std::max<int>(1, spec.clientRect.right - spec.clientRect.left);
        const int height = std::max<int>(1, spec.clientRect.bottom - spec.clientRect.top);
        if (spec.kind == NativeWindowKind::ForeignChild) {
            w.foreignChild = CreateForeignChild(spec.foreignParent, width, height);
            if (w.foreignChild == 0) {
                return 0;
            }
            // Without this hint SDL does not prepare a window it did not create for OpenGL. It is
            // read during SDL_CreateWindowFrom, so it must come first.
            SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
            w.window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(w.foreignChild));
            if (w.window == nullptr) {
                // SDL took nothing over, so the child has to be destroyed here; it is not in the
                // map and Release will not see it.
                DestroyForeignChild(w.foreignChild);
                return 0;
            }
            SelectForeignInput(w.window);
        } else {
            Uint32 flags = SDL_WINDOW_OPENGL | (spec.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
            if (spec.kind == NativeWindowKind::TopMostPopup) {
                flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
            }
            w.window = SDL_CreateWindow(spec.title.c_str(), spec.clientRect.left, spec.clientRect.top, width,
                                        height, flags);
            if (w.window == nullptr) {
                return 0;
            }
            SetIcon(w.window, spec);
            // A window created hidden counts as unseen from the start. A foreign child keeps the
            // default of mapped.
            w.mapped = spec.visible;
        }
        w.xWindow = SelectVisibilityInput(w.window);
        // Comes after the window is made, because that is what loads the GL driver the function
        // looks for.
        KeepGlDriverMapped();
        const std::uint64_t id = SDL_GetWindowID(w.window);
        windows_[id] = w;
        return id;
    }

    // An unknown id is ignored, so destroying a window twice does no harm.
    void DestroyNativeWindow(std::uint64_t id) override
    {
        auto it = windows_.find(id);
        if (it == windows_.end()) {
            return;
        }
        Release(it->second);
        windows_.erase(it);
    }

    void SetNativeBounds(std::uint64_t id, const RECT& r) override
    {
        NativeWindow* w = Find(id);
        if (w == nullptr) {
            return;
        }
        const int width = std::max<int>(1, r.right - r.left);
        const int height = std::max<int>(1, r.bottom - r.top);
        // Only the size is passed on for a foreign child; the rectangle's position is not used.
        if (w->foreignChild != 0) {
            ResizeForeignChild(w->foreignChild, width, height);
            return;
        }
        SDL_SetWindowPosition(w->window, r.left, r.top);
        SDL_SetWindowSize(w->window, width, height);
    }

    // The record's mapped flag is not touched here. It changes when SDL's shown or hidden event
    // comes through Handle, which also tells the sink.
    void SetNativeVisible(std::uint64_t id, bool visible) override
    {
        if (NativeWindow* w = Find(id)) {
            visible ? SDL_ShowWindow(w->window) : SDL_HideWindow(w->window);
        }
    }

    // Has no effect on a foreign child, whose stacking belongs to the window around it.
    void SetNativeTopMost(std::uint64_t id, bool topMost) override
    {
        if (NativeWindow* w = Find(id); w != nullptr && w->foreignChild == 0) {
            SDL_SetWindowAlwaysOnTop(w->window, topMost ? SDL_TRUE : SDL_FALSE);
        }
    }

    void SetNativeTitle(std::uint64_t id, const std::string& title) override
    {
        if (NativeWindow* w = Find(id)) {
            SDL_SetWindowTitle(w->window, title.c_str());
        }
    }

    void RaiseNativeWindow(std::uint64_t id) override
    {
        if (NativeWindow* w = Find(id); w != nullptr && w->foreignChild == 0) {
            SDL_RaiseWindow(w->window);
            // Without a window manager nobody else gives the keyboard focus.
            SDL_SetWindowInputFocus(w->window);
        }
    }

    // Returns false and leaves the rectangle untouched for an unknown id. Right and bottom are
    // exclusive: x 10 and width 640 give right 650.
    bool GetNativeBounds(std::uint64_t id, RECT* r) override
    {
        NativeWindow* w = Find(id);
        if (w == nullptr) {
            return false;
        }
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        SDL_GetWindowPosition(w->window, &x, &y);
        SDL_GetWindowSize(w->window, &width, &height);
        *r = RECT{x, y, x + width, y + height};
        return true;
    }

    bool GetForeignClientSize(std::uintptr_t foreignWindow, int* width, int* height) override
    {
        return GetForeignWindowSize(foreignWindow, width, height);
    }

    void SetCursorVisible(bool visible) override
    {
        // Remembered even without video, because StartVideo applies the last wish once SDL can
        // show or hide a cursor.
        cursorVisible_ = visible;
        if (videoStarted_) {
            SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        }
    }

    // The position is in screen coordinates, not relative to a window. Before video starts there
    // is none, and the point is left as it was.
    bool GetCursorPosition(POINT* point) override
    {
        if (!videoStarted_) {
            return false;
        }
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        *point = POINT{x, y};
        return true;
    }

    // Takes events until the queue is empty and calls the sink directly for each, in the order SDL
    // queued them.
    void PumpEvents(NativeEventSink& sink) override
    {
        if (!videoStarted_) {
            return;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            Handle(e, sink);
        }
    }

    // Returns true after a wait, whether an event, a Wake or the timeout ended it, so callers have
    // to look for work themselves. False means that no wait took place, because an endless one was
    // asked for before video started.
    bool WaitForEvents(int timeoutMs) override
    {
        if (!videoStarted_) {
            // Nothing native can arrive; only a PostMessage from another thread (Wake) or the timeout ends
            // the wait.
            if (timeoutMs < 0) {
                return false;
            }
            std::unique_lock lock(wakeMutex_);
            // The predicate makes a Wake that came just before the wait count, and ignores
            // spurious wakeups. Clearing the flag afterwards means that a Wake ends one wait and
            // not the following ones.
            wakeSignal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_; });
            woken_ = false;
            return true;
        }
        // Waits without taking the event, so the next pump sees everything in order.
        SDL_WaitEventTimeout(nullptr, timeoutMs < 0 ? 1000 : timeoutMs);
        return true;
    }

    void Wake() override
    {
        if (videoStarted_) {
            SDL_Event e{};
            // The event carries nothing. Its registered type matches no case in Handle, so it ends
            // the wait and is then dropped by the pump.
            e.type = wakeEvent_;
            SDL_PushEvent(&e);
            return;
        }
        {
            // The flag changes under the mutex, so a waiter cannot test it, miss the change and
            // then sleep through the notification.
            std::lock_guard lock(wakeMutex_);
            woken_ = true;
        }
        wakeSignal_.notify_all();
    }

    // SDL's clock needs no video, and its 64 bits do not wrap after about 49 days as a 32-bit
    // count of milliseconds would.
    std::uint64_t NowMs() override { return SDL_GetTicks64(); }

    // Copies a painted image to the window with SDL's window surface. The pixels are rows of width
    // 32-bit values without padding, and their top byte is ignored.
    void PresentPixels(std::uint64_t id, const std::uint32_t* pixels, int width, int height) override
    {
        NativeWindow* w = Find(id);
        if (w == nullptr) {
            return;
        }
        // Fetched anew for each image, because SDL replaces the surface when the window changes
        // size and an old pointer would then be stale.
        SDL_Surface* surface = SDL_GetWindowSurface(w->window);
        if (surface == nullptr) {
            return;
        }
        // This surface only wraps the caller's pixels, so freeing it leaves them alone. The blit
        // does not scale: it clips the image to the window, starting at the top left corner.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_RGB888);
        if (source != nullptr) {
            SDL_BlitSurface(source, nullptr, surface, nullptr);
            SDL_FreeSurface(source);
            SDL_UpdateWindowSurface(w->window);
        }
    }

    // A window with an entry under kSdlGlContextData answers false. Unknown ids answer true.
    bool ShowsPainting(std::uint64_t id) override
    {
        NativeWindow* w = Find(id);
        return w == nullptr || SDL_GetWindowData(w->window, kSdlGlContextData) == nullptr;
    }

    // Not part of the backend interface: GetSdlWindow uses it to get from a native id to SDL's
    // window. Null for an unknown id.
    SDL_Window* SdlWindowOf(std::uint64_t id)
    {
        NativeWindow* w = Find(id);
        return w != nullptr ? w->window : nullptr;
    }

private:
    // Does nothing once video runs. After a failure the flag stays false, so the next window tries
    // again.
    bool StartVideo()
    {
        if (videoStarted_) {
            return true;
        }
        // Hints come before the start so that SDL finds them when it sets up video. These three
        // keep a fullscreen window from minimizing when it loses focus, pass on the click that
        // gives a window focus, and stop SDL from asking the window manager to bypass the
        // compositor.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The 2-D painter's images go to the window with X11's own framebuffer: SDL's default would make a
        // renderer with a GL context of its own on the window, which the window's device then competes with
        // (and which spoils an offscreen EGL context made afterwards).
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!StartSdlVideo()) {
            return false;
        }
        videoStarted_ = true;
        // A type of its own keeps Wake's event apart from SDL's events and from other users of the
        // queue.
        wakeEvent_ = SDL_RegisterEvents(1);
        SDL_ShowCursor(cursorVisible_ ? SDL_ENABLE : SDL_DISABLE);
        return true;
    }

    // These values are global to SDL and stay in force for windows and contexts made later, until
    // something sets them again.
    static void SetGlAttributes()
    {
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    }

    static void SetIcon(SDL_Window* window, const NativeWindowSpec& spec)
    {
        if (spec.iconPixels == nullptr) {
            return;
        }
        // The surface wraps the caller's pixels as ARGB rows without padding. SDL makes its own
        // copy for the window, so the surface can be freed at once.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(spec.iconPixels),
                                                               spec.iconWidth, spec.iconHeight, 32,
                                                               spec.iconWidth * 4, SDL_PIXELFORMAT_ARGB8888);
        if (icon != nullptr) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }

    // SDL selects no input on a window it did not make; ask SDL's own connection for the events.
    static void SelectForeignInput(SDL_Window* window)
    {
        SDL_SysWMinfo info;
        // SDL fills the structure only when it carries the version the program was built with, so
        // this must precede the query.
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
            XSelectInput(info.info.x11.display, info.info.x11.window,
                         ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                             ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                             EnterWindowMask | LeaveWindowMask | VisibilityChangeMask);
            XFlush(info.info.x11.display);
        }
    }

    // SDL reports mapping but not whether other windows cover a window: the X server says so in visibility
    // notices, which SDL passes on as window-manager events once asked to. Returns the X window (0 when the
    // window is not on X11).
    static ::Window SelectVisibilityInput(SDL_Window* window)
    {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
            return 0;
        }
        XWindowAttributes attributes;
        // XSelectInput replaces this connection's whole mask, so the bits already selected are
        // read first and kept; selecting visibility alone would cut off the window's keys and
        // mouse. A foreign child already has the bit from SelectForeignInput and is skipped.
        if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0 &&
            (attributes.your_event_mask & VisibilityChangeMask) == 0) {
            XSelectInput(info.info.x11.display, info.info.x11.window,
                         attributes.your_event_mask | VisibilityChangeMask);
            XFlush(info.info.x11.display);
        }
        // SDL leaves these events off by default, and without them HandleX11 would never be
        // called.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        return info.info.x11.window;
    }

    // Passes true when nothing of the window can be seen: it is hidden, or other windows cover it
    // fully. A partly covered window counts as visible.
    void ReportVisibility(std::uint64_t id, NativeWindow& w, NativeEventSink& sink)
    {
        sink.OnVisibility(id, !w.mapped || w.obscured);
    }

    // Once enabled, SDL hands over X events of many kinds, so everything but visibility notices is
    // dropped here. The notice names an X window and not an SDL id, hence the search.
    void HandleX11(const XEvent& x, NativeEventSink& sink)
    {
        if (x.type != VisibilityNotify) {
            return;
        }
        for (auto& [id, w] : windows_) {
            if (w.xWindow != 0 && w.xWindow == x.xvisibility.window) {
                w.obscured = x.xvisibility.state == VisibilityFullyObscured;
                ReportVisibility(id, w, sink);
                // Leaves the loop right after the sink was called, so a sink that creates or
                // destroys windows cannot disturb the iteration.
                return;
            }
        }
    }

    // Frees what a record owns and clears both handles, so a second call does nothing. SDL's
    // window goes before the X11 child under it, since SDL does not destroy a window it did not
    // make. The caller removes the map entry.
    void Release(NativeWindow& w)
    {
        if (w.window != nullptr) {
            // What SDL still has queued for a foreign child must reach the server before the child is
            // destroyed on the other connection; sent later, it names a window that is gone, and that error
            // ends the process once the error handler is Xlib's own again.
            Display* display = nullptr;
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            // The connection has to be looked up before SDL_DestroyWindow, as the window cannot be
            // asked afterwards.
            if (w.foreignChild != 0 && SDL_GetWindowWMInfo(w.window, &info) == SDL_TRUE &&
                info.subsystem == SDL_SYSWM_X11) {
                display = info.info.x11.display;
            }
            SDL_DestroyWindow(w.window);
            w.window = nullptr;
            if (display != nullptr) {
                // XSync waits until the server has processed the requests; a flush would only send
                // them, and the other connection's destroy could still overtake them.
                XSync(display, False);
            }
        }
        if (w.foreignChild != 0) {
            DestroyForeignChild(w.foreignChild);
            w.foreignChild = 0;
        }
    }

    // The pointer stays valid while other windows come and go, because a map does not move its
    // entries; it ends with the window's own entry.
    NativeWindow* Find(std::uint64_t id)
    {
        auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : &it->second;
    }

    // Translates one SDL event into a call on the sink, with Windows message numbers for keys and
    // mouse. Events without a counterpart are dropped.
    void Handle(const SDL_Event& e, NativeEventSink& sink)
    {
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const WPARAM vk = VirtualKey(e.key.keysym.sym);
            if (vk == 0) {
                return;
            }
            const bool down = e.type == SDL_KEYDOWN;
            // As on Windows, the system key messages are used while Alt is held, for Alt itself,
            // and for F10, which is VK_F1 + 9.
            const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU || vk == VK_F1 + 9;
            const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            // Packs the key data in the layout of a Windows key message: repeat count 1 in the low
            // word, SDL's scancode from bit 16, bit 30 for a key that was already down and bit 31
            // for a release. Releasing a key with scancode 4 gives 0xC0040001.
            auto data = static_cast<DWORD>(1 | ((e.key.keysym.scancode & 0xFF) << 16));
            if (e.key.repeat != 0) {
                data |= 1u << 30;
            }
            if (!down) {
                data |= 3u << 30;
            }
            // The step through a signed 32-bit value makes bit 31 the sign, so a release arrives
            // as a negative number even where LPARAM is wider.
            sink.OnKey(e.key.windowID, message, vk, static_cast<LPARAM>(static_cast<std::int32_t>(data)));
            return;
        }
        case SDL_TEXTINPUT: {
            // SDL delivers text as UTF-8, and only a first byte in the ASCII range is passed on.
            // An "é" starts with 0xC3 and is dropped.
            const auto c = static_cast<unsigned char>(e.text.text[0]);
            if (c != 0 && c < 0x80) {
                sink.OnChar(e.text.windowID, c);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            sink.OnMouse(e.motion.windowID, WM_MOUSEMOVE, e.motion.x, e.motion.y,
                         ButtonFlags(e.motion.state));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            UINT message = 0;
            switch (e.button.button) {
            case SDL_BUTTON_LEFT:
                message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                break;
            case SDL_BUTTON_RIGHT:
                message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                break;
            case SDL_BUTTON_MIDDLE:
                message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                break;
            default:
                // Extra buttons, such as the side buttons of a mouse, produce no message.
                return;
            }
            // A button event names only the button that changed, so the state of all buttons is
            // asked from SDL.
            sink.OnMouse(e.button.windowID, message, e.button.x, e.button.y,
                         ButtonFlags(SDL_GetMouseState(nullptr, nullptr)));
            return;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                sink.OnFocus(e.window.windowID, true);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                sink.OnFocus(e.window.windowID, false);
                break;
            case SDL_WINDOWEVENT_CLOSE:
                sink.OnCloseRequest(e.window.windowID);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                sink.OnExposed(e.window.windowID);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // data1 and data2 are the new width and height here, and the new x and y for the
                // moved event below.
                sink.OnResized(e.window.windowID, e.window.data1, e.window.data2);
                break;
            case SDL_WINDOWEVENT_MOVED:
                sink.OnMoved(e.window.windowID, e.window.data1, e.window.data2);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                sink.OnMinimized(e.window.windowID, true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                sink.OnMinimized(e.window.windowID, false);
                break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_HIDDEN:
                // The last obscured state is kept while the window is hidden and counts again when
                // it is shown, until the X server sends a new notice.
                if (NativeWindow* w = Find(e.window.windowID)) {
                    w->mapped = e.window.event == SDL_WINDOWEVENT_SHOWN;
                    ReportVisibility(e.window.windowID, *w, sink);
                }
                break;
            default:
                break;
            }
            return;
        case SDL_SYSWMEVENT:
            if (e.syswm.msg != nullptr && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
                HandleX11(e.syswm.msg->msg.x11.event, sink);
            }
            return;
        default:
            return;
        }
    }

    std::map<std::uint64_t, NativeWindow> windows_;
    bool videoStarted_ = false;
    bool cursorVisible_ = true;
    // Valid only after StartVideo has registered the type; Wake uses it only once video has
    // started.
    Uint32 wakeEvent_ = 0;
    std::mutex wakeMutex_;
    std::condition_variable wakeSignal_;
    // Guarded by wakeMutex_ and used only while video is not running; afterwards SDL's event queue
    // does the waking.
    bool woken_ = false;
};

} // namespace

std::unique_ptr<WindowBackend> CreateSdlWindowBackend()
{
    return std::make_unique<SdlWindowBackend>();
}

// Shared by the window backend and the monitor source. SDL counts the starts of a subsystem, so
// each success needs one SDL_QuitSubSystem from the same user, and video stops with the last one.
bool StartSdlVideo()
{
    // A hint of the default priority: the environment's SDL_VIDEODRIVER wins over it.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_DEFAULT);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// Null when the handle has no record, when its native window is unknown, or when the active
// backend is not this one, which the dynamic_cast finds out.
SDL_Window* GetSdlWindow(HWND window)
{
    WindowRecord* record = FindWindowRecord(window);
    auto* backend = dynamic_cast<SdlWindowBackend*>(&ActiveWindowBackend());
    if (record == nullptr || backend == nullptr) {
        return nullptr;
    }
    return backend->SdlWindowOf(record->nativeId);
}

// The reverse of GetSdlWindow: SDL's window id is the native id, so the record can be found by it
// directly.
HWND GetWindowOfSdlWindow(SDL_Window* sdlWindow)
{
    if (sdlWindow == nullptr) {
        return nullptr;
    }
    const std::uint64_t id = SDL_GetWindowID(sdlWindow);
    return FindWindowByNativeId(id);
}
