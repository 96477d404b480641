// Direct3DCreate9 on Windows and the Direct3D object over the system's.
#include "platform/d3d9/D3D9Direct3D.h"

#include "platform/d3d9/D3D9Device.h"
#include "platform/gl/GlDirect3D.h"

#include <cstring>

// Chooses where adapters come from, then serves as a thin layer over one system Direct3D object.
// Queries that fill a structure refuse a null pointer before the system is asked. Identifiers and
// capabilities come back in plain d3d9sys structures and reach the caller only on success, while
// display modes are passed through by pointer. CreateDevice translates parameters and window
// handles on the way in, and completed parameters on the way out.
IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (!AcceptedSdkVersion(sdkVersion)) {
        return nullptr;
    }
    // Tests install sources of their own; everything else gets the system's adapters.
    if (std::shared_ptr<AdapterSource> source = CurrentAdapterSource()) {
        return CreateDirect3D(std::move(source));
    }
    // The system is asked for D3D_SDK_VERSION, not the caller's number, so whichever version
    // passes the check above gets the same system object.
    d3d9sys::Object* system = d3d9sys::CreateDirect3D(D3D_SDK_VERSION);
    return system != nullptr ? new D3D9Direct3D(system) : nullptr;
}

D3D9Direct3D::~D3D9Direct3D()
{
    // Gives back the one reference taken over at construction; devices hold references to this
    // object, so it runs after they have let go.
    d3d9sys::Release(system_);
}

ULONG D3D9Direct3D::Release()
{
    // The count is kept in a local because the member is gone once the object deletes itself.
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

UINT D3D9Direct3D::GetAdapterCount()
{
    return d3d9sys::AdapterCount(system_);
}

HRESULT D3D9Direct3D::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (identifier == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    d3d9sys::AdapterIdentifier system{};
    const HRESULT hr = d3d9sys::GetAdapterIdentifier(system_, adapter, flags, &system);
    if (SUCCEEDED(hr)) {
        *identifier = D3DADAPTER_IDENTIFIER9{};
        // The text copies are sized by the destination, so the system structure's arrays must be
        // at least as long as the layer's.
        std::memcpy(identifier->Driver, system.driver, sizeof identifier->Driver);
        std::memcpy(identifier->Description, system.description, sizeof identifier->Description);
        std::memcpy(identifier->DeviceName, system.deviceName, sizeof identifier->DeviceName);
        identifier->DriverVersion = system.driverVersion;
        identifier->VendorId = system.vendorId;
        identifier->DeviceId = system.deviceId;
        identifier->SubSysId = system.subSysId;
        identifier->Revision = system.revision;
        // Sized by the source, unlike the texts above: the raw bytes must fit inside
        // DeviceIdentifier.
        std::memcpy(&identifier->DeviceIdentifier, system.deviceIdentifier, sizeof system.deviceIdentifier);
        identifier->WHQLLevel = system.whqlLevel;
    }
    return hr;
}

UINT D3D9Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    return d3d9sys::AdapterModeCount(system_, adapter, format);
}

HRESULT D3D9Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    if (displayMode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::EnumAdapterModes(system_, adapter, format, mode, displayMode);
}

HRESULT D3D9Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::GetAdapterDisplayMode(system_, adapter, mode);
}

HRESULT D3D9Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                      D3DFORMAT backBufferFormat, BOOL windowed)
{
    return d3d9sys::CheckDeviceType(system_, adapter, type, adapterFormat, backBufferFormat, windowed);
}

HRESULT D3D9Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                        D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    return d3d9sys::CheckDeviceFormat(system_, adapter, type, adapterFormat, usage, resourceType,
                                      checkFormat);
}

HRESULT D3D9Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                             D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    return d3d9sys::CheckDepthStencilMatch(system_, adapter, type, adapterFormat, renderTargetFormat,
                                           depthStencilFormat);
}

HRESULT D3D9Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    d3d9sys::Caps system{};
    const HRESULT hr = d3d9sys::GetAdapterCaps(system_, adapter, type, &system);
    if (SUCCEEDED(hr)) {
        FromSystem(system, *caps);
    }
    return hr;
}

HMONITOR D3D9Direct3D::GetAdapterMonitor(UINT adapter)
{
    // Callers know the layer's monitors, so the system's handle is translated before it leaves.
    return LayerMonitorOf(d3d9sys::AdapterMonitor(system_, adapter));
}

HRESULT D3D9Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                                   D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    d3d9sys::PresentParameters system = ToSystem(*parameters);
    system.deviceWindow = SystemWindowOf(parameters->hDeviceWindow);
    // Must come before creation, since it may change the format in system. For example, a request
    // for X8R8G8B8 may be made as A8R8G8B8, and the caller still reads X8R8G8B8 back.
    const bool widened = WidenBackBuffer(this, adapter, type, system);
    d3d9sys::Object* created = nullptr;
    // A pure device answers none of the Get calls that the layer's devices answer (the scene reads its
    // sampler states, material and viewport back); the device is made without it and reports it as asked.
    const HRESULT hr = d3d9sys::CreateDevice(system_, adapter, type, SystemWindowOf(focusWindow),
                                             behaviourFlags & ~D3DCREATE_PUREDEVICE, &system, &created);
    if (SUCCEEDED(hr)) {
        // system carries the translated window, so the caller's own handle is saved here and put
        // back after the copy below.
        const HWND window = parameters->hDeviceWindow;
        // Hands back what the system filled in, such as the size of a windowed back buffer asked
        // for as 0 by 0. After a failure the caller's parameters stay as they were.
        FromSystem(system, *parameters);
        RestoreBackBufferFormat(widened, *parameters);
        parameters->hDeviceWindow = window;
        // The device takes over the reference in created and adds one to this object, so the
        // caller may release the Direct3D object first.
        auto* made = new D3D9Device(this, created);
        // Records the untranslated focus window and the flags with D3DCREATE_PUREDEVICE still in
        // them, so the device reports the request and not what the system was given.
        made->SetOrigin(adapter, type, focusWindow, behaviourFlags, widened);
        *device = made;
    }
    return hr;
}
