// The graphics device on Windows: the layer's IDirect3DDevice9 over the system's Direct3D 9 device. Calls
// go to the system device as they are; on top of it the device keeps what the layer's contract promises on
// every target: references to the set textures, draws only inside a scene, index ranges checked before the
// system reads them, lights switched on refused (the GL device lights with the ambient term only, so both
// draw the same picture), a loss that tests can force, and a count of presented frames.
#pragma once

#include "platform/D3D9.h"
#include "platform/d3d9/SystemD3D9.h"

#include <vector>

class D3D9Object;
class D3D9Texture;
class D3D9VertexBuffer;

class D3D9Device final : public IDirect3DDevice9 {
public:
    // Takes over the reference to `system`; adds one to direct3d, the object GetDirect3D gives.
    D3D9Device(IDirect3D9* direct3d, d3d9sys::Object* system);
    D3D9Device(const D3D9Device&) = delete;
    D3D9Device& operator=(const D3D9Device&) = delete;

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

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

    d3d9sys::Object* System() const { return system_; }
    void RegisterObject(D3D9Object* object) { objects_.push_back(object); }
    void UnregisterObject(D3D9Object* object);
    // Reads back from the system device which textures, vertex format and stream are set, after a state
    // block changed them.
    void SyncBindings();
    // The next TestCooperativeLevel answers D3DERR_DEVICELOST, later ones D3DERR_DEVICENOTRESET until Reset.
    void ForceLoss() { loss_ = ForcedLoss::Lost; }
    // Where and how the device was asked for: Reset widens the back buffer on the same adapter and device
    // type, and GetCreationParameters reports the focus window and behaviour flags asked for.
    void SetOrigin(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags, bool widened)
    {
        adapter_ = adapter;
        type_ = type;
        focusWindow_ = focusWindow;
        behaviourFlags_ = behaviourFlags;
        widened_ = widened;
    }
    // True when the system's back buffer is A8R8G8B8 standing in for the X8R8G8B8 one asked for.
    bool Widened() const { return widened_; }
    // Makes the device an offscreen one: it destroys `window` (a hidden window of its own) after the system
    // device has gone, and reports the display mode and creation it stands for instead of the hidden
    // window's.
    void MakeOffscreen(void* window, const D3DDISPLAYMODE& mode,
                       const D3DDEVICE_CREATION_PARAMETERS& creation)
    {
        ownedWindow_ = window;
        offscreenMode_ = mode;
        offscreenCreation_ = creation;
    }

private:
    enum class ForcedLoss { None, Lost, NotReset };

    ~D3D9Device() override;
    void ReleaseBindings();
    void Bind(DWORD stage, D3D9Texture* texture);
    // This device's wrapper of a system object, or null; gives back the reference the system handed out.
    template <typename Wrapper> Wrapper* Find(d3d9sys::Object* system);
    // D3D_OK for a draw inside the scene of a primitive count that draws something, with a position in the
    // vertex format and vertices at least as wide as it.
    HRESULT CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT stride);

    IDirect3D9* direct3d_;
    d3d9sys::Object* system_;
    ULONG references_ = 1;
    std::vector<D3D9Object*> objects_;
    D3D9Texture* textures_[D3DMAX_TEXTURE_STAGES] = {};
    D3D9VertexBuffer* stream_ = nullptr;
    UINT streamOffset_ = 0;
    UINT streamStride_ = 0;
    // The vertex format as set: the system ignores a format of 0, which the device refuses to draw with.
    DWORD fvf_ = 0;
    bool inScene_ = false;
    bool recording_ = false;
    ForcedLoss loss_ = ForcedLoss::None;
    UINT adapter_ = 0;
    D3DDEVTYPE type_ = D3DDEVTYPE_HAL;
    HWND focusWindow_ = nullptr;
    DWORD behaviourFlags_ = 0;
    bool widened_ = false;
    void* ownedWindow_ = nullptr;
    D3DDISPLAYMODE offscreenMode_{};
    D3DDEVICE_CREATION_PARAMETERS offscreenCreation_{};
};

// How devices reach the window system's own windows and monitors. aq_gfx_system registers the window layer's
// at start-up; without it (tests on fake windows, offscreen devices on hidden system windows) handles pass
// to the system as they are.
struct D3D9WindowLink {
    HWND (*systemWindow)(HWND window) = nullptr; // the system window behind one of the layer's
    HMONITOR(*monitorCovering)
    (const RECT& area) = nullptr; // the layer's monitor over a system monitor's area
};
void RegisterD3D9WindowLink(const D3D9WindowLink& link);
// The system window for a window handle given to the device (null stays null).
HWND SystemWindowOf(HWND window);
// The layer's monitor for a system monitor handle.
HMONITOR LayerMonitorOf(void* systemMonitor);

// Asks the system for an A8R8G8B8 back buffer in place of an X8R8G8B8 one (or the desktop's X8R8G8B8 for a
// windowed D3DFMT_UNKNOWN) where direct3d allows it: the GL device keeps the alpha that draws write into its
// back buffer, and CopyBackBufferToTexture hands it on, so pictures drawn to be read again keep their
// transparency on both targets. True when system was changed; RestoreBackBufferFormat undoes it in the
// parameters the system completed.
bool WidenBackBuffer(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, d3d9sys::PresentParameters& system);
void RestoreBackBufferFormat(bool widened, D3DPRESENT_PARAMETERS& parameters);

// The layer's structures to and from the plain ones that cross to the system side.
d3d9sys::PresentParameters ToSystem(const D3DPRESENT_PARAMETERS& parameters);
void FromSystem(const d3d9sys::PresentParameters& system, D3DPRESENT_PARAMETERS& parameters);
void FromSystem(const d3d9sys::Caps& system, D3DCAPS9& caps);
