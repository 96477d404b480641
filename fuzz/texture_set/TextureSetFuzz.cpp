// Fuzz target for the texture set's loading path: any bytes as an image file, registered in a texture set on
// a headless device (read through the file layer, checked against the device's limits, decoded, resized to
// powers of two, uploaded with its mipmaps), registered again after a release, and bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../SceneDevice.h"
#include "../SceneFuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = scene_fuzz::ScratchFolder("texture_set") + "/input.img";
    if (!scene_fuzz::WriteInput(path, data, size)) {
        return 0;
    }
    scene_fuzz::CurrentTextures textures;
    const int id = textures.Set().Register(path);
    textures.Set().Bind(0, id);
    textures.Set().ReleaseTextures();
    textures.Set().Register(path);
    textures.Set().Bind(0, id);
    return 0;
}
