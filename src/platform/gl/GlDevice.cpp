// The GL device: state calls, resources, scenes, lost-device handling and the draw path.
#include "platform/gl/GlDevice.h"

#include "platform/gl/GlDirect3D.h"
#include "platform/gl/GlStateBlock.h"
#include "platform/gl/GlSurface.h"
#include "platform/gl/GlTexture.h"
#include "platform/gl/GlVertexBuffer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The soak benchmark's forced device reset (bench/app/soak.sh): with AQ_SOAK_DEVICE_LOSS_SECONDS=N in the
// environment every device is made lost N seconds after it was made or last reset, as a real context loss
// would be reported, so that a long real run goes through the whole lost-device path again and again.
// Nothing but that benchmark sets it.
std::optional<std::chrono::steady_clock::duration> SoakLossPeriod()
{
    // The environment is read once, on the first call, because the initialiser of a function-local
    // static runs a single time; changing the variable while the program runs has no effect.
    static const std::optional<std::chrono::steady_clock::duration> period =
        []() -> std::optional<std::chrono::steady_clock::duration> {
        const char* text = std::getenv("AQ_SOAK_DEVICE_LOSS_SECONDS");
        if (text == nullptr) {
            return std::nullopt;
        }
        char* end = nullptr;
        const long seconds = std::strtol(text, &end, 10);
        // The text must be a whole number from 1 to 86400 seconds, a full day at most. "60" gives
        // 60 s; "60s" is refused because parsing stops at the s, and a number too large for strtol
        // comes back as the largest long and fails the upper bound. A refused text switches the
        // forced loss off, as an unset variable does.
        if (end == text || *end != '\0' || seconds <= 0 || seconds > 86400) {
            return std::nullopt;
        }
        return std::chrono::seconds(seconds);
    }();
    return period;
}

// One count for the whole process, shared by all devices: GlDevice::Present adds to it and
// PresentedFrameCount reads it. Relaxed order is enough because no other data is published through
// the counter.
std::atomic<unsigned long long> g_presentedFrames{0};

// Ordinary row-by-column product in Direct3D's row-vector convention: a vertex multiplied by
// Multiply(a, b) goes through a first and b second. UploadUniforms therefore has to chain world,
// view and projection in that order.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

// Splits a 0xAARRGGBB colour into red, green, blue, alpha, the order GL's colour calls take.
// 0x80FF0000 becomes 1.0, 0.0, 0.0 and 128/255, about 0.502. Dividing by 255 rather than 256 makes
// a full byte exactly 1.0.
void ColourToFloats(D3DCOLOR c, float out[4])
{
    out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
}

// Serves both the depth and the stencil test. D3DCMP_ALWAYS and values outside the enumeration
// share the default, so an unknown function lets everything pass.
GLenum CompareFunction(DWORD func)
{
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// D3DBLEND_ONE is covered by the default, together with values not listed here. The two combined
// source modes, 12 and 13, also end up there; ApplyPipelineState replaces both factors for them
// afterwards.
GLenum BlendFactor(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The names cross over between the two interfaces: Direct3D's INCRSAT and DECRSAT stop at the ends
// of the range, which is GL's plain INCR and DECR, while Direct3D's plain INCR and DECR wrap
// round, which GL calls INCR_WRAP and DECR_WRAP. KEEP and unknown values share the default.
GLenum StencilOperation(DWORD op)
{
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// Triangle lists take the default. The draw calls have already turned an unknown type away by
// then, because VerticesFor gives 0 for it.
GLenum PrimitiveMode(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// Vertices a draw of primitiveCount primitives reads; 0 for an unknown type.
std::size_t VerticesFor(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    // Widened to size_t before the arithmetic, so that on a 64-bit build 3 * n cannot wrap for a
    // large UINT. Two primitives need 4 vertices as a line list, 3 as a line strip, 6 as a
    // triangle list and 4 as a strip or fan. For an indexed draw the same number is the count of
    // indices.
    const std::size_t n = primitiveCount;
    switch (type) {
    case D3DPT_POINTLIST:
        return n;
    case D3DPT_LINELIST:
        return 2 * n;
    case D3DPT_LINESTRIP:
        return n + 1;
    case D3DPT_TRIANGLELIST:
        return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return n + 2;
    default:
        return 0;
    }
}

// Byte offsets of the elements inside one vertex, as worked out by LayoutOf. An element the format
// lacks keeps offset 0, which is also where the position lies, so whether it exists must be read
// from the FVF bits (or texCount) and not from the offset. Texture-coordinate sizes count floats,
// not bytes.
struct FvfLayout {
    bool valid = false;
    GLint positionSize = 3;
    std::size_t normal = 0;
    std::size_t diffuse = 0;
    std::size_t specular = 0;
    std::size_t texCoord[8] = {};
    GLint texCoordSize[8] = {};
    UINT texCount = 0;
    std::size_t size = 0;
};

// Walks the elements in the fixed order in which an FVF vertex stores them, adding each size to a
// running offset. For XYZ, DIFFUSE and one two-float coordinate set, the position takes bytes 0 to
// 11, diffuse starts at 12, the coordinates at 16, and the size is 24. The order of the steps is
// the memory layout, so they cannot be rearranged.
FvfLayout LayoutOf(DWORD fvf)
{
    FvfLayout layout;
    std::size_t offset = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        offset = 12;
        break;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
        layout.positionSize = 4;
        offset = 16;
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
        // Blend weights follow the position, one for XYZB1 (0x6) up to five for XYZB5 (0xE); vertex blending
        // is off, so they are skipped.
        offset = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZRHW) / 2);
        break;
    default:
        // Without a known position type no offset can be worked out; valid stays false and
        // CheckDraw refuses the draw.
        return layout;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.normal = offset;
        offset += 12;
    }
    // The per-vertex point size gets no field in the layout, but its four bytes must still be
    // stepped over, or the colours and coordinates behind it would be read from the wrong place.
    if (fvf & D3DFVF_PSIZE) {
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.specular = offset;
        offset += 4;
    }
    // The count field is four bits wide and could say up to 15, while the arrays here hold 8 sets.
    layout.texCount = std::min<UINT>(8, (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (UINT i = 0; i < layout.texCount; ++i) {
        // Each set has a two-bit size code, starting at bit 16 for set 0, and the codes are not in
        // order of size: 0 means two floats, 1 three, 2 four and 3 one. A format that leaves these
        // bits clear therefore gets the usual two-float coordinates.
        static const GLint kSizes[4] = {2, 3, 4, 1};
        layout.texCoordSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        layout.texCoord[i] = offset;
        offset += 4 * static_cast<std::size_t>(layout.texCoordSize[i]);
    }
    layout.size = offset;
    layout.valid = true;
    return layout;
}

// With a buffer bound to GL_ARRAY_BUFFER, the pointer argument of glVertexAttribPointer is taken
// as a byte offset into that buffer; this makes the cast in one place.
const void* Offset(std::size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

} // namespace

// Takes over the context and a reference on the Direct3D object, and makes no GL call itself.
// Initialise must succeed before the device is used, since that is where the GL objects are made
// and a failure can be reported.
GlDevice::GlDevice(std::unique_ptr<GlContext> context, IDirect3D9* direct3d, const D3DCAPS9& caps,
                   const D3DDEVICE_CREATION_PARAMETERS& creation, const D3DPRESENT_PARAMETERS& parameters,
                   const D3DDISPLAYMODE& displayMode)
    : context_(std::move(context)), direct3d_(direct3d), caps_(caps), creation_(creation),
      parameters_(parameters), displayMode_(displayMode)
{
    if (direct3d_ != nullptr) {
        direct3d_->AddRef();
    }
    SetDefaultState(state_, parameters_.EnableAutoDepthStencil != FALSE, parameters_.BackBufferWidth,
                    parameters_.BackBufferHeight);
}

// Creates the GL objects that live as long as the device and sets the context state that later
// code takes for granted. It returns false when the context cannot be made current or GL has an
// error pending at the end.
bool GlDevice::Initialise()
{
    if (!MakeCurrent()) {
        return false;
    }
    // Rows of texels and pixels are packed without padding. GL's default alignment of 4 would make
    // it skip bytes after rows whose length is not a multiple of four, for instance three texels
    // of 16 bits, which are 6 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Lets the vertex shader set the size of each point; with this off GL ignores gl_PointSize and
    // uses one fixed size.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glGenVertexArrays(1, &vertexArray_);
    // A core context draws only with a vertex array object bound. This single one stays bound and
    // holds the attribute pointers and the index buffer binding, so it has to be bound before the
    // index buffer below.
    glBindVertexArray(vertexArray_);
    glGenBuffers(1, &vertexStream_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexStream_);
    glGenBuffers(1, &indexStream_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexStream_);
    glGenSamplers(kPipelineStages, samplers_);
    for (int i = 0; i < kPipelineStages; ++i) {
        // The sampler objects stay on their texture units. A bound sampler overrides the
        // parameters stored in the texture, so ApplySamplers only needs to change the sampler when
        // a state changes, whichever texture is on the unit.
        glBindSampler(static_cast<GLuint>(i), samplers_[i]);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, context_->Framebuffer());
    // Must be known before the first draw, because BuildKey asks for early fragment tests only
    // where this extension is present.
    earlyTestsSupported_ = HasExtension("GL_ARB_shader_image_load_store");
    MarkAllDirty();
    return glGetError() == GL_NO_ERROR;
}

// A core context no longer offers the extensions as one string, so they are asked for one by one
// and compared whole. The walk covers the full list when the name is absent, so callers keep the
// answer or ask only when first needed.
bool GlDevice::HasExtension(const char* extension)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::strcmp(name, extension) == 0) {
            return true;
        }
    }
    return false;
}

