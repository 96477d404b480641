// The scripted adapter source.
#include "platform/fakegfx/FakeAdapterSource.h"

#include "platform/core/HeadlessAdapterSource.h"

// Serves a fixed list of adapters and answers each device creation with either a scripted failure
// or an offscreen device for the chosen adapter. The failure condition and the client-size
// callback are consulted at every creation, so they must be set before the call they should
// affect. Failed and successful attempts alike end up in creations_.
FakeAdapterSource::FakeAdapterSource(std::vector<AdapterDescription> adapters)
    : adapters_(std::move(adapters))
{
}

AdapterDescription FakeAdapterSource::MakeAdapter(UINT width, UINT height, std::vector<D3DDISPLAYMODE> modes,
                                                  bool hal, bool sw, HMONITOR monitor)
{
    AdapterDescription adapter;
    adapter.driver = "fake";
    adapter.description = "Fake adapter";
    adapter.deviceName = "FAKE";
    adapter.deviceIdentifier = GUID{0x12345678, 0x9ABC, 0x4DEF, {1, 2, 3, 4, 5, 6, 7, 8}};
    adapter.monitor = monitor;
    adapter.desktopMode = D3DDISPLAYMODE{width, height, 60, D3DFMT_X8R8G8B8};
    adapter.modes = std::move(modes);
    adapter.hal = hal;
    adapter.sw = sw;
    return adapter;
}

void FakeAdapterSource::FailCreations(std::function<bool(const Creation&)> failWhen, HRESULT failure)
{
    // Only one condition is held: a later call replaces it, and an empty function ends the
    // failures.
    failWhen_ = std::move(failWhen);
    failure_ = failure;
}

HRESULT FakeAdapterSource::CreateDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                        DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                                        IDirect3DDevice9** device)
{
    // Copied before the sizes are filled in below, so the record keeps a requested 0 as 0.
    Creation creation{adapter, type, behaviourFlags, *parameters, D3D_OK};
    if (failWhen_ && failWhen_(creation)) {
        creation.result = failure_;
    } else {
        SIZE client{};
        const HWND window = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : focusWindow;
        // Each side is filled in separately: 0 x 480 in a 640 x 400 window becomes 640 x 480.
        if (parameters->Windowed && clientSize_ && clientSize_(window, &client) && client.cx > 0 &&
            client.cy > 0) {
            if (parameters->BackBufferWidth == 0) {
                parameters->BackBufferWidth = static_cast<UINT>(client.cx);
            }
            if (parameters->BackBufferHeight == 0) {
                parameters->BackBufferHeight = static_cast<UINT>(client.cy);
            }
        }
        // at() throws for an index outside the list, and that attempt is not recorded.
        creation.result = CreateOffscreenDevice(direct3d, adapters_.at(adapter), adapter, type, focusWindow,
                                                behaviourFlags, parameters, device);
    }
    creations_.push_back(creation);
    return creation.result;
}
