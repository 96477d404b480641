// The back buffer as a surface: it answers GetDesc for code that asks the render target's format and size.
#pragma once

#include "platform/gl/GlResource.h"

class GlSurface final : public IDirect3DSurface9, public GlResource {
public:
    GlSurface(GlDevice* device, const D3DSURFACE_DESC& desc);

    DWORD AddRef() override { return AddReference(); }
    DWORD Release() override { return ReleaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;

    void Orphan() override { device_ = nullptr; }

protected:
    void Destroy() override { delete this; }

private:
    ~GlSurface() override = default;
    D3DSURFACE_DESC desc_;
};
