// The headless device the scene loader fuzz targets load textures on: made once per process, shared by every
// input, and current in g_globals together with a fresh texture set per input. Without EGL the targets run
// without a device, as the loaders do.
#pragma once

#include "common/Globals.h"
#include "platform/HeadlessDevice.h"
#include "scene/TextureSet.h"

namespace scene_fuzz {

inline IDirect3DDevice9* SharedDevice()
{
    static IDirect3DDevice9* const device = CreateHeadlessDevice(64, 64);
    return device;
}

// Makes a texture set current on the shared device for one input; releases its textures afterwards.
class CurrentTextures {
public:
    CurrentTextures()
    {
        g_globals.device = SharedDevice();
        g_globals.textureSet = &textures_;
    }
    ~CurrentTextures()
    {
        textures_.ReleaseTextures();
        g_globals.textureSet = nullptr;
        g_globals.device = nullptr;
    }
    CurrentTextures(const CurrentTextures&) = delete;
    CurrentTextures& operator=(const CurrentTextures&) = delete;
    TextureSet& Set() { return textures_; }

private:
    TextureSet textures_;
};

} // namespace scene_fuzz
