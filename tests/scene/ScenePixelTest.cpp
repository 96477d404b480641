// The texture set on a real device, and pixels of the scene's drawing on the headless device: a plane with
// and without the caustic blend, water fading with distance, bubbles tinted by the light colour.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include "support/BlackPng.h"
#include "support/SystemFiles.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "SceneFixtures.h"
#include "common/Globals.h"
#include "log/TraceLog.h"
#include "platform/D3DX.h"
#include "platform/HeadlessDevice.h"
#include "scene/AquariumScene.h"
#include "scene/BubbleSystem.h"
#include "scene/Material.h"
#include "scene/TextureSet.h"
#include "scene/Water.h"

namespace {

constexpr UINT kSize = 128;

// A 2 x 2 uncompressed 24-bit TGA of one colour.
void WriteTga(const std::string& path, BYTE r, BYTE g, BYTE b)
{
    const BYTE header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 4; ++i) {
        const BYTE bgr[3] = {b, g, r};
        out.write(reinterpret_cast<const char*>(bgr), 3);
    }
}

using png_bomb::BlackPng;

class ScenePixelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = CreateHeadlessDevice(kSize, kSize);
        if (!device_) {
            AQ_SKIP_WITHOUT("no headless device");
        }
        SetLogFolder(folder_.Str());
        g_globals.device = device_;
        g_globals.textureSet = &textures_;
        black_ = folder_.Str() + "/black.tga";
        grey_ = folder_.Str() + "/grey.tga";
        white_ = folder_.Str() + "/white.tga";
        WriteTga(black_, 0, 0, 0);
        WriteTga(grey_, 128, 128, 128);
        WriteTga(white_, 255, 255, 255);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        device_->SetTransform(D3DTS_WORLD, &identity);
        device_->SetTransform(D3DTS_VIEW, &identity);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }
    void TearDown() override
    {
        SetLogFolder("");
        textures_.ReleaseTextures();
        g_globals = Globals{};
        if (device_) {
            device_->Release();
        }
    }

    DWORD Pixel(UINT x, UINT y)
    {
        std::vector<DWORD> pixels;
        UINT w = 0, h = 0;
        EXPECT_EQ(ReadBackBuffer(device_, pixels, &w, &h), D3D_OK);
        return pixels.at(static_cast<std::size_t>(y * w + x));
    }
    static std::string Log()
    {
        std::ifstream in(g_screenSaverLog.Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static int Red(DWORD c) { return static_cast<int>((c >> 16) & 0xFF); }
    static int Green(DWORD c) { return static_cast<int>((c >> 8) & 0xFF); }
    static int Blue(DWORD c) { return static_cast<int>(c & 0xFF); }

    void Clear() { device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0); }

    TempFolder folder_;
    IDirect3DDevice9* device_ = nullptr;
    TextureSet textures_;
    std::string black_, grey_, white_;
};

TEST_F(ScenePixelTest, TextureIdsAreStableAndCaseSensitive)
{
    const int first = textures_.Register(black_);
    EXPECT_EQ(first, 0);
    IDirect3DTexture9* texture = textures_.TextureOf(first);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(textures_.Register(black_), first);
    EXPECT_EQ(textures_.TextureOf(first), texture); // created once
    std::string upper = black_;
    upper.back() = 'A';                      // black.tgA
    EXPECT_EQ(textures_.Register(upper), 1); // the same image file, but another path
    EXPECT_EQ(textures_.Register(white_), 2);
    EXPECT_EQ(textures_.Register(folder_.Str() + "/missing.tga"), 3);
    EXPECT_EQ(textures_.TextureOf(3), nullptr); // an empty slot, a valid id

    textures_.ReleaseTextures();
    EXPECT_EQ(textures_.TextureOf(first), nullptr);
    EXPECT_EQ(textures_.Register(white_), 2);
    EXPECT_EQ(textures_.Register(black_), 0);
    EXPECT_NE(textures_.TextureOf(0), nullptr);
    EXPECT_EQ(textures_.Count(), 4);

    for (int i = textures_.Count(); i < TextureSet::kMaxTextures; ++i) {
        EXPECT_EQ(textures_.Register(folder_.Str() + "/none" + std::to_string(i)), i);
    }
    EXPECT_EQ(textures_.Register(folder_.Str() + "/one too many"), -1);
    EXPECT_EQ(textures_.Register(white_), 2);
    // One line per new path, none for a path registered again.
    const std::string log = Log();
    EXPECT_NE(log.find("Device 0 Texture " + black_ + " 0 Id "), std::string::npos);
    EXPECT_EQ(log.find("Texture " + black_ + " 0 Id "), log.rfind("Texture " + black_ + " 0 Id "));
}

