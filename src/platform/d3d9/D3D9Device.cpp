// The device on Windows: the layer's calls forwarded to the system's Direct3D 9 device, with the layer's
// own promises kept on top (see D3D9Device.h).
#include "platform/d3d9/D3D9Device.h"

#include "platform/d3d9/D3D9Resources.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

// Process-wide tally, raised in Present after the system reports success, so refused or failed
// presents leave it unchanged. It is atomic because it is shared by the devices of the process,
// whichever threads they run on.
std::atomic<unsigned long long> g_presentedFrames{0};

// Constant-initialised, so registration from another file's static initialiser is safe.
std::atomic<HWND (*)(HWND)> g_systemWindow{nullptr};
std::atomic<HMONITOR (*)(const RECT&)> g_monitorCovering{nullptr};

// Vertices a primitive list of `count` primitives reads; 0 for an unknown type, no primitives of a list, or
// a count whose vertices overflow (the system would count them in 32 bits and read past what was checked).
UINT VertexCountOf(D3DPRIMITIVETYPE type, UINT count)
{
    // The sum is done in 64 bits so the product cannot wrap before the range test at the end. A
    // UINT count times three needs up to 34 bits.
    const unsigned long long n = count;
    unsigned long long vertices = 0;
    switch (type) {
    case D3DPT_POINTLIST:
        vertices = n;
        break;
    case D3DPT_LINELIST:
        vertices = n * 2;
        break;
    case D3DPT_LINESTRIP:
        vertices = n + 1;
        break;
    case D3DPT_TRIANGLELIST:
        vertices = n * 3;
        break;
    // A strip or fan shares vertices between neighbours: the first triangle takes three and each
    // further one adds one, so 2 triangles read 4 vertices, where a list of 2 reads 6.
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        vertices = n + 2;
        break;
    }
    // The largest triangle list that passes has 715827882 primitives, which is 2147483646
    // vertices. One primitive more exceeds the limit and gives 0, which CheckDraw turns into an
    // invalid call.
    return vertices > 0x7FFFFFFFu ? 0 : static_cast<UINT>(vertices);
}

// Bytes of one vertex of a flexible vertex format; 0 for a format without a position.
UINT VertexSizeOf(DWORD fvf)
{
    // Adds up the parts the format flags announce. For D3DFVF_XYZRHW with D3DFVF_DIFFUSE and one
    // two-float texture set this is 16 + 4 + 8 = 28 bytes. CheckDraw compares the result with the
    // stride.
    UINT size = 0;
    // The position kinds are values within a masked field, not independent bits, so they must be
    // compared as a whole rather than tested flag by flag.
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ) {
        size = 12;
    } else if (position == D3DFVF_XYZRHW || position == D3DFVF_XYZW) {
        size = 16;
    } else if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5) {
        // The blend formats step by 2 from D3DFVF_XYZRHW (0x4), and each step adds one four-byte
        // weight: XYZB1 gives 12 + 4 * 1 = 16 bytes, XYZB5 (0xE) gives 12 + 4 * 5 = 32.
        size = 12 + 4 * ((position - D3DFVF_XYZRHW) / 2); // XYZB1 (0x6) has one weight
    } else {
        return 0;
    }
    size += (fvf & D3DFVF_NORMAL ? 12 : 0) + (fvf & D3DFVF_PSIZE ? 4 : 0) + (fvf & D3DFVF_DIFFUSE ? 4 : 0) +
            (fvf & D3DFVF_SPECULAR ? 4 : 0);
    // The count field can hold values up to 15, but a vertex format has at most 8 texture sets, so
    // the count is capped before it drives the shift below.
    const DWORD sets = std::min<DWORD>(8, (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    for (DWORD set = 0; set < sets; ++set) {
        static constexpr UINT kFloats[4] = {2, 3, 4, 1}; // by D3DFVF_TEXTUREFORMAT2, 3, 4, 1
        // Each set has two bits of its own, starting at bit 16. They are a code rather than a
        // size: code 0 means two floats and code 3 means one, hence the table.
        size += 4 * kFloats[(fvf >> (16 + 2 * set)) & 3];
    }
    return size;
}

// The uncompressed 16-bit and 32-bit colour formats that CreateTexture accepts. Adding one here
// makes it creatable on this device, so the GL device has to accept it too.
bool TextureFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A4R4G4B4 ||
           format == D3DFMT_R5G6B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_X1R5G5B5;
}

