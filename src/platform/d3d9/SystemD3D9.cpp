// The system side of the Direct3D 9 backend: each call goes to d3d9.dll's objects through MinGW-w64's
// <d3d9.h>. d3d9.dll is loaded at run time, so a system without it gives no Direct3D object instead of a
// program that cannot start.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <d3d9.h>

#include "platform/d3d9/SystemD3D9.h"

#include <cstring>
#include <mutex>

namespace d3d9sys {

namespace {

// A handle is the interface pointer itself under another type, so the cast adds no reference and
// allocates nothing. Nothing checks the kind of object: a device passed here would be called
// through the wrong method table.
IDirect3D9* AsDirect3D(Object* object)
{
    return reinterpret_cast<IDirect3D9*>(object);
}
IDirect3DDevice9* AsDevice(Object* object)
{
    return reinterpret_cast<IDirect3DDevice9*>(object);
}
// Taking IUnknown* lets one function accept the several interface types used below. COM interfaces
// derive singly, so the address stays the same and the casts back to the exact type work; a null
// pointer stays null.
Object* AsObject(IUnknown* unknown)
{
    return reinterpret_cast<Object*>(unknown);
}

// Copies field by field, so the caller's struct need not share the system's layout or type sizes.
// A field added here must also be added to FromSystem, or the value the system settles on is lost
// on the way back.
D3DPRESENT_PARAMETERS ToSystem(const PresentParameters& p)
{
    D3DPRESENT_PARAMETERS s{};
    s.BackBufferWidth = p.backBufferWidth;
    s.BackBufferHeight = p.backBufferHeight;
    s.BackBufferFormat = static_cast<D3DFORMAT>(p.backBufferFormat);
    s.BackBufferCount = p.backBufferCount;
    s.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(p.multiSampleType);
    s.MultiSampleQuality = p.multiSampleQuality;
    s.SwapEffect = static_cast<D3DSWAPEFFECT>(p.swapEffect);
    s.hDeviceWindow = static_cast<HWND>(p.deviceWindow);
    s.Windowed = p.windowed;
    s.EnableAutoDepthStencil = p.enableAutoDepthStencil;
    s.AutoDepthStencilFormat = static_cast<D3DFORMAT>(p.autoDepthStencilFormat);
    s.Flags = p.flags;
    s.FullScreen_RefreshRateInHz = p.fullScreenRefreshRate;
    s.PresentationInterval = p.presentationInterval;
    return s;
}

// The inverse of ToSystem, run after CreateDevice and Reset because the system fills in values it
// was left to choose. In windowed mode, for instance, a back buffer width and height of 0 are
// replaced by the window's client size.
void FromSystem(const D3DPRESENT_PARAMETERS& s, PresentParameters& p)
{
    p.backBufferWidth = s.BackBufferWidth;
    p.backBufferHeight = s.BackBufferHeight;
    p.backBufferFormat = static_cast<std::uint32_t>(s.BackBufferFormat);
    p.backBufferCount = s.BackBufferCount;
    p.multiSampleType = static_cast<std::uint32_t>(s.MultiSampleType);
    p.multiSampleQuality = s.MultiSampleQuality;
    p.swapEffect = static_cast<std::uint32_t>(s.SwapEffect);
    p.deviceWindow = s.hDeviceWindow;
    p.windowed = s.Windowed;
    p.enableAutoDepthStencil = s.EnableAutoDepthStencil;
    p.autoDepthStencilFormat = static_cast<std::uint32_t>(s.AutoDepthStencilFormat);
    p.flags = s.Flags;
    p.fullScreenRefreshRate = s.FullScreen_RefreshRateInHz;
    p.presentationInterval = s.PresentationInterval;
}

void FromSystem(const D3DCAPS9& s, Caps& caps)
{
// AQ_D3D9_CAPS_FIELDS applies the macro to its list of type and name pairs, giving one assignment
// for each. A name must be spelled the same in Caps and D3DCAPS9, so a mismatch stops the build
// rather than leaving a field unset.
#define AQ_D3D9_COPY_CAPS(type, name) caps.name = static_cast<type>(s.name);
    AQ_D3D9_CAPS_FIELDS(AQ_D3D9_COPY_CAPS)
#undef AQ_D3D9_COPY_CAPS
}

using CreateFunction = IDirect3D9*(WINAPI*)(UINT);

CreateFunction LoadCreateFunction()
{
    // The outcome is settled once for the process, failure included: if the first attempt finds no
    // library, later calls return nullptr without trying again. call_once also makes threads that
    // arrive together wait for that one attempt.
    static std::once_flag once;
    static CreateFunction create = nullptr;
    std::call_once(once, [] {
        // Kept loaded for the process: devices may outlive any one Direct3D object.
        HMODULE library = LoadLibraryW(L"d3d9.dll");
        if (library != nullptr) {
            // GetProcAddress returns a generic function pointer; going through void* avoids GCC's
            // warning about casting between unrelated function types. A missing export gives null
            // here, which callers see just as they see a missing library.
            create = reinterpret_cast<CreateFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, "Direct3DCreate9")));
        }
    });
    return create;
}