TEST_F(ScenePixelTest, BatchedRegistrationsCreateTheTexturesAtTheEndInIdOrder)
{
    const auto texel = [](IDirect3DTexture9* texture) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const DWORD value = *static_cast<const DWORD*>(locked.pBits) | 0xFF000000u;
        texture->UnlockRect(0);
        return value;
    };
    const std::string missing = folder_.Str() + "/missing.tga";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new paths" : "after ReleaseTextures");
        textures_.BeginBatch();
        EXPECT_EQ(textures_.Register(black_), 0);
        EXPECT_EQ(textures_.Register(white_), 1);
        EXPECT_EQ(textures_.Register(missing), 2);
        EXPECT_EQ(textures_.Register(black_), 0);
        EXPECT_EQ(textures_.Register(grey_), 3);
        EXPECT_EQ(textures_.TextureOf(0), nullptr); // not before the end of the batch
        textures_.EndBatch();
        ASSERT_NE(textures_.TextureOf(0), nullptr);
        ASSERT_NE(textures_.TextureOf(1), nullptr);
        ASSERT_NE(textures_.TextureOf(3), nullptr);
        EXPECT_EQ(textures_.TextureOf(2), nullptr);
        EXPECT_EQ(texel(textures_.TextureOf(0)), 0xFF000000u);
        EXPECT_EQ(texel(textures_.TextureOf(1)), 0xFFFFFFFFu);
        EXPECT_EQ(texel(textures_.TextureOf(3)), 0xFF808080u);
        textures_.ReleaseTextures();
    }
    // One line per new path, in id order, with the created texture's handle (0 for the missing file).
    const std::string log = Log();
    std::size_t at = 0;
    for (const std::string& line : {"Texture " + black_ + " 0 Id ", "Texture " + white_ + " 1 Id ",
                                    "Texture " + missing + " 2 Id 0\n", "Texture " + grey_ + " 3 Id "}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        EXPECT_EQ(log.rfind(line), found) << line;
        at = found;
    }
    EXPECT_EQ(log.find("Texture " + black_ + " 0 Id 0\n"), std::string::npos);
}

TEST_F(ScenePixelTest, BindingEmptySlotsAndPasses)
{
    const int white = textures_.Register(white_);
    const int missing = textures_.Register(folder_.Str() + "/missing.tga");
    IDirect3DBaseTexture9* bound = nullptr;
    textures_.Bind(0, white);
    device_->GetTexture(0, &bound);
    EXPECT_NE(bound, nullptr);
    if (bound) {
        bound->Release();
    }
    textures_.Bind(0, missing);
    device_->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);

    Material opaque;
    opaque.Map(MapSlot::Basemap).present = true;
    opaque.Map(MapSlot::Basemap).textureId = white;
    EXPECT_FALSE(opaque.BindForPass(1)); // stage 0 stays unset
    device_->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    EXPECT_TRUE(opaque.BindForPass(0));
    device_->GetTexture(0, &bound);
    EXPECT_NE(bound, nullptr);
    if (bound) {
        bound->Release();
    }
}

// Texture paths from content files may name anything. What is no image file, and images that would decode
// to more than a texture may be, leave an empty slot and a valid id; nothing aborts, blocks or allocates
// the gigabytes a small file can describe.
TEST_F(ScenePixelTest, WhatCannotBeATextureLeavesAnEmptySlot)
{
    const std::string folder = folder_.Str() + "/layer.png";
    std::filesystem::create_directory(folder);
    const auto write = [this](const std::string& name, const std::string& bytes) {
        const std::string path = folder_.Str() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    };
    // A run-length TGA of 16384 x 16384 pixels in 19 bytes: the decoder reads zeros past the end.
    const std::string tgaBomb =
        write("bomb.tga", std::string("\0\0\x0a\0\0\0\0\0\0\0\0\0\0\x40\0\x40\x18\0\xff", 19));
    const std::string pngBomb = write("bomb.png", BlackPng(16384, 16384, 0, 1, 1));
    const std::string wide = write("wide.png", BlackPng(8192, 2048, 2, 3, 8));
    const std::string deep = write("deep.png", BlackPng(4096, 2048, 6, 4, 16));
    const std::string fits = write("fits.png", BlackPng(4096, 2048, 6, 4, 8));
    EXPECT_LT(std::filesystem::file_size(pngBomb), 40000u);
    std::vector<std::string> paths = {folder, folder_.Str(), "", "..", tgaBomb, pngBomb, wide, deep};
    for (const std::string& special : aq_test::NonRegularFiles(folder_.Str() + "/pipe.png")) {
        paths.push_back(special);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const int id = textures_.Register(path);
        ASSERT_GE(id, 0);
        EXPECT_EQ(textures_.TextureOf(id), nullptr);
    }
    // The largest image within the budget still becomes a texture.
    EXPECT_NE(textures_.TextureOf(textures_.Register(fits)), nullptr);
}

