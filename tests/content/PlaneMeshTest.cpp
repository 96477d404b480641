// The see-through planes' meshes of the generated scenes against their pictures: every texel with alpha
// above zero lies inside the mesh, and the mesh leaves out the picture's empty area.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "LoadedContent.h"

namespace {

// Texels of a picture whose centres lie inside one of the plane's triangles in texture space.
std::vector<bool> CoveredTexels(const ScenePlane& plane, int width, int height)
{
    std::vector<bool> covered(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    for (int t = 0; t < plane.triangleCount; ++t) {
        float u[3];
        float v[3];
        for (int k = 0; k < 3; ++k) {
            const PlaneVertex& p = plane.vertices[plane.indices[static_cast<std::size_t>(3 * t + k)]];
            u[k] = p.u0 * static_cast<float>(width);
            v[k] = p.v0 * static_cast<float>(height);
        }
        const float det = (v[1] - v[2]) * (u[0] - u[2]) + (u[2] - u[1]) * (v[0] - v[2]);
        if (std::fabs(det) < 1e-9f) {
            continue;
        }
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({u[0], u[1], u[2]}))) - 1);
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({u[0], u[1], u[2]}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({v[0], v[1], v[2]}))) - 1);
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({v[0], v[1], v[2]}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                const float py = static_cast<float>(y) + 0.5f;
                const float wa = ((v[1] - v[2]) * (px - u[2]) + (u[2] - u[1]) * (py - v[2])) / det;
                const float wb = ((v[2] - v[0]) * (px - u[2]) + (u[0] - u[2]) * (py - v[2])) / det;
                const float wc = 1.0f - wa - wb;
                // Texel centres on the mesh's outer edge (half a texel in from the picture's) count.
                constexpr float kEdge = -1e-3f;
                if (wa >= kEdge && wb >= kEdge && wc >= kEdge) {
                    covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)] = true;
                }
            }
        }
    }
    return covered;
}

TEST(PlaneMeshTest, SeeThroughPlanesCoverEveryPaintedTexelAndLeaveTheEmptyAreaOut)
{
    LoadedContent content;
    content.LoadScenes();
    ASSERT_EQ(content.scenes.size(), 3u);
    for (const auto& [name, scene] : content.scenes) {
        double pictureTexels = 0.0;
        double coveredTexels = 0.0;
        for (int list = 1; list < AquariumScene::kPlaneLists; ++list) {
            for (const ScenePlane& plane : scene->planeLists[static_cast<std::size_t>(list)]) {
                SCOPED_TRACE(name + " " + content.textures.PathOf(plane.textureId));
                const Picture& image = content.ImageOf(plane.textureId);
                ASSERT_FALSE(image.Empty());
                const std::vector<bool> covered = CoveredTexels(plane, image.width, image.height);
                int painted = 0;
                int outside = 0;
                for (int y = 0; y < image.height; ++y) {
                    for (int x = 0; x < image.width; ++x) {
                        if (image.At(x, y)[3] > 0) {
                            ++painted;
                            outside += covered[static_cast<std::size_t>(y) * image.width + x] ? 0 : 1;
                        }
                    }
                }
                EXPECT_GT(painted, 0);
                EXPECT_EQ(outside, 0) << "of " << painted << " painted texels";
                pictureTexels += static_cast<double>(image.width) * image.height;
                for (bool c : covered) {
                    coveredTexels += c ? 1.0 : 0.0;
                }
            }
        }
        // Most of a see-through layer is empty water: the meshes leave out well over a third of it.
        EXPECT_LT(coveredTexels / pictureTexels, 0.65) << name;
    }
}

} // namespace