// Registration and window creation both use this name, and they must agree for CreateWindowExW to
// find the class.
const wchar_t kHiddenWindowClass[] = L"AquariumOffscreenDevice";

} // namespace

// Makes a window that a device can be attached to without anything appearing: the style lacks
// WS_VISIBLE and nothing here shows it. Returns null when the window cannot be created. The caller
// owns the window and ends it with DestroyHiddenWindow.
void* CreateHiddenWindow(unsigned width, unsigned height)
{
    static std::once_flag once;
    // A class name can be registered only once per module, so a second window must reuse the first
    // registration.
    std::call_once(once, [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kHiddenWindowClass;
        RegisterClassW(&windowClass);
    });
    // A popup has no frame, so its client area is the size asked for.
    return CreateWindowExW(0, kHiddenWindowClass, L"", WS_POPUP, 0, 0, static_cast<int>(width),
                           static_cast<int>(height), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Windows lets only the thread that created a window destroy it, so this has to run on the thread
// that called CreateHiddenWindow.
void DestroyHiddenWindow(void* window)
{
    DestroyWindow(static_cast<HWND>(window));
}

// Gives the monitor's full rectangle, taskbar included, in virtual screen coordinates. These can
// be negative: a 1920-wide monitor directly left of the primary one has left -1920 and right 0. On
// false the four outputs keep their old values.
bool MonitorArea(void* monitor, long& left, long& top, long& right, long& bottom)
{
    MONITORINFO info{};
    // GetMonitorInfoW reads the size to learn which struct it was given and fails if it is not
    // set.
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(static_cast<HMONITOR>(monitor), &info)) {
        return false;
    }
    left = info.rcMonitor.left;
    top = info.rcMonitor.top;
    right = info.rcMonitor.right;
    bottom = info.rcMonitor.bottom;
    return true;
}

// Every COM interface begins with IUnknown's methods, so this works for any handle of this
// backend, be it a device, texture, surface, buffer or state block.
std::uint32_t AddRef(Object* object)
{
    return reinterpret_cast<IUnknown*>(object)->AddRef();
}

// Gives up one reference and returns how many remain. At 0 the object is gone and the handle must
// not be used again. Handles returned by the Create and Get functions here each carry a reference
// that has to end in this call.
std::uint32_t Release(Object* object)
{
    return reinterpret_cast<IUnknown*>(object)->Release();
}

// Returns nullptr both when d3d9.dll or its entry point is not there and when Direct3DCreate9
// itself refuses, for example over the SDK version. The caller need not tell these apart.
Object* CreateDirect3D(unsigned sdkVersion)
{
    const CreateFunction create = LoadCreateFunction();
    return create != nullptr ? AsObject(create(sdkVersion)) : nullptr;
}

unsigned AdapterCount(Object* direct3d)
{
    return AsDirect3D(direct3d)->GetAdapterCount();
}

// Fills the caller's struct only on success; after a failure it holds whatever it held before.
Result GetAdapterIdentifier(Object* direct3d, unsigned adapter, std::uint32_t flags, AdapterIdentifier* out)
{
    D3DADAPTER_IDENTIFIER9 s{};
    const HRESULT hr = AsDirect3D(direct3d)->GetAdapterIdentifier(adapter, flags, &s);
    if (SUCCEEDED(hr)) {
        // The destination's size sets the number of bytes copied, so these arrays must not be
        // longer than their counterparts in D3DADAPTER_IDENTIFIER9.
        std::memcpy(out->driver, s.Driver, sizeof out->driver);
        std::memcpy(out->description, s.Description, sizeof out->description);
        std::memcpy(out->deviceName, s.DeviceName, sizeof out->deviceName);
        // QuadPart joins the two 32-bit halves of the driver version into one 64-bit number, so
        // versions of the same driver can be compared as plain integers.
        out->driverVersion = s.DriverVersion.QuadPart;
        out->vendorId = s.VendorId;
        out->deviceId = s.DeviceId;
        out->subSysId = s.SubSysId;
        out->revision = s.Revision;
        // The identifier is a GUID, copied as raw bytes so that the caller needs no Windows type
        // for it.
        std::memcpy(out->deviceIdentifier, &s.DeviceIdentifier, sizeof out->deviceIdentifier);
        out->whqlLevel = s.WHQLLevel;
    }
    return hr;
}

unsigned AdapterModeCount(Object* direct3d, unsigned adapter, std::uint32_t format)
{
    return AsDirect3D(direct3d)->GetAdapterModeCount(adapter, static_cast<D3DFORMAT>(format));
}

// Valid mode numbers run from 0 to one less than AdapterModeCount for the same adapter and format.
// The void pointer must lead to memory laid out as D3DDISPLAYMODE, since it is cast and not
// converted.
Result EnumAdapterModes(Object* direct3d, unsigned adapter, std::uint32_t format, unsigned mode,
                        void* displayMode)
{
    return AsDirect3D(direct3d)->EnumAdapterModes(adapter, static_cast<D3DFORMAT>(format), mode,
                                                  static_cast<D3DDISPLAYMODE*>(displayMode));
}

Result GetAdapterDisplayMode(Object* direct3d, unsigned adapter, void* displayMode)
{
    return AsDirect3D(direct3d)->GetAdapterDisplayMode(adapter, static_cast<D3DDISPLAYMODE*>(displayMode));
}

Result CheckDeviceType(Object* direct3d, unsigned adapter, std::uint32_t type, std::uint32_t adapterFormat,
                       std::uint32_t backBufferFormat, int windowed)
{
    return AsDirect3D(direct3d)->CheckDeviceType(adapter, static_cast<D3DDEVTYPE>(type),
                                                 static_cast<D3DFORMAT>(adapterFormat),
                                                 static_cast<D3DFORMAT>(backBufferFormat), windowed);
}

Result CheckDeviceFormat(Object* direct3d, unsigned adapter, std::uint32_t type, std::uint32_t adapterFormat,
                         std::uint32_t usage, std::uint32_t resourceType, std::uint32_t checkFormat)
{
    return AsDirect3D(direct3d)->CheckDeviceFormat(
        adapter, static_cast<D3DDEVTYPE>(type), static_cast<D3DFORMAT>(adapterFormat), usage,
        static_cast<D3DRESOURCETYPE>(resourceType), static_cast<D3DFORMAT>(checkFormat));
}

Result CheckDepthStencilMatch(Object* direct3d, unsigned adapter, std::uint32_t type,
                              std::uint32_t adapterFormat, std::uint32_t renderTargetFormat,
                              std::uint32_t depthStencilFormat)
{
    return AsDirect3D(direct3d)->CheckDepthStencilMatch(
        adapter, static_cast<D3DDEVTYPE>(type), static_cast<D3DFORMAT>(adapterFormat),
        static_cast<D3DFORMAT>(renderTargetFormat), static_cast<D3DFORMAT>(depthStencilFormat));
}

// Asks about an adapter before any device exists, whereas GetDeviceCaps asks a created device.
// Both pass through the same field copy and leave the caller's struct alone on failure.
Result GetAdapterCaps(Object* direct3d, unsigned adapter, std::uint32_t type, Caps* caps)
{
    D3DCAPS9 s{};
    const HRESULT hr = AsDirect3D(direct3d)->GetDeviceCaps(adapter, static_cast<D3DDEVTYPE>(type), &s);
    if (SUCCEEDED(hr)) {
        FromSystem(s, *caps);
    }
    return hr;
}

// The result is the monitor handle that MonitorArea takes. A null one makes MonitorArea return
// false, so the two can be chained without a check in between.
void* AdapterMonitor(Object* direct3d, unsigned adapter)
{
    return AsDirect3D(direct3d)->GetAdapterMonitor(adapter);
}

// On success the new device carries one reference owned by the caller; on failure the handle is
// set to nullptr, so it never keeps an old value.
Result CreateDevice(Object* direct3d, unsigned adapter, std::uint32_t type, void* focusWindow,
                    std::uint32_t behaviourFlags, PresentParameters* parameters, Object** device)
{
    D3DPRESENT_PARAMETERS s = ToSystem(*parameters);
    IDirect3DDevice9* created = nullptr;
    const HRESULT hr = AsDirect3D(direct3d)->CreateDevice(
        adapter, static_cast<D3DDEVTYPE>(type), static_cast<HWND>(focusWindow), behaviourFlags, &s, &created);
    // Written back on failure too, because the system may adjust the parameters while refusing
    // them, and the caller can then look at them or retry with them.
    FromSystem(s, *parameters);
    *device = SUCCEEDED(hr) ? AsObject(created) : nullptr;
    return hr;
}

// Tells a lost device that must wait from one that is ready for Reset; the difference lies in the
// error code, so callers need the exact value and not just success or failure.
Result TestCooperativeLevel(Object* device)
{
    return AsDevice(device)->TestCooperativeLevel();
}

// Direct3D 9 refuses a reset while resources in the default pool or explicit state blocks are
// still alive, so the caller releases those first and creates them again afterwards. The
// parameters come back as the system left them, whatever the result.
Result Reset(Object* device, PresentParameters* parameters)
{
    D3DPRESENT_PARAMETERS s = ToSystem(*parameters);
    const HRESULT hr = AsDevice(device)->Reset(&s);
    FromSystem(s, *parameters);
    return hr;
}

namespace {

// Under Wine 8 a GL drawing in a child window does not reach the screen: the child's GL window is kept off
// screen and its copy back into the window fails. A child of another process's window (the preview inside
// the system's settings) has no X drawable at all; in a child of our own dialog (the settings' preview
// frame) neither that copy nor GDI on the window's or its parent's DC shows. Such a window's frame is read
// back and drawn on the screen's DC, which does reach the screen, over the part of the window that no other
// window covers. On real Windows, and for top-level windows under Wine, the system's Present alone shows the
// frame.
bool DrawnThroughScreen(HWND window)
{
    // Only Wine's ntdll exports wine_get_version, so finding it identifies Wine. The answer cannot
    // change while the process runs and is kept; the window's style is read afresh on each call.
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine && window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0;
}

// Asks the device's first swap chain for its window, so no window has to be remembered beside the
// device and a Reset is picked up by itself. Full screen or a failed query gives nullptr, which
// DrawnThroughScreen answers with false, leading to the ordinary Present.
HWND WindowedDeviceWindow(IDirect3DDevice9* device)
{
    IDirect3DSwapChain9* chain = nullptr;
    if (FAILED(device->GetSwapChain(0, &chain))) {
        return nullptr;
    }
    D3DPRESENT_PARAMETERS p{};
    const HRESULT hr = chain->GetPresentParameters(&p);
    // GetSwapChain added a reference. Keeping it would also make a later Reset fail or keep the
    // device alive.
    chain->Release();
    return SUCCEEDED(hr) && p.Windowed ? p.hDeviceWindow : nullptr;
}

// The part of the window's client area that the screen shows, in screen coordinates (the caller deletes
// it); nullptr when no region can be made. Wine's visible region of a window leaves out only what lies over
// it inside its own top-level window (the X server clips top-level windows against each other), so the
// top-level windows above that one, such as another program's window over the settings, are taken out here.
HRGN ShownRegion(HWND window, const RECT& client, POINT origin)
{
    // A client rectangle starts at 0,0, so its right and bottom are its width and height. With the
    // origin at 300,200 and a client area of 152 by 112, the region runs from 300,200 to 452,312.
    HRGN shown = CreateRectRgn(origin.x, origin.y, origin.x + client.right, origin.y + client.bottom);
    // GetRandomRgn and CombineRgn write into a region that already exists, so an empty one is made
    // for them to fill.
    HRGN visible = CreateRectRgn(0, 0, 0, 0);
    HDC own = GetDCEx(window, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_CLIPCHILDREN);
    // GetRandomRgn returns 1 only when it delivered a region; 0 means there is none and -1 an
    // error. In those cases the whole client area stays as the starting point. SYSRGN is in screen
    // coordinates, like the region above.
    if (shown != nullptr && visible != nullptr && own != nullptr && GetRandomRgn(own, visible, SYSRGN) == 1) {
        CombineRgn(shown, shown, visible, RGN_AND);
    }
    // Starts at the top-level window that contains this one and walks up the stacking order.
    // Windows below it cannot cover it and are not visited.
    for (HWND above = GetWindow(GetAncestor(window, GA_ROOT), GW_HWNDPREV);
         shown != nullptr && above != nullptr; above = GetWindow(above, GW_HWNDPREV)) {
        RECT r{};
        if (IsWindowVisible(above) && GetWindowRect(above, &r)) {
            // The region is no longer needed for its first purpose and serves as scratch space for
            // each covering window. Continuing the example, a window spanning x 400 to 600 over
            // the full height leaves only x 300 to 400 shown.
            SetRectRgn(visible, r.left, r.top, r.right, r.bottom);
            CombineRgn(shown, shown, visible, RGN_DIFF);
        }
    }
    if (own != nullptr) {
        ReleaseDC(window, own);
    }
    if (visible != nullptr) {
        DeleteObject(visible);
    }
    return shown;
}

// Draws the frame on the screen at the window's client area, clipped to the part the screen shows it in;
// nothing when the window is hidden.
void CopyToScreen(HWND window, const std::vector<std::uint32_t>& pixels, unsigned width, unsigned height)
{
    RECT client{};
    if (!IsWindowVisible(window) || !GetClientRect(window, &client)) {
        return;
    }
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HRGN shown = ShownRegion(window, client, origin);
    HDC screen = shown != nullptr ? GetDC(nullptr) : nullptr;
    if (screen != nullptr) {
        // GDI keeps its own copy of the clip region, so the caller still owns this one and deletes
        // it below. On the screen's DC, device coordinates are screen coordinates, which is why
        // the region fits without an offset.
        SelectClipRgn(screen, shown);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = static_cast<LONG>(width);
        // A negative height marks the rows as running from top to bottom, the order
        // ReadRenderTarget stores them in. With a positive height the picture would appear upside
        // down.
        info.bmiHeader.biHeight = -static_cast<LONG>(height);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        // Copies pixel for pixel without scaling: what exceeds the client area is cut off by the
        // clip region. At 32 bits per pixel the rows need no padding, so the tightly packed vector
        // can be passed directly.
        SetDIBitsToDevice(screen, origin.x, origin.y, width, height, 0, 0, 0, height, pixels.data(), &info,
                          DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
    }
    if (shown != nullptr) {
        DeleteObject(shown);
    }
}

} // namespace

// Shows the finished frame, by the system alone or, for a child window under Wine, with an extra
// copy to the screen. The result is the system Present's own code, so a lost device is reported
// the same way on both paths.
Result Present(Object* device)
{
    IDirect3DDevice9* d = AsDevice(device);
    const HWND window = WindowedDeviceWindow(d);
    if (!DrawnThroughScreen(window)) {
        return d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    std::vector<std::uint32_t> pixels;
    unsigned width = 0, height = 0;
    // The frame must be read before presenting, since a back buffer's contents may be undefined
    // afterwards. What is read is render target 0, so the back buffer has to be the current target
    // here. A failed read drops only the extra copy; the present still takes place.
    const bool read = SUCCEEDED(ReadRenderTarget(device, false, pixels, width, height));
    const HRESULT hr = d->Present(nullptr, nullptr, nullptr, nullptr);
    if (SUCCEEDED(hr) && read) {
        CopyToScreen(window, pixels, width, height);
    }
    return hr;
}

Result GetDeviceCaps(Object* device, Caps* caps)
{
    D3DCAPS9 s{};
    const HRESULT hr = AsDevice(device)->GetDeviceCaps(&s);
    if (SUCCEEDED(hr)) {
        FromSystem(s, *caps);
    }
    return hr;
}

Result GetDisplayMode(Object* device, unsigned swapChain, void* displayMode)
{
    return AsDevice(device)->GetDisplayMode(swapChain, static_cast<D3DDISPLAYMODE*>(displayMode));
}

Result GetCreationParameters(Object* device, CreationParameters* out)
{
    D3DDEVICE_CREATION_PARAMETERS s{};
    const HRESULT hr = AsDevice(device)->GetCreationParameters(&s);
    if (SUCCEEDED(hr)) {
        out->adapter = s.AdapterOrdinal;
        out->deviceType = static_cast<std::uint32_t>(s.DeviceType);
        out->focusWindow = s.hFocusWindow;
        out->behaviourFlags = s.BehaviorFlags;
    }
    return hr;
}

// The surface comes with a reference that the caller must release; one left over makes a later
// Reset fail.
Result GetBackBuffer(Object* device, unsigned swapChain, unsigned index, Object** surface)
{
    IDirect3DSurface9* s = nullptr;
    const HRESULT hr = AsDevice(device)->GetBackBuffer(swapChain, index, D3DBACKBUFFER_TYPE_MONO, &s);
    *surface = SUCCEEDED(hr) ? AsObject(s) : nullptr;
    return hr;
}

Result GetRenderTarget(Object* device, unsigned index, Object** surface)
{
    IDirect3DSurface9* s = nullptr;
    const HRESULT hr = AsDevice(device)->GetRenderTarget(index, &s);
    *surface = SUCCEEDED(hr) ? AsObject(s) : nullptr;
    return hr;
}

// A level count of 0 asks for the full mipmap chain, for example 9 levels for 256 by 256, and
// LevelCount then reports the actual number. The handle stands for an IDirect3DTexture9, the type
// that the level and lock functions below cast back to.
Result CreateTexture(Object* device, unsigned width, unsigned height, unsigned levels, std::uint32_t usage,
                     std::uint32_t format, std::uint32_t pool, Object** texture)
{
    IDirect3DTexture9* t = nullptr;
    const HRESULT hr =
        AsDevice(device)->CreateTexture(width, height, levels, usage, static_cast<D3DFORMAT>(format),
                                        static_cast<D3DPOOL>(pool), &t, nullptr);
    *texture = SUCCEEDED(hr) ? AsObject(t) : nullptr;
    return hr;
}

Result CreateVertexBuffer(Object* device, unsigned length, std::uint32_t usage, std::uint32_t fvf,
                          std::uint32_t pool, Object** buffer)
{
    IDirect3DVertexBuffer9* b = nullptr;
    const HRESULT hr =
        AsDevice(device)->CreateVertexBuffer(length, usage, fvf, static_cast<D3DPOOL>(pool), &b, nullptr);
    *buffer = SUCCEEDED(hr) ? AsObject(b) : nullptr;
    return hr;
}

Result BeginScene(Object* device)
{
    return AsDevice(device)->BeginScene();
}

Result EndScene(Object* device)
{
    return AsDevice(device)->EndScene();
}

Result Clear(Object* device, std::uint32_t count, const void* rects, std::uint32_t flags,
             std::uint32_t colour, float z, std::uint32_t stencil)
{
    return AsDevice(device)->Clear(count, static_cast<const D3DRECT*>(rects), flags, colour, z, stencil);
}

// The block decides which struct the value must point to, and nothing checks that they match. The
// index selects a transform or a light; the viewport and the material exist once per device, so it
// is ignored for them.
Result SetBlock(Object* device, Block block, std::uint32_t index, const void* value)
{
    IDirect3DDevice9* d = AsDevice(device);
    switch (block) {
    case Block::Transform:
        return d->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(index),
                               static_cast<const D3DMATRIX*>(value));
    case Block::Viewport:
        return d->SetViewport(static_cast<const D3DVIEWPORT9*>(value));
    case Block::Material:
        return d->SetMaterial(static_cast<const D3DMATERIAL9*>(value));
    case Block::Light:
        return d->SetLight(index, static_cast<const D3DLIGHT9*>(value));
    }
    // Reached only when the block is none of the cases above. Leaving out a default label lets the
    // compiler warn when an enumerator has no case.
    return D3DERR_INVALIDCALL;
}

Result GetBlock(Object* device, Block block, std::uint32_t index, void* value)
{
    IDirect3DDevice9* d = AsDevice(device);
    switch (block) {
    case Block::Transform:
        return d->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(index), static_cast<D3DMATRIX*>(value));
    case Block::Viewport:
        return d->GetViewport(static_cast<D3DVIEWPORT9*>(value));
    case Block::Material:
        return d->GetMaterial(static_cast<D3DMATERIAL9*>(value));
    case Block::Light:
        return d->GetLight(index, static_cast<D3DLIGHT9*>(value));
    }
    return D3DERR_INVALIDCALL;
}

Result LightEnable(Object* device, std::uint32_t index, int enable)
{
    return AsDevice(device)->LightEnable(index, enable);
}

// The stage counts only for texture stage and sampler states; render states belong to the whole
// device and ignore it.
Result SetState(Object* device, State kind, std::uint32_t stage, std::uint32_t type, std::uint32_t value)
{
    IDirect3DDevice9* d = AsDevice(device);
    switch (kind) {
    case State::Render:
        return d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(type), value);
    case State::TextureStage:
        return d->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
    case State::Sampler:
        return d->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(type), value);
    }
    return D3DERR_INVALIDCALL;
}

