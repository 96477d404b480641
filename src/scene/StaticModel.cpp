// Reading object files and their animation files, and building the welded parts of a StaticModel.
#include "scene/StaticModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/ContentProblems.h"
#include "scene/LoaderMessages.h"
#include "scene/MaterialLibrary.h"
#include "scene/SceneFileReader.h"
#include "scene/VertexWelder.h"

namespace {

// Reads an object file into plain arrays and turns them into parts with one vertex list and 16-bit
// indices, ready for drawing. StaticModel::Load first fills an ObjectFile through ReadPart and
// ReadAnimationFile, closes the file, and only then lets BuildPart weld each part. BuildPart needs
// the material library to be loaded, because the material decides the vertex layout. Later,
// PositionOf and FirstPairOf read from the byte buffer by the same offsets that BuildPart wrote.
constexpr int kMaxUvSets = 4;

// One part as the file stores it, before welding. Positions, normals and texture sets are all
// addressed by the same file index.
struct ObjectPart {
    std::string materialName;
    int vertexCount = 0;
    // In an animated object the rows of all frames follow one another, vertexCount rows to a
    // frame.
    NumericArray positions;
    NumericArray spareArray1;
    NumericArray normals;
    // The number the file states. It can be larger than uvSets.size(), which is what the builder
    // goes by.
    int uvSetCount = 0;
    std::vector<NumericArray> uvSets; // the first four of the file's arrays
    NumericArray spareArray2;
    int faceCount = 0;
    NumericArray faces;
};

// The content of one object file, kept only while its model is built.
struct ObjectFile {
    Vec3f position;
    std::array<float, 3> secondVector{};
    Quaternion rotation;
    std::string name;
    int version = 0;
    bool hasAnimation = false;
    std::array<bool, 10> flags{};
    float frameTime = 0.0f;
    std::vector<AnimationKey> keys;
    std::vector<ObjectPart> parts;
};

// The model name stripped of its folder (up to the last separator before the last dot) and extension; a
// name without a dot is used whole.
std::string ModelBaseName(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        return name;
    }
    // Searching backwards from the dot, "props\rock.v2.omo" gives "rock.v2".
    const auto separator = name.find_last_of("\\/", dot);
    const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
    return name.substr(start, dot - start);
}

void ReadAnimationFile(const std::string& path, ObjectFile& object)
{
    SceneFileReader in;
    in.Open(path); // a missing file reads as empty: no keys
    // Must be read before the keys, whose missing times are worked out from it.
    in.ReadFloat(object.frameTime);
    int keyCount = 0;
    in.ReadInt(keyCount);
    for (int k = 0; k < keyCount; ++k) {
        if (!in.Skip()) {
            break; // the file ends before its count
        }
        AnimationKey key;
        in.ReadInt(key.frame);
        in.ReadFloat(key.time);
        in.ReadFloats(key.values.data(), static_cast<int>(key.values.size()));
        in.Skip();
        // A time of zero means that none was given: frame 12 with a frame time of 0.04 gives 0.48.
        // Frame 0 stays at 0 either way.
        if (key.time == 0.0f) {
            key.time = static_cast<float>(key.frame) * object.frameTime;
        }
        object.keys.push_back(key);
    }
}

bool ReadPart(SceneFileReader& in, ObjectPart& part)
{
    std::string label;
    // Only a part that does not begin at all gives false. One cut short later is kept with what
    // was read.
    if (!in.Skip()) {
        return false;
    }
    in.ReadString(label);
    in.Skip();
    in.ReadString(part.materialName);
    in.ReadString(label);
    in.ReadInt(part.vertexCount);
    // The vertex arrays and their labels are in the file only when the count is above zero. Trying
    // to read them for an empty part would take the face records instead.
    if (part.vertexCount > 0) {
        in.ReadArray(part.positions);
        in.ReadString(label);
        in.ReadArray(part.spareArray1);
        in.ReadString(label);
        in.ReadArray(part.normals);
        in.ReadString(label);
        in.ReadInt(part.uvSetCount);
        for (int k = 0; k < part.uvSetCount; ++k) {
            NumericArray set;
            if (!in.ReadArray(set)) {
                break;
            }
            // Arrays beyond the fourth are read so that the records after them line up, then dropped.
            if (k < kMaxUvSets) {
                part.uvSets.push_back(std::move(set));
            }
        }
        in.ReadString(label);
        in.ReadArray(part.spareArray2);
    } else {
        part.uvSetCount = kMaxUvSets;
    }
    in.ReadString(label);
    in.ReadInt(part.faceCount);
    if (part.faceCount > 0) {
        in.ReadArray(part.faces);
    }
    // Two steps close the two blocks opened at the start of the part.
    in.Skip();
    in.Skip();
    return true;
}

