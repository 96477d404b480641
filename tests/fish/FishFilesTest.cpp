// The skeleton, animation and skinned-mesh readers in both file forms, what they make of files that break
// their own counts, and the sharing rules of the three stores.
#include <gtest/gtest.h>

#include "../scene/SceneFixtures.h"
#include "FishFixtures.h"
#include "common/Globals.h"
#include "fish/FishFileReader.h"
#include "fish/ResourceCaches.h"
#include "scene/MaterialLibrary.h"

namespace {

// Each test here runs once per file form: it fills a spec, writes it into a fresh temporary folder
// with the fixture writers, loads it back with the class under test and compares the fields. Mesh
// elements name their material, so the fixture first loads a small material library and publishes
// it through g_globals. Messages are gathered as pairs of subject and text, in the order they were
// raised. The store tests at the end stand apart from this fixture and use only the text form.
class FishFilesTest : public ::testing::TestWithParam<bool> {
protected:
    // Position and normal take 6 floats and each texture pair adds 2, so the three materials give
    // 6 + 2 = 8, 6 + 4 = 10 and 6 + 12 = 18 floats a vertex. The library must be loaded before any
    // mesh is read, because stride and format follow from the material that the element names.
    void SetUp() override
    {
        MaterialSpec one; // one texture pair: 8 floats a vertex
        one.name = "One";
        one.maps[0] = MapSpec{true, "a.tga", false, ""};
        MaterialSpec two; // two pairs: 10 floats
        two.name = "Two";
        two.maps[0] = MapSpec{true, "a.tga", true, "b.tga"};
        MaterialSpec six; // six pairs: 18 floats, a format without texture coordinates
        six.name = "Six";
        for (int m = 0; m < 3; ++m) {
            six.maps[m] = MapSpec{true, "a.tga", true, "b.tga"};
        }
        WriteMaterialFile(Path("m.Material"), 1, {one, two, six}, Text());
        materials_.Load("m", folder_.Str());
        g_globals.materials = &materials_;
    }
    // The global points at a member of this fixture object, which is destroyed after each test, so
    // it is cleared here to leave no dangling pointer for the next one.
    void TearDown() override { g_globals.materials = nullptr; }

    bool Text() const { return GetParam(); }
    std::string Path(const std::string& name) const { return folder_.Str() + "/" + name; }

    // Expects 0 from Load even for the broken files some tests pass in: bad counts or an unknown
    // version show up in the elements and messages, not in the return value. Every call overwrites
    // the same file, so a loop of cases reads only its own content.
    CSkinnedMesh LoadMesh(const MeshSpec& spec)
    {
        WriteMeshFile(Path("fish.om3"), spec, Text());
        CSkinnedMesh mesh;
        EXPECT_EQ(mesh.Load(Path("fish.om3")), 0);
        return mesh;
    }