Result GetState(Object* device, State kind, std::uint32_t stage, std::uint32_t type, std::uint32_t* value)
{
    IDirect3DDevice9* d = AsDevice(device);
    // DWORD is an unsigned long on Windows, a different type from std::uint32_t even at the same
    // size, so the system cannot write through the caller's pointer and a local takes the value
    // first.
    DWORD v = 0;
    // An unlisted kind matches no case and keeps this error, so the caller's value is then left
    // untouched.
    HRESULT hr = D3DERR_INVALIDCALL;
    switch (kind) {
    case State::Render:
        hr = d->GetRenderState(static_cast<D3DRENDERSTATETYPE>(type), &v);
        break;
    case State::TextureStage:
        hr = d->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &v);
        break;
    case State::Sampler:
        hr = d->GetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(type), &v);
        break;
    }
    if (SUCCEEDED(hr)) {
        *value = v;
    }
    return hr;
}

Result CreateStateBlock(Object* device, std::uint32_t type, Object** block)
{
    IDirect3DStateBlock9* b = nullptr;
    const HRESULT hr = AsDevice(device)->CreateStateBlock(static_cast<D3DSTATEBLOCKTYPE>(type), &b);
    *block = SUCCEEDED(hr) ? AsObject(b) : nullptr;
    return hr;
}

