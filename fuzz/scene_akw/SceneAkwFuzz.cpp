// Fuzz target: any bytes as a scene description (scene.akw) of a scene folder, loaded with its
// (missing) scene model, then the planes built and animated and the spatial queries asked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../SceneFuzzScratch.h"
#include "common/Globals.h"
#include "scene/AquariumScene.h"
#include "scene/MaterialLibrary.h"

using scene_fuzz::WriteInput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = scene_fuzz::ScratchFolder("scene_akw");
    WriteInput(folder + "/scene.akw", data, size);
    MaterialLibrary materials;
    g_globals.materials = &materials;
    AquariumScene scene;
    if (scene.Load(folder) == 0) {
        scene.BuildPlanes();
        scene.UpdatePlanes(0.5f);
        const D3DXVECTOR3 p(1.0f, 2.0f, 20.0f);
        D3DXVECTOR3 signs;
        scene.LayerForDepth(p.z);
        scene.BoundsAtDepth(p);
        scene.PathCrossesLayerQuad(p, D3DXVECTOR3(0.5f, 0.5f, 1.0f));
        scene.InsideBox(p, signs);
    }
    g_globals.materials = nullptr;
    return 0;
}
