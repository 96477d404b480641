// SaverHost: the adapter records and their device lists, and the choice and creation of each screen's device
// (full screen with smaller modes to fall back on, or windowed).
#include "host/SaverHost.h"

#include <algorithm>
#include <new>

namespace {

// Finds out what each Direct3D 9 adapter can do and creates a device for a screen from that
// knowledge. BuildDeviceLists must run first: it fills the adapter records with device types and
// sorted full-screen modes, each stored with the vertex processing and depth format that passed
// the checks. CreateFullScreenDevice then picks a device type and mode from those records and
// steps down through smaller modes while creation fails. CreateWindowedDevice uses the same
// records to pick a type but looks for a back buffer format afresh. Both prefer hardware and turn
// to the software rasterizer when hardware is missing or disabled.
constexpr D3DFORMAT kAdapterFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5};
// Hardware comes first, so it takes the lower slot in an adapter's deviceTypes when both types
// have modes.
constexpr D3DDEVTYPE kDeviceTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_SW};
// A software rasterizer draws every pixel on the CPU: its automatic full-screen mode is the largest one of
// at most this many pixels (1280 x 720), so a large desktop does not make every frame several times dearer.
constexpr UINT kSoftwareModePixels = 1280 * 720;

bool Is16BitFormat(D3DFORMAT format)
{
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

UINT Area(const DisplayModeInfo& mode)
{
    return mode.width * mode.height;
}

} // namespace

int CompareModes(const DisplayModeInfo& a, const DisplayModeInfo& b)
{
    if (a.width != b.width) {
        return a.width < b.width ? -1 : 1;
    }
    if (a.height != b.height) {
        return a.height < b.height ? -1 : 1;
    }
    // The 16-bit formats have higher values than D3DFMT_X8R8G8B8, so descending order puts the
    // 32-bit mode last within one size: 640x480 comes as X1R5G5B5, R5G6B5, X8R8G8B8. The mode
    // searches in BuildDeviceLists and ChooseDefaultMode build on this order.
    if (a.format != b.format) {
        return a.format > b.format ? -1 : 1;
    }
    return 0;
}

bool Is32BitFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

bool ChooseFallbackMode(DeviceTypeInfo& type)
{
    // This also catches kNoModeChosen, which lies above any possible modeCount.
    if (type.selectedMode < 0 || type.selectedMode >= type.modeCount) {
        return false;
    }
    const DisplayModeInfo current = type.modes[static_cast<std::size_t>(type.selectedMode)];
    const bool current32 = Is32BitFormat(current.format);
    int best = -1;
    UINT bestArea = 0;
    bool best32 = false;
    for (int i = 0; i < type.modeCount; ++i) {
        if (i == type.selectedMode) {
            continue;
        }
        const DisplayModeInfo& mode = type.modes[static_cast<std::size_t>(i)];
        const bool mode32 = Is32BitFormat(mode.format);
        // A 32-bit mode first gives up colour depth and keeps its size, even if a smaller mode has
        // already been noted in best. The 16-bit mode chosen this way cannot come back here,
        // because current32 is then false.
        if (current32 && mode.width == current.width && mode.height == current.height && !mode32) {
            type.selectedMode = i;
            return true;
        }
        // Only a strictly smaller area qualifies. Together with the one-way step from 32 to 16
        // bits, this makes repeated calls run out of modes, which ends the loop in
        // CreateFullScreenDevice.
        if (Area(mode) >= Area(current)) {
            continue;
        }
        // Example from 1024x768 in 16 bits, with 640x480 and 800x600 each in 16 then 32 bits:
        // 640x480x16 is taken, its 32-bit twin replaces it, 800x600x16 wins by area, and
        // 800x600x32 replaces that as the final choice.
        if (Area(mode) > bestArea || (!best32 && mode32)) {
            best = i;
            bestArea = Area(mode);
            best32 = mode32;
        }
    }
    if (best < 0) {
        return false;
    }
    type.selectedMode = best;
    return true;
}

