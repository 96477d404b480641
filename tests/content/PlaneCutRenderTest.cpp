// The generated scenes drawn as the saver composes them, once with the see-through planes' cut meshes as
// the files hold them and once with each plane's whole grid built here from its design: the two frames
// match within the dither.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "SceneDesign.h"
#include "SceneFiles.h"
#include "ScenePreview.h"
#include "common/Globals.h"
#include "platform/HeadlessDevice.h"
#include "scene/AquariumScene.h"
#include "scene/TextureSet.h"

namespace {

// The plane the loader would build from the design's whole, uncut grid, in place of `loaded`.
ScenePlane WholePlane(const PlaneDesign& design, const ScenePlane& loaded)
{
    const PlaneMesh mesh = MakePlaneMesh(design, nullptr);
    // The design's mesh holds only x and y, so the depth comes from the loaded plane, which must
    // have at least one vertex.
    const float z = loaded.vertices.front().z;
    // Starting from a copy keeps the texture id, the animated flag and whatever else the mesh
    // doesn't replace.
    ScenePlane plane = loaded;
    plane.vertexCount = mesh.vertexCount;
    plane.triangleCount = static_cast<int>(mesh.faces.size() / 3);
    plane.indices.assign(mesh.faces.begin(), mesh.faces.end());
    plane.vertices.clear();
    plane.morphPoints.clear();
    for (int i = 0; i < mesh.vertexCount; ++i) {
        const Vec2& p = mesh.positions[static_cast<std::size_t>(i)];
        const auto& uv = mesh.uvs[static_cast<std::size_t>(i)];
        // v is flipped between the design and the vertex. The second coordinate pair follows from
        // the position: a point at (200, 100) gets (1, 1).
        plane.vertices.push_back({p.x, p.y, z, 0, uv[0], 1.0f - uv[1], p.x * 0.005f, p.y * 0.01f});
    }
    if (plane.animated) {
        for (const Vec2& p : mesh.positions) {
            plane.morphPoints.push_back({p.x, p.y, z});
        }
    }
    return plane;
}

// A failed read is recorded without stopping the caller, which goes on with whatever `pixels`
// holds.
std::vector<DWORD> Frame(PreviewComposition& composition)
{
    composition.Draw();
    std::vector<DWORD> pixels;
    EXPECT_EQ(D3D_OK, ReadBackBuffer(composition.Device(), pixels, nullptr, nullptr));
    return pixels;
}

struct Size {
    unsigned width;
    unsigned height;
};

class PlaneCutRenderTest : public ::testing::TestWithParam<Size> {};

// Both frames come from one composition: the planes are exchanged inside the live scene between
// the two draws, so the mesh is the only thing meant to differ.
TEST_P(PlaneCutRenderTest, CutMeshesDrawTheSameFrameAsWholePlanes)
{
    // Must outlive `byImage`, which points into these designs.
    const std::vector<SceneDesign> designs = MakeSceneDesigns();
    for (const SceneDesign& design : designs) {
        SCOPED_TRACE(design.name);
        PreviewOptions options;
        options.programFolder = AQ_CONTENT_DIR;
        options.scene = design.name;
        options.width = GetParam().width;
        options.height = GetParam().height;
        options.seconds = 1.3f; // the swaying planes bent
        std::string error;
        std::unique_ptr<PreviewComposition> composition = PreviewComposition::Load(options, &error);
        if (!composition) {
            // On a build server a composition that can't be loaded is a failure; elsewhere the
            // test is skipped, along with the designs still to come.
            if (std::getenv("CI") != nullptr) {
                FAIL() << error;
            }
            GTEST_SKIP() << error;
        }
        const std::vector<DWORD> cut = Frame(*composition);

        std::map<std::string, const PlaneDesign*> byImage;
        for (const PlaneDesign& plane : design.planes) {
            byImage[plane.image] = &plane;
        }
        int replaced = 0;
        // List 0 keeps its loaded meshes: it holds the back plane, which fills the view and isn't
        // a see-through layer.
        for (int list = 1; list < AquariumScene::kPlaneLists; ++list) {
            for (ScenePlane& plane : g_globals.scene->planeLists[static_cast<std::size_t>(list)]) {
                const std::string& path = g_globals.textureSet->PathOf(plane.textureId);
                // Planes are matched by bare file name, with either kind of separator. Without a
                // separator, `npos + 1` wraps to 0 and the whole path is used.
                const auto found = byImage.find(path.substr(path.find_last_of("\\/") + 1));
                ASSERT_NE(found, byImage.end()) << path;
                plane = WholePlane(*found->second, plane);
                ++replaced;
            }
        }
        // Without a replaced plane the frame would be compared with itself and the test would pass
        // for nothing.
        ASSERT_GT(replaced, 0);
        // The new planes hold resting vertices, whereas the first frame showed the swaying ones
        // bent, so they need an update before the second draw.
        g_globals.scene->UpdatePlanes(0.0f);
        const std::vector<DWORD> whole = Frame(*composition);

        ASSERT_EQ(cut.size(), whole.size());
        int worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t i = 0; i < cut.size(); ++i) {
            // Compares the three colour bytes separately and leaves out the top byte. 0x00203040
            // against 0x00203242 differs by 2 in two channels, so `worst` becomes 2, which still
            // passes.
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((cut[i] >> shift) & 0xFF);
                const int b = static_cast<int>((whole[i] >> shift) & 0xFF);
                if (std::abs(a - b) > worst) {
                    worst = std::abs(a - b);
                    worstAt = i;
                }
            }
        }
        // Two levels: the rasteriser's rounding along the cells' shared edges, the size of the dither.
        EXPECT_LE(worst, 2) << "at pixel " << worstAt % options.width << "," << worstAt / options.width;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlaneCutRenderTest, ::testing::Values(Size{1280, 720}, Size{640, 360}),
                         [](const auto& info) {
                             // Gives names such as "1280x720"; GoogleTest accepts only letters,
                             // digits and underscores here.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
