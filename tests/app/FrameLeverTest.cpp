// The frame's shortcuts on the generated default content, at a fixed frame of each scene: the picture with
// each shortcut against the one without (what each saves is measured by bench/frame).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/AquariumApp.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "common/Random.h"
#include "fish/FoodStore.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/HeadlessDevice.h"
#include "scene/AquariumScene.h"
#include "scene/MaterialLibrary.h"
#include "support/TestEnvironment.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr int kFrame = 40;
constexpr UINT kWidth = 640;
constexpr UINT kHeight = 360;

struct Shortcuts {
    bool coverMask = false;
    bool planeCache = false;
    bool nearestMip = false;
    bool waterCut = false;
    bool mergedBack = false;
    bool raysInOneDraw = false;
    bool causticNearestMip = false;
    bool swayingPictures = false;
};

using Picture = std::vector<DWORD>;

constexpr Shortcuts kNone{};
constexpr Shortcuts kMask{.coverMask = true};
constexpr Shortcuts kCache{.planeCache = true};
constexpr Shortcuts kMaskAndCache{.coverMask = true, .planeCache = true};
// What AquariumApp uses unless told otherwise.
constexpr Shortcuts kDefaults{.coverMask = true,
                              .planeCache = true,
                              .waterCut = true,
                              .mergedBack = true,
                              .raysInOneDraw = true,
                              .causticNearestMip = true,
                              .swayingPictures = true};

class FrameLeverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path home =
            std::filesystem::temp_directory_path() / ("aq_lever_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        home_ = home.string();
        setenv("XDG_CONFIG_HOME", (home_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (home_ + "/state").c_str(), 1);
        SetProgramFolder(AQ_PROGRAM_DIR);
        PrepareProcess();
        g_globals.settingsSaved = true;
    }

    void TearDown() override
    {
        if (device_ != nullptr) {
            device_->Release();
        }
        MaterialLibrary* materials = g_globals.materials;
        g_globals = Globals{};
        g_globals.materials = materials;
        TheFoodStore().count = 0;
        SetMonotonicClockForTesting(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    // The headless device, made on first use at width x height: the driver reads its options as it starts.
    bool OpenDevice(UINT width = kWidth, UINT height = kHeight)
    {
        if (device_ == nullptr) {
            device_ = CreateHeadlessDevice(width, height);
            width_ = width;
            height_ = height;
        }
        return device_ != nullptr;
    }

    // The scene's picture after kFrame steps of the fixed time and seed with the cover mask and the
    // resampled planes, the last frame drawn once for each set of shortcuts (the mask and the resampled
    // planes that the earlier frames built; the same frame: drawing moves nothing once the first draw of
    // a step has moved the flakes and rays), one picture per set in their order; then `inspect` sees the
    // application.
    void Render(int scene, int bubbleMode, const std::vector<Shortcuts>& sets, std::vector<Picture>& pictures,
                const std::function<void(AquariumApp&)>& inspect = {})
    {
        ASSERT_TRUE(OpenDevice());
        std::uint64_t now = 1'000'000'000;
        SetMonotonicClockForTesting([&now] { return now; });
        SeedRand(20261218);
        AquariumApp app;
        app.SetAudioEnabled(false);
        app.SetFixedFrameTime(kStep);
        app.Config().LoadConfigFile("config.cfg");
        ASSERT_LT(scene, static_cast<int>(app.Config().sceneList.size()));
        app.Config().sceneIndex = scene;
        app.Config().bubbleMode = bubbleMode;
        app.UseDevice(device_);
        app.OnScreenSelected(0);
        ASSERT_EQ(S_OK, app.RestoreDeviceResources());
        const auto use = [&app](const Shortcuts& s) {
            app.SetCoverMask(s.coverMask);
            app.SetPlaneCache(s.planeCache);
            app.SetNearestMip(s.nearestMip);
            app.SetWaterCut(s.waterCut);
            app.SetMergedBackPlane(s.mergedBack);
            app.SetRaysInOneDraw(s.raysInOneDraw);
            app.SetCausticNearestMip(s.causticNearestMip);
            app.SetSwayingPictures(s.swayingPictures);
        };
        use(kMaskAndCache);
        for (int frame = 0; frame < kFrame; ++frame) {
            now += 33'333'333;
            app.AdvanceFrame();
            app.DrawFrame();
        }
        for (const Shortcuts& set : sets) {
            use(set);
            app.DrawFrame();
            UINT w = 0;
            UINT h = 0;
            pictures.emplace_back();
            ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, pictures.back(), &w, &h));
            ASSERT_EQ(pictures.back().size(), static_cast<std::size_t>(width_) * height_);
        }
        if (inspect) {
            inspect(app);
        }
        app.ReleaseDeviceResources();
        app.UseDevice(nullptr);
    }

    std::string home_;
    IDirect3DDevice9* device_ = nullptr;
    UINT width_ = 0;
    UINT height_ = 0;
};

int DifferentPixels(const Picture& a, const Picture& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
}

// Peak signal-to-noise ratio of b against a over the colour channels, in dB (1000 for equal pictures).
double Psnr(const Picture& a, const Picture& b)
{
    double squares = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const double d =
                static_cast<double>((a[i] >> shift) & 0xFF) - static_cast<double>((b[i] >> shift) & 0xFF);
            squares += d * d;
        }
    }
    if (squares == 0.0) {
        return 1000.0;
    }
    return 10.0 * std::log10(255.0 * 255.0 / (squares / (3.0 * static_cast<double>(a.size()))));
}

