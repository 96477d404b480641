// Fuzz target: any bytes as a light key file (.light).
#include <cstddef>
#include <cstdint>
#include <string>

#include "../SceneFuzzScratch.h"
#include "common/Globals.h"
#include "scene/SceneModel.h"

using scene_fuzz::WriteInput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = scene_fuzz::ScratchFolder("light");
    const std::string path = folder + "/fuzz_light.light";
    WriteInput(path, data, size);
    std::vector<LightKey> keys;
    ReadLightKeys(path, keys);
    return 0;
}
