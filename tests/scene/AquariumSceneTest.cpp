// The aquarium scene: scene.akw versions, building and animating the planes, and the spatial queries.
#include <gtest/gtest.h>

#include "SceneFixtures.h"
#include "common/Globals.h"
#include "scene/AquariumScene.h"
#include "scene/MaterialLibrary.h"

namespace {

// Every load test runs twice, once on text and once on binary files, chosen by the bool parameter.
// A test writes its model and description into folder_ and loads the scene from there, so
// WriteModel has to come before Load where the scene needs planes. The scene reaches its materials
// through g_globals, which points at library_ only while a test runs.
class AquariumSceneLoadTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { g_globals.materials = &library_; }
    void TearDown() override
    {
        g_globals.materials = nullptr;
        // The animation test points this at a local of its body, which is gone when the body ends.
        // Left set, it would also tint the planes of a later test that expects white.
        g_globals.lightColour = nullptr;
    }
    std::string Folder() const { return folder_.Str(); }
    bool Text() const { return GetParam(); }

    // A scene model with the given objects, each a quad of two triangles from an object file.
    void WriteModel(const std::vector<std::string>& objectNames, bool animated = false)
    {
        MaterialSpec m;
        // The part below names its material by this string, so the two must stay equal.
        m.name = "paint";
        m.maps[0] = {true, "paint.tga", false, ""};
        WriteMaterialFile(Folder() + "/scene.Material", 1, {m}, Text());
        ObjectSpec object;
        object.hasAnimation = animated;
        PartSpec part;
        part.material = "paint";
        part.vertexCount = 4;
        // Four corners in the object's x-z plane: (0,0,0), (2,0,0), (2,0,4) and (0,0,4).
        part.positions = {0, 0, 0, 2, 0, 0, 2, 0, 4, 0, 0, 4};
        part.normals = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
        if (animated) { // 101 frames; frame f moved up by f in z (the plane's y for list 0)
            const std::vector<float> first = part.positions;
            const std::vector<float> normals = part.normals;
            for (int f = 1; f <= 100; ++f) {
                for (std::size_t i = 0; i < first.size(); ++i) {
                    // Whole frames follow one another, so vertex v of frame f is point 4f + v. The
                    // index modulo 3 picks the z of each point.
                    part.positions.push_back(first[i] + (i % 3 == 2 ? static_cast<float>(f) : 0.0f));
                }
                // The normals do not move, but each frame needs its own copy to keep one normal
                // per position.
                part.normals.insert(part.normals.end(), normals.begin(), normals.end());
            }
        }
        // Three numbers per vertex; vertex 2 has u 1 and v 1, which the plane test reads back with
        // v flipped.
        part.uvSets = {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}};
        part.faces = {0, 1, 2, 2, 3, 0};
        object.parts.push_back(part);
        WriteObjectFile(Folder() + "/quad.o3o", object, Text());
        std::vector<NodeSpec> nodes;
        for (const std::string& name : objectNames) {
            NodeSpec n;
            n.name = name;
            n.fileName = "quad";
            // Three identity rows, then the translation. Its third number, -50, ends up in the
            // plane's y, because a plane takes its height from the model's z.
            n.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, -50}; // object x 100, object y -50
            nodes.push_back(n);
        }
        WriteSceneModelFile(Folder() + "/scene.o3s", 8, {}, nodes, Text());
    }

    TempFolder folder_;
    MaterialLibrary library_;
};

TEST_P(AquariumSceneLoadTest, VersionTagsDecideTheTrailingRecords)
{
    struct Case {
        const char* tag;
        float floor;
        float firstHeight;
        std::size_t boxes;
    };
    // The rest of the description is the same for all four tags, so any difference in the loaded
    // scene comes from the tag alone. An empty tag gives the same results as Vesion_1.0.
    for (const Case c : {Case{"Vesion_1.0", -3.2f, -10.0f, 0}, Case{"", -3.2f, -10.0f, 0},
                         Case{"Vesion_2.0", -4.0f, -11.0f, 0}, Case{"Vesion_3.0", -4.0f, -11.0f, 1}}) {
        SCOPED_TRACE(c.tag);
        SceneSpec spec;
        spec.versionTag = c.tag;
        spec.boxes = {{0, 0, 0, 1, 1, 1}};
        spec.hasWater = true;
        spec.bubbles = true;
        // The second layer holds 16 numbers, which make two quads of four x, y corners. The last
        // number, 3, is therefore quads[1][7].
        spec.layers = {{25.0f, {}}, {15.0f, {0, 0, 1, 0, 1, 1, 0, 1, 2, 2, 3, 2, 3, 3, 2, 3}}};
        WriteSceneDescription(Folder(), spec, Text());
        AquariumScene scene;
        ASSERT_EQ(scene.Load(Folder()), 0);
        EXPECT_EQ(scene.floorHeight, c.floor);
        EXPECT_EQ(scene.bubbleSourceHeights[0], c.firstHeight);
        EXPECT_EQ(scene.boxes.size(), c.boxes);
        ASSERT_TRUE(scene.waterParams.has_value());
        EXPECT_EQ(scene.waterParams->heightFar, 2.0f);
        EXPECT_TRUE(scene.bubblesEnabled);
        EXPECT_EQ(scene.depthRange[1], 30.0f);
        EXPECT_EQ(scene.swimBounds[7], 8.0f);
        ASSERT_EQ(scene.LayerCount(), 2);
        EXPECT_TRUE(scene.layers[0].quads.empty()); // a layer without quads has no array
        ASSERT_EQ(scene.layers[1].quads.size(), 2u);
        EXPECT_EQ(scene.layers[1].quads[1][7], 3.0f);
        EXPECT_EQ(library_.Path(), Folder()); // set before the model was read
    }
}

