// A fixture fish drawn on the headless device in both passes: the opaque body lands where the world matrix
// puts it, the fin is drawn only in the blended pass and blends over the background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "../scene/SceneFixtures.h"
#include "FishFixtures.h"
#include "FishTestScene.h"
#include "datafile/DataFilePath.h"
#include "platform/Files.h"
#include "platform/HeadlessDevice.h"
#include "scene/MaterialLibrary.h"
#include "scene/TextureSet.h"

namespace {

// Width and height of the square back buffer. PixelAt scales both axes by it, and the projection
// aspect of 1.0 relies on the two being equal.
constexpr UINT kSize = 128;

// Owns the device and the stores that g_globals points to while a test runs. GoogleTest calls
// TearDown even after SetUp has failed or skipped, so the clean-up must cope with a null device.
class FishPixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = CreateHeadlessDevice(kSize, kSize);
        if (!device_) {
            // On CI a missing device is a failure, so the pixel checks can't drop out unnoticed;
            // elsewhere the test is skipped.
            if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true") {
                FAIL() << "no headless GL device";
            }
            GTEST_SKIP() << "no headless GL device";
        }
        SetDataFilePathResolver([](const char* path, bool w) {
            return ResolvePath(path, w ? PathAccess::Write : PathAccess::Read);
        });
        g_globals.device = device_;
        g_globals.textureSet = &textures_;
        g_globals.materials = &materials_;
        g_globals.scene = &scene_;
    }
    void TearDown() override
    {
        // Textures go before the device that they belong to, and the globals are cleared because
        // they point to members about to be destroyed.
        textures_.ReleaseTextures();
        g_globals = Globals{};
        if (device_) {
            device_->Release();
        }
    }

    // The pixel under a model-space point of the fish.
    DWORD PixelAt(const CFish& fish, const D3DXVECTOR3& model, const std::vector<DWORD>& pixels) const
    {
        // The tests keep the view at identity, so world times projection is the whole transform.
        // TransformCoord also divides by w, giving -1 .. 1 on both axes.
        const D3DXMATRIX m = fish.WorldMatrix() * projection_;
        D3DXVECTOR3 ndc;
        D3DXVec3TransformCoord(&ndc, &model, &m);
        const auto x = static_cast<std::size_t>((ndc.x + 1.0f) * 0.5f * kSize);
        // Rows count downwards while y points up, hence the flip: (0, 0) falls on pixel (64, 64).
        const auto y = static_cast<std::size_t>((1.0f - ndc.y) * 0.5f * kSize);
        return pixels.at(y * kSize + x);
    }

    IDirect3DDevice9* device_ = nullptr;
    TextureSet textures_;
    MaterialLibrary materials_;
    AquariumScene scene_ = MakeTestScene();
    FoodStore food_;
    TempFolder folder_;
    // SetUp leaves this unset; a test must fill it before calling PixelAt.
    D3DXMATRIX projection_;
};

// Compares red, green and blue of an ARGB pixel, each within 3 steps to allow for rounding in
// blending; alpha is ignored.
bool Near(DWORD pixel, int r, int g, int b)
{
    const auto channel = [pixel](int shift) { return static_cast<int>((pixel >> shift) & 0xFF); };
    return std::abs(channel(16) - r) <= 3 && std::abs(channel(8) - g) <= 3 && std::abs(channel(0) - b) <= 3;
}

