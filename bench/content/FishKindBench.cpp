// One frame of each generated fish kind as the saver spends it: the instance's update (animation mixing,
// hierarchy, skinning) and the second skinning of the opaque drawing pass, for one fish swimming.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Globals.h"
#include "datafile/DataFilePath.h"
#include "fish/Fish.h"
#include "log/TraceLog.h"
#include "platform/Files.h"
#include "scene/MaterialLibrary.h"
#include "scene/TextureSet.h"

namespace {

// The benchmark's argument indexes this table, and the name also ends the path given to Load, so
// adding or removing a kind means changing the DenseRange below to match.
const char* const kKinds[] = {"Clownfish", "Angelfish",  "NeonTetra", "Goldfish",
                              "Discus",    "ZebraDanio", "BlueTang",  "Betta"};

std::string ThroughFileLayer(const char* path, bool forWriting)
{
    return ResolvePath(path, forWriting ? PathAccess::Write : PathAccess::Read);
}

void BM_FishKindFrame(benchmark::State& state)
{
    const std::string kind = kKinds[state.range(0)];
    SetLogsEnabled(false);
    // The fish path below is relative, data/fish/Clownfish for argument 0, so the current
    // directory must be the program folder before Load runs.
    SetCurrentDirectory(AQ_PROGRAM_DIR);
    SetDataFilePathResolver(&ThroughFileLayer);
    TextureSet textures;
    MaterialLibrary library;
    // The globals point at locals here; both are declared before the fish, so they are destroyed
    // after it.
    g_globals.textureSet = &textures;
    g_globals.materials = &library;
    CFish fish;
    fish.Load("data/fish/" + kind);
    if (!fish.instance || fish.instance->meshes.empty()) {
        state.SkipWithError(("the kind " + kind + " did not load; build aq_content first").c_str());
        return;
    }
    int vertices = 0;
    for (const CElementInstance& e : fish.instance->meshes[0].elements) {
        vertices += e.keptCount;
    }
    CModelInstance& instance = *fish.instance;
    for (auto _ : state) {
        instance.Update(1.0f / 30.0f);
        // Uses the pose that Update has just left in the instance, so this loop has to come after
        // it.
        for (CElementInstance& e : instance.meshes[0].elements) {
            e.Skin(instance.pose.bones);
        }
        benchmark::DoNotOptimize(instance.meshes[0].elements[0].vertices.data());
    }
    state.SetLabel(kind + ", " + std::to_string(vertices) + " vertices");
    // Drops the pointers to the local texture set and material library before those go out of
    // scope.
    g_globals = Globals{};
    SetDataFilePathResolver(nullptr);
}
BENCHMARK(BM_FishKindFrame)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

} // namespace
