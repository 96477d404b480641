// Bubbles: streams of small textured squares rising from emitters in one of three layouts (scattered
// streams, a wide curtain, one column), tinted with the light colour of the moment they appear and drawn
// additively.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/WinTypes.h"

class IDirect3DDevice9;

struct BubbleEmitter {
    float x = 0.0f;
    float startHeight = 0.0f;
    float z = 0.0f;
    float drift = 0.0f; // sideways displacement reached at the top
    float riseSpeed = 0.0f;
    float topHeight = 0.0f;
    float timer = 0.0f;
    float interval = 0.0f;
    float size = 0.0f; // half the side of the square
};

struct Bubble {
    float age = 0.0f;
    int mode = 0;    // the emitter set the bubble came from
    int emitter = 0; // its index in that set
    float x = 0.0f;
};

// Position, diffuse colour and one texture pair: 24 bytes.
struct BubbleVertex {
    float x, y, z;
    DWORD colour;
    float u, v;
};
static_assert(sizeof(BubbleVertex) == 24);

class BubbleSystem {
public:
    static constexpr int kModes = 3;
    // Quads reachable with 16-bit indices; the arrays never hold more.
    static constexpr int kMaxQuads = 16384;

    // Creates the emitter set of the current mode from n (mode 0: n emitters at random depths, mode 1: 3 n
    // in a curtain at bubbleDepth, mode 2: n in a column) and sets capacity = 80 n. The first call sizes
    // the bubble, vertex and index arrays for capacity quads (at most kMaxQuads); later calls keep them.
    // Emitters draw their random numbers from the process-wide Rand() in a fixed order; their start heights
    // are the bubble source heights of the current scene (the defaults -10, -13, -5 without one).
    void Create(int n);
    // Switches the mode; a mode used for the first time gets an emitter set made from the previous mode's
    // emitter count. Values outside 0 .. 2 are ignored.
    void SetMode(int m);
    // Moves the mode 2 emitters to the column 10 x value.
    void ShiftColumn(float value);
    // Ages, moves and removes bubbles, then lets the current mode's emitters release new ones.
    void Update(float dt);
    // Draws the live bubbles (the caller has bound the bubble image on stage 0).
    void Draw(IDirect3DDevice9* device);

    int mode = 0;
    int capacity = 0;
    std::array<std::vector<BubbleEmitter>, kModes> emitterSets;
    float columnOffset = 0.0f;
    float bubbleDepth = 20.0f;
    int liveCount = 0;
    std::vector<Bubble> bubbles;
    std::vector<BubbleVertex> vertices;
    std::vector<std::uint16_t> indices;

    int VertexCount() const { return 4 * liveCount; }
    int TriangleCount() const { return 2 * liveCount; }

private:
    // False when the system is full.
    bool Spawn(int emitterIndex);
    void Remove(int k);
    bool arraysSized_ = false;
};