// Tries the candidates in table order and takes the first that meets minDepthBits_ and
// minStencilBits_ and that the adapter accepts. With 16 depth bits and 1 stencil bit required, D16
// fails on stencil, D15S1 on depth and D24X8 on stencil, so D24S8 is the first one checked. The
// output is written only on success.
bool SaverHost::FindDepthStencilFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT format,
                                       D3DFORMAT* depthStencil)
{
    struct Candidate {
        D3DFORMAT format;
        DWORD maxDepth;
        DWORD maxStencil;
    };
    static constexpr Candidate kCandidates[] = {
        {D3DFMT_D16, 16, 0},   {D3DFMT_D15S1, 15, 1},   {D3DFMT_D24X8, 24, 0},
        {D3DFMT_D24S8, 24, 8}, {D3DFMT_D24X4S4, 24, 4}, {D3DFMT_D32, 32, 0},
    };
    for (const Candidate& c : kCandidates) {
        if (minDepthBits_ > c.maxDepth || minStencilBits_ > c.maxStencil) {
            continue;
        }
        // Both checks are needed: the first asks whether the depth format exists on this device at
        // all, the second whether it can be paired with a render target of this format.
        if (SUCCEEDED(direct3d_->CheckDeviceFormat(adapter, type, format, D3DUSAGE_DEPTHSTENCIL,
                                                   D3DRTYPE_SURFACE, c.format)) &&
            SUCCEEDED(direct3d_->CheckDepthStencilMatch(adapter, type, format, format, c.format))) {
            *depthStencil = c.format;
            return true;
        }
    }
    return false;
}