// True when each index lies in first..last, both ends included. `indices` must hold `count`
// entries of type Index. An empty list counts as within, so the caller has to refuse a zero count
// beforehand, as DrawIndexedPrimitiveUP does through CheckDraw.
template <typename Index> bool IndicesWithin(const void* indices, UINT count, UINT first, UINT last)
{
    const auto* list = static_cast<const Index*>(indices);
    return std::all_of(list, list + count, [&](Index i) { return i >= first && i <= last; });
}

} // namespace

unsigned long long PresentedFrameCount()
{
    return g_presentedFrames.load();
}

// Installs the two callbacks that translate between the layer's handles and the system's. Until
// this has run, or when a member of the link is null, SystemWindowOf and LayerMonitorOf hand
// handles through unchanged.
void RegisterD3D9WindowLink(const D3D9WindowLink& link)
{
    g_systemWindow = link.systemWindow;
    g_monitorCovering = link.monitorCovering;
}

HWND SystemWindowOf(HWND window)
{
    // Loaded once into a local, so the pointer tested for null is the same one that is called even
    // if a registration happens in between.
    const auto map = g_systemWindow.load();
    return window != nullptr && map != nullptr ? map(window) : window;
}

// Finds the layer's monitor by position: the system monitor's rectangle is read and the registered
// callback picks the monitor covering it. Without a callback, or when the rectangle cannot be
// read, the system handle itself is returned.
HMONITOR LayerMonitorOf(void* systemMonitor)
{
    const auto covering = g_monitorCovering.load();
    RECT area{};
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
    if (covering == nullptr || !d3d9sys::MonitorArea(systemMonitor, left, top, right, bottom)) {
        return static_cast<HMONITOR>(systemMonitor);
    }
    area.left = static_cast<LONG>(left);
    area.top = static_cast<LONG>(top);
    area.right = static_cast<LONG>(right);
    area.bottom = static_cast<LONG>(bottom);
    return covering(area);
}

// Swaps an opaque X8R8G8B8 back buffer for A8R8G8B8 when the adapter supports that, and reports
// whether it did. On false `system` is left as it was. The caller keeps the result and passes it
// to RestoreBackBufferFormat, so that the application still sees the format it asked for.
bool WidenBackBuffer(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, d3d9sys::PresentParameters& system)
{
    D3DDISPLAYMODE desktop{};
    if (FAILED(direct3d->GetAdapterDisplayMode(adapter, &desktop))) {
        return false;
    }
    // A windowed device uses the desktop's format for display. Full screen is checked against
    // X8R8G8B8, the one full-screen back buffer format that gets past the `opaque` test.
    const D3DFORMAT display = system.windowed ? desktop.Format : D3DFMT_X8R8G8B8;
    // In windowed mode D3DFMT_UNKNOWN means the desktop's format, so it counts as opaque when the
    // desktop is X8R8G8B8. A request for A8R8G8B8 is not opaque and returns false, as it needs no
    // widening.
    const bool opaque =
        system.backBufferFormat == D3DFMT_X8R8G8B8 ||
        (system.windowed && system.backBufferFormat == D3DFMT_UNKNOWN && desktop.Format == D3DFMT_X8R8G8B8);
    if (!opaque || display != D3DFMT_X8R8G8B8 ||
        FAILED(direct3d->CheckDeviceType(adapter, type, display, D3DFMT_A8R8G8B8, system.windowed))) {
        return false;
    }
    system.backBufferFormat = D3DFMT_A8R8G8B8;
    return true;
}

void RestoreBackBufferFormat(bool widened, D3DPRESENT_PARAMETERS& parameters)
{
    // Without the `widened` test, an application that asked for A8R8G8B8 itself would be told it
    // got X8R8G8B8.
    if (widened && parameters.BackBufferFormat == D3DFMT_A8R8G8B8) {
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    }
}

