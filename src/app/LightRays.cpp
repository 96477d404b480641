/*
 * Animates and draws the light rays as textured quads. BuildLightRayShapes makes tilted unit
 * strips for the caller to pass back in; AdvanceLightRays moves the ray state in g_globals on and
 * scales and shifts one strip per ray into a quad. DrawLightRays sets the device state, then calls
 * AdvanceLightRays itself, so each draw call also moves the animation on by its dt. The device
 * states it sets stay in force after it returns.
 */
#include "app/LightRays.h"

#include <cmath>
#include <cstdint>

#include "app/ColourCycle.h"
#include "common/Random.h"
#include "platform/D3D9.h"
#include "scene/TextureSet.h"

namespace {

constexpr float kDegrees = 0.017453292519943295f;

// Gives a length of 0 to 95 in steps of 5 and an x of 10 to 310 in steps of 10. The phase is left
// to the caller, which treats it differently at the start and at a restart.
void PlaceRay(LightRay& ray)
{
    ray.length = static_cast<float>(Rand() % 20 * 5);
    ray.x = static_cast<float>((Rand() % 31 + 1) * 10);
}

} // namespace

LightRayShapes BuildLightRayShapes()
{
    constexpr LightRayShape kBase{{{-0.2f, -1.0f}, {0.2f, -1.0f}, {0.2f, 0.0f}, {-0.2f, 0.0f}}};
    constexpr std::array<float, 6> kTilts{-10.0f, 10.0f, -20.0f, 20.0f, -25.0f, 25.0f};
    LightRayShapes shapes{};
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const float a = kTilts[s] * kDegrees;
        const float c = std::cos(a);
        const float n = std::sin(a);
        for (std::size_t j = 0; j < 4; ++j) {
            const float x = kBase[j][0];
            const float y = kBase[j][1];
            // Turns the corner about the origin, where the strip's upper edge is centred, so only
            // the foot swings: at +10 degrees its centre (0, -1) goes to about (0.17, -0.98), to
            // the right.
            shapes[s][j] = {x * c - y * n, y * c + x * n};
        }
    }
    return shapes;
}

std::array<OverlayQuad, Globals::kLightRays> AdvanceLightRays(float dt, const LightRayShapes& shapes)
{
    if (!g_globals.lightRaysReady) {
        g_globals.lightRaysReady = true;
        for (LightRay& ray : g_globals.lightRays) {
            PlaceRay(ray);
            // Phases from 0 to 1.98 spread the rays over the cycle, so they do not all swell
            // together.
            ray.phase = static_cast<float>(Rand() % 100) * 0.02f;
        }
    }
    constexpr std::array<std::array<float, 2>, 4> kUv{
        {{0.0f, 0.95f}, {1.0f, 0.95f}, {1.0f, 0.0f}, {0.0f, 0.0f}}};
    std::array<OverlayQuad, Globals::kLightRays> quads{};
    for (std::size_t r = 0; r < quads.size(); ++r) {
        LightRay& ray = g_globals.lightRays[r];
        ray.phase += dt;
        // A NaN would fail the test against 2 below and stay in the process-wide state for good,
        // and fmod of an infinity gives NaN.
        if (!std::isfinite(ray.phase)) {
            ray.phase = 0.0f;
        }
        if (ray.phase >= 2.0f) {
            PlaceRay(ray);
            // The remainder of the repeated subtraction of 2, without looping over a very long frame.
            ray.phase = std::fmod(ray.phase, 2.0f);
        }
        // Phase 0 to 2 becomes an angle of 0 to 3.14, so s rises from 0 to 0.9 at phase 1 and
        // falls back to about 0.
        const float s = std::sin(ray.phase * 0.5f * 3.14f) * 0.9f;
        // With x from 10 to 310 this gives 0 up to 130, 1 up to 260 and 2 beyond, which keeps the
        // shape index below within 0 to 5.
        const int q = static_cast<int>(ray.x / 134.0f);
        const bool even = r % 2 == 0;
        const float x = even ? ray.x : -ray.x;
        // Even rays stand right of the centre and lean right, odd ones mirror them: x = 200 gives
        // q = 1, so shape 3 (+20 degrees) or, at -200, shape 2 (-20).
        const LightRayShape& shape = shapes[static_cast<std::size_t>(even ? 2 * q + 1 : 2 * q)];
        const float top = 300.0f - (1.0f - ray.length * 0.01f) * 50.0f;
        // At length 95 the scale runs from 38 to 380 units; at length 0 the quad shrinks to a
        // point.
        const float scale = (s * 100.0f + 10.0f) * ray.length * 0.04f;
        for (std::size_t j = 0; j < 4; ++j) {
            quads[r][j] = {scale * shape[j][0] + x, scale * shape[j][1] + top, 10.0f, kUv[j][0], kUv[j][1]};
        }
    }
    return quads;
}

void DrawLightRays(IDirect3DDevice9* device, int textureId, const LightColour& light, float dt,
                   const LightRayShapes& shapes, bool oneDraw)
{
    const auto half = [](float c) { return ColourByte(0.5f * c); };
    device->SetRenderState(D3DRS_TEXTUREFACTOR,
                           D3DCOLOR_ARGB(half(light.a), half(light.r), half(light.g), half(light.b)));
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    if (g_globals.textureSet != nullptr) {
        g_globals.textureSet->Bind(0, textureId);
    }
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
    static constexpr std::array<std::uint16_t, 6> kIndices{0, 1, 2, 2, 3, 0};
    const std::array<OverlayQuad, Globals::kLightRays> quads = AdvanceLightRays(dt, shapes);
    if (!oneDraw) {
        for (const OverlayQuad& quad : quads) {
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, kIndices.data(), D3DFMT_INDEX16,
                                           quad.data(), sizeof(OverlayVertex));
        }
        return;
    }
    // The quads' vertices side by side: the draw blends its triangles in their order, as the draws one by
    // one do.
    constexpr std::size_t kRays = Globals::kLightRays;
    // Each ray's indices are shifted by its four vertices: ray 1 uses 4, 5, 6, 6, 7, 4.
    static constexpr auto kAllIndices = [] {
        std::array<std::uint16_t, 6 * kRays> all{};
        for (std::size_t r = 0; r < kRays; ++r) {
            for (std::size_t i = 0; i < 6; ++i) {
                all[6 * r + i] = static_cast<std::uint16_t>(4 * r + kIndices[i]);
            }
        }
        return all;
    }();
    static_assert(sizeof(quads) == sizeof(OverlayVertex) * 4 * kRays);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4 * kRays, 2 * kRays, kAllIndices.data(),
                                   D3DFMT_INDEX16, quads.data(), sizeof(OverlayVertex));
}
