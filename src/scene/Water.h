// The water surface: a grid of vertices whose heights ripple over time, drawn additively with the current
// caustic frame as its texture and fading out with the horizontal distance from the viewer. Also the index
// of the caustic frame shown at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class IDirect3DDevice9;

// Position, diffuse colour and one texture pair: 24 bytes.
struct WaterVertex {
    float x, y, z;
    DWORD colour;
    float u, v;
};
static_assert(sizeof(WaterVertex) == 24);

class WaterSurface {
public:
    // The grid must be reachable with 16-bit indices.
    static constexpr int kMaxVertices = 65536;

    // Builds the grid: columns vertices across width, as many rows as depth holds cells (plus one). A grid
    // that would need more than kMaxVertices vertices keeps only the nearest rows that fit; a non-positive
    // or non-numeric size gives an empty grid.
    void Create(int columns, float width, float depth, float heightNear, float heightFar, float fadeDistance,
                float uvScale);
    // Advances the ripple by dt seconds.
    void Update(float dt);
    // Draws the grid additively (the caller has bound the caustic frame on stage 0) and writes the trace
    // line of every water draw. With dropClear only the triangles of shownIndices.
    void Draw(IDirect3DDevice9* device);

    float waveNumber = 0.314f;
    float amplitude = 0.4f;
    int columns = 100;
    int rows = 0;
    float time = 0.0f;
    float baseHeight = 0.0f;
    float rowSlope = 0.0f;
    std::vector<WaterVertex> vertices; // row i, column j at i x columns + j
    std::vector<std::uint16_t> indices;
    // The triangles of indices with a corner of alpha above 0. The others add nothing to the picture, and
    // the fade leaves more than half of the grid so; their only trace is the depth they write, which hides
    // a bubble that rises behind them.
    std::vector<std::uint16_t> shownIndices;
    bool dropClear = true;

    int VertexCount() const { return static_cast<int>(vertices.size()); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// The caustic frame shown after causticClock seconds: truncate(causticClock x 20) mod 32.
int CausticFrameIndex(float causticClock);
// The caustic clock `dt` seconds after `causticClock`. The frames repeat every 1.6 s, and the clock is kept
// within that cycle: a running total in a float stops growing by a frame time after some days (from 2^18 s,
// about three days, a 1/100 s step no longer changes it), and the caustics would stand still.
float AdvanceCausticClock(float causticClock, float dt);

// The 32 caustic images in id order: data/ss/caust00.tga .. data/ss/caust31.tga.
std::string CausticFramePath(int index);
