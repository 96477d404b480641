// The saver's command line: the Windows screensaver switches (/s, /c, /p N, /a, /t, -x ...) and, on top of
// them, the options of the XScreenSaver hack protocol (-root, -window-id ID, -fps, with one or two dashes).
#pragma once

#include "host/SaverMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kMaxFrameRateCap = 1000;

// What the hack's own options choose for one run over the configured settings; never saved. Unset
// members leave the configured setting.
struct RunSettings {
    // A scene folder name as given (the application looks it up among the installed scenes); empty: none.
    std::string scene;
    // How many fish swim (-fish N, 0 to 999; the application holds at most its fish table).
    std::optional<int> fishCount;
    // The bubble mode (-bubbles MODE: 0 or scattered, 1 or curtain, 2 or column).
    std::optional<int> bubbleMode;
};

struct SaverCommandLine {
    SaverMode mode = SaverMode::Configure;
    // The number after /a, /c or /p, or the id of -window-id (an X11 window id); 0 when none.
    std::uintptr_t parent = 0;
    // The window to draw full screen into: XSCREENSAVER_WINDOW with -root or without any switch; 0 when the
    // saver makes its own windows.
    std::uintptr_t rootWindow = 0;
    // The mode comes from the hack protocol (-root, -window-id or XSCREENSAVER_WINDOW) instead of a switch.
    bool hackProtocol = false;
    bool showFrameRate = false;
    // -max-fps N: the frame-rate cap of software devices, 0 for none (the plain 10 ms pace); -1 when not
    // given.
    int maxFramesPerSecond = -1;
    RunSettings run;
    // Protocol options the saver does not act on, and the saver's own options with a bad or missing value.
    std::vector<std::string> ignored;
};

// Parses a whole command line (the program path first, in double quotes when it holds spaces).
// xscreensaverWindow is the value of XSCREENSAVER_WINDOW, or null when it is not set.
//
// The first switch character ('/' or '-') outside a protocol option decides the mode by the letter after
// it (A ChangePassword, C Configure, P Preview, T WindowedTest, anything else FullScreen); for A, C and P the
// first run of digits after the letter is the parent. A protocol option, with one or two dashes, is never a
// switch: -root, -window-id ID (Preview into ID), -fps and the saver's own -max-fps N (N from 0 to
// kMaxFrameRateCap), -scene NAME, -fish N and -bubbles MODE are understood; -window, -no-fps, -mono,
// -install, -noinstall, -pair, -visual V, -display D and -geometry G are ignored. Every other dash token is a
// switch. Without any switch or protocol mode the result is Configure.
SaverCommandLine ParseSaverCommandLine(std::string_view text, const char* xscreensaverWindow);

// An X11 window id in hexadecimal ("0x1c00007") or decimal; 0 for anything else.
std::uintptr_t ParseWindowId(std::string_view text);
