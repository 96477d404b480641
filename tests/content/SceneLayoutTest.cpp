// The spatial data of the generated scenes, read with the program's loaders, against their pictures and
// the camera: blocking quads cover opaque paint inside the view, the swim volume lies inside the view, the
// water surface's near edge stays above it; and the example archive unpacks into a scene that loads.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <unzip.h>

#include "LoadedContent.h"
#include "common/Globals.h"
#include "scene/Water.h"

namespace {

// The perspective of fish and bubbles: vertical field of view 3.14 / 3 and aspect 1, from the origin.
const float kHalfView = std::tan(1.0466666f * 0.5f);

// Loaded once per test program, without a device: textures are registered by path but not created.
class SceneLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        content_ = new LoadedContent;
        content_->LoadScenes();
    }
    static void TearDownTestSuite()
    {
        delete content_;
        content_ = nullptr;
    }
    static LoadedContent* content_;
};

LoadedContent* SceneLayoutTest::content_ = nullptr;

TEST_F(SceneLayoutTest, BlockingQuadsCoverOpaquePaintInsideTheView)
{
    ASSERT_EQ(content_->scenes.size(), 3u);
    for (const auto& [name, scene] : content_->scenes) {
        SCOPED_TRACE(name);
        const int layers = scene->LayerCount();
        for (int i = 0; i < layers; ++i) {
            const DepthLayer& layer = scene->layers[static_cast<std::size_t>(i)];
            if (i > 0) {
                EXPECT_GT(layer.z, scene->layers[static_cast<std::size_t>(i - 1)].z)
                    << "layers go nearest first";
            }
            EXPECT_GT(layer.z, scene->depthRange[0]);
            // A fish crossing layer i passes between its slots, that is the plane list drawn between them.
            const auto& planes = scene->planeLists[static_cast<std::size_t>(layers - i - 1)];
            EXPECT_FALSE(layer.quads.empty());
            for (const auto& quad : layer.quads) {
                for (int s = 0; s < 25; ++s) {
                    // Points spread over the quad, from its corners inwards.
                    const float fu = 0.02f + 0.96f * static_cast<float>(s % 5) / 4.0f;
                    const float fv = 0.02f + 0.96f * static_cast<float>(s / 5) / 4.0f;
                    const float wx = (1 - fv) * ((1 - fu) * quad[0] + fu * quad[2]) +
                                     fv * ((1 - fu) * quad[6] + fu * quad[4]);
                    const float wy = (1 - fv) * ((1 - fu) * quad[1] + fu * quad[3]) +
                                     fv * ((1 - fu) * quad[7] + fu * quad[5]);
                    const float viewX = wx / (kHalfView * layer.z) * 400.0f;
                    const float viewY = wy / (kHalfView * layer.z) * 298.0f;
                    ASSERT_LE(std::fabs(viewX), 400.5f) << "layer " << i;
                    ASSERT_LE(std::fabs(viewY), 298.5f) << "layer " << i;
                    int alpha = -1;
                    for (const ScenePlane& plane : planes) {
                        if (!plane.animated) {
                            alpha = std::max(alpha, content_->AlphaAt(plane, viewX, viewY));
                        }
                    }
                    EXPECT_GE(alpha, 230) << "layer " << i << " at view " << viewX << "," << viewY;
                }
            }
        }
        for (const ObstacleBox& box : scene->boxes) {
            for (int a = 0; a < 3; ++a) {
                EXPECT_LT(box.bounds[static_cast<std::size_t>(a)],
                          box.bounds[static_cast<std::size_t>(a + 3)]);
            }
            EXPECT_GE(box.bounds[2], scene->depthRange[0]);
            EXPECT_LE(box.bounds[5], scene->depthRange[1]);
        }
    }
}

