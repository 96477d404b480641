// The Direct3D 9 backend on the system's Direct3D: the adapter answers the device selection reads, devices
// made through the Direct3D object, textures from files through our D3DX, and the layer's own calls
// (back-buffer copies, the presented-frame count) over the system's device.
#include "gfx/GfxTestSupport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A 24-bit BMP of width x 1 texels (0xRRGGBB each), rows bottom-up as the format stores them.
std::string MakeBmp(const std::vector<DWORD>& texels)
{
    const auto width = static_cast<std::uint32_t>(texels.size());
    // Each BMP row is padded to a multiple of four bytes: three texels take 9 bytes and become 12,
    // one texel takes 3 and becomes 4.
    const std::uint32_t rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t size = 54 + rowBytes;
    std::string bmp(size, '\0');
    // Writes the lowest bytes of a value least significant first, as BMP fields are stored, so
    // neither the host's byte order nor the unaligned offsets of the fields matter.
    const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, size, 4);
    // The pixels start at 54, right after the 14-byte file header and the 40-byte info header; for
    // three texels the file is 54 + 12 = 66 bytes.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, 1, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (std::uint32_t x = 0; x < width; ++x) {
        // Only the low three bytes are stored, so 0xFF0000 becomes 00 00 FF and anything in a
        // texel's top byte is dropped.
        put(54 + 3 * x, texels[x], 3); // blue, green, red
    }
    return bmp;
}

// Gives each test its own Direct3D object, without a device. A failed ASSERT in SetUp skips the
// test body but still runs TearDown, which is why the release is guarded by a null check.
class SystemDirect3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(nullptr, direct3d_) << "d3d9.dll gave no Direct3D object";
    }
    void TearDown() override
    {
        if (direct3d_ != nullptr) {
            direct3d_->Release();
        }
    }

    IDirect3D9* direct3d_ = nullptr;
};

TEST_F(SystemDirect3DTest, AnswersWhatTheDeviceSelectionAsks)
{
    ASSERT_GE(direct3d_->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(D3D_OK, direct3d_->GetAdapterIdentifier(0, 0, &identifier));
    EXPECT_NE('\0', identifier.Description[0]);

    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(D3D_OK, direct3d_->GetAdapterDisplayMode(0, &desktop));
    EXPECT_EQ(D3DFMT_X8R8G8B8, desktop.Format);
    EXPECT_GT(desktop.Width, 0u);
    const UINT modes = direct3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
    // Must stop the test at zero: modes is unsigned, so modes - 1 would wrap to 0xFFFFFFFF in the
    // call below.
    ASSERT_GT(modes, 0u);
    D3DDISPLAYMODE last{};
    ASSERT_EQ(D3D_OK, direct3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, modes - 1, &last));
    EXPECT_EQ(D3DFMT_X8R8G8B8, last.Format);
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, modes, &last));

    EXPECT_EQ(D3D_OK, direct3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE));
    EXPECT_EQ(D3D_OK, direct3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                                   D3DRTYPE_SURFACE, D3DFMT_D24S8));
    EXPECT_EQ(D3D_OK, direct3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                                        D3DFMT_D24S8));
    EXPECT_EQ(D3D_OK, direct3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                                   D3DFMT_A8R8G8B8));

    D3DCAPS9 caps{};
    ASSERT_EQ(D3D_OK, direct3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
    EXPECT_EQ(D3DDEVTYPE_HAL, caps.DeviceType);
    EXPECT_GE(caps.MaxTextureWidth, 256u);
    EXPECT_GE(caps.MaxSimultaneousTextures, 2u);
    EXPECT_GT(caps.MaxPointSize, 1.0f);
    EXPECT_NE(nullptr, direct3d_->GetAdapterMonitor(0));
}

TEST_F(SystemDirect3DTest, RefusesAdaptersAndPointersThatAreNotThere)
{
    // Adapters are numbered from 0, so with one adapter the count 1 is the first ordinal that
    // names none.
    const UINT missing = direct3d_->GetAdapterCount();
    D3DADAPTER_IDENTIFIER9 identifier{};
    D3DDISPLAYMODE mode{};
    D3DCAPS9 caps{};
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d_->GetAdapterIdentifier(missing, 0, &identifier));
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d_->GetAdapterDisplayMode(missing, &mode));
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d_->GetDeviceCaps(missing, D3DDEVTYPE_HAL, &caps));
    EXPECT_EQ(0u, direct3d_->GetAdapterModeCount(missing, D3DFMT_X8R8G8B8));
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d_->GetAdapterDisplayMode(0, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, direct3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, nullptr));
    D3DPRESENT_PARAMETERS parameters{};
    // Starts as a non-null address that is never used as a device, so the null check after the
    // call proves that the failed CreateDevice cleared the pointer.
    IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(&parameters);
    EXPECT_EQ(D3DERR_INVALIDCALL,
              direct3d_->CreateDevice(missing, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &parameters, &device));
    EXPECT_EQ(nullptr, device);
    EXPECT_EQ(nullptr, Direct3DCreate9(30));
}

