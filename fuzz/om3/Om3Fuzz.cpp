// Fuzz target: any bytes as a skinned mesh file (.om3) naming the materials "One", "Two" and "Six",
// attached to an instance of a three-bone skeleton, skinned, and taken to lower detail levels.
#include <cstddef>
#include <cstdint>

#include "../FishFuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = fish_fuzz::ScratchFolder("om3");
    const std::string path = folder + "/fuzz.om3";
    fish_fuzz::WriteInput(path, data, size);
    CMeshList meshes;
    CMeshEntry* mesh = meshes.Load(path);
    CModel model;
    model.skeleton = &fish_fuzz::SmallSkeleton();
    CModelInstance instance;
    instance.Create(&model);
    instance.AttachMesh(mesh);
    instance.Update(0.1f);
    for (CMeshInstance& m : instance.meshes) {
        for (CElementInstance& e : m.elements) {
            e.SetDetail(0.0f);
            e.SetDetail(0.5f);
        }
    }
    instance.Update(0.1f);
    return 0;
}
