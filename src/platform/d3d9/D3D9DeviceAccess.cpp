// The layer's own calls on a device that Direct3D has no name for, on Windows: read-back of the render
// target, forced loss, finishing and copies of the back buffer into textures. The GL pipeline's fragment
// counts do not exist here.
#include "platform/HeadlessDevice.h"
#include "platform/d3d9/D3D9Device.h"
#include "platform/d3d9/D3D9Resources.h"

#include <cstdint>
#include <cstring>

HRESULT ReadBackBuffer(IDirect3DDevice9* device, std::vector<DWORD>& pixels, UINT* width, UINT* height)
{
    auto* ours = dynamic_cast<D3D9Device*>(device);
    if (ours == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<std::uint32_t> read;
    unsigned w = 0;
    unsigned h = 0;
    // As on the GL device: a back buffer asked for without alpha reads as opaque.
    const HRESULT hr = d3d9sys::ReadRenderTarget(ours->System(), !ours->Widened(), read, w, h);
    if (SUCCEEDED(hr)) {
        pixels.assign(read.begin(), read.end());
        if (width != nullptr) {
            *width = w;
        }
        if (height != nullptr) {
            *height = h;
        }
    }
    return hr;
}

HRESULT ReadPresentedFrame(IDirect3DDevice9*, std::vector<DWORD>&, UINT*, UINT*)
{
    // The presented frame belongs to the window system here; tests read the back buffer before Present.
    return E_NOTIMPL;
}

HRESULT ForceDeviceLoss(IDirect3DDevice9* device)
{
    auto* ours = dynamic_cast<D3D9Device*>(device);
    if (ours == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    ours->ForceLoss();
    return D3D_OK;
}

HRESULT FinishRendering(IDirect3DDevice9* device)
{
    auto* ours = dynamic_cast<D3D9Device*>(device);
    return ours != nullptr ? d3d9sys::Finish(ours->System()) : D3DERR_INVALIDCALL;
}

HRESULT BeginFragmentCount(IDirect3DDevice9* device)
{
    return dynamic_cast<D3D9Device*>(device) != nullptr ? E_NOTIMPL : D3DERR_INVALIDCALL;
}

HRESULT EndFragmentCount(IDirect3DDevice9*, unsigned long long*)
{
    return D3DERR_INVALIDCALL;
}

HRESULT CopyBackBufferToTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture, const RECT* source)
{
    auto* ours = dynamic_cast<D3D9Device*>(device);
    auto* target = dynamic_cast<D3D9Texture*>(texture);
    if (ours == nullptr || target == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    IDirect3DDevice9* owner = nullptr;
    if (FAILED(target->GetDevice(&owner))) {
        return D3DERR_INVALIDCALL;
    }
    owner->Release();
    D3DSURFACE_DESC desc{};
    if (owner != device || target->GetLevelCount() != 1 || FAILED(target->GetLevelDesc(0, &desc)) ||
        desc.Format != D3DFMT_A8R8G8B8) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<std::uint32_t> pixels;
    unsigned width = 0;
    unsigned height = 0;
    HRESULT hr = d3d9sys::ReadRenderTarget(ours->System(), true, pixels, width, height);
    if (FAILED(hr)) {
        return hr;
    }
    const RECT part =
        source != nullptr ? *source : RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (part.left < 0 || part.top < 0 || part.right > static_cast<LONG>(width) ||
        part.bottom > static_cast<LONG>(height) || part.left >= part.right || part.top >= part.bottom ||
        static_cast<LONG>(desc.Width) != part.right - part.left ||
        static_cast<LONG>(desc.Height) != part.bottom - part.top) {
        return D3DERR_INVALIDCALL;
    }
    D3DLOCKED_RECT locked{};
    hr = target->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        return hr;
    }
    for (unsigned y = 0; y < desc.Height; ++y) {
        const std::size_t row = static_cast<std::size_t>(part.top) + y;
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch,
                    pixels.data() + row * width + static_cast<std::size_t>(part.left),
                    desc.Width * sizeof(std::uint32_t));
    }
    return target->UnlockRect(0);
}
