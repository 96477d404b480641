// Test support for real windows under an X server: foreign parent windows made by "another program", and
// keyboard and mouse input synthesised into the server with XTest. Link aq_platform_x11_testing.
#pragma once

#include <cstdint>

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