// Until EndStateBlock, state-setting calls such as SetState and SetBlock are recorded into the
// block and do not change the device.
Result BeginStateBlock(Object* device)
{
    return AsDevice(device)->BeginStateBlock();
}

Result EndStateBlock(Object* device, Object** block)
{
    IDirect3DStateBlock9* b = nullptr;
    const HRESULT hr = AsDevice(device)->EndStateBlock(&b);
    *block = SUCCEEDED(hr) ? AsObject(b) : nullptr;
    return hr;
}

// Refreshes the block with the device's current values, but only for the states it already covers;
// ApplyStateBlock puts them back. Capture, draw, then apply restores what the drawing changed.
Result CaptureStateBlock(Object* block)
{
    return reinterpret_cast<IDirect3DStateBlock9*>(block)->Capture();
}

Result ApplyStateBlock(Object* block)
{
    return reinterpret_cast<IDirect3DStateBlock9*>(block)->Apply();
}

// A null texture unbinds the stage.
Result SetTexture(Object* device, std::uint32_t stage, Object* texture)
{
    return AsDevice(device)->SetTexture(stage, reinterpret_cast<IDirect3DTexture9*>(texture));
}

// An empty stage succeeds with a null texture, so success alone does not mean there is something
// to use. A texture that is returned carries a reference the caller releases.
Result GetTexture(Object* device, std::uint32_t stage, Object** texture)
{
    IDirect3DBaseTexture9* t = nullptr;
    const HRESULT hr = AsDevice(device)->GetTexture(stage, &t);
    *texture = SUCCEEDED(hr) ? AsObject(t) : nullptr;
    return hr;
}

