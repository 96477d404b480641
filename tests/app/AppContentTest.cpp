// The application on a headless device with the generated default content: what a content load makes, that
// device resets rebuild it without growing, that frames move the aquarium, and the on-screen tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "RecordingDevice.h"
#include "app/AquariumApp.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "fish/FoodStore.h"
#include "fish/ResourceCaches.h"
#include "host/SaverMode.h"
#include "platform/Files.h"
#include "platform/HeadlessDevice.h"
#include "scene/AquariumScene.h"
#include "scene/BubbleSystem.h"
#include "scene/MaterialLibrary.h"
#include "support/TestEnvironment.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;
// The generator's configuration: the program folder's own may hold what a user's run from the build tree
// saved there (another scene, no fish).
constexpr const char* kGeneratedConfig = AQ_CONTENT_DIR "/config.cfg";

class AppContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path home =
            std::filesystem::temp_directory_path() / ("aq_app_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        home_ = home.string();
        setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
        SetProgramFolder(AQ_PROGRAM_DIR);
        PrepareProcess();
        device_ = CreateHeadlessDevice(320, 180);
        if (device_ == nullptr) {
            AQ_SKIP_WITHOUT("needs the headless EGL device");
        }
        g_globals.settingsSaved = true; // tests write no settings
        app_ = std::make_unique<AquariumApp>();
        app_->SetAudioEnabled(false);
        app_->SetFixedFrameTime(kStep);
        app_->Config().LoadConfigFile(kGeneratedConfig);
        app_->UseDevice(device_);
        app_->OnScreenSelected(0);
    }

    // Takes things down in reverse: the application gives up its device resources while the device
    // still exists, then it is destroyed, and the device is released last. Both pointers are
    // checked because SetUp may end before they are set.
    void TearDown() override
    {
        if (app_ != nullptr) {
            app_->ReleaseDeviceResources();
            app_.reset();
        }
        if (device_ != nullptr) {
            device_->Release();
        }
        // The library lives for the process, as the fish stores keep pointers into it.
        MaterialLibrary* materials = g_globals.materials;
        // The assignment clears the whole structure, including the pointer to the library, so the
        // pointer is saved before and put back after. Without this the next test would lose the
        // library that the fish stores still point into.
        g_globals = Globals{};
        g_globals.materials = materials;
        // The food store lies outside g_globals and would otherwise carry flakes into the next
        // test.
        TheFoodStore().count = 0;
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::filesystem::remove_all(home_, ignored);
    }

    std::string home_;
    IDirect3DDevice9* device_ = nullptr;
    std::unique_ptr<AquariumApp> app_;
};

TEST_F(AppContentTest, ALoadMakesTheConfiguredSceneWithItsWaterBubblesAndFish)
{
    ASSERT_GT(app_->Config().fishCount, 0) << "the default configuration has fish";
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    ASSERT_NE(app_->Scene(), nullptr);
    EXPECT_EQ(g_globals.scene, app_->Scene());
    EXPECT_GT(app_->Scene()->LayerCount(), 0);
    // Water and bubbles are optional: the comparison demands the object when the scene asks for it
    // and its absence when it does not.
    EXPECT_EQ(app_->Water() != nullptr, app_->Scene()->waterParams.has_value());
    EXPECT_EQ(app_->Bubbles() != nullptr, app_->Scene()->bubblesEnabled);
    ASSERT_EQ(static_cast<int>(app_->Fish().size()), app_->Config().fishCount);
    for (const auto& fish : app_->Fish()) {
        EXPECT_NE(fish->instance, nullptr) << fish->base;
    }
    // The overlay's registration order fixes the first ids.
    EXPECT_EQ(app_->BubbleTextureId(), 0);
    // The caustic pictures 0 to 31 take the ids 1 to 32, which puts the food at 33. One more
    // texture registered ahead of them would shift the ids that follow.
    EXPECT_EQ(app_->CausticTextureId(0), 1);
    EXPECT_EQ(app_->CausticTextureId(31), 32);
    EXPECT_EQ(app_->FoodTextureId(), 33);
    EXPECT_EQ(TheFoodStore().foodTextureId, 33);
    EXPECT_EQ(app_->PointerTextureId(1), 34);
    EXPECT_EQ(app_->LightRayTextureId(), 39);
    EXPECT_EQ(app_->ButtonTextureId(3), 44);
    EXPECT_NE(app_->TextureSetOf(0).font, nullptr);
}

