// A device's GL context on the SDL window of one of our windows: draws into the window's back buffer,
// presents with SDL's swap, switches the display mode for full-screen back buffers, and is lost while the
// window is hidden or minimised.
#pragma once

#include "platform/gl/GlContext.h"

#include <memory>

struct SDL_Window;
using SDL_GLContext = void*;

class SdlGlContext final : public GlContext {
public:
    // A context on window's SDL window with its back buffer set up for parameters (window-sized when the
    // size is 0, the display mode changed for a full-screen size that differs from it); null on failure.
    // The new context is current.
    static std::unique_ptr<SdlGlContext> Create(SDL_Window* window, D3DPRESENT_PARAMETERS* parameters);
    ~SdlGlContext() override;

    bool MakeCurrent() override;
    GLuint Framebuffer() override { return 0; }
    void TargetSize(UINT* width, UINT* height) override;
    HRESULT ResetTarget(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(UINT presentationInterval) override;
    bool Occluded() override;

private:
    SdlGlContext(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}

    SDL_Window* window_;
    SDL_GLContext context_;
    int swapInterval_ = -1;
};
