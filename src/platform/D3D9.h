// The graphics device: the subset of Direct3D 9's interfaces that the system draws with, shaped as Direct3D 9
// shapes them. Every method returns an HRESULT (D3D_OK or a negative D3DERR_* code) unless it is a count.
//
// Ownership follows the reference-counting rules of the original: an object handed out through an out
// parameter (CreateDevice, CreateTexture, GetDirect3D, GetRenderTarget ...) carries one reference that the
// caller gives back with Release(). Objects are used on the thread that created the device.
#pragma once

#include "platform/D3D9Types.h"
#include "platform/Unknown.h"

class IDirect3DDevice9;

// Anything a device creates.
class IDirect3DResource9 : public IUnknown {
public:
    // The device that created this resource, with a reference added.
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual DWORD GetLevelCount() = 0;
};

// A 2-D texture with a chain of levels, level 0 the largest.
class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // Gives the level's texels (rows of Pitch bytes, top row first) for writing, and for reading back what
    // was written before. rect may be null for the whole level. Flags: D3DLOCK_DISCARD, D3DLOCK_READONLY.
    // The memory is valid until UnlockRect, which hands the level to the renderer.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

// A surface: here the back buffer of a device, which is only described.
class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
};

// Vertex memory that DrawPrimitive reads through SetStreamSource.
class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    // Gives size bytes from offset (size 0: to the end) for writing until Unlock. D3DLOCK_DISCARD gives
    // memory whose earlier contents are undefined.
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

// A recorded set of device states. Capture refreshes the recorded values from the device; Apply sets them.
class IDirect3DStateBlock9 : public IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT Capture() = 0;
    virtual HRESULT Apply() = 0;
};

// Shader objects are never created: the device draws only with its fixed-function states, and the Set calls
// accept null (no shader) alone.
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

class IDirect3D9;

// A rendering device for one window (or an offscreen target).
class IDirect3DDevice9 : public IUnknown {
public:
    // D3D_OK while the device can draw; D3DERR_DEVICELOST while it cannot (nothing is drawn or presented);
    // D3DERR_DEVICENOTRESET once Reset will bring it back.
    virtual HRESULT TestCooperativeLevel() = 0;
    // Resizes the back buffer and returns every state to its default. Default-pool resources and state
    // blocks must have been released first (D3DERR_INVALIDCALL otherwise); managed textures survive.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    // Shows the back buffer; the four arguments must be null (the whole buffer to the device window).
    virtual HRESULT Present(const RECT* source, const RECT* destination, HWND window,
                            const void* dirtyRegion) = 0;

    virtual HRESULT GetDirect3D(IDirect3D9** direct3d) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) = 0;
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;

    // levels 0 makes the whole chain down to 1 x 1. usage 0 or D3DUSAGE_DYNAMIC; formats D3DFMT_A8R8G8B8,
    // X8R8G8B8, A4R4G4B4, R5G6B5, A1R5G5B5, X1R5G5B5; sharedHandle must be null.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, void** sharedHandle) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, void** sharedHandle) = 0;

    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Fills the viewport (or the given rectangles inside it) with colour, depth and stencil by the flags.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) = 0;

    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    // Lights 0 to 7. Switching a light off always succeeds; switching one on is refused with
    // D3DERR_NOTAVAILABLE, as the GL device lights with the ambient term only (the Windows device refuses
    // it too, so both draw the same picture).
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;

    // A float-valued state (D3DRS_POINTSIZE ...) is passed as the float's bits.
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;

    virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) = 0;
    // Between these two, state calls are recorded into the new block instead of changing the device.
    virtual HRESULT BeginStateBlock() = 0;
    virtual HRESULT EndStateBlock(IDirect3DStateBlock9** block) = 0;

    // The device keeps a reference to a set texture until another one (or null) replaces it.
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;

    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                                    UINT stride) = 0;

    // Draws from the vertex buffer of stream 0, starting at vertex startVertex. Inside a scene only.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    // Draws from the caller's memory, which is read before the call returns. Inside a scene only.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride) = 0;
    // Indices (D3DFMT_INDEX16 or INDEX32) count from the start of vertices and must lie in
    // minVertexIndex .. minVertexIndex + vertexCount - 1 (D3DERR_INVALIDCALL otherwise).
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride) = 0;
};

// The Direct3D object: the adapters (one per monitor), their modes and device types, and device creation.
class IDirect3D9 : public IUnknown {
public:
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    // The number of modes of one format (D3DFMT_X8R8G8B8, R5G6B5, X1R5G5B5), each size and refresh rate once.
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode,
                                     D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    // The monitor the adapter drives (the handle the monitor functions give for that display).
    virtual HMONITOR GetAdapterMonitor(UINT adapter) = 0;
    // Creates a device presenting into parameters->hDeviceWindow (or focusWindow when that is null).
    // Full screen (Windowed FALSE) switches the adapter's display to the back buffer's size and format.
    // Back-buffer width and height 0 in windowed mode take the window's client size and are written back.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
};

// Creates the Direct3D object over the system's displays (or over the adapter source installed for tests,
// see platform/AdapterSource.h). Null when sdkVersion is not D3D_SDK_VERSION (or 31, the SDK the system was
// first built with) or no display can be reached. The caller releases it.
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// How many frames the devices of this process have presented so far (Present calls that succeeded), for
// tests that check the frame pace from outside the frame loop.
unsigned long long PresentedFrameCount();

// Copies the device's back buffer, as drawn so far, or its part `source` (left and top inclusive, right and
// bottom exclusive) when given, into level 0 of `texture` (a texture of this device of that size in
// D3DFMT_A8R8G8B8, made with one level), pixel for pixel and top row first as the texture's rows are, alpha
// included. So a picture the device drew can be read again 1:1 with point sampling. D3DERR_INVALIDCALL for
// a device or texture of another kind or size, or a part not inside the back buffer.
HRESULT CopyBackBufferToTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture,
                                const RECT* source = nullptr);