// The hack options choose what a drawing mode shows for one run; the configuration, which the first load
// saves and the settings dialog edits, keeps its own scene, fish and bubbles.
TEST_F(AppContentTest, HackOptionsChooseTheRunsSceneFishAndBubblesButNotTheConfiguration)
{
    Configuration& config = app_->Config();
    ASSERT_GE(config.sceneList.size(), 2u);
    ASSERT_GE(config.fishCount, 3);
    const int configuredScene = config.sceneIndex;
    const int kelp = config.FindScene("KelpForest");
    ASSERT_GE(kelp, 0);
    ASSERT_NE(kelp, configuredScene);
    const std::vector<int> configuredFish(config.fishKinds.begin(),
                                          config.fishKinds.begin() + config.fishCount);
    const int configuredBubbles = config.bubbleMode;
    ASSERT_NE(configuredBubbles, 1);

    struct Case {
        SaverMode mode;
        const char* line;
        int scene;
        std::vector<int> fish;
        int bubbles;
    };
    const std::vector<Case> cases = {
        {SaverMode::FullScreen,
         "aquarium --root --scene kelpforest --fish 2 --bubbles curtain",
         kelp,
         {configuredFish[0], configuredFish[1]},
         1},
        // More fish than configured take the configured kinds in turn, up to the table's ten.
        {SaverMode::Preview, "aquarium --window-id 7 --fish 12", configuredScene,
         [&] {
             std::vector<int> kinds;
             for (std::size_t i = 0; i < 10; ++i) {
                 kinds.push_back(configuredFish[i % configuredFish.size()]);
             }
             return kinds;
         }(),
         configuredBubbles},
        {SaverMode::WindowedTest,
         "aquarium /t --fish 0 --scene NoSuchScene",
         configuredScene,
         {},
         configuredBubbles},
        // The settings dialog shows and previews the configuration.
        {SaverMode::Configure, "aquarium /c --scene kelpforest --fish 1 --bubbles 1", configuredScene,
         configuredFish, configuredBubbles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        app_.reset();
        app_ = std::make_unique<AquariumApp>();
        app_->SetAudioEnabled(false);
        app_->Config().LoadConfigFile(kGeneratedConfig);
        app_->UseDevice(device_);
        app_->OnScreenSelected(0);
        app_->ParseCommandLine(c.line);
        app_->SetMode(c.mode);
        app_->TakeCommandLineSettings();
        ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
        EXPECT_EQ(app_->ShownSceneIndex(), c.scene);
        EXPECT_EQ(app_->SwimmingFishKinds(), c.fish);
        ASSERT_EQ(app_->Fish().size(), c.fish.size());
        for (const auto& fish : app_->Fish()) {
            EXPECT_NE(fish->instance, nullptr) << fish->base;
        }
        ASSERT_NE(app_->Bubbles(), nullptr);
        EXPECT_EQ(app_->Bubbles()->mode, c.bubbles);
        EXPECT_EQ(app_->Config().sceneIndex, configuredScene);
        EXPECT_EQ(app_->Config().fishCount, static_cast<int>(configuredFish.size()));
        EXPECT_EQ(app_->Config().bubbleMode, configuredBubbles);
        app_->ReleaseDeviceResources();
    }
}

// Without configured fish, the number asked for swims the installed kinds in turn.
TEST_F(AppContentTest, HackFishWithoutConfiguredFishSwimTheInstalledKinds)
{
    Configuration& config = app_->Config();
    ASSERT_GE(config.fishKindList.size(), 3u);
    config.fishCount = 0;
    for (FishKind& kind : config.fishKindList) {
        kind.count = 0;
    }
    app_->ParseCommandLine("aquarium --root --fish 3");
    app_->SetMode(SaverMode::FullScreen);
    app_->TakeCommandLineSettings();
    EXPECT_EQ(app_->SwimmingFishKinds(), (std::vector<int>{0, 1, 2}));
}

TEST_F(AppContentTest, DeviceResetsRebuildTheContentWithoutGrowing)
{
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    // The counts are taken after the first load, so the loop measures growth against a full set of
    // content and not against empty stores.
    const int materials = g_globals.materials->TotalCount();
    const int textures = app_->TextureSetOf(0).Count();
    const int meshes = TheFishStores().meshes.Count();
    for (int reset = 0; reset < 10; ++reset) {
        // Marks on the old objects: new ones do not carry them.
        for (const auto& fish : app_->Fish()) {
            fish->speed = 123.0f;
        }
        app_->Scene()->floorHeight = 123.0f;
        app_->ReleaseDeviceResources();
        // Checked between release and restore, since the restore makes the font again and would
        // hide one that had been kept.
        EXPECT_EQ(app_->TextureSetOf(0).font, nullptr);
        ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
        EXPECT_NE(app_->Scene()->floorHeight, 123.0f) << "the scene is loaded anew";
        for (const auto& fish : app_->Fish()) {
            EXPECT_NE(fish->speed, 123.0f) << "the fish start again";
        }
        EXPECT_EQ(g_globals.materials->TotalCount(), materials) << "materials are not read again";
        EXPECT_EQ(app_->TextureSetOf(0).Count(), textures) << "no texture is registered twice";
        EXPECT_EQ(TheFishStores().meshes.Count(), meshes) << "the replaced fish give their meshes back";
    }
}

// The number of pixels that differ between two read-backs.
int DifferingPixels(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    int n = 0;
    // Only the length common to both is compared; a difference in size adds nothing to the count,
    // and an empty read-back gives 0.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

TEST_F(AppContentTest, FramesMoveTheFishAndDrawAWholePicture)
{
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    std::vector<D3DXVECTOR3> before;
    for (const auto& fish : app_->Fish()) {
        before.push_back(fish->position);
    }
    std::vector<DWORD> first;
    std::vector<DWORD> second;
    UINT width = 0;
    UINT height = 0;
    for (int frame = 0; frame < 30; ++frame) {
        ASSERT_EQ(S_OK, app_->AdvanceFrame());
        ASSERT_EQ(S_OK, app_->DrawFrame());
    }
    ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, first, &width, &height));
    for (int frame = 0; frame < 30; ++frame) {
        app_->AdvanceFrame();
        app_->DrawFrame();
    }
    ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, second, &width, &height));
    for (std::size_t i = 0; i < before.size(); ++i) {
        const D3DXVECTOR3& now = app_->Fish()[i]->position;
        const float moved =
            std::abs(now.x - before[i].x) + std::abs(now.y - before[i].y) + std::abs(now.z - before[i].z);
        EXPECT_GT(moved, 0.1f) << "fish " << i << " swims";
    }
    EXPECT_NEAR(app_->CausticClock(), std::fmod(60 * kStep, 1.6f), 1e-4f);
    EXPECT_EQ(g_globals.lightColour, &app_->Light());
    // The painted layers cover the whole picture: no pixel keeps the cleared black.
    int black = 0;
    for (DWORD p : first) {
        black += (p & 0x00FFFFFF) == 0 ? 1 : 0;
    }
    EXPECT_LT(black, static_cast<int>(first.size()) / 100);
    EXPECT_GT(DifferingPixels(first, second), 100) << "fish, water and bubbles move";
}

