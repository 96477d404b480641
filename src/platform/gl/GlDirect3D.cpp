// Adapter queries and device creation of the Direct3D object.
#include "platform/gl/GlDirect3D.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// Answers Direct3D's adapter, mode, format and capability queries from a list of adapter
// descriptions, and vets the arguments of a device creation before handing it to the adapter
// source. A source comes from the mutex-guarded globals through CurrentAdapterSource, goes into
// CreateDirect3D, and has its adapter list copied once by the GlDirect3D constructor. The small
// format predicates at the top are the shared rules: the Check methods and CreateDevice refuse
// formats through them. Queries given an adapter index past the list report D3DERR_INVALIDCALL,
// while a well-formed request the adapter can't serve gets D3DERR_NOTAVAILABLE.
bool DisplayFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
}

// Alpha formats count here but not in DisplayFormat: a back buffer may carry alpha, a display mode
// may not. Render targets and the back buffers of CreateDevice are held to this same list.
bool BackBufferFormat(D3DFORMAT format)
{
    return DisplayFormat(format) || format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5;
}

// Back buffers a display format can present: the same channel layout, with or without alpha.
bool Presentable(D3DFORMAT display, D3DFORMAT back)
{
    // Only full-screen checks come here. With an X8R8G8B8 display an A8R8G8B8 back buffer passes
    // and an R5G6B5 one fails, because R5G6B5 has no alpha twin and matches only itself.
    switch (display) {
    case D3DFMT_X8R8G8B8:
        return back == D3DFMT_X8R8G8B8 || back == D3DFMT_A8R8G8B8;
    case D3DFMT_X1R5G5B5:
        return back == D3DFMT_X1R5G5B5 || back == D3DFMT_A1R5G5B5;
    case D3DFMT_R5G6B5:
        return back == D3DFMT_R5G6B5;
    default:
        return false;
    }
}

// GL gives 16-bit, 24-bit (with or without 8 stencil bits) and 32-bit depth buffers; the 15- and 4-bit
// stencil layouts do not exist there.
bool DepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8 || format == D3DFMT_D32;
}

bool TextureFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A4R4G4B4 ||
           format == D3DFMT_R5G6B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_X1R5G5B5;
}

// Both are constant-initialised, so registration from another file's static initialiser is safe.
std::mutex g_sourceMutex;
// This pointer and the factory below are read and written only while g_sourceMutex is held.
std::shared_ptr<AdapterSource> g_installedSource;
AdapterSourceFactory g_systemFactory = nullptr;

} // namespace

void InstallAdapterSource(std::shared_ptr<AdapterSource> source)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_installedSource = std::move(source);
}

// Returns a shared_ptr copied under the lock, so the caller's source stays alive even if another
// one is installed right afterwards.
std::shared_ptr<AdapterSource> InstalledAdapterSource()
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    return g_installedSource;
}

void RegisterSystemAdapterSource(AdapterSourceFactory factory)
{
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    g_systemFactory = factory;
}

std::shared_ptr<AdapterSource> CurrentAdapterSource()
{
    std::shared_ptr<AdapterSource> source;
    AdapterSourceFactory factory = nullptr;
    {
        // The lock covers only the two copies. The factory runs after it is released, since
        // std::mutex isn't recursive and a factory that called one of the functions above would
        // otherwise deadlock.
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_installedSource;
        factory = g_systemFactory;
    }
    // An installed source wins and the factory isn't called at all. Without one, each call asks
    // the factory again, and the result isn't stored in g_installedSource.
    if (source == nullptr && factory != nullptr) {
        source = factory();
    }
    return source;
}

bool AcceptedSdkVersion(UINT sdkVersion)
{
    return sdkVersion == D3D_SDK_VERSION || sdkVersion == 31;
}

IDirect3D9* CreateDirect3D(std::shared_ptr<AdapterSource> source)
{
    // The constructor dereferences the source at once, so null has to be stopped here. The object
    // returned starts with one reference, which belongs to the caller.
    if (source == nullptr) {
        return nullptr;
    }
    return new GlDirect3D(std::move(source));
}