TEST_P(AquariumSceneLoadTest, MissingDescriptionLeavesTheDefaults)
{
    AquariumScene scene;
    EXPECT_EQ(scene.Load(Folder() + "/absent"), -1);
    EXPECT_EQ(scene.sceneModel, nullptr);
    EXPECT_FALSE(scene.waterParams.has_value());
    EXPECT_FALSE(scene.bubblesEnabled);
    EXPECT_EQ(scene.floorHeight, -3.2f);
    // After the failed load sceneModel is null, and building must cope with that and leave the
    // lists empty.
    scene.BuildPlanes();
    EXPECT_TRUE(scene.planeLists[0].empty());
}

TEST_P(AquariumSceneLoadTest, PlaneObjectsBecomePlanesOfTheirList)
{
    MessageCapture quiet;
    // The digit right after "plane_" picks the list, and case does not matter: list 0 gets
    // plane_12 and plane_1_back, list 1 Plane_2_Rock, list 2 PLANE_3. fish_rock goes into none.
    WriteModel({"Plane_2_Rock", "plane_12", "PLANE_3", "fish_rock", "plane_1_back"});
    SceneSpec spec;
    WriteSceneDescription(Folder(), spec, Text());
    AquariumScene scene;
    ASSERT_EQ(scene.Load(Folder()), 0);
    scene.BuildPlanes();
    EXPECT_FALSE(scene.planesPending);
    ASSERT_EQ(scene.planeLists[0].size(), 2u); // plane_12 counts as plane_1
    ASSERT_EQ(scene.planeLists[1].size(), 1u);
    ASSERT_EQ(scene.planeLists[2].size(), 1u);
    // The name is in lower case in the model itself, not just during the comparison.
    EXPECT_EQ(scene.sceneModel->objects[0].name, "plane_2_rock");

    const ScenePlane& back = scene.planeLists[0][0];
    EXPECT_FALSE(back.animated);
    EXPECT_EQ(back.vertexCount, 4);
    EXPECT_EQ(back.triangleCount, 2);
    // Vertex 2 of the file (2, 0, 4) in version 3: x = 100 + 2, y = -50 + 4, z = 30.
    const PlaneVertex& v = back.vertices[2];
    EXPECT_EQ(v.x, 102.0f);
    EXPECT_EQ(v.y, -46.0f);
    EXPECT_EQ(v.z, 30.0f);
    EXPECT_EQ(v.u0, 1.0f);
    EXPECT_EQ(v.v0, 0.0f); // file v 1 flipped
    // The second texture pair comes from the placed position, not from the file: 102 x 0.005 =
    // 0.51 and -46 x 0.01 = -0.46.
    EXPECT_FLOAT_EQ(v.u1, 102.0f * 0.005f);
    EXPECT_FLOAT_EQ(v.v1, -46.0f * 0.01f);
    // Depth depends on the list alone: the same quad lies at z 30 in list 0 and at z 10 in list 2.
    EXPECT_EQ(scene.planeLists[2][0].vertices[2].z, 10.0f);

    // No light colour is set here, so the vertices come out opaque white.
    scene.UpdatePlanes(0.1f);
    EXPECT_EQ(back.vertices[0].colour, 0xFFFFFFFFu);
    scene.BuildPlanes(); // only once
    EXPECT_EQ(scene.planeLists[0].size(), 2u);
}

TEST_P(AquariumSceneLoadTest, ListsHoldFifteenPlanes)
{
    // Objects of the same name are not merged; each takes a place until the list is full, and the
    // last two of the 17 are dropped.
    WriteModel(std::vector<std::string>(17, "plane_3"));
    WriteSceneDescription(Folder(), SceneSpec{}, Text());
    AquariumScene scene;
    scene.Load(Folder());
    scene.BuildPlanes();
    EXPECT_EQ(scene.planeLists[2].size(), 15u);
}

