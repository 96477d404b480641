// XTest input and plain Xlib windows for the tests of real windows.
#include "platform/x11/XTestInput.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// Windows of other programs may vanish between two requests: such errors are not fatal to the test.
int IgnoreError(Display* /*display*/, XErrorEvent* /*event*/)
{
    // Xlib ignores the value. What counts is returning at all, since the default handler prints
    // the error and exits the process.
    return 0;
}

// A server that a whole test suite's programs connect to at once may turn a connection away while its queue
// of new clients is full: the tests' own connection tries again for a few seconds before it gives up.
Display* TestDisplay()
{
    // The lambda runs once, on the first call, and its result is kept for the rest of the process.
    // That holds for a null result too: later calls return null at once instead of waiting again.
    static Display* display = [] {
        Display* d = XOpenDisplay(nullptr);
        // Up to 50 further tries, 100 ms apart, make about 5 seconds of waiting. Without DISPLAY
        // there is no server to wait for, so the loop is skipped.
        for (int attempt = 0; d == nullptr && attempt < 50 && std::getenv("DISPLAY") != nullptr; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            d = XOpenDisplay(nullptr);
        }
        if (d != nullptr) {
            // The handler belongs to Xlib as a whole, not to one connection, so it also covers
            // other displays opened in this process.
            XSetErrorHandler(IgnoreError);
        }
        return d;
    }();
    return display;
}

} // namespace

std::uintptr_t CreateTestParentWindow(int x, int y, int width, int height)
{
    Display* d = TestDisplay();
    if (d == nullptr) {
        return 0;
    }
    const int screen = DefaultScreen(d);
    const Window w =
        XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(d, screen), WhitePixel(d, screen));
    XMapWindow(d, w);
    // Requests wait in a client-side buffer. The sync sends them and waits until the server has
    // handled them, so the id can be used from another connection once it is returned.
    XSync(d, False);
    return static_cast<std::uintptr_t>(w);
}

void ResizeTestParentWindow(std::uintptr_t window, int width, int height)
{
    if (Display* d = TestDisplay()) {
        XResizeWindow(d, static_cast<Window>(window), static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        XSync(d, False);
    }
}

void DestroyTestParentWindow(std::uintptr_t window)
{
    if (Display* d = TestDisplay()) {
        XDestroyWindow(d, static_cast<Window>(window));
        XSync(d, False);
    }
}

void FocusTestWindow(std::uintptr_t window)
{
    if (Display* d = TestDisplay()) {
        // The server refuses the focus to a window that is not viewable; IgnoreError swallows that
        // error, so the caller sees no sign of it.
        XSetInputFocus(d, static_cast<Window>(window), RevertToParent, CurrentTime);
        XSync(d, False);
    }
}

bool SynthesizeKeyPress(unsigned long keysym)
{
    Display* d = TestDisplay();
    if (d == nullptr) {
        return false;
    }
    // Gives 0 when no key of the current keyboard map carries the keysym. Only the key itself is
    // pressed later, so a keysym that needs Shift does not bring the Shift key with it.
    const KeyCode code = XKeysymToKeycode(d, keysym);
    if (code == 0) {
        return false;
    }
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    // The release follows at once: a key left down would repeat and affect later input.
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XSync(d, False);
    return true;
}

bool SynthesizePointerMove(int x, int y)
{
    Display* d = TestDisplay();
    if (d == nullptr) {
        return false;
    }
    // Screen -1 means the screen the pointer is on; x and y are absolute there, not an offset from
    // the present position.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    return true;
}

bool SynthesizeButton(unsigned button, bool press)
{
    Display* d = TestDisplay();
    if (d == nullptr) {
        return false;
    }
    // Press and release are separate calls, so a drag can be built as press,
    // SynthesizePointerMove, release.
    XTestFakeButtonEvent(d, button, press ? True : False, CurrentTime);
    XSync(d, False);
    return true;
}

namespace {

// Walks the tree depth first and adds a match before going into its children, which gives the
// parents-first order. The starting window itself is never tested.
void CollectMapped(Display* d, Window window, int width, int height, std::vector<std::uintptr_t>& found)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window is viewable only if all its ancestors are mapped, so the whole subtree of one
        // that is not can be skipped. A child that vanished after XQueryTree makes the call return
        // 0 and is skipped too.
        if (XGetWindowAttributes(d, children[i], &attributes) != 0 && attributes.map_state == IsViewable) {
            if (attributes.width == width && attributes.height == height) {
                found.push_back(static_cast<std::uintptr_t>(children[i]));
            }
            // The descent does not depend on the size: a match may lie inside a window of another
            // size.
            CollectMapped(d, children[i], width, height, found);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
}

} // namespace

std::vector<std::uintptr_t> FindMappedDescendants(std::uintptr_t window, int width, int height)
{
    std::vector<std::uintptr_t> found;
    if (Display* d = TestDisplay()) {
        XSync(d, False);
        CollectMapped(d, static_cast<Window>(window), width, height, found);
    }
    return found;
}

std::uint32_t ReadWindowPixel(std::uintptr_t window, int x, int y)
{
    Display* d = TestDisplay();
    if (d == nullptr) {
        return 0;
    }
    XSync(d, False);
    // Null when the window is not viewable or the point lies outside it. The resulting 0 is also
    // what a black pixel gives.
    XImage* image = XGetImage(d, static_cast<Window>(window), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0;
    }
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
}

std::vector<TestWindowInfo> ListTestWindows(std::uintptr_t parent)
{
    std::vector<TestWindowInfo> list;
    Display* d = TestDisplay();
    if (d == nullptr) {
        return list;
    }
    const Window of = parent != 0 ? static_cast<Window>(parent) : DefaultRootWindow(d);
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, of, &root, &up, &children, &count) == 0) {
        return list;
    }
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        // Unlike CollectMapped, this keeps unmapped children and records their state; only those
        // that have vanished are left out.
        if (XGetWindowAttributes(d, children[i], &a) != 0) {
            list.push_back(TestWindowInfo{static_cast<std::uintptr_t>(children[i]), a.x, a.y, a.width,
                                          a.height, a.map_state == IsViewable});
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return list;
}

