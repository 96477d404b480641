// Offscreen contexts and their framebuffers.
#include "platform/egl/EglHeadlessContext.h"

#include "platform/egl/EglDisplay.h"

#include <cstdio>

// Gives a GL device an offscreen place to render: a context without a surface, plus a framebuffer
// object that stands in for the back buffer. Create makes the context current and then builds the
// targets, since GL calls need a current context. ResetTarget replaces the targets in the same
// context when the size or format changes. The destructor deletes them before the context goes.
// The stored width and height serve TargetSize and fill in zero sizes on a reset.
std::unique_ptr<EglHeadlessContext> EglHeadlessContext::Create(const D3DPRESENT_PARAMETERS& parameters)
{
    if (parameters.BackBufferWidth == 0 || parameters.BackBufferHeight == 0 ||
        parameters.BackBufferWidth > 16384 || parameters.BackBufferHeight > 16384) {
        return nullptr;
    }
    EGLDisplay display = SurfacelessDisplay();
    EGLContext context = CreateCoreContext(display);
    if (context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    // The object owns the context from here on, so the failure return below destroys it through
    // the destructor.
    std::unique_ptr<EglHeadlessContext> result(new EglHeadlessContext(display, context));
    if (!result->MakeCurrent() || !result->CreateTargets(parameters)) {
        return nullptr;
    }
    return result;
}

EglHeadlessContext::~EglHeadlessContext()
{
    // GL names belong to the context and can be deleted only while it is current. If it can't be
    // made current, they go with the context.
    if (MakeCurrent()) {
        DeleteTargets();
    }
    // EGL puts off destroying a context that is still current, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
}

bool EglHeadlessContext::MakeCurrent()
{
    if (eglGetCurrentContext() == context_) {
        return true;
    }
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
}

void EglHeadlessContext::TargetSize(UINT* width, UINT* height)
{
    *width = width_;
    *height = height_;
}

bool EglHeadlessContext::CreateTargets(const D3DPRESENT_PARAMETERS& parameters)
{
    width_ = parameters.BackBufferWidth;
    height_ = parameters.BackBufferHeight;
    const auto w = static_cast<GLsizei>(width_);
    const auto h = static_cast<GLsizei>(height_);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    const bool sixteenBit = parameters.BackBufferFormat == D3DFMT_R5G6B5;
    // Only R5G6B5 gets 16-bit storage; other formats, such as X8R8G8B8, are stored as RGBA8.
    glRenderbufferStorage(GL_RENDERBUFFER, sixteenBit ? GL_RGB565 : GL_RGBA8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    if (parameters.EnableAutoDepthStencil) {
        // Depth with stencil is the fallback for formats not named below. The three named formats
        // have no stencil bits, so they go to the depth attachment alone.
        GLenum format = GL_DEPTH24_STENCIL8;
        GLenum attachment = GL_DEPTH_STENCIL_ATTACHMENT;
        if (parameters.AutoDepthStencilFormat == D3DFMT_D16) {
            format = GL_DEPTH_COMPONENT16;
            attachment = GL_DEPTH_ATTACHMENT;
        } else if (parameters.AutoDepthStencilFormat == D3DFMT_D24X8) {
            format = GL_DEPTH_COMPONENT24;
            attachment = GL_DEPTH_ATTACHMENT;
        } else if (parameters.AutoDepthStencilFormat == D3DFMT_D32) {
            format = GL_DEPTH_COMPONENT32;
            attachment = GL_DEPTH_ATTACHMENT;
        }
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, format, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth_);
    }
    // On failure the names stay in the fields, where the destructor or the next ResetTarget
    // deletes them.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "gfx: offscreen framebuffer incomplete (0x%x)\n", status);
        return false;
    }
    // The viewport doesn't follow the framebuffer's size, and new renderbuffers hold undefined
    // pixels until they are cleared.
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | (parameters.EnableAutoDepthStencil ? GL_DEPTH_BUFFER_BIT : 0));
    return true;
}

void EglHeadlessContext::DeleteTargets()
{
    // GL ignores the name 0 when deleting, so this also works without a depth buffer or after an
    // earlier call.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &colour_);
    glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = colour_ = depth_ = 0;
}

// The context must already be current. A zero dimension keeps the present one and is written back
// to the caller: at 800x600, a request for 0x720 becomes 800x720.
HRESULT EglHeadlessContext::ResetTarget(D3DPRESENT_PARAMETERS* parameters)
{
    if (parameters->BackBufferWidth == 0) {
        parameters->BackBufferWidth = width_;
    }
    if (parameters->BackBufferHeight == 0) {
        parameters->BackBufferHeight = height_;
    }
    // Checked before anything is deleted, so a refused size leaves the old targets usable.
    if (parameters->BackBufferWidth > 16384 || parameters->BackBufferHeight > 16384) {
        return D3DERR_INVALIDCALL;
    }
    DeleteTargets();
    return CreateTargets(*parameters) ? D3D_OK : D3DERR_OUTOFVIDEOMEMORY;
}

// There is no surface to swap. The flush submits the queued commands without waiting for them, and
// the picture stays in the framebuffer for reading back.
HRESULT EglHeadlessContext::Present(UINT)
{
    glFlush();
    return D3D_OK;
}
