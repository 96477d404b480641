// CSkinnedMesh: the .om3 reader for both element layouts, with every count checked against its arrays.
#include "fish/SkinnedMesh.h"

#include <algorithm>

#include "fish/FishFileReader.h"
#include "scene/LoaderMessages.h"
#include "scene/Material.h"
#include "scene/MaterialLibrary.h"

namespace {

// Reads each element record into a RawElement first and then turns it into a CMeshElement, so both
// file versions share most of their checks. Load picks ReadVersion1 or ReadVersion2 by the version
// string, finds the material by name and hands both to Build. Build settles the vertex count
// before anything else, because the influences, the collapse table and the index check all depend
// on it.
constexpr int kMaxTextureSets = 5;

// What one element record held, before it is checked.
struct RawElement {
    std::string materialName;
    int vertexCount = 0;
    int collapsibleCount = 0;
    std::vector<float> vertices;  // version 2.0: interleaved
    std::vector<float> positions; // version 1.0: separate arrays
    std::vector<float> normals;
    std::vector<std::vector<float>> textureSets;
    int textureSetsInFile = 0;
    std::vector<std::int32_t> collapse;
    std::vector<CInfluence> influences;
    int triangleCount = 0;
    std::vector<std::int16_t> indices;
};

// One influence record; `fromWeights` takes the list length from the weights (version 2.0), else from the
// bone numbers (version 1.0).
bool ReadInfluence(FishFileReader& in, bool fromWeights, CInfluence& influence)
{
    int ignored = 0;
    if (!(in.Skip() && in.ReadInt(ignored) && in.ReadInts(influence.bones) &&
          in.ReadFloats(influence.weights) && in.Skip())) {
        return false;
    }
    // One list sets the length and the other is cut or padded to it. With bones {4} and weights
    // {0.7, 0.3}, version 2.0 gives bones {4, 0}, while version 1.0 gives weights {0.7}.
    const std::size_t n = fromWeights ? influence.weights.size() : influence.bones.size();
    influence.bones.resize(n, 0);
    influence.weights.resize(n, 0.0f);
    for (std::size_t j = 0; j < n; ++j) {
        if (influence.bones[j] < 0 || influence.bones[j] > CInfluence::kMaxBone) {
            influence.bones[j] = 0;
            // A lone influence with a bad bone number follows bone 0 at full weight. In a longer
            // list the weight stays as read, so the sum does not change.
            if (n < 2) {
                influence.weights[j] = 1.0f;
            }
        }
    }
    return true;
}

bool ReadInfluences(FishFileReader& in, int count, bool fromWeights, RawElement& raw)
{
    for (int i = 0; i < count; ++i) {
        CInfluence influence;
        if (!ReadInfluence(in, fromWeights, influence)) {
            return false;
        }
        // The list grows by records really read, not by the count the file states.
        raw.influences.push_back(std::move(influence));
    }
    return true;
}

bool ReadTriangles(FishFileReader& in, RawElement& raw)
{
    return in.Skip() && in.ReadInt(raw.triangleCount) && in.ReadShorts(raw.indices);
}

bool ReadVersion1(FishFileReader& in, RawElement& raw)
{
    int number = 0;
    int extra = 0;
    if (!(in.Skip() && in.ReadInt(number) && in.ReadString(raw.materialName) && in.Skip() &&
          in.ReadInt(extra) && in.Skip() && in.ReadInt(raw.vertexCount) && in.ReadFloats(raw.positions) &&
          in.Skip() && in.ReadFloats(raw.normals) && in.Skip() && in.ReadInts(raw.collapse) && in.Skip() &&
          ReadInfluences(in, raw.vertexCount, false, raw) && in.Skip())) {
        return false;
    }
    // A positive `extra` means one more Skip here and four more after the texture sets; without
    // them the later fields would be read from the wrong place.
    if (extra > 0 && !in.Skip()) {
        return false;
    }
    if (!(in.Skip() && in.ReadInt(raw.textureSetsInFile))) {
        return false;
    }
    for (int s = 0; s < raw.textureSetsInFile; ++s) {
        std::vector<float> set;
        if (!in.ReadFloats(set)) {
            return false;
        }
        // Sets past the fifth are still read, to keep the file position right, but dropped.
        // textureSetsInFile keeps the full number for the check in Build.
        if (s < kMaxTextureSets) {
            raw.textureSets.push_back(std::move(set));
        }
    }
    if (extra > 0 && !(in.Skip() && in.Skip() && in.Skip() && in.Skip())) {
        return false;
    }
    return ReadTriangles(in, raw) && in.ReadInt(raw.collapsibleCount) && in.Skip();
}

bool ReadVersion2(FishFileReader& in, RawElement& raw)
{
    int number = 0;
    if (!(in.Skip() && in.ReadInt(number) && in.ReadInt(raw.collapsibleCount) &&
          in.ReadString(raw.materialName) && in.Skip() && in.ReadInt(raw.vertexCount) &&
          in.ReadFloats(raw.vertices))) {
        return false;
    }
    // The table is in the record just when the count is positive; reading it regardless would
    // consume the data that follows.
    if (raw.collapsibleCount > 0 && !in.ReadInts(raw.collapse)) {
        return false;
    }
    return in.Skip() && ReadInfluences(in, raw.vertexCount, true, raw) && ReadTriangles(in, raw) && in.Skip();
}

// The number of whole groups of `width` values; a width of 0 or less gives 0 instead of a division
// by zero.
std::size_t Quotient(std::size_t size, int width)
{
    return width > 0 ? size / static_cast<std::size_t>(width) : 0;
}

// The checked element from what its record held.
CMeshElement Build(RawElement& raw, const Material* material, bool version1)
{
    CMeshElement e;
    e.material = material;
    if (!material) {
        // Load still adds this empty element, so elements keep their positions from the file.
        return e;
    }
    const VertexLayoutInfo layout = material->VertexLayout();
    e.vertexFormat = layout.vertexFormat;
    // The layout's stride is in bytes: 32 bytes make 8 floats, and (8 - 6) / 2 leaves 1 texture
    // pair.
    e.stride = layout.stride / 4;
    const int pairs = (e.stride - 6) / 2;
    if (version1 && (pairs > kMaxTextureSets || raw.textureSetsInFile < pairs)) {
        return e;
    }
    // n becomes the number of vertices that all arrays can fill. A stated 100 with 270 position
    // floats, 300 normal floats and one set of 180 floats gives min(100, 90, 100, 90) = 90.
    std::size_t n = static_cast<std::size_t>(std::max(raw.vertexCount, 0));
    if (version1) {
        n = std::min({n, Quotient(raw.positions.size(), 3), Quotient(raw.normals.size(), 3)});
        // Sets the material does not use are dropped first, so a short unused set cannot lower n.
        raw.textureSets.resize(static_cast<std::size_t>(pairs));
        for (const std::vector<float>& set : raw.textureSets) {
            n = std::min(n, Quotient(set.size(), 2));
        }
    } else {
        n = std::min(n, Quotient(raw.vertices.size(), e.stride));
    }
    const auto stride = static_cast<std::size_t>(e.stride);
    if (version1) {
        e.vertices.assign(n * stride, 0.0f);
        for (std::size_t i = 0; i < n; ++i) {
            float* v = &e.vertices[i * stride];
            std::copy_n(&raw.positions[3 * i], 3, v);
            std::copy_n(&raw.normals[3 * i], 3, v + 3);
            for (std::size_t s = 0; s < raw.textureSets.size(); ++s) {
                // Set s lands behind the six position and normal floats: the third set (s = 2)
                // fills floats 10 and 11.
                std::copy_n(&raw.textureSets[s][2 * i], 2, v + 6 + 2 * s);
            }
        }
    } else {
        // The data is interleaved already. n is at most the whole vertices present, so this cuts
        // the tail and never grows the array.
        raw.vertices.resize(n * stride);
        e.vertices = std::move(raw.vertices);
    }
    e.vertexCount = static_cast<int>(n);

    raw.influences.resize(n);
    e.influences = std::move(raw.influences);

    // Each vertex needs two numbers, so 90 vertices need at least 180.
    if (raw.collapse.size() >= 2 * n && n > 0) {
        e.collapse.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            e.collapse[i] = {raw.collapse[2 * i], raw.collapse[2 * i + 1]};
        }
        e.collapsibleCount = std::clamp(raw.collapsibleCount, 0, e.vertexCount);
    }