TEST_P(AquariumSceneLoadTest, AnimatedPlanesCycleEveryFiveAndAHalfSeconds)
{
    WriteModel({"plane_1"}, true);
    WriteSceneDescription(Folder(), SceneSpec{}, Text());
    AquariumScene scene;
    scene.Load(Folder());
    scene.BuildPlanes();
    ASSERT_EQ(scene.planeLists[0].size(), 1u);
    ScenePlane& plane = scene.planeLists[0][0];
    ASSERT_TRUE(plane.animated);
    // frameCount is the number of the last frame, one less than the frames stored: 101 frames of 4
    // vertices give the 404 points below.
    EXPECT_EQ(plane.frameCount, 100);
    ASSERT_EQ(plane.morphPoints.size(), 404u);
    // List 0 takes the morph point's z as its height: frame 1 is one unit higher.
    EXPECT_EQ(plane.morphPoints[4].y, -50.0f + 1.0f);

    const LightColour colour{0.5f, 1.0f, 0.2f, 1.0f};
    g_globals.lightColour = &colour;
    // Frame f = truncate((ms mod 5600) / 5600 x 101); the computed frame 100 shows frame 0.
    struct Step {
        float time;       // total time after the step
        float expectedY0; // y of vertex 0: -50 + frame
    };
    float total = 0.0f;
    // At 0.06 s, 60 / 5600 x 101 = 1.08 gives frame 1. At 5.5 s it is 99.2, so frame 99 and y 49.
    // At 5.599 s it is 100.98, frame 100, shown as frame 0. At 5.72 s the cycle has restarted with
    // 120 ms: 2.16, frame 2.
    for (const Step s : {Step{0.01f, -50.0f}, Step{0.06f, -49.0f}, Step{5.5f, 49.0f}, Step{5.599f, -50.0f},
                         Step{5.65f, -50.0f}, Step{5.72f, -48.0f}}) {
        // UpdatePlanes takes the time since the last call, so the table's total times are turned
        // into differences.
        scene.UpdatePlanes(s.time - total);
        total = s.time;
        EXPECT_EQ(plane.vertices[0].y, s.expectedY0) << "at " << s.time;
    }
    // Channels are packed as alpha, red, green, blue and truncated: 0.5 x 255 = 127.5 gives 7F,
    // and 0.2 x 255 = 51 gives 33.
    EXPECT_EQ(plane.vertices[0].colour, 0xFF7FFF33u);

    // Four days in one step, then 1/100 s steps: the plane still cycles.
    scene.UpdatePlanes(4.0f * 24.0f * 3600.0f);
    const float y = plane.vertices[0].y;
    // Ten steps make 0.1 s, about 1.8 frames, enough to change the height.
    for (int i = 0; i < 10; ++i) {
        scene.UpdatePlanes(0.01f);
    }
    EXPECT_NE(plane.vertices[0].y, y);
}

