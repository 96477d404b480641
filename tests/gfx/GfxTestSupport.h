// Shared helpers of the graphics tests: a headless device per test, quads and points in the vertex layouts
// the system draws with, textures filled with given texels, and pixel read-back with a tolerance.
#pragma once

#include "platform/D3DX.h"
#include "platform/HeadlessDevice.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

struct RhwVertex { // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};

struct PlaneVertex { // D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2
    float x, y, z;
    DWORD colour;
    float u0, v0, u1, v1;
};

struct TexVertex { // D3DFVF_XYZ | D3DFVF_TEX1
    float x, y, z;
    float u, v;
};

inline constexpr DWORD kRhwFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
inline constexpr DWORD kPlaneFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
inline constexpr DWORD kTexFvf = D3DFVF_XYZ | D3DFVF_TEX1;
inline constexpr WORD kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

// A float state's bits.
inline DWORD FloatBitsForTest(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// True when every channel of a and b differs by at most tolerance.
bool SameColour(DWORD a, DWORD b, int tolerance = 2);

class GfxTest : public ::testing::Test {
protected:
    static constexpr UINT kSize = 64;

    void SetUp() override;
    void TearDown() override;

    // A texture of the given format whose level 0 holds texels (row by row, 32-bit values written as 32 or
    // 16 bits by the format).
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, D3DFORMAT format,
                                   const std::vector<DWORD>& texels, D3DPOOL pool = D3DPOOL_MANAGED);
    // A screen-space quad from (x0, y0) to (x1, y1) with the pixel-centre offset the texture font uses.
    void DrawRhwQuad(float x0, float y0, float x1, float y1, DWORD colour, float z = 0.5f);
    // A quad in the z = depth plane covering x0..x1, y0..y1 in world units, drawn with the current FVF kind.
    void DrawPlaneQuad(float x0, float y0, float x1, float y1, float depth, DWORD colour);
    void DrawTexQuad(float x0, float y0, float x1, float y1, float depth);
    void SetOrtho(float width, float height);

    std::vector<DWORD> Pixels();
    DWORD Pixel(UINT x, UINT y);
    // Pixels in the frame that differ from background.
    int CountNot(DWORD background);

    IDirect3DDevice9* device_ = nullptr;
};

// Skips the test on a machine without EGL + GL 3.3.
#define REQUIRE_DEVICE()                                                                                     \
    do {                                                                                                     \
        if (device_ == nullptr) {                                                                            \
            AQ_SKIP_WITHOUT("no EGL GL 3.3 device here");                                                    \
        }                                                                                                    \
    } while (false)
