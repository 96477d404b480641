// What a device draws into: an OpenGL 3.3 core context with a target framebuffer (a window's or an
// offscreen one). The device owns its context; each backend (EGL offscreen, SDL window) provides one.
#pragma once

#include "platform/D3D9Types.h"
#include "platform/gl/Gl.h"

#include <vector>

class GlContext {
public:
    virtual ~GlContext() = default;

    // Makes the context current on this thread; cheap when it already is. False when it cannot be.
    virtual bool MakeCurrent() = 0;
    // The framebuffer the device renders into (0 for a window's own back buffer).
    virtual GLuint Framebuffer() = 0;
    // The size of the render target in pixels.
    virtual void TargetSize(UINT* width, UINT* height) = 0;
    // Resizes or re-creates the target for new presentation parameters (Reset); completes a window-sized
    // back buffer's width and height. The context is current.
    virtual HRESULT ResetTarget(D3DPRESENT_PARAMETERS* parameters) = 0;
    // Shows the finished frame with the given swap interval (D3DPRESENT_INTERVAL_*). The context is current.
    virtual HRESULT Present(UINT presentationInterval) = 0;
    // What the target's window shows, as the window system has it: its pixels (0xAARRGGBB, top row first)
    // and size. False for a context without a window, or when the window system cannot say.
    virtual bool ReadShown(std::vector<DWORD>& /*pixels*/, UINT* /*width*/, UINT* /*height*/)
    {
        return false;
    }
    // True while the target cannot be shown (a hidden or minimised window): the device is lost meanwhile.
    virtual bool Occluded() = 0;
};