// Copies field by field. The window is still the layer's handle here, so a caller must translate
// it before the system sees it, as Reset does with SystemWindowOf or the hidden window.
d3d9sys::PresentParameters ToSystem(const D3DPRESENT_PARAMETERS& p)
{
    d3d9sys::PresentParameters s{};
    s.backBufferWidth = p.BackBufferWidth;
    s.backBufferHeight = p.BackBufferHeight;
    s.backBufferFormat = p.BackBufferFormat;
    s.backBufferCount = p.BackBufferCount;
    s.multiSampleType = p.MultiSampleType;
    s.multiSampleQuality = p.MultiSampleQuality;
    s.swapEffect = p.SwapEffect;
    s.deviceWindow = p.hDeviceWindow;
    s.windowed = p.Windowed;
    s.enableAutoDepthStencil = p.EnableAutoDepthStencil;
    s.autoDepthStencilFormat = p.AutoDepthStencilFormat;
    s.flags = p.Flags;
    s.fullScreenRefreshRate = p.FullScreen_RefreshRateInHz;
    s.presentationInterval = p.PresentationInterval;
    return s;
}

// The reverse of ToSystem, used to report what the system filled in, such as a back buffer size
// given as 0. It also overwrites hDeviceWindow with the system's handle, so Reset saves the
// caller's window first and puts it back afterwards.
void FromSystem(const d3d9sys::PresentParameters& s, D3DPRESENT_PARAMETERS& p)
{
    p.BackBufferWidth = s.backBufferWidth;
    p.BackBufferHeight = s.backBufferHeight;
    p.BackBufferFormat = static_cast<D3DFORMAT>(s.backBufferFormat);
    p.BackBufferCount = s.backBufferCount;
    p.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(s.multiSampleType);
    p.MultiSampleQuality = s.multiSampleQuality;
    p.SwapEffect = static_cast<D3DSWAPEFFECT>(s.swapEffect);
    p.hDeviceWindow = static_cast<HWND>(s.deviceWindow);
    p.Windowed = s.windowed;
    p.EnableAutoDepthStencil = s.enableAutoDepthStencil;
    p.AutoDepthStencilFormat = static_cast<D3DFORMAT>(s.autoDepthStencilFormat);
    p.Flags = s.flags;
    p.FullScreen_RefreshRateInHz = s.fullScreenRefreshRate;
    p.PresentationInterval = s.presentationInterval;
}

void FromSystem(const d3d9sys::Caps& s, D3DCAPS9& caps)
{
    // Cleared first, so a capability that the field list does not name reads as zero instead of
    // keeping the caller's old contents.
    caps = D3DCAPS9{};
// The macro is applied to each entry of the shared field list. The cast goes to the destination
// field's own type, so the list's type argument is not needed here.
#define AQ_D3D9_COPY_CAPS(type, name) caps.name = static_cast<decltype(caps.name)>(s.name);
    AQ_D3D9_CAPS_FIELDS(AQ_D3D9_COPY_CAPS)
#undef AQ_D3D9_COPY_CAPS
}

// Adds a reference to direct3d but takes over the caller's reference to `system` without adding
// one. The destructor gives back both.
D3D9Device::D3D9Device(IDirect3D9* direct3d, d3d9sys::Object* system) : direct3d_(direct3d), system_(system)
{
    direct3d_->AddRef();
}

D3D9Device::~D3D9Device()
{
    // Bindings go first: dropping the last reference to a wrapper may destroy it, and that must
    // not alter objects_ while the loop below walks it. Orphan must not unregister the object for
    // the same reason.
    ReleaseBindings();
    for (D3D9Object* object : objects_) {
        object->Orphan();
    }
    d3d9sys::Release(system_);
    direct3d_->Release();
    // The hidden window goes last because the system device released above was created on it.
    if (ownedWindow_ != nullptr) {
        d3d9sys::DestroyHiddenWindow(ownedWindow_);
    }
}