// Lists the vertex processing modes the caps allow, from pure hardware down to software, and keeps
// the first that AcceptDevice agrees to. Software processing is tried for every device. When all
// are refused, behaviourFlags is left as it was.
bool SaverHost::ChooseVertexProcessing(const D3DCAPS9& caps, D3DFORMAT format, DWORD* behaviourFlags)
{
    std::array<DWORD, 4> tries{};
    std::size_t count = 0;
    if ((caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0) {
        if ((caps.DevCaps & D3DDEVCAPS_PUREDEVICE) != 0) {
            // Direct3D accepts a pure device only together with hardware vertex processing, so the
            // two flags are joined.
            tries[count++] = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
        }
        tries[count++] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        tries[count++] = D3DCREATE_MIXED_VERTEXPROCESSING;
    }
    tries[count++] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    for (std::size_t i = 0; i < count; ++i) {
        if (SUCCEEDED(AcceptDevice(caps, tries[i], format))) {
            *behaviourFlags = tries[i];
            return true;
        }
    }
    return false;
}

void SaverHost::CollectModes(UINT ordinal, AdapterInfo& adapter,
                             std::array<DisplayModeInfo, kMaxCollectedModes>& modes, int& modeCount,
                             std::array<D3DFORMAT, kMaxAdapterFormats>& formats, int& formatCount)
{
    // The desktop format must stay at index 0: BuildDeviceLists reads usable[0] to decide whether
    // the device can render in a window.
    formats[0] = adapter.desktopMode.Format;
    formatCount = 1;
    modeCount = 0;
    for (D3DFORMAT format : kAdapterFormats) {
        const UINT count = direct3d_->GetAdapterModeCount(ordinal, format);
        for (UINT m = 0; m < count; ++m) {
            D3DDISPLAYMODE mode{};
            if (FAILED(direct3d_->EnumAdapterModes(ordinal, format, m, &mode))) {
                continue;
            }
            if (mode.Width < 640 || mode.Height < 400) {
                continue;
            }
            // Direct3D lists a size once per refresh rate. The rate is not kept, so those entries
            // would be duplicates here.
            const bool known =
                std::any_of(modes.begin(), modes.begin() + modeCount, [&](const DisplayModeInfo& k) {
                    return k.width == mode.Width && k.height == mode.Height && k.format == mode.Format;
                });
            // Once the array is full, further modes are dropped. The 32-bit format is enumerated
            // first, so the 16-bit modes are the ones that lose out.
            if (known || modeCount >= kMaxCollectedModes) {
                continue;
            }
            modes[static_cast<std::size_t>(modeCount++)] =
                DisplayModeInfo{mode.Width, mode.Height, mode.Format};
            const bool listed = std::find(formats.begin(), formats.begin() + formatCount, mode.Format) !=
                                formats.begin() + formatCount;
            // A format joins the list only along with a mode that uses it, so no device checks are
            // spent on formats without modes, apart from the desktop's.
            if (!listed && formatCount < kMaxAdapterFormats) {
                formats[static_cast<std::size_t>(formatCount++)] = mode.Format;
            }
        }
    }
    std::stable_sort(
        modes.begin(), modes.begin() + modeCount,
        [](const DisplayModeInfo& a, const DisplayModeInfo& b) { return CompareModes(a, b) < 0; });
}

HRESULT SaverHost::BuildDeviceLists()
{
    const UINT count = std::min<UINT>(direct3d_->GetAdapterCount(), kMaxAdapters);
    for (UINT ordinal = 0; ordinal < count; ++ordinal) {
        // An existing record is reused rather than replaced, so the chosen size, chosen format and
        // disableHardware setting survive a rebuild.
        std::unique_ptr<AdapterInfo>& slot = adapters_[ordinal];
        if (!slot) {
            slot.reset(new (std::nothrow) AdapterInfo());
            if (!slot) {
                // Only the adapters before this one are complete, so the count stops short of it.
                adapterCount_ = static_cast<int>(ordinal);
                return E_OUTOFMEMORY;
            }
        }
        AdapterInfo& adapter = *slot;
        direct3d_->GetAdapterIdentifier(ordinal, 0, &adapter.identifier);
        direct3d_->GetAdapterDisplayMode(ordinal, &adapter.desktopMode);
        adapter.deviceTypeCount = 0;
        adapter.leaveBlack = false;
        adapter.selectedDeviceType = 0;
        adapter.monitorIndex = -1;

        const HMONITOR monitor = direct3d_->GetAdapterMonitor(ordinal);
        for (int m = 0; m < monitorCount_; ++m) {
            // The null test keeps an adapter without a monitor from matching a detached display,
            // whose handle is null too. A match links both records: the adapter gets the monitor's
            // index and the monitor gets the adapter's ordinal.
            if (monitors_[static_cast<std::size_t>(m)].monitor == monitor && monitor != nullptr) {
                adapter.monitorIndex = m;
                monitors_[static_cast<std::size_t>(m)].adapterOrdinal = static_cast<int>(ordinal);
                break;
            }
        }

        std::array<DisplayModeInfo, kMaxCollectedModes> modes{};
        int modeCount = 0;
        std::array<D3DFORMAT, kMaxAdapterFormats> formats{};
        int formatCount = 0;
        CollectModes(ordinal, adapter, modes, modeCount, formats, formatCount);

        for (D3DDEVTYPE deviceType : kDeviceTypes) {
            if (adapter.deviceTypeCount >= kMaxDeviceTypes) {
                break;
            }
            // The slot is counted only at the end of the loop, and only if it got modes. Otherwise
            // the next device type overwrites it, which is why it is reset first.
            DeviceTypeInfo& type = adapter.deviceTypes[static_cast<std::size_t>(adapter.deviceTypeCount)];
            type = DeviceTypeInfo{};
            type.type = deviceType;
            type.name = deviceType == D3DDEVTYPE_HAL ? "HAL" : "SW";
            direct3d_->GetDeviceCaps(ordinal, deviceType, &type.caps);

            // These three arrays run parallel to formats: index f holds the verdict, vertex
            // processing and depth format for formats[f]. Checking per format saves repeating the
            // same queries for every mode.
            std::array<bool, kMaxAdapterFormats> usable{};
            std::array<DWORD, kMaxAdapterFormats> behaviour{};
            std::array<D3DFORMAT, kMaxAdapterFormats> depth{};
            for (int f = 0; f < formatCount; ++f) {
                const D3DFORMAT format = formats[static_cast<std::size_t>(f)];
                // The last argument asks about full-screen use, with the same format for display
                // and back buffer.
                if (FAILED(direct3d_->CheckDeviceType(ordinal, deviceType, format, format, FALSE))) {
                    continue;
                }
                (deviceType == D3DDEVTYPE_HAL ? adapter.hasHal : adapter.hasSw) = true;
                DWORD flags = 0;
                if (!ChooseVertexProcessing(type.caps, format, &flags)) {
                    continue;
                }
                D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
                // Without a depth buffer the search is skipped and depthFormat stays
                // D3DFMT_UNKNOWN, which is what the mode then stores.
                if (useDepthBuffer_ && !FindDepthStencilFormat(ordinal, deviceType, format, &depthFormat)) {
                    continue;
                }
                usable[static_cast<std::size_t>(f)] = true;
                behaviour[static_cast<std::size_t>(f)] = flags;
                depth[static_cast<std::size_t>(f)] = depthFormat;
            }
            for (int m = 0; m < modeCount && type.modeCount < kMaxDisplayModes; ++m) {
                const DisplayModeInfo& mode = modes[static_cast<std::size_t>(m)];
                const auto f = static_cast<std::size_t>(
                    std::find(formats.begin(), formats.begin() + formatCount, mode.format) - formats.begin());
                // The format may be absent if the list was full when its mode was collected; the
                // range test must come before usable[f] is read.
                if (f >= static_cast<std::size_t>(formatCount) || !usable[f]) {
                    continue;
                }
                type.modes[static_cast<std::size_t>(type.modeCount++)] =
                    DisplayModeInfo{mode.width, mode.height, mode.format, behaviour[f], depth[f]};
            }
            // Starts at the first mode, then prefers 640x480: the first 16-bit entry ends the
            // search, otherwise the last entry of that size is used. CreateFullScreenDevice
            // replaces this choice with its own.
            type.selectedMode = 0;
            int last640 = -1;
            for (int m = 0; m < type.modeCount; ++m) {
                const DisplayModeInfo& mode = type.modes[static_cast<std::size_t>(m)];
                if (mode.width == 640 && mode.height == 480) {
                    if (Is16BitFormat(mode.format)) {
                        last640 = -1;
                        type.selectedMode = m;
                        break;
                    }
                    last640 = m;
                }
            }
            if (last640 >= 0) {
                type.selectedMode = last640;
            }
            if (usable[0]) {
                type.canRenderWindowed = true;
                type.desktopFormatUsable = true;
            }
            if (type.modeCount > 0) {
                ++adapter.deviceTypeCount;
                (deviceType == D3DDEVTYPE_HAL ? adapter.halUsable : adapter.swUsable) = true;
            }
        }
    }
    adapterCount_ = static_cast<int>(count);
    return S_OK;
}

// Picks the automatic full-screen mode: for software the largest within the pixel limit, for
// hardware the desktop size, preferably in 32 bits. It answers index 0 when nothing fits, so the
// type must have at least one mode.
int SaverHost::ChooseDefaultMode(const AdapterInfo& adapter, const DeviceTypeInfo& type) const
{
    if (type.type == D3DDEVTYPE_SW) {
        int best = -1;
        for (int m = 0; m < type.modeCount; ++m) {
            const DisplayModeInfo& mode = type.modes[static_cast<std::size_t>(m)];
            // The limit is 921600 pixels: 1280x800 has 1024000 and is passed over, while 1024x768
            // has 786432 and stays in the running.
            if (Area(mode) > kSoftwareModePixels) {
                continue;
            }
            // Later modes of the same area are wider or, for one size, 32-bit: they win.
            if (best < 0 || Area(mode) >= Area(type.modes[static_cast<std::size_t>(best)])) {
                best = m;
            }
        }
        return best < 0 ? 0 : best;
    }
    int sameSize = -1;
    for (int m = 0; m < type.modeCount; ++m) {
        const DisplayModeInfo& mode = type.modes[static_cast<std::size_t>(m)];
        if (mode.width != adapter.desktopMode.Width || mode.height != adapter.desktopMode.Height) {
            continue;
        }
        if (Is32BitFormat(mode.format)) {
            return m;
        }
        // The 16-bit entries of a size sort before the 32-bit one, so the first is only remembered
        // while the scan goes on.
        if (sameSize < 0) {
            sameSize = m;
        }
    }
    return sameSize < 0 ? 0 : sameSize;
}

// Fills the unit from type.selectedMode, which must be a valid index, and makes one creation
// attempt. A device that OnDeviceCreated refuses is released again, so the caller can treat both
// failures alike and try a smaller mode.
HRESULT SaverHost::CreateDeviceWithMode(RenderUnit& unit, AdapterInfo& adapter, DeviceTypeInfo& type)
{
    const DisplayModeInfo& mode = type.modes[static_cast<std::size_t>(type.selectedMode)];
    unit.deviceType = type.type;
    unit.behaviourFlags = mode.behaviourFlags;
    // The field is unsigned, so an adapter without a monitor, at -1, is recorded as monitor 0.
    unit.monitorIndex = static_cast<UINT>(std::max(adapter.monitorIndex, 0));
    D3DPRESENT_PARAMETERS& p = unit.presentParameters;
    p = D3DPRESENT_PARAMETERS{};
    p.BackBufferWidth = mode.width;
    p.BackBufferHeight = mode.height;
    p.BackBufferFormat = mode.format;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // Each adapter presents into its own window, while mainWindow_ is passed to CreateDevice as
    // the focus window for all of them.
    p.hDeviceWindow = adapter.window;
    p.Windowed = FALSE;
    p.EnableAutoDepthStencil = useDepthBuffer_ ? TRUE : FALSE;
    p.AutoDepthStencilFormat = mode.depthStencilFormat;
    p.Flags = 0;
    p.FullScreen_RefreshRateInHz = 0;
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    HRESULT hr = direct3d_->CreateDevice(unit.adapterOrdinal, type.type, mainWindow_, unit.behaviourFlags, &p,
                                         &unit.device);
    if (SUCCEEDED(hr)) {
        hr = OnDeviceCreated(unit.device);
        if (FAILED(hr)) {
            unit.device->Release();
            // Clearing the pointer after Release keeps the unit from holding a dead device when no
            // further attempt succeeds.
            unit.device = nullptr;
        }
    }
    return hr;
}

HRESULT SaverHost::CreateFullScreenDevice(RenderUnit& unit)
{
    AdapterInfo* adapter = Adapter(static_cast<int>(unit.adapterOrdinal));
    if (static_cast<int>(unit.adapterOrdinal) >= adapterCount_ || adapter == nullptr ||
        adapter->deviceTypeCount == 0) {
        return E_FAIL;
    }
    DeviceTypeInfo* type = nullptr;
    for (int t = 0; t < adapter->deviceTypeCount && type == nullptr; ++t) {
        DeviceTypeInfo& candidate = adapter->deviceTypes[static_cast<std::size_t>(t)];
        if (candidate.type == D3DDEVTYPE_HAL && !adapter->disableHardware) {
            type = &candidate;
        }
    }
    // Runs only if the first loop found nothing, since its condition also requires type to be
    // null. With hardware disabled and no software type, the function ends in the error below.
    for (int t = 0; t < adapter->deviceTypeCount && type == nullptr; ++t) {
        DeviceTypeInfo& candidate = adapter->deviceTypes[static_cast<std::size_t>(t)];
        if (candidate.type == D3DDEVTYPE_SW) {
            type = &candidate;
        }
    }
    if (type == nullptr) {
        return SAVER_E_NOWINDOWABLEDEVICES;
    }
    // Forgets the result of an earlier call, which may have been a fallback mode, so each creation
    // starts from the setting or the default.
    type->selectedMode = kNoModeChosen;
    if (adapter->chosenWidth != 0) {
        for (int m = 0; m < type->modeCount; ++m) {
            const DisplayModeInfo& mode = type->modes[static_cast<std::size_t>(m)];
            // Size and format must all match. A saved mode the adapter no longer offers leaves
            // kNoModeChosen in place and leads to the automatic choice.
            if (mode.width == adapter->chosenWidth && mode.height == adapter->chosenHeight &&
                static_cast<UINT>(mode.format) == adapter->chosenFormat) {
                type->selectedMode = m;
                break;
            }
        }
    }
    if (type->selectedMode == kNoModeChosen) {
        type->selectedMode = ChooseDefaultMode(*adapter, *type);
    }
    for (;;) {
        const HRESULT hr = CreateDeviceWithMode(unit, *adapter, *type);
        if (SUCCEEDED(hr)) {
            return S_OK;
        }
        // Each failure moves selectedMode one step down. When no mode is left, the error of the
        // last attempt is returned.
        if (!ChooseFallbackMode(*type)) {
            return hr;
        }
    }
}

HRESULT SaverHost::CreateWindowedDevice(RenderUnit& unit)
{
    AdapterInfo* adapter = Adapter(static_cast<int>(unit.adapterOrdinal));
    if (adapter == nullptr) {
        return E_FAIL;
    }
    int chosen = -1;
    for (int t = 0; t < adapter->deviceTypeCount && chosen < 0; ++t) {
        const DeviceTypeInfo& type = adapter->deviceTypes[static_cast<std::size_t>(t)];
        // canRenderWindowed reflects the desktop format's checks in BuildDeviceLists, so a type
        // that passed only for other formats is not used in a window.
        if (type.type == D3DDEVTYPE_HAL && type.canRenderWindowed && !adapter->disableHardware) {
            chosen = t;
        }
    }
    for (int t = 0; t < adapter->deviceTypeCount && chosen < 0; ++t) {
        const DeviceTypeInfo& type = adapter->deviceTypes[static_cast<std::size_t>(t)];
        if (type.type == D3DDEVTYPE_SW && type.canRenderWindowed) {
            chosen = t;
        }
    }
    if (chosen < 0) {
        return SAVER_E_NOWINDOWABLEDEVICES;
    }
    adapter->selectedDeviceType = chosen;
    const DeviceTypeInfo& type = adapter->deviceTypes[static_cast<std::size_t>(chosen)];

    const D3DFORMAT desktop = adapter->desktopMode.Format;
    // The desktop format is tried first, as it needs no colour conversion when presenting. The
    // others serve adapters that can convert to the desktop format.
    const D3DFORMAT candidates[] = {desktop, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A1R5G5B5,
                                    D3DFMT_R5G6B5};
    D3DFORMAT backBuffer = D3DFMT_UNKNOWN;
    D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
    DWORD behaviour = 0;
    for (D3DFORMAT candidate : candidates) {
        if (FAILED(direct3d_->CheckDeviceType(unit.adapterOrdinal, type.type, desktop, candidate, TRUE))) {
            continue;
        }
        if (!ChooseVertexProcessing(type.caps, candidate, &behaviour)) {
            continue;
        }
        // Unlike the full-screen path, this does not consult useDepthBuffer_: a windowed device is
        // always created with a depth buffer, so a candidate without a matching depth format is
        // passed over.
        if (!FindDepthStencilFormat(unit.adapterOrdinal, type.type, candidate, &depthFormat)) {
            continue;
        }
        backBuffer = candidate;
        break;
    }
    if (backBuffer == D3DFMT_UNKNOWN) {
        return E_FAIL;
    }
    unit.deviceType = type.type;
    unit.behaviourFlags = behaviour;
    D3DPRESENT_PARAMETERS& p = unit.presentParameters;
    p = D3DPRESENT_PARAMETERS{};
    // For a windowed device, zero width and height make Direct3D take the size from the client
    // area of hDeviceWindow.
    p.BackBufferWidth = 0;
    p.BackBufferHeight = 0;
    p.BackBufferFormat = backBuffer;
    p.BackBufferCount = 1;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    // The copy swap effect allows only a single back buffer, so BackBufferCount has to stay 1 with
    // it.
    p.SwapEffect = D3DSWAPEFFECT_COPY;
    p.hDeviceWindow = adapter->window;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = depthFormat;
    p.Flags = 0;
    p.FullScreen_RefreshRateInHz = 0;
    p.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return direct3d_->CreateDevice(unit.adapterOrdinal, type.type, mainWindow_, behaviour, &p, &unit.device);
}

// Walks the monitors in order and returns the first adapter with usable hardware. Without one it
// answers the last adapter with a usable software device, since each later find overwrites
// software, or -1 when there is neither. The disableHardware setting plays no part here.
int SaverHost::PickBestAdapter()
{
    int software = -1;
    for (int m = 0; m < monitorCount_; ++m) {
        const AdapterInfo* adapter = Adapter(monitors_[static_cast<std::size_t>(m)].adapterOrdinal);
        if (adapter == nullptr) {
            continue;
        }
        if (adapter->halUsable) {
            return monitors_[static_cast<std::size_t>(m)].adapterOrdinal;
        }
        if (adapter->swUsable) {
            software = monitors_[static_cast<std::size_t>(m)].adapterOrdinal;
        }
    }
    return software;
}
