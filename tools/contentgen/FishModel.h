// FishModel: a fish kind built from its design: the skeleton in its rest pose, the skinned body and fins
// with their texture coordinates in the kind's skin atlas, the swimming and the two turning animations, and
// the vertex-collapse order for lower detail.
//
// Skin atlas: the upper half holds the body (u along the length, v from the back line round to the belly
// line, the same for both flanks), the lower half one cell per fin design.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "FishDesign.h"
#include "FishMath.h"

struct FishBone {
    std::string name;
    Vec3 position; // in model space, rest pose (every rest rotation is the identity)
    int parent = -1;
};

struct FishVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
    int boneCount = 0;
    std::array<int, 4> bones{};
    std::array<float, 4> weights{};
    // For the painter: which fin (index into the design's fins, -1 for the body) and where on it.
    int fin = -1;
    float along = 0.0f;
    float out = 0.0f;
    Vec2 plane;
};

// One mesh element, its vertices already in collapse order: the last `collapsible` vertices may be collapsed,
// vertex i (for i at or above the kept count) onto collapse[i].first, removing collapse[i].second triangles
// from the end of the index list.
struct FishPart {
    std::vector<FishVertex> vertices;
    std::vector<std::array<int, 3>> triangles;
    int collapsible = 0;
    std::vector<std::pair<int, int>> collapse;
};

struct FishKey {
    float time = 0.0f;
    Vec3 position;
    Quat rotation;
};
struct FishTrack {
    int bone = 0;
    std::vector<FishKey> keys;
};
struct FishAnimation {
    float duration = 0.0f;
    std::vector<FishTrack> tracks;
};

struct FishModel {
    std::vector<FishBone> bones;
    FishPart body;
    FishPart fins;
    FishAnimation swim;
    FishAnimation left;  // played while the heading decreases: the nose turns toward model -x
    FishAnimation right; // while it increases: toward +x
    // Atlas cells of the fins, as (u0, v0, u1, v1), in the order of the design's fins.
    std::vector<std::array<float, 4>> finCells;
    std::array<float, 4> bodyCell{};
};

// Model units per second of swimming at speed 1: 0.5 scene units at the draw scale of 0.06.
constexpr float kFishSwimSpeed = 0.5f / 0.06f;

FishModel BuildFishModel(const FishDesign& design);

// The body outline of a design at s (interpolated between its stations, rounded at the nose and at the end).
BodyStation BodyAt(const FishDesign& design, float s);