GlDevice::~GlDevice()
{
    // Tried first because releasing textures and deleting GL objects needs the context. If it
    // cannot be made current, the deletions below are skipped and only the bookkeeping and
    // reference counts are settled.
    const bool current = MakeCurrent();
    // A recording that was never ended still belongs to the device, so its one reference is
    // dropped here; after EndStateBlock that reference is the caller's.
    if (recording_ != nullptr) {
        recording_->Release();
        recording_ = nullptr;
    }
    ReleaseStateReferences(state_);
    // Resources and state blocks may be held by the application longer than the device lives. They
    // are told here, after the device has dropped its own references, so that those left over do
    // not go on using it. Orphan must not change the container this loop walks.
    for (GlResource* resource : resources_) {
        resource->Orphan();
    }
    for (GlStateBlock* block : stateBlocks_) {
        block->Orphan();
    }
    if (current) {
        programs_.Clear();
        glDeleteSamplers(kPipelineStages, samplers_);
        if (fragmentQuery_ != 0) {
            glDeleteQueries(1, &fragmentQuery_);
        }
        glDeleteBuffers(1, &vertexStream_);
        glDeleteBuffers(1, &indexStream_);
        glDeleteVertexArrays(1, &vertexArray_);
    }
    // The context goes only after the GL objects made in it have been deleted, and the Direct3D
    // object is let go last.
    context_.reset();
    if (direct3d_ != nullptr) {
        direct3d_->Release();
    }
}

DWORD GlDevice::Release()
{
    // The count is copied to a local because the object, and references_ with it, no longer exists
    // after the delete.
    const DWORD left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

bool GlDevice::MakeCurrent()
{
    return context_ != nullptr && context_->MakeCurrent();
}

// Makes the next PrepareDraw work everything out again: the shader key, the fixed pipeline state,
// samplers, textures, vertex layout and uniforms. Used when the device is set up and after a
// reset, when what was remembered about GL no longer holds or the whole state has been replaced.
void GlDevice::MarkAllDirty()
{
    applied_.valid = false;
    TextureBindingChanged();
    keyDirty_ = true;
    pipelineDirty_ = true;
    samplersDirty_ = true;
    boundTexturesValid_ = false;
    // A value chosen to differ from the FVF of a real draw, so that PrepareDraw's comparison fails
    // and the attribute pointers are set again.
    layoutFvf_ = 0xFFFFFFFF;
    // Programs remember the version of each group they last received. Raising every version makes
    // each cached program stale at once, without walking the cache; each catches up when it is
    // next used.
    for (auto& version : versions_) {
        ++version;
    }
}

// Clears each pointer as it gives up its reference, so calling this twice on the same state
// releases nothing a second time. It works for the device's own state as well as for a copy that
// counted its own references.
void GlDevice::ReleaseStateReferences(DeviceState& state)
{
    for (GlTexture*& texture : state.textures) {
        if (texture != nullptr) {
            texture->Release();
            texture = nullptr;
        }
    }
    if (state.stream != nullptr) {
        state.stream->Release();
        state.stream = nullptr;
    }
}

// ---- lifecycle ----

HRESULT GlDevice::TestCooperativeLevel()
{
    // While the window is hidden the answer stays "lost". Only a healthy device changes state
    // here; one already waiting for a reset goes on waiting, and reports so again when the window
    // is back.
    if (context_->Occluded()) {
        if (lossState_ == LossState::None) {
            lossState_ = LossState::Lost;
        }
        return D3DERR_DEVICELOST;
    }
    // Only a healthy device can be made lost by the timer, so the period runs afresh after each
    // successful Reset, which stores a new lastReset_.
    if (const auto period = SoakLossPeriod();
        period && lossState_ == LossState::None && std::chrono::steady_clock::now() - lastReset_ >= *period) {
        lossState_ = LossState::Forced;
        std::fprintf(stderr, "aquarium: soak: device made lost\n");
    }
    // The usual path is None, Lost, NotReset and back to None. From Lost, the first call with the
    // window visible moves on and answers "not reset"; a forced loss answers "lost" once more
    // first, then "not reset" from the next call. Nothing here returns to None: only Reset does.
    switch (lossState_) {
    case LossState::Forced:
        // A lost context is reported once as lost before it can be reset.
        lossState_ = LossState::NotReset;
        return D3DERR_DEVICELOST;
    case LossState::Lost:
        // The window is back: it can be reset now.
        lossState_ = LossState::NotReset;
        return D3DERR_DEVICENOTRESET;
    case LossState::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    // A reset would replace the state that an open recording was copied from, so it is refused
    // until EndStateBlock. These checks change nothing, and a healthy device stays healthy after
    // failing them.
    if (parameters == nullptr || recording_ != nullptr ||
        !PresentationIntervalSupported(caps_, parameters->PresentationInterval)) {
        return D3DERR_INVALIDCALL;
    }
    if (context_->Occluded()) {
        lossState_ = LossState::Lost;
        return D3DERR_DEVICELOST;
    }
    // As in Direct3D: everything that would not survive must have been released by the caller.
    const bool defaultPoolAlive = std::any_of(resources_.begin(), resources_.end(), [](GlResource* resource) {
        return resource->Pool() == D3DPOOL_DEFAULT;
    });
    // State blocks count as well as default-pool resources. So does a default-pool resource that
    // is merely still bound, because the device's own references are dropped only further down. A
    // refusal here leaves the device needing a reset even if it was healthy before.
    if (defaultPoolAlive || !stateBlocks_.empty()) {
        lossState_ = LossState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    if (!MakeCurrent()) {
        lossState_ = LossState::NotReset;
        return D3DERR_DEVICELOST;
    }
    // The target fills in a copy, so the caller's structure and parameters_ keep their old values
    // when the reset fails. On success both receive the completed sizes.
    D3DPRESENT_PARAMETERS completed = *parameters;
    const HRESULT hr = context_->ResetTarget(&completed);
    if (FAILED(hr)) {
        lossState_ = LossState::NotReset;
        return hr;
    }
    *parameters = completed;
    parameters_ = completed;
    // A full-screen target sets the display mode itself, so the reported mode follows it; in a
    // window the mode known before stays.
    if (!completed.Windowed) {
        displayMode_ = D3DDISPLAYMODE{completed.BackBufferWidth, completed.BackBufferHeight,
                                      completed.FullScreen_RefreshRateInHz, completed.BackBufferFormat};
    }
    // The bindings are given up while the pointers are still there, before the default state is
    // written over them.
    ReleaseStateReferences(state_);
    SetDefaultState(state_, parameters_.EnableAutoDepthStencil != FALSE, parameters_.BackBufferWidth,
                    parameters_.BackBufferHeight);
    // ResetTarget may have made a new framebuffer, so the binding is renewed, and nothing
    // remembered about GL is relied on after MarkAllDirty.
    glBindFramebuffer(GL_FRAMEBUFFER, context_->Framebuffer());
    MarkAllDirty();
    inScene_ = false;
    lossState_ = LossState::None;
    lastReset_ = std::chrono::steady_clock::now();
    return D3D_OK;
}

HRESULT GlDevice::Present(const RECT* source, const RECT* destination, HWND window, const void* dirtyRegion)
{
    // Only the whole frame to the device's own window is supported, and only outside a scene.
    if (source != nullptr || destination != nullptr || window != nullptr || dirtyRegion != nullptr ||
        inScene_) {
        return D3DERR_INVALIDCALL;
    }
    // A window that has become hidden is noticed here too, so an application that calls Present
    // without TestCooperativeLevel first still learns of the loss. From then on each Present fails
    // until Reset succeeds, even if the window comes back.
    if (context_->Occluded() && lossState_ == LossState::None) {
        lossState_ = LossState::Lost;
    }
    if (lossState_ != LossState::None) {
        return D3DERR_DEVICELOST;
    }
    if (!MakeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    const HRESULT hr = context_->Present(parameters_.PresentationInterval);
    if (SUCCEEDED(hr)) {
        g_presentedFrames.fetch_add(1, std::memory_order_relaxed);
    }
    return hr;
}

unsigned long long PresentedFrameCount()
{
    return g_presentedFrames.load(std::memory_order_relaxed);
}

HRESULT GlDevice::GetDirect3D(IDirect3D9** direct3d)
{
    // The caller receives a reference of its own and must release it.
    if (direct3d == nullptr || direct3d_ == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    direct3d_->AddRef();
    *direct3d = direct3d_;
    return D3D_OK;
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *caps = caps_;
    return D3D_OK;
}

HRESULT GlDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (swapChain != 0 || mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *mode = displayMode_;
    return D3D_OK;
}

HRESULT GlDevice::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *parameters = creation_;
    return D3D_OK;
}

HRESULT GlDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface9** surface)
{
    // There is one swap chain with one back buffer, and it is also the render target, so the
    // request goes there; the null check on surface is made by GetRenderTarget.
    if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) {
        return D3DERR_INVALIDCALL;
    }
    return GetRenderTarget(0, surface);
}

HRESULT GlDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (index != 0 || surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // A windowed device may leave the back-buffer format unknown, which means the format of the
    // display.
    const D3DFORMAT format =
        parameters_.BackBufferFormat == D3DFMT_UNKNOWN ? displayMode_.Format : parameters_.BackBufferFormat;
    *surface =
        new GlSurface(this, D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                            D3DMULTISAMPLE_NONE, 0, parameters_.BackBufferWidth,
                                            parameters_.BackBufferHeight});
    return D3D_OK;
}

// ---- resources ----

HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture9** texture, void** sharedHandle)
{
    // Checked apart from the other arguments so that the result can be set to null before anything
    // else can fail; a caller then never finds an old pointer after an error.
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    if ((usage & ~(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY)) != 0 || pool == D3DPOOL_SCRATCH ||
        sharedHandle != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return MakeTexture(width, height, levels, usage, format, pool, nullptr, texture);
}

HRESULT GlDevice::CreateTextureFromLevels(UINT width, UINT height, D3DFORMAT format,
                                          const std::vector<const void*>& levels, IDirect3DTexture9** texture)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // The levels must form a complete chain down to the smallest one, each with data. A missing
    // pointer is refused here, before a texture exists, instead of being found halfway through the
    // upload.
    if (width == 0 || height == 0 || levels.size() != FullChainLevels(width, height) ||
        std::find(levels.begin(), levels.end(), nullptr) != levels.end()) {
        return D3DERR_INVALIDCALL;
    }
    return MakeTexture(width, height, static_cast<UINT>(levels.size()), 0, format, D3DPOOL_MANAGED, &levels,
                       texture);
}