    TempFolder folder_;
    MessageCapture messages_;
    MaterialLibrary materials_;
};

// The rotation has length 1 (0.36 + 0.64), and the inverse bind values are the negated position
// and the conjugate rotation. The signs therefore differ between the two transforms, which makes a
// reader that mixes them up fail the checks.
CBone Bone(const std::string& name, int parent, std::vector<int> children, float x)
{
    CBone b;
    b.name = name;
    b.parent = parent;
    b.children = std::move(children);
    b.localPosition = {x, 2.0f, 3.0f};
    b.localRotation = {0.0f, 0.6f, 0.0f, 0.8f};
    b.invBindTranslation = {-x, -2.0f, -3.0f};
    b.invBindRotation = {0.0f, -0.6f, 0.0f, 0.8f};
    return b;
}

TEST_P(FishFilesTest, SkeletonReadsEveryBoneRecord)
{
    SkeletonSpec spec;
    spec.bones = {Bone("root", -1, {1, 2}, 1.0f),
                  Bone("a_name_of_sixty_characters_is_cut_to_fifty_nine_character_s", 0, {}, 4.0f),
                  Bone("fin", 0, {}, 5.0f)};
    WriteSkeletonFile(Path("fish.ob3"), spec, Text());
    CSkeleton skeleton;
    EXPECT_EQ(skeleton.Load(Path("fish.ob3")), 0);
    EXPECT_TRUE(messages_.Messages().empty());
    EXPECT_EQ(skeleton.version, 1.0f);
    ASSERT_EQ(skeleton.bones.size(), 3u);
    const CBone& root = skeleton.bones[0];
    EXPECT_EQ(root.parent, -1);
    EXPECT_EQ(root.children, (std::vector<int>{1, 2}));
    EXPECT_EQ(root.localPosition.x, 1.0f);
    EXPECT_EQ(root.localRotation.y, 0.6f);
    EXPECT_EQ(root.localRotation.w, 0.8f);
    EXPECT_EQ(root.invBindTranslation.z, -3.0f);
    EXPECT_EQ(root.invBindRotation.y, -0.6f);
    EXPECT_EQ(skeleton.bones[1].name.size(), 59u);
    EXPECT_TRUE(skeleton.bones[1].children.empty());
    EXPECT_EQ(skeleton.bones[2].parent, 0);
    EXPECT_EQ(skeleton.bones[2].localPosition.x, 5.0f);
}

TEST_P(FishFilesTest, SkeletonMessagesAndBrokenCounts)
{
    {
        CSkeleton missing;
        missing.Load(Path("none.ob3"));
        // This is a reference to the live list, not a copy. A missing file does not end the
        // checks: the form and version messages follow the first one, which makes three.
        const auto& m = messages_.Messages();
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m[0], std::make_pair(Path("none.ob3"), std::string("Cant find file.")));
        EXPECT_EQ(m[1].second, "Invalide file format.");
        EXPECT_EQ(m[2].second, "Invalide version.");
        EXPECT_TRUE(missing.bones.empty());
    }
    // Without this the three messages of the missing file would still be counted in the second
    // half.
    messages_.Messages().clear();
    SkeletonSpec spec;
    spec.magic = "ob3_";
    spec.version = "Vesion_2.0";
    spec.countOverride = 1000; // more than the file holds
    // Children 7 and -1 and parent 9 name no bone of the two in the file. Both 7 and 9 lie below
    // the written count of 1000, so the limit that drops them must be the number of bones really
    // read.
    spec.bones = {Bone("root", -1, {1, 7, -1}, 1.0f), Bone("b", 9, {}, 2.0f)};
    WriteSkeletonFile(Path("odd.ob3"), spec, Text());
    CSkeleton odd;
    odd.Load(Path("odd.ob3"));
    const auto& m = messages_.Messages();
    // Only two messages, since the file exists. Neither a wrong magic nor a wrong version stops a
    // skeleton from being read, whereas a mesh of unknown version yields no elements.
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], std::make_pair(std::string("ob3_"), std::string("Invalide file format.")));
    EXPECT_EQ(m[1], std::make_pair(std::string("Vesion_2.0"), std::string("Invalide version.")));
    ASSERT_EQ(odd.bones.size(), 2u); // read on, as far as the file goes
    EXPECT_EQ(odd.bones[0].children, std::vector<int>{1});
    EXPECT_EQ(odd.bones[1].parent, -1);
}