// Adds nothing to GfxTest, which supplies device_ and the drawing helpers; the separate name keeps
// these tests in a suite of their own.
class SystemDeviceTest : public GfxTest {};

TEST_F(SystemDeviceTest, OffscreenDeviceReportsItsDirect3DCreationAndBackBuffer)
{
    REQUIRE_DEVICE();
    IDirect3D9* direct3d = nullptr;
    // GetDirect3D hands out a counted reference, as do GetBackBuffer and GetDevice further down,
    // so each one gets its own Release.
    ASSERT_EQ(D3D_OK, device_->GetDirect3D(&direct3d));
    ASSERT_NE(nullptr, direct3d);
    EXPECT_GE(direct3d->GetAdapterCount(), 1u);
    direct3d->Release();
    D3DDEVICE_CREATION_PARAMETERS creation{};
    ASSERT_EQ(D3D_OK, device_->GetCreationParameters(&creation));
    EXPECT_EQ(0u, creation.AdapterOrdinal);
    EXPECT_EQ(D3DDEVTYPE_HAL, creation.DeviceType);
    // What was asked for, not the hidden window the offscreen device draws on.
    EXPECT_EQ(nullptr, creation.hFocusWindow);
    EXPECT_EQ(static_cast<DWORD>(D3DCREATE_SOFTWARE_VERTEXPROCESSING), creation.BehaviorFlags);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(D3D_OK, device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back));
    // The format asked for, although an A8R8G8B8 buffer stands in for it.
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(D3D_OK, back->GetDesc(&desc));
    EXPECT_EQ(kSize, desc.Width);
    EXPECT_EQ(kSize, desc.Height);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(D3D_OK, back->GetDevice(&owner));
    EXPECT_EQ(device_, owner);
    owner->Release();
    back->Release();
}

