// GL contexts on SDL windows.
#include "platform/sdlgfx/SdlGlContext.h"

#include <SDL.h>

#include <cstdio>

std::unique_ptr<SdlGlContext> SdlGlContext::Create(SDL_Window* window, D3DPRESENT_PARAMETERS* parameters)
{
    if (window == nullptr) {
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        std::fprintf(stderr, "gfx: no GL context on the window: %s\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlGlContext> result(new SdlGlContext(window, context));
    if (!result->MakeCurrent() || FAILED(result->ResetTarget(parameters))) {
        return nullptr;
    }
    return result;
}

SdlGlContext::~SdlGlContext()
{
    if (SDL_GL_GetCurrentContext() == context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
    }
    SDL_GL_DeleteContext(context_);
}

bool SdlGlContext::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() == context_ && SDL_GL_GetCurrentWindow() == window_) {
        return true;
    }
    return SDL_GL_MakeCurrent(window_, context_) == 0;
}

void SdlGlContext::TargetSize(UINT* width, UINT* height)
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    *width = static_cast<UINT>(w > 0 ? w : 1);
    *height = static_cast<UINT>(h > 0 ? h : 1);
}

HRESULT SdlGlContext::ResetTarget(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters->Windowed) {
        const int display = SDL_GetWindowDisplayIndex(window_);
        SDL_DisplayMode desktop{};
        if (display >= 0 && SDL_GetDesktopDisplayMode(display, &desktop) == 0 &&
            (static_cast<UINT>(desktop.w) != parameters->BackBufferWidth ||
             static_cast<UINT>(desktop.h) != parameters->BackBufferHeight)) {
            SDL_DisplayMode wanted{};
            wanted.w = static_cast<int>(parameters->BackBufferWidth);
            wanted.h = static_cast<int>(parameters->BackBufferHeight);
            wanted.refresh_rate = static_cast<int>(parameters->FullScreen_RefreshRateInHz);
            SDL_DisplayMode closest{};
            if (SDL_GetClosestDisplayMode(display, &wanted, &closest) == nullptr ||
                SDL_SetWindowDisplayMode(window_, &closest) != 0 ||
                SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
                return D3DERR_NOTAVAILABLE;
            }
        }
    }
    UINT width = 0;
    UINT height = 0;
    TargetSize(&width, &height);
    // The back buffer is the window's: Direct3D would stretch another size onto it.
    parameters->BackBufferWidth = width;
    parameters->BackBufferHeight = height;
    if (parameters->BackBufferCount == 0) {
        parameters->BackBufferCount = 1;
    }
    return D3D_OK;
}

HRESULT SdlGlContext::Present(UINT presentationInterval)
{
    const int interval = presentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1;
    if (interval != swapInterval_) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval_ = interval;
    }
    SDL_GL_SwapWindow(window_);
    return D3D_OK;
}

bool SdlGlContext::Occluded()
{
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}
