// Fuzz target: any bytes as a material file (.Material), appended to a library whose textures are then
// loaded on a headless device through a current texture set, and bound for both passes. The scratch folder
// holds a small image, tex.tga, for inputs that name it; every other name they give (folders, the material
// file itself, paths out of the folder) must fail quietly.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "../SceneDevice.h"
#include "../SceneFuzzScratch.h"
#include "scene/MaterialLibrary.h"

using scene_fuzz::WriteInput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = scene_fuzz::ScratchFolder("material");
    static const bool image = [&folder] {
        const unsigned char tga[18 + 12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
        std::ofstream(folder + "/tex.tga", std::ios::binary)
            .write(reinterpret_cast<const char*>(tga), sizeof tga);
        return true;
    }();
    (void)image;
    WriteInput(folder + "/fuzz.Material", data, size);
    scene_fuzz::CurrentTextures textures;
    MaterialLibrary materials;
    g_globals.materials = &materials;
    materials.SetPath(folder);
    materials.Load("fuzz", folder);
    materials.SetPath(std::nullopt);
    materials.LoadTextures(std::nullopt);
    for (const Material& m : materials.Materials()) {
        m.VertexLayout();
        m.BindForPass(0);
        m.BindForPass(1);
        materials.Find(m.name);
    }
    g_globals.materials = nullptr;
    return 0;
}