TEST_F(AppContentTest, NoSceneHasAnOuterRowOrColumnDarkerThanTheOneInside)
{
    // A row or column that no plane covers stays black, and a picture that wraps at its edges brings the far
    // side's colours in (the floor into the top row). The scenes themselves may brighten towards an edge
    // (the surface's glare at the top), so only a darker line is a fault. The fish are left out: one
    // centred just above the picture covers more of the top row than of the row below it.
    Configuration& config = app_->Config();
    ASSERT_GE(config.sceneList.size(), 3u);
    for (std::size_t scene = 0; scene < config.sceneList.size(); ++scene) {
        SCOPED_TRACE(config.sceneList[scene].name);
        config.sceneIndex = static_cast<int>(scene);
        ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
        app_->Fish().clear();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int frame = 0; frame < 3; ++frame) {
            app_->AdvanceFrame();
            app_->DrawFrame();
        }
        std::vector<DWORD> pixels;
        UINT width = 0;
        UINT height = 0;
        ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, pixels, &width, &height));
        // The mean of each channel along a row (dx 1) or a column (dy 1) from (x, y).
        const auto mean = [&](UINT x, UINT y, UINT dx, UINT dy) {
            std::array<double, 3> sum{};
            const UINT count = dx != 0 ? width : height;
            for (UINT i = 0; i < count; ++i) {
                const DWORD p = pixels[(y + i * dy) * width + x + i * dx];
                for (int c = 0; c < 3; ++c) {
                    sum[static_cast<std::size_t>(c)] += (p >> (16 - 8 * c)) & 0xFF;
                }
            }
            for (double& v : sum) {
                v /= count;
            }
            return sum;
        };
        const struct {
            const char* line;
            std::array<double, 3> edge, inside;
        } lines[] = {
            {"top row", mean(0, 0, 1, 0), mean(0, 1, 1, 0)},
            {"bottom row", mean(0, height - 1, 1, 0), mean(0, height - 2, 1, 0)},
            {"left column", mean(0, 0, 0, 1), mean(1, 0, 0, 1)},
            {"right column", mean(width - 1, 0, 0, 1), mean(width - 2, 0, 0, 1)},
        };
        for (const auto& l : lines) {
            for (std::size_t c = 0; c < 3; ++c) {
                EXPECT_GE(l.edge[c], l.inside[c] - 5.0) << l.line << ", channel " << c;
            }
        }
        app_->ReleaseDeviceResources();
    }
}

