// A surfaceless EGL context that renders into its own framebuffer object: colour and depth-stencil
// renderbuffers of the back buffer's size. Present only finishes the frame.
#pragma once

#include "platform/gl/GlContext.h"

#include <EGL/egl.h>

#include <memory>

class EglHeadlessContext final : public GlContext {
public:
    // A context with targets for parameters (width and height must not be 0); null on failure. The new
    // context is current.
    static std::unique_ptr<EglHeadlessContext> Create(const D3DPRESENT_PARAMETERS& parameters);
    ~EglHeadlessContext() override;

    bool MakeCurrent() override;
    GLuint Framebuffer() override { return framebuffer_; }
    void TargetSize(UINT* width, UINT* height) override;
    HRESULT ResetTarget(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(UINT presentationInterval) override;
    bool Occluded() override { return false; }

private:
    EglHeadlessContext(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    bool CreateTargets(const D3DPRESENT_PARAMETERS& parameters);
    void DeleteTargets();

    EGLDisplay display_;
    EGLContext context_;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
    UINT width_ = 0;
    UINT height_ = 0;
};