INSTANTIATE_TEST_SUITE_P(Forms, AquariumSceneLoadTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Text" : "Binary"; });

// A depth in front of layer i (z below the layer's z, equality not counting) lies in slot layerCount - i - 1
// for the first such layer.
TEST(AquariumSceneQueries, LayerForDepthCountsFromTheFirstDeeperLayer)
{
    AquariumScene scene;
    EXPECT_EQ(scene.LayerForDepth(5.0f), -1);
    // Layers are in order of growing z. For z 12 the first layer is equal and does not count, so
    // layer 1 decides: slot 3 - 1 - 1 = 1. Behind the last layer the answer is -1, as in a scene
    // without layers.
    scene.layers = {{12.0f, {}}, {20.0f, {}}, {28.0f, {}}};
    struct Case {
        float z;
        int slot;
    };
    for (const Case c :
         {Case{5.0f, 2}, Case{12.0f, 1}, Case{19.9f, 1}, Case{20.0f, 0}, Case{28.0f, -1}, Case{40.0f, -1}}) {
        EXPECT_EQ(scene.LayerForDepth(c.z), c.slot) << "z " << c.z;
    }
}

TEST(AquariumSceneQueries, BoundsInterpolateWithoutClamping)
{
    AquariumScene scene;
    scene.depthRange = {10.0f, 30.0f};
    // Each limit is a pair, at the near and then the far depth: xMin -10 to -20, xMax 10 to 20,
    // yMin -5 to -8, yMax 5 to 8. Depth 20 is halfway, so xMin is -15. Depth 40 is 1.5 times the
    // range, so xMax grows to 10 + 1.5 x 10 = 25.
    scene.swimBounds = {-10, -20, 10, 20, -5, -8, 5, 8};
    const DepthBounds mid = scene.BoundsAtDepth(D3DXVECTOR3(0, 0, 20));
    EXPECT_FLOAT_EQ(mid.xMin, -15.0f);
    EXPECT_FLOAT_EQ(mid.xMax, 15.0f);
    EXPECT_FLOAT_EQ(mid.yMin, -6.5f);
    EXPECT_FLOAT_EQ(mid.yMax, 6.5f);
    EXPECT_FLOAT_EQ(scene.BoundsAtDepth(D3DXVECTOR3(0, 0, 40)).xMax, 25.0f);
}

TEST(AquariumSceneQueries, PointInQuadFollowsTheRayRule)
{
    const float square[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    struct Case {
        float x, y;
        bool inside;
        const char* what;
    };
    // An odd number of edges met means inside, an even number outside. Points on an edge therefore
    // get different answers depending on the edge.
    const Case cases[] = {
        {2, 2, true, "centre"},
        {5, 2, false, "right of it"},
        {-1, 2, false, "left of it"},
        {2, 4, true, "on the top edge"},
        {0, 2, false, "on the left edge: the ray meets it and the top edge"},
        {4, 2, true, "on the right edge: the ray meets it alone"},
        {2, 0, false, "on the bottom edge: the ray meets it and the top"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AquariumScene::PointInPolygon(square, 4, c.x, c.y), c.inside) << c.what;
    }
}

TEST(AquariumSceneQueries, PathsCrossQuadsOfLayersStrictlyBetween)
{
    AquariumScene scene;
    // One layer at z 20 with a single 4 by 4 quad. The calls pass a start point and a movement,
    // and a crossing counts in either direction of z.
    scene.layers = {{20.0f, {{0, 0, 4, 0, 4, 4, 0, 4}}}};
    EXPECT_TRUE(scene.PathCrossesLayerQuad(D3DXVECTOR3(2, 2, 19), D3DXVECTOR3(0, 0, 1)));
    EXPECT_TRUE(scene.PathCrossesLayerQuad(D3DXVECTOR3(2, 2, 21), D3DXVECTOR3(0, 0, -1)));
    EXPECT_FALSE(scene.PathCrossesLayerQuad(D3DXVECTOR3(6, 2, 19), D3DXVECTOR3(0, 0, 1)));
    EXPECT_FALSE(scene.PathCrossesLayerQuad(D3DXVECTOR3(2, 2, 20), D3DXVECTOR3(0, 0, 1))); // starts on it
    EXPECT_FALSE(scene.PathCrossesLayerQuad(D3DXVECTOR3(2, 2, 10), D3DXVECTOR3(0, 0, 1))); // falls short
    EXPECT_FALSE(scene.PathCrossesLayerQuad(D3DXVECTOR3(2, 2, 19), D3DXVECTOR3(1, 0, 0))); // no depth change
    // The crossing point moves with the path: two thirds of the way, at x 5 (outside) or 3.5 (inside).
    EXPECT_FALSE(scene.PathCrossesLayerQuad(D3DXVECTOR3(3, 2, 19), D3DXVECTOR3(2, 0, 1)));
    // The layer is one unit of z away, so x there is 3 + 0.5 = 3.5, within the quad; the call
    // above arrives at 3 + 2 = 5.
    EXPECT_TRUE(scene.PathCrossesLayerQuad(D3DXVECTOR3(3, 2, 19), D3DXVECTOR3(0.5f, 0, 1)));
}

TEST(AquariumSceneQueries, InsideBoxPushesTowardTheNearerFace)
{
    AquariumScene scene;
    // Six numbers per box, the minimum corner and then the maximum. The small box lies within the
    // large one, so a point in both shows which is asked first.
    scene.boxes = {{{0, 0, 0, 10, 10, 10}}, {{0, 0, 0, 100, 100, 100}}};
    // 7 is no possible sign, so finding it after a miss shows that the signs were left alone.
    D3DXVECTOR3 signs(7, 7, 7);
    EXPECT_FALSE(scene.InsideBox(D3DXVECTOR3(-1, 5, 5), signs));
    EXPECT_EQ(signs.x, 7.0f);
    ASSERT_TRUE(scene.InsideBox(D3DXVECTOR3(9, 1, 5), signs));
    EXPECT_EQ(signs.x, 1.0f);
    EXPECT_EQ(signs.y, -1.0f);
    EXPECT_EQ(signs.z, 1.0f);                                   // equally near: toward the maximum
    // In the large box x 10 would be nearer the minimum and give -1, so the 1 below can only come
    // from the small box.
    ASSERT_TRUE(scene.InsideBox(D3DXVECTOR3(10, 0, 0), signs)); // bounds are inclusive; the first box decides
    EXPECT_EQ(signs.x, 1.0f);
    // Outside the small box, so the large one decides: 90 is nearer to 100 than to 0.
    ASSERT_TRUE(scene.InsideBox(D3DXVECTOR3(90, 5, 5), signs));
    EXPECT_EQ(signs.x, 1.0f);
}

} // namespace