// The host advances once per frame step and then draws every screen: the flakes and light rays, which move
// as they are drawn, move once per step however many screens there are.
TEST_F(AppContentTest, FlakesAndLightRaysMoveOncePerFrameStepOnAnyNumberOfScreens)
{
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    app_->AdvanceFrame();
    app_->DrawFrame();    // places the rays
    app_->Fish().clear(); // nothing eats the flakes
    app_->Menu().ChooseTool(ToolState::FoodReady);
    app_->OnLeftDown();
    ASSERT_GT(TheFoodStore().count, 0);
    const float flake = TheFoodStore().flakes[0].y;
    const float phase = g_globals.lightRays[0].phase;
    app_->AdvanceFrame();
    for (int screen = 0; screen < 3; ++screen) {
        app_->DrawFrame();
    }
    EXPECT_NEAR(TheFoodStore().flakes[0].y, flake - kStep * 0.01f, 1e-6f);
    EXPECT_NEAR(std::fmod(g_globals.lightRays[0].phase - phase + 2.0f, 2.0f), kStep, 1e-5f);
}

// config.cfg may hold colours outside 0..1: the ambient light and the light rays' factor hold such a
// channel at 0 or 255 instead of wrapping it into another colour.
TEST_F(AppContentTest, LightColoursOutsideTheRangeAreHeldAtItsEnds)
{
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    Configuration& config = app_->Config();
    config.colourLocked = true;
    config.brightness = 0.0f;
    config.heldColour = {1.5f, -0.5f, 0.5f, std::nanf("")};
    app_->AdvanceFrame();
    app_->DrawFrame();
    DWORD ambient = 0;
    DWORD factor = 0;
    ASSERT_EQ(D3D_OK, device_->GetRenderState(D3DRS_AMBIENT, &ambient));
    ASSERT_EQ(D3D_OK, device_->GetRenderState(D3DRS_TEXTUREFACTOR, &factor));
    EXPECT_EQ(ambient, D3DCOLOR_ARGB(255, 255, 0, 127));
    EXPECT_EQ(factor, D3DCOLOR_ARGB(0, 191, 0, 63)) << "half strength, alpha included";
}