// GetDeviceCaps reports this structure and CreateDevice tests requests against it, so a capability
// changed here changes both what is advertised and what is accepted.
D3DCAPS9 BuildDeviceCaps(UINT adapter, D3DDEVTYPE type, UINT maxTextureSize)
{
    // Value initialisation zeroes the structure, so a capability not set below reads as
    // unsupported.
    D3DCAPS9 caps{};
    caps.DeviceType = type;
    caps.AdapterOrdinal = adapter;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                   D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                   D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX;
    // CreateDevice reads D3DDEVCAPS_HWTRANSFORMANDLIGHT from here: a type without it can only be
    // created with software vertex processing.
    if (type == D3DDEVTYPE_HAL) {
        // A hardware driver transforms and rasterizes on the GPU; the device answers Get calls either way.
        caps.DevCaps |= D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_HWTRANSFORMANDLIGHT |
                        D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
    }
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                             D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS;
    caps.ZCmpCaps = 0xFF;
    caps.AlphaCmpCaps = 0xFF;
    caps.SrcBlendCaps = 0x1FFF;
    caps.DestBlendCaps = 0x1FFF;
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_MIPMAP;
    caps.TextureFilterCaps = 0x03030300; // point and linear for min, mag and mip
    caps.TextureAddressCaps = 0x1F;
    caps.MaxTextureWidth = maxTextureSize;
    caps.MaxTextureHeight = maxTextureSize;
    caps.MaxTextureRepeat = 8192;
    // The ratio limit equals the size limit, so it adds no restriction: a texture of full width
    // and height 1 is still within it.
    caps.MaxTextureAspectRatio = maxTextureSize;
    caps.MaxAnisotropy = 1;
    caps.MaxVertexW = 1e10f;
    caps.FVFCaps = 8;
    caps.TextureOpCaps = 0x03FFFFFF;
    caps.MaxTextureBlendStages = 2;
    caps.MaxSimultaneousTextures = 2;
    caps.MaxActiveLights = 8;
    caps.MaxPointSize = 256.0f;
    caps.MaxPrimitiveCount = 0x555555;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = 255;
    return caps;
}

bool PresentationIntervalSupported(const D3DCAPS9& caps, DWORD interval)
{
    // The default interval is zero and has no bit in the capabilities, so it is accepted before
    // the bit tests.
    if (interval == D3DPRESENT_INTERVAL_DEFAULT) {
        return true;
    }
    // Clearing the lowest set bit leaves zero only for a single flag. D3DPRESENT_INTERVAL_ONE (1)
    // gives 1 & 0 = 0 and passes; ONE combined with IMMEDIATE leaves the IMMEDIATE bit and is
    // refused, although both bits are listed.
    const bool single = (interval & (interval - 1)) == 0;
    return single && (interval & caps.PresentationIntervals) == interval;
}

// The adapter list is a snapshot: later queries use this copy, so indices, modes and the desktop
// format stay the same for the object's whole life. The source itself is kept for CreateDevice.
GlDirect3D::GlDirect3D(std::shared_ptr<AdapterSource> source) : source_(std::move(source))
{
    adapters_ = source_->Adapters();
}

DWORD GlDirect3D::Release()
{
    // The count is copied to a local because the member no longer exists after the delete. The
    // destructor is private, so the last Release is what ends the object.
    const DWORD left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

UINT GlDirect3D::GetAdapterCount()
{
    return static_cast<UINT>(adapters_.size());
}

HRESULT GlDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (adapter >= adapters_.size() || identifier == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const AdapterDescription& a = adapters_[adapter];
    *identifier = D3DADAPTER_IDENTIFIER9{};
    // snprintf cuts a name that is too long for its fixed array and still terminates it.
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", a.driver.c_str());
    std::snprintf(identifier->Description, sizeof identifier->Description, "%s", a.description.c_str());
    std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "%s", a.deviceName.c_str());
    identifier->VendorId = a.vendorId;
    identifier->DeviceId = a.deviceId;
    identifier->DeviceIdentifier = a.deviceIdentifier;
    return D3D_OK;
}

