// Test support for real windows under an X server: foreign parent windows made by "another program", and
// keyboard and mouse input synthesised into the server with XTest. Link aq_platform_x11_testing.
#pragma once

#include <cstdint>
#include <vector>

// A mapped top-level X window of its own connection at (x, y, width, height); 0 without an X server.
std::uintptr_t CreateTestParentWindow(int x, int y, int width, int height);
void ResizeTestParentWindow(std::uintptr_t window, int width, int height);
void DestroyTestParentWindow(std::uintptr_t window);
// Gives the window the input focus.
void FocusTestWindow(std::uintptr_t window);

// Presses and releases the key with this X keysym (e.g. 0xff1b Escape, 'a').
bool SynthesizeKeyPress(unsigned long keysym);
// Moves the pointer to the virtual-screen position.
bool SynthesizePointerMove(int x, int y);
// Presses (or releases) pointer button 1 (left), 2 (middle) or 3 (right).
bool SynthesizeButton(unsigned button, bool press);

// The mapped windows below `window` (its children, their children, ...) that are width x height, parents
// before their children.
std::vector<std::uintptr_t> FindMappedDescendants(std::uintptr_t window, int width, int height);
// The 0x00RRGGBB colour of one pixel of a mapped window; 0 when it cannot be read.
std::uint32_t ReadWindowPixel(std::uintptr_t window, int x, int y);

// What the tests of whole programs look at: windows, their pixels and the pointer image.
struct TestWindowInfo {
    std::uintptr_t id = 0;
    int x = 0; // relative to the parent
    int y = 0;
    int width = 0;
    int height = 0;
    bool mapped = false;
};
// The children of `parent` (0: the root window), bottom to top; empty without an X server.
std::vector<TestWindowInfo> ListTestWindows(std::uintptr_t parent);
// The top-level windows (children of the root) that process `pid` made, by their _NET_WM_PID, bottom to
// top; empty without an X server.
std::vector<TestWindowInfo> ListProcessWindows(long pid);
// The size of the default screen; false without an X server.
bool TestScreenSize(int* width, int* height);
// The window's pixels as 0x00RRGGBB, top row first (what the screen shows there: children included).
bool CaptureTestWindow(std::uintptr_t window, std::vector<std::uint32_t>& pixels, int* width, int* height);
// True while the pointer's image is fully transparent (a hidden cursor).
bool PointerHidden();