TEST_P(FishFilesTest, AnimationReadsTracksAndKeysWithoutChecks)
{
    CTrack a;
    a.bone = 3;
    a.keys = {CKey{0.0f, {1, 2, 3}, {0, 0, 0, 1}}, CKey{0.5f, {4, 5, 6}, {0, 1, 0, 0}}};
    CTrack b;
    // This track gets no keys; it must still come back as a track of its own, with an empty key
    // list.
    b.bone = 0;
    WriteAnimationFile(Path("swim.oa3"), 1.25f, {a, b}, Text());
    CAnimation animation;
    EXPECT_EQ(animation.Load(Path("swim.oa3")), 0);
    EXPECT_EQ(animation.duration, 1.25f);
    ASSERT_EQ(animation.tracks.size(), 2u);
    EXPECT_EQ(animation.tracks[0].bone, 3);
    ASSERT_EQ(animation.tracks[0].keys.size(), 2u);
    EXPECT_EQ(animation.tracks[0].keys[1].time, 0.5f);
    EXPECT_EQ(animation.tracks[0].keys[1].position.z, 6.0f);
    EXPECT_EQ(animation.tracks[0].keys[1].rotation.y, 1.0f);
    EXPECT_TRUE(animation.tracks[1].keys.empty());

    CAnimation missing;
    // A stale value is set first, so that the 0 expected below can only come from Load resetting
    // it.
    missing.duration = 9.0f;
    missing.Load(Path("none.oa3"));
    EXPECT_EQ(missing.duration, 0.0f);
    EXPECT_TRUE(missing.tracks.empty());
    // Covers both loads: unlike the skeleton and mesh readers, the animation reader stays silent
    // even when the file is missing.
    EXPECT_TRUE(messages_.Messages().empty());
}