// A restart builds the next application object after this one is gone; until the new one's first frame
// the process-wide light colour that the scene and bubbles read must not lead into the freed object.
TEST_F(AppContentTest, AnEndedApplicationLeavesNoProcessWideReferenceIntoIt)
{
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    app_->AdvanceFrame();
    ASSERT_EQ(g_globals.lightColour, &app_->Light());
    ASSERT_EQ(g_globals.textureSet, &app_->TextureSetOf(0));
    app_->ReleaseDeviceResources();
    app_.reset();
    EXPECT_EQ(g_globals.lightColour, nullptr);
    EXPECT_EQ(g_globals.textureSet, nullptr);
    EXPECT_EQ(g_globals.scene, nullptr);
    EXPECT_EQ(g_globals.app, nullptr);
    EXPECT_EQ(CurrentLightVertexColour(), 0xFFFFFFFFu) << "planes and bubbles fall back to white";
}

TEST_F(AppContentTest, TheFoodToolSprinklesFlakesThatSinkAndTheMenuChoosesTools)
{
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    app_->OnRightDown();
    ASSERT_TRUE(app_->Menu().MenuShown());
    app_->DoMenuAction(0);
    EXPECT_EQ(app_->Menu().Tool(), ToolState::FoodReady);
    app_->OnLeftDown();
    EXPECT_EQ(app_->Menu().Tool(), ToolState::FoodPressed);
    // Stops the test here when no flake was made, as the next line reads the first one.
    ASSERT_GT(TheFoodStore().count, 0);
    const float y = TheFoodStore().flakes[0].y;
    app_->AdvanceFrame();
    app_->DrawFrame();
    EXPECT_LT(TheFoodStore().flakes[0].y, y) << "flakes sink while the frame draws them";
    app_->OnLeftUp();
    EXPECT_EQ(app_->Menu().Tool(), ToolState::FoodReady);

    g_restart = RestartRequest{};
    // Starts from a cleared request, so that only the menu action can make the check below pass.
    g_restart.restart = false;
    app_->DoMenuAction(2);
    EXPECT_TRUE(g_restart.restart) << "options restarts the program";
    EXPECT_EQ(g_restart.nextMode, SaverMode::Configure);
    // TearDown does not touch g_restart, so the request is cleared here before it can reach
    // another test.
    g_restart = RestartRequest{};
}

} // namespace

namespace {

TEST_F(AppContentTest, FolderNamesThatLeadOutOfTheContentFoldersAreRefused)
{
    Configuration& config = app_->Config();
    ASSERT_FALSE(config.sceneList.empty());
    ASSERT_FALSE(config.fishKindList.empty());
    // One name climbs out with "..", the other is an absolute path, so both forms are covered.
    // They are changed before the load, which is when they take effect.
    config.sceneList[static_cast<std::size_t>(config.sceneIndex)].name = "../akw/" + config.sceneList[0].name;
    config.fishKindList[static_cast<std::size_t>(config.fishKinds[0])].name = "/etc";
    // A refused name does not fail the load: the result is still S_OK, with a scene object that
    // has no layers and a fish entry whose instance is null.
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    EXPECT_EQ(app_->Scene()->LayerCount(), 0) << "the scene stays empty";
    EXPECT_EQ(app_->Scene()->sceneModel, nullptr);
    ASSERT_FALSE(app_->Fish().empty());
    EXPECT_EQ(app_->Fish()[0]->instance, nullptr) << "the fish is not loaded";
}

} // namespace

