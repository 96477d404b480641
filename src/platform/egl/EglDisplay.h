// The process's EGL display on Mesa's surfaceless platform (no window system needed), with GL bound as the
// client API. Opened on first use and kept for the life of the process.
#pragma once

#include <EGL/egl.h>

// The display, or EGL_NO_DISPLAY when EGL or the surfaceless platform is missing (the reason goes to stderr).
EGLDisplay SurfacelessDisplay();

// A GL 3.3 core context on the surfaceless display, or EGL_NO_CONTEXT.
EGLContext CreateCoreContext(EGLDisplay display);
