// The generated scenes read back with the program's own loaders on a headless device: every file loads
// without a message or a failed open, and every picture decodes into a texture.
#include <cstdio>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include "LoadedContent.h"
#include "common/Globals.h"
#include "platform/HeadlessDevice.h"

namespace {

class SceneContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created before the content is loaded, because the textures are created on the device in
        // `g_globals`.
        device_ = CreateHeadlessDevice(64, 64);
        if (device_ == nullptr) {
            AQ_SKIP_WITHOUT("no headless device");
        }
        g_globals.device = device_;
    }
    void TearDown() override
    {
        // Textures go before the device they were created on. `content_` itself is destroyed only
        // after `TearDown`, which would be too late.
        content_.textures.ReleaseTextures();
        g_globals.device = nullptr;
        // `TearDown` also runs after a skipped `SetUp`, when there is no device to release.
        if (device_ != nullptr) {
            device_->Release();
        }
    }

    IDirect3DDevice9* device_ = nullptr;
    LoadedContent content_;
};

TEST_F(SceneContentTest, EveryConfiguredSceneLoadsWhole)
{
    content_.LoadScenes();
    ASSERT_EQ(content_.scenes.size(), 3u);
    // The guard inside `LoadScenes` has already cleared the globals and restored the folder, so
    // the checks below need one of their own.
    ProgramFolder here(content_);
    for (const auto& [name, scene] : content_.scenes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(scene->version, 3);
        ASSERT_TRUE(scene->sceneModel);
        EXPECT_TRUE(scene->waterParams.has_value());
        EXPECT_TRUE(scene->bubblesEnabled);
        EXPECT_GE(scene->LayerCount(), 2);
        EXPECT_FALSE(scene->boxes.empty());
        bool swaying = false;
        for (int list = 0; list < AquariumScene::kPlaneLists; ++list) {
            const auto& planes = scene->planeLists[static_cast<std::size_t>(list)];
            EXPECT_FALSE(planes.empty()) << "list " << list;
            for (const ScenePlane& plane : planes) {
                EXPECT_GT(plane.triangleCount, 0);
                // Power-of-two sizes: the texture loader stretches any other size to the next one up.
                const Picture& image = content_.ImageOf(plane.textureId);
                // A power of two shares no bit with the number below it: 2048 & 2047 is 0, while
                // 3000 & 2999 is 2992.
                EXPECT_EQ(image.width & (image.width - 1), 0) << image.width;
                EXPECT_EQ(image.height & (image.height - 1), 0) << image.height;
                EXPECT_GE(image.width, 2048);
                EXPECT_NE(content_.textures.TextureOf(plane.textureId), nullptr)
                    << content_.textures.PathOf(plane.textureId);
                if (plane.animated) {
                    swaying = true;
                    // An animated plane stores a position for each vertex in each of its frames,
                    // so a short list would mean missing frames.
                    EXPECT_EQ(plane.morphPoints.size(),
                              static_cast<std::size_t>(plane.vertexCount) * ScenePlane::kAnimatedFrames);
                }
            }
        }
        EXPECT_TRUE(swaying);
        // The back plane covers the whole view, so no old frame shows through anywhere.
        ASSERT_FALSE(scene->planeLists[0].empty());
        const ScenePlane& back = scene->planeLists[0].front();
        // The points lie just inside the view's half sizes of 400 and 298. `AlphaAt` gives -1
        // where no triangle reaches, so this checks coverage; an alpha of 0 would still pass.
        for (float x : {-399.0f, 0.0f, 399.0f}) {
            for (float y : {-297.0f, 0.0f, 297.0f}) {
                EXPECT_GE(content_.AlphaAt(back, x, y), 0) << x << "," << y;
            }
        }
    }
    // The streamed part is evaluated only when the check fails, so `front()` isn't called on an
    // empty list.
    EXPECT_TRUE(content_.messages.empty()) << content_.messages.front();
    EXPECT_TRUE(content_.failedOpens.empty()) << content_.failedOpens.front();
}

// Registers the overlay pictures by path, without loading a scene, and expects a texture for each
// one.
TEST_F(SceneContentTest, OverlayTexturesAllDecode)
{
    std::vector<std::string> paths = {"data/ss/bubble.tga"};
    for (int i = 0; i < 32; ++i) {
        char name[32];
        // Numbers have two digits: 9 gives "caust09.tga" and 10 gives "caust10.tga".
        std::snprintf(name, sizeof name, i < 10 ? "data/ss/caust0%d.tga" : "data/ss/caust%d.tga", i);
        paths.emplace_back(name);
    }
    paths.emplace_back("data/ss/karma.tga");
    for (int i = 1; i <= 5; ++i) {
        paths.push_back("data/ss/cursor0" + std::to_string(i) + ".tga");
    }
    for (const char* p :
         {"data/ss/volume1.bmp", "data/ss/menu.bmp", "data/ss/menu_posyp_off.tga",
          "data/ss/menu_glaskanie_off.tga", "data/ss/menu_opcje_off.tga", "data/ss/menu_wylacz_off.tga"}) {
        paths.emplace_back(p);
    }
    // The paths are relative to the content folder, and this also makes `content_.textures` the
    // current texture set, so it comes before the first `Register`.
    ProgramFolder here(content_);
    for (const std::string& path : paths) {
        const int id = content_.textures.Register(path);
        // Stops at a negative id, which must not be passed on to `TextureOf`.
        ASSERT_GE(id, 0) << path;
        EXPECT_NE(content_.textures.TextureOf(id), nullptr) << path;
    }
}

} // namespace
