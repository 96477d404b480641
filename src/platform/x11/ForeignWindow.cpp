// Foreign parent windows over one Xlib connection of our own. Xlib errors for windows that vanished are
// caught by a handler that only notes them, so a parent closed under us never ends the process.
#include "platform/x11/ForeignWindow.h"

#include <X11/Xlib.h>

#include <mutex>

namespace {

// Measures X11 windows and creates, resizes and destroys child windows inside them, over one
// display connection opened on first use. Each of the four entry points holds g_mutex for its
// whole run, gets the connection from Connection, sends its requests and ends with XSync. Xlib
// buffers requests and learns of errors only when it reads from the server, so the sync is what
// brings an error into g_lastError before a function decides on its result.
std::mutex g_mutex;
Display* g_display = nullptr;
// Remembers a failed open, so that later calls return null at once instead of trying to connect
// again.
bool g_failed = false;
int g_lastError = 0;

int NoteError(Display* /*display*/, XErrorEvent* event)
{
    g_lastError = event->error_code;
    return 0;
}

Display* Connection()
{
    if (g_display == nullptr && !g_failed) {
        XInitThreads();
        g_display = XOpenDisplay(nullptr);
        g_failed = g_display == nullptr;
        if (g_display != nullptr) {
            XSetErrorHandler(NoteError);
        }
    }
    return g_display;
}

} // namespace

bool GetForeignWindowSize(std::uintptr_t window, int* width, int* height)
{
    std::lock_guard lock(g_mutex);
    Display* d = Connection();
    if (d == nullptr || window == 0) {
        return false;
    }
    // An error left by an earlier call, such as a destroy of a window already gone, would
    // otherwise count as a failure of this one.
    g_lastError = 0;
    XWindowAttributes attributes{};
    const Status ok = XGetWindowAttributes(d, static_cast<Window>(window), &attributes);
    XSync(d, False);
    if (ok == 0 || g_lastError != 0) {
        return false;
    }
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

std::uintptr_t CreateForeignChild(std::uintptr_t parent, int width, int height)
{
    std::lock_guard lock(g_mutex);
    Display* d = Connection();
    if (d == nullptr) {
        return 0;
    }
    g_lastError = 0;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
    attributes.event_mask = ExposureMask | StructureNotifyMask;
    // X refuses a window with a zero side, so a width or height of 0 or less becomes 1 pixel.
    const Window child =
        XCreateWindow(d, static_cast<Window>(parent), 0, 0, static_cast<unsigned>(width > 0 ? width : 1),
                      static_cast<unsigned>(height > 0 ? height : 1), 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XMapWindow(d, child);
    XSync(d, False);
    // XCreateWindow picks the id on the client side and returns it even when the server refuses
    // the request, so only the noted error tells whether the child exists.
    if (g_lastError != 0) {
        return 0;
    }
    return static_cast<std::uintptr_t>(child);
}

void ResizeForeignChild(std::uintptr_t child, int width, int height)
{
    std::lock_guard lock(g_mutex);
    Display* d = Connection();
    if (d == nullptr || width <= 0 || height <= 0) {
        return;
    }
    XResizeWindow(d, static_cast<Window>(child), static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(d, False);
}

void DestroyForeignChild(std::uintptr_t child)
{
    std::lock_guard lock(g_mutex);
    Display* d = Connection();
    if (d == nullptr) {
        return;
    }
    XDestroyWindow(d, static_cast<Window>(child));
    XSync(d, False);
}
