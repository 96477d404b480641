// A scripted adapter list for tests of device enumeration and selection: any adapters, modes, formats and
// device types, device creations that fail on request, and a record of every creation asked for. Devices
// that are created render offscreen (headless), so what is drawn on them can be checked.
#pragma once

#include "platform/AdapterSource.h"

#include <functional>
#include <vector>

class FakeAdapterSource final : public AdapterSource {
public:
    struct Creation {
        UINT adapter;
        D3DDEVTYPE type;
        DWORD behaviourFlags;
        D3DPRESENT_PARAMETERS parameters;
        HRESULT result;
    };

    // adapters as the Direct3D object will report them. Their driver fields may be left empty.
    explicit FakeAdapterSource(std::vector<AdapterDescription> adapters);

    // A plain adapter: desktop width x height X8R8G8B8 at 60 Hz, the given modes, HAL and SW as asked.
    static AdapterDescription MakeAdapter(UINT width, UINT height, std::vector<D3DDISPLAYMODE> modes,
                                          bool hal, bool sw, HMONITOR monitor = nullptr);

    // A creation for which failWhen answers true returns failure instead of a device.
    void FailCreations(std::function<bool(const Creation&)> failWhen, HRESULT failure = D3DERR_NOTAVAILABLE);
    const std::vector<Creation>& Creations() const { return creations_; }
    // Where windows exist (tests of the host link a window layer), a windowed device asked for a back
    // buffer of size 0 gets its window's client size from `clientSize`, as a windowed device on screen does;
    // without it, the adapter's desktop size.
    void SetWindowClientSize(std::function<bool(HWND, SIZE*)> clientSize)
    {
        clientSize_ = std::move(clientSize);
    }

    std::vector<AdapterDescription> Adapters() override { return adapters_; }
    HRESULT CreateDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                         DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                         IDirect3DDevice9** device) override;

private:
    std::vector<AdapterDescription> adapters_;
    std::function<bool(const Creation&)> failWhen_;
    HRESULT failure_ = D3DERR_NOTAVAILABLE;
    std::vector<Creation> creations_;
    std::function<bool(HWND, SIZE*)> clientSize_;
};