// Builds one welded part. Corners whose file index lies outside the part's vertex arrays, and triangles that
// would need more welded vertices than 16-bit indices reach, are dropped with their triangle.
void BuildPart(const ObjectFile& object, const ObjectPart& in, StaticModelPart& out, StaticModel& model)
{
    // The part keeps this pointer, which relies on the library never removing or moving its
    // materials.
    const Material* material =
        CurrentMaterialLibrary() ? CurrentMaterialLibrary()->Find(in.materialName) : nullptr;
    if (!material) {
        return; // an unknown material leaves the part empty
    }
    out.material = material;
    const VertexLayoutInfo layout = material->VertexLayout();
    out.vertexFormat = layout.vertexFormat;
    out.stride = layout.stride;
    out.texturePairs = layout.texturePairs;
    out.sortedFaces = material->sortedFaces;
    if (material->sortedFaces) {
        model.hasSortedParts = true;
    }

    WeldRule rule;
    rule.layoutPairs = layout.texturePairs;
    // The layout may ask for more pairs than the file has. With 2 in the layout and 1 set in the
    // file, only the first pair is filled from the file.
    rule.filledPairs = std::min({layout.texturePairs, kMaxUvSets, static_cast<int>(in.uvSets.size())});

    const int positionRows = in.positions.RowsOf(3);
    const int normalRows = in.normals.RowsOf(3);
    // A valid index must exist in every array. With 100 vertices and 3 frames there are 300
    // position rows, but the limit is 100, so faces can only address the first frame.
    int indexLimit = std::min({in.vertexCount, positionRows, normalRows});
    for (int k = 0; k < rule.filledPairs; ++k) {
        indexLimit = std::min(indexLimit, in.uvSets[static_cast<std::size_t>(k)].RowsOf(3));
    }

    VertexWelder welder(rule);
    std::vector<int> source; // file index of each welded vertex
    // The stated face count is not relied on alone; the array must hold three values for each
    // triangle.
    const int triangles = std::min(in.faceCount, static_cast<int>(in.faces.values.size() / 3));
    out.indices.reserve(static_cast<std::size_t>(std::max(triangles, 0)) * 3);
    for (int t = 0; t < triangles; ++t) {
        std::array<std::uint16_t, 3> corner{};
        bool kept = true;
        for (int c = 0; c < 3 && kept; ++c) {
            const float value = in.faces.values[static_cast<std::size_t>(3 * t + c)];
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused too.
            if (!(value >= 0.0f && value < static_cast<float>(indexLimit))) {
                kept = false;
                break;
            }
            const int f = static_cast<int>(value);
            WeldVertex v;
            for (int a = 0; a < 3; ++a) {
                v.position[static_cast<std::size_t>(a)] = in.positions.At(f, a, 3);
                v.normal[static_cast<std::size_t>(a)] = in.normals.At(f, a, 3);
            }
            for (int k = 0; k < rule.filledPairs; ++k) {
                const NumericArray& set = in.uvSets[static_cast<std::size_t>(k)];
                // The second coordinate is flipped, so 0.25 becomes 0.75. The file's sets have
                // records of three values, of which the first two are used.
                v.pairs[static_cast<std::size_t>(k)] = {set.At(f, 0, 3), 1.0f - set.At(f, 1, 3)};
            }
            int index = welder.Find(v);
            if (index < 0) {
                // Corners are stored as 16-bit numbers, so no vertex is added past the limit.
                // Triangles made only of vertices already welded are still accepted.
                if (static_cast<int>(welder.Vertices().size()) >= StaticModel::kMaxWeldedVertices) {
                    kept = false;
                    break;
                }
                index = welder.Add(v);
                // Has to grow together with the welder's list, since the frames below use it to
                // get from a welded vertex back to its file row.
                source.push_back(f);
            }
            corner[static_cast<std::size_t>(c)] = static_cast<std::uint16_t>(index);
        }
        // Indices are added only for a whole triangle. Vertices that a dropped triangle added
        // before it failed stay in the list.
        if (kept) {
            out.indices.insert(out.indices.end(), corner.begin(), corner.end());
        }
    }
    out.triangleCount = static_cast<int>(out.indices.size() / 3);

    const std::vector<WeldVertex>& welded = welder.Vertices();
    out.vertexCount = static_cast<int>(welded.size());
    // Zero bytes fill whatever part of the stride is not written below.
    out.vertices.assign(welded.size() * static_cast<std::size_t>(out.stride), 0);
    const int pairsWritten = std::min(layout.texturePairs, 5);
    for (std::size_t j = 0; j < welded.size(); ++j) {
        WeldVertex v = welded[j];
        // Object files before version 3 have y and z the other way round. The exchange is done on
        // a copy, after welding.
        if (object.version < 3) {
            std::swap(v.position[1], v.position[2]);
            std::swap(v.normal[1], v.normal[2]);
        }
        for (std::size_t a = 0; a < 3; ++a) {
            // The bounds belong to the model and widen over the vertices of all its parts.
            model.boundsMin[a] = std::min(model.boundsMin[a], v.position[a]);
            model.boundsMax[a] = std::max(model.boundsMax[a], v.position[a]);
        }
        std::uint8_t* dst = out.vertices.data() + j * static_cast<std::size_t>(out.stride);
        // Position takes bytes 0 to 11, the normal 12 to 23, and pair k starts at 24 + 8 * k, so
        // pair 2 is at byte 40. The stride has to leave room for them.
        std::memcpy(dst, v.position.data(), 12);
        std::memcpy(dst + 12, v.normal.data(), 12);
        for (int k = 0; k < pairsWritten; ++k) {
            std::memcpy(dst + 24 + 8 * k, v.pairs[static_cast<std::size_t>(k)].data(), 8);
        }
    }

    // The test of the count also keeps the division below from dividing by zero.
    if (object.hasAnimation && in.vertexCount > 0) {
        // Incomplete frames at the end are ignored: 300 rows for 100 vertices give 3 frames, and
        // so do 350.
        const int frames = positionRows / in.vertexCount;
        out.morphCount = frames * out.vertexCount;
        out.morphPositions.resize(static_cast<std::size_t>(out.morphCount));
        out.morphNormals.resize(static_cast<std::size_t>(out.morphCount));
        for (int i = 0; i < frames; ++i) {
            for (int j = 0; j < out.vertexCount; ++j) {
                // Rows step by the file's vertex count, slots by the welded count. With 100 file
                // vertices and 120 welded ones, frame 2 of welded vertex 10 made from file vertex
                // 7 reads row 207 and fills slot 250.
                const int row = i * in.vertexCount + source[static_cast<std::size_t>(j)];
                const std::size_t slot =
                    static_cast<std::size_t>(i) * welded.size() + static_cast<std::size_t>(j);
                out.morphPositions[slot] = {in.positions.At(row, 0, 3), in.positions.At(row, 1, 3),
                                            in.positions.At(row, 2, 3)};
                // The file may have normals for fewer frames than positions; the slots beyond them
                // keep their initial value.
                if (row < normalRows) {
                    out.morphNormals[slot] = {in.normals.At(row, 0, 3), in.normals.At(row, 1, 3),
                                              in.normals.At(row, 2, 3)};
                }
            }
        }
    }
}

} // namespace

