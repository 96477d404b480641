// The Direct3D object on Windows: the layer's IDirect3D9 over the system's, every adapter, mode, format and
// capability question answered by the system, and its devices wrapped in D3D9Device.
#pragma once

#include "platform/D3D9.h"
#include "platform/d3d9/SystemD3D9.h"

// Pairs one owned system object with a reference count of its own. The queries keep no results
// here, so each goes to the system again, and CreateDevice passes this object to the new device as
// its parent. The last Release deletes the wrapper, which in turn releases the system object.
class D3D9Direct3D final : public IDirect3D9 {
public:
    // Takes over the reference to `system`.
    explicit D3D9Direct3D(d3d9sys::Object* system) : system_(system) {}
    // A copy would release the same system reference twice.
    D3D9Direct3D(const D3D9Direct3D&) = delete;
    D3D9Direct3D& operator=(const D3D9Direct3D&) = delete;

    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HMONITOR GetAdapterMonitor(UINT adapter) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    // Private, so the object can't live on the stack or be deleted from outside; Release is the
    // way to end it.
    ~D3D9Direct3D() override;

    // Owned and never null when made by Direct3DCreate9, which checks first.
    d3d9sys::Object* system_;
    // Starts at one for the creator, who must balance it with Release.
    ULONG references_ = 1;
};