// GetAdapterModeCount, EnumAdapterModes, CheckDeviceType and CreateDevice share this filter, so a
// count and the indices below it always agree. The list is rebuilt on each call, and an unknown
// adapter yields an empty one.
std::vector<D3DDISPLAYMODE> GlDirect3D::ModesOf(UINT adapter, D3DFORMAT format) const
{
    std::vector<D3DDISPLAYMODE> modes;
    if (adapter >= adapters_.size()) {
        return modes;
    }
    for (const D3DDISPLAYMODE& mode : adapters_[adapter].modes) {
        if (mode.Format != format) {
            continue;
        }
        // Formats already match at this point, so size and refresh rate decide. 800 x 600 at 60 Hz
        // listed twice is kept once, while 800 x 600 at 75 Hz is a separate mode.
        const bool seen = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
            return m.Width == mode.Width && m.Height == mode.Height && m.RefreshRate == mode.RefreshRate;
        });
        if (!seen) {
            modes.push_back(mode);
        }
    }
    return modes;
}

UINT GlDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    return static_cast<UINT>(ModesOf(adapter, format).size());
}

HRESULT GlDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    const std::vector<D3DDISPLAYMODE> modes = ModesOf(adapter, format);
    if (displayMode == nullptr || adapter >= adapters_.size()) {
        return D3DERR_INVALIDCALL;
    }
    // Valid indices run from 0 to GetAdapterModeCount - 1. A caller may count upwards until this
    // error ends the list; a format without modes fails at index 0.
    if (mode >= modes.size()) {
        return D3DERR_INVALIDCALL;
    }
    *displayMode = modes[mode];
    return D3D_OK;
}

HRESULT GlDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter >= adapters_.size() || mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *mode = adapters_[adapter].desktopMode;
    return D3D_OK;
}

// Types other than HAL and SW, such as the reference device, are refused on each adapter. Callers
// test the index first, so that a bad adapter gives D3DERR_INVALIDCALL instead of
// D3DERR_NOTAVAILABLE.
bool GlDirect3D::HasType(UINT adapter, D3DDEVTYPE type) const
{
    if (adapter >= adapters_.size()) {
        return false;
    }
    return (type == D3DDEVTYPE_HAL && adapters_[adapter].hal) ||
           (type == D3DDEVTYPE_SW && adapters_[adapter].sw);
}

