// Platform-internal access to the SDL windows behind window handles, for the graphics device: it makes its
// OpenGL context on the SDL window of the HWND it is given. Include only from src/platform/.
//
// Every native window of the SDL backend is created with SDL_WINDOW_OPENGL (foreign children with the
// foreign-window OpenGL hint), after these attributes were set: red, green, blue and alpha 8 bits, depth 24,
// stencil 8, double buffering, OpenGL 3.3 core profile. A device may set other context attributes (version,
// flags) before SDL_GL_CreateContext; the pixel format attributes are fixed when the window is made.
#pragma once

#include "platform/WinTypes.h"

struct SDL_Window;

// SDL_InitSubSystem(SDL_INIT_VIDEO) on SDL's X11 driver, or on the driver SDL_VIDEODRIVER names. Without a
// display SDL would otherwise fall back to its offscreen driver: windows nobody sees, and a saver drawing
// unseen for ever instead of saying that it has no display. True when the subsystem started; each success is
// balanced by an SDL_QuitSubSystem(SDL_INIT_VIDEO).
bool StartSdlVideo();

// The SDL window of one of our windows; null for an unknown handle, a window of another backend (the fake),
// or a window whose native part is gone. The window system owns it: never destroy it.
SDL_Window* GetSdlWindow(HWND window);

// The handle of the window whose SDL window this is; null when none.
HWND GetWindowOfSdlWindow(SDL_Window* sdlWindow);

// The SDL window data (SDL_SetWindowData) that a GL context sets on the window it draws into, for as long
// as it exists. The 2-D painter then neither paints nor presents that window: SDL's window surface must not
// be combined with OpenGL on one window, and the painter's image and the surface would hold two more copies
// of the window's pixels (8 MB each at 1920 x 1080) that the device's next frame covers anyway.
inline constexpr const char* kSdlGlContextData = "aquarium.glcontext";