// One screen-filling plane of list 0, grey, with the caustic on stage 1 either the first registered texture
// (slot -1, here black) or the caustic frame (slot 0, here white): 0xDF/0xFF of grey plus the rest of it.
TEST_F(ScenePixelTest, PlanesBlendTheCausticFrameOnStageOne)
{
    EXPECT_EQ(textures_.Register(black_), 0);
    const int grey = textures_.Register(grey_);
    const int caustic = textures_.Register(white_);
    AquariumScene scene;
    ScenePlane plane;
    plane.textureId = grey;
    plane.vertexCount = 4;
    plane.triangleCount = 2;
    plane.indices = {0, 1, 2, 2, 3, 0};
    plane.vertices = {{-400, -298, 30, 0, 0, 1, 0, 0},
                      {400, -298, 30, 0, 1, 1, 1, 1},
                      {400, 298, 30, 0, 1, 0, 1, 0},
                      {-400, 298, 30, 0, 0, 0, 0, 0}};
    scene.planeLists[0].push_back(plane);
    scene.UpdatePlanes(0.0f); // still planes are white

    device_->BeginScene();
    Clear();
    scene.DrawPlanes(-1, caustic);
    device_->EndScene();
    const DWORD plain = Pixel(kSize / 2, kSize / 2);
    EXPECT_NEAR(Red(plain), 112, 3); // 128 x 0xDF / 0xFF
    EXPECT_NEAR(Blue(plain), 112, 3);

    device_->BeginScene();
    Clear();
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    scene.DrawPlanes(0, caustic);
    device_->EndScene();
    const DWORD lit = Pixel(kSize / 2, kSize / 2);
    EXPECT_NEAR(Green(lit), 144, 3); // 112 + 255 x 0x20 / 0xFF

    // Slot 3 and above draw nothing.
    device_->BeginScene();
    Clear();
    scene.DrawPlanes(4, caustic);
    device_->EndScene();
    EXPECT_EQ(Pixel(kSize / 2, kSize / 2) & 0xFFFFFF, 0u);
}

// Flat water 4 below the eye from z 10 to 40 with a fade distance of 30, drawn additively on black with a
// white texture: magenta that is brightest near the viewer and gone beyond the fade distance.
TEST_F(ScenePixelTest, WaterAddsMagentaThatFadesWithDistance)
{
    textures_.Register(white_);
    WaterSurface water;
    water.Create(100, 25.0f, 30.0f, -4.0f, -4.0f, 30.0f, 0.11764706f);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, 1.0466666f, 1.0f, 0.1f, 100.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->BeginScene();
    Clear();
    textures_.Bind(0, 0);
    water.Draw(device_);
    device_->EndScene();
    // Rows where the centre of the view meets the water at depth 11, 20 and 36.
    const auto rowAt = [](float z) {
        const float ndc = -4.0f / z / std::tan(1.0466666f / 2.0f);
        return static_cast<UINT>((1.0f - ndc) * 0.5f * kSize);
    };
    const DWORD nearPixel = Pixel(kSize / 2, rowAt(11.0f));
    const DWORD midPixel = Pixel(kSize / 2, rowAt(20.0f));
    const DWORD farPixel = Pixel(kSize / 2, rowAt(36.0f));
    EXPECT_NEAR(Red(nearPixel), 165 * (1.0f - 11.0f / 30.0f), 8);
    EXPECT_EQ(Green(nearPixel), 0);
    EXPECT_EQ(Blue(nearPixel), Red(nearPixel));
    EXPECT_GT(Red(nearPixel), Red(midPixel));
    EXPECT_GT(Red(midPixel), 0);
    EXPECT_EQ(Red(farPixel), 0);
    EXPECT_NE(Log().find(" cos  src/scene/Water.cpp 94\n"), std::string::npos);
}

// One big bubble straight ahead, spawned while the light is red.
TEST_F(ScenePixelTest, BubblesTakeTheLightColourOfTheirSpawn)
{
    const int white = textures_.Register(white_);
    AquariumScene scene;
    g_globals.scene = &scene;
    LightColour colour{1.0f, 0.0f, 0.0f, 1.0f};
    g_globals.lightColour = &colour;
    BubbleSystem bubbles;
    bubbles.Create(1);
    BubbleEmitter& e = bubbles.emitterSets[0][0];
    e.x = 0.0f;
    e.startHeight = -1.0f;
    e.z = 5.0f;
    e.size = 1.0f;
    e.riseSpeed = 1.0f;
    e.topHeight = 10.0f;
    e.interval = 100.0f;
    e.timer = 100.0f;
    bubbles.Update(0.0f);
    colour = {0.0f, 1.0f, 0.0f, 1.0f}; // later changes leave the bubble red
    bubbles.Update(1.0f);              // now centred on the view axis
    ASSERT_EQ(bubbles.liveCount, 1);

    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->BeginScene();
    Clear();
    textures_.Bind(0, white);
    bubbles.Draw(device_);
    device_->EndScene();
    const DWORD centre = Pixel(kSize / 2, kSize / 2);
    EXPECT_GE(Red(centre), 250);
    EXPECT_LE(Green(centre), 2);
    EXPECT_EQ(Pixel(2, 2) & 0xFFFFFF, 0u);
}

} // namespace
