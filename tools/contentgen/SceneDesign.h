// SceneDesign: everything the generator knows about one scene before it writes it: the painted planes (which
// plane list, which part of the view, how large their images are, whether they sway, and how they are
// painted), and the spatial data of scene.akw derived from the same figures: depth layers with their
// blocking quads, obstacle boxes, swim bounds, floor and bubble heights, and the water surface.
//
// Painted planes are drawn with an orthographic view of 800 x 596 units; fish and bubbles with a perspective
// of vertical field of view 1.0466666 and aspect 1 from the origin. A point (x, y) of the painted view
// lies in front of the world point (x * s / 400, y * s / 298, z) with s = z * tan(1.0466666 / 2).
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace camera {
constexpr float kFieldOfView = 1.0466666f;
constexpr float kHalfWidth = 400.0f;  // of the painted view
constexpr float kHalfHeight = 298.0f; // of the painted view: 596 / 2
inline float HalfExtentAt(float z)
{
    return z * std::tan(kFieldOfView * 0.5f);
}
inline float WorldX(float viewX, float z)
{
    return viewX / kHalfWidth * HalfExtentAt(z);
}
inline float WorldY(float viewY, float z)
{
    return viewY / kHalfHeight * HalfExtentAt(z);
}
inline float ViewX(float worldX, float z)
{
    return worldX / HalfExtentAt(z) * kHalfWidth;
}
inline float ViewY(float worldY, float z)
{
    return worldY / HalfExtentAt(z) * kHalfHeight;
}
} // namespace camera

struct PlaneDesign {
    std::string object;   // scene object name, containing plane_1, plane_2 or plane_3
    std::string material; // material name, also the object file's name
    std::string image;    // the painted image's file name
    int list = 0;         // 0 back, 1 middle, 2 front
    Rect area;            // the part of the painted view the plane covers
    int width = 0;        // image size in pixels
    int height = 0;
    bool animated = false;
    float swayAmplitude = 0.0f; // sideways travel of the plane's top, in view units
    float swayBase = -300.0f;   // height below which the plane holds still
    int columns = 1;            // mesh cells across and up (more for swaying planes)
    int rows = 1;
    std::function<void(Canvas&)> paint;
};

struct LayerDesign {
    float z = 0.0f;
    std::vector<std::array<float, 8>> quads; // x0, y0, ... x3, y3 in world units at depth z
};

struct BoxDesign {
    std::array<float, 6> values; // min x, y, z, max x, y, z
};

struct SceneDesign {
    std::string name;
    std::array<float, 4> water{}; // width, depth, heightNear, heightFar
    bool bubbles = true;
    std::array<float, 2> depthRange{};
    std::array<float, 8> bounds{};   // xMin near, far, xMax near, far, yMin near, far, yMax near, far
    std::vector<LayerDesign> layers; // nearest first
    float floorHeight = -3.2f;
    std::array<float, 3> bubbleHeights{};
    std::vector<BoxDesign> boxes;
    std::vector<PlaneDesign> planes; // in drawing order within each list
    Color light;                     // a typical light colour, for the settings picture
};

// The three default scenes: CoralReef, KelpForest and PlantedTank (a freshwater tank with rocks).
std::vector<SceneDesign> MakeSceneDesigns();
// Lagoon, the scene of the example archive: a shallow variant of the reef, at half the image resolution.
SceneDesign MakeExampleSceneDesign();

// Paints a plane at its own image size (or at width x height when given).
Canvas PaintPlane(const PlaneDesign& plane, int width = 0, int height = 0);
// The settings dialog's small picture of a scene: its planes composed and lit, `width` x `height`.
Image PaintScenePicture(const SceneDesign& scene, int width, int height);