TEST_F(SystemDeviceTest, BackBufferCopiesIntoATexturePixelForPixel)
{
    REQUIRE_DEVICE();
    // Drawn over transparent black without blending: the copy keeps the alpha each draw wrote, as the
    // scene's resampled planes need, although the back buffer was asked for as X8R8G8B8.
    ASSERT_EQ(D3D_OK, device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0));
    // Covers the left half, x from 0 to 32; the next quad covers the upper right quarter, and the
    // lower right quarter keeps the clear value. The texels read later sample one of each.
    DrawRhwQuad(0, 0, 32, 64, 0xFFFF0000);
    DrawRhwQuad(32, 0, 64, 32, 0x800000FF);
    IDirect3DTexture9* copy = nullptr;
    ASSERT_EQ(D3D_OK,
              device_->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &copy, nullptr));
    ASSERT_EQ(D3D_OK, CopyBackBufferToTexture(device_, copy));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, copy->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    // Captures locked by reference, so the same lambda serves the second texture once locked is
    // filled again; call it only between LockRect and UnlockRect. Rows are Pitch bytes apart,
    // which may be more than 4 times the width.
    const auto texel = [&](int x, int y) {
        DWORD value = 0;
        std::memcpy(&value, static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, 4);
        return value;
    };
    EXPECT_TRUE(SameColour(texel(5, 60), 0xFFFF0000));
    EXPECT_TRUE(SameColour(texel(40, 5), 0x800000FF));
    EXPECT_TRUE(SameColour(texel(40, 60), 0x00000000));
    copy->UnlockRect(0);

    // A part of it into a texture of the part's size, its top left pixel at texel (0, 0).
    IDirect3DTexture9* part = nullptr;
    ASSERT_EQ(D3D_OK, device_->CreateTexture(16, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &part, nullptr));
    // 16 x 8 pixels, the exact size of part, placed across x = 32 and y = 32 so that it takes in
    // all three colours. Texel (12, 6) comes from pixel (24 + 12, 28 + 6) = (36, 34).
    const RECT area{24, 28, 40, 36};
    ASSERT_EQ(D3D_OK, CopyBackBufferToTexture(device_, part, &area));
    ASSERT_EQ(D3D_OK, part->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    EXPECT_TRUE(SameColour(texel(4, 0), 0xFFFF0000));  // pixel (28, 28)
    EXPECT_TRUE(SameColour(texel(12, 0), 0x800000FF)); // pixel (36, 28)
    EXPECT_TRUE(SameColour(texel(12, 6), 0x00000000)); // pixel (36, 34)
    part->UnlockRect(0);
    // Also 16 x 8, so the size matches the texture and the refusal has to come from the rectangle
    // leaving the back buffer.
    const RECT outside{56, 60, 72, 68};
    EXPECT_EQ(D3DERR_INVALIDCALL, CopyBackBufferToTexture(device_, part, &outside));
    part->Release();

    IDirect3DTexture9* wrongSize = nullptr;
    ASSERT_EQ(D3D_OK, device_->CreateTexture(kSize / 2, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             &wrongSize, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, CopyBackBufferToTexture(device_, wrongSize));
    wrongSize->Release();
    copy->Release();
}

TEST_F(SystemDeviceTest, TextureFromFileGoesThroughOurDecoderToTheSystemTexture)
{
    REQUIRE_DEVICE();
    const fs::path folder =
        fs::temp_directory_path() /
        ("aq_d3d9_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder);
    // Three texels: the texture is rounded up to 4 x 1, with a full chain of levels.
    std::ofstream(folder / "Tex.bmp", std::ios::binary) << MakeBmp({0xFF0000, 0x00FF00, 0x0000FF});
    // Differs from the written name in case and uses a backslash, so the load succeeds only if the
    // path is matched the way Windows does it, even on a case-sensitive disk.
    const std::string path = folder.string() + "\\tex.BMP";
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3D_OK, D3DXCreateTextureFromFileA(device_, path.c_str(), &texture));
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
    EXPECT_EQ(4u, desc.Width);
    EXPECT_EQ(1u, desc.Height);
    EXPECT_EQ(D3DFMT_X8R8G8B8, desc.Format);
    // 4 x 1, 2 x 1 and 1 x 1: each level halves the width while the height stays at 1.
    EXPECT_EQ(3u, texture->GetLevelCount());
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    const auto* texels = static_cast<const DWORD*>(locked.pBits);
    // X8R8G8B8 leaves the top byte undefined, so it is forced to 0xFF before comparing. Stretching
    // three texels to four can mix neighbours, so only the two ends are checked, against red and
    // blue.
    EXPECT_TRUE(SameColour(texels[0] | 0xFF000000, 0xFFFF0000, 40));
    EXPECT_TRUE(SameColour(texels[3] | 0xFF000000, 0xFF0000FF, 40));
    texture->UnlockRect(0);
    texture->Release();

    const std::string missing = (folder / "none.bmp").string();
    // The HRESULT form of the Win32 error ERROR_FILE_NOT_FOUND; the cast is there because the
    // literal is unsigned and HRESULT is signed.
    EXPECT_EQ(static_cast<HRESULT>(0x80070002u),
              D3DXCreateTextureFromFileA(device_, missing.c_str(), &texture));
    // Starts with the BMP signature but ends after 15 bytes, well short of the 54 bytes of
    // headers, so a signature check alone would let it through.
    std::ofstream(folder / "bad.bmp", std::ios::binary) << "BM not an image";
    const std::string bad = (folder / "bad.bmp").string();
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileA(device_, bad.c_str(), &texture));
    // The variable still held the address released above, so null here shows that a failed load
    // overwrites the caller's pointer.
    EXPECT_EQ(nullptr, texture);
    fs::remove_all(folder);
}

