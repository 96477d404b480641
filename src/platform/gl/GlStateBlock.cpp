// State blocks: capture from and apply to the device through its own state calls.
#include "platform/gl/GlStateBlock.h"

#include "platform/gl/GlDevice.h"
#include "platform/gl/GlTexture.h"
#include "platform/gl/GlVertexBuffer.h"

// Holds a masked set of device states and leaves the copying in both directions to the device. A
// block registers itself on construction and unregisters in its destructor. Once Orphan has
// cleared the device link, Capture, Apply and GetDevice return D3DERR_INVALIDCALL.
GlStateBlock::GlStateBlock(GlDevice* device, const StateMask& mask) : device_(device), mask_(mask)
{
    device_->RegisterStateBlock(this);
}

GlStateBlock::~GlStateBlock()
{
    // The saved state owns a reference on each texture and on the stream, so these are given back
    // even when the device is already gone.
    for (GlTexture* texture : state_.textures) {
        if (texture != nullptr) {
            texture->Release();
        }
    }
    if (state_.stream != nullptr) {
        state_.stream->Release();
    }
    if (device_ != nullptr) {
        device_->UnregisterStateBlock(this);
    }
}

DWORD GlStateBlock::Release()
{
    const DWORD left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT GlStateBlock::GetDevice(IDirect3DDevice9** device)
{
    if (device == nullptr || device_ == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = device_;
    device_->AddRef();
    return D3D_OK;
}

HRESULT GlStateBlock::Capture()
{
    if (device_ == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device_->CaptureInto(state_, mask_);
    return D3D_OK;
}

HRESULT GlStateBlock::Apply()
{
    if (device_ == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device_->ApplyFrom(state_, mask_);
    return D3D_OK;
}
