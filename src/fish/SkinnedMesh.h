// The skinned mesh of a fish (a .om3 file, versions 1.0 and 2.0): elements of one material each, with
// interleaved bind-pose vertices in the material's layout, bone influences per vertex, a 16-bit triangle list
// and a vertex-collapse table for lower detail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class Material;

struct CInfluence {
    static constexpr int kMaxBone = 120; // bone numbers outside 0 .. 120 are read as 0

    std::vector<std::int32_t> bones;
    std::vector<float> weights; // as many as bones; expected to sum to 1, not normalised
    int Count() const { return static_cast<int>(bones.size()); }
};

struct CCollapse {
    std::int32_t target = 0;  // only the low 16 bits count, as a signed number
    std::int32_t removed = 0; // triangles removed with the vertex
    int Target() const { return static_cast<std::int16_t>(target & 0xFFFF); }
};

struct CMeshElement {
    const Material* material = nullptr; // owned by the material library
    DWORD vertexFormat = 0;
    int stride = 0; // floats per vertex: 6 + 2 per texture pair
    int vertexCount = 0;
    std::vector<float> vertices; // vertexCount x stride: position, normal, texture pairs
    int triangleCount = 0;
    std::vector<std::int16_t> indices;  // 3 x triangleCount, each below vertexCount
    int collapsibleCount = 0;           // 0 .. vertexCount; 0 without a collapse table
    std::vector<CCollapse> collapse;    // vertexCount entries, or none
    std::vector<CInfluence> influences; // vertexCount entries
};

class CSkinnedMesh {
public:
    // Reads the file; each element's material must already be in the process-wide material library. Always
    // 0. A missing file, a wrong magic ("oM3_") and a version other than "Vesion_1.0" / "Vesion_2.0" are
    // reported as loader messages ("Cant find file.", "Invalide file format.", "Invalide version.");
    // without an accepted version nothing more is read. What the file holds is checked as it is read:
    // - the vertex count is cut to what the vertex arrays (and a version 1.0 element's texture sets) hold,
    //   the triangle count to what the index list holds; influence lists are made as long as the rule of
    //   the version says (missing bone numbers read 0, missing weights 0);
    // - an element without a known material, a version 1.0 element with fewer texture sets than its
    //   material uses (or a material of more than 5), and an element whose index list names a vertex
    //   outside it keep no vertices or no triangles and draw nothing;
    // - a collapse table shorter than the vertices is left out (nothing collapses);
    // - a file that ends inside an element ends the elements there.
    int Load(const std::string& path);

    float version = 0.0f; // 1.0 or 2.0
    std::vector<CMeshElement> elements;
};
