// Xlib helpers for windows that are not ours: the client size of a foreign X11 window, and a child window
// filling it, made on its own display connection. Internal to the platform layer.
#pragma once

#include <cstdint>

// The size of X11 window `window`; false when it does not exist or there is no X display.
bool GetForeignWindowSize(std::uintptr_t window, int* width, int* height);

// Creates and maps a child of `parent` at (0, 0, width, height) with the parent's visual; 0 on failure.
std::uintptr_t CreateForeignChild(std::uintptr_t parent, int width, int height);
void ResizeForeignChild(std::uintptr_t child, int width, int height);
void DestroyForeignChild(std::uintptr_t child);