Result SetFVF(Object* device, std::uint32_t fvf)
{
    return AsDevice(device)->SetFVF(fvf);
}

Result GetFVF(Object* device, std::uint32_t* fvf)
{
    DWORD v = 0;
    const HRESULT hr = AsDevice(device)->GetFVF(&v);
    if (SUCCEEDED(hr)) {
        *fvf = v;
    }
    return hr;
}

// Returns the chosen stages to the fixed-function pipeline. The pixel shader is left alone if
// clearing the vertex shader failed, so the first error is the one returned; with neither chosen
// the result is D3D_OK.
Result ClearShaders(Object* device, bool vertex, bool pixel)
{
    HRESULT hr = D3D_OK;
    if (vertex) {
        hr = AsDevice(device)->SetVertexShader(nullptr);
    }
    if (SUCCEEDED(hr) && pixel) {
        hr = AsDevice(device)->SetPixelShader(nullptr);
    }
    return hr;
}

Result SetStreamSource(Object* device, unsigned stream, Object* buffer, unsigned offset, unsigned stride)
{
    return AsDevice(device)->SetStreamSource(stream, reinterpret_cast<IDirect3DVertexBuffer9*>(buffer),
                                             offset, stride);
}

// The buffer, when there is one, carries a reference for the caller to release. Offset and stride
// are stored whatever the result, from locals that start at 0.
Result GetStreamSource(Object* device, unsigned stream, Object** buffer, unsigned* offset, unsigned* stride)
{
    IDirect3DVertexBuffer9* b = nullptr;
    UINT o = 0;
    UINT s = 0;
    const HRESULT hr = AsDevice(device)->GetStreamSource(stream, &b, &o, &s);
    *buffer = SUCCEEDED(hr) ? AsObject(b) : nullptr;
    *offset = o;
    *stride = s;
    return hr;
}