Quaternion QuaternionFromAxisAngle(const std::array<float, 4>& value)
{
    float angle = value[0];
    float x = value[1], y = value[2], z = value[3];
    float length = std::sqrt(x * x + y * y + z * z);
    // Without an axis the result is no rotation, since the angle is set to 0. The length of 1
    // avoids a division by zero below.
    if (length == 0.0f) {
        x = 0.0f;
        y = -1.0f;
        z = 0.0f;
        length = 1.0f;
        angle = 0.0f;
    }
    // Dividing by the length here means that the axis need not have unit length: (0, 0, 2) acts
    // like (0, 0, 1).
    const float s = std::sin(angle) / length;
    return Quaternion{std::cos(angle), s * x, s * y, s * z};
}

Vec3f StaticModelPart::PositionOf(int i) const
{
    Vec3f p;
    // An index out of range gives a default position instead of reading outside the buffer. The
    // bytes are copied because the buffer has no type of its own.
    if (i >= 0 && i < vertexCount) {
        std::memcpy(&p, vertices.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride), 12);
    }
    return p;
}

std::array<float, 2> StaticModelPart::FirstPairOf(int i) const
{
    std::array<float, 2> uv{};
    // A layout without texture pairs has nothing at byte 24, so the result is then zeros.
    if (texturePairs > 0 && i >= 0 && i < vertexCount) {
        std::memcpy(uv.data(),
                    vertices.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride) + 24, 8);
    }
    return uv;
}

