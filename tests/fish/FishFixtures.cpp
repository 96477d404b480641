// Fish fixture writers: see FishFixtures.h.
#include "FishFixtures.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "../scene/SceneFixtures.h"

// Turns the specs of the tests into data files in either form: WriteDataFile opens the file and
// calls back, and the callback writes the records one after another. The order of the writes is
// the file format, so it has to follow what the readers expect. Counts are written apart from
// their arrays and can be overridden, which lets a test make a file that contradicts itself.
// WriteFixtureFish uses these writers to fill a folder with a whole fish.
void PutFloatArray(DataTextFile& f, const std::vector<float>& v)
{
    f.WriteRecord(kTypeFloat + 1, v.data(), static_cast<int>(v.size()), 1);
}

// An empty list is written as a record of length 0 and not left out, so the records after it keep
// their places. A bone without children relies on this.
void PutIntArray(DataTextFile& f, const std::vector<int>& v)
{
    f.WriteRecord(kTypeInt + 1, v.data(), static_cast<int>(v.size()), 1);
}

// The specs keep indices as int, but the record is read from memory as 16-bit values, so they are
// copied into a narrower vector first. Values must fit into -32768 to 32767.
void PutShortArray(DataTextFile& f, const std::vector<int>& v)
{
    std::vector<std::int16_t> shorts(v.begin(), v.end());
    f.WriteRecord(kTypeShort + 1, shorts.data(), static_cast<int>(shorts.size()), 1);
}

void WriteSkeletonFile(const std::string& path, const SkeletonSpec& spec, bool textForm)
{
    WriteDataFile(path, textForm, [&](DataTextFile& f) {
        PutString(f, spec.magic);
        PutString(f, spec.version);
        PutString(f, "bones");
        // A negative override means the true number of bones. From 0 upward the override is
        // written instead, while the bones that follow stay the same.
        PutInt(f, spec.countOverride >= 0 ? spec.countOverride : static_cast<int>(spec.bones.size()));
        for (const CBone& b : spec.bones) {
            f.WriteBegin();
            PutString(f, b.name);
            PutFloatArray(f, {b.localPosition.x, b.localPosition.y, b.localPosition.z});
            PutFloatArray(f, {b.localRotation.x, b.localRotation.y, b.localRotation.z, b.localRotation.w});
            PutFloatArray(f, {b.invBindTranslation.x, b.invBindTranslation.y, b.invBindTranslation.z});
            PutFloatArray(
                f, {b.invBindRotation.x, b.invBindRotation.y, b.invBindRotation.z, b.invBindRotation.w});
            PutInt(f, b.parent);
            PutIntArray(f, b.children);
            f.WriteEnd();
        }
    });
}

void WriteAnimationFile(const std::string& path, float duration, const std::vector<CTrack>& tracks,
                        bool textForm)
{
    WriteDataFile(path, textForm, [&](DataTextFile& f) {
        PutString(f, "OA3_");
        PutString(f, "Vesion_1.0");
        PutFloat(f, duration);
        PutInt(f, static_cast<int>(tracks.size()));
        for (const CTrack& t : tracks) {
            f.WriteBegin();
            PutInt(f, t.bone);
            // The count comes before the keys, so a track without keys is a bone number and a 0
            // with nothing after it.
            PutInt(f, static_cast<int>(t.keys.size()));
            for (const CKey& k : t.keys) {
                f.WriteBegin();
                PutFloat(f, k.time);
                PutFloatArray(f, {k.position.x, k.position.y, k.position.z});
                PutFloatArray(f, {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w});
                f.WriteEnd();
            }
            f.WriteEnd();
        }
    });
}

