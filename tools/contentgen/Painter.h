// Painter: the figures the scene layers are painted from — open water with light shafts, distant ridges,
// the sea floor, sand banks, rocks and boulders (also brain corals), branching corals, sea fans, tube
// sponges, blades of sea grass and eel grass, kelp and stem plants. Every figure is described in
// layer-space units and painted anti-aliased on any Canvas; `Look` gives the depth haze of its layer.
#pragma once

#include <cstdint>
#include <vector>

#include "Canvas.h"

// The haze of a layer: colours fade towards the water's colour the farther away their layer lies.
struct Look {
    Color haze;
    float hazeAmount = 0.0f;
    float brightness = 1.0f;
    Color Apply(const Color& c) const;
};

struct WaterStyle {
    Color top;          // just below the surface
    Color middle;       // half way down
    Color deep;         // at the bottom of the picture
    Color glow;         // the light of the surface
    float alpha = 1.0f; // the back layer is see-through where distant fish swim
    int shafts = 7;
    float shaftStrength = 0.16f;
    std::uint32_t seed = 1;
};
void PaintWater(Canvas& canvas, const WaterStyle& style);

// A hazy distant silhouette of reef or rocks standing on the floor.
struct Ridge {
    float baseY = -60.0f;
    float amplitude = 40.0f;
    float wavelength = 260.0f;
    Color colour;
    float hazeAmount = 0.7f;
    std::uint32_t seed = 1;
};
void PaintRidge(Canvas& canvas, const Ridge& ridge, const Color& haze);

struct FloorStyle {
    float horizonY = -90.0f;
    Color nearColour;
    Color farColour;
    Color haze;
    float ripples = 1.0f; // 0: gravel, 1: rippled sand
    std::uint32_t seed = 1;
};
void PaintFloor(Canvas& canvas, const FloorStyle& style);

// A bank of sand or gravel along the bottom of a layer, its top edge at TopAt(x).
struct Bank {
    float topY = -220.0f;
    float amplitude = 18.0f;
    float wavelength = 300.0f;
    Color colour;
    Color shadow;
    float gravel = 0.0f;
    std::uint32_t seed = 1;
    float TopAt(float x) const;
    // The lowest point of the top edge between left and right.
    float LowestTop(float left, float right) const;
};
void PaintBank(Canvas& canvas, const Bank& bank, const Look& look);

enum class RockPattern { Plain, Brain, Porous };
struct Rock {
    Vec2 centre;
    Vec2 radius;
    float flatBottom = 0.7f; // cut below centre.y - flatBottom * radius.y
    Color base;
    Color mottle;
    Color encrust;
    float encrustAmount = 0.0f;
    RockPattern pattern = RockPattern::Plain;
    std::uint32_t seed = 1;
    // A box that lies wholly inside the rock's painted outline.
    Rect InnerBox() const;
};
void PaintRock(Canvas& canvas, const Rock& rock, const Look& look);
// A soft contact shadow on what lies below.
void PaintShadow(Canvas& canvas, Vec2 centre, Vec2 radius, float strength);

struct BranchCoral {
    Vec2 base;
    float height = 120.0f;
    float thickness = 9.0f;
    float spread = 0.5f; // radians between sister branches
    int depth = 5;
    Color root;
    Color tip;
    std::uint32_t seed = 1;
};
void PaintBranchCoral(Canvas& canvas, const BranchCoral& coral, const Look& look);

struct SeaFan {
    Vec2 base;
    float height = 150.0f;
    float width = 160.0f;
    Color colour;
    std::uint32_t seed = 1;
};
void PaintSeaFan(Canvas& canvas, const SeaFan& fan, const Look& look);

struct TubeSponges {
    Vec2 base;
    float height = 80.0f;
    float radius = 10.0f;
    int count = 4;
    Color colour;
    std::uint32_t seed = 1;
};
void PaintTubeSponges(Canvas& canvas, const TubeSponges& sponges, const Look& look);

struct Blade {
    Vec2 base;
    float length = 120.0f;
    float width = 8.0f;
    float lean = 0.0f; // radians from upright, positive to the left
    float bend = 0.2f; // sideways curl of the tip, as a share of the length
    Color root;
    Color tip;
    float alpha = 0.95f;
    std::uint32_t seed = 1;
};
void PaintBlade(Canvas& canvas, const Blade& blade, const Look& look);

struct Kelp {
    Vec2 base;
    float height = 560.0f;
    Color stipe;
    Color blade;
    float bladeSize = 1.0f;
    std::uint32_t seed = 1;
};
void PaintKelp(Canvas& canvas, const Kelp& kelp, const Look& look);

struct StemPlant {
    Vec2 base;
    float height = 200.0f;
    float leafLength = 18.0f;
    float lean = 0.0f;
    Color stem;
    Color leaf;
    Color tipLeaf;
    std::uint32_t seed = 1;
};
void PaintStemPlant(Canvas& canvas, const StemPlant& plant, const Look& look);
