// Object files and static models: versions, welding, the v flip, names, morph data, and bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "SceneFixtures.h"
#include "common/Globals.h"
#include "scene/MaterialLibrary.h"
#include "scene/StaticModel.h"
#include "scene/VertexWelder.h"

namespace {

// A material with `pairs` present maps (1 .. 5) or none.
MaterialSpec MaterialWithPairs(const std::string& name, int pairs)
{
    MaterialSpec m;
    m.name = name;
    // Slots fill from the front, so 2 pairs means maps 0 and 1 are present and the others keep
    // their defaults. The second bound keeps i inside the five slots if a caller asks for more.
    for (int i = 0; i < pairs && i < 5; ++i) {
        m.maps[i].present = true;
        m.maps[i].file = "tex" + std::to_string(i) + ".tga";
    }
    return m;
}

// The bool parameter picks the text (true) or binary (false) form of the files. Tests describe an
// object in a spec, write it to a temporary folder and load it back, so both forms must give the
// same model.
class StaticModelTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The material file has to exist before library_ loads it. The three materials differ only
        // in their number of maps, which sets the vertex layout and the welding rule of the parts
        // that name them.
        WriteMaterialFile(
            Path("mat.Material"), 1,
            {MaterialWithPairs("none", 0), MaterialWithPairs("one", 1), MaterialWithPairs("two", 2)},
            GetParam());
        library_.Load("mat", folder_.Str());
        // Load gets only a name and a folder, so the materials reach it through this global.
        g_globals.materials = &library_;
    }
    // library_ dies with the fixture, so the global must not keep pointing at it.
    void TearDown() override { g_globals.materials = nullptr; }

    std::string Path(const std::string& name) const { return folder_.Str() + "/" + name; }
    bool Text() const { return GetParam(); }

    // Loads a one-part object written from spec under the name "obj".
    StaticModel LoadObject(const ObjectSpec& spec)
    {
        // Each call overwrites the same file, so a test can call this in a loop with a new spec
        // for each case.
        WriteObjectFile(Path("obj.o3o"), spec, Text());
        StaticModel model;
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a model.
        EXPECT_EQ(model.Load("obj", folder_.Str()), 0);
        return model;
    }

    TempFolder folder_;
    MaterialLibrary library_;
};

// A part of the given material with one triangle per three file vertices, faces in file order.
PartSpec Part(const std::string& material, const std::vector<float>& positions,
              const std::vector<float>& normals, const std::vector<std::vector<float>>& uvSets,
              const std::vector<int>& faces)
{
    PartSpec p;
    p.material = material;
    // Three floats make a vertex, so 9 floats give 3. A part whose positions hold several morph
    // frames must set the count back to that of one frame.
    p.vertexCount = static_cast<int>(positions.size() / 3);
    p.positions = positions;
    p.normals = normals;
    p.uvSets = uvSets;
    p.faces = faces;
    return p;
}

// Reads the normal from the packed vertex bytes: it starts 12 bytes into a vertex, after the three
// position floats. i is a welded index, not a file index, and must be below vertexCount. memcpy
// avoids reading floats through a byte pointer.
std::array<float, 3> NormalOf(const StaticModelPart& part, int i)
{
    std::array<float, 3> n{};
    std::memcpy(n.data(), part.vertices.data() + static_cast<std::size_t>(i * part.stride) + 12, 12);
    return n;
}

TEST_P(StaticModelTest, OldVersionsExchangeYAndZOfPositionsAndNormals)
{
    struct Case {
        const char* tag;
        bool exchanged;
    };
    for (const Case c : {Case{"Wersja_1.0", true}, Case{"Wersja_2.0", true}, Case{"Wersja_3.0", false}}) {
        SCOPED_TRACE(c.tag);
        ObjectSpec spec;
        spec.versionTag = c.tag;
        // Only the first vertex has three different coordinates, so it shows the exchange: (0, 1,
        // 2) becomes (0, 2, 1). Its normal (0, 0, 1) likewise becomes (0, 1, 0).
        spec.parts.push_back(Part("one", {0, 1, 2, 5, 5, 5, 6, 6, 6}, {0, 0, 1, 0, 0, 1, 0, 0, 1},
                                  {{0, 0, 0, 1, 0, 0, 1, 1, 0}}, {0, 1, 2}));
        const StaticModel model = LoadObject(spec);
        ASSERT_EQ(model.parts.size(), 1u);
        const Vec3f p = model.parts[0].PositionOf(0);
        const auto n = NormalOf(model.parts[0], 0);
        if (c.exchanged) {
            EXPECT_EQ((std::array<float, 3>{p.x, p.y, p.z}), (std::array<float, 3>{0, 2, 1}));
            EXPECT_EQ(n, (std::array<float, 3>{0, 1, 0}));
        } else {
            EXPECT_EQ((std::array<float, 3>{p.x, p.y, p.z}), (std::array<float, 3>{0, 1, 2}));
            EXPECT_EQ(n, (std::array<float, 3>{0, 0, 1}));
        }
        // x takes no part in the exchange, so these bounds hold for each tag: 0 from the first
        // vertex and 6 from the third.
        EXPECT_EQ(model.boundsMin[0], 0.0f);
        EXPECT_EQ(model.boundsMax[0], 6.0f);
    }
}

