// The default fish kinds of the generated program folder load whole: skeleton, the three animations, the
// materials and a mesh whose every element has vertices, triangles and influences on existing bones; and
// each animates and skins without a loader message.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "../scene/SceneFixtures.h"
#include "FishTestScene.h"
#include "datafile/DataFilePath.h"
#include "platform/Files.h"
#include "scene/Material.h"
#include "scene/MaterialLibrary.h"

namespace {

// Loads each subfolder of the generated fish folder into a test fish, checks the model's
// structure, then runs it for a simulated second and checks the skinned vertices. The path
// resolver and the globals must be in place before the first Load. Loader messages from all kinds
// collect in one capture that is judged after the loop.
TEST(DefaultFishKindsTest, EveryKindLoadsAndSwims)
{
    const std::filesystem::path kinds = std::filesystem::path(AQ_PROGRAM_DIR) / "data" / "fish";
    if (!std::filesystem::is_directory(kinds)) {
        GTEST_SKIP() << "no fish kinds in " << kinds;
    }
    SetDataFilePathResolver(
        [](const char* path, bool w) { return ResolvePath(path, w ? PathAccess::Write : PathAccess::Read); });
    MessageCapture messages;
    MaterialLibrary materials;
    AquariumScene scene = MakeTestScene();
    // The globals point at locals of this test, which therefore have to outlive every fish update.
    g_globals.materials = &materials;
    g_globals.scene = &scene;
    FoodStore food;
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kinds)) {
        if (!entry.is_directory()) {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        auto fish = CalmFish({0, 0, 8}, 90.0f, food);
        fish->Load(entry.path().string());
        // Fatal, since the lines below go through the instance and its model.
        ASSERT_NE(fish->instance, nullptr);
        ASSERT_EQ(fish->model->animations.size(), 3u);
        for (const CAnimationItem& item : fish->model->animations) {
            EXPECT_GT(item.entry->object->duration, 0.0f) << item.entry->name;
            EXPECT_FALSE(item.entry->object->tracks.empty()) << item.entry->name;
        }
        const std::size_t bones = fish->model->skeleton->bones.size();
        ASSERT_GT(bones, 0u);
        // Exactly one mesh is expected, so index 0 below covers the whole fish.
        ASSERT_EQ(fish->instance->meshes.size(), 1u);
        const CSkinnedMesh& mesh = *fish->instance->meshes[0].entry->object;
        ASSERT_FALSE(mesh.elements.empty());
        for (const CMeshElement& e : mesh.elements) {
            ASSERT_NE(e.material, nullptr);
            EXPECT_GT(e.vertexCount, 0);
            EXPECT_GT(e.triangleCount, 0);
            for (const CInfluence& in : e.influences) {
                ASSERT_GT(in.Count(), 0);
                float sum = 0.0f;
                for (int j = 0; j < in.Count(); ++j) {
                    // The cast also catches a negative index: it would become a huge number and
                    // fail the comparison.
                    EXPECT_LT(static_cast<std::size_t>(in.bones[static_cast<std::size_t>(j)]), bones);
                    sum += in.weights[static_cast<std::size_t>(j)];
                }
                // Weights of one influence must add up to 1, or blending the bones would scale the
                // skinned point.
                EXPECT_NEAR(sum, 1.0f, 1e-3f);
            }
        }
        // 30 steps of 1/30 s make one second of swimming.
        for (int frame = 0; frame < 30; ++frame) {
            fish->Update(1.0f / 30.0f);
        }
        for (const CElementInstance& e : fish->instance->meshes[0].elements) {
            for (float v : e.vertices) {
                ASSERT_TRUE(std::isfinite(v));
            }
        }
        ++loaded;
    }
    // Without this count a folder with no kinds in it would pass.
    EXPECT_GT(loaded, 0);
    // front() is evaluated only when the check fails, that is, when there is at least one message.
    EXPECT_TRUE(messages.Messages().empty()) << messages.Messages().front().first;
    // Drops the pointers to the materials and scene before those locals are destroyed.
    g_globals = Globals{};
}

} // namespace
