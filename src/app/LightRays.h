// The fan of soft light rays falling from the water surface over the scene: 25 rays on both sides of the
// centre, each growing and fading within 2 seconds and then moving to a new random place and length. Drawn
// additively in overlay space with the light-ray image tinted by half the frame's light colour.
#pragma once

#include <array>

#include "common/Globals.h"

class IDirect3DDevice9;

// Position and one texture pair: the overlay's vertex layout (XYZ | TEX1, 20 bytes).
struct OverlayVertex {
    float x, y, z;
    float u, v;
};
static_assert(sizeof(OverlayVertex) == 20);

using OverlayQuad = std::array<OverlayVertex, 4>;

// A thin strip hanging down from the origin, tilted by -10, +10, -20, +20, -25 and +25 degrees: x, y of
// its four corners.
using LightRayShape = std::array<std::array<float, 2>, 4>;
using LightRayShapes = std::array<LightRayShape, 6>;
LightRayShapes BuildLightRayShapes();

// Advances the process-wide rays by dt seconds (placing them with three Rand() draws each on the first
// call of the process) and returns their quads in overlay space, ray 0 first.
std::array<OverlayQuad, Globals::kLightRays> AdvanceLightRays(float dt, const LightRayShapes& shapes);

// Draws the rays on the device: the light-ray image (texture id of the current texture set) modulated by
// the texture factor, half the light colour; leaves the blend factors at source colour, one. oneDraw
// draws all the rays in one call, otherwise one call each; the picture is the same.
void DrawLightRays(IDirect3DDevice9* device, int textureId, const LightColour& light, float dt,
                   const LightRayShapes& shapes, bool oneDraw = true);
