// Fuzz target: any bytes as a material file (.Material), appended to a library whose textures
// are then registered (with no texture set current) and bound for both passes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../SceneFuzzScratch.h"
#include "app/Globals.h"
#include "scene/MaterialLibrary.h"

using scene_fuzz::WriteInput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = scene_fuzz::ScratchFolder("material");
    WriteInput(folder + "/fuzz.Material", data, size);
    MaterialLibrary materials;
    materials.SetPath(folder);
    materials.Load("fuzz", folder);
    materials.LoadTextures(std::nullopt);
    for (const Material& m : materials.Materials()) {
        m.VertexLayout();
        m.BindForPass(0);
        m.BindForPass(1);
        materials.Find(m.name);
    }
    return 0;
}
