// TextureSet: stable texture ids per device.
#include "scene/TextureSet.h"

#include <cstdint>

#include "app/Globals.h"
#include "log/TraceLog.h"
#include "platform/D3DX.h"
#include "scene/ContentProblems.h"

TextureSet::TextureSet(int identity) : identity_(identity) {}

TextureSet::~TextureSet()
{
    ReleaseTextures();
}

int TextureSet::Register(const std::string& path)
{
    for (int id = 0; id < count_; ++id) {
        if (paths_[static_cast<std::size_t>(id)] == path) {
            IDirect3DTexture9*& slot = textures_[static_cast<std::size_t>(id)];
            if (!slot && g_globals.device) {
                if (FAILED(D3DXCreateTextureFromFileA(g_globals.device, path.c_str(), &slot))) {
                    slot = nullptr;
                }
            }
            return id;
        }
    }
    if (count_ >= kMaxTextures) {
        g_screenSaverLog.Printf("Device %d Texture %s: all %d ids taken", identity_, path.c_str(),
                                kMaxTextures);
        return -1;
    }
    const int id = count_++;
    paths_[static_cast<std::size_t>(id)] = path;
    IDirect3DTexture9*& slot = textures_[static_cast<std::size_t>(id)];
    if (g_globals.device && FAILED(D3DXCreateTextureFromFileA(g_globals.device, path.c_str(), &slot))) {
        slot = nullptr;
        ReportContentProblem(path + ": missing, not an image, or larger than a texture may be");
    }
    // The handle's value only identifies the texture in the log.
    g_screenSaverLog.Printf("Device %d Texture %s %d Id %d", identity_, path.c_str(), id,
                            static_cast<int>(reinterpret_cast<std::uintptr_t>(slot)));
    return id;
}

void TextureSet::Bind(int stage, int id) const
{
    if (!g_globals.device) {
        return;
    }
    g_globals.device->SetTexture(static_cast<DWORD>(stage), TextureOf(id));
}

void TextureSet::ReleaseTextures()
{
    for (IDirect3DTexture9*& texture : textures_) {
        if (texture) {
            texture->Release();
            texture = nullptr;
        }
    }
}

const std::string& TextureSet::PathOf(int id) const
{
    static const std::string none;
    return id >= 0 && id < count_ ? paths_[static_cast<std::size_t>(id)] : none;
}

IDirect3DTexture9* TextureSet::TextureOf(int id) const
{
    return id >= 0 && id < count_ ? textures_[static_cast<std::size_t>(id)] : nullptr;
}

int RegisterTexture(const std::string& path)
{
    return g_globals.textureSet ? g_globals.textureSet->Register(path) : -1;
}
