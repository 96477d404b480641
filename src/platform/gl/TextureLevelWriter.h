// A texture that takes a whole level of texels in one call, without the read-back a lock may cost. D3DX's
// texture loading writes through it where a backend's textures offer it and locks the levels otherwise.
#pragma once

#include "platform/WinTypes.h"

class TextureLevelWriter {
public:
    // Writes level `level` from rows of width x bytes per pixel, no padding, top row first.
    virtual HRESULT WriteLevel(UINT level, const void* texels) = 0;

protected:
    ~TextureLevelWriter() = default;
};
