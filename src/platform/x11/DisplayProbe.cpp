// The display probe on Xlib.
#include "platform/DisplayProbe.h"

#include "platform/Translation.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace {

// Decides whether an X display can be used and words the refusal when it cannot. ProbeXDisplay
// reads the environment first and opens a connection only when DISPLAY holds text, and
// NoDisplayText turns its answer into a translated message. An empty variable counts as unset
// throughout.
bool IsSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

} // namespace

DisplayAnswer ProbeXDisplay()
{
    if (!IsSet("DISPLAY")) {
        return IsSet("WAYLAND_DISPLAY") ? DisplayAnswer::WaylandOnly : DisplayAnswer::NotSet;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return DisplayAnswer::NoAnswer;
    }
    XCloseDisplay(display);
    return DisplayAnswer::Answers;
}

std::string NoDisplayText(DisplayAnswer answer)
{
    switch (answer) {
    case DisplayAnswer::Answers:
        break;
    case DisplayAnswer::NotSet:
        return Translate("cannot open the X display: DISPLAY is not set");
    case DisplayAnswer::WaylandOnly:
        return Translate("cannot open the X display: DISPLAY is not set, and this Wayland session offers no "
                         "XWayland");
    case DisplayAnswer::NoAnswer:
        // NoAnswer comes only after DISPLAY was found set, so getenv gives the tried name here
        // while the environment stays unchanged.
        return FormatText(Translate("cannot open the X display \"%s\""), {std::getenv("DISPLAY")});
    }
    return {};
}
