// The offscreen adapter and the headless device helpers.
#include "platform/egl/HeadlessAdapterSource.h"

#include "platform/HeadlessDevice.h"
#include "platform/egl/EglDisplay.h"
#include "platform/egl/EglHeadlessContext.h"
#include "platform/gl/GlDevice.h"
#include "platform/gl/GlDirect3D.h"
#include "platform/gl/GlDriverInfo.h"

#include <mutex>
#include <optional>

namespace {

// The driver behind offscreen contexts, read once from a probe context.
const std::optional<GlDriverInfo>& OffscreenDriver()
{
    // A failed probe is kept as well: info stays empty for the life of the process.
    static std::once_flag once;
    static std::optional<GlDriverInfo> info;
    std::call_once(once, [] {
        EGLDisplay display = SurfacelessDisplay();
        EGLContext context = CreateCoreContext(display);
        if (context == EGL_NO_CONTEXT) {
            return;
        }
        // The probe may run while another context is in use on this thread, so that one is
        // remembered and put back afterwards.
        EGLContext previous = eglGetCurrentContext();
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            info = ReadGlDriverInfo();
        }
        // Also takes the probe context out of use before it is destroyed. When nothing was current
        // before, previous is EGL_NO_CONTEXT and this just releases the probe.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
        eglDestroyContext(display, context);
    });
    return info;
}

} // namespace

// The first call pays for creating the probe context; later ones read the stored answer.
bool HeadlessAdapterSource::Available()
{
    return OffscreenDriver().has_value();
}

HeadlessAdapterSource::HeadlessAdapterSource(UINT width, UINT height) : width_(width), height_(height) {}

// Without a driver the list is empty, which makes CreateDevice reject any adapter number.
std::vector<AdapterDescription> HeadlessAdapterSource::Adapters()
{
    const auto& driver = OffscreenDriver();
    if (!driver) {
        return {};
    }
    AdapterDescription adapter;
    DescribeDriver(*driver, adapter);
    adapter.deviceName = "offscreen";
    adapter.desktopMode = D3DDISPLAYMODE{width_, height_, 60, D3DFMT_X8R8G8B8};
    static const UINT kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}};
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const auto& size : kSizes) {
            // Both dimensions must fit. For a 1200x900 desktop, 640x480, 800x600 and 1024x768
            // pass, 1280x720 is too wide, and the desktop size follows: four modes per format,
            // eight in all.
            if (size[0] <= width_ && size[1] <= height_) {
                adapter.modes.push_back(D3DDISPLAYMODE{size[0], size[1], 60, format});
            }
        }
        adapter.modes.push_back(D3DDISPLAYMODE{width_, height_, 60, format});
    }
    return {adapter};
}

HRESULT CreateOffscreenDevice(IDirect3D9* direct3d, const AdapterDescription& adapter, UINT ordinal,
                              D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                              D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    // Works on a copy, so the caller's parameters and device pointer are written only once the
    // device is complete.
    D3DPRESENT_PARAMETERS p = *parameters;
    // Only windowed sizes are filled in. A full-screen request with a zero size reaches
    // EglHeadlessContext::Create, which refuses it, and the caller gets D3DERR_NOTAVAILABLE.
    if (p.Windowed) {
        if (p.BackBufferWidth == 0) {
            p.BackBufferWidth = adapter.desktopMode.Width;
        }
        if (p.BackBufferHeight == 0) {
            p.BackBufferHeight = adapter.desktopMode.Height;
        }
    }
    if (p.BackBufferCount == 0) {
        p.BackBufferCount = 1;
    }
    std::unique_ptr<EglHeadlessContext> context = EglHeadlessContext::Create(p);
    if (!context) {
        return D3DERR_NOTAVAILABLE;
    }
    // A windowed device leaves the display at the desktop mode; a full-screen one sets the mode
    // its back buffer describes.
    const D3DDISPLAYMODE mode = p.Windowed ? adapter.desktopMode
                                           : D3DDISPLAYMODE{p.BackBufferWidth, p.BackBufferHeight,
                                                            p.FullScreen_RefreshRateInHz, p.BackBufferFormat};
    const D3DDEVICE_CREATION_PARAMETERS creation{ordinal, type, focusWindow, behaviourFlags};
    // The context moves into the device, so after this line the device is responsible for it.
    auto* created = new GlDevice(std::move(context), direct3d,
                                 BuildDeviceCaps(ordinal, type, adapter.maxTextureSize), creation, p, mode);
    if (!created->Initialise()) {
        // The device is reference counted, so a failed one is given up with Release rather than
        // delete.
        created->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *parameters = p;
    *device = created;
    return D3D_OK;
}

// Looks the adapter up by its number in a freshly built list. That list has at most one entry, so
// 0 is the only number that can succeed.
HRESULT HeadlessAdapterSource::CreateDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type,
                                            HWND focusWindow, DWORD behaviourFlags,
                                            D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    const std::vector<AdapterDescription> adapters = Adapters();
    if (adapter >= adapters.size()) {
        return D3DERR_INVALIDCALL;
    }
    return CreateOffscreenDevice(direct3d, adapters[adapter], adapter, type, focusWindow, behaviourFlags,
                                 parameters, device);
}

std::shared_ptr<AdapterSource> CreateHeadlessAdapterSource(UINT width, UINT height)
{
    return std::make_shared<HeadlessAdapterSource>(width, height);
}

// Returns null when offscreen GL is unavailable; otherwise the caller owns the returned reference.
IDirect3D9* CreateHeadlessDirect3D(UINT width, UINT height)
{
    if (!HeadlessAdapterSource::Available()) {
        return nullptr;
    }
    return CreateDirect3D(CreateHeadlessAdapterSource(width, height));
}

// Builds a windowed device with one back buffer of the given size and a depth-stencil buffer, and
// hands its reference to the caller. Null means that either the Direct3D object or the device
// could not be made.
IDirect3DDevice9* CreateHeadlessDevice(UINT width, UINT height)
{
    IDirect3D9* direct3d = CreateHeadlessDirect3D(width, height);
    if (direct3d == nullptr) {
        return nullptr;
    }
    D3DCAPS9 caps{};
    // Prefers the hardware type and falls back to the software type when the adapter reports no
    // hardware capabilities.
    const D3DDEVTYPE type =
        SUCCEEDED(direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps)) ? D3DDEVTYPE_HAL : D3DDEVTYPE_SW;
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    // Stays null when creation fails, because CreateOffscreenDevice writes the pointer only on
    // success; that is how the failure reaches the caller.
    IDirect3DDevice9* device = nullptr;
    direct3d->CreateDevice(0, type, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
    direct3d->Release(); // the device keeps its own reference
    return device;
}