    // A stated 10 triangles with 29 indices gives min(10, 9) = 9, and 27 indices are kept.
    const std::size_t triangles =
        std::min(static_cast<std::size_t>(std::max(raw.triangleCount, 0)), raw.indices.size() / 3);
    raw.indices.resize(3 * triangles);
    // The test uses the cut vertex count, so an index that was valid for the stated count can fail
    // here. One bad index drops the whole list.
    const bool inside = std::all_of(raw.indices.begin(), raw.indices.end(), [n](std::int16_t g) {
        return g >= 0 && static_cast<std::size_t>(g) < n;
    });
    if (inside) {
        e.triangleCount = static_cast<int>(triangles);
        e.indices = std::move(raw.indices);
    }
    return e;
}

} // namespace

int CSkinnedMesh::Load(const std::string& path)
{
    version = 0.0f;
    elements.clear();
    FishFileReader in;
    if (!in.Open(path)) {
        ReportLoaderMessage(path, kCantFindFile);
    }
    std::string text;
    in.ReadString(text);
    if (text != "oM3_") {
        ReportLoaderMessage(text, kInvalidFileFormat);
    }
    text.clear();
    in.ReadString(text);
    if (text == "Vesion_1.0") {
        version = 1.0f;
    } else if (text == "Vesion_2.0") {
        version = 2.0f;
    } else {
        ReportLoaderMessage(text, kInvalidVersion);
        // A wrong magic lets reading go on, but without a known version there is no telling which
        // record layout follows.
        return 0;
    }
    in.Skip();
    int count = 0;
    in.ReadInt(count);
    const MaterialLibrary* library = CurrentMaterialLibrary();
    for (int i = 0; i < count && !in.Exhausted(); ++i) {
        RawElement raw;
        const bool version1 = version < 2.0f;
        if (!(version1 ? ReadVersion1(in, raw) : ReadVersion2(in, raw))) {
            break;
        }
        const Material* material = library ? library->Find(raw.materialName) : nullptr;
        elements.push_back(Build(raw, material, version1));
    }
    return 0;
}
