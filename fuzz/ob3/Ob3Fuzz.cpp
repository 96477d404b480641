// Fuzz target: any bytes as a skeleton file (.ob3), then a model instance on it animated a few frames (the
// hierarchy walk over whatever child lists the file holds).
#include <cstddef>
#include <cstdint>

#include "../FishFuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = fish_fuzz::ScratchFolder("ob3");
    const std::string path = folder + "/fuzz.ob3";
    fish_fuzz::WriteInput(path, data, size);
    CSkeleton skeleton;
    skeleton.Load(path);
    CAnimation animation;
    CTrack track;
    track.bone = 1;
    track.keys = {CKey{0.0f, {1, 0, 0}, {}}, CKey{1.0f, {0, 1, 0}, {0, 1, 0, 0}}};
    animation.tracks = {track};
    animation.duration = 1.0f;
    CAnimationEntry entry{"a", std::make_unique<CAnimation>(animation), 1};
    CModel model;
    model.skeleton = &skeleton;
    model.AddAnimation(&entry);
    CModelInstance instance;
    instance.Create(&model);
    instance.mixer.SetChannel(0, 1.0f, 0.0f);
    for (int frame = 0; frame < 3; ++frame) {
        instance.Update(0.4f);
    }
    return 0;
}
