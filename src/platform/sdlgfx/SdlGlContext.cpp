// GL contexts on SDL windows.
#include "platform/sdlgfx/SdlGlContext.h"

#include "platform/sdl2/SdlWindows.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace {

// SDL's swap interval for a Direct3D presentation interval.
int SwapIntervalOf(UINT presentationInterval)
{
    // The default interval and D3DPRESENT_INTERVAL_ONE both end in the default case and give 1.
    // Results run from 0 to 4, so none can equal the -1 that swapInterval_ starts with.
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

// Xlib's default handler ends the process on a protocol error. With this one installed, asking
// about a vanished window merely fails. Xlib ignores the returned value.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*event*/)
{
    return 0;
}

// SDL makes a window's context from the window's visual without checking that the window still exists. A
// window made inside another program's window goes with it whenever that program closes it, and SDL then
// crashed. For such a window the server is held from the check until the context exists, so the window
// cannot vanish in between; null when it is gone.
SDL_GLContext CreateContextOnLiveWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it has to be set before
    // SDL_GetWindowWMInfo.
    SDL_VERSION(&info.version);
    // A window that SDL made itself, or one that is not on X11, takes the plain path without a
    // grab.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FOREIGN) == 0 ||
        SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return SDL_GL_CreateContext(window);
    }
    Display* display = info.info.x11.display;
    XGrabServer(display);
    XErrorHandler previous = XSetErrorHandler(IgnoreXError);
    XWindowAttributes attributes{};
    const bool alive = XGetWindowAttributes(display, info.info.x11.window, &attributes) != 0;
    // The round trip brings in outstanding errors while IgnoreXError is still installed; later
    // they would reach the previous handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    SDL_GLContext context = nullptr;
    if (alive) {
        // The grab belongs to this same display connection, so SDL's own requests get through
        // while other X clients wait.
        context = SDL_GL_CreateContext(window);
    } else {
        SDL_SetError("the window is gone");
    }
    // Both outcomes must pass here: a return between the grab and this line would leave the other
    // X clients frozen. The flush sends the release at once instead of leaving it in Xlib's
    // buffer.
    XUngrabServer(display);
    XFlush(display);
    return context;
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
    SDL_GLContext context = CreateContextOnLiveWindow(window);
    if (context == nullptr) {
        std::fprintf(stderr, "gfx: no GL 3.3 context on the window: %s\n", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlGlContext> result(new SdlGlContext(window, display, context));
    // The window holds a plain pointer, not ownership. The destructor takes it back, so the entry
    // does not outlive the object.
    SDL_SetWindowData(window, kSdlGlContextData, result.get());
    if (!result->MakeCurrent()) {
        std::fprintf(stderr, "gfx: the window's GL context cannot be made current: %s\n", SDL_GetError());
        return nullptr;
    }
    // ResetTarget makes GL calls and therefore comes after MakeCurrent. On either failure the
    // destructor of result undoes what was done so far: the window data, full screen and the
    // context.
    if (FAILED(result->ResetTarget(parameters))) {
        return nullptr;
    }
    return result;
}

SdlGlContext::~SdlGlContext()
{
    // The entry is cleared only while it still points here; a later context on the same window may
    // have put its own pointer there.
    if (SDL_GetWindowData(window_, kSdlGlContextData) == this) {
        SDL_SetWindowData(window_, kSdlGlContextData, nullptr);
    }
    // GL objects can only be deleted with their context current. If that fails they are left to go
    // with the context.
    if (framebuffer_ != 0 && MakeCurrent()) {
        DeleteScaledTarget();
    }
    LeaveFullScreen();
    // The context is released from the thread before it is deleted, but only if it is the current
    // one, so another device's context stays current.
    if (SDL_GL_GetCurrentContext() == context_) {
        SDL_GL_MakeCurrent(window_, nullptr);
    }
    SDL_GL_DeleteContext(context_);
}

bool SdlGlContext::MakeCurrent()
{
    // Both are compared, because a context can be current on a window other than its own. A match
    // saves the switch.
    if (SDL_GL_GetCurrentContext() == context_ && SDL_GL_GetCurrentWindow() == window_) {
        return true;
    }
    return SDL_GL_MakeCurrent(window_, context_) == 0;
}

void SdlGlContext::TargetSize(UINT* width, UINT* height)
{
    // With a scaled back buffer the answer is the size the device asked for, not the window's.
    // Otherwise it is the drawable size, raised to at least 1 by 1.
    if (framebuffer_ != 0) {
        *width = width_;
        *height = height_;
        return;
    }
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    *width = static_cast<UINT>(w > 0 ? w : 1);
    *height = static_cast<UINT>(h > 0 ? h : 1);
}

HRESULT SdlGlContext::EnterFullScreen()
{
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display_, &bounds) != 0) {
        std::fprintf(stderr, "gfx: display %d: %s\n", display_, SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    // fullScreen_ is left as it was: a window that already covered the display by itself is not
    // changed by LeaveFullScreen, while one made full screen by an earlier reset is still
    // restored.
    if (x == bounds.x && y == bounds.y && w == bounds.w && h == bounds.h) {
        // The saver's own full-screen windows already cover their display: nothing to change.
        return D3D_OK;
    }
    // SDL's desktop full screen uses the display the window is on, so the window is moved to the
    // adapter's display first.
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::fprintf(stderr, "gfx: no full screen: %s\n", SDL_GetError());
        return D3DERR_NOTAVAILABLE;
    }
    fullScreen_ = true;
    return D3D_OK;
}