namespace {

// What Setup decodes ahead holds every painting of the shown scene, for each default scene: none of them is
// decoded a second time on the device's thread. (The overlay's images come from the same list as
// BuildTextures'.)
TEST_F(AppContentTest, TheImagesDecodedAheadHoldEveryPaintingOfTheScene)
{
    const int scenes = static_cast<int>(app_->Config().sceneList.size());
    ASSERT_GE(scenes, 3);
    for (int scene = 0; scene < scenes; ++scene) {
        app_->Config().sceneIndex = scene;
        ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
        std::vector<std::string> ahead;
        for (const std::string& path : app_->ContentImagePaths()) {
            ahead.push_back(ResolvePath(path, PathAccess::Read));
        }
        const TextureSet& set = app_->TextureSetOf(0);
        int planes = 0;
        for (const auto& list : app_->Scene()->planeLists) {
            for (const ScenePlane& plane : list) {
                ++planes;
                const std::string resolved = ResolvePath(set.PathOf(plane.textureId), PathAccess::Read);
                EXPECT_NE(std::find(ahead.begin(), ahead.end(), resolved), ahead.end())
                    << "scene " << scene << ": " << set.PathOf(plane.textureId);
            }
        }
        EXPECT_GE(planes, 4) << "scene " << scene;
        app_->ReleaseDeviceResources();
    }
}

// Once a frame has resampled the resting planes, their paintings are given back and the animated ones stay;
// a frame drawn from the paintings again has them all back.
TEST_F(AppContentTest, TheResampledPlanesPaintingsAreParkedUntilAFrameDrawsFromThem)
{
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    app_->AdvanceFrame();
    app_->DrawFrame();
    TextureSet& set = app_->TextureSetOf(0);
    int resting = 0;
    int animated = 0;
    for (const auto& list : app_->Scene()->planeLists) {
        for (const ScenePlane& plane : list) {
            SCOPED_TRACE(set.PathOf(plane.textureId));
            if (plane.animated) {
                ++animated;
                EXPECT_NE(set.TextureOf(plane.textureId), nullptr);
            } else {
                ++resting;
                EXPECT_TRUE(set.IsParked(plane.textureId));
                EXPECT_EQ(set.TextureOf(plane.textureId), nullptr);
            }
        }
    }
    ASSERT_GT(resting, 0);
    ASSERT_GT(animated, 0) << "the default scene has both kinds";
    app_->SetPlaneCache(false);
    app_->DrawFrame();
    for (const auto& list : app_->Scene()->planeLists) {
        for (const ScenePlane& plane : list) {
            EXPECT_NE(set.TextureOf(plane.textureId), nullptr) << set.PathOf(plane.textureId);
        }
    }
}

// Peak signal-to-noise ratio of b against a over the colour channels, in dB (1000 for equal pictures).
double Psnr(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    double squares = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const double d =
                static_cast<double>((a[i] >> shift) & 0xFF) - static_cast<double>((b[i] >> shift) & 0xFF);
            squares += d * d;
        }
    }
    return squares == 0.0
               ? 1000.0
               : 10.0 * std::log10(255.0 * 255.0 / (squares / (3.0 * static_cast<double>(a.size()))));
}

// The textures a set holds now: their number and their texels, every mip level counted.
struct HeldTextures {
    int count = 0;
    long long texels = 0;
};

HeldTextures Held(const TextureSet& set)
{
    HeldTextures held;
    for (int id = 0; id < set.Count(); ++id) {
        IDirect3DTexture9* texture = set.TextureOf(id);
        if (texture == nullptr) {
            continue;
        }
        ++held.count;
        for (DWORD level = 0; level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(level, &desc);
            held.texels += static_cast<long long>(desc.Width) * desc.Height;
        }
    }
    return held;
}

// The settings dialog's preview changes scenes with LoadScene and BuildTextures: each scene shown then
// holds the textures it held the first time (those of scenes shown before are not made again), and its
// resting planes are resampled from its own paintings, not drawn from the scene before's pictures.
TEST_F(AppContentTest, SceneChangesHoldOnlyTheShownScenesTexturesAndPictures)
{
    ASSERT_GE(app_->Config().sceneList.size(), 2u);
    app_->SetMergedBackPlane(false);
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    TextureSet& set = app_->TextureSetOf(0);
    std::vector<HeldTextures> visits;
    for (const int scene : {0, 1, 0, 1}) {
        SCOPED_TRACE("visit " + std::to_string(visits.size()) + ", scene " + std::to_string(scene));
        app_->Config().sceneIndex = scene;
        app_->LoadScene();
        app_->BuildTextures();
        visits.push_back(Held(set));
        if (visits.size() > 2) {
            EXPECT_EQ(visits.back().count, visits[visits.size() - 3].count);
            EXPECT_EQ(visits.back().texels, visits[visits.size() - 3].texels);
        }
        app_->AdvanceFrame();
        std::array<std::vector<DWORD>, 2> pictures;
        UINT width = 0;
        UINT height = 0;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            app_->SetPlaneCache(i == 0);
            app_->DrawFrame();
            ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, pictures[i], &width, &height));
        }
        app_->SetPlaneCache(true);
        // At this small size the resampled planes keep above 40 dB of their paintings; the pictures of the
        // scene shown before give below 20.
        EXPECT_GE(Psnr(pictures[0], pictures[1]), 35.0);
    }
}

