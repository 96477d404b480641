// Helpers of the graphics tests.
#include "GfxTestSupport.h"

#include <cstdlib>
#include <cstring>

// Compares the four bytes separately, alpha included, and stops at the first one out of range.
// With a tolerance of 2, 0xFF102030 matches 0xFF112232 (differences 0, 1, 2, 2) but not
// 0xFF102033, whose last byte is 3 away.
bool SameColour(DWORD a, DWORD b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        // Signed values, because an unsigned difference would wrap round when y is the larger.
        const int x = static_cast<int>((a >> shift) & 0xFF);
        const int y = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(x - y) > tolerance) {
            return false;
        }
    }
    return true;
}

void GfxTest::SetUp()
{
    // A null device is not a failure here: SetUp passes, and REQUIRE_DEVICE in the test body does
    // the skipping.
    device_ = CreateHeadlessDevice(kSize, kSize);
    if (device_ != nullptr) {
        ASSERT_EQ(D3D_OK,
                  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0));
        // The scene stays open, so a test can draw at once without its own BeginScene.
        ASSERT_EQ(D3D_OK, device_->BeginScene());
    }
}

void GfxTest::TearDown()
{
    if (device_ != nullptr) {
        device_->Release();
    }
}

// The caller owns the returned texture and must release it. texels must hold at least width *
// height values.
IDirect3DTexture9* GfxTest::MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                        const std::vector<DWORD>& texels, D3DPOOL pool)
{
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(D3D_OK, device_->CreateTexture(width, height, 1, 0, format, pool, &texture, nullptr));
    if (texture == nullptr) {
        return nullptr;
    }
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD));
    // Two formats are written as four bytes a texel and any other as two, so a new format of
    // another size needs its own case here.
    const bool wide = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
    for (UINT y = 0; y < height; ++y) {
        // Rows are found by the pitch, which may be larger than the width in bytes.
        auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
        for (UINT x = 0; x < width; ++x) {
            const DWORD t = texels[y * width + x];
            if (wide) {
                std::memcpy(row + 4 * x, &t, 4);
            } else {
                // Keeps the low 16 bits without converting the colour: 0xFFFF1234 is stored as
                // 0x1234. The caller packs the texel for the format beforehand.
                const auto w = static_cast<WORD>(t);
                std::memcpy(row + 2 * x, &w, 2);
            }
        }
    }
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    return texture;
}

void GfxTest::DrawRhwQuad(float x0, float y0, float x1, float y1, DWORD colour, float z)
{
    // Direct3D 9 has its pixel centres on whole coordinates, so the edges move back by half a
    // pixel. A quad from 10 to 20 spans 9.5 to 19.5 and fills pixels 10 to 19.
    const RhwVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1.0f, colour, 0.0f, 0.0f},
                            {x1 - 0.5f, y0 - 0.5f, z, 1.0f, colour, 1.0f, 0.0f},
                            {x1 - 0.5f, y1 - 0.5f, z, 1.0f, colour, 1.0f, 1.0f},
                            {x0 - 0.5f, y1 - 0.5f, z, 1.0f, colour, 0.0f, 1.0f}};
    ASSERT_EQ(D3D_OK, device_->SetFVF(kRhwFvf));
    ASSERT_EQ(D3D_OK, device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices,
                                                      D3DFMT_INDEX16, v, sizeof v[0]));
}

void GfxTest::DrawPlaneQuad(float x0, float y0, float x1, float y1, float depth, DWORD colour)
{
    // Corners clockwise on the screen: Direct3D's front face.
    const PlaneVertex v[4] = {{x0, y1, depth, colour, 0, 0, 0, 0},
                              {x1, y1, depth, colour, 1, 0, 1, 0},
                              {x1, y0, depth, colour, 1, 1, 1, 1},
                              {x0, y0, depth, colour, 0, 1, 0, 1}};
    // These vertices go through the current transforms, so the caller sets the matrices first.
    // World y points up, which is why y1 carries v = 0. Both texture coordinate sets hold the same
    // values.
    ASSERT_EQ(D3D_OK, device_->SetFVF(kPlaneFvf));
    ASSERT_EQ(D3D_OK, device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices,
                                                      D3DFMT_INDEX16, v, sizeof v[0]));
}

void GfxTest::DrawTexQuad(float x0, float y0, float x1, float y1, float depth)
{
    // Same corner order as DrawPlaneQuad, so the quad faces the same way, but without a vertex
    // colour and with one coordinate set.
    const TexVertex v[4] = {
        {x0, y1, depth, 0, 0}, {x1, y1, depth, 1, 0}, {x1, y0, depth, 1, 1}, {x0, y0, depth, 0, 1}};
    ASSERT_EQ(D3D_OK, device_->SetFVF(kTexFvf));
    ASSERT_EQ(D3D_OK, device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kQuadIndices,
                                                      D3DFMT_INDEX16, v, sizeof v[0]));
}

void GfxTest::SetOrtho(float width, float height)
{
    D3DXMATRIX projection;
    // The volume is centred on the view axis: a width of 64 spans -32 to 32, one unit per pixel of
    // the test frame. Geometry must lie between 0.1 and 100 in view depth or it is clipped.
    D3DXMatrixOrthoLH(&projection, width, height, 0.1f, 100.0f);
    ASSERT_EQ(D3D_OK, device_->SetTransform(D3DTS_PROJECTION, &projection));
}

std::vector<DWORD> GfxTest::Pixels()
{
    std::vector<DWORD> pixels;
    UINT w = 0;
    UINT h = 0;
    EXPECT_EQ(D3D_OK, ReadBackBuffer(device_, pixels, &w, &h));
    EXPECT_EQ(kSize, w);
    EXPECT_EQ(kSize, h);
    return pixels;
}

DWORD GfxTest::Pixel(UINT x, UINT y)
{
    // Reads back the whole frame for one pixel. A test that looks at many pixels does better to
    // call Pixels once.
    return Pixels()[y * kSize + x];
}

int GfxTest::CountNot(DWORD background)
{
    int count = 0;
    for (DWORD p : Pixels()) {
        // Uses the default tolerance, so a pixel within 2 of the background in all its channels is
        // not counted.
        count += SameColour(p, background) ? 0 : 1;
    }
    return count;
}
