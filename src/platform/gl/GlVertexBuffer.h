// A vertex buffer of the GL device. Its bytes stay in memory; a draw streams the vertices it reads to GL
// the same way user-memory draws do, so locking never waits for the renderer.
#pragma once

#include "platform/gl/GlResource.h"

#include <cstdint>
#include <vector>

class GlVertexBuffer final : public IDirect3DVertexBuffer9, public GlResource {
public:
    GlVertexBuffer(GlDevice* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

    const std::uint8_t* Bytes() const { return bytes_.data(); }
    UINT Length() const { return static_cast<UINT>(bytes_.size()); }

    DWORD AddRef() override { return AddReference(); }
    DWORD Release() override { return ReleaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    void Orphan() override { device_ = nullptr; }

protected:
    void Destroy() override { delete this; }

private:
    ~GlVertexBuffer() override = default;

    std::vector<std::uint8_t> bytes_;
    DWORD usage_;
    DWORD fvf_;
    bool locked_ = false;
};
