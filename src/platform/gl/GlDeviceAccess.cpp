// Direct3DCreate9 over the adapter sources, and the layer's own calls on a device that Direct3D has no name
// for: read-back, forced loss, finishing, fragment counts and copies of the back buffer into textures.
#include "platform/HeadlessDevice.h"
#include "platform/gl/GlDevice.h"
#include "platform/gl/GlDirect3D.h"
#include "platform/gl/GlTexture.h"

// Direct3DCreate9 gives null for a refused SDK version, before any adapter source is looked up,
// and also when there is no current source. The device calls recover the GlDevice behind the
// interface with dynamic_cast, which yields null both for a null pointer and for another
// implementation, so either ends as D3DERR_INVALIDCALL. Finishing and fragment counting also make
// the device's context current before going on.
IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (!AcceptedSdkVersion(sdkVersion)) {
        return nullptr;
    }
    std::shared_ptr<AdapterSource> source = CurrentAdapterSource();
    return source != nullptr ? CreateDirect3D(std::move(source)) : nullptr;
}

HRESULT ReadBackBuffer(IDirect3DDevice9* device, std::vector<DWORD>& pixels, UINT* width, UINT* height)
{
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (gl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return gl->ReadBack(pixels, width, height);
}

HRESULT ReadPresentedFrame(IDirect3DDevice9* device, std::vector<DWORD>& pixels, UINT* width, UINT* height)
{
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (gl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return gl->ReadPresented(pixels, width, height);
}

HRESULT ForceDeviceLoss(IDirect3DDevice9* device)
{
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (gl == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Only sets the loss state and issues no GL call, so the context need not be current.
    gl->ForceLoss();
    return D3D_OK;
}

HRESULT FinishRendering(IDirect3DDevice9* device)
{
    auto* gl = dynamic_cast<GlDevice*>(device);
    // glFinish acts on whatever context is current on the calling thread, so this device's must be
    // made current first.
    if (gl == nullptr || !gl->MakeCurrent()) {
        return D3DERR_INVALIDCALL;
    }
    // Blocks until GL has completed the commands issued so far.
    glFinish();
    return D3D_OK;
}

HRESULT BeginFragmentCount(IDirect3DDevice9* device)
{
    auto* gl = dynamic_cast<GlDevice*>(device);
    if (gl == nullptr || !gl->MakeCurrent()) {
        return D3DERR_INVALIDCALL;
    }
    return gl->BeginFragmentCount();
}

HRESULT EndFragmentCount(IDirect3DDevice9* device, unsigned long long* invocations)
{
    auto* gl = dynamic_cast<GlDevice*>(device);
    // A null result pointer is rejected before the device is asked to end the count.
    if (gl == nullptr || invocations == nullptr || !gl->MakeCurrent()) {
        return D3DERR_INVALIDCALL;
    }
    return gl->EndFragmentCount(invocations);
}

HRESULT CopyBackBufferToTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture, const RECT* source)
{
    auto* gl = dynamic_cast<GlDevice*>(device);
    auto* target = dynamic_cast<GlTexture*>(texture);
    // A null texture fails here too; source is passed on as given, even when null.
    if (gl == nullptr || target == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return gl->CopyTargetTo(*target, source);
}
