// A 2-D texture of the GL device: a chain of levels kept in memory (so that locks read back what was written
// and managed textures survive a Reset) and mirrored in one GL texture object.
#pragma once

#include "platform/gl/Gl.h"
#include "platform/gl/GlResource.h"

#include <cstdint>
#include <vector>

class GlTexture final : public IDirect3DTexture9, public GlResource {
public:
    GlTexture(GlDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
              D3DPOOL pool);

    // True for the formats this device can create textures in.
    static bool SupportedFormat(D3DFORMAT format);
    static UINT BytesPerPixel(D3DFORMAT format);

    // Creates the GL object with zeroed levels; the device's context is current. False on a GL failure.
    bool CreateGlObject();
    GLuint GlName() const { return name_; }
    bool HasAlpha() const;

    DWORD AddRef() override { return AddReference(); }
    DWORD Release() override { return ReleaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return DeviceOf(device); }
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    void Orphan() override;

protected:
    void Destroy() override { delete this; }

private:
    ~GlTexture() override;
    void Upload(UINT level);

    struct Level {
        UINT width;
        UINT height;
        std::vector<std::uint8_t> texels;
        bool locked = false;
        bool readOnly = false;
    };
    std::vector<Level> levels_;
    DWORD usage_;
    D3DFORMAT format_;
    GLuint name_ = 0;
};

// Number of levels of a full chain for a size (down to 1 x 1).
UINT FullChainLevels(UINT width, UINT height);
