// The plain-GL yardstick of the device benchmark.
#include "platform/egl/PlainGlBaseline.h"

#include "platform/egl/EglDisplay.h"
#include "platform/gl/Gl.h"

#include <vector>

namespace {

// Draws a fixed batch workload with direct GL calls, to be timed against the device. Create opens
// a context and has Initialise build the target, program, textures and vertex layout once. All of
// that stays bound, and DrawFrame depends on it, changing only blending, textures, uniforms and
// buffer contents per batch. The context is private to the object, so its state survives while
// other contexts are used in between. The attribute locations in this shader must match the ones
// Initialise enables.
const char* const kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_colour;
layout(location = 4) in vec2 a_tex0;
layout(location = 5) in vec2 a_tex1;
uniform mat4 u_matrix;
out vec4 v_colour;
out vec2 v_tex0;
out vec2 v_tex1;
void main() {
    gl_Position = u_matrix * vec4(a_position, 1.0);
    v_colour = a_colour;
    v_tex0 = a_tex0;
    v_tex1 = a_tex1;
}
)";

// mix weighs the two colours by the factor: at 0.875 the result is 7/8 of the lit first texture
// and 1/8 of the second. Alpha comes from the first texture and the vertex colour alone, and it
// drives the blending.
const char* const kFragmentShader = R"(#version 330 core
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform vec4 u_factor;
in vec4 v_colour;
in vec2 v_tex0;
in vec2 v_tex1;
out vec4 o_colour;
void main() {
    vec4 current = texture(u_texture0, v_tex0) * v_colour;
    o_colour = vec4(mix(texture(u_texture1, v_tex1).rgb, current.rgb, u_factor.rgb), current.a);
}
)";

// Takes over the context at construction and destroys it with the GL objects. Initialise must
// succeed before DrawFrame is called.
class Baseline final : public PlainGlBaseline {
public:
    Baseline(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
    ~Baseline() override
    {
        // Another context may be current by now, and deletions act on the current one. Names still
        // 0 after an early failure in Initialise are ignored.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        glDeleteTextures(3, textures_);
        glDeleteBuffers(2, buffers_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
        glDeleteRenderbuffers(2, renderbuffers_);
        glDeleteFramebuffers(1, &framebuffer_);
        // Released first, as EGL would otherwise delay destroying a current context.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
    }

    // Returns false when the context can't be made current or when GL recorded an error during the
    // setup.
    bool Initialise(UINT width, UINT height)
    {
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
            return false;
        }
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glGenRenderbuffers(2, renderbuffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  renderbuffers_[1]);
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        // A shader that fails to compile makes the link fail; glUseProgram then raises an error,
        // which the check at the end picks up.
        program_ = glCreateProgram();
        for (auto [type, source] :
             {std::pair{GL_VERTEX_SHADER, kVertexShader}, {GL_FRAGMENT_SHADER, kFragmentShader}}) {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
            // Only marks the shader for deletion; it lives on while it is attached to the program.
            glDeleteShader(shader);
        }
        glLinkProgram(program_);
        glUseProgram(program_);
        glUniform1i(glGetUniformLocation(program_, "u_texture0"), 0);
        glUniform1i(glGetUniformLocation(program_, "u_texture1"), 1);
        matrix_ = glGetUniformLocation(program_, "u_matrix");
        factor_ = glGetUniformLocation(program_, "u_factor");
        glGenTextures(3, textures_);
        // One opaque light blue for all texels: with BGRA in reversed packing, 0xFF8080FF reads as
        // alpha FF, red 80, green 80, blue FF.
        const std::vector<std::uint32_t> texels(64 * 64, 0xFF8080FF);
        for (GLuint texture : textures_) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                         texels.data());
            // Only level 0 is uploaded. The default minifying filter expects mipmaps, and without
            // them the texture would be incomplete and sample as black.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        glGenVertexArrays(1, &vao_);
        // Bound before the buffers because it records the index buffer binding and, at each
        // glVertexAttribPointer call, the vertex buffer bound at that moment.
        glBindVertexArray(vao_);
        glGenBuffers(2, buffers_);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        // Bytes per vertex: position at 0 (12), colour at 12 (4), first u/v pair at 16 (8), second
        // at 24 (8), which makes 32. DrawFrame uses the same size for its upload.
        const GLsizei stride = 32;
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
        glEnableVertexAttribArray(2);
        // GL_BGRA as the component count swaps red and blue, since an ARGB value lies in
        // little-endian memory as B, G, R, A. GL accepts it only with normalised data.
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(12));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Each batch draws the same vertices at the same depth. LEQUAL lets them all pass, where
        // LESS would reject the batches after the first.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL); // the device's default comparison
        return glGetError() == GL_NO_ERROR;
    }

    void DrawFrame(int batchCount, const void* vertices, UINT vertexCount, const std::uint16_t* indices,
                   UINT indexCount) override
    {
        // Other code may have made its own context current since the last frame.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
        // Colour is not cleared, so batches draw over what the previous frame left.
        glClear(GL_DEPTH_BUFFER_BIT);
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int i = 0; i < batchCount; ++i) {
            // Even batches blend, with texture 0 and factor 0.875; odd ones are opaque, with
            // texture 1 and factor 0.75. Each batch therefore changes all three states from the
            // one before.
            if (i % 2 == 0) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, textures_[i % 2]);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, textures_[2]);
            const float f = (i % 2 == 0) ? 0.875f : 0.75f;
            glUniform4f(factor_, f, f, f, f);
            glUniformMatrix4fv(matrix_, 1, GL_FALSE, identity);
            // Streamed like user-memory draws: fresh storage every batch.
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * 32, vertices,
                         GL_STREAM_DRAW);
            // Goes to the index buffer recorded in the vertex array, which is still bound from
            // Initialise. Each index takes 2 bytes.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * 2, indices,
                         GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, nullptr);
        }
        // Waits until the GPU is done, so a time taken around this call covers the drawing and not
        // just its submission.
        glFinish();
    }

private:
    EGLDisplay display_;
    EGLContext context_;
    GLuint framebuffer_ = 0;
    GLuint renderbuffers_[2] = {};
    GLuint program_ = 0;
    // GL silently ignores uniform writes to location -1.
    GLint matrix_ = -1;
    GLint factor_ = -1;
    GLuint textures_[3] = {};
    GLuint vao_ = 0;
    GLuint buffers_[2] = {};
};

} // namespace

std::unique_ptr<PlainGlBaseline> PlainGlBaseline::Create(UINT width, UINT height)
{
    EGLDisplay display = SurfacelessDisplay();
    EGLContext context = CreateCoreContext(display);
    if (context == EGL_NO_CONTEXT) {
        return nullptr;
    }
    auto baseline = std::make_unique<Baseline>(display, context);
    // On failure the unique_ptr destroys the half-built object, and the context with it.
    if (!baseline->Initialise(width, height)) {
        return nullptr;
    }
    return baseline;
}