TEST_F(SceneLayoutTest, SwimVolumeLiesInsideTheCameraView)
{
    for (const auto& [name, scene] : content_->scenes) {
        SCOPED_TRACE(name);
        const float zNear = scene->depthRange[0];
        const float zFar = scene->depthRange[1];
        EXPECT_GT(zNear, 0.1f);
        EXPECT_LT(zNear, zFar);
        EXPECT_LT(zFar, 100.0f);
        // Food is sprinkled at depth 7.5; it must be reachable.
        EXPECT_LE(zNear, 7.5f);
        for (float z : {zNear, zFar}) {
            const DepthBounds b = scene->BoundsAtDepth(D3DXVECTOR3(0.0f, 0.0f, z));
            const float half = kHalfView * z;
            EXPECT_LT(b.xMin, b.xMax);
            EXPECT_LT(b.yMin, b.yMax);
            for (float v : {b.xMin, b.xMax, b.yMin, b.yMax}) {
                EXPECT_LE(std::fabs(v), half) << "at depth " << z;
            }
        }
        // Flakes vanish at the floor before they sink out of sight.
        EXPECT_GT(scene->floorHeight, -kHalfView * 7.5f);
        EXPECT_LT(scene->floorHeight, scene->BoundsAtDepth(D3DXVECTOR3(0.0f, 0.0f, 7.5f)).yMax);
    }
}

// The caustic band drawn on the water surface ends sharply at the grid's nearest row, which is still
// brightly lit there: on screen that edge is a horizontal seam with steps where the ripples cross it. The
// row must stay above the top of the view at every moment of the ripple cycle.
TEST_F(SceneLayoutTest, WaterSurfacesNearEdgeStaysAboveTheViewAsItRipples)
{
    for (const auto& [name, scene] : content_->scenes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(scene->waterParams.has_value());
        const WaterParams& w = *scene->waterParams;
        WaterSurface water;
        water.Create(100, w.width, w.depth, w.heightNear, w.heightFar, w.depth, 0.11764706f);
        ASSERT_GT(water.rows, 1);
        float lowest = 1e9f; // the near row's lowest point over the cycle, relative to the view's top
        for (int step = 0; step < 200; ++step) {
            water.Update(0.007f);
            for (int j = 0; j < water.columns; ++j) {
                const WaterVertex& v = water.vertices[static_cast<std::size_t>(j)];
                lowest = std::min(lowest, v.y - kHalfView * v.z);
            }
        }
        EXPECT_GT(lowest, 0.0f);
    }
}

} // namespace

namespace {

// The example archive, unpacked as the installer does (folder entries make folders, files are written),
// holds a scene that loads whole.
TEST(ExampleArchiveTest, UnpackedSceneLoadsWhole)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "aq_content_archive";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data/akw");
    unzFile zip = unzOpen(ContentPath("examples/Lagoon.scene").c_str());
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    do {
        unz_file_info info{};
        char name[256] = {};
        ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        const std::filesystem::path target = root / "data/akw" / name;
        if (info.compression_method == 0) {
            std::filesystem::create_directories(target);
            continue;
        }
        std::vector<char> data(info.uncompressed_size);
        ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        ASSERT_EQ(unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size())),
                  static_cast<int>(data.size()));
        unzCloseCurrentFile(zip);
        ASSERT_TRUE(std::filesystem::is_directory(target.parent_path()))
            << name << ": its folder entry came later";
        std::ofstream(target, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    } while (unzGoToNextFile(zip) == UNZ_OK);
    unzClose(zip);

    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(root);
    MaterialLibrary library;
    TextureSet textures;
    g_globals.materials = &library;
    g_globals.textureSet = &textures;
    UseFileLayerForDataFiles();
    {
        AquariumScene scene;
        EXPECT_EQ(scene.Load("data/akw/Lagoon"), 0);
        library.SetPath(std::nullopt);
        library.LoadTextures(std::nullopt);
        scene.BuildPlanes();
        for (const auto& list : scene.planeLists) {
            EXPECT_FALSE(list.empty());
        }
        for (int id = 0; id < textures.Count(); ++id) {
            std::string path = textures.PathOf(id);
            std::replace(path.begin(), path.end(), '\\', '/');
            EXPECT_FALSE(ReadPicture(path).Empty()) << path;
        }
        EXPECT_FALSE(ReadPicture("data/akw/Lagoon/mini.bmp").Empty());
    }
    SetDataFilePathResolver(nullptr);
    g_globals = Globals{};
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(root);
}

} // namespace
