// The saver's modes and the process-wide restart request that lets a running saver hand over to its
// settings dialog (and the dialog back to the saver) without ending the process.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

enum class SaverMode : std::int32_t {
    Configure = 0,      // the settings dialog, no saver windows
    Preview = 1,        // drawing inside a child of a foreign parent window
    FullScreen = 2,     // one top-most pop-up per attached monitor
    WindowedTest = 3,   // an 800 x 600 captioned test window
    ChangePassword = 4, // the system's password-change dialog
    Unset = 5,          // not known yet: taken from the command line
};

// Owned by the entry point (SaverEntry). Set only by the on-screen menu's options button (next mode
// Configure) and the settings dialog's run button (next mode FullScreen).
struct RestartRequest {
    bool restart = true;
    SaverMode nextMode = SaverMode::Unset;
    HINSTANCE instance = nullptr;
};

inline RestartRequest g_restart;