ULONG D3D9Device::Release()
{
    // The count is kept in a local because no member may be touched once the object has deleted
    // itself.
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

void D3D9Device::UnregisterObject(D3D9Object* object)
{
    objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
}

// Drops the references this device holds on its wrappers and does not touch the system's own
// bindings. It can be run again without harm, since the pointers are null afterwards.
void D3D9Device::ReleaseBindings()
{
    for (DWORD stage = 0; stage < D3DMAX_TEXTURE_STAGES; ++stage) {
        Bind(stage, nullptr);
    }
    if (stream_ != nullptr) {
        stream_->Release();
        stream_ = nullptr;
    }
}

void D3D9Device::Bind(DWORD stage, D3D9Texture* texture)
{
    // The new texture is referenced before the old one is released. If the same texture is bound
    // again and the stage holds its last reference, the count goes 1, 2, 1 rather than touching 0
    // and destroying it.
    if (texture != nullptr) {
        texture->AddRef();
    }
    if (textures_[stage] != nullptr) {
        textures_[stage]->Release();
    }
    textures_[stage] = texture;
}

// Rebuilds the device's copies of the vertex format, textures and stream from what the system has
// bound. It is needed after a change that did not go through SetFVF, SetTexture or
// SetStreamSource. Where a query fails, the old copy stays.
void D3D9Device::SyncBindings()
{
    std::uint32_t fvf = 0;
    if (SUCCEEDED(d3d9sys::GetFVF(system_, &fvf))) {
        fvf_ = fvf;
    }
    for (DWORD stage = 0; stage < D3DMAX_TEXTURE_STAGES; ++stage) {
        d3d9sys::Object* bound = nullptr;
        if (SUCCEEDED(d3d9sys::GetTexture(system_, stage, &bound))) {
            // A stage the system reports as empty, or whose object has no D3D9Texture wrapper
            // here, ends up null in the copy.
            Bind(stage, Find<D3D9Texture>(bound));
        }
    }
    // DrawPrimitive checks its reads against the stream's buffer, which must be the one the system reads.
    d3d9sys::Object* buffer = nullptr;
    unsigned offset = 0;
    unsigned stride = 0;
    if (SUCCEEDED(d3d9sys::GetStreamSource(system_, 0, &buffer, &offset, &stride))) {
        D3D9VertexBuffer* found = Find<D3D9VertexBuffer>(buffer);
        // The new buffer gains its reference before the old one loses its own, because both may be
        // the same wrapper.
        if (found != nullptr) {
            found->AddRef();
        }
        if (stream_ != nullptr) {
            stream_->Release();
        }
        stream_ = found;
        streamOffset_ = offset;
        streamStride_ = stride;
    }
}

template <typename Wrapper> Wrapper* D3D9Device::Find(d3d9sys::Object* system)
{
    // Looks up the wrapper of a system object and uses up the reference passed in, so callers must
    // not release `system` again. The result is null for an unknown object or a wrapper of another
    // kind. It carries no reference of its own, so a caller that keeps it must add one.
    Wrapper* found = nullptr;
    if (system != nullptr) {
        for (D3D9Object* object : objects_) {
            if (object->System() == system) {
                found = dynamic_cast<Wrapper*>(object);
                break;
            }
        }
        // The reference the system's Get call added.
        d3d9sys::Release(system);
    }
    return found;
}

HRESULT D3D9Device::TestCooperativeLevel()
{
    // A forced loss plays out in two steps: the first call reports the device lost, later ones
    // report that it can be reset, until a successful Reset clears the state. The system is not
    // asked meanwhile.
    switch (loss_) {
    case ForcedLoss::Lost:
        loss_ = ForcedLoss::NotReset;
        return D3DERR_DEVICELOST;
    case ForcedLoss::NotReset:
        return D3DERR_DEVICENOTRESET;
    case ForcedLoss::None:
        break;
    }
    return d3d9sys::TestCooperativeLevel(system_);
}

HRESULT D3D9Device::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The system unbinds everything on Reset; so do the references the device keeps.
    ReleaseBindings();
    d3d9sys::PresentParameters system = ToSystem(*parameters);
    if (ownedWindow_ != nullptr) {
        // An offscreen device stays on its hidden window.
        system.deviceWindow = ownedWindow_;
        system.windowed = TRUE;
        system.fullScreenRefreshRate = 0;
    } else {
        system.deviceWindow = SystemWindowOf(parameters->hDeviceWindow);
    }
    const bool widened = WidenBackBuffer(direct3d_, adapter_, type_, system);
    const HRESULT hr = d3d9sys::Reset(system_, &system);
    // The caller's window and windowed flag are saved before FromSystem overwrites them. The
    // application must get back its own window handle, and for an offscreen device the mode it
    // asked for rather than the forced windowed one.
    const BOOL windowed = parameters->Windowed;
    const HWND window = parameters->hDeviceWindow;
    FromSystem(system, *parameters);
    RestoreBackBufferFormat(widened, *parameters);
    parameters->hDeviceWindow = window;
    if (ownedWindow_ != nullptr) {
        parameters->Windowed = windowed;
    }
    // Cleared even when the reset failed. With a vertex format of 0, VertexSizeOf returns 0, so
    // draws are refused until SetFVF is called again.
    inScene_ = false;
    fvf_ = 0;
    if (SUCCEEDED(hr)) {
        // A failed reset leaves a forced loss in place, so the application goes on seeing the
        // device as not reset and can try again.
        loss_ = ForcedLoss::None;
        widened_ = widened;
    }
    return hr;
}

