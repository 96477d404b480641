// GL contexts on SDL windows.
#include "platform/sdlgfx/SdlGlContext.h"

#include <SDL.h>

#include <cstdio>

namespace {

// SDL's swap interval for a Direct3D presentation interval.
int SwapIntervalOf(UINT presentationInterval)
{
    switch (presentationInterval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE:
        return 0;
    case D3DPRESENT_INTERVAL_TWO:
        return 2;
    case D3DPRESENT_INTERVAL_THREE:
        return 3;
    case D3DPRESENT_INTERVAL_FOUR:
        return 4;
    default:
        return 1;
    }
}

} // namespace

std::unique_ptr<SdlGlContext> SdlGlContext::Create(SDL_Window* window, int display,
                                                   D3DPRESENT_PARAMETERS* parameters)
{
    if (window == nullptr) {
        return nullptr;
    }
    // The pixel format was fixed when the window was made; the context's version is chosen here, as other
    // GL users of the process may have asked SDL for something else since.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        std::fprintf(stderr, "gfx: no GL 3.3 context on the window: %s\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlGlContext> result(new SdlGlContext(window, display, context));
    if (!result->MakeCurrent()) {
        std::fprintf(stderr, "gfx: the window's GL context cannot be made current: %s\n", SDL_GetError());
        return nullptr;
    }
    if (FAILED(result->ResetTarget(parameters))) {
        return nullptr;
    }
    return result;
}

SdlGlContext::~SdlGlContext()
{
    LeaveFullScreen();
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

HRESULT SdlGlContext::EnterFullScreen(UINT width, UINT height, UINT refreshRate)
{
    SDL_DisplayMode desktop{};
    SDL_Rect bounds{};
    if (SDL_GetDesktopDisplayMode(display_, &desktop) != 0 || SDL_GetDisplayBounds(display_, &bounds) != 0) {
        std::fprintf(stderr, "gfx: display %d: %s\n", display_, SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    if (static_cast<UINT>(desktop.w) == width && static_cast<UINT>(desktop.h) == height) {
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        if (x == bounds.x && y == bounds.y && w == bounds.w && h == bounds.h) {
            // The saver's own full-screen windows already cover their display: nothing to change.
            return D3D_OK;
        }
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            std::fprintf(stderr, "gfx: no full screen: %s\n", SDL_GetError());
            return D3DERR_NOTAVAILABLE;
        }
        fullScreen_ = true;
        return D3D_OK;
    }
    SDL_DisplayMode wanted{};
    wanted.w = static_cast<int>(width);
    wanted.h = static_cast<int>(height);
    wanted.refresh_rate = static_cast<int>(refreshRate);
    SDL_DisplayMode closest{};
    if (SDL_GetClosestDisplayMode(display_, &wanted, &closest) == nullptr || closest.w != wanted.w ||
        closest.h != wanted.h) {
        return D3DERR_NOTAVAILABLE;
    }
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    if (SDL_SetWindowDisplayMode(window_, &closest) != 0 ||
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
        std::fprintf(stderr, "gfx: no %ux%u display mode: %s\n", width, height, SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    fullScreen_ = true;
    return D3D_OK;
}

void SdlGlContext::LeaveFullScreen()
{
    if (fullScreen_) {
        // Leaving SDL's full screen also puts the display's own mode back.
        SDL_SetWindowFullscreen(window_, 0);
        fullScreen_ = false;
    }
}

HRESULT SdlGlContext::ResetTarget(D3DPRESENT_PARAMETERS* parameters)
{
    if (parameters->Windowed) {
        LeaveFullScreen();
        UINT width = 0;
        UINT height = 0;
        TargetSize(&width, &height);
        parameters->BackBufferWidth = width;
        parameters->BackBufferHeight = height;
    } else {
        if (parameters->BackBufferWidth == 0 || parameters->BackBufferHeight == 0) {
            return D3DERR_INVALIDCALL;
        }
        LeaveFullScreen();
        const HRESULT hr = EnterFullScreen(parameters->BackBufferWidth, parameters->BackBufferHeight,
                                           parameters->FullScreen_RefreshRateInHz);
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (parameters->BackBufferCount == 0) {
        parameters->BackBufferCount = 1;
    }
    return D3D_OK;
}

HRESULT SdlGlContext::Present(UINT presentationInterval)
{
    const int interval = SwapIntervalOf(presentationInterval);
    if (interval != swapInterval_) {
        // Drivers without swap control keep their own pacing; Present still shows the frame.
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
