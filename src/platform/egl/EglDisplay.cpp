// Opening the surfaceless display and creating core contexts.
#include "platform/egl/EglDisplay.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>
#include <mutex>

// Opens Mesa's surfaceless EGL display once and creates GL 3.3 core contexts on it. The first call
// does the opening under call_once, so threads that arrive together wait for one result. A failure
// is remembered too: the handle stays EGL_NO_DISPLAY and is not tried again. Context creation
// accepts that value and answers EGL_NO_CONTEXT, so callers can chain the two calls and test only
// the context.
EGLDisplay SurfacelessDisplay()
{
    static std::once_flag once;
    static EGLDisplay display = EGL_NO_DISPLAY;
    std::call_once(once, [] {
        // Asking with EGL_NO_DISPLAY gives the client extensions, which can be read before a
        // display exists; an EGL without that feature returns null.
        const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        if (extensions == nullptr || std::strstr(extensions, "EGL_MESA_platform_surfaceless") == nullptr) {
            std::fprintf(stderr, "gfx: EGL has no surfaceless platform\n");
            return;
        }
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr) {
            std::fprintf(stderr, "gfx: eglGetPlatformDisplayEXT is missing\n");
            return;
        }
        EGLDisplay candidate =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0;
        EGLint minor = 0;
        if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor)) {
            std::fprintf(stderr, "gfx: cannot initialise the EGL display (0x%x)\n", eglGetError());
            return;
        }
        if (!eglBindAPI(EGL_OPENGL_API)) {
            std::fprintf(stderr, "gfx: EGL cannot bind OpenGL\n");
            return;
        }
        // Stored only after every step succeeded, so callers don't get a display that is not
        // initialised.
        display = candidate;
    });
    return display;
}

EGLContext CreateCoreContext(EGLDisplay display)
{
    if (display == EGL_NO_DISPLAY) {
        return EGL_NO_CONTEXT;
    }
    // The bound API is per-thread state that starts as OpenGL ES, and the bind above ran only on
    // the thread that opened the display.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "gfx: cannot create a GL 3.3 core context (0x%x)\n", eglGetError());
    }
    return context;
}