TEST_P(FishFilesTest, Version2ElementsInterleaveAndReadTheCollapseTableOnlyWhenCollapsible)
{
    MeshSpec spec;
    ElementSpec plain = QuadElement("One", 0, 0, 1, 1, 0);
    ElementSpec collapsing = QuadElement("One", 2, 0, 3, 1, 0);
    collapsing.collapsible = 2;
    // Pairs of target and removed triangles, one pair per vertex: (0, 0), (1, 0), (1, 1), (2, 1).
    // Vertex 3 thus collapses into vertex 2 and takes one triangle with it.
    collapsing.collapse = {0, 0, 1, 0, 1, 1, 2, 1};
    spec.elements = {plain, collapsing};
    const CSkinnedMesh mesh = LoadMesh(spec);
    EXPECT_EQ(mesh.version, 2.0f);
    ASSERT_EQ(mesh.elements.size(), 2u);
    const CMeshElement& e = mesh.elements[0];
    EXPECT_EQ(e.material, materials_.Find("One"));
    EXPECT_EQ(e.stride, 8);
    EXPECT_EQ(e.vertexFormat, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1));
    EXPECT_EQ(e.vertexCount, 4);
    // With a stride of 8, vertex 2 starts at float 16: offsets 0 to 2 hold the position, 3 to 5
    // the normal, 6 and 7 the texture pair.
    EXPECT_EQ(e.vertices[8 * 2 + 1], 1.0f); // vertex 2: position (0, 1, 1), normal (-1, 0, 0), uv (1, 0)
    EXPECT_EQ(e.vertices[8 * 2 + 2], 1.0f);
    EXPECT_EQ(e.vertices[8 * 2 + 3], -1.0f);
    EXPECT_EQ(e.vertices[8 * 2 + 6], 1.0f);
    EXPECT_EQ(e.vertices[8 * 2 + 7], 0.0f);
    EXPECT_EQ(e.triangleCount, 2);
    EXPECT_EQ(e.indices, (std::vector<std::int16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_TRUE(e.collapse.empty());
    EXPECT_EQ(e.collapsibleCount, 0);
    const CMeshElement& c = mesh.elements[1];
    // The y of the second quad's first vertex. It matches only if the reader did not look for a
    // collapse table in the first element, which has none in the file.
    EXPECT_EQ(c.vertices[1], 2.0f);
    ASSERT_EQ(c.collapse.size(), 4u);
    EXPECT_EQ(c.collapse[3].Target(), 2);
    EXPECT_EQ(c.collapse[3].removed, 1);
    EXPECT_EQ(c.collapsibleCount, 2);
}

TEST_P(FishFilesTest, Version1ElementsBuildVerticesFromSeparateArrays)
{
    MeshSpec spec;
    spec.version = "Vesion_1.0";
    ElementSpec withExtra = QuadElement("Two", 0, 0, 1, 1, 0);
    withExtra.extra = 1;
    // Three sets in the file for a material of two: sets 0 and 1 are used, set 2 is read and dropped.
    withExtra.textureSets = {std::vector<float>(8, 0.25f), std::vector<float>(8, 0.5f),
                             std::vector<float>(8, 0.75f)};
    withExtra.collapsible = 1;
    ElementSpec plain = QuadElement("One", 5, 0, 6, 1, 0);
    spec.elements = {withExtra, plain};
    const CSkinnedMesh mesh = LoadMesh(spec);
    EXPECT_EQ(mesh.version, 1.0f);
    ASSERT_EQ(mesh.elements.size(), 2u);
    const CMeshElement& e = mesh.elements[0];
    ASSERT_EQ(e.stride, 10);
    ASSERT_EQ(e.vertices.size(), 40u);
    // Vertex 1 starts at float 10. Offsets 6 and 7 come from set 0 (0.25), offsets 8 and 9 from
    // set 1 (0.5).
    const float* v1 = &e.vertices[10];
    EXPECT_EQ(v1[1], 1.0f);
    EXPECT_EQ(v1[3], -1.0f);
    EXPECT_EQ(v1[6], 0.25f);
    EXPECT_EQ(v1[8], 0.5f);
    EXPECT_EQ(v1[9], 0.5f);
    EXPECT_EQ(e.collapse.size(), 4u); // always present in version 1.0
    EXPECT_EQ(e.collapsibleCount, 1);
    EXPECT_EQ(mesh.elements[1].vertices[1], 5.0f); // still in step after the extra data
    EXPECT_EQ(mesh.elements[1].triangleCount, 2);
}

TEST_P(FishFilesTest, InfluenceListsFollowTheBoneNumberAndLengthRules)
{
    struct Case {
        const char* version;
        InfluenceSpec in;
        std::vector<std::int32_t> bones;
        std::vector<float> weights;
    };
    // Weight 1 goes only to a lone influence whose bone number is out of range and becomes 0:
    // {121} with 0.3 turns into bone 0 at 1.0, while {120} keeps its 0.3. Where the two lists
    // differ in length, the list that counts sets the length: a missing bone number is filled with
    // 0, a missing weight with 0.0, and surplus entries are dropped.
    const Case cases[] = {
        {"Vesion_2.0", {{121}, {0.3f}}, {0}, {1.0f}}, // a single influence gets weight 1
        {"Vesion_2.0", {{-1}, {0.3f}}, {0}, {1.0f}},
        {"Vesion_2.0", {{120}, {0.3f}}, {120}, {0.3f}},                // 120 is a bone number
        {"Vesion_2.0", {{-1, 5}, {0.3f, 0.7f}}, {0, 5}, {0.3f, 0.7f}}, // two or more keep their weights
        {"Vesion_2.0", {{4}, {0.5f, 0.5f}}, {4, 0}, {0.5f, 0.5f}},     // 2.0 counts the weights
        {"Vesion_1.0", {{4}, {0.5f, 0.5f}}, {4}, {0.5f}},              // 1.0 counts the bone numbers
        {"Vesion_1.0", {{4, 6}, {0.5f}}, {4, 6}, {0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.version << " first bone " << c.in.bones[0]);
        MeshSpec spec;
        spec.version = c.version;
        ElementSpec e = QuadElement("One", 0, 0, 1, 1, 0);
        // Only vertex 2 is changed. Vertex 3 is checked at the end of the loop to show that the
        // uneven lists did not put the reader out of step.
        e.influences[2] = c.in;
        spec.elements = {e};
        const CSkinnedMesh mesh = LoadMesh(spec);
        ASSERT_EQ(mesh.elements.size(), 1u);
        const CInfluence& got = mesh.elements[0].influences[2];
        EXPECT_EQ(got.bones, c.bones);
        EXPECT_EQ(got.weights, c.weights);
        EXPECT_EQ(mesh.elements[0].influences[3].bones, std::vector<std::int32_t>{0});
    }
}

// Writes a vertex count of n while positions, normals and texture sets keep their real length.
// Influences and collapse pairs are resized to match n, because the reader takes that many
// records; otherwise the file would go out of step instead of testing the cut. With n = 6 the
// collapse list holds 12 values.
void MoreVertices(ElementSpec& e, int n)
{
    e.vertexCountOverride = n;
    e.influences.resize(static_cast<std::size_t>(n), InfluenceSpec{{0}, {1.0f}});
    e.collapse.resize(static_cast<std::size_t>(2 * n), 0);
}

TEST_P(FishFilesTest, CountsThatDisagreeWithTheirArraysAreCut)
{
    struct Case {
        const char* what;
        const char* version;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*change)(ElementSpec&);
        int vertices;
        int triangles;
    };
    // Vertices are cut to what every array can fill: a texture set of 4 floats covers 2 vertices,
    // and a material that needs a missing set leaves 0. Surplus triangles are cut to the indices
    // present, 6 / 3 = 2. One index outside the remaining vertices drops the whole list, not just
    // its triangle: with 3 vertices left, triangle 0, 1, 2 would still fit, yet 0 triangles are
    // expected.
    const Case cases[] = {
        // The vertex count also says how many influence records follow, so these files hold that many.
        {"more vertices than the arrays", "Vesion_2.0", [](ElementSpec& e) { MoreVertices(e, 6); }, 4, 2},
        {"more vertices than the arrays", "Vesion_1.0", [](ElementSpec& e) { MoreVertices(e, 6); }, 4, 2},
        {"fewer vertices than the indices name", "Vesion_2.0", [](ElementSpec& e) { MoreVertices(e, 3); }, 3,
         0},
        {"more triangles than indices", "Vesion_2.0", [](ElementSpec& e) { e.triangleCountOverride = 9; }, 4,
         2},
        {"an index past the vertices", "Vesion_2.0", [](ElementSpec& e) { e.indices[4] = 4; }, 4, 0},
        {"a negative index", "Vesion_1.0", [](ElementSpec& e) { e.indices[0] = -2; }, 4, 0},
        {"a short texture set", "Vesion_1.0", [](ElementSpec& e) { e.textureSets[0].resize(4); }, 2, 0},
        {"fewer texture sets than the material uses", "Vesion_1.0",
         [](ElementSpec& e) { e.material = "Two"; }, 0, 0},
        {"a material of six pairs", "Vesion_1.0", [](ElementSpec& e) { e.material = "Six"; }, 0, 0},
        {"an unknown material", "Vesion_2.0", [](ElementSpec& e) { e.material = "Nothing"; }, 0, 0},
    };
    // A vertex count that disagrees with the influence records throws the reading out of step: the file
    // ends at that element.
    {
        MeshSpec spec;
        ElementSpec broken = QuadElement("One", 0, 0, 1, 1, 0);
        broken.vertexCountOverride = 1000;
        // The good third element is never reached, and the broken one is not kept either, so only
        // the first counts.
        spec.elements = {QuadElement("One", 7, 0, 8, 1, 0), broken, QuadElement("One", 7, 0, 8, 1, 0)};
        EXPECT_EQ(LoadMesh(spec).elements.size(), 1u);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << " in " << c.version);
        MeshSpec spec;
        spec.version = c.version;
        ElementSpec broken = QuadElement("One", 0, 0, 1, 1, 0);
        c.change(broken);
        spec.elements = {broken, QuadElement("One", 7, 0, 8, 1, 0)};
        const CSkinnedMesh mesh = LoadMesh(spec);
        ASSERT_EQ(mesh.elements.size(), 2u);
        const CMeshElement& e = mesh.elements[0];
        EXPECT_EQ(e.vertexCount, c.vertices);
        EXPECT_EQ(e.vertices.size(), static_cast<std::size_t>(c.vertices * e.stride));
        EXPECT_EQ(e.influences.size(), static_cast<std::size_t>(c.vertices));
        EXPECT_EQ(e.triangleCount, c.triangles);
        EXPECT_EQ(e.indices.size(), static_cast<std::size_t>(3 * c.triangles));
        EXPECT_LE(e.collapsibleCount, e.vertexCount);
        // Uses at() so that an element read as empty throws and fails the test, where operator[]
        // would read out of bounds.
        EXPECT_EQ(mesh.elements[1].vertices.at(1), 7.0f); // the next element is read in step
    }
}