TEST_F(FishPixelTest, BodyAndFinLandWhereTheWorldMatrixPutsThem)
{
    WriteFixtureFish(folder_.Str() + "/Kind", false);
    // At z 2 the fish is nearer than the scene's swim volume. Only its model instance is updated
    // below, so no behaviour moves it.
    auto fish = CalmFish({0.0f, 0.05f, 2.0f}, 90.0f, food_);
    fish->Load(folder_.Str() + "/Kind");
    ASSERT_NE(fish->instance, nullptr);
    materials_.SetPath(std::nullopt);
    materials_.LoadTextures(std::nullopt);
    fish->instance->Update(0.0f);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixPerspectiveFovLH(&projection_, 1.0466666f, 1.0f, 0.1f, 100.0f);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection_);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The opaque blue background is part of the expected fin colour and marks pixels where nothing
    // was drawn.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    fish->Draw(0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Source alpha blending at about 128/255 gives green 128 and leaves 127 of the blue.
    fish->Draw(1);
    device_->EndScene();

    std::vector<DWORD> pixels;
    UINT w = 0, h = 0;
    ASSERT_EQ(ReadBackBuffer(device_, pixels, &w, &h), D3D_OK);
    // Heading +90: the nose (model +y) points to -x, so the body (model y < 0) is right of the fin.
    const DWORD body = PixelAt(*fish, {0.0f, -2.5f, 0.0f}, pixels);
    const DWORD fin = PixelAt(*fish, {0.0f, 2.5f, 2.5f}, pixels);
    EXPECT_TRUE(Near(body, 255, 0, 0)) << std::hex << body;
    EXPECT_TRUE(Near(fin, 0, 128, 127)) << std::hex << fin; // half green over the blue background
    // Shares its y with the body probe and its z with the fin probe, so a quad that is misplaced
    // or too large would show here.
    EXPECT_TRUE(Near(PixelAt(*fish, {0.0f, -2.5f, 2.5f}, pixels), 0, 0, 255)); // above the body: nothing
    EXPECT_TRUE(Near(PixelAt(*fish, {0.0f, 7.0f, 0.0f}, pixels), 0, 0, 255));  // past the nose
}

TEST_F(FishPixelTest, FoodFlakesAreDrawnAsPointSpritesOfTheFoodImage)
{
    // A point of 0.008 x the viewport height: 8 pixels on a 1024 x 1024 device.
    constexpr UINT kLarge = 1024;
    // The new device replaces the fixture's own, so TearDown releases it. If creation fails,
    // device_ is null and nothing is released twice.
    device_->Release();
    device_ = CreateHeadlessDevice(kLarge, kLarge);
    ASSERT_NE(device_, nullptr);
    // The global still holds the released device until this line.
    g_globals.device = device_;
    const std::string image = folder_.Str() + "/karma.tga";
    WriteFixtureFish(folder_.Str() + "/Kind", true); // writes the fixture images beside it
    // The copy is the opaque red body image, so a drawn flake shows as pure red.
    std::filesystem::copy_file(folder_.Str() + "/Kind/body.tga", image);
    food_.foodTextureId = textures_.Register(image);
    ASSERT_GE(food_.foodTextureId, 0);
    food_.count = 2;
    food_.flakes[0] = FoodFlake{0.0f, 0.008f, 4.0f, 0.0f}; // drawn 0.008 lower: at the centre
    food_.flakes[1] = FoodFlake{0.0f, -9.0f, 4.0f, 0.0f};  // below the floor: gone, not drawn

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixPerspectiveFovLH(&projection_, 1.0466666f, 1.0f, 0.1f, 100.0f);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection_);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
    device_->BeginScene();
    // A zero time step keeps the first flake at its given height, while the one below the floor is
    // still removed, taking the count from 2 to 1.
    food_.AnimateAndDraw(0.0f);
    device_->EndScene();
    EXPECT_EQ(food_.count, 1);
    // Starts as TRUE so that the check can pass only if the query really writes FALSE, meaning
    // point sprites were switched off again after drawing.
    DWORD sprites = TRUE;
    device_->GetRenderState(D3DRS_POINTSPRITEENABLE, &sprites);
    EXPECT_EQ(sprites, static_cast<DWORD>(FALSE));

    std::vector<DWORD> pixels;
    UINT w = 0, h = 0;
    ASSERT_EQ(ReadBackBuffer(device_, pixels, &w, &h), D3D_OK);
    const auto at = [&pixels](UINT x, UINT y) { return pixels[y * kLarge + x]; };
    // An 8 pixel sprite centred on 512 spans about 508 to 516, so (512, 512) and (510, 514) both
    // lie inside.
    for (UINT d : {0u, 2u}) {
        EXPECT_TRUE(Near(at(512 - d, 512 + d), 255, 0, 0)) << std::hex << at(512 - d, 512 + d);
    }
    // Eight pixels from the centre is twice the sprite's half width, so the background must show;
    // this bounds the size from above.
    EXPECT_TRUE(Near(at(512 + 8, 512), 0, 0, 255));
    EXPECT_TRUE(Near(at(512, 512 - 8), 0, 0, 255));
}

} // namespace
