// A device's GL context on the SDL window of one of our windows: draws into the window's back buffer,
// presents with SDL's swap at the presentation interval, and is lost while the window is hidden or
// minimised. A full-screen device's window covers the adapter's display in the display's own mode: the
// back buffer keeps the size the device asked for, in a framebuffer of its own when that is not the
// display's size, and Present scales it onto the whole window with linear filtering.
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
    GLuint Framebuffer() override { return framebuffer_; }
    void TargetSize(UINT* width, UINT* height) override;
    // Windowed: the back buffer is the window's client area (a given size is replaced by it). Full screen:
    // the window covers the display without changing its mode, and the back buffer has the given size.
    HRESULT ResetTarget(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(UINT presentationInterval) override;
    // Read from the X server (XGetImage of the window).
    bool ReadShown(std::vector<DWORD>& pixels, UINT* width, UINT* height) override;
    bool Occluded() override;

private:
    SdlGlContext(SDL_Window* window, int display, SDL_GLContext context)
        : window_(window), display_(display), context_(context)
    {
    }
    HRESULT EnterFullScreen();
    void LeaveFullScreen();
    // The back buffer of a size other than the window's; false when GL cannot make it.
    bool CreateScaledTarget(const D3DPRESENT_PARAMETERS& parameters);
    void DeleteScaledTarget();

    SDL_Window* window_;
    int display_;
    SDL_GLContext context_;
    int swapInterval_ = -1;
    bool fullScreen_ = false;
    // The scaled back buffer, all 0 when the device draws into the window's own.
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
    UINT width_ = 0;
    UINT height_ = 0;
};
