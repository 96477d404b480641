// Fuzz target: any bytes as an animation file (.oa3), played on a three-bone skeleton, cross-faded with
// itself and sampled over more than a cycle.
#include <cstddef>
#include <cstdint>

#include "../FishFuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = fish_fuzz::ScratchFolder("oa3");
    const std::string path = folder + "/fuzz.oa3";
    fish_fuzz::WriteInput(path, data, size);
    CAnimationEntry a{"a", std::make_unique<CAnimation>(), 1};
    a.object->Load(path);
    CAnimationEntry b{"b", std::make_unique<CAnimation>(), 1};
    b.object->Load(path);
    CModel model;
    model.skeleton = &fish_fuzz::SmallSkeleton();
    model.AddAnimation(&a);
    model.AddAnimation(&b);
    CModelInstance instance;
    instance.Create(&model);
    instance.mixer.SetChannel(0, 1.0f, 0.0f);
    instance.Update(0.3f);
    instance.SelectAnimation(1);
    for (int frame = 0; frame < 4; ++frame) {
        instance.Update(0.3f);
    }
    return 0;
}
