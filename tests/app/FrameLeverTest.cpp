// The frame's shortcuts on the generated default content, at a fixed frame of each scene: the picture with
// each shortcut and with both against the one without (what each saves is measured by bench/frame).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/AquariumApp.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "common/Random.h"
#include "fish/FoodStore.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/HeadlessDevice.h"
#include "scene/MaterialLibrary.h"
#include "support/TestEnvironment.h"

namespace {

constexpr float kStep = 1.0f / 30.0f;
constexpr int kFrame = 40;
constexpr UINT kWidth = 640;
constexpr UINT kHeight = 360;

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
        device_ = CreateHeadlessDevice(kWidth, kHeight);
        if (device_ == nullptr) {
            AQ_SKIP_WITHOUT("needs the headless EGL device");
        }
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

    // The scene's picture after kFrame steps of the fixed time and seed, the last frame drawn once for each
    // set of shortcuts (the mask and the resampled planes that the earlier frames built; the same frame:
    // drawing moves nothing once the first draw of a step has moved the flakes and rays). The first picture
    // is the one without any shortcut.
    void Render(int scene, int bubbleMode, std::vector<std::vector<DWORD>>& pictures)
    {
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
        for (int frame = 0; frame < kFrame; ++frame) {
            now += 33'333'333;
            app.AdvanceFrame();
            app.DrawFrame();
        }
        for (const auto& [mask, cache] :
             {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
            app.SetCoverMask(mask);
            app.SetPlaneCache(cache);
            app.DrawFrame();
            UINT w = 0;
            UINT h = 0;
            pictures.emplace_back();
            ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, pictures.back(), &w, &h));
        }
        app.ReleaseDeviceResources();
        app.UseDevice(nullptr);
    }

    std::string home_;
    IDirect3DDevice9* device_ = nullptr;
};

int DifferentPixels(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        n += a[i] != b[i] ? 1 : 0;
    }
    return n;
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
    for (int scene = 0; scene < 3; ++scene) {
        for (int bubbleMode : {0, 1}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + ", bubble mode " + std::to_string(bubbleMode));
            std::vector<std::vector<DWORD>> pictures;
            ASSERT_NO_FATAL_FAILURE(Render(scene, bubbleMode, pictures));
            ASSERT_EQ(pictures[0].size(), static_cast<std::size_t>(kWidth) * kHeight);
            EXPECT_EQ(DifferentPixels(pictures[0], pictures[1]), 0) << "the cover mask";
            EXPECT_GE(Psnr(pictures[0], pictures[2]), 50.0) << "the resampled planes";
            EXPECT_EQ(pictures[2], pictures[3]) << "the mask with the resampled planes";
        }
    }
}

} // namespace
