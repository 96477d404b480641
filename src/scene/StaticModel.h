// A modelled object loaded from its object file (.o3o) and, when animated, the companion animation file
// (.o3a): every part becomes a welded vertex/index list in the vertex layout of its material, with a bounding
// box and, for animated files, per-frame positions and normals of the welded vertices.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/Material.h"

struct Vec3f {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Rotation as (w, x, y, z).
struct Quaternion {
    float w = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;
};

// The rotation of an axis-angle value (a, x, y, z): w = cos a, (x, y, z) = sin a / |axis| x axis; a zero axis
// stands for (0, -1, 0) with angle 0.
Quaternion QuaternionFromAxisAngle(const std::array<float, 4>& value);

struct StaticModelPart {
    const Material* material = nullptr; // owned by the material library
    int vertexCount = 0;                // welded vertices
    int stride = 0;
    DWORD vertexFormat = 0;
    int texturePairs = 0;               // pairs the layout declares
    std::vector<std::uint8_t> vertices; // vertexCount x stride: position, normal, pairs (u, 1 - v)
    int triangleCount = 0;
    std::vector<std::uint16_t> indices; // 3 per triangle
    int morphCount = 0;                 // frames x vertexCount (animated models only)
    std::vector<Vec3f> morphPositions;  // frame f, vertex j at f x vertexCount + j
    std::vector<Vec3f> morphNormals;
    bool sortedFaces = false;

    // Position and first texture pair of welded vertex i (the pair is (0, 0) when the layout has none).
    Vec3f PositionOf(int i) const;
    std::array<float, 2> FirstPairOf(int i) const;
};

// One key of the animation file; only read and kept.
struct AnimationKey {
    float time = 0.0f;
    int frame = 0;
    std::array<float, 12> values{};
};

class StaticModel {
public:
    // A part may weld at most this many vertices (its indices are 16-bit); triangles that would need more
    // are dropped.
    static constexpr int kMaxWeldedVertices = 65536;

    // Loads "<folder>\<base>.o3o", where base is name without its folder and extension (a name without a
    // dot is used whole). 0 on success; -1 when the file cannot be read (no message, no parts).
    int Load(const std::string& name, const std::optional<std::string>& folder);

    // The file path Load reads for name and folder.
    static std::string ObjectFilePath(const std::string& name, const std::optional<std::string>& folder);

    std::array<float, 3> boundsMin{10000.0f, 10000.0f, 10000.0f};
    std::array<float, 3> boundsMax{-10000.0f, -10000.0f, -10000.0f};
    std::uint8_t fileFlag = 0;
    std::vector<StaticModelPart> parts;
    bool animated = false;
    Vec3f position;
    Quaternion rotation;
    bool hasSortedParts = false;
    // The animation file's contents, kept for completeness.
    float frameTime = 0.0f;
    std::vector<AnimationKey> keys;
    int version = 0;
};