TEST_F(AppContentTest, WithoutLayersEveryFishIsDrawnAfterTheBackground)
{
    Configuration& config = app_->Config();
    // A folder that does not exist leaves the scene without layers, so no painted background can
    // add lit pixels to the count below.
    config.sceneList[static_cast<std::size_t>(config.sceneIndex)].name = "NoSuchScene";
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    ASSERT_EQ(app_->Scene()->LayerCount(), 0);
    // Rays of no length draw nothing, so every lit pixel is a fish's.
    g_globals.lightRaysReady = true;
    for (LightRay& ray : g_globals.lightRays) {
        ray = LightRay{};
    }
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    for (int frame = 0; frame < 5; ++frame) {
        app_->AdvanceFrame();
        app_->DrawFrame();
    }
    // Without a fish the loop below would pass without checking anything.
    ASSERT_FALSE(app_->Fish().empty());
    for (const auto& fish : app_->Fish()) {
        EXPECT_EQ(fish->layer, -1);
    }
    std::vector<DWORD> pixels;
    UINT width = 0;
    UINT height = 0;
    ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, pixels, &width, &height));
    int lit = 0;
    for (DWORD p : pixels) {
        // The clear colour 0xFF000000 is not zero as a whole, so alpha is masked off and only red,
        // green and blue decide whether a pixel is lit.
        lit += (p & 0x00FFFFFF) != 0 ? 1 : 0;
    }
    EXPECT_GT(lit, 100) << "the fish are drawn on the empty scene";
}

} // namespace

namespace {

// The same application drawing through a device that logs the frame's calls.
class FrameOrderTest : public AppContentTest {
protected:
    using Kind = RecordingDevice::Kind;
    static constexpr DWORD kPlaneFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;

    void SetUp() override
    {
        AppContentTest::SetUp();
        if (device_ == nullptr) {
            return;
        }
        recorder_ = std::make_unique<RecordingDevice>(device_);
        app_->UseDevice(recorder_.get());
    }
    void TearDown() override
    {
        AppContentTest::TearDown();
        recorder_.reset();
    }

    const IDirect3DBaseTexture9* TextureOf(int id) { return app_->TextureSetOf(0).TextureOf(id); }

    // The log positions of the draws that `pick` accepts, in order.
    template <typename Pick> std::vector<int> Draws(Pick pick) const
    {
        std::vector<int> at;
        for (std::size_t i = 0; i < recorder_->calls.size(); ++i) {
            const RecordingDevice::Call& c = recorder_->calls[i];
            if (c.kind == Kind::Draw && pick(c)) {
                at.push_back(static_cast<int>(i));
            }
        }
        return at;
    }

