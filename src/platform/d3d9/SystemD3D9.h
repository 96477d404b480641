// The calls the Direct3D 9 backend makes into the system's d3d9.dll, behind plain C++ types. Only
// SystemD3D9.cpp includes the system headers: the layer's own D3D9Types.h defines the same names with the
// layer's types, and the two cannot meet in one translation unit.
//
// Structures whose layout the layer shares with the system's (D3DMATRIX, D3DVIEWPORT9, D3DMATERIAL9,
// D3DLIGHT9, D3DRECT, RECT, D3DDISPLAYMODE, D3DSURFACE_DESC, D3DVERTEXBUFFER_DESC; proved field by field in
// D3D9TypeChecks.cpp) travel as untyped pointers. The few whose layout differs (the system packs its
// structures to 4 bytes) have a plain copy here that both sides fill field by field. Enumerations and flags
// travel as their numbers, which the same checks prove equal.
#pragma once

#include <cstdint>
#include <vector>

namespace d3d9sys {

using Result = std::int32_t;

// A system COM object: IDirect3D9, IDirect3DDevice9 or one of the device's objects. Every call below that
// hands one out gives it with one reference, which the caller gives back with Release.
struct Object;

std::uint32_t AddRef(Object* object);
std::uint32_t Release(Object* object);

// Loads d3d9.dll once and calls its Direct3DCreate9. Null when the library or the function is missing or
// the system refuses the SDK version.
Object* CreateDirect3D(unsigned sdkVersion);

struct PresentParameters {
    std::uint32_t backBufferWidth;
    std::uint32_t backBufferHeight;
    std::uint32_t backBufferFormat;
    std::uint32_t backBufferCount;
    std::uint32_t multiSampleType;
    std::uint32_t multiSampleQuality;
    std::uint32_t swapEffect;
    void* deviceWindow;
    std::int32_t windowed;
    std::int32_t enableAutoDepthStencil;
    std::uint32_t autoDepthStencilFormat;
    std::uint32_t flags;
    std::uint32_t fullScreenRefreshRate;
    std::uint32_t presentationInterval;
};

struct CreationParameters {
    std::uint32_t adapter;
    std::uint32_t deviceType;
    void* focusWindow;
    std::uint32_t behaviourFlags;
};

struct AdapterIdentifier {
    char driver[512];
    char description[512];
    char deviceName[32];
    std::int64_t driverVersion;
    std::uint32_t vendorId;
    std::uint32_t deviceId;
    std::uint32_t subSysId;
    std::uint32_t revision;
    std::uint8_t deviceIdentifier[16]; // the GUID's 16 bytes as they lie in memory
    std::uint32_t whqlLevel;
};

// The capability fields the layer's D3DCAPS9 has, by the same names. X(type, name) for each, in order.
#define AQ_D3D9_CAPS_FIELDS(X)                                                                               \
    X(std::uint32_t, DeviceType)                                                                             \
    X(std::uint32_t, AdapterOrdinal)                                                                         \
    X(std::uint32_t, Caps)                                                                                   \
    X(std::uint32_t, Caps2)                                                                                  \
    X(std::uint32_t, Caps3)                                                                                  \
    X(std::uint32_t, PresentationIntervals)                                                                  \
    X(std::uint32_t, CursorCaps)                                                                             \
    X(std::uint32_t, DevCaps)                                                                                \
    X(std::uint32_t, PrimitiveMiscCaps)                                                                      \
    X(std::uint32_t, RasterCaps)                                                                             \
    X(std::uint32_t, ZCmpCaps)                                                                               \
    X(std::uint32_t, SrcBlendCaps)                                                                           \
    X(std::uint32_t, DestBlendCaps)                                                                          \
    X(std::uint32_t, AlphaCmpCaps)                                                                           \
    X(std::uint32_t, ShadeCaps)                                                                              \
    X(std::uint32_t, TextureCaps)                                                                            \
    X(std::uint32_t, TextureFilterCaps)                                                                      \
    X(std::uint32_t, CubeTextureFilterCaps)                                                                  \
    X(std::uint32_t, VolumeTextureFilterCaps)                                                                \
    X(std::uint32_t, TextureAddressCaps)                                                                     \
    X(std::uint32_t, VolumeTextureAddressCaps)                                                               \
    X(std::uint32_t, LineCaps)                                                                               \
    X(std::uint32_t, MaxTextureWidth)                                                                        \
    X(std::uint32_t, MaxTextureHeight)                                                                       \
    X(std::uint32_t, MaxVolumeExtent)                                                                        \
    X(std::uint32_t, MaxTextureRepeat)                                                                       \
    X(std::uint32_t, MaxTextureAspectRatio)                                                                  \
    X(std::uint32_t, MaxAnisotropy)                                                                          \
    X(float, MaxVertexW)                                                                                     \
    X(float, GuardBandLeft)                                                                                  \
    X(float, GuardBandTop)                                                                                   \
    X(float, GuardBandRight)                                                                                 \
    X(float, GuardBandBottom)                                                                                \
    X(float, ExtentsAdjust)                                                                                  \
    X(std::uint32_t, StencilCaps)                                                                            \
    X(std::uint32_t, FVFCaps)                                                                                \
    X(std::uint32_t, TextureOpCaps)                                                                          \
    X(std::uint32_t, MaxTextureBlendStages)                                                                  \
    X(std::uint32_t, MaxSimultaneousTextures)                                                                \
    X(std::uint32_t, VertexProcessingCaps)                                                                   \
    X(std::uint32_t, MaxActiveLights)                                                                        \
    X(std::uint32_t, MaxUserClipPlanes)                                                                      \
    X(std::uint32_t, MaxVertexBlendMatrices)                                                                 \
    X(std::uint32_t, MaxVertexBlendMatrixIndex)                                                              \
    X(float, MaxPointSize)                                                                                   \
    X(std::uint32_t, MaxPrimitiveCount)                                                                      \
    X(std::uint32_t, MaxVertexIndex)                                                                         \
    X(std::uint32_t, MaxStreams)                                                                             \
    X(std::uint32_t, MaxStreamStride)                                                                        \
    X(std::uint32_t, VertexShaderVersion)                                                                    \
    X(std::uint32_t, MaxVertexShaderConst)                                                                   \
    X(std::uint32_t, PixelShaderVersion)

struct Caps {
#define AQ_D3D9_CAPS_MEMBER(type, name) type name;
    AQ_D3D9_CAPS_FIELDS(AQ_D3D9_CAPS_MEMBER)
#undef AQ_D3D9_CAPS_MEMBER
};

// A window that is never shown, width x height client pixels, for devices that draw offscreen. Null when
// it cannot be made. DestroyHiddenWindow takes it down again.
void* CreateHiddenWindow(unsigned width, unsigned height);
void DestroyHiddenWindow(void* window);

// The desktop area of a system monitor (GetMonitorInfo). False for a handle the system does not know.
bool MonitorArea(void* monitor, long& left, long& top, long& right, long& bottom);

// ---- the Direct3D object ----
unsigned AdapterCount(Object* direct3d);
Result GetAdapterIdentifier(Object* direct3d, unsigned adapter, std::uint32_t flags, AdapterIdentifier* out);
unsigned AdapterModeCount(Object* direct3d, unsigned adapter, std::uint32_t format);
Result EnumAdapterModes(Object* direct3d, unsigned adapter, std::uint32_t format, unsigned mode,
                        void* displayMode);
Result GetAdapterDisplayMode(Object* direct3d, unsigned adapter, void* displayMode);
Result CheckDeviceType(Object* direct3d, unsigned adapter, std::uint32_t type, std::uint32_t adapterFormat,
                       std::uint32_t backBufferFormat, int windowed);
Result CheckDeviceFormat(Object* direct3d, unsigned adapter, std::uint32_t type, std::uint32_t adapterFormat,
                         std::uint32_t usage, std::uint32_t resourceType, std::uint32_t checkFormat);
Result CheckDepthStencilMatch(Object* direct3d, unsigned adapter, std::uint32_t type,
                              std::uint32_t adapterFormat, std::uint32_t renderTargetFormat,
                              std::uint32_t depthStencilFormat);
Result GetAdapterCaps(Object* direct3d, unsigned adapter, std::uint32_t type, Caps* caps);
void* AdapterMonitor(Object* direct3d, unsigned adapter);
// parameters are read and written back as the system completes them.
Result CreateDevice(Object* direct3d, unsigned adapter, std::uint32_t type, void* focusWindow,
                    std::uint32_t behaviourFlags, PresentParameters* parameters, Object** device);

// ---- the device ----
Result TestCooperativeLevel(Object* device);
Result Reset(Object* device, PresentParameters* parameters);
Result Present(Object* device);
Result GetDeviceCaps(Object* device, Caps* caps);
Result GetDisplayMode(Object* device, unsigned swapChain, void* displayMode);
Result GetCreationParameters(Object* device, CreationParameters* out);
Result GetBackBuffer(Object* device, unsigned swapChain, unsigned index, Object** surface);
Result GetRenderTarget(Object* device, unsigned index, Object** surface);
Result CreateTexture(Object* device, unsigned width, unsigned height, unsigned levels, std::uint32_t usage,
                     std::uint32_t format, std::uint32_t pool, Object** texture);
Result CreateVertexBuffer(Object* device, unsigned length, std::uint32_t usage, std::uint32_t fvf,
                          std::uint32_t pool, Object** buffer);
Result BeginScene(Object* device);
Result EndScene(Object* device);
Result Clear(Object* device, std::uint32_t count, const void* rects, std::uint32_t flags,
             std::uint32_t colour, float z, std::uint32_t stencil);

// The device's structured states, each set and read as the layer's structure of the same name.
enum class Block { Transform, Viewport, Material, Light };
// index: the transform state for Transform, the light for Light, unused otherwise.
Result SetBlock(Object* device, Block block, std::uint32_t index, const void* value);
Result GetBlock(Object* device, Block block, std::uint32_t index, void* value);
Result LightEnable(Object* device, std::uint32_t index, int enable);

// The numbered states: render states (stage unused), texture-stage states and sampler states.
enum class State { Render, TextureStage, Sampler };
Result SetState(Object* device, State kind, std::uint32_t stage, std::uint32_t type, std::uint32_t value);
Result GetState(Object* device, State kind, std::uint32_t stage, std::uint32_t type, std::uint32_t* value);

Result CreateStateBlock(Object* device, std::uint32_t type, Object** block);
Result BeginStateBlock(Object* device);
Result EndStateBlock(Object* device, Object** block);
Result CaptureStateBlock(Object* block);
Result ApplyStateBlock(Object* block);

// texture: a texture of this device or null.
Result SetTexture(Object* device, std::uint32_t stage, Object* texture);
// The texture bound to a stage (with a reference), or null.
Result GetTexture(Object* device, std::uint32_t stage, Object** texture);
Result SetFVF(Object* device, std::uint32_t fvf);
Result GetFVF(Object* device, std::uint32_t* fvf);
// Fixed-function drawing: no vertex and no pixel shader.
Result ClearShaders(Object* device, bool vertex, bool pixel);
Result SetStreamSource(Object* device, unsigned stream, Object* buffer, unsigned offset, unsigned stride);
// The vertex buffer of a stream (with a reference, or null) and its offset and stride.
Result GetStreamSource(Object* device, unsigned stream, Object** buffer, unsigned* offset, unsigned* stride);
Result DrawPrimitive(Object* device, std::uint32_t type, unsigned startVertex, unsigned primitiveCount);
Result DrawPrimitiveUP(Object* device, std::uint32_t type, unsigned primitiveCount, const void* vertices,
                       unsigned stride);
Result DrawIndexedPrimitiveUP(Object* device, std::uint32_t type, unsigned minVertexIndex,
                              unsigned vertexCount, unsigned primitiveCount, const void* indices,
                              std::uint32_t indexFormat, const void* vertices, unsigned stride);

// The current render target's pixels as 0xAARRGGBB, top row first, copied to system memory with
// GetRenderTargetData: alpha as drawn when keepAlpha is true and the format has it, 0xFF otherwise. Fails for
// formats other than the 32-bit ones.
Result ReadRenderTarget(Object* device, bool keepAlpha, std::vector<std::uint32_t>& pixels, unsigned& width,
                        unsigned& height);

// Waits until the device has carried out everything issued so far (an event query).
Result Finish(Object* device);

// ---- textures, surfaces, vertex buffers ----
unsigned LevelCount(Object* texture);
Result GetLevelDesc(Object* texture, unsigned level, void* desc);
Result LockRect(Object* texture, unsigned level, int* pitch, void** bits, const void* rect,
                std::uint32_t flags);
Result UnlockRect(Object* texture, unsigned level);
Result GetSurfaceDesc(Object* surface, void* desc);
Result LockBuffer(Object* buffer, unsigned offset, unsigned size, void** data, std::uint32_t flags);
Result UnlockBuffer(Object* buffer);
Result GetBufferDesc(Object* buffer, void* desc);

} // namespace d3d9sys
