// Fuzz target: any bytes as a scene model file (.o3s) of a folder whose object, light and track files
// are missing, loaded into a scene model.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../SceneFuzzScratch.h"
#include "common/Globals.h"
#include "scene/MaterialLibrary.h"
#include "scene/SceneModel.h"

using scene_fuzz::WriteInput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = scene_fuzz::ScratchFolder("o3s");
    WriteInput(folder + "/fuzz.o3s", data, size);
    MaterialLibrary materials;
    g_globals.materials = &materials;
    SceneModel model;
    model.Load("fuzz", folder);
    g_globals.materials = nullptr;
    return 0;
}