    std::unique_ptr<RecordingDevice> recorder_;
};

TEST_F(FrameOrderTest, WhenBeginSceneFailsTheFrameIsSkippedWithoutEndScene)
{
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    app_->AdvanceFrame();
    recorder_->calls.clear();
    recorder_->failBeginScene = true;
    EXPECT_EQ(S_OK, app_->DrawFrame());
    int begins = 0;
    for (const RecordingDevice::Call& c : recorder_->calls) {
        EXPECT_NE(c.kind, Kind::Draw);
        EXPECT_NE(c.kind, Kind::EndScene);
        begins += c.kind == Kind::BeginScene ? 1 : 0;
    }
    EXPECT_EQ(begins, 1);
}

// Bubble mode 1 is the curtain of bubbles in front of the front planes; in the other modes the front planes
// cover water and bubbles.
TEST_F(FrameOrderTest, TheBubbleModeOrdersFrontPlanesWaterAndBubbles)
{
    for (int mode = 0; mode <= 2; ++mode) {
        app_->Config().bubbleMode = mode;
        app_->ReleaseDeviceResources();
        ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
        ASSERT_NE(app_->Water(), nullptr);
        ASSERT_NE(app_->Bubbles(), nullptr);
        ASSERT_FALSE(app_->Scene()->planeLists[2].empty()) << "the scene has front planes";
        for (int frame = 0; frame < 150; ++frame) {
            app_->AdvanceFrame(); // every emitter has let bubbles go
        }
        recorder_->calls.clear();
        app_->DrawFrame();

        std::vector<const IDirect3DBaseTexture9*> caustics;
        for (int k = 0; k < AquariumApp::kCausticFrames; ++k) {
            caustics.push_back(TextureOf(app_->CausticTextureId(k)));
        }
        const IDirect3DBaseTexture9* bubble = TextureOf(app_->BubbleTextureId());
        const std::vector<int> planes = Draws([](const auto& c) { return c.fvf == kPlaneFvf; });
        const std::vector<int> water = Draws([&](const auto& c) {
            return c.fvf != kPlaneFvf &&
                   std::find(caustics.begin(), caustics.end(), c.texture) != caustics.end();
        });
        const std::vector<int> bubbles = Draws([&](const auto& c) { return c.texture == bubble; });
        ASSERT_FALSE(planes.empty());
        ASSERT_FALSE(water.empty()) << mode;
        ASSERT_FALSE(bubbles.empty()) << mode;
        if (mode == 1) {
            EXPECT_LT(planes.back(), water.front()) << "front planes, then water";
            EXPECT_LT(water.back(), bubbles.front()) << "then the bubbles";
        } else {
            EXPECT_LT(water.back(), bubbles.front()) << mode << ": water, then bubbles";
            EXPECT_LT(bubbles.back(), planes.back()) << mode << ": then the front planes";
        }
    }
}

TEST_F(FrameOrderTest, ThePointerShowsTheImageOfTheToolLastAndTheMenuButtonsBeforeIt)
{
    ASSERT_EQ(S_OK, app_->RestoreDeviceResources());
    std::vector<const IDirect3DBaseTexture9*> pointers;
    for (int image = 1; image <= 5; ++image) {
        pointers.push_back(TextureOf(app_->PointerTextureId(image)));
    }
    const ToolState states[] = {ToolState::None,        ToolState::FoodReady,     ToolState::FoodPressed,
                                ToolState::StrokeReady, ToolState::StrokePressed, ToolState::MenuOpen};
    for (ToolState state : states) {
        if (state == ToolState::MenuOpen) {
            app_->OnRightDown();
        } else {
            app_->Menu().ChooseTool(state);
        }
        app_->AdvanceFrame();
        recorder_->calls.clear();
        app_->DrawFrame();
        const std::vector<int> shown = Draws([&](const auto& c) {
            return std::find(pointers.begin(), pointers.end(), c.texture) != pointers.end();
        });
        const std::vector<int> all = Draws([](const auto&) { return true; });
        const int image = static_cast<int>(state) + 1;
        if (state == ToolState::None) {
            EXPECT_TRUE(shown.empty()) << "no pointer without a tool";
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << image;
        EXPECT_EQ(recorder_->calls[static_cast<std::size_t>(shown[0])].texture, pointers[image - 1]) << image;
        EXPECT_EQ(shown[0], all.back()) << "the pointer is drawn over everything";
        if (state == ToolState::MenuOpen) {
            ASSERT_GE(all.size(), 5u);
            for (int b = 0; b < OverlayMenu::kButtons; ++b) {
                const auto at = static_cast<std::size_t>(all[all.size() - 5 + static_cast<std::size_t>(b)]);
                EXPECT_EQ(recorder_->calls[at].texture, TextureOf(app_->ButtonTextureId(b))) << b;
            }
        }
    }
}

} // namespace