// The cover mask only leaves out what is painted over: the same bytes. The resampled planes round a texel
// the other way now and then where the driver's filtering of a triangle's edge pixels differs between the
// resampling and the frame (about one pixel in 3,000, by 1 or 2 of 255): held to a PSNR of 50 dB.
TEST_F(FrameLeverTest, TheShortcutsLeaveEveryScenesPictureAsItWas)
{
    if (!OpenDevice()) {
        AQ_SKIP_WITHOUT("needs the headless EGL device");
    }
    for (int scene = 0; scene < 3; ++scene) {
        for (int bubbleMode : {0, 1}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + ", bubble mode " + std::to_string(bubbleMode));
            std::vector<Picture> pictures;
            ASSERT_NO_FATAL_FAILURE(
                Render(scene, bubbleMode, {kNone, kMask, kCache, kMaskAndCache}, pictures));
            EXPECT_EQ(DifferentPixels(pictures[0], pictures[1]), 0) << "the cover mask";
            EXPECT_GE(Psnr(pictures[0], pictures[2]), 50.0) << "the resampled planes";
            EXPECT_EQ(pictures[2], pictures[3]) << "the mask with the resampled planes";
        }
    }
}

// The shortcuts after those two, on top of them: the water grid without its clear triangles gives the same
// bytes where the bubbles are drawn without a depth test (the curtain), and elsewhere differs only where a
// bubble rises behind the clear part, which the whole grid's depth hid; the merged back plane, alone and
// with the others the program uses by default, stays within a PSNR of 50 dB; the light rays drawn in one
// call give the same bytes; the planes' caustic light read from one mip level stays within 60 dB alone (it
// changes only the faint light under the paintings: the paintings themselves from one level would be below
// 50 dB), and within 50 dB beside the other defaults.
TEST_F(FrameLeverTest, TheLaterShortcutsKeepThePicture)
{
    if (!OpenDevice()) {
        AQ_SKIP_WITHOUT("needs the headless EGL device");
    }
    Shortcuts water = kMaskAndCache;
    water.waterCut = true;
    Shortcuts merged = kMaskAndCache;
    merged.mergedBack = true;
    Shortcuts rays = kMaskAndCache;
    rays.raysInOneDraw = true;
    Shortcuts caustic = kMaskAndCache;
    caustic.causticNearestMip = true;
    Shortcuts blendedCaustic = kDefaults;
    blendedCaustic.causticNearestMip = false;
    for (int scene = 0; scene < 3; ++scene) {
        for (int bubbleMode : {0, 1}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + ", bubble mode " + std::to_string(bubbleMode));
            std::vector<Picture> pictures;
            ASSERT_NO_FATAL_FAILURE(
                Render(scene, bubbleMode,
                       {kMaskAndCache, water, merged, kDefaults, rays, caustic, blendedCaustic}, pictures));
            if (bubbleMode == 1) {
                EXPECT_EQ(DifferentPixels(pictures[0], pictures[1]), 0) << "the cut water grid";
            } else {
                EXPECT_GE(Psnr(pictures[0], pictures[1]), 50.0) << "the cut water grid";
            }
            EXPECT_GE(Psnr(pictures[0], pictures[2]), 50.0) << "the merged back plane";
            EXPECT_GE(Psnr(pictures[0], pictures[3]), 50.0) << "the default shortcuts";
            EXPECT_EQ(pictures[0], pictures[4]) << "the light rays in one draw";
            EXPECT_GE(Psnr(pictures[0], pictures[5]), 60.0) << "the planes' caustic from one mip level";
            EXPECT_GE(Psnr(pictures[6], pictures[3]), 50.0) << "the defaults against them without it";
        }
    }
}

// The swaying plants read from their two painting levels blended once, at the size the saver draws at most
// (a smaller screen minifies the plants further, where their level of detail varies more): within a PSNR of
// 50 dB beside the other defaults, and of 53 dB alone, which a picture of the wrong plant or the wrong
// levels, or of the plant resampled once on the screen and moved with the sway, falls short of. The plants
// must read their pictures (the picture changes) and give their paintings back.
TEST_F(FrameLeverTest, TheSwayingPicturesKeepThePicture)
{
    if (!OpenDevice(1280, 720)) {
        AQ_SKIP_WITHOUT("needs the headless EGL device");
    }
    Shortcuts sway = kMaskAndCache;
    sway.swayingPictures = true;
    for (int scene = 0; scene < 3; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        std::vector<Picture> pictures;
        std::vector<int> swayingPaintings;
        int parked = 0;
        const auto countParked = [&](AquariumApp& app) {
            for (const auto& list : app.Scene()->planeLists) {
                for (const ScenePlane& plane : list) {
                    if (plane.animated) {
                        swayingPaintings.push_back(plane.textureId);
                        parked += app.TextureSetOf(0).IsParked(plane.textureId) ? 1 : 0;
                    }
                }
            }
        };
        ASSERT_NO_FATAL_FAILURE(Render(scene, 0, {kMaskAndCache, sway, kDefaults}, pictures, countParked));
        EXPECT_GE(Psnr(pictures[0], pictures[1]), 53.0) << "the swaying pictures";
        EXPECT_GE(Psnr(pictures[0], pictures[2]), 50.0) << "the defaults";
        EXPECT_NE(pictures[0], pictures[1]) << "the swaying plants read their paintings";
        EXPECT_FALSE(swayingPaintings.empty());
        EXPECT_EQ(parked, static_cast<int>(swayingPaintings.size())) << "the swaying paintings parked";
    }
}

} // namespace