TEST_P(StaticModelTest, WeldingFollowsTheToleranceOfTheLayout)
{
    // Two triangles; file vertex 3 differs from vertex 0 as the case says, and the second triangle
    // is (3, 1, 2). The result is the number of welded vertices.
    struct Case {
        const char* name;
        const char* material;
        float dx; // position difference
        float dn; // normal difference
        float du; // first pair difference
        int expected;
    };
    // What is compared depends on the material's pairs: the normal counts with one pair but not
    // with two, and without pairs the position alone decides. The differences sit just inside or
    // outside each tolerance, so changing a tolerance or a rule breaks a named case.
    const Case cases[] = {
        {"same values, one pair", "one", 0, 0, 0, 3},
        {"position within 0.001", "one", 0.0009f, 0, 0, 3},
        {"position beyond 0.001", "one", 0.002f, 0, 0, 4},
        {"normal beyond 0.01 with one pair", "one", 0, 0.02f, 0, 4},
        {"normal ignored with two pairs", "two", 0, 0.5f, 0, 3},
        {"pair beyond 0.005", "two", 0, 0, 0.006f, 4},
        {"pairs ignored without pairs", "none", 0, 0.5f, 0.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectSpec spec;
        // Each vertex has three floats in a uv set. Only the first value of vertex 3 moves, from
        // 0.5 to 0.5 + du.
        const std::vector<float> uv0 = {0.5f, 0.5f, 0, 1, 0, 0, 1, 1, 0, 0.5f + c.du, 0.5f, 0};
        // Vertices 1 and 2 are shared by both triangles, so only the corner from file vertex 3 can
        // add a fourth welded vertex.
        spec.parts.push_back(Part(c.material, {1, 1, 1, 2, 2, 2, 3, 3, 3, 1 + c.dx, 1, 1},
                                  {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, c.dn, 1}, {uv0, uv0}, {0, 1, 2, 3, 1, 2}));
        const StaticModel model = LoadObject(spec);
        const StaticModelPart& part = model.parts[0];
        EXPECT_EQ(part.vertexCount, c.expected);
        EXPECT_EQ(part.triangleCount, 2);
        // This is the first corner of the second triangle. Corners 0, 1 and 2 created vertices 0
        // to 2, so it either finds vertex 0 again or is appended as number 3.
        EXPECT_EQ(part.indices[3], c.expected == 3 ? 0 : 3);
        // A welded vertex keeps the values of the corner that created it.
        EXPECT_EQ(NormalOf(part, 0)[1], 0.0f);
    }
}

TEST_P(StaticModelTest, VertexLayoutStoresPairsWithVFlipped)
{
    ObjectSpec spec;
    // The third float of each uv triple has no place in the stored vertex, which takes two floats
    // per pair.
    spec.parts.push_back(Part("two", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1},
                              {{0.1f, 0.25f, 0, 0, 0, 0, 0, 0, 0}, {0.3f, 1.0f, 0, 0, 0, 0, 0, 0, 0}},
                              {0, 1, 2}));
    const StaticModel model = LoadObject(spec);
    const StaticModelPart& part = model.parts[0];
    // Position and normal take 24 bytes and each pair 8, so two pairs give 24 + 2 x 8 = 40.
    EXPECT_EQ(part.stride, 40);
    EXPECT_EQ(part.texturePairs, 2);
    float pairs[4];
    // The pairs follow the normal, at byte 24. The stored v is 1 - v: 0.25 becomes 0.75 and 1.0
    // becomes 0.0, while u is unchanged.
    std::memcpy(pairs, part.vertices.data() + 24, sizeof pairs);
    EXPECT_FLOAT_EQ(pairs[0], 0.1f);
    EXPECT_FLOAT_EQ(pairs[1], 0.75f);
    EXPECT_FLOAT_EQ(pairs[2], 0.3f);
    EXPECT_FLOAT_EQ(pairs[3], 0.0f);
    EXPECT_EQ(part.FirstPairOf(0)[1], 0.75f);
}

