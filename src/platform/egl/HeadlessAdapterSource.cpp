// The offscreen adapter on EGL: the driver of a surfaceless GL 3.3 core context, and GL devices on
// EGL headless contexts.
#include "platform/core/HeadlessAdapterSource.h"

#include "platform/HeadlessDevice.h"
#include "platform/egl/EglDisplay.h"
#include "platform/egl/EglHeadlessContext.h"
#include "platform/gl/GlDevice.h"
#include "platform/gl/GlDirect3D.h"
#include "platform/gl/GlDriverInfo.h"

#include <mutex>
#include <optional>

namespace {

// The driver behind offscreen contexts, read once from a probe context.
const std::optional<GlDriverInfo>& OffscreenDriver()
{
    // The probe runs once per process, and callers on other threads wait in call_once until it is
    // done. A failed probe is remembered too: info stays empty and later calls do not try again.
    static std::once_flag once;
    static std::optional<GlDriverInfo> info;
    std::call_once(once, [] {
        EGLDisplay display = SurfacelessDisplay();
        EGLContext context = CreateCoreContext(display);
        if (context == EGL_NO_CONTEXT) {
            return;
        }
        // Probing makes another context current on the calling thread, so the one in use is noted
        // here and bound again below.
        EGLContext previous = eglGetCurrentContext();
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            info = ReadGlDriverInfo();
        }
        // This comes before the destroy because EGL keeps a context alive for as long as it is
        // current on a thread.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, previous);
        eglDestroyContext(display, context);
    });
    return info;
}

} // namespace

bool HeadlessAdapterSource::Available()
{
    return OffscreenDriver().has_value();
}

bool DescribeOffscreenDriver(AdapterDescription& adapter)
{
    const auto& driver = OffscreenDriver();
    if (!driver) {
        return false;
    }
    DescribeDriver(*driver, adapter);
    return true;
}

HRESULT CreateOffscreenDevice(IDirect3D9* direct3d, const AdapterDescription& adapter, UINT ordinal,
                              D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                              D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    // The work is done on a completed copy. The caller's parameters and device pointer are written
    // only after Initialise succeeds, so a failure leaves both untouched.
    D3DPRESENT_PARAMETERS p = CompleteOffscreenParameters(adapter, *parameters);
    std::unique_ptr<EglHeadlessContext> context = EglHeadlessContext::Create(p);
    if (!context) {
        return D3DERR_NOTAVAILABLE;
    }
    const D3DDISPLAYMODE mode = OffscreenDisplayMode(adapter, p);
    const D3DDEVICE_CREATION_PARAMETERS creation{ordinal, type, focusWindow, behaviourFlags};
    // The context moves into the device, so from here on dropping the device is the only cleanup
    // needed.
    auto* created = new GlDevice(std::move(context), direct3d,
                                 BuildDeviceCaps(ordinal, type, adapter.maxTextureSize), creation, p, mode);
    if (!created->Initialise()) {
        created->Release();
        return D3DERR_NOTAVAILABLE;
    }
    *parameters = p;
    *device = created;
    return D3D_OK;
}

IDirect3DDevice9* CreateHeadlessDevice(UINT width, UINT height)
{
    IDirect3D9* direct3d = CreateHeadlessDirect3D(width, height);
    if (direct3d == nullptr) {
        return nullptr;
    }
    D3DCAPS9 caps{};
    // HAL is used when the adapter reports caps for it, otherwise SW. The caps themselves are not
    // used.
    const D3DDEVTYPE type =
        SUCCEEDED(direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps)) ? D3DDEVTYPE_HAL : D3DDEVTYPE_SW;
    D3DPRESENT_PARAMETERS p = HeadlessPresentParameters(width, height);
    // Starts as null because the result of CreateDevice is not looked at: a creation that fails
    // without writing the pointer makes this function return null.
    IDirect3DDevice9* device = nullptr;
    direct3d->CreateDevice(0, type, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
    direct3d->Release(); // the device keeps its own reference
    return device;
}