HRESULT D3D9Device::Present(const RECT* source, const RECT* destination, HWND window, const void* dirtyRegion)
{
    // Partial presents and presents to another window are refused. Just the whole back buffer to
    // the device's own window goes through.
    if (source != nullptr || destination != nullptr || window != nullptr || dirtyRegion != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (inScene_) {
        return D3DERR_INVALIDCALL;
    }
    // Forced loss is reported here without presenting or changing the state; TestCooperativeLevel
    // is what moves it on.
    if (loss_ != ForcedLoss::None) {
        return D3DERR_DEVICELOST;
    }
    const HRESULT hr = d3d9sys::Present(system_);
    if (SUCCEEDED(hr)) {
        ++g_presentedFrames;
    }
    return hr;
}

HRESULT D3D9Device::GetDirect3D(IDirect3D9** direct3d)
{
    if (direct3d == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *direct3d = direct3d_;
    direct3d_->AddRef();
    return D3D_OK;
}

HRESULT D3D9Device::GetDeviceCaps(D3DCAPS9* caps)
{
    if (caps == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    d3d9sys::Caps system{};
    const HRESULT hr = d3d9sys::GetDeviceCaps(system_, &system);
    if (SUCCEEDED(hr)) {
        FromSystem(system, *caps);
    }
    return hr;
}

HRESULT D3D9Device::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (mode == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // An offscreen device answers with its stored mode, since the system would describe the
    // desktop behind the hidden window. It has a single swap chain, number 0.
    if (ownedWindow_ != nullptr) {
        if (swapChain != 0) {
            return D3DERR_INVALIDCALL;
        }
        *mode = offscreenMode_;
        return D3D_OK;
    }
    return d3d9sys::GetDisplayMode(system_, swapChain, mode);
}

HRESULT D3D9Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (ownedWindow_ != nullptr) {
        *parameters = offscreenCreation_;
        return D3D_OK;
    }
    d3d9sys::CreationParameters system{};
    const HRESULT hr = d3d9sys::GetCreationParameters(system_, &system);
    if (SUCCEEDED(hr)) {
        parameters->AdapterOrdinal = system.adapter;
        parameters->DeviceType = static_cast<D3DDEVTYPE>(system.deviceType);
        // The window and behaviour flags come from the device's own copies, so the caller gets the
        // layer's handle and not the system's.
        parameters->hFocusWindow = focusWindow_;
        parameters->BehaviorFlags = behaviourFlags_;
    }
    return hr;
}

HRESULT D3D9Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface)
{
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (type != D3DBACKBUFFER_TYPE_MONO) {
        return D3DERR_INVALIDCALL;
    }
    d3d9sys::Object* system = nullptr;
    const HRESULT hr = d3d9sys::GetBackBuffer(system_, swapChain, index, &system);
    // Each successful call makes a new wrapper, so two calls for the same back buffer return
    // different pointers. Callers should not compare surfaces by address.
    if (SUCCEEDED(hr)) {
        *surface = new D3D9Surface(this, system);
    }
    return hr;
}

HRESULT D3D9Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    d3d9sys::Object* system = nullptr;
    const HRESULT hr = d3d9sys::GetRenderTarget(system_, index, &system);
    if (SUCCEEDED(hr)) {
        *surface = new D3D9Surface(this, system);
    }
    return hr;
}

