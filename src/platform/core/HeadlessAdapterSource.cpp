// The offscreen adapter as every graphics backend offers it: its name and modes around the backend's driver
// description, device creation by ordinal, and the parameters its devices are made with.
#include "platform/core/HeadlessAdapterSource.h"

#include "platform/HeadlessDevice.h"

// Offers a single made-up display whose desktop has the size given here and whose devices come
// from the graphics backend. Adapters asks the backend to describe its driver and adds the name
// and modes; CreateDevice repeats that query, checks the ordinal against the result and passes the
// description on. The free functions settle present parameters, and OffscreenDisplayMode expects
// ones that CompleteOffscreenParameters has already filled in.
HeadlessAdapterSource::HeadlessAdapterSource(UINT width, UINT height) : width_(width), height_(height) {}

std::vector<AdapterDescription> HeadlessAdapterSource::Adapters()
{
    AdapterDescription adapter;
    if (!DescribeOffscreenDriver(adapter)) {
        return {};
    }
    adapter.deviceName = "offscreen";
    adapter.desktopMode = D3DDISPLAYMODE{width_, height_, 60, D3DFMT_X8R8G8B8};
    static const UINT kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}};
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
        for (const auto& size : kSizes) {
            // A listed size must fit in both directions. A 1366 x 768 desktop takes the first four
            // sizes and then its own below, so five modes per format and ten in all.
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
    // Without an offscreen driver the list is empty, so even ordinal 0 is refused here.
    if (adapter >= adapters.size()) {
        return D3DERR_INVALIDCALL;
    }
    return CreateOffscreenDevice(direct3d, adapters[adapter], adapter, type, focusWindow, behaviourFlags,
                                 parameters, device);
}

D3DPRESENT_PARAMETERS CompleteOffscreenParameters(const AdapterDescription& adapter,
                                                  const D3DPRESENT_PARAMETERS& parameters)
{
    D3DPRESENT_PARAMETERS p = parameters;
    // Zero sizes are filled in for windowed devices only; a full-screen request keeps its size as
    // given. Width and height are completed separately, so 800 x 0 on a 1024 x 768 desktop becomes
    // 800 x 768.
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
    return p;
}

D3DDISPLAYMODE OffscreenDisplayMode(const AdapterDescription& adapter,
                                    const D3DPRESENT_PARAMETERS& parameters)
{
    return parameters.Windowed
               ? adapter.desktopMode
               : D3DDISPLAYMODE{parameters.BackBufferWidth, parameters.BackBufferHeight,
                                parameters.FullScreen_RefreshRateInHz, parameters.BackBufferFormat};
}

D3DPRESENT_PARAMETERS HeadlessPresentParameters(UINT width, UINT height)
{
    // Value initialisation zeroes the fields not set below, among them the device window and the
    // multisample settings.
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
    return p;
}

std::shared_ptr<AdapterSource> CreateHeadlessAdapterSource(UINT width, UINT height)
{
    return std::make_shared<HeadlessAdapterSource>(width, height);
}

IDirect3D9* CreateHeadlessDirect3D(UINT width, UINT height)
{
    // Checked first so that a machine without offscreen support yields null instead of an object
    // with no adapter.
    if (!HeadlessAdapterSource::Available()) {
        return nullptr;
    }
    return CreateDirect3D(CreateHeadlessAdapterSource(width, height));
}
