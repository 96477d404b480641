// Test support for real windows on Windows: parent windows made as "another program" would (the preview
// parent of the screen-saver settings), and input posted to the system window behind one of ours. Link
// aq_platform_win32_testing.
#pragma once

#include <cstdint>

// A visible top-level system window of its own class at (x, y) with a client area of width x height; 0 on
// failure. Its messages are served by the pumping of the window system, like every window of the thread.
std::uintptr_t CreateTestParentWindow(int x, int y, int width, int height);
void ResizeTestParentWindow(std::uintptr_t window, int width, int height);
void DestroyTestParentWindow(std::uintptr_t window);

// Posts a key press and release of the virtual key to the system window (key data as the system packs it).
bool PostTestKey(std::uintptr_t systemWindow, unsigned virtualKey);
// Posts a pointer move to the client position, then, when button is 1 (left) or 2 (right), its press and
// release there.
bool PostTestPointer(std::uintptr_t systemWindow, int x, int y, unsigned button);