HRESULT D3D9Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, void** sharedHandle)
{
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // The formats and uses the GL device has, so that both targets accept the same textures.
    if (sharedHandle != nullptr || width == 0 || height == 0 || !TextureFormat(format) ||
        (usage & ~D3DUSAGE_DYNAMIC) != 0) {
        return D3DERR_INVALIDCALL;
    }
    d3d9sys::Object* system = nullptr;
    const HRESULT hr = d3d9sys::CreateTexture(system_, width, height, levels, usage, format, pool, &system);
    if (SUCCEEDED(hr)) {
        *texture = new D3D9Texture(this, system);
    }
    return hr;
}

HRESULT D3D9Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, void** sharedHandle)
{
    if (buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    if (sharedHandle != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    d3d9sys::Object* system = nullptr;
    const HRESULT hr = d3d9sys::CreateVertexBuffer(system_, length, usage, fvf, pool, &system);
    if (SUCCEEDED(hr)) {
        *buffer = new D3D9VertexBuffer(this, system);
    }
    return hr;
}

HRESULT D3D9Device::BeginScene()
{
    if (inScene_) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT hr = d3d9sys::BeginScene(system_);
    inScene_ = SUCCEEDED(hr);
    return hr;
}

HRESULT D3D9Device::EndScene()
{
    if (!inScene_) {
        return D3DERR_INVALIDCALL;
    }
    // Cleared before the system call, so the scene counts as closed even when that call fails, and
    // Present and BeginScene are not blocked.
    inScene_ = false;
    return d3d9sys::EndScene(system_);
}

HRESULT D3D9Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil)
{
    // Depth is checked whether or not D3DCLEAR_ZBUFFER is set, so a colour-only clear with z = 2
    // fails too.
    if ((flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 || flags == 0 ||
        (count > 0 && rects == nullptr) || z < 0.0f || z > 1.0f) {
        return D3DERR_INVALIDCALL;
    }
    if (rects == nullptr) {
        count = 0;
    }
    return d3d9sys::Clear(system_, count, rects, flags, colour, z, stencil);
}

HRESULT D3D9Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Transforms, viewport, material and lights share one call: the block kind tells the system
    // side how to read the untyped pointer, so kind and pointer type must match. Kinds without an
    // index pass 0.
    return d3d9sys::SetBlock(system_, d3d9sys::Block::Transform, state, matrix);
}

HRESULT D3D9Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::GetBlock(system_, d3d9sys::Block::Transform, state, matrix);
}

HRESULT D3D9Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::SetBlock(system_, d3d9sys::Block::Viewport, 0, viewport);
}

HRESULT D3D9Device::GetViewport(D3DVIEWPORT9* viewport)
{
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::GetBlock(system_, d3d9sys::Block::Viewport, 0, viewport);
}

HRESULT D3D9Device::SetMaterial(const D3DMATERIAL9* material)
{
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::SetBlock(system_, d3d9sys::Block::Material, 0, material);
}

HRESULT D3D9Device::GetMaterial(D3DMATERIAL9* material)
{
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::GetBlock(system_, d3d9sys::Block::Material, 0, material);
}

HRESULT D3D9Device::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (light == nullptr || index >= 8) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::SetBlock(system_, d3d9sys::Block::Light, index, light);
}

HRESULT D3D9Device::LightEnable(DWORD index, BOOL enable)
{
    if (index >= 8) {
        return D3DERR_INVALIDCALL;
    }
    // Lights can be set and switched off but not on: enabling one of the indices 0 to 7 reports
    // that it is not available.
    if (enable) {
        return D3DERR_NOTAVAILABLE;
    }
    return d3d9sys::LightEnable(system_, index, 0);
}