// Common end of both creation calls: with texels null the texture starts without data, otherwise
// its levels are filled from the pointers. The callers have already checked texture for null and
// cleared it, so each early return leaves them with a null result.
HRESULT GlDevice::MakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, const std::vector<const void*>* texels,
                              IDirect3DTexture9** texture)
{
    // The chain length is worked out only for real sizes; a zero size is refused in the next test.
    // A levels value of 0 asks for the full chain and passes, since it is never greater than
    // fullChain.
    const UINT fullChain = width > 0 && height > 0 ? FullChainLevels(width, height) : 0;
    if (width == 0 || height == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight ||
        levels > fullChain || !GlTexture::SupportedFormat(format)) {
        return D3DERR_INVALIDCALL;
    }
    if (!MakeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    auto* created = new GlTexture(this, width, height, levels == 0 ? fullChain : levels, usage, format, pool);
    // If GL cannot provide the texture, the new object is given back through Release and reported
    // as a lack of video memory; the caller's pointer is not touched.
    if (!created->CreateGlObject(texels)) {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer9** buffer, void** sharedHandle)
{
    if (buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    // The limit, 64u << 20, is 64 MiB or 67108864 bytes. The context is not made current here:
    // DrawPrimitive streams the vertices from the buffer's own bytes when it draws.
    if (length == 0 || sharedHandle != nullptr || pool == D3DPOOL_SCRATCH || length > (64u << 20)) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = new GlVertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

// ---- scenes and clearing ----

HRESULT GlDevice::BeginScene()
{
    if (inScene_) {
        return D3DERR_INVALIDCALL;
    }
    inScene_ = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene()
{
    if (!inScene_) {
        return D3DERR_INVALIDCALL;
    }
    // The scene ends even on a lost device, so begin and end stay paired for a caller that only
    // finds out about the loss later. The flush hands the finished commands to GL without waiting
    // for them.
    inScene_ = false;
    if (lossState_ == LossState::None && MakeCurrent()) {
        glFlush();
    }
    return D3D_OK;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                        DWORD stencil)
{
    // The depth and stencil planes exist only as the automatic depth buffer made with the target,
    // and only three of its formats contain stencil bits. Asking to clear a plane that is not
    // there is an error, not something silently left out.
    const bool hasDepth = parameters_.EnableAutoDepthStencil != FALSE;
    const bool hasStencil = hasDepth && (parameters_.AutoDepthStencilFormat == D3DFMT_D24S8 ||
                                         parameters_.AutoDepthStencilFormat == D3DFMT_D15S1 ||
                                         parameters_.AutoDepthStencilFormat == D3DFMT_D24X4S4);
    if ((flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 || flags == 0 ||
        ((flags & D3DCLEAR_ZBUFFER) && !hasDepth) || ((flags & D3DCLEAR_STENCIL) && !hasStencil) ||
        (count > 0 && rects == nullptr) || z < 0.0f || z > 1.0f) {
        return D3DERR_INVALIDCALL;
    }
    // On a lost device a valid call succeeds without drawing, as the draw calls do too, so an
    // application can finish its frame and learn of the loss from Present or TestCooperativeLevel.
    // Invalid arguments are still refused, since they were checked above.
    if (lossState_ != LossState::None || !MakeCurrent()) {
        return D3D_OK;
    }
    UINT targetWidth = 0;
    UINT targetHeight = 0;
    context_->TargetSize(&targetWidth, &targetHeight);
    const D3DVIEWPORT9& vp = state_.viewport;
    // Direct3D limits a clear to the viewport, while glClear ignores the viewport and obeys the
    // scissor box; that is why the clear below runs with the scissor test on.
    const D3DRECT whole{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y), static_cast<LONG>(vp.X + vp.Width),
                        static_cast<LONG>(vp.Y + vp.Height)};
    float c[4];
    ColourToFloats(colour, c);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    // glClear obeys the write masks. A mask left closed by the last draw, such as depth writes
    // switched off for blending, would keep that plane from being cleared.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_SCISSOR_TEST);
    GLbitfield mask = 0;
    mask |= (flags & D3DCLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0;
    mask |= (flags & D3DCLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0;
    mask |= (flags & D3DCLEAR_STENCIL) ? GL_STENCIL_BUFFER_BIT : 0;
    // No rectangles means a single pass over the whole viewport.
    const DWORD n = count == 0 ? 1 : count;
    for (DWORD i = 0; i < n; ++i) {
        D3DRECT r = whole;
        if (count > 0) {
            r.x1 = std::max(r.x1, rects[i].x1);
            r.y1 = std::max(r.y1, rects[i].y1);
            r.x2 = std::min(r.x2, rects[i].x2);
            r.y2 = std::min(r.y2, rects[i].y2);
        }
        // A rectangle outside the viewport leaves nothing after the intersection. It must be
        // skipped, because glScissor rejects a negative width or height and would leave the
        // previous box in force for the clear.
        if (r.x2 <= r.x1 || r.y2 <= r.y1) {
            continue;
        }
        // GL counts rows from the bottom. On a target 600 high, rows 100 to 200 from the top
        // become a box starting at 600 - 200 = 400 with height 100.
        glScissor(r.x1, static_cast<GLint>(targetHeight) - r.y2, r.x2 - r.x1, r.y2 - r.y1);
        glClear(mask);
    }
    // Draws run without a scissor test; left on, it would cut them to the last rectangle.
    glDisable(GL_SCISSOR_TEST);
    // The write masks are all open now; the next draw puts the device's back where they differ.
    applied_.colourMask = 0xF;
    applied_.depthWrite = true;
    applied_.stencilWriteMask = 0xFF;
    pipelineDirty_ = true;
    return D3D_OK;
}

// ---- states ----

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix)
{
    // A negative slot means a transform that is not kept here.
    const int slot = TransformSlot(type);
    if (slot < 0 || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The pattern of the setters: Target() is where the value goes, the recording block or the
    // device. While recording, the mask notes that the value was set, even if it is unchanged, and
    // no dirty flag is touched because nothing the device draws with has changed.
    D3DMATRIX& target = Target().transforms[static_cast<std::size_t>(slot)];
    if (Recording()) {
        target = *matrix;
        recording_->Mask().transforms.set(static_cast<std::size_t>(slot));
    } else if (std::memcmp(&target, matrix, sizeof target) != 0) {
        // Objects often set the world matrix they already have; the uniforms are then left alone.
        target = *matrix;
        ++versions_[slot >= kTextureMatrixSlot ? kTextureMatrixGroup : kTransformGroup];
    }
    return D3D_OK;
}

HRESULT GlDevice::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix)
{
    // Getters read the device's own state, also during a recording, so a value just recorded does
    // not show up in them.
    const int slot = TransformSlot(type);
    if (slot < 0 || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = state_.transforms[static_cast<std::size_t>(slot)];
    return D3D_OK;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    // The sums are made in 64 bits: X = 4294967295 with Width = 2 would wrap to 1 in 32 bits and
    // pass, but gives 4294967297 here and is refused. The depth test is written as a negated "in
    // range" so that a NaN, which fails each comparison, is refused as well.
    if (viewport == nullptr || viewport->Width == 0 || viewport->Height == 0 ||
        static_cast<std::uint64_t>(viewport->X) + viewport->Width > parameters_.BackBufferWidth ||
        static_cast<std::uint64_t>(viewport->Y) + viewport->Height > parameters_.BackBufferHeight ||
        !(viewport->MinZ >= 0.0f && viewport->MinZ <= 1.0f && viewport->MaxZ >= 0.0f &&
          viewport->MaxZ <= 1.0f)) {
        return D3DERR_INVALIDCALL;
    }
    Target().viewport = *viewport;
    if (Recording()) {
        recording_->Mask().viewport = true;
    } else {
        // Three things depend on the viewport: the viewport uniforms, the point-size uniform,
        // which carries the viewport height, and the GL viewport set by ApplyPipelineState.
        ++versions_[kViewportGroup];
        ++versions_[kPointGroup];
        pipelineDirty_ = true;
    }
    return D3D_OK;
}

HRESULT GlDevice::GetViewport(D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = state_.viewport;
    return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    Target().material = *material;
    if (Recording()) {
        recording_->Mask().material = true;
    } else {
        ++versions_[kLightGroup];
    }
    return D3D_OK;
}

HRESULT GlDevice::GetMaterial(D3DMATERIAL9* material)
{
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *material = state_.material;
    return D3D_OK;
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (index >= 8 || light == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // No version is raised because UploadUniforms sends nothing from the lights; they are kept so
    // that they can be recorded and captured.
    Target().lights[index] = *light;
    if (Recording()) {
        recording_->Mask().lights.set(index);
    }
    return D3D_OK;
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable)
{
    if (index >= 8) {
        return D3DERR_INVALIDCALL;
    }
    // No light can be switched on. The lighting uniforms carry only the ambient light and the
    // material, so the caller is told plainly instead of getting an unlit picture without a word.
    if (enable) {
        return D3DERR_NOTAVAILABLE;
    }
    Target().lightEnabled[index] = false;
    if (Recording()) {
        recording_->Mask().lightEnabled.set(index);
    }
    return D3D_OK;
}

// Called only for a value that has really changed on the device. The fixed pipeline state is
// always looked at again, which is cheap because ApplyPipelineState sends only differences; the
// key and the uniform groups are marked only for the states they read.
void GlDevice::MarkRenderStateDirty(D3DRENDERSTATETYPE state)
{
    pipelineDirty_ = true;
    switch (state) {
    // The states BuildKey reads: only these choose another shader variant.
    case D3DRS_LIGHTING:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_SPECULARENABLE:
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_POINTSPRITEENABLE:
    case D3DRS_POINTSCALEENABLE:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
        keyDirty_ = true;
        break;
    default:
        break;
    }
    // The uniform groups, matching what UploadUniforms reads from the render states. The alpha
    // reference is here and not in the key: changing it from 10 to 200 needs a new uniform value
    // but the same shader.
    switch (state) {
    case D3DRS_AMBIENT:
        ++versions_[kLightGroup];
        break;
    case D3DRS_TEXTUREFACTOR:
    case D3DRS_ALPHAREF:
        ++versions_[kPixelGroup];
        break;
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C:
        ++versions_[kPointGroup];
        break;
    default:
        break;
    }
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= D3DRS_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    // A recorded value is stored whether or not it equals the old one, because the block must set
    // it again when applied. On the device an equal value ends here, and the next draw has nothing
    // to redo.
    DeviceState& target = Target();
    if (Recording()) {
        target.renderStates[state] = value;
        recording_->Mask().renderStates.set(state);
        return D3D_OK;
    }
    if (target.renderStates[state] != value) {
        target.renderStates[state] = value;
        MarkRenderStateDirty(state);
    }
    return D3D_OK;
}

HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (state >= D3DRS_COUNT || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state_.renderStates[state];
    return D3D_OK;
}

// Used for the device's state and for state blocks alike. The new texture gains its reference
// before the old one loses its own, so a release that sets off further releases cannot take the
// new one along. Null empties the slot.
void GlDevice::SetTextureInto(DeviceState& state, DWORD stage, GlTexture* texture)
{
    GlTexture*& slot = state.textures[stage];
    if (slot == texture) {
        return;
    }
    if (texture != nullptr) {
        texture->AddRef();
    }
    if (slot != nullptr) {
        slot->Release();
    }
    slot = texture;
}

void GlDevice::SetStreamInto(DeviceState& state, GlVertexBuffer* buffer, UINT offset, UINT stride)
{
    // There is no early return for an unchanged buffer here, so the order matters: releasing first
    // could destroy a buffer of which this state holds the only reference, just before it is
    // stored again.
    if (buffer != nullptr) {
        buffer->AddRef();
    }
    if (state.stream != nullptr) {
        state.stream->Release();
    }
    state.stream = buffer;
    state.streamOffset = offset;
    state.streamStride = stride;
}

HRESULT GlDevice::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (stage >= D3DMAX_TEXTURE_STAGES || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = state_.textures[stage];
    if (*texture != nullptr) {
        (*texture)->AddRef();
    }
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= D3DMAX_TEXTURE_STAGES) {
        return D3DERR_INVALIDCALL;
    }
    // The cast gives null for a null texture, which unbinds the stage, and also for an object of
    // some other class; the next test tells these apart. A texture of another device is refused.
    auto* glTexture = dynamic_cast<GlTexture*>(texture);
    if (texture != nullptr && (glTexture == nullptr || glTexture->OwnerDevice() != this)) {
        return D3DERR_INVALIDCALL;
    }
    DeviceState& target = Target();
    // The key records only whether a stage has a texture, so exchanging one texture for another
    // keeps the shader. Only going from none to some, or back, may need another variant. The test
    // must come before SetTextureInto changes the slot.
    if (!Recording() && (target.textures[stage] == nullptr) != (glTexture == nullptr)) {
        keyDirty_ = true;
    }
    SetTextureInto(target, stage, glTexture);
    if (Recording()) {
        recording_->Mask().textures.set(stage);
    } else {
        boundTexturesValid_ = false;
    }
    return D3D_OK;
}

HRESULT GlDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage >= D3DMAX_TEXTURE_STAGES || type >= D3DTSS_COUNT || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state_.stageStates[stage][type];
    return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= D3DMAX_TEXTURE_STAGES || type >= D3DTSS_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    // Stored without a comparison, so each call marks the key dirty. The cost is a new BuildKey
    // and a cache lookup at the next draw; the program is switched only if the key leads to
    // another one.
    Target().stageStates[stage][type] = value;
    if (Recording()) {
        recording_->Mask().stageStates[stage].set(type);
    } else {
        keyDirty_ = true;
    }
    return D3D_OK;
}

HRESULT GlDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (sampler >= D3DMAX_TEXTURE_STAGES || type >= D3DSAMP_COUNT || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state_.samplerStates[sampler][type];
    return D3D_OK;
}

HRESULT GlDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= D3DMAX_TEXTURE_STAGES || type >= D3DSAMP_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    Target().samplerStates[sampler][type] = value;
    if (Recording()) {
        recording_->Mask().samplerStates[sampler].set(type);
    } else {
        samplersDirty_ = true;
    }
    return D3D_OK;
}

HRESULT GlDevice::SetFVF(DWORD fvf)
{
    DeviceState& target = Target();
    if (Recording()) {
        target.fvf = fvf;
        recording_->Mask().fvf = true;
    } else if (target.fvf != fvf) {
        // The format is not checked here; CheckDraw refuses an unusable one when something is
        // drawn. The attribute pointers need no flag, since PrepareDraw compares the format with
        // the one it last set up.
        target.fvf = fvf;
        keyDirty_ = true;
    }
    return D3D_OK;
}

HRESULT GlDevice::GetFVF(DWORD* fvf)
{
    if (fvf == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *fvf = state_.fvf;
    return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    // Only the fixed-function pipeline exists, so clearing the shader is accepted and setting one
    // is refused.
    return shader == nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    return shader == nullptr ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT GlDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    auto* glBuffer = dynamic_cast<GlVertexBuffer*>(buffer);
    if (stream != 0 || (buffer != nullptr && (glBuffer == nullptr || glBuffer->OwnerDevice() != this))) {
        return D3DERR_INVALIDCALL;
    }
    // No dirty flag is needed: DrawPrimitive reads the stream, offset and stride at each draw and
    // copies the vertices from there. An offset or range beyond the buffer is found at that point,
    // not here.
    SetStreamInto(Target(), glBuffer, offset, stride);
    if (Recording()) {
        recording_->Mask().stream = true;
    }
    return D3D_OK;
}

// ---- state blocks ----

HRESULT GlDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block)
{
    // Refused during a recording, as only one block at a time may be under construction. Otherwise
    // the type chooses which values belong to the block, and they are captured from the device at
    // once.
    if (block == nullptr || recording_ != nullptr ||
        (type != D3DSBT_ALL && type != D3DSBT_PIXELSTATE && type != D3DSBT_VERTEXSTATE)) {
        return D3DERR_INVALIDCALL;
    }
    auto* created = new GlStateBlock(this, StateMask::ForType(type));
    created->Capture();
    *block = created;
    return D3D_OK;
}

HRESULT GlDevice::BeginStateBlock()
{
    if (recording_ != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The block starts with an empty mask. From here to EndStateBlock the setters fill this block
    // and mark what they set, while the device's own state stays as it is.
    recording_ = new GlStateBlock(this, StateMask{});
    recordingState_ = &recording_->State();
    // Unrecorded parts keep the device's values so that a block never holds garbage.
    *recordingState_ = state_;
    // The assignment above copied bare pointers. Each one needs a reference for the block, or the
    // block would later release references that belong to the device.
    for (GlTexture* texture : recordingState_->textures) {
        if (texture != nullptr) {
            texture->AddRef();
        }
    }
    if (recordingState_->stream != nullptr) {
        recordingState_->stream->AddRef();
    }
    return D3D_OK;
}

HRESULT GlDevice::EndStateBlock(IDirect3DStateBlock9** block)
{
    if (block == nullptr || recording_ == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *block = recording_;
    recording_ = nullptr;
    recordingState_ = nullptr;
    return D3D_OK;
}

// Copies from the device just the values the mask names and leaves the rest of the block alone.
// Textures and the stream go through the helpers that keep the reference counts right; all the
// others are plain values.
void GlDevice::CaptureInto(DeviceState& block, const StateMask& mask)
{
    for (DWORD i = 0; i < D3DRS_COUNT; ++i) {
        if (mask.renderStates.test(i)) {
            block.renderStates[i] = state_.renderStates[i];
        }
    }
    for (DWORD s = 0; s < D3DMAX_TEXTURE_STAGES; ++s) {
        for (DWORD i = 0; i < D3DTSS_COUNT; ++i) {
            if (mask.stageStates[s].test(i)) {
                block.stageStates[s][i] = state_.stageStates[s][i];
            }
        }
        for (DWORD i = 0; i < D3DSAMP_COUNT; ++i) {
            if (mask.samplerStates[s].test(i)) {
                block.samplerStates[s][i] = state_.samplerStates[s][i];
            }
        }
        if (mask.textures.test(s)) {
            SetTextureInto(block, s, state_.textures[s]);
        }
    }
    for (int i = 0; i < kTransformSlots; ++i) {
        if (mask.transforms.test(static_cast<std::size_t>(i))) {
            block.transforms[static_cast<std::size_t>(i)] = state_.transforms[static_cast<std::size_t>(i)];
        }
    }
    if (mask.material) {
        block.material = state_.material;
    }
    for (std::size_t i = 0; i < 8; ++i) {
        if (mask.lights.test(i)) {
            block.lights[i] = state_.lights[i];
        }
        if (mask.lightEnabled.test(i)) {
            block.lightEnabled[i] = state_.lightEnabled[i];
        }
    }
    if (mask.viewport) {
        block.viewport = state_.viewport;
    }
    if (mask.fvf) {
        block.fvf = state_.fvf;
    }
    if (mask.stream) {
        SetStreamInto(block, state_.stream, state_.streamOffset, state_.streamStride);
    }
}

// Goes through the public setters instead of copying, so that versions and dirty flags are kept up
// and unchanged render states, matrices and formats cost nothing at the next draw. The setters'
// checks apply as well: a value one of them refuses leaves the device's value in place.
void GlDevice::ApplyFrom(const DeviceState& block, const StateMask& mask)
{
    for (DWORD i = 0; i < D3DRS_COUNT; ++i) {
        if (mask.renderStates.test(i)) {
            SetRenderState(static_cast<D3DRENDERSTATETYPE>(i), block.renderStates[i]);
        }
    }
    for (DWORD s = 0; s < D3DMAX_TEXTURE_STAGES; ++s) {
        for (DWORD i = 0; i < D3DTSS_COUNT; ++i) {
            if (mask.stageStates[s].test(i)) {
                SetTextureStageState(s, static_cast<D3DTEXTURESTAGESTATETYPE>(i), block.stageStates[s][i]);
            }
        }
        for (DWORD i = 0; i < D3DSAMP_COUNT; ++i) {
            if (mask.samplerStates[s].test(i)) {
                SetSamplerState(s, static_cast<D3DSAMPLERSTATETYPE>(i), block.samplerStates[s][i]);
            }
        }
        if (mask.textures.test(s)) {
            SetTexture(s, block.textures[s]);
        }
    }
    // Turns a slot number back into the transform type SetTransform expects. The order must agree
    // with TransformSlot: entry i has to be the type that is stored in slot i, or a block would
    // restore its matrices to the wrong places.
    static const D3DTRANSFORMSTATETYPE kSlotTypes[kTransformSlots] = {
        D3DTS_WORLD,    D3DTS_VIEW,     D3DTS_PROJECTION, D3DTS_TEXTURE0, D3DTS_TEXTURE1, D3DTS_TEXTURE2,
        D3DTS_TEXTURE3, D3DTS_TEXTURE4, D3DTS_TEXTURE5,   D3DTS_TEXTURE6, D3DTS_TEXTURE7};
    for (int i = 0; i < kTransformSlots; ++i) {
        if (mask.transforms.test(static_cast<std::size_t>(i))) {
            SetTransform(kSlotTypes[i], &block.transforms[static_cast<std::size_t>(i)]);
        }
    }
    if (mask.material) {
        SetMaterial(&block.material);
    }
    for (DWORD i = 0; i < 8; ++i) {
        if (mask.lights.test(i)) {
            SetLight(i, &block.lights[i]);
        }
        if (mask.lightEnabled.test(i)) {
            LightEnable(i, block.lightEnabled[i] ? TRUE : FALSE);
        }
    }
    if (mask.viewport) {
        SetViewport(&block.viewport);
    }
    if (mask.fvf) {
        SetFVF(block.fvf);
    }
    if (mask.stream) {
        SetStreamSource(0, block.stream, block.streamOffset, block.streamStride);
    }
}

// ---- drawing ----

HRESULT GlDevice::CheckDraw(DWORD fvf, UINT stride) const
{
    // Common to all draw calls and made before they look at the loss state, so wrong use is
    // reported even on a lost device.
    if (!inScene_ || stride == 0) {
        return D3DERR_INVALIDCALL;
    }
    const FvfLayout layout = LayoutOf(fvf);
    // The stride may be larger than the vertex, for example 32 bytes for a 24-byte format, and the
    // extra bytes are skipped. A smaller one would make the elements run into the next vertex and,
    // at the last vertex, past the end of the data.
    if (!layout.valid || stride < layout.size) {
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

// Every draw gives its buffer fresh storage, as plain streaming GL does. Writing into a larger ring instead
// (mapped unsynchronised, or with glBufferSubData) costs llvmpipe's calling thread nearly twice the CPU time
// per draw, measured with gfx_device_bench; the draw reads the vertices before it returns, so fresh
// storage never waits for the renderer either.
void GlDevice::StreamVertices(const void* data, std::size_t bytes)
{
    glBindBuffer(GL_ARRAY_BUFFER, vertexStream_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

void GlDevice::StreamIndices(const void* data, std::size_t bytes)
{
    // Needs no bind: the index buffer was bound in Initialise while the vertex array object was
    // bound, and that object keeps the binding.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

ProgramKey GlDevice::BuildKey(bool points) const
{
    const auto& rs = state_.renderStates;
    const FvfLayout layout = LayoutOf(state_.fvf);
    // The key starts as all zero bytes, and fields that do not matter are left so. Two states that
    // differ only in something unused, such as material sources with lighting off, then give equal
    // keys and share one program.
    ProgramKey key;
    key.pretransformed = (state_.fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    key.hasNormal = (state_.fvf & D3DFVF_NORMAL) != 0;
    key.hasDiffuse = (state_.fvf & D3DFVF_DIFFUSE) != 0;
    key.hasSpecular = (state_.fvf & D3DFVF_SPECULAR) != 0;
    // Vertices with XYZRHW are already in screen space and are not lit, whatever the render state
    // says.
    key.lighting = rs[D3DRS_LIGHTING] != FALSE && !key.pretransformed;
    if (key.lighting) {
        const bool colourVertex = rs[D3DRS_COLORVERTEX] != FALSE;
        // A material source may name a vertex colour, but it counts only if colour vertices are
        // enabled and the format really has that colour; otherwise the material's own colour is
        // used. COLOR1 is the diffuse colour of the vertex, COLOR2 the specular one.
        auto source = [&](DWORD value) {
            if (colourVertex && value == D3DMCS_COLOR1 && key.hasDiffuse) {
                return ColourSource::Diffuse;
            }
            if (colourVertex && value == D3DMCS_COLOR2 && key.hasSpecular) {
                return ColourSource::Specular;
            }
            return ColourSource::Material;
        };
        key.diffuseSource = source(rs[D3DRS_DIFFUSEMATERIALSOURCE]);
        key.ambientSource = source(rs[D3DRS_AMBIENTMATERIALSOURCE]);
        key.emissiveSource = source(rs[D3DRS_EMISSIVEMATERIALSOURCE]);
    }
    key.specularEnable = rs[D3DRS_SPECULARENABLE] != FALSE;
    if (rs[D3DRS_ALPHATESTENABLE] != FALSE) {
        const DWORD func = rs[D3DRS_ALPHAFUNC];
        // An unknown function is taken as ALWAYS. That is not the same as 0, which stands for no
        // alpha test at all.
        key.alphaFunc =
            static_cast<std::uint8_t>(func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS ? func : D3DCMP_ALWAYS);
    }
    // Source alpha over the target, and no depth or stencil written: alpha 0 leaves every pixel as it was.
    const bool stencilWritten =
        rs[D3DRS_STENCILENABLE] != FALSE && rs[D3DRS_STENCILWRITEMASK] != 0 &&
        (rs[D3DRS_STENCILFAIL] != D3DSTENCILOP_KEEP || rs[D3DRS_STENCILZFAIL] != D3DSTENCILOP_KEEP ||
         rs[D3DRS_STENCILPASS] != D3DSTENCILOP_KEEP);
    // With these factors the result is source * alpha + target * (1 - alpha); for alpha 0 that is
    // the target itself. A depth or stencil write would still leave a trace of such a fragment, so
    // each of them rules the shortcut out.
    key.discardClear = rs[D3DRS_ALPHABLENDENABLE] != FALSE && rs[D3DRS_SRCBLEND] == D3DBLEND_SRCALPHA &&
                       rs[D3DRS_DESTBLEND] == D3DBLEND_INVSRCALPHA && rs[D3DRS_BLENDOP] == D3DBLENDOP_ADD &&
                       !(rs[D3DRS_ZENABLE] != FALSE && rs[D3DRS_ZWRITEENABLE] != FALSE) && !stencilWritten;
    key.earlyTests = key.discardClear && rs[D3DRS_STENCILENABLE] != FALSE && earlyTestsSupported_;
    key.points = points;
    key.pointSprite = points && rs[D3DRS_POINTSPRITEENABLE] != FALSE;
    key.pointScale = points && rs[D3DRS_POINTSCALEENABLE] != FALSE;
    bool disabled = false;
    for (int i = 0; i < kPipelineStages; ++i) {
        const auto& ts = state_.stageStates[static_cast<std::size_t>(i)];
        ProgramKey::Stage& stage = key.stages[i];
        const DWORD colourOp = ts[D3DTSS_COLOROP];
        // The first stage that is disabled, or has an unknown operation, ends the chain, as in
        // Direct3D: if stage 0 is off, stage 1 is off too, whatever its states are. The remaining
        // fields of such a stage stay zero, so its leftover settings do not create extra variants.
        if (disabled || colourOp < D3DTOP_DISABLE || colourOp > D3DTOP_LERP || colourOp == D3DTOP_DISABLE) {
            disabled = true;
            stage.colourOp = D3DTOP_DISABLE;
            continue;
        }
        const DWORD alphaOp = ts[D3DTSS_ALPHAOP];
        stage.colourOp = static_cast<std::uint8_t>(colourOp);
        stage.alphaOp = static_cast<std::uint8_t>(
            alphaOp >= D3DTOP_DISABLE && alphaOp <= D3DTOP_LERP ? alphaOp : D3DTOP_DISABLE);
        // The low six bits hold the argument's source and its two modifiers, complement (0x10) and
        // alpha replicate (0x20).
        stage.colourArg[0] = static_cast<std::uint8_t>(ts[D3DTSS_COLORARG0] & 0x3F);
        stage.colourArg[1] = static_cast<std::uint8_t>(ts[D3DTSS_COLORARG1] & 0x3F);
        stage.colourArg[2] = static_cast<std::uint8_t>(ts[D3DTSS_COLORARG2] & 0x3F);
        stage.alphaArg[0] = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAARG0] & 0x3F);
        stage.alphaArg[1] = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAARG1] & 0x3F);
        stage.alphaArg[2] = static_cast<std::uint8_t>(ts[D3DTSS_ALPHAARG2] & 0x3F);
        stage.textured = state_.textures[static_cast<std::size_t>(i)] != nullptr;
        // The value has two halves: the coordinate set below, the generation mode above.
        // 0x00020001 gives set 1 and mode 2; with a vertex that has only one set, set 1 does not
        // exist and becomes 0xFF.
        const DWORD index = ts[D3DTSS_TEXCOORDINDEX];
        const DWORD set = index & 0xFFFF;
        stage.coordSet = static_cast<std::uint8_t>(set < layout.texCount ? set : 0xFF);
        stage.coordGen = static_cast<std::uint8_t>((index >> 16) & 0xFF);
        // The count is in the low byte and the projection flag is 0x100. 0x103 gives a count of 3
        // with projection; the flag without a count is ignored, as there is then no transformed
        // coordinate to divide.
        const DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
        stage.transformCount = static_cast<std::uint8_t>(std::min<DWORD>(flags & 0xFF, 4));
        stage.projected = (flags & D3DTTFF_PROJECTED) != 0 && stage.transformCount > 0;
    }
    return key;
}

void GlDevice::ApplyPipelineState()
{
    // Sends GL only what differs from applied_, the record of what was last sent. When the record
    // is marked invalid, as after CopyTargetTo or MarkAllDirty, the comparisons are bypassed. Code
    // that changes these GL states elsewhere has to correct the record, as Clear does, or later
    // draws would skip a needed call.
    const auto& rs = state_.renderStates;
    AppliedPipeline& gl = applied_;
    const bool all = !gl.valid;
    gl.valid = true;
    auto enable = [](GLenum capability, bool on) { on ? glEnable(capability) : glDisable(capability); };

    const bool depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE && parameters_.EnableAutoDepthStencil;
    if (all || depthTest != gl.depthTest) {
        enable(GL_DEPTH_TEST, depthTest);
        gl.depthTest = depthTest;
    }
    const GLenum depthFunc = CompareFunction(rs[D3DRS_ZFUNC]);
    // The function matters only while the test is on. With it off neither GL nor the record is
    // changed, so the comparison is still right when the test comes back.
    if (depthTest && (all || depthFunc != gl.depthFunc)) {
        glDepthFunc(depthFunc);
        gl.depthFunc = depthFunc;
    }
    const bool depthWrite = rs[D3DRS_ZWRITEENABLE] != FALSE;
    if (all || depthWrite != gl.depthWrite) {
        glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
        gl.depthWrite = depthWrite;
    }

    const bool blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
    if (all || blend != gl.blend) {
        enable(GL_BLEND, blend);
        gl.blend = blend;
    }
    if (blend) {
        GLenum source = BlendFactor(rs[D3DRS_SRCBLEND]);
        GLenum destination = BlendFactor(rs[D3DRS_DESTBLEND]);
        // These two modes name both factors at once and override the separate destination setting,
        // so they are looked at after the ordinary translation.
        if (rs[D3DRS_SRCBLEND] == 12) { // D3DBLEND_BOTHSRCALPHA
            source = GL_SRC_ALPHA;
            destination = GL_ONE_MINUS_SRC_ALPHA;
        } else if (rs[D3DRS_SRCBLEND] == 13) { // D3DBLEND_BOTHINVSRCALPHA
            source = GL_ONE_MINUS_SRC_ALPHA;
            destination = GL_SRC_ALPHA;
        }
        if (all || source != gl.blendSource || destination != gl.blendDestination) {
            glBlendFunc(source, destination);
            gl.blendSource = source;
            gl.blendDestination = destination;
        }
        const GLenum equation = BlendEquation(rs[D3DRS_BLENDOP]);
        if (all || equation != gl.blendEquation) {
            glBlendEquation(equation);
            gl.blendEquation = equation;
        }
    }

    // Direct3D's front faces are clockwise on the screen; the culled faces are the ones the mode names.
    const DWORD cull = rs[D3DRS_CULLMODE];
    if (all || cull != gl.cullMode) {
        switch (cull) {
        // The face to be removed is made GL's back face: to cull clockwise faces,
        // counter-clockwise ones are declared the front. Only the front-face setting changes
        // between the two modes.
        case D3DCULL_CW:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(GL_BACK);
            break;
        case D3DCULL_CCW:
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CW);
            glCullFace(GL_BACK);
            break;
        default:
            glDisable(GL_CULL_FACE);
            break;
        }
        gl.cullMode = cull;
    }
    const GLenum polygonMode = rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                               : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                         : GL_FILL;
    if (all || polygonMode != gl.polygonMode) {
        glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
        gl.polygonMode = polygonMode;
    }
    // The low four bits allow red, green, blue and alpha, in that order from bit 0. 0x7 writes the
    // colour and keeps the target's alpha.
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE] & 0xF;
    if (all || mask != gl.colourMask) {
        glColorMask((mask & 1) ? GL_TRUE : GL_FALSE, (mask & 2) ? GL_TRUE : GL_FALSE,
                    (mask & 4) ? GL_TRUE : GL_FALSE, (mask & 8) ? GL_TRUE : GL_FALSE);
        gl.colourMask = mask;
    }

    const bool stencil = rs[D3DRS_STENCILENABLE] != FALSE;
    if (all || stencil != gl.stencil) {
        enable(GL_STENCIL_TEST, stencil);
        gl.stencil = stencil;
    }
    if (stencil) {
        const DWORD ref = rs[D3DRS_STENCILREF] & 0xFF;
        if (all || rs[D3DRS_STENCILFUNC] != gl.stencilFunc || ref != gl.stencilRef ||
            rs[D3DRS_STENCILMASK] != gl.stencilMask) {
            glStencilFunc(CompareFunction(rs[D3DRS_STENCILFUNC]), static_cast<GLint>(ref),
                          rs[D3DRS_STENCILMASK]);
            gl.stencilFunc = rs[D3DRS_STENCILFUNC];
            gl.stencilRef = ref;
            gl.stencilMask = rs[D3DRS_STENCILMASK];
        }
        const DWORD ops[3] = {rs[D3DRS_STENCILFAIL], rs[D3DRS_STENCILZFAIL], rs[D3DRS_STENCILPASS]};
        if (all || ops[0] != gl.stencilOps[0] || ops[1] != gl.stencilOps[1] || ops[2] != gl.stencilOps[2]) {
            glStencilOp(StencilOperation(ops[0]), StencilOperation(ops[1]), StencilOperation(ops[2]));
            std::copy(ops, ops + 3, gl.stencilOps);
        }
    }
    // With the stencil test off GL writes no stencil, so the open mask has no effect on drawing;
    // it just gives the record a fixed value to compare with.
    const DWORD stencilWriteMask = stencil ? rs[D3DRS_STENCILWRITEMASK] : 0xFF;
    if (all || stencilWriteMask != gl.stencilWriteMask) {
        glStencilMask(stencilWriteMask);
        gl.stencilWriteMask = stencilWriteMask;
    }

    UINT targetWidth = 0;
    UINT targetHeight = 0;
    context_->TargetSize(&targetWidth, &targetHeight);
    const D3DVIEWPORT9& vp = state_.viewport;
    // Turned over like the rectangles in Clear: on a target 600 high, a viewport at Y = 0 with
    // height 400 starts at GL row 200. The depth range is not set here; MinZ and MaxZ go to the
    // shader as a uniform.
    const GLint viewport[4] = {static_cast<GLint>(vp.X),
                               static_cast<GLint>(targetHeight) - static_cast<GLint>(vp.Y + vp.Height),
                               static_cast<GLint>(vp.Width), static_cast<GLint>(vp.Height)};
    if (all || !std::equal(viewport, viewport + 4, gl.viewport)) {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        std::copy(viewport, viewport + 4, gl.viewport);
    }
}

void GlDevice::ApplySamplers()
{
    for (int i = 0; i < kPipelineStages; ++i) {
        const auto& ss = state_.samplerStates[static_cast<std::size_t>(i)];
        // Filters above LINEAR, such as anisotropic, are treated as linear.
        const bool linearMin = ss[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        const bool linearMag = ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
        // GL folds the filter within a level and the filter between levels into one value. Without
        // a mip filter the plain form is kept, which samples only the base level; POINT takes the
        // nearest level and LINEAR mixes two.
        GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
        if (ss[D3DSAMP_MIPFILTER] == D3DTEXF_POINT) {
            minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        } else if (ss[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR) {
            minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        }
        auto wrap = [](DWORD address) -> GLint {
            switch (address) {
            case D3DTADDRESS_MIRROR:
                return GL_MIRRORED_REPEAT;
            case D3DTADDRESS_CLAMP:
            case D3DTADDRESS_MIRRORONCE:
                return GL_CLAMP_TO_EDGE;
            case D3DTADDRESS_BORDER:
                return GL_CLAMP_TO_BORDER;
            default:
                return GL_REPEAT;
            }
        };
        const GLuint sampler = samplers_[i];
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap(ss[D3DSAMP_ADDRESSU]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap(ss[D3DSAMP_ADDRESSV]));
        float border[4];
        ColourToFloats(ss[D3DSAMP_BORDERCOLOR], border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        // The bias is a float whose bits are stored in the DWORD state; a numeric conversion would
        // turn it into a huge number.
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(ss[D3DSAMP_MIPMAPLODBIAS]));
        // The state names the most detailed level that may be used, which is GL's lowest level of
        // detail: 2 keeps levels 0 and 1 from being chosen.
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[D3DSAMP_MAXMIPLEVEL]));
    }
}

void GlDevice::BindTextures()
{
    bool switched = false;
    for (int i = 0; i < kPipelineStages; ++i) {
        GlTexture* texture = state_.textures[static_cast<std::size_t>(i)];
        const GLuint name = texture != nullptr ? texture->GlName() : 0;
        // Only units whose texture has changed are touched. An empty stage binds name 0.
        if (name != boundNames_[i]) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
            glBindTexture(GL_TEXTURE_2D, name);
            boundNames_[i] = name;
            switched = switched || i != 0;
        }
    }
    // Unit 0 is left active at the end, so that the active unit is the same on each entry. The
    // call is needed only if a later unit was selected.
    if (switched) {
        glActiveTexture(GL_TEXTURE0);
    }
}

// The attribute pointers are tied to the buffer object bound here, not to its storage.
// StreamVertices gives the same object new storage for each draw, so the pointers stay right until
// the format or the stride changes.
void GlDevice::SetVertexLayout(DWORD fvf, UINT stride)
{
    const FvfLayout layout = LayoutOf(fvf);
    const auto s = static_cast<GLsizei>(stride);
    glBindBuffer(GL_ARRAY_BUFFER, vertexStream_);
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, layout.positionSize, GL_FLOAT, GL_FALSE, s, Offset(0));
    auto attribute = [&](GLuint location, bool present, GLint size, GLenum type, GLboolean normalise,
                         std::size_t offset) {
        if (present) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, size, type, normalise, s, Offset(offset));
        } else {
            // An array left on from an earlier format would still be read by GL, with an old
            // offset that may lie outside the new, smaller vertices.
            glDisableVertexAttribArray(location);
        }
    };
    attribute(kAttribNormal, (fvf & D3DFVF_NORMAL) != 0, 3, GL_FLOAT, GL_FALSE, layout.normal);
    // A D3DCOLOR lies in memory as blue, green, red, alpha. GL_BGRA as the size puts the
    // components back in order, and GL accepts it for bytes only when they are normalised to 0..1.
    attribute(kAttribDiffuse, (fvf & D3DFVF_DIFFUSE) != 0, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE,
              layout.diffuse);
    attribute(kAttribSpecular, (fvf & D3DFVF_SPECULAR) != 0, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE,
              layout.specular);
    for (UINT i = 0; i < 8; ++i) {
        attribute(kAttribTexCoord0 + i, i < layout.texCount, layout.texCoordSize[i], GL_FLOAT, GL_FALSE,
                  layout.texCoord[i]);
    }
}

// The program must already be in use, since glUniform calls act on the current one. Uniform values
// belong to each program, so each has its own record of versions: a variant unused for some time
// receives, when it comes back, just the groups that changed meanwhile. A uniform that GL found
// unused has location -1, which GL ignores.
void GlDevice::UploadUniforms(FixedFunctionProgram& p)
{
    if (p.uploadedVersion[kTransformGroup] != versions_[kTransformGroup]) {
        const D3DMATRIX worldView = Multiply(state_.transforms[kWorldSlot], state_.transforms[kViewSlot]);
        const D3DMATRIX all = Multiply(worldView, state_.transforms[kProjectionSlot]);
        // The matrices are sent without transposing. Direct3D keeps them row by row for row
        // vectors, GL reads the same 16 floats as columns for column vectors; the two differences
        // cancel out.
        glUniformMatrix4fv(p.worldViewProjection, 1, GL_FALSE, &all.m[0][0]);
        glUniformMatrix4fv(p.worldView, 1, GL_FALSE, &worldView.m[0][0]);
        p.uploadedVersion[kTransformGroup] = versions_[kTransformGroup];
    }
    if (p.uploadedVersion[kViewportGroup] != versions_[kViewportGroup]) {
        const D3DVIEWPORT9& vp = state_.viewport;
        glUniform4f(p.viewport, static_cast<float>(vp.X), static_cast<float>(vp.Y),
                    static_cast<float>(vp.Width), static_cast<float>(vp.Height));
        glUniform2f(p.depthRange, vp.MinZ, vp.MaxZ);
        p.uploadedVersion[kViewportGroup] = versions_[kViewportGroup];
    }
    if (p.uploadedVersion[kLightGroup] != versions_[kLightGroup]) {
        float ambient[4];
        ColourToFloats(state_.renderStates[D3DRS_AMBIENT], ambient);
        glUniform4fv(p.ambientLight, 1, ambient);
        glUniform4fv(p.materialDiffuse, 1, &state_.material.Diffuse.r);
        glUniform4fv(p.materialAmbient, 1, &state_.material.Ambient.r);
        glUniform4fv(p.materialEmissive, 1, &state_.material.Emissive.r);
        p.uploadedVersion[kLightGroup] = versions_[kLightGroup];
    }
    if (p.uploadedVersion[kTextureMatrixGroup] != versions_[kTextureMatrixGroup]) {
        for (int i = 0; i < kPipelineStages; ++i) {
            glUniformMatrix4fv(p.textureMatrix[i], 1, GL_FALSE,
                               &state_.transforms[static_cast<std::size_t>(kTextureMatrixSlot + i)].m[0][0]);
        }
        p.uploadedVersion[kTextureMatrixGroup] = versions_[kTextureMatrixGroup];
    }
    if (p.uploadedVersion[kPixelGroup] != versions_[kPixelGroup]) {
        float factor[4];
        ColourToFloats(state_.renderStates[D3DRS_TEXTUREFACTOR], factor);
        glUniform4fv(p.textureFactor, 1, factor);
        // Sent as a number from 0 to 255, not scaled to 0..1: a reference of 0x80 arrives as
        // 128.0.
        glUniform1f(p.alphaRef, static_cast<float>(state_.renderStates[D3DRS_ALPHAREF] & 0xFF));
        p.uploadedVersion[kPixelGroup] = versions_[kPixelGroup];
    }
    if (p.uploadedVersion[kPointGroup] != versions_[kPointGroup]) {
        const auto& rs = state_.renderStates;
        // The sizes are floats kept as bits in the render states. The upper limit is held to the
        // largest point the device offers, and the viewport height travels along as the fourth
        // component.
        glUniform4f(p.pointSize, BitsFloat(rs[D3DRS_POINTSIZE]), BitsFloat(rs[D3DRS_POINTSIZE_MIN]),
                    std::min(BitsFloat(rs[D3DRS_POINTSIZE_MAX]), caps_.MaxPointSize),
                    static_cast<float>(state_.viewport.Height));
        glUniform3f(p.pointScale, BitsFloat(rs[D3DRS_POINTSCALE_A]), BitsFloat(rs[D3DRS_POINTSCALE_B]),
                    BitsFloat(rs[D3DRS_POINTSCALE_C]));
        p.uploadedVersion[kPointGroup] = versions_[kPointGroup];
    }
}

// Brings GL in line with the device state just before a draw, doing only what is marked as
// changed. The program comes first because the uniforms are sent to the one in use.
bool GlDevice::PrepareDraw(D3DPRIMITIVETYPE type, UINT stride)
{
    const bool points = type == D3DPT_POINTLIST;
    // The kind of primitive is part of the key, so changing between points and other primitives
    // needs a new look-up even if no state was touched.
    if (keyDirty_ || points != keyPoints_ || program_ == nullptr) {
        FixedFunctionProgram* program = programs_.Get(BuildKey(points));
        // keyDirty_ stays set when no program can be had, so the next draw tries again and does
        // not go on with the previous shader.
        if (program == nullptr) {
            return false;
        }
        if (program != program_) {
            glUseProgram(program->program);
            program_ = program;
        }
        keyDirty_ = false;
        keyPoints_ = points;
    }
    UploadUniforms(*program_);
    if (pipelineDirty_) {
        ApplyPipelineState();
        pipelineDirty_ = false;
    }
    if (samplersDirty_) {
        ApplySamplers();
        samplersDirty_ = false;
    }
    if (!boundTexturesValid_) {
        BindTextures();
        boundTexturesValid_ = true;
    }
    // The stride arrives with the draw call and is no device state, so it is compared here along
    // with the format.
    if (layoutFvf_ != state_.fvf || layoutStride_ != stride) {
        SetVertexLayout(state_.fvf, stride);
        layoutFvf_ = state_.fvf;
        layoutStride_ = stride;
    }
    return true;
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  UINT stride)
{
    const std::size_t count = VerticesFor(type, primitiveCount);
    // Argument errors are reported first, also on a lost device; only a valid draw is then quietly
    // dropped while the device is lost.
    const HRESULT check = CheckDraw(state_.fvf, stride);
    if (FAILED(check) || vertices == nullptr || count == 0 || primitiveCount > caps_.MaxPrimitiveCount) {
        return FAILED(check) ? check : D3DERR_INVALIDCALL;
    }
    if (lossState_ != LossState::None || !MakeCurrent()) {
        return D3D_OK;
    }
    StreamVertices(vertices, count * stride);
    if (!PrepareDraw(type, stride)) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(count));
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    GlVertexBuffer* stream = state_.stream;
    const UINT stride = state_.streamStride;
    const std::size_t count = VerticesFor(type, primitiveCount);
    const HRESULT check = CheckDraw(state_.fvf, stride);
    if (FAILED(check)) {
        return check;
    }
    if (stream == nullptr || count == 0 || primitiveCount > caps_.MaxPrimitiveCount) {
        return D3DERR_INVALIDCALL;
    }
    const std::size_t begin = state_.streamOffset + static_cast<std::size_t>(startVertex) * stride;
    const std::size_t bytes = count * stride;
    // The remaining length is found by subtraction, after begin is known to lie inside, so no sum
    // can wrap. With a buffer of 100 bytes and a stride of 20, three vertices from vertex 2 fit:
    // begin is 40 and 60 bytes remain. From vertex 3 only 40 remain and the draw is refused.
    if (begin > stream->Length() || bytes > stream->Length() - begin) {
        return D3DERR_INVALIDCALL;
    }
    if (lossState_ != LossState::None || !MakeCurrent()) {
        return D3D_OK;
    }
    // Just the range that is drawn is copied, so the draw below starts at vertex 0 and not at
    // startVertex.
    StreamVertices(stream->Bytes() + begin, bytes);
    if (!PrepareDraw(type, stride)) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(count));
    return D3D_OK;
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                                         UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                         const void* vertices, UINT stride)
{
    const std::size_t count = VerticesFor(type, primitiveCount);
    const HRESULT check = CheckDraw(state_.fvf, stride);
    if (FAILED(check)) {
        return check;
    }
    if (indices == nullptr || vertices == nullptr || vertexCount == 0 || count == 0 ||
        primitiveCount > caps_.MaxPrimitiveCount || vertexCount > caps_.MaxVertexIndex ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    // Only the named vertex range is the caller's promise; an index outside it is refused, not read.
    const std::uint64_t low = minVertexIndex;
    // Computed in 64 bits so that the end of the range cannot wrap. With minVertexIndex 10 and
    // vertexCount 4, indices 10 to 13 are accepted.
    const std::uint64_t high = low + vertexCount;
    const std::size_t indexSize = indexFormat == D3DFMT_INDEX16 ? 2 : 4;
    // All indices are read before anything is sent. They are checked even when the device is lost,
    // so the result for bad indices does not depend on the loss.
    if (indexSize == 2) {
        const auto* p = static_cast<const std::uint16_t*>(indices);
        for (std::size_t i = 0; i < count; ++i) {
            if (p[i] < low || p[i] >= high) {
                return D3DERR_INVALIDCALL;
            }
        }
    } else {
        const auto* p = static_cast<const std::uint32_t*>(indices);
        for (std::size_t i = 0; i < count; ++i) {
            if (p[i] < low || p[i] >= high) {
                return D3DERR_INVALIDCALL;
            }
        }
    }
    if (lossState_ != LossState::None || !MakeCurrent()) {
        return D3D_OK;
    }
    // Vertices before the named range are never read. In the example of range 10 to 13, four
    // vertices are streamed and the base vertex of -10 below makes index 10 fetch the first of
    // them.
    const auto* first = static_cast<const std::uint8_t*>(vertices) + low * stride;
    StreamVertices(first, static_cast<std::size_t>(vertexCount) * stride);
    StreamIndices(indices, count * indexSize);
    if (!PrepareDraw(type, stride)) {
        return D3DERR_DRIVERINTERNALERROR;
    }
    // Only the named range was streamed, so index minVertexIndex is the buffer's first vertex.
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(count),
                             indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr,
                             -static_cast<GLint>(minVertexIndex));
    return D3D_OK;
}

// ---- read-back ----

HRESULT GlDevice::CopyTargetTo(GlTexture& texture, const RECT* source)
{
    const auto width = static_cast<LONG>(parameters_.BackBufferWidth);
    const auto height = static_cast<LONG>(parameters_.BackBufferHeight);
    const RECT part = source != nullptr ? *source : RECT{0, 0, width, height};
    D3DSURFACE_DESC desc{};
    // The part must lie inside the target and have exactly the size of the texture, so the copy
    // never scales. The texture must have a single level in A8R8G8B8 and already exist in GL.
    if (part.left < 0 || part.top < 0 || part.right > width || part.bottom > height ||
        part.left >= part.right || part.top >= part.bottom || texture.GetLevelCount() != 1 ||
        FAILED(texture.GetLevelDesc(0, &desc)) || desc.Format != D3DFMT_A8R8G8B8 ||
        static_cast<LONG>(desc.Width) != part.right - part.left ||
        static_cast<LONG>(desc.Height) != part.bottom - part.top || texture.GlName() == 0) {
        return D3DERR_INVALIDCALL;
    }
    if (lossState_ != LossState::None || !MakeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    // A framebuffer made for this one copy has the texture as its colour target, so GL can copy
    // without bringing the pixels back to the CPU.
    GLuint copy = 0;
    glGenFramebuffers(1, &copy);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copy);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.GlName(), 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context_->Framebuffer());
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    // A blit is cut by the scissor box, so the test is switched off for the copy and put back
    // afterwards if it was on.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // GL's rows run bottom up, a texture's rows top down: the copy turns them over, texel for pixel.
    const auto w = static_cast<GLint>(desc.Width);
    const auto h = static_cast<GLint>(desc.Height);
    const auto x = static_cast<GLint>(part.left);
    const auto y = static_cast<GLint>(height - part.bottom);
    // The destination rows are given from h down to 0, which makes the blit turn the picture over.
    // On a target 600 high, rows 100 to 200 from the top are GL rows 400 to 500; the topmost, GL
    // row 499, lands in texture row 0.
    glBlitFramebuffer(x, y, x + w, y + h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    // Sets both the drawing and the reading binding back to the device's target, before the
    // temporary framebuffer is deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, context_->Framebuffer());
    glDeleteFramebuffers(1, &copy);
    // The colour mask and the rest of the pipeline are set again before the next draw.
    pipelineDirty_ = true;
    applied_.valid = false;
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

HRESULT GlDevice::BeginFragmentCount()
{
    // GL allows one active query of this kind at a time, so counts cannot be nested. The context
    // is not made current here; the caller must have it so.
    if (fragmentCounting_) {
        return D3DERR_INVALIDCALL;
    }
    // The query object is made at first use and then kept, so the extension list is searched again
    // only as long as no object exists.
    if (fragmentQuery_ == 0) {
        if (!HasExtension("GL_ARB_pipeline_statistics_query")) {
            return E_NOTIMPL;
        }
        glGenQueries(1, &fragmentQuery_);
    }
    glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, fragmentQuery_);
    fragmentCounting_ = true;
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

HRESULT GlDevice::EndFragmentCount(unsigned long long* invocations)
{
    if (!fragmentCounting_) {
        return D3DERR_INVALIDCALL;
    }
    fragmentCounting_ = false;
    glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
    GLuint64 result = 0;
    // Asking for the result waits until GL has finished the counted draws, so this belongs in
    // measurements and not in normal frames. The pointer for the result must not be null.
    glGetQueryObjectui64v(fragmentQuery_, GL_QUERY_RESULT, &result);
    *invocations = result;
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

// Reads from the framebuffer the caller has bound for reading. GL delivers the bottom row first,
// so the rows are copied in reverse: with h = 3, output row 0 comes from row 2. The chosen format
// and type give each pixel as 0xAARRGGBB.
void GlDevice::ReadPixels(UINT w, UINT h, std::vector<DWORD>& pixels) const
{
    std::vector<DWORD> rows(static_cast<std::size_t>(w) * h);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 rows.data());
    // A back buffer without an alpha channel has no meaningful alpha to return, so it is made
    // opaque: 0x00123456 becomes 0xFF123456.
    const bool opaque = parameters_.BackBufferFormat != D3DFMT_A8R8G8B8;
    pixels.resize(rows.size());
    for (UINT y = 0; y < h; ++y) {
        const DWORD* source = rows.data() + static_cast<std::size_t>(h - 1 - y) * w;
        DWORD* target = pixels.data() + static_cast<std::size_t>(y) * w;
        for (UINT x = 0; x < w; ++x) {
            target[x] = opaque ? (source[x] | 0xFF000000u) : source[x];
        }
    }
}

HRESULT GlDevice::ReadBack(std::vector<DWORD>& pixels, UINT* width, UINT* height)
{
    if (!MakeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    UINT w = 0;
    UINT h = 0;
    context_->TargetSize(&w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, context_->Framebuffer());
    // GL_BACK names a buffer of the window's own framebuffer, number 0, and is not valid for a
    // framebuffer object, which reads from its colour attachment.
    if (context_->Framebuffer() == 0) {
        glReadBuffer(GL_BACK);
    }
    ReadPixels(w, h, pixels);
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

HRESULT GlDevice::ReadPresented(std::vector<DWORD>& pixels, UINT* width, UINT* height)
{
    UINT w = 0;
    UINT h = 0;
    if (!MakeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    // The drawing sent so far is completed before the window system is asked what it shows. Unlike
    // ReadBack, this returns what has reached the window, and it fails for a context that has
    // none.
    glFinish();
    if (!context_->ReadShown(pixels, &w, &h)) {
        return D3DERR_INVALIDCALL;
    }
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
    return D3D_OK;
}
