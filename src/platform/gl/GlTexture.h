// A 2-D texture of the GL device: one GL texture object holding the chain of levels. GL keeps it across a
// Reset, so no copy is kept in memory: a lock reads its level back from GL into a buffer that the unlock
// uploads and frees.
#pragma once

#include "platform/gl/Gl.h"
#include "platform/gl/GlResource.h"
#include "platform/gl/TextureLevelWriter.h"

#include <cstdint>
#include <vector>

class GlTexture final : public IDirect3DTexture9, public GlResource, public TextureLevelWriter {
public:
    GlTexture(GlDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
              D3DPOOL pool);

    // True for the formats this device can create textures in.
    static bool SupportedFormat(D3DFORMAT format);
    static UINT BytesPerPixel(D3DFORMAT format);

    // Creates the GL object with zeroed levels, or with the given texels (one pointer per level, rows of
    // width x bytes per pixel, no padding; the caller keeps them); the device's context is current. False on
    // a GL failure.
    bool CreateGlObject(const std::vector<const void*>* texels = nullptr);
    GLuint GlName() const { return name_; }
    bool HasAlpha() const;
    // Uploads a whole level of texels (rows of width x bytes per pixel, no padding) without a lock.
    HRESULT WriteLevel(UINT level, const void* texels) override;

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
    std::size_t LevelBytes(UINT level) const;
    // Sends a level's texels to the GL object; false when there is none or its context is gone.
    bool Upload(UINT level, const void* texels);

    struct Level {
        UINT width;
        UINT height;
        std::vector<std::uint8_t> texels; // while locked, or while no GL object holds the level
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