HRESULT D3D9Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Forwarded with no copy kept here, so GetRenderState reads the value back from the system.
    // The zero stands where stage and sampler states pass their index.
    return d3d9sys::SetState(system_, d3d9sys::State::Render, 0, state, value);
}

HRESULT D3D9Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::GetState(system_, d3d9sys::State::Render, 0, state, value);
}

HRESULT D3D9Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block)
{
    if (block == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *block = nullptr;
    d3d9sys::Object* system = nullptr;
    const HRESULT hr = d3d9sys::CreateStateBlock(system_, type, &system);
    if (SUCCEEDED(hr)) {
        *block = new D3D9StateBlock(this, system);
    }
    return hr;
}

HRESULT D3D9Device::BeginStateBlock()
{
    const HRESULT hr = d3d9sys::BeginStateBlock(system_);
    // A begin that fails while a block is already recording must not end the recording, so the old
    // value is kept rather than replaced by the result.
    recording_ = recording_ || SUCCEEDED(hr);
    return hr;
}

HRESULT D3D9Device::EndStateBlock(IDirect3DStateBlock9** block)
{
    if (block == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *block = nullptr;
    d3d9sys::Object* system = nullptr;
    const HRESULT hr = d3d9sys::EndStateBlock(system_, &system);
    if (SUCCEEDED(hr)) {
        // Recording ends only when the system closed the block. After a failure, or a call with a
        // null pointer, the setters still leave the device's copies alone.
        recording_ = false;
        *block = new D3D9StateBlock(this, system);
    }
    return hr;
}

HRESULT D3D9Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (texture == nullptr || stage >= D3DMAX_TEXTURE_STAGES) {
        return D3DERR_INVALIDCALL;
    }
    *texture = textures_[stage];
    if (*texture != nullptr) {
        (*texture)->AddRef();
    }
    return D3D_OK;
}

HRESULT D3D9Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= D3DMAX_TEXTURE_STAGES) {
        return D3DERR_INVALIDCALL;
    }
    // The cast gives null both for a null argument, which unbinds the stage, and for a foreign
    // texture, which is refused; the next test tells them apart. A texture of another device is
    // refused as well.
    auto* ours = dynamic_cast<D3D9Texture*>(texture);
    if (texture != nullptr && (ours == nullptr || !ours->BelongsTo(this))) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT hr = d3d9sys::SetTexture(system_, stage, ours != nullptr ? ours->System() : nullptr);
    // While a block records, the call changes the block, not the device.
    if (SUCCEEDED(hr) && !recording_) {
        Bind(stage, ours);
    }
    return hr;
}

HRESULT D3D9Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::GetState(system_, d3d9sys::State::TextureStage, stage, type, value);
}

HRESULT D3D9Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    return d3d9sys::SetState(system_, d3d9sys::State::TextureStage, stage, type, value);
}

HRESULT D3D9Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::GetState(system_, d3d9sys::State::Sampler, sampler, type, value);
}

HRESULT D3D9Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    return d3d9sys::SetState(system_, d3d9sys::State::Sampler, sampler, type, value);
}

HRESULT D3D9Device::SetFVF(DWORD fvf)
{
    const HRESULT hr = d3d9sys::SetFVF(system_, fvf);
    // The copy feeds CheckDraw, so it must match what the system draws with. A format set during
    // recording belongs to the block and leaves the copy unchanged.
    if (SUCCEEDED(hr) && !recording_) {
        fvf_ = fvf;
    }
    return hr;
}

