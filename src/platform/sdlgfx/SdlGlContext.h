// A device's GL context on the SDL window of one of our windows: draws into the window's back buffer,
// presents with SDL's swap at the presentation interval, covers the adapter's display (changing its mode
// when asked) for full-screen back buffers, and is lost while the window is hidden or minimised.
#pragma once

#include "platform/gl/GlContext.h"

#include <memory>

struct SDL_Window;
using SDL_GLContext = void*;

class SdlGlContext final : public GlContext {
public:
    // A context on window with its back buffer set up for parameters (see ResetTarget) on SDL display
    // `display` (the adapter); null on failure (the reason goes to stderr). The new context is current.
    static std::unique_ptr<SdlGlContext> Create(SDL_Window* window, int display,
                                                D3DPRESENT_PARAMETERS* parameters);
    // Leaves full screen (and the changed display mode) when this context entered it.
    ~SdlGlContext() override;

    bool MakeCurrent() override;
    GLuint Framebuffer() override { return 0; }
    void TargetSize(UINT* width, UINT* height) override;
    // Windowed: the back buffer is the window's client area (a given size is replaced by it, as a window
    // cannot show another size unstretched). Full screen: the window covers the display, in the display's
    // own mode when the size is the desktop's, else in the closest mode of that size; D3DERR_NOTAVAILABLE
    // when the display has no such mode.
    HRESULT ResetTarget(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(UINT presentationInterval) override;
    bool Occluded() override;

private:
    SdlGlContext(SDL_Window* window, int display, SDL_GLContext context)
        : window_(window), display_(display), context_(context)
    {
    }
    HRESULT EnterFullScreen(UINT width, UINT height, UINT refreshRate);
    void LeaveFullScreen();

    SDL_Window* window_;
    int display_;
    SDL_GLContext context_;
    int swapInterval_ = -1;
    bool fullScreen_ = false;
};
