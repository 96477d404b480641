// The Direct3D 9 device on OpenGL 3.3 core: states are kept as Direct3D defines them and turned into GL
// state and a fixed-function shader variant when something is drawn. User-memory vertices and indices
// stream through one vertex and one index buffer, refilled by every draw.
#pragma once

#include "platform/gl/DeviceState.h"
#include "platform/gl/FixedFunctionProgram.h"
#include "platform/gl/Gl.h"
#include "platform/gl/GlContext.h"
#include "platform/gl/TextureLevelWriter.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class GlResource;
class GlStateBlock;
class GlTexture;
class GlVertexBuffer;

class GlDevice final : public IDirect3DDevice9, public TextureFromLevelsMaker {
public:
    // Takes the context (current on this thread) and a reference to direct3d. parameters are complete
    // (back-buffer size known). Call Initialise before use.
    GlDevice(std::unique_ptr<GlContext> context, IDirect3D9* direct3d, const D3DCAPS9& caps,
             const D3DDEVICE_CREATION_PARAMETERS& creation, const D3DPRESENT_PARAMETERS& parameters,
             const D3DDISPLAYMODE& displayMode);
    // Creates the GL objects; false when the context cannot give them.
    bool Initialise();

    bool MakeCurrent();
    // A texture bound itself to upload texels: the device's bindings are unknown until the next draw.
    void TextureBindingChanged()
    {
        boundTexturesValid_ = false;
        for (GLuint& name : boundNames_) {
            name = kUnknownName;
        }
    }
    void RegisterResource(GlResource* resource) { resources_.insert(resource); }
    void UnregisterResource(GlResource* resource) { resources_.erase(resource); }
    void RegisterStateBlock(GlStateBlock* block) { stateBlocks_.insert(block); }
    void UnregisterStateBlock(GlStateBlock* block) { stateBlocks_.erase(block); }
    void CaptureInto(DeviceState& state, const StateMask& mask);
    void ApplyFrom(const DeviceState& state, const StateMask& mask);

    // The back buffer as 0xAARRGGBB pixels, top row first.
    HRESULT ReadBack(std::vector<DWORD>& pixels, UINT* width, UINT* height);
    // What the device's window shows (the frame last presented) as 0xAARRGGBB pixels at the window's size,
    // top row first; D3DERR_INVALIDCALL for a device without a window.
    HRESULT ReadPresented(std::vector<DWORD>& pixels, UINT* width, UINT* height);
    void ForceLoss() { lossState_ = LossState::Forced; }
    // Fragment-shader invocation counting (see BeginFragmentCount in HeadlessDevice.h).
    HRESULT BeginFragmentCount();
    HRESULT EndFragmentCount(unsigned long long* invocations);
    // See CopyBackBufferToTexture in D3D9.h.
    HRESULT CopyTargetTo(GlTexture& texture, const RECT* source);
    // The display mode reported by GetDisplayMode (changed by full-screen Reset).
    void SetDisplayMode(const D3DDISPLAYMODE& mode) { displayMode_ = mode; }

    DWORD AddRef() override { return ++references_; }
    DWORD Release() override;

    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* destination, HWND window,
                    const void* dirtyRegion) override;
    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void** sharedHandle) override;
    HRESULT CreateTextureFromLevels(UINT width, UINT height, D3DFORMAT format,
                                    const std::vector<const void*>& levels,
                                    IDirect3DTexture9** texture) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void** sharedHandle) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override;
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(IDirect3DStateBlock9** block) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                                   UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;