Result DrawPrimitive(Object* device, std::uint32_t type, unsigned startVertex, unsigned primitiveCount)
{
    return AsDevice(device)->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(type), startVertex, primitiveCount);
}

// Reads the vertices straight from the caller's memory. Direct3D clears stream 0 afterwards, so a
// buffer bound with SetStreamSource must be bound again before the next DrawPrimitive.
Result DrawPrimitiveUP(Object* device, std::uint32_t type, unsigned primitiveCount, const void* vertices,
                       unsigned stride)
{
    return AsDevice(device)->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(type), primitiveCount, vertices,
                                             stride);
}

// Besides stream 0, this also clears the device's index buffer binding. The index format tells the
// system whether the indices are 16 or 32 bits wide and must match the caller's array.
Result DrawIndexedPrimitiveUP(Object* device, std::uint32_t type, unsigned minVertexIndex,
                              unsigned vertexCount, unsigned primitiveCount, const void* indices,
                              std::uint32_t indexFormat, const void* vertices, unsigned stride)
{
    return AsDevice(device)->DrawIndexedPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(type), minVertexIndex,
                                                    vertexCount, primitiveCount, indices,
                                                    static_cast<D3DFORMAT>(indexFormat), vertices, stride);
}

// Copies render target 0 into system memory and from there into the vector, packed from the top
// row down at one 32-bit value per pixel. Each step runs only if the ones before succeeded, and
// the outputs are changed only once the copy is locked, so an error leaves them as they were.
Result ReadRenderTarget(Object* device, bool keepAlpha, std::vector<std::uint32_t>& pixels, unsigned& width,
                        unsigned& height)
{
    IDirect3DDevice9* d = AsDevice(device);
    IDirect3DSurface9* target = nullptr;
    HRESULT hr = d->GetRenderTarget(0, &target);
    if (FAILED(hr)) {
        return hr;
    }
    D3DSURFACE_DESC desc{};
    hr = target->GetDesc(&desc);
    const bool hasAlpha = desc.Format == D3DFMT_A8R8G8B8;
    // The loop below reads each pixel as one 32-bit value with alpha or an unused byte on top, so
    // only the two formats built that way are accepted.
    if (SUCCEEDED(hr) && !hasAlpha && desc.Format != D3DFMT_X8R8G8B8) {
        hr = D3DERR_INVALIDCALL;
    }
    // A render target cannot be locked; its copy in system memory can.
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(hr)) {
        // GetRenderTargetData demands a system memory surface of the same size and format as the
        // target, hence the values taken from its description.
        hr = d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                            nullptr);
    }
    if (SUCCEEDED(hr)) {
        hr = d->GetRenderTargetData(target, copy);
    }
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(hr)) {
        hr = copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    }
    if (SUCCEEDED(hr)) {
        width = desc.Width;
        height = desc.Height;
        pixels.resize(static_cast<std::size_t>(width) * height);
        // The mask is ORed into each pixel. 0xFF000000 makes it opaque, turning 0x00336699 into
        // 0xFF336699; 0 leaves the stored alpha alone. Without an alpha channel the top byte has
        // no meaning, so it is forced to opaque even when alpha is to be kept.
        const std::uint32_t alpha = hasAlpha && keepAlpha ? 0u : 0xFF000000u;
        for (unsigned y = 0; y < height; ++y) {
            // Pitch is in bytes and may exceed the width times 4. With 100 pixels per row and a
            // pitch of 512, row 2 starts at byte 1024 and not at 800, so the address is computed
            // in bytes before the cast.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch);
            for (unsigned x = 0; x < width; ++x) {
                pixels[static_cast<std::size_t>(y) * width + x] = row[x] | alpha;
            }
        }
        copy->UnlockRect();
    }
    // Failures after the target was obtained also come through here, so both surfaces are released
    // on those paths; the copy is null if it was never created.
    if (copy != nullptr) {
        copy->Release();
    }
    target->Release();
    return hr;
}

