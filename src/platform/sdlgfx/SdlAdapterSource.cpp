// Adapters from SDL's displays and devices on our SDL windows.
#include "platform/sdlgfx/SdlAdapterSource.h"

#include "platform/Monitors.h"
#include "platform/core/HeadlessAdapterSource.h"
#include "platform/gl/GlDevice.h"
#include "platform/gl/GlDirect3D.h"
#include "platform/sdl2/SdlWindows.h"
#include "platform/sdlgfx/SdlGlContext.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

D3DFORMAT FormatOfSdlPixelFormat(unsigned int sdlFormat)
{
    // Only the depth counts, not the order of the channels. SDL gives 24 bits for 32-bit pixels
    // with an unused byte, so 24 and 32 mean the same here.
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
    case 24:
    case 32:
        return D3DFMT_X8R8G8B8;
    case 16:
        return D3DFMT_R5G6B5;
    case 15:
        return D3DFMT_X1R5G5B5;
    default:
        return D3DFMT_UNKNOWN;
    }
}

namespace {

// A display mode has no alpha, so the two back buffer formats with alpha map to their counterparts
// without it. CreateDevice uses this for the mode of a full-screen device.
D3DFORMAT DisplayFormatOfBackBuffer(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return D3DFMT_X8R8G8B8;
    case D3DFMT_A1R5G5B5:
        return D3DFMT_X1R5G5B5;
    default:
        return format;
    }
}

// Full-screen devices never change the display's mode: a full-screen mode is the size of the back buffer
// that Present scales onto the whole display. Besides the display's own modes the list offers the common
// sizes that fit on the display, and a half and two thirds of the desktop (its own shape), all at the
// desktop's rate and format.
void AddRenderSizes(AdapterDescription& adapter)
{
    const D3DDISPLAYMODE& desktop = adapter.desktopMode;
    static const UINT kCommon[][2] = {{640, 360},   {640, 480},   {800, 600},   {960, 540},  {1024, 768},
                                      {1280, 720},  {1280, 800},  {1280, 1024}, {1366, 768}, {1600, 900},
                                      {1920, 1080}, {1920, 1200}, {2560, 1440}};
    std::vector<std::pair<UINT, UINT>> sizes = {{desktop.Width / 2, desktop.Height / 2},
                                                {desktop.Width * 2 / 3, desktop.Height * 2 / 3}};
    for (const auto& size : kCommon) {
        sizes.emplace_back(size[0], size[1]);
    }
    // Plain names, not structured bindings, for the lambda below: C++20 lets a lambda capture a binding, but
    // clang before 16 (the fuzzing build's compiler) refuses it.
    for (const std::pair<UINT, UINT>& size : sizes) {
        const UINT width = size.first;
        const UINT height = size.second;
        const bool fits = width >= 320 && height >= 200 && width <= desktop.Width && height <= desktop.Height;
        const bool listed =
            std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const D3DDISPLAYMODE& m) {
                return m.Width == width && m.Height == height && m.Format == desktop.Format;
            });
        if (fits && !listed) {
            adapter.modes.push_back(D3DDISPLAYMODE{width, height, desktop.RefreshRate, desktop.Format});
        }
    }
}

// Registered before main: linking aq_gfx_system is all a program does to get the displays.
[[maybe_unused]] const bool g_registered = [] {
    RegisterSystemAdapterSource(&CreateSystemAdapterSource);
    return true;
}();

} // namespace

