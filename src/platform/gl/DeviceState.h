// The complete state of a device (render, stage and sampler states, textures, transforms, material, lights,
// viewport, vertex format, stream source), and the mask a state block uses to say which parts it holds.
#pragma once

#include "platform/D3D9.h"

#include <array>
#include <bitset>

class GlTexture;
class GlVertexBuffer;

// Transform slots: world, view, projection, then the eight texture matrices.
inline constexpr int kTransformSlots = 11;
inline constexpr int kWorldSlot = 0;
inline constexpr int kViewSlot = 1;
inline constexpr int kProjectionSlot = 2;
inline constexpr int kTextureMatrixSlot = 3;

// The slot of a transform type, or -1 for one this device does not keep.
int TransformSlot(D3DTRANSFORMSTATETYPE type);

struct DeviceState {
    std::array<DWORD, D3DRS_COUNT> renderStates{};
    std::array<std::array<DWORD, D3DTSS_COUNT>, D3DMAX_TEXTURE_STAGES> stageStates{};
    std::array<std::array<DWORD, D3DSAMP_COUNT>, D3DMAX_TEXTURE_STAGES> samplerStates{};
    // Whoever holds a DeviceState holds one reference to each texture and to the stream buffer.
    std::array<GlTexture*, D3DMAX_TEXTURE_STAGES> textures{};
    std::array<D3DMATRIX, kTransformSlots> transforms{};
    D3DMATERIAL9 material{};
    std::array<D3DLIGHT9, 8> lights{};
    std::array<bool, 8> lightEnabled{};
    D3DVIEWPORT9 viewport{};
    DWORD fvf = 0;
    GlVertexBuffer* stream = nullptr;
    UINT streamOffset = 0;
    UINT streamStride = 0;
};

struct StateMask {
    std::bitset<D3DRS_COUNT> renderStates;
    std::array<std::bitset<D3DTSS_COUNT>, D3DMAX_TEXTURE_STAGES> stageStates;
    std::array<std::bitset<D3DSAMP_COUNT>, D3DMAX_TEXTURE_STAGES> samplerStates;
    std::bitset<D3DMAX_TEXTURE_STAGES> textures;
    std::bitset<kTransformSlots> transforms;
    bool material = false;
    std::bitset<8> lights;
    std::bitset<8> lightEnabled;
    bool viewport = false;
    bool fvf = false;
    bool stream = false;

    // The parts D3DSBT_ALL, D3DSBT_PIXELSTATE or D3DSBT_VERTEXSTATE captures.
    static StateMask ForType(D3DSTATEBLOCKTYPE type);
};

// Direct3D 9's documented defaults. hasDepth decides D3DRS_ZENABLE; width and height size the viewport.
void SetDefaultState(DeviceState& state, bool hasDepth, UINT width, UINT height);

// Identity matrix.
D3DMATRIX IdentityMatrix();

// A float state's bits.
DWORD FloatBits(float value);
float BitsFloat(DWORD bits);