std::string StaticModel::ObjectFilePath(const std::string& name, const std::optional<std::string>& folder)
{
    // "rock.omo" in folder "scenes" gives "scenes\rock.o3o"; a folder inside the name is dropped
    // along with the extension.
    return JoinContentPath(folder, ModelBaseName(name) + ".o3o");
}

// Gives -1 when the name is refused, the file does not open or its first string cannot be read,
// and 0 otherwise, even if the file ends early. The members are set only after reading, so on -1
// the model keeps its former content.
int StaticModel::Load(const std::string& name, const std::optional<std::string>& folder)
{
    const std::string baseName = ModelBaseName(name);
    const std::string path = ObjectFilePath(name, folder);
    // A name without a dot keeps its folders in the base name, so it still has to be checked.
    if (!AcceptContentPath(baseName, path)) {
        return -1;
    }
    ObjectFile object;
    {
        SceneFileReader in;
        std::string tag;
        if (!in.Open(path) || !in.ReadString(tag)) {
            return -1;
        }
        std::string versionTag;
        in.ReadString(versionTag);
        if (versionTag == "Wersja_1.0") {
            object.version = 1;
        } else if (versionTag == "Wersja_2.0") {
            object.version = 2;
        } else if (versionTag == "Wersja_3.0") {
            object.version = 3;
        } else {
            ReportLoaderMessage(baseName, "Zbyt wysoka wersja pliku");
            object.version = 3; // a newer file is read with the newest layout known
        }
        // Only the version 3 layout has the position, the second vector and the rotation here. For
        // older files the members keep their defaults.
        if (object.version == 3) {
            float p[3] = {0.0f, 0.0f, 0.0f};
            in.ReadFloats(p, 3);
            object.position = {p[0], p[1], p[2]};
            in.ReadFloats(object.secondVector.data(), 3);
            std::array<float, 4> axisAngle{};
            in.ReadFloats(axisAngle.data(), 4);
            object.rotation = QuaternionFromAxisAngle(axisAngle);
        }
        if (object.version >= 2) {
            in.ReadBool(object.hasAnimation);
            if (object.hasAnimation) {
                // The ending is added to the full file name, as in "rock.o3o.o3a". It is read by a
                // reader of its own, so this one keeps its place.
                ReadAnimationFile(path + ".o3a", object);
            }
        }
        std::string label;
        in.Skip();
        in.ReadString(object.name);
        in.ReadString(label);
        in.Skip();
        // Each flag is a record of its own, and all ten have to be taken even though only the
        // sixth is used below.
        for (bool& flag : object.flags) {
            in.ReadBool(flag);
        }
        in.Skip();
        in.ReadString(label);
        in.Skip();
        int partCount = 0;
        in.ReadInt(partCount);
        for (int i = 0; i < partCount; ++i) {
            ObjectPart part;
            if (!ReadPart(in, part)) {
                break; // the file ends before its count
            }
            object.parts.push_back(std::move(part));
        }
        in.Skip();
        in.Skip();
    }

    version = object.version;
    fileFlag = object.flags[5] ? 1 : 0;
    position = object.position;
    rotation = object.rotation;
    animated = object.hasAnimation;
    frameTime = object.frameTime;
    keys = object.keys;
    // Clearing first makes the resize create fresh parts, so nothing of an earlier load remains. A
    // part that BuildPart leaves empty keeps its place, and part numbers stay those of the file.
    parts.clear();
    parts.resize(object.parts.size());
    for (std::size_t i = 0; i < object.parts.size(); ++i) {
        BuildPart(object, object.parts[i], parts[i], *this);
    }
    return 0;
}