SdlAdapterSource::~SdlAdapterSource()
{
    // SDL counts the starts of a subsystem, so only our own start is given back. Video that was
    // already running is left to whoever started it.
    if (startedVideo_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

std::vector<AdapterDescription> SdlAdapterSource::Adapters()
{
    if (adapters_) {
        return *adapters_;
    }
    std::vector<AdapterDescription>& adapters = adapters_.emplace();
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (!StartSdlVideo()) {
            return adapters;
        }
        startedVideo_ = true;
    }
    reached_ = true;
    // The driver is asked through an offscreen context: it is the same Mesa (or vendor) driver the windows
    // get, and asking needs no window.
    const std::vector<AdapterDescription> offscreen = HeadlessAdapterSource(640, 480).Adapters();
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        AdapterDescription adapter = offscreen.empty() ? AdapterDescription{} : offscreen.front();
        adapter.modes.clear();
        const char* name = SDL_GetDisplayName(i);
        adapter.deviceName = name != nullptr ? name : "";
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(i, &bounds) == 0) {
            const RECT rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
            adapter.monitor = MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
        }
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(i, &desktop) == 0) {
            const D3DFORMAT format = FormatOfSdlPixelFormat(desktop.format);
            adapter.desktopMode = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                                                 static_cast<UINT>(desktop.refresh_rate),
                                                 format == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : format};
        }
        const int modes = SDL_GetNumDisplayModes(i);
        for (int m = 0; m < modes; ++m) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(i, m, &mode) != 0) {
                continue;
            }
            const D3DFORMAT format = FormatOfSdlPixelFormat(mode.format);
            if (format != D3DFMT_UNKNOWN) {
                adapter.modes.push_back(D3DDISPLAYMODE{static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                                                       static_cast<UINT>(mode.refresh_rate), format});
            }
        }
        if (adapter.modes.empty()) {
            adapter.modes.push_back(adapter.desktopMode);
        }
        AddRenderSizes(adapter);
        adapters.push_back(adapter);
    }
    return adapters;
}

HRESULT SdlAdapterSource::CreateDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                       DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                                       IDirect3DDevice9** device)
{
    // A device may be asked for before the adapters were, and adapters_ must hold a list before it
    // is dereferenced below.
    if (!adapters_) {
        Adapters();
    }
    const std::vector<AdapterDescription>& adapters = *adapters_;
    if (adapter >= adapters.size()) {
        return D3DERR_INVALIDCALL;
    }
    HWND window = parameters->hDeviceWindow != nullptr ? parameters->hDeviceWindow : focusWindow;
    SDL_Window* sdlWindow = GetSdlWindow(window);
    if (sdlWindow == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // SdlGlContext::Create fills in the back buffer's size and count. It works on a copy, so the
    // caller's structure changes only when the whole call succeeds.
    D3DPRESENT_PARAMETERS p = *parameters;
    std::unique_ptr<SdlGlContext> context = SdlGlContext::Create(sdlWindow, static_cast<int>(adapter), &p);
    if (!context) {
        return D3DERR_NOTAVAILABLE;
    }
    const AdapterDescription& a = adapters[adapter];
    // A full-screen device is told the mode it asked for, not the display's real one: 1280 x 720
    // on a 1920 x 1080 display is reported as 1280 x 720, and Present does the scaling.
    const D3DDISPLAYMODE mode =
        p.Windowed ? a.desktopMode
                   : D3DDISPLAYMODE{p.BackBufferWidth, p.BackBufferHeight, p.FullScreen_RefreshRateInHz,
                                    DisplayFormatOfBackBuffer(p.BackBufferFormat)};
    const D3DDEVICE_CREATION_PARAMETERS creation{adapter, type, focusWindow, behaviourFlags};
    // The context moves into the device here, so nothing below may use it.
    auto* created = new GlDevice(std::move(context), direct3d,
                                 BuildDeviceCaps(adapter, type, a.maxTextureSize), creation, p, mode);
    // The device is a COM object and is dropped with Release, not delete. The caller's pointers
    // have not been written yet.
    if (!created->Initialise()) {
        created->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *parameters = p;
    *device = created;
    return D3D_OK;
}

std::shared_ptr<AdapterSource> CreateSystemAdapterSource()
{
    auto source = std::make_shared<SdlAdapterSource>();
    // Read at once, because DisplaysReached is false until Adapters has run. Null is returned when
    // video cannot start, but a running SDL with no displays still yields a source.
    source->Adapters();
    return source->DisplaysReached() ? source : nullptr;
}
