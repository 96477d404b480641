// The file chooser the playlist dialog and content installation share: the platform's open-file dialog with
// one filter "Plik (*.<extension>)", for files that exist.
#pragma once

#include "platform/WinTypes.h"

#include <string>

// Shows the open-file dialog titled `title` in `initialFolder` (empty: the current folder) for files
// "*.<extension>". True when the user picked one: `out` is its full path when `fullPath`, else its name
// and extension. False when cancelled (out is left alone).
bool ChooseFile(const char* title, const char* initialFolder, const char* extension, std::string& out,
                bool fullPath, HWND owner = nullptr);
