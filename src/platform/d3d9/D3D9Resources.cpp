// Reference counting, the device link and the forwarded calls of the device's objects on Windows.
#include "platform/d3d9/D3D9Resources.h"

#include "platform/d3d9/D3D9Device.h"

// Wraps each Direct3D 9 system object in a counted object that forwards calls to it through
// d3d9sys and refuses null output pointers itself. Construction registers the object with its
// device at a count of one; the last release deletes it, which unregisters it and gives the system
// object back. Orphan can cut the device link earlier, so code that uses the device tests it for
// null first.
D3D9Object::D3D9Object(D3D9Device* device, d3d9sys::Object* system) : device_(device), system_(system)
{
    device_->RegisterObject(this);
}

D3D9Object::~D3D9Object()
{
    // The link is null when the device went first, and calling it then would touch a destroyed
    // object.
    if (device_ != nullptr) {
        device_->UnregisterObject(this);
    }
    d3d9sys::Release(system_);
}

ULONG D3D9Object::ReleaseReference()
{
    // The count is copied first, because references_ no longer exists once delete this has run.
    const ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT D3D9Object::DeviceOf(IDirect3DDevice9** device)
{
    if (device == nullptr || device_ == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = device_;
    // The caller receives a reference of its own and has to release it.
    device_->AddRef();
    return D3D_OK;
}

DWORD D3D9Texture::GetLevelCount()
{
    return d3d9sys::LevelCount(System());
}

HRESULT D3D9Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::GetLevelDesc(System(), level, desc);
}

HRESULT D3D9Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (locked == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT hr = d3d9sys::LockRect(System(), level, &locked->Pitch, &locked->pBits, rect, flags);
    if (SUCCEEDED(hr) && level < 64) {
        // Locking level 3 sets bit 0x8, and UnlockRect accepts only levels whose bit is set.
        lockedLevels_ |= 1ull << level;
    }
    return hr;
}

HRESULT D3D9Texture::UnlockRect(UINT level)
{
    if (level >= 64 || (lockedLevels_ & (1ull << level)) == 0) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT hr = d3d9sys::UnlockRect(System(), level);
    // A failed unlock keeps the bit, so the caller can try again.
    if (SUCCEEDED(hr)) {
        lockedLevels_ &= ~(1ull << level);
    }
    return hr;
}

HRESULT D3D9Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const HRESULT hr = d3d9sys::GetSurfaceDesc(System(), desc);
    // The device's surfaces are its back buffer: the format asked for, whatever stands in for it.
    if (SUCCEEDED(hr) && OwnerDevice() != nullptr && OwnerDevice()->Widened() &&
        desc->Format == D3DFMT_A8R8G8B8) {
        desc->Format = D3DFMT_X8R8G8B8;
    }
    return hr;
}

HRESULT D3D9VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    if (data == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::LockBuffer(System(), offset, size, data, flags);
}

HRESULT D3D9VertexBuffer::Unlock()
{
    return d3d9sys::UnlockBuffer(System());
}

HRESULT D3D9VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return d3d9sys::GetBufferDesc(System(), desc);
}

HRESULT D3D9StateBlock::Capture()
{
    return d3d9sys::CaptureStateBlock(System());
}

HRESULT D3D9StateBlock::Apply()
{
    const HRESULT hr = d3d9sys::ApplyStateBlock(System());
    if (SUCCEEDED(hr) && OwnerDevice() != nullptr) {
        OwnerDevice()->SyncBindings();
    }
    return hr;
}