std::vector<TestWindowInfo> ListProcessWindows(long pid)
{
    std::vector<TestWindowInfo> list;
    Display* d = TestDisplay();
    if (d == nullptr) {
        return list;
    }
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return list; // no client has set it yet
    }
    for (const TestWindowInfo& w : ListTestWindows(0)) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Reads one 32-bit unit from offset 0. A property of another type still gives Success, but
        // with no items, so type, format and count are checked before the value is read.
        if (XGetWindowProperty(d, static_cast<Window>(w.id), pidAtom, 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            // Xlib hands 32-bit properties back as longs.
            if (type == XA_CARDINAL && format == 32 && count == 1 &&
                static_cast<long>(*reinterpret_cast<unsigned long*>(data)) == pid) {
                list.push_back(w);
            }
            XFree(data);
        }
    }
    return list;
}

bool TestScreenSize(int* width, int* height)
{
    Display* d = TestDisplay();
    if (d == nullptr) {
        return false;
    }
    *width = DisplayWidth(d, DefaultScreen(d));
    *height = DisplayHeight(d, DefaultScreen(d));
    return true;
}

bool CaptureTestWindow(std::uintptr_t window, std::vector<std::uint32_t>& pixels, int* width, int* height)
{
    Display* d = TestDisplay();
    if (d == nullptr) {
        return false;
    }
    XWindowAttributes a{};
    // Checked first because XGetImage fails on a window that is not viewable. Every failure
    // returns before pixels, width and height are touched.
    if (XGetWindowAttributes(d, static_cast<Window>(window), &a) == 0 || a.map_state != IsViewable) {
        return false;
    }
    XImage* image = XGetImage(d, static_cast<Window>(window), 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    pixels.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height));
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // Rows follow each other without padding: in a window 100 wide, x = 5, y = 2 lands at
            // index 205. The mask drops the bits above the 24 colour bits.
            pixels[static_cast<std::size_t>(y * a.width + x)] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    *width = a.width;
    *height = a.height;
    return true;
}

bool PointerHidden()
{
    Display* d = TestDisplay();
    if (d == nullptr) {
        return false;
    }
    XFixesCursorImage* cursor = XFixesGetCursorImage(d);
    if (cursor == nullptr) {
        return false;
    }
    bool hidden = true;
    // Stops at the first pixel that is not fully transparent, so one visible pixel is enough to
    // return false.
    for (int i = 0; i < cursor->width * cursor->height && hidden; ++i) {
        // XFixes stores each ARGB pixel in an unsigned long, with alpha in bits 24 to 31 even
        // where a long has 64 bits.
        hidden = (cursor->pixels[i] & 0xFF000000ul) == 0;
    }
    XFree(cursor);
    return hidden;
}
