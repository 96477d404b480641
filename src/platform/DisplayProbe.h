// Whether there is a display to draw on, asked before any window, dialog or device is made: the saver draws
// through X11 only (a Wayland session needs XWayland).
#pragma once

#include <string>

enum class DisplayAnswer {
    Answers,     // an X server answers on $DISPLAY
    NotSet,      // DISPLAY is unset or empty
    WaylandOnly, // DISPLAY is unset, WAYLAND_DISPLAY set: a Wayland session without XWayland
    NoAnswer,    // DISPLAY names a server that does not answer
};

// Opens and closes a connection to $DISPLAY. Safe to call before anything else of the platform.
DisplayAnswer ProbeXDisplay();

// The one line (no newline) that says, in the user's language, why there is nothing to draw on; empty for
// DisplayAnswer::Answers.
std::string NoDisplayText(DisplayAnswer answer);
