// The back-buffer surface.
#include "platform/gl/GlSurface.h"

// Keeps a copy of the description given at construction and returns it from GetDesc, rejecting a
// null pointer.
GlSurface::GlSurface(GlDevice* device, const D3DSURFACE_DESC& desc)
    : GlResource(device, D3DPOOL_DEFAULT), desc_(desc)
{
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = desc_;
    return D3D_OK;
}