HRESULT D3D9Device::GetFVF(DWORD* fvf)
{
    if (fvf == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *fvf = fvf_;
    return D3D_OK;
}

HRESULT D3D9Device::SetVertexShader(IDirect3DVertexShader9* shader)
{
    // Drawing here is fixed-function: null clears the shader, and a real shader is refused. The
    // two flags choose the vertex and the pixel shader.
    return shader == nullptr ? d3d9sys::ClearShaders(system_, true, false) : D3DERR_INVALIDCALL;
}

HRESULT D3D9Device::SetPixelShader(IDirect3DPixelShader9* shader)
{
    return shader == nullptr ? d3d9sys::ClearShaders(system_, false, true) : D3DERR_INVALIDCALL;
}

HRESULT D3D9Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    auto* ours = dynamic_cast<D3D9VertexBuffer*>(buffer);
    if (stream != 0 || (buffer != nullptr && (ours == nullptr || !ours->BelongsTo(this)))) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT hr =
        d3d9sys::SetStreamSource(system_, stream, ours != nullptr ? ours->System() : nullptr, offset, stride);
    // Buffer, offset and stride change together, because DrawPrimitive combines all three to work
    // out how far a draw reads. As in Bind, the new buffer is referenced before the old one is
    // released.
    if (SUCCEEDED(hr) && !recording_) {
        if (ours != nullptr) {
            ours->AddRef();
        }
        if (stream_ != nullptr) {
            stream_->Release();
        }
        stream_ = ours;
        streamOffset_ = offset;
        streamStride_ = stride;
    }
    return hr;
}

// The test shared by the draw calls: an open scene, a usable primitive count and a stride that
// holds a whole vertex. With a 28-byte format, a stride of 32 passes and 24 fails. How much memory
// is behind the vertices is left to the callers.
HRESULT D3D9Device::CheckDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT stride)
{
    if (!inScene_ || VertexCountOf(type, primitiveCount) == 0) {
        return D3DERR_INVALIDCALL;
    }
    const UINT size = VertexSizeOf(fvf_);
    return size != 0 && stride >= size ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3D9Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    if (stream_ == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DVERTEXBUFFER_DESC desc{};
    const HRESULT check = CheckDraw(type, primitiveCount, streamStride_);
    if (FAILED(check) || FAILED(stream_->GetDesc(&desc))) {
        return D3DERR_INVALIDCALL;
    }
    // The system reads the stream without looking at its end.
    const unsigned long long end =
        streamOffset_ +
        (static_cast<unsigned long long>(startVertex) + VertexCountOf(type, primitiveCount)) * streamStride_;
    // With offset 0, stride 28, first vertex 4 and a strip of 2 triangles, the end is (4 + 4) * 28
    // = 224, so a buffer of 224 bytes passes and a smaller one does not.
    if (end > desc.Size) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::DrawPrimitive(system_, type, startVertex, primitiveCount);
}

HRESULT D3D9Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride)
{
    // The length of the caller's memory is not known here, so the caller must supply the full
    // vertex count times `stride` bytes.
    if (vertices == nullptr || FAILED(CheckDraw(type, primitiveCount, stride))) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::DrawPrimitiveUP(system_, type, primitiveCount, vertices, stride);
}

HRESULT D3D9Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT vertexCount,
                                           UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                           const void* vertices, UINT stride)
{
    const UINT indexCount = VertexCountOf(type, primitiveCount);
    // A vertexCount of 0 has to be refused before `last` is computed: with minVertexIndex 0 the
    // subtraction would wrap and let any index through. CheckDraw also rejects an indexCount of 0,
    // so the scan below has entries to look at.
    if (indices == nullptr || vertices == nullptr || vertexCount == 0 ||
        FAILED(CheckDraw(type, primitiveCount, stride))) {
        return D3DERR_INVALIDCALL;
    }
    // The system reads vertices at the indices without looking: one out of range would read past the
    // caller's memory.
    const UINT last = minVertexIndex + vertexCount - 1;
    // The index format selects the element width for the scan; anything but the two index formats
    // fails. With minVertexIndex 4 and vertexCount 4, indices 4 to 7 are accepted and 8 refuses
    // the whole draw.
    const bool within =
        indexFormat == D3DFMT_INDEX16   ? IndicesWithin<WORD>(indices, indexCount, minVertexIndex, last)
        : indexFormat == D3DFMT_INDEX32 ? IndicesWithin<DWORD>(indices, indexCount, minVertexIndex, last)
                                        : false;
    if (!within) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::DrawIndexedPrimitiveUP(system_, type, minVertexIndex, vertexCount, primitiveCount,
                                           indices, indexFormat, vertices, stride);
}