namespace {

void PutInfluences(DataTextFile& f, const ElementSpec& e)
{
    for (const InfluenceSpec& in : e.influences) {
        f.WriteBegin();
        // The count written is that of the bones, even where the weights differ in number: bone 4
        // with two weights gives the count 1, an array of one and an array of two.
        PutInt(f, static_cast<int>(in.bones.size()));
        PutIntArray(f, in.bones);
        PutFloatArray(f, in.weights);
        f.WriteEnd();
    }
}

void PutTriangles(DataTextFile& f, const ElementSpec& e)
{
    PutString(f, "faces");
    // The division drops a remainder, and six indices give 2. The index array below is written
    // whole, whatever the override claims.
    PutInt(f,
           e.triangleCountOverride >= 0 ? e.triangleCountOverride : static_cast<int>(e.indices.size() / 3));
    PutShortArray(f, e.indices);
}

// Vertex data goes out as separate arrays at their full length, and only the count follows the
// vertexCount passed in. The collapse table is written even if nothing is collapsible, and the
// collapsible count comes last.
void PutVersion1(DataTextFile& f, int number, const ElementSpec& e, int vertexCount)
{
    f.WriteBegin();
    PutInt(f, number);
    PutString(f, e.material);
    PutString(f, "extra");
    PutInt(f, e.extra);
    PutString(f, "vertices");
    PutInt(f, vertexCount);
    PutFloatArray(f, e.positions);
    PutString(f, "normals");
    PutFloatArray(f, e.normals);
    PutString(f, "collapse");
    PutIntArray(f, e.collapse);
    PutString(f, "influences");
    PutInfluences(f, e);
    PutString(f, "extra data");
    if (e.extra > 0) {
        PutFloatArray(f, {1.0f, 2.0f});
    }
    PutString(f, "texture sets");
    PutInt(f, static_cast<int>(e.textureSets.size()));
    for (const std::vector<float>& set : e.textureSets) {
        PutFloatArray(f, set);
    }
    // Depends on the same value as the block above: the reader learns from the extra number at the
    // start whether both blocks are there. The empty array at the end still makes a record.
    if (e.extra > 0) {
        PutString(f, "more extra data");
        PutIntArray(f, {1, 2, 3});
        PutFloatArray(f, {4.0f});
        PutIntArray(f, {});
    }
    PutTriangles(f, e);
    PutInt(f, e.collapsible);
    f.WriteEnd();
}

// Here the collapsible count stands near the start, because it tells the reader whether a collapse
// table follows the vertices.
void PutVersion2(DataTextFile& f, int number, const ElementSpec& e, int vertexCount)
{
    f.WriteBegin();
    PutInt(f, number);
    PutInt(f, e.collapsible);
    PutString(f, e.material);
    PutString(f, "vertices");
    PutInt(f, vertexCount);
    std::vector<float> interleaved;
    // Runs over the vertices the spec really has, so an overridden count changes the number in the
    // file but not the data. Each texture set must hold two floats for every one of them.
    for (int v = 0; v < e.VertexCount(); ++v) {
        const auto i = static_cast<std::size_t>(v);
        // Vertex 2 takes floats 6 to 8 of the positions and of the normals, then 4 and 5 of each
        // texture set, which makes 8 floats with one set.
        interleaved.insert(interleaved.end(), e.positions.begin() + 3 * i, e.positions.begin() + 3 * i + 3);
        interleaved.insert(interleaved.end(), e.normals.begin() + 3 * i, e.normals.begin() + 3 * i + 3);
        for (const std::vector<float>& set : e.textureSets) {
            interleaved.insert(interleaved.end(), set.begin() + 2 * i, set.begin() + 2 * i + 2);
        }
    }
    PutFloatArray(f, interleaved);
    if (e.collapsible > 0) {
        PutIntArray(f, e.collapse);
    }
    PutString(f, "influences");
    PutInfluences(f, e);
    PutTriangles(f, e);
    f.WriteEnd();
}

// A 2 x 2 32-bit TGA of one colour with alpha.
void WriteTga(const std::string& path, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    const std::uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (int i = 0; i < 4; ++i) {
        // TGA stores a pixel as blue, green, red, alpha, so the colour is reordered here.
        const std::uint8_t bgra[4] = {b, g, r, a};
        out.write(reinterpret_cast<const char*>(bgra), 4);
    }
}

} // namespace