// Blocks until the GPU has worked through everything submitted so far. An event query is placed at
// the end of the commands and polled until it is reached. An error, such as a lost device, ends
// the wait and is returned.
Result Finish(Object* device)
{
    IDirect3DQuery9* query = nullptr;
    HRESULT hr = AsDevice(device)->CreateQuery(D3DQUERYTYPE_EVENT, &query);
    if (FAILED(hr)) {
        return hr;
    }
    hr = query->Issue(D3DISSUE_END);
    while (SUCCEEDED(hr)) {
        // S_FALSE means not reached yet and counts as a success code, so it has to be compared by
        // name. The flush flag sends queued commands to the GPU; without it the event could stay
        // in the queue and the loop would not end.
        hr = query->GetData(nullptr, 0, D3DGETDATA_FLUSH);
        if (hr != S_FALSE) {
            break;
        }
        // Offers the rest of the time slice to other ready threads while waiting.
        Sleep(0);
    }
    query->Release();
    return FAILED(hr) ? hr : D3D_OK;
}

unsigned LevelCount(Object* texture)
{
    return reinterpret_cast<IDirect3DTexture9*>(texture)->GetLevelCount();
}

Result GetLevelDesc(Object* texture, unsigned level, void* desc)
{
    return reinterpret_cast<IDirect3DTexture9*>(texture)->GetLevelDesc(level,
                                                                       static_cast<D3DSURFACE_DESC*>(desc));
}

