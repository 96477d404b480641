// XTest input and plain Xlib windows for the tests of real windows.
#include "platform/x11/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

Display* TestDisplay()
{
    static Display* display = XOpenDisplay(nullptr);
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
    const KeyCode code = XKeysymToKeycode(d, keysym);
    if (code == 0) {
        return false;
    }
    XTestFakeKeyEvent(d, code, True, CurrentTime);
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
    XTestFakeButtonEvent(d, button, press ? True : False, CurrentTime);
    XSync(d, False);
    return true;
}