bool SdlGlContext::CreateScaledTarget(const D3DPRESENT_PARAMETERS& parameters)
{
    const auto w = static_cast<GLsizei>(parameters.BackBufferWidth);
    const auto h = static_cast<GLsizei>(parameters.BackBufferHeight);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER,
                          parameters.BackBufferFormat == D3DFMT_R5G6B5 ? GL_RGB565 : GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    // Without an automatic depth buffer depth_ stays 0, which DeleteScaledTarget can pass on as it
    // is.
    if (parameters.EnableAutoDepthStencil) {
        // The window's own depth buffer has a stencil; so has this one, whatever depth format was asked.
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "gfx: scaled back buffer incomplete (0x%x)\n", status);
        DeleteScaledTarget();
        return false;
    }
    // The size is stored only once the framebuffer is complete. On success the framebuffer stays
    // bound, ready for drawing.
    width_ = parameters.BackBufferWidth;
    height_ = parameters.BackBufferHeight;
    return true;
}

void SdlGlContext::DeleteScaledTarget()
{
    // Needs the context current. GL ignores the name 0 when deleting, so a target without a depth
    // buffer, or one only partly made, goes the same way.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = colour_ = depth_ = 0;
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
    // The old target must go first: while framebuffer_ is set, TargetSize would report the old
    // scaled size instead of the window's.
    if (framebuffer_ != 0) {
        DeleteScaledTarget();
    }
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
        const HRESULT hr = EnterFullScreen();
        if (FAILED(hr)) {
            return hr;
        }
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // On a 1920x1080 display, a request for 640x480 gets a framebuffer of its own, while one
        // for 1920x1080 draws straight into the window and framebuffer_ stays 0.
        if ((static_cast<UINT>(w) != parameters->BackBufferWidth ||
             static_cast<UINT>(h) != parameters->BackBufferHeight) &&
            !CreateScaledTarget(*parameters)) {
            return D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    // A count of 0 means one back buffer; the caller sees the corrected value in its parameters.
    if (parameters->BackBufferCount == 0) {
        parameters->BackBufferCount = 1;
    }
    return D3D_OK;
}

HRESULT SdlGlContext::Present(UINT presentationInterval)
{
    const int interval = SwapIntervalOf(presentationInterval);
    // The starting value of -1 makes the first Present set the interval; after that SDL is called
    // only on a change.
    if (interval != swapInterval_) {
        // Drivers without swap control keep their own pacing; Present still shows the frame.
        SDL_GL_SetSwapInterval(interval);
        swapInterval_ = interval;
    }
    if (framebuffer_ != 0) {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        // The device disables the scissor test after each use, so the whole window is written.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Only colour is copied, as GL allows linear filtering for nothing else in a blit. A
        // 640x480 buffer is stretched over the whole drawable, without keeping its proportions.
        glBlitFramebuffer(0, 0, static_cast<GLint>(width_), static_cast<GLint>(height_), 0, 0, w, h,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        SDL_GL_SwapWindow(window_);
        // Puts the scaled buffer back as the target, so that the next frame is not drawn into the
        // window directly.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        return D3D_OK;
    }
    SDL_GL_SwapWindow(window_);
    return D3D_OK;
}

bool SdlGlContext::ReadShown(std::vector<DWORD>& pixels, UINT* width, UINT* height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) {
        return false;
    }
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    const auto w = static_cast<UINT>(attributes.width);
    const auto h = static_cast<UINT>(attributes.height);
    pixels.resize(static_cast<std::size_t>(w) * h);
    for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            // A 24-bit TrueColor visual: red, green and blue in the masks' places.
            const auto channel = [p](unsigned long mask) {
                // A mask of 0 has no lowest bit, and the loop below would not end.
                if (mask == 0) {
                    return 0ul;
                }
                unsigned long value = p & mask;
                while ((mask & 1ul) == 0) {
                    mask >>= 1;
                    value >>= 1;
                }
                // Scales the channel to 0..255. With mask 0xF800 and masked value 0x8000, the
                // shifts leave 31 and 16, and 16 * 255 / 31 gives 131.
                return value * 255ul / mask;
            };
            // Rows run from the top without padding, and alpha is set to opaque whatever the
            // window holds.
            pixels[static_cast<std::size_t>(y) * w + x] =
                0xFF000000u | static_cast<DWORD>(channel(image->red_mask) << 16) |
                static_cast<DWORD>(channel(image->green_mask) << 8) |
                static_cast<DWORD>(channel(image->blue_mask));
        }
    }
    XDestroyImage(image);
    *width = w;
    *height = h;
    return true;
}

bool SdlGlContext::Occluded()
{
    // Only hidden and minimised count; a window merely covered by others is not reported as
    // occluded.
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}