TEST_P(StaticModelTest, PartsWithoutVerticesOrWithUnknownMaterialsStayEmpty)
{
    ObjectSpec spec;
    PartSpec empty;
    empty.material = "one";
    spec.parts.push_back(empty);
    // This part carries real vertices and a face, so its empty result comes from the unknown
    // material alone. The loader must still read past its data, or the third part would not come
    // out right.
    spec.parts.push_back(
        Part("missing", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {}, {0, 1, 2}));
    spec.parts.push_back(
        Part("none", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {}, {0, 1, 2}));
    const StaticModel model = LoadObject(spec);
    // Empty parts keep their place in the list, so part numbers still match the file.
    ASSERT_EQ(model.parts.size(), 3u);
    EXPECT_EQ(model.parts[0].vertexCount, 0);
    EXPECT_EQ(model.parts[1].material, nullptr);
    EXPECT_EQ(model.parts[1].triangleCount, 0);
    EXPECT_EQ(model.parts[2].vertexCount, 3);
    EXPECT_EQ(model.parts[2].stride, 24);
    EXPECT_EQ(model.fileFlag, 1);
}

TEST_P(StaticModelTest, FaceIndicesOutsideTheArraysDropTheirTriangle)
{
    ObjectSpec spec;
    // Of the five triangles, (0, 1, 2) and (2, 1, 0) are valid. The others hold 3, one past the
    // end, -1 and 40000. One bad corner drops its whole triangle and leaves no index or vertex
    // behind.
    spec.parts.push_back(Part("one", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1},
                              {{0, 0, 0, 1, 0, 0, 1, 1, 0}},
                              {0, 1, 2, 0, 1, 3, -1, 1, 2, 2, 1, 0, 0, 40000, 1}));
    const StaticModel model = LoadObject(spec);
    const StaticModelPart& part = model.parts[0];
    EXPECT_EQ(part.triangleCount, 2);
    EXPECT_EQ(part.vertexCount, 3);
    EXPECT_EQ(part.indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 0}));
}

