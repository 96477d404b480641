// The Direct3D object over an adapter source: adapter, mode, format and capability answers computed from the
// source's descriptions, device creation delegated to the source. Plain C++: the Windows build uses it too,
// for the sources that tests install.
#pragma once

#include "platform/AdapterSource.h"

#include <memory>
#include <vector>

class GlDirect3D final : public IDirect3D9 {
public:
    explicit GlDirect3D(std::shared_ptr<AdapterSource> source);

    DWORD AddRef() override { return ++references_; }
    DWORD Release() override;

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
    ~GlDirect3D() override = default;
    bool HasType(UINT adapter, D3DDEVTYPE type) const;
    // The adapter's modes of one format, each size and refresh rate once, in the source's order.
    std::vector<D3DDISPLAYMODE> ModesOf(UINT adapter, D3DFORMAT format) const;

    std::shared_ptr<AdapterSource> source_;
    std::vector<AdapterDescription> adapters_;
    DWORD references_ = 1;
};

// The source a new Direct3D object answers from: the installed one, else a fresh one from the registered
// system factory, else null.
std::shared_ptr<AdapterSource> CurrentAdapterSource();

// D3D_SDK_VERSION, or 31, the SDK the system was first built with.
bool AcceptedSdkVersion(UINT sdkVersion);

// The capabilities this device offers for a device type on an adapter.
D3DCAPS9 BuildDeviceCaps(UINT adapter, D3DDEVTYPE type, UINT maxTextureSize);

// True for D3DPRESENT_INTERVAL_DEFAULT and for one of the intervals the capabilities list.
bool PresentationIntervalSupported(const D3DCAPS9& caps, DWORD interval);