// Calls the system would take and then read or write past what they name: refused before they reach it.
TEST_F(SystemDeviceTest, CallsReachingPastTheirDataAreRefused)
{
    REQUIRE_DEVICE();
    // Two rectangles are announced but no array is given.
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->Clear(2, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->Clear(0, nullptr, 0, 0, 1.0f, 0));
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0));

    ASSERT_EQ(D3D_OK, device_->SetFVF(kRhwFvf));
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1)); // no stream
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(D3D_OK, device_->CreateVertexBuffer(3 * sizeof(RhwVertex), D3DUSAGE_WRITEONLY, kRhwFvf,
                                                  D3DPOOL_MANAGED, &buffer, nullptr));
    ASSERT_EQ(D3D_OK, device_->SetStreamSource(0, buffer, 0, sizeof(RhwVertex)));
    // The buffer holds three vertices, exactly one list triangle. Starting at vertex 1 would need
    // a fourth vertex, and so would a strip of two triangles, so both calls below are refused.
    EXPECT_EQ(D3D_OK, device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2));
    ASSERT_EQ(D3D_OK, device_->SetStreamSource(0, nullptr, 0, 0));
    buffer->Release();
    // A count whose indices overflow 32 bits would have only its wrapped remainder checked.
    const WORD indices[3] = {0, 1, 2};
    const RhwVertex vertices[3] = {};
    // 0x55555556 triangles need 0x100000002 indices, which wraps to 2 in 32 bits and would seem to
    // fit the three given.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 0x55555556u, indices, D3DFMT_INDEX16,
                                              vertices, sizeof vertices[0]));

    // Another device's objects are not this device's to draw with.
    IDirect3DDevice9* other = CreateHeadlessDevice(16, 16);
    ASSERT_NE(nullptr, other);
    IDirect3DTexture9* foreign = nullptr;
    ASSERT_EQ(D3D_OK, other->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &foreign, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->SetTexture(0, foreign));
    EXPECT_EQ(D3DERR_INVALIDCALL, CopyBackBufferToTexture(device_, foreign));
    foreign->Release();
    other->Release();
}

TEST_F(SystemDeviceTest, AppliedBlocksBindWhatGetTextureAndDrawsThenSee)
{
    REQUIRE_DEVICE();
    IDirect3DVertexBuffer9* small = nullptr;
    IDirect3DVertexBuffer9* large = nullptr;
    ASSERT_EQ(D3D_OK, device_->CreateVertexBuffer(3 * sizeof(RhwVertex), 0, kRhwFvf, D3DPOOL_MANAGED, &small,
                                                  nullptr));
    ASSERT_EQ(D3D_OK, device_->CreateVertexBuffer(30 * sizeof(RhwVertex), 0, kRhwFvf, D3DPOOL_MANAGED, &large,
                                                  nullptr));
    IDirect3DTexture9* texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFF00FF00});
    ASSERT_EQ(D3D_OK, device_->BeginStateBlock());
    device_->SetStreamSource(0, small, 0, sizeof(RhwVertex));
    device_->SetTexture(1, texture);
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(D3D_OK, device_->EndStateBlock(&block));
    // Bound after the recording, with room for ten triangles: when two triangles are refused at
    // the end, that can only come from Apply having brought the small buffer in.
    ASSERT_EQ(D3D_OK, device_->SetStreamSource(0, large, 0, sizeof(RhwVertex)));
    ASSERT_EQ(D3D_OK, device_->SetFVF(kRhwFvf));
    IDirect3DBaseTexture9* bound = nullptr;
    ASSERT_EQ(D3D_OK, device_->GetTexture(1, &bound));
    EXPECT_EQ(nullptr, bound); // recording changed nothing

    ASSERT_EQ(D3D_OK, block->Apply());
    ASSERT_EQ(D3D_OK, device_->GetTexture(1, &bound));
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(texture), bound);
    bound->Release();
    // The small buffer is the stream now: two triangles would read past it.
    EXPECT_EQ(D3D_OK, device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1));
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2));

    device_->SetTexture(1, nullptr);
    device_->SetStreamSource(0, nullptr, 0, 0);
    block->Release();
    texture->Release();
    large->Release();
    small->Release();
}

TEST_F(SystemDeviceTest, PresentCountsOnlyFramesShown)
{
    REQUIRE_DEVICE();
    // Present belongs outside a scene, so the open scene is ended first, and BeginScene at the end
    // leaves the device as the test found it.
    ASSERT_EQ(D3D_OK, device_->EndScene());
    const unsigned long long before = PresentedFrameCount();
    ASSERT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(before + 1, PresentedFrameCount());
    const RECT part{0, 0, 8, 8};
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->Present(&part, nullptr, nullptr, nullptr));
    ASSERT_EQ(D3D_OK, ForceDeviceLoss(device_));
    EXPECT_EQ(D3DERR_DEVICELOST, device_->Present(nullptr, nullptr, nullptr, nullptr));
    // Still one more than before: neither the refused rectangle nor the lost device may count as a
    // frame.
    EXPECT_EQ(before + 1, PresentedFrameCount());
    ASSERT_EQ(D3D_OK, device_->BeginScene());
}

} // namespace