TEST_P(StaticModelTest, AnimatedFilesKeepMorphFramesOfTheWeldedVertices)
{
    ObjectSpec spec;
    spec.hasAnimation = true;
    // Two frames of three vertices; corners reuse vertex 2 first.
    spec.parts.push_back(Part("one", {0, 0, 0, 1, 0, 0, 0, 1, 0, 10, 0, 0, 11, 0, 0, 10, 1, 0},
                              {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
                              {{0, 0, 0, 1, 0, 0, 1, 1, 0}}, {2, 0, 1}));
    // Part counted all 18 floats as 6 vertices, but the second 9 are frame 1 of the same 3
    // vertices.
    spec.parts[0].vertexCount = 3;
    // The key file sits beside the object under its full name plus .o3a, and must be written
    // before LoadObject reads the pair.
    WriteDataFile(Path("obj.o3o.o3a"), Text(), [](DataTextFile& f) {
        PutFloat(f, 0.5f);
        PutInt(f, 2);
        for (int k = 0; k < 2; ++k) {
            f.WriteBegin();
            // The keys are frames 4 and 5 with a frame time of 0.5. The first has time 0 and
            // becomes 4 x 0.5 = 2. The second keeps its own 3.0, although 5 x 0.5 would be 2.5.
            PutInt(f, 4 + k);
            PutFloat(f, k == 0 ? 0.0f : 3.0f);
            PutFloats(f, std::vector<float>(12, 0.0f));
            f.WriteEnd();
        }
    });
    const StaticModel model = LoadObject(spec);
    ASSERT_TRUE(model.animated);
    const StaticModelPart& part = model.parts[0];
    // Two frames of three welded vertices, stored frame after frame: welded vertex w of frame k is
    // at k x 3 + w, so entry 4 is frame 1, welded vertex 1.
    ASSERT_EQ(part.morphCount, 6);
    EXPECT_EQ(part.morphPositions[0].y, 1.0f); // welded vertex 0 came from file vertex 2
    EXPECT_EQ(part.morphPositions[3].x, 10.0f);
    EXPECT_EQ(part.morphPositions[4].x, 10.0f); // frame 1, file vertex 0
    EXPECT_EQ(part.morphPositions[5].x, 11.0f);
    ASSERT_EQ(model.keys.size(), 2u);
    EXPECT_EQ(model.keys[0].time, 2.0f); // time 0 becomes frame x frameTime
    EXPECT_EQ(model.keys[1].time, 3.0f);
}

TEST_P(StaticModelTest, NamesLoseFolderAndExtension)
{
    ObjectSpec spec;
    spec.parts.push_back(
        Part("one", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {}, {0, 1, 2}));
    WriteObjectFile(Path("stone.o3o"), spec, Text());
    // Both kinds of slash and any of these extensions must lead to the one stone.o3o in the folder
    // that was passed.
    for (const char* name : {"stone.omo", "elsewhere\\stone.x", "a/b/stone.o3o"}) {
        SCOPED_TRACE(name);
        StaticModel model;
        EXPECT_EQ(model.Load(name, folder_.Str()), 0);
        EXPECT_EQ(model.parts.size(), 1u);
    }
    // The path builder keeps a folder that is part of the name, replaces the extension, and adds a
    // backslash only where the folder does not already end in one. Without a folder the bare file
    // name is left.
    EXPECT_EQ(StaticModel::ObjectFilePath("dir\\stone", std::string("F")), "F\\dir\\stone.o3o");
    EXPECT_EQ(StaticModel::ObjectFilePath("stone.omo", std::string("F\\")), "F\\stone.o3o");
    EXPECT_EQ(StaticModel::ObjectFilePath("stone.omo", std::nullopt), "stone.o3o");
}

TEST_P(StaticModelTest, VersionTagsAndMissingFiles)
{
    // The capture has to exist before the loads whose messages it checks.
    MessageCapture capture;
    StaticModel missing;
    // A missing file is told by the return value alone, with no message. The later count of one
    // message relies on this.
    EXPECT_EQ(missing.Load("nothing", folder_.Str()), -1);
    EXPECT_TRUE(capture.Messages().empty());

    // An unknown (newer) tag is reported and the file is read with the version 3 layout.
    ObjectSpec spec;
    spec.versionTag = "Wersja_9.0";
    spec.parts.push_back(
        Part("one", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {}, {0, 1, 2}));
    WriteObjectFile(Path("newer.o3o"), spec, Text());
    StaticModel newer;
    EXPECT_EQ(newer.Load("newer", folder_.Str()), 0);
    EXPECT_EQ(newer.parts.size(), 1u);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0],
              (std::pair<std::string, std::string>{"newer", "Zbyt wysoka wersja pliku"}));
}

TEST_P(StaticModelTest, AxisAngleGivesHalfAngleQuaternion)
{
    ObjectSpec spec;
    spec.position = {1, 2, 3};
    // The angle comes first, then the axis, here of length 2. The expected w and z are the cosine
    // and sine of the same 0.5, so the quaternion has unit length although the axis does not.
    spec.axisAngle = {0.5f, 0, 0, 2};
    const StaticModel model = LoadObject(spec);
    EXPECT_EQ(model.position.z, 3.0f);
    EXPECT_FLOAT_EQ(model.rotation.w, std::cos(0.5f));
    EXPECT_FLOAT_EQ(model.rotation.z, std::sin(0.5f));
    // An axis of zero length gives no direction to turn about, so the result is the identity even
    // with an angle of 1.0.
    const Quaternion none = QuaternionFromAxisAngle({1.0f, 0, 0, 0});
    EXPECT_EQ(none.w, 1.0f);
    EXPECT_EQ(none.y, 0.0f);
}

TEST_P(StaticModelTest, PartsStopAtTheLimitOfSixteenBitIndices)
{
    if (Text()) {
        GTEST_SKIP() << "the binary form suffices for the large part";
    }
    // More than the 65536 values of a 16-bit index, and a multiple of 3, so the faces below use
    // every vertex.
    const int n = 70002; // distinct vertices, one degenerate triangle each
    PartSpec p;
    p.material = "none";
    p.vertexCount = n;
    for (int i = 0; i < n; ++i) {
        // Vertices lie 1 apart, far beyond the position tolerance of 0.001, and whole numbers of
        // this size are exact in float, so no two weld.
        p.positions.insert(p.positions.end(), {static_cast<float>(i), 0, 0});
        p.normals.insert(p.normals.end(), {0, 0, 1});
    }
    for (int i = 0; i + 2 < n; i += 3) {
        p.faces.insert(p.faces.end(), {i, i + 1, i + 2});
    }
    ObjectSpec spec;
    spec.parts.push_back(p);
    const StaticModel model = LoadObject(spec);
    EXPECT_EQ(model.parts[0].vertexCount, StaticModel::kMaxWeldedVertices);
    // Each kept triangle brings three new vertices, so the triangle count is a third of the limit,
    // and the remaining triangles are dropped rather than given wrapped indices.
    EXPECT_EQ(model.parts[0].triangleCount, StaticModel::kMaxWeldedVertices / 3);
}