// A null rect locks the whole level; otherwise the bits point at the rectangle's top left corner.
// Rows lie pitch bytes apart. On failure pitch and bits become 0 and nullptr. A successful lock
// must be ended by UnlockRect for the same level.
Result LockRect(Object* texture, unsigned level, int* pitch, void** bits, const void* rect,
                std::uint32_t flags)
{
    D3DLOCKED_RECT locked{};
    const HRESULT hr = reinterpret_cast<IDirect3DTexture9*>(texture)->LockRect(
        level, &locked, static_cast<const RECT*>(rect), flags);
    *pitch = SUCCEEDED(hr) ? locked.Pitch : 0;
    *bits = SUCCEEDED(hr) ? locked.pBits : nullptr;
    return hr;
}

Result UnlockRect(Object* texture, unsigned level)
{
    return reinterpret_cast<IDirect3DTexture9*>(texture)->UnlockRect(level);
}

Result GetSurfaceDesc(Object* surface, void* desc)
{
    return reinterpret_cast<IDirect3DSurface9*>(surface)->GetDesc(static_cast<D3DSURFACE_DESC*>(desc));
}

// Offset and size are in bytes, and 0 for both locks the whole buffer. The pointer holds only
// until UnlockBuffer, which must come before the buffer is drawn from.
Result LockBuffer(Object* buffer, unsigned offset, unsigned size, void** data, std::uint32_t flags)
{
    return reinterpret_cast<IDirect3DVertexBuffer9*>(buffer)->Lock(offset, size, data, flags);
}

Result UnlockBuffer(Object* buffer)
{
    return reinterpret_cast<IDirect3DVertexBuffer9*>(buffer)->Unlock();
}

// The caller's memory must be laid out as D3DVERTEXBUFFER_DESC, because the system writes into it
// directly.
Result GetBufferDesc(Object* buffer, void* desc)
{
    return reinterpret_cast<IDirect3DVertexBuffer9*>(buffer)->GetDesc(
        static_cast<D3DVERTEXBUFFER_DESC*>(desc));
}

} // namespace d3d9sys
