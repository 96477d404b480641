// Reference counting and the device link of device resources.
#include "platform/gl/GlResource.h"

#include "platform/gl/GlDevice.h"

// Ties an object's life to a reference count that starts at one, and keeps it registered with its
// device from construction to destruction unless the device link is cleared first.
GlResource::GlResource(GlDevice* device, D3DPOOL pool) : device_(device), pool_(pool)
{
    device_->RegisterResource(this);
}

GlResource::~GlResource()
{
    if (device_ != nullptr) {
        device_->UnregisterResource(this);
    }
}

DWORD GlResource::ReleaseReference()
{
    // The count is copied because Destroy deletes the object that holds it.
    const DWORD left = --references_;
    if (left == 0) {
        Destroy();
    }
    return left;
}

HRESULT GlResource::DeviceOf(IDirect3DDevice9** device)
{
    if (device == nullptr || device_ == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = device_;
    (*device)->AddRef();
    return D3D_OK;
}