// Runs each TEST_P of the fixture once per form, and the name function ends the test names in Text
// or Binary instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Forms, StaticModelTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Text" : "Binary"; });

// The hashed search returns exactly the vertex the linear search finds, for every rule, on data made of
// exact repeats, near repeats on both sides of the tolerances and distinct vertices: spread out, all at one
// position (told apart only by normals and texture pairs), and at magnitudes where floats are coarse.
TEST(VertexWelder, AgreesWithTheLinearSearch)
{
    // The fixed seed makes a failure repeat with the same vertices.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    // The range reaches past the position tolerance of 0.001 on both sides. Below it is scaled by
    // 10 to 0.015 for normals (tolerance 0.01) and by 4 to 0.006 for pairs (tolerance 0.005).
    std::uniform_real_distribution<float> jitter(-0.0015f, 0.0015f);
    // Near 3e7 neighbouring floats are 2 apart, so the jitter vanishes there and yields exact
    // repeats. Infinity minus infinity is NaN, and the two searches must agree on that as well.
    const std::vector<float> coarse = {1e20f, -1e20f, 3e7f, 3e7f + 4.0f,
                                       std::numeric_limits<float>::infinity()};
    enum class Spread { Apart, OnePosition, Coarse };
    for (const Spread spread : {Spread::Apart, Spread::OnePosition, Spread::Coarse}) {
        for (int pairs = 0; pairs <= 3; ++pairs) {
            SCOPED_TRACE(pairs);
            SCOPED_TRACE(static_cast<int>(spread));
            const WeldRule rule{pairs, std::min(pairs, 2)};
            // Both sides start empty for each rule and spread, so that the indices they return can
            // be compared.
            VertexWelder welder(rule);
            std::vector<WeldVertex> reference;
            std::vector<WeldVertex> seen;
            for (int i = 0; i < 4000; ++i) {
                WeldVertex v;
                // Two of every three vertices are jittered copies of earlier ones. seen also holds
                // vertices that were welded away, so copies of copies can drift across a
                // tolerance.
                if (!seen.empty() && i % 3 != 0) {
                    v = seen[random() % seen.size()];
                    for (float& c : v.position) {
                        c += jitter(random);
                    }
                    v.normal[0] += jitter(random) * 10.0f;
                    v.pairs[0][0] += jitter(random) * 4.0f;
                    v.pairs[1][1] += jitter(random) * 4.0f;
                } else if (spread == Spread::Apart) {
                    for (float& c : v.position) {
                        c = std::round(coordinate(random) * 100.0f) / 100.0f; // on cell edges too
                    }
                } else if (spread == Spread::OnePosition) {
                    // Normals differ in steps of 0.05 and the first pair values in steps of 0.01,
                    // both beyond their tolerances, while the position stays the same for all
                    // fresh vertices.
                    v.normal = {std::round(coordinate(random) * 20.0f) / 20.0f, 1.0f, 0.0f};
                    for (auto& pair : v.pairs) {
                        pair = {std::round(coordinate(random) * 50.0f) / 100.0f, coordinate(random) * 0.01f};
                    }
                } else {
                    for (float& c : v.position) {
                        c = coarse[random() % coarse.size()];
                    }
                    v.pairs[0][0] = coarse[random() % coarse.size()];
                }
                seen.push_back(v);
                const int expected = FindFirstMatchLinear(reference, v, rule);
                // ASSERT stops at the first mismatch, because afterwards the two lists would
                // differ and later indices would mean nothing.
                ASSERT_EQ(welder.Find(v), expected) << "vertex " << i;
                // A negative result means no match. Only then is the vertex added, to both lists
                // in the same order, which keeps their indices equal.
                if (expected < 0) {
                    welder.Add(v);
                    reference.push_back(v);
                }
            }
        }
    }
}

} // namespace
