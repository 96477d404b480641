// The frame's shortcuts on the generated default content: each scene's picture at a fixed frame is the same,
// byte for byte, with the shortcut as without it (what each saves is measured by bench/frame).
#include <gtest/gtest.h>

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

    struct Picture {
        std::vector<DWORD> pixels;
    };

    // The scene's picture after kFrame steps of the fixed time and seed, the frame drawn without the cover
    // mask and with the mask that an earlier frame built (the same frame: drawing moves nothing once the
    // first draw of a step has moved the flakes and rays).
    void Render(int scene, int bubbleMode, Picture& without, Picture& with)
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
        app.SetCoverMask(true);
        app.DrawFrame(); // builds the mask
        for (auto [picture, mask] : {std::pair<Picture*, bool>{&without, false}, {&with, true}}) {
            app.SetCoverMask(mask);
            app.DrawFrame();
            UINT w = 0;
            UINT h = 0;
            ASSERT_EQ(D3D_OK, ReadBackBuffer(device_, picture->pixels, &w, &h));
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

TEST_F(FrameLeverTest, TheCoverMaskLeavesEveryScenesPictureAsItWas)
{
    for (int scene = 0; scene < 3; ++scene) {
        for (int bubbleMode : {0, 1}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + ", bubble mode " + std::to_string(bubbleMode));
            Picture without;
            Picture with;
            ASSERT_NO_FATAL_FAILURE(Render(scene, bubbleMode, without, with));
            ASSERT_EQ(without.pixels.size(), static_cast<std::size_t>(kWidth) * kHeight);
            EXPECT_EQ(DifferentPixels(without.pixels, with.pixels), 0);
        }
    }
}

} // namespace
