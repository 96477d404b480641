// A texture that takes a whole level of texels in one call, without the read-back a lock may cost, and a
// device that makes a texture from its whole chain of levels at once. D3DX's texture loading uses them where
// a backend offers them and creates and locks the levels otherwise.
#pragma once

#include "platform/D3D9.h"

#include <vector>

class TextureLevelWriter {
public:
    // Writes level `level` from rows of width x bytes per pixel, no padding, top row first.
    virtual HRESULT WriteLevel(UINT level, const void* texels) = 0;

protected:
    ~TextureLevelWriter() = default;
};

class TextureFromLevelsMaker {
public:
    // A managed texture of width x height whose levels are made from `levels` (one pointer per level of the
    // whole chain down to 1 x 1, rows of width x bytes per pixel, no padding): no zeroed levels first, no
    // second upload. The caller keeps the texels and releases the texture. CreateTexture's answers, and
    // D3DERR_INVALIDCALL for a null level or a chain of another length.
    virtual HRESULT CreateTextureFromLevels(UINT width, UINT height, D3DFORMAT format,
                                            const std::vector<const void*>& levels,
                                            IDirect3DTexture9** texture) = 0;

protected:
    ~TextureFromLevelsMaker() = default;
};