private:
    ~GlDevice() override;
    // Both ways of making a texture: zeroed levels when `texels` is null.
    HRESULT MakeTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        const std::vector<const void*>* texels, IDirect3DTexture9** texture);

    // Forced: a lost context (reported lost once); Lost: the window is hidden or minimised; NotReset:
    // usable again after a Reset.
    enum class LossState { None, Forced, Lost, NotReset };
    // Uniform groups, each with a version bumped when its values change.
    enum UniformGroup {
        kTransformGroup,
        kViewportGroup,
        kLightGroup,
        kTextureMatrixGroup,
        kPixelGroup,
        kPointGroup,
        kGroupCount
    };

    // Where a state call writes: the recording block or the device.
    DeviceState& Target() { return recording_ != nullptr ? *recordingState_ : state_; }
    bool Recording() const { return recording_ != nullptr; }
    void SetTextureInto(DeviceState& state, DWORD stage, GlTexture* texture);
    void SetStreamInto(DeviceState& state, GlVertexBuffer* buffer, UINT offset, UINT stride);
    void MarkRenderStateDirty(D3DRENDERSTATETYPE state);
    void MarkAllDirty();
    void ReleaseStateReferences(DeviceState& state);

    // Drawing.
    HRESULT CheckDraw(DWORD fvf, UINT stride) const;
    void StreamVertices(const void* data, std::size_t bytes);
    void StreamIndices(const void* data, std::size_t bytes);
    bool PrepareDraw(D3DPRIMITIVETYPE type, UINT stride);
    void ApplyPipelineState();
    void ApplySamplers();
    void BindTextures();
    void SetVertexLayout(DWORD fvf, UINT stride);
    void UploadUniforms(FixedFunctionProgram& program);
    ProgramKey BuildKey(bool points) const;
    static bool HasExtension(const char* extension);
    // Reads w x h pixels of the bound read framebuffer's read buffer, top row first.
    void ReadPixels(UINT w, UINT h, std::vector<DWORD>& pixels) const;

    std::unique_ptr<GlContext> context_;
    IDirect3D9* direct3d_;
    D3DCAPS9 caps_;
    D3DDEVICE_CREATION_PARAMETERS creation_;
    D3DPRESENT_PARAMETERS parameters_;
    D3DDISPLAYMODE displayMode_;
    DWORD references_ = 1;

    DeviceState state_;
    GlStateBlock* recording_ = nullptr;
    DeviceState* recordingState_ = nullptr;
    std::unordered_set<GlResource*> resources_;
    std::unordered_set<GlStateBlock*> stateBlocks_;

    bool inScene_ = false;
    LossState lossState_ = LossState::None;
    std::chrono::steady_clock::time_point lastReset_ = std::chrono::steady_clock::now();

    // GL objects and what has been applied to them.
    GLuint vertexArray_ = 0;
    GLuint vertexStream_ = 0;
    GLuint indexStream_ = 0;
    GLuint samplers_[kPipelineStages] = {};
    GLuint fragmentQuery_ = 0; // made on first use
    bool fragmentCounting_ = false;
    bool earlyTestsSupported_ = false; // layout(early_fragment_tests)
    ProgramCache programs_;
    FixedFunctionProgram* program_ = nullptr;
    bool keyDirty_ = true;
    bool pipelineDirty_ = true;
    bool samplersDirty_ = true;
    bool boundTexturesValid_ = false;
    DWORD layoutFvf_ = 0xFFFFFFFF;
    UINT layoutStride_ = 0;
    bool keyPoints_ = false;
    std::uint64_t versions_[kGroupCount] = {1, 1, 1, 1, 1, 1};

    // What the GL context holds, so that a draw after a state change issues only the GL calls whose values
    // differ (llvmpipe revalidates its pipeline on every state call).
    static constexpr GLuint kUnknownName = 0xFFFFFFFFu;
    struct AppliedPipeline {
        bool valid = false;
        bool depthTest = false;
        GLenum depthFunc = 0;
        bool depthWrite = false;
        bool blend = false;
        GLenum blendSource = 0;
        GLenum blendDestination = 0;
        GLenum blendEquation = 0;
        DWORD cullMode = 0;
        GLenum polygonMode = 0;
        DWORD colourMask = 0;
        bool stencil = false;
        DWORD stencilFunc = 0;
        DWORD stencilRef = 0;
        DWORD stencilMask = 0;
        DWORD stencilOps[3] = {};
        DWORD stencilWriteMask = 0;
        GLint viewport[4] = {};
    };
    AppliedPipeline applied_;
    GLuint boundNames_[kPipelineStages] = {kUnknownName, kUnknownName};
};
