// Offscreen devices on Windows: the offscreen adapter (core/HeadlessAdapterSource.h) is the system's first
// adapter, whose devices are the system's Direct3D 9 devices on windows that are never shown. Tests and
// the program's offscreen rendering use it as they use the EGL one elsewhere, and test sources make their
// devices with CreateOffscreenDevice.
#include "platform/HeadlessDevice.h"
#include "platform/core/HeadlessAdapterSource.h"
#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/SystemD3D9.h"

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

bool DescribeOffscreenDriver(AdapterDescription& adapter)
{
    SystemDirect3D system;
    if (system.Get() == nullptr || d3d9sys::AdapterCount(system.Get()) == 0) {
        return false;
    }
    d3d9sys::AdapterIdentifier identifier{};
    if (SUCCEEDED(d3d9sys::GetAdapterIdentifier(system.Get(), 0, 0, &identifier))) {
        adapter.driver.assign(identifier.driver, strnlen(identifier.driver, sizeof identifier.driver));
        adapter.description.assign(identifier.description,
                                   strnlen(identifier.description, sizeof identifier.description));
        adapter.vendorId = identifier.vendorId;
        adapter.deviceId = identifier.deviceId;
        std::memcpy(&adapter.deviceIdentifier, identifier.deviceIdentifier, sizeof adapter.deviceIdentifier);
    }
    adapter.monitor = LayerMonitorOf(d3d9sys::AdapterMonitor(system.Get(), 0));
    d3d9sys::Caps caps{};
    adapter.hal = SUCCEEDED(d3d9sys::GetAdapterCaps(system.Get(), 0, D3DDEVTYPE_HAL, &caps));
    if (adapter.hal) {
        adapter.maxTextureSize = std::min(caps.MaxTextureWidth, caps.MaxTextureHeight);
    }
    return true;
}

HRESULT CreateOffscreenDevice(IDirect3D9* direct3d, const AdapterDescription& adapter, UINT ordinal,
                              D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                              D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    D3DPRESENT_PARAMETERS p = CompleteOffscreenParameters(adapter, *parameters);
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
    ours->MakeOffscreen(window, OffscreenDisplayMode(adapter, p),
                        D3DDEVICE_CREATION_PARAMETERS{ordinal, type, focusWindow, behaviourFlags});
    *parameters = p;
    *device = ours;
    return D3D_OK;
}

IDirect3DDevice9* CreateHeadlessDevice(UINT width, UINT height)
{
    IDirect3D9* direct3d = CreateHeadlessDirect3D(width, height);
    if (direct3d == nullptr) {
        std::fprintf(stderr, "no Direct3D 9 adapter for an offscreen device\n");
        return nullptr;
    }
    D3DPRESENT_PARAMETERS p = HeadlessPresentParameters(width, height);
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