void WriteMeshFile(const std::string& path, const MeshSpec& spec, bool textForm)
{
    WriteDataFile(path, textForm, [&](DataTextFile& f) {
        PutString(f, spec.magic);
        PutString(f, spec.version);
        PutString(f, "elements");
        PutInt(f, static_cast<int>(spec.elements.size()));
        int number = 0;
        for (const ElementSpec& e : spec.elements) {
            const int n = e.vertexCountOverride >= 0 ? e.vertexCountOverride : e.VertexCount();
            // Any version other than 1.0 gets the layout of 2.0, so a file with an unknown version
            // still holds complete elements.
            if (spec.version == "Vesion_1.0") {
                PutVersion1(f, number++, e, n);
            } else {
                PutVersion2(f, number++, e, n);
            }
        }
    });
}

// Builds a rectangle in the plane x = 0 with its normals toward -x. The corners run (y0, z0), (y1,
// z0), (y1, z1), (y0, z1), and the two triangles share the diagonal from 0 to 2. All four vertices
// hang on the one bone with weight 1. Its single texture set suits a material with one pair.
ElementSpec QuadElement(const std::string& material, float y0, float z0, float y1, float z1, int bone)
{
    ElementSpec e;
    e.material = material;
    e.positions = {0, y0, z0, 0, y1, z0, 0, y1, z1, 0, y0, z1};
    e.normals = {-1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0};
    e.textureSets = {{0, 1, 1, 1, 1, 0, 0, 0}};
    e.collapse = {0, 0, 1, 0, 2, 0, 3, 0};
    e.influences.assign(4, InfluenceSpec{{bone}, {1.0f}});
    e.indices = {0, 1, 2, 2, 3, 0};
    return e;
}

void WriteFixtureFish(const std::string& folder, bool textForm)
{
    std::filesystem::create_directories(folder);
    SkeletonSpec skeleton;
    CBone root;
    root.name = "root";
    root.children = {1};
    CBone tail;
    tail.name = "tail";
    tail.parent = 0;
    // The tail sits one unit above the root, and its inverse bind moves by -1, so the two cancel
    // at rest and the mesh keeps its written shape.
    tail.localPosition = {0.0f, 1.0f, 0.0f};
    tail.invBindTranslation = {0.0f, -1.0f, 0.0f};
    skeleton.bones = {root, tail};
    WriteSkeletonFile(folder + "/fish.ob3", skeleton, textForm);

    // Both keys are equal, so the root stays still for the whole second, and the tail has no
    // track. The three animations have the same content and can be told apart only by file name or
    // index.
    CTrack still;
    still.bone = 0;
    still.keys = {CKey{0.0f, {0, 0, 0}, {}}, CKey{1.0f, {0, 0, 0}, {}}};
    WriteAnimationFile(folder + "/fishSwim.oa3", 1.0f, {still}, textForm);
    WriteAnimationFile(folder + "/left.oa3", 1.0f, {still}, textForm);
    WriteAnimationFile(folder + "/right.oa3", 1.0f, {still}, textForm);

    MaterialSpec body;
    body.name = "Body";
    body.maps[0] = MapSpec{true, "body.tga", false, ""};
    MaterialSpec fin;
    fin.name = "Fin";
    // The fin is drawn in the blended pass and its texture has alpha 128, while the body is
    // opaque, so the fish has one element of each kind.
    fin.blendedPass = true;
    fin.maps[0] = MapSpec{true, "fin.tga", false, ""};
    WriteMaterialFile(folder + "/fish.Material", 1, {body, fin}, textForm);
    WriteTga(folder + "/body.tga", 255, 0, 0, 255);
    WriteTga(folder + "/fin.tga", 0, 255, 0, 128);

    // The elements name their materials as written in fish.Material above; with another name the
    // reader would keep no vertices.
    MeshSpec mesh;
    // Model units, nose toward +y and back toward +z: the world matrix scales by 0.06, so the body, 5
    // long, is 0.3 long in the scene.
    mesh.elements = {QuadElement("Body", -5.0f, -2.0f, 0.0f, 2.0f, 0),
                     QuadElement("Fin", 0.0f, -3.0f, 5.0f, 3.0f, 1)};
    WriteMeshFile(folder + "/fish.om3", mesh, textForm);
}
