// The device's objects on Windows: textures, surfaces, vertex buffers and state blocks of the layer's
// interfaces, each over the system object of the same kind. The device knows its objects, so they outlive it
// safely: once the device is gone they answer GetDevice with D3DERR_INVALIDCALL (the system objects they
// hold keep the system's device alive until the last of them goes).
#pragma once

#include "platform/D3D9.h"
#include "platform/d3d9/SystemD3D9.h"

class D3D9Device;

// What every object here shares: its own reference count, the system object and the device link.
class D3D9Object {
public:
    D3D9Object(D3D9Device* device, d3d9sys::Object* system);
    D3D9Object(const D3D9Object&) = delete;
    D3D9Object& operator=(const D3D9Object&) = delete;

    d3d9sys::Object* System() const { return system_; }
    bool BelongsTo(const D3D9Device* device) const { return device_ == device; }
    // Called by the device as it is destroyed.
    void Orphan() { device_ = nullptr; }

protected:
    // Gives the system object back and leaves the device's list.
    virtual ~D3D9Object();
    ULONG AddReference() { return ++references_; }
    ULONG ReleaseReference();
    HRESULT DeviceOf(IDirect3DDevice9** device);
    D3D9Device* OwnerDevice() const { return device_; }

private:
    D3D9Device* device_;
    d3d9sys::Object* system_;
    ULONG references_ = 1;
};

class D3D9Texture final : public IDirect3DTexture9, public D3D9Object {
public:
    using D3D9Object::D3D9Object;

    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    // Unlocking a level that is not locked is refused, as on the GL device.
    HRESULT UnlockRect(UINT level) override;

private:
    unsigned long long lockedLevels_ = 0; // bit n: level n is locked
};

class D3D9Surface final : public IDirect3DSurface9, public D3D9Object {
public:
    using D3D9Object::D3D9Object;

    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
};

class D3D9VertexBuffer final : public IDirect3DVertexBuffer9, public D3D9Object {
public:
    using D3D9Object::D3D9Object;

    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
};

class D3D9StateBlock final : public IDirect3DStateBlock9, public D3D9Object {
public:
    using D3D9Object::D3D9Object;

    ULONG AddRef() override { return AddReference(); }
    ULONG Release() override { return ReleaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    HRESULT Capture() override;
    // Applies the recorded states; the device then reads back which textures, vertex format and stream it
    // set.
    HRESULT Apply() override;
};
