// Shared plumbing of the objects a device creates: the reference count and the link to the device. A device
// that goes away first orphans its resources (their GL objects are deleted with its context); an orphaned
// resource only answers errors until it is released.
#pragma once

#include "platform/D3D9.h"

class GlDevice;

class GlResource {
public:
    explicit GlResource(GlDevice* device, D3DPOOL pool);
    GlResource(const GlResource&) = delete;
    GlResource& operator=(const GlResource&) = delete;

    GlDevice* OwnerDevice() const { return device_; }
    D3DPOOL Pool() const { return pool_; }
    // Called by the device when it is destroyed: drop the GL objects (the context is current) and the link.
    virtual void Orphan() = 0;

protected:
    virtual ~GlResource();
    DWORD AddReference() { return ++references_; }
    DWORD ReleaseReference();
    HRESULT DeviceOf(IDirect3DDevice9** device);
    virtual void Destroy() = 0; // deletes the object

    GlDevice* device_;

private:
    D3DPOOL pool_;
    DWORD references_ = 1;
};
