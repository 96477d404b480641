// Offscreen devices on Windows: the adapter source of platform/egl/HeadlessAdapterSource.h over the system's
// first adapter, whose devices are the system's Direct3D 9 devices on windows that are never shown. Tests and
// the program's offscreen rendering use it as they use the EGL one elsewhere, and test sources make their
// devices with CreateOffscreenDevice.
#include "platform/HeadlessDevice.h"
#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/SystemD3D9.h"
#include "platform/egl/HeadlessAdapterSource.h"
#include "platform/gl/GlDirect3D.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The system's Direct3D object, made for one question or device and given back.
class SystemDirect3D {
public:
    SystemDirect3D() : object_(d3d9sys::CreateDirect3D(D3D_SDK_VERSION)) {}
    SystemDirect3D(const SystemDirect3D&) = delete;
    SystemDirect3D& operator=(const SystemDirect3D&) = delete;
    ~SystemDirect3D()
    {
        if (object_ != nullptr) {
            d3d9sys::Release(object_);
        }
    }
    d3d9sys::Object* Get() const { return object_; }

private:
    d3d9sys::Object* object_;
};

} // namespace

bool HeadlessAdapterSource::Available()
{
    SystemDirect3D system;
    return system.Get() != nullptr && d3d9sys::AdapterCount(system.Get()) > 0;
}

HeadlessAdapterSource::HeadlessAdapterSource(UINT width, UINT height) : width_(width), height_(height) {}

std::vector<AdapterDescription> HeadlessAdapterSource::Adapters()
{
    SystemDirect3D system;
    if (system.Get() == nullptr || d3d9sys::AdapterCount(system.Get()) == 0) {
        return {};
    }
    AdapterDescription adapter;
    d3d9sys::AdapterIdentifier identifier{};
    if (SUCCEEDED(d3d9sys::GetAdapterIdentifier(system.Get(), 0, 0, &identifier))) {
        adapter.driver.assign(identifier.driver, strnlen(identifier.driver, sizeof identifier.driver));
        adapter.description.assign(identifier.description,
                                   strnlen(identifier.description, sizeof identifier.description));
        adapter.vendorId = identifier.vendorId;
        adapter.deviceId = identifier.deviceId;
        std::memcpy(&adapter.deviceIdentifier, identifier.deviceIdentifier, sizeof adapter.deviceIdentifier);
    }
    adapter.deviceName = "offscreen";
    adapter.monitor = LayerMonitorOf(d3d9sys::AdapterMonitor(system.Get(), 0));
    d3d9sys::Caps caps{};
    adapter.hal = SUCCEEDED(d3d9sys::GetAdapterCaps(system.Get(), 0, D3DDEVTYPE_HAL, &caps));
    if (adapter.hal) {
        adapter.maxTextureSize = std::min(caps.MaxTextureWidth, caps.MaxTextureHeight);
    }
    adapter.desktopMode = D3DDISPLAYMODE{width_, height_, 60, D3DFMT_X8R8G8B8};
    static const UINT kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}};
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const auto& size : kSizes) {
            if (size[0] <= width_ && size[1] <= height_) {
                adapter.modes.push_back(D3DDISPLAYMODE{size[0], size[1], 60, format});
            }
        }
        adapter.modes.push_back(D3DDISPLAYMODE{width_, height_, 60, format});
    }
    return {adapter};
}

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

HRESULT CreateOffscreenDevice(IDirect3D9* direct3d, const AdapterDescription& adapter, UINT ordinal,
                              D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                              D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    D3DPRESENT_PARAMETERS p = *parameters;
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
    // The system's HAL device on a hidden window of the back buffer's size: a full-screen device is drawn
    // the same way, without changing the display.
    SystemDirect3D system;
    void* window = system.Get() != nullptr
                       ? d3d9sys::CreateHiddenWindow(p.BackBufferWidth, p.BackBufferHeight)
                       : nullptr;
    if (window == nullptr) {
        return D3DERR_NOTAVAILABLE;
    }
    d3d9sys::PresentParameters s = ToSystem(p);
    s.deviceWindow = window;
    s.windowed = TRUE;
    s.fullScreenRefreshRate = 0;
    const bool widened = WidenBackBuffer(direct3d, ordinal, type, s);
    d3d9sys::Object* created = nullptr;
    const DWORD processing = (behaviourFlags & D3DCREATE_FPU_PRESERVE) | D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    const HRESULT hr =
        d3d9sys::CreateDevice(system.Get(), 0, D3DDEVTYPE_HAL, window, processing, &s, &created);
    if (FAILED(hr)) {
        d3d9sys::DestroyHiddenWindow(window);
        return hr;
    }
    auto* ours = new D3D9Device(direct3d, created);
    ours->SetOrigin(ordinal, type, focusWindow, behaviourFlags, widened);
    const D3DDISPLAYMODE mode = p.Windowed ? adapter.desktopMode
                                           : D3DDISPLAYMODE{p.BackBufferWidth, p.BackBufferHeight,
                                                            p.FullScreen_RefreshRateInHz, p.BackBufferFormat};
    ours->MakeOffscreen(window, mode,
                        D3DDEVICE_CREATION_PARAMETERS{ordinal, type, focusWindow, behaviourFlags});
    *parameters = p;
    *device = ours;
    return D3D_OK;
}

std::shared_ptr<AdapterSource> CreateHeadlessAdapterSource(UINT width, UINT height)
{
    return std::make_shared<HeadlessAdapterSource>(width, height);
}

IDirect3D9* CreateHeadlessDirect3D(UINT width, UINT height)
{
    if (!HeadlessAdapterSource::Available()) {
        return nullptr;
    }
    return CreateDirect3D(CreateHeadlessAdapterSource(width, height));
}

IDirect3DDevice9* CreateHeadlessDevice(UINT width, UINT height)
{
    IDirect3D9* direct3d = CreateHeadlessDirect3D(width, height);
    if (direct3d == nullptr) {
        std::fprintf(stderr, "no Direct3D 9 adapter for an offscreen device\n");
        return nullptr;
    }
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
    IDirect3DDevice9* device = nullptr;
    const HRESULT hr = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
    direct3d->Release();
    if (FAILED(hr)) {
        std::fprintf(stderr, "no offscreen Direct3D 9 device: 0x%08x\n", static_cast<unsigned>(hr));
        return nullptr;
    }
    return device;
}