TEST_P(FishFilesTest, MeshMessagesAndTheEndOfTheFile)
{
    MeshSpec wrong;
    // Differs from the accepted "oM3_" only in the case of the first letter, so the comparison has
    // to be case-sensitive.
    wrong.magic = "OM3_";
    wrong.version = "Vesion_3.0";
    wrong.elements = {QuadElement("One", 0, 0, 1, 1, 0)};
    const CSkinnedMesh mesh = LoadMesh(wrong);
    ASSERT_EQ(messages_.Messages().size(), 2u);
    EXPECT_EQ(messages_.Messages()[0],
              std::make_pair(std::string("OM3_"), std::string("Invalide file format.")));
    EXPECT_EQ(messages_.Messages()[1],
              std::make_pair(std::string("Vesion_3.0"), std::string("Invalide version.")));
    EXPECT_TRUE(mesh.elements.empty()); // no layout to read an unknown version with

    messages_.Messages().clear();
    CSkinnedMesh missing;
    missing.Load(Path("none.om3"));
    ASSERT_EQ(messages_.Messages().size(), 3u);
    EXPECT_EQ(messages_.Messages()[0].second, "Cant find file.");
    EXPECT_TRUE(missing.elements.empty());
}

// The parameter is what Text() returns: true writes every file in text form, false in binary. The
// lambda turns it into a readable suffix for the test names.
INSTANTIATE_TEST_SUITE_P(Forms, FishFilesTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Text" : "Binary"; });

TEST(FishStoresTest, SkeletonsAndAnimationsAreSharedByExactNameAndMeshesNever)
{
    TempFolder folder;
    MessageCapture messages;
    WriteFixtureFish(folder.Str(), true);
    const std::string base = folder.Str() + "/fish";
    CSkeletonCache skeletons;
    // The entry pointers are kept and read again after further calls, here and for the other two
    // stores, so adding an entry must not move those already there.
    CSkeletonEntry* first = skeletons.Get(base + ".ob3");
    CSkeletonEntry* again = skeletons.Get(base + ".ob3");
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->useCount, 2);
    EXPECT_EQ(first->object->bones.size(), 2u);
    EXPECT_NE(skeletons.Get(base + ".OB3"), first); // another name, another entry
    // Counts entries, not uses: three calls to Get have made two entries.
    EXPECT_EQ(skeletons.Count(), 2);

    CAnimationCache animations;
    CAnimationEntry* swim = animations.Get(folder.Str() + "/fishSwim.oa3");
    EXPECT_EQ(animations.Get(folder.Str() + "/fishSwim.oa3"), swim);
    EXPECT_NE(animations.Get(folder.Str() + "/left.oa3"), swim);
    EXPECT_EQ(swim->object->duration, 1.0f);

    CMeshList meshes;
    CMeshEntry* a = meshes.Load(base + ".om3");
    CMeshEntry* b = meshes.Load(base + ".om3");
    // Loading the same path twice gives two entries with equal names, each owning its own mesh
    // object, so a name alone does not identify a mesh in this list.
    EXPECT_NE(a, b);
    EXPECT_NE(a->object.get(), b->object.get());
    EXPECT_EQ(a->name, b->name);
    EXPECT_EQ(meshes.Count(), 2);
}

} // namespace