HRESULT GlDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed)
{
    if (adapter >= adapters_.size()) {
        return D3DERR_INVALIDCALL;
    }
    if (!HasType(adapter, type)) {
        return D3DERR_NOTAVAILABLE;
    }
    // D3DFMT_UNKNOWN fails here even for a window; only CreateDevice replaces it with the
    // desktop's format.
    if (!DisplayFormat(adapterFormat) || !BackBufferFormat(backBufferFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    if (windowed) {
        // A window shows any back buffer on the desktop's format.
        return adapterFormat == adapters_[adapter].desktopMode.Format ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    // Full screen needs a matching channel layout and at least one listed mode. On an X8R8G8B8
    // desktop an R5G6B5 back buffer is accepted in a window but refused here.
    if (!Presentable(adapterFormat, backBufferFormat) || ModesOf(adapter, adapterFormat).empty()) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT GlDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    if (adapter >= adapters_.size()) {
        return D3DERR_INVALIDCALL;
    }
    if (!HasType(adapter, type) || !DisplayFormat(adapterFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    // The depth flag is tested first, so a request that carries both usage flags is judged as a
    // depth buffer alone.
    if (usage & D3DUSAGE_DEPTHSTENCIL) {
        return (resourceType == D3DRTYPE_SURFACE || resourceType == D3DRTYPE_TEXTURE) &&
                       DepthFormat(checkFormat)
                   ? D3D_OK
                   : D3DERR_NOTAVAILABLE;
    }
    if (usage & D3DUSAGE_RENDERTARGET) {
        // Render targets are the back-buffer formats; GL blends into all of them.
        return resourceType == D3DRTYPE_SURFACE && BackBufferFormat(checkFormat) ? D3D_OK
                                                                                 : D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE) {
        return TextureFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    if (resourceType == D3DRTYPE_VERTEXBUFFER) {
        return D3D_OK;
    }
    return D3DERR_NOTAVAILABLE;
}

// The formats are checked one by one and no pairing is refused: R5G6B5 with D24S8 passes just as
// A8R8G8B8 with D16 does.
HRESULT GlDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat)
{
    if (adapter >= adapters_.size()) {
        return D3DERR_INVALIDCALL;
    }
    if (!HasType(adapter, type) || !DisplayFormat(adapterFormat) || !BackBufferFormat(renderTargetFormat) ||
        !DepthFormat(depthStencilFormat)) {
        return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT GlDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (adapter >= adapters_.size() || caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (!HasType(adapter, type)) {
        return D3DERR_NOTAVAILABLE;
    }
    *caps = BuildDeviceCaps(adapter, type, adapters_[adapter].maxTextureSize);
    return D3D_OK;
}

HMONITOR GlDirect3D::GetAdapterMonitor(UINT adapter)
{
    return adapter < adapters_.size() ? adapters_[adapter].monitor : nullptr;
}

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    // The out pointer is checked before anything else because the next step writes null through
    // it; from then on, each refusal in this method leaves the caller with a null device.
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    if (adapter >= adapters_.size() || parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (!HasType(adapter, type)) {
        return D3DERR_NOTAVAILABLE;
    }
    const DWORD processing =
        behaviourFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                          D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one processing flag must be set. None gives 0 and two give a combined value, so
    // neither equals any of the three constants.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING && processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
        return D3DERR_INVALIDCALL;
    }
    const D3DCAPS9 caps = BuildDeviceCaps(adapter, type, adapters_[adapter].maxTextureSize);
    // Hardware and mixed processing both need the transform capability, which BuildDeviceCaps
    // grants to HAL only. An SW adapter is therefore limited to the software flag.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        !(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)) {
        return D3DERR_INVALIDCALL;
    }
    // A reference to the caller's own structure, so a back-buffer format filled in below is
    // visible to the caller and to the source.
    D3DPRESENT_PARAMETERS& p = *parameters;
    if (!PresentationIntervalSupported(caps, p.PresentationInterval)) {
        return D3DERR_INVALIDCALL;
    }
    // A count of 0 or 1 is accepted. The depth format matters only when the automatic depth buffer
    // is requested.
    if (p.BackBufferCount > 1 || p.MultiSampleType != D3DMULTISAMPLE_NONE ||
        (p.EnableAutoDepthStencil && !DepthFormat(p.AutoDepthStencilFormat))) {
        return D3DERR_NOTAVAILABLE;
    }
    if (p.Windowed) {
        // Unknown means the desktop's format in a window. It is resolved before the format test,
        // which would refuse it.
        if (p.BackBufferFormat == D3DFMT_UNKNOWN) {
            p.BackBufferFormat = adapters_[adapter].desktopMode.Format;
        }
        if (!BackBufferFormat(p.BackBufferFormat)) {
            return D3DERR_NOTAVAILABLE;
        }
    } else {
        // Modes are listed under display formats, which have no alpha, so an alpha back buffer is
        // looked up under its X twin: A1R5G5B5 searches the X1R5G5B5 modes. The caller's format
        // itself stays as it was.
        const D3DFORMAT display = p.BackBufferFormat == D3DFMT_A8R8G8B8   ? D3DFMT_X8R8G8B8
                                  : p.BackBufferFormat == D3DFMT_A1R5G5B5 ? D3DFMT_X1R5G5B5
                                                                          : p.BackBufferFormat;
        const std::vector<D3DDISPLAYMODE> modes = ModesOf(adapter, display);
        // Width and height must equal a listed mode exactly; the refresh rate takes no part in the
        // match.
        const bool exists = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
            return m.Width == p.BackBufferWidth && m.Height == p.BackBufferHeight;
        });
        if (!exists) {
            return D3DERR_NOTAVAILABLE;
        }
    }
    return source_->CreateDevice(this, adapter, type, focusWindow, behaviourFlags, parameters, device);
}
