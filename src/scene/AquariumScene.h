// The aquarium scene of one scene folder: its description file scene.akw (swim volume, depth layers with
// blocking quads, obstacle boxes, floor, bubble heights, water) and its scene model, whose plane objects
// become the flat painted layers drawn back to front with an orthographic projection.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/D3DX.h"
#include "scene/SceneModel.h"

class TextureSet;

// A depth layer: the depth of a painted layer and the quads of it that fish cannot swim through.
struct DepthLayer {
    float z = 0.0f;
    std::vector<std::array<float, 8>> quads; // x0, y0, x1, y1, x2, y2, x3, y3
};

// Inclusive bounds: minimum x, y, z, then maximum x, y, z.
struct ObstacleBox {
    std::array<float, 6> bounds{};
};

struct WaterParams {
    float width = 0.0f;
    float depth = 0.0f;
    float heightNear = 0.0f;
    float heightFar = 0.0f;
};

// Position, diffuse colour, the painted texture pair and the caustic pair: 32 bytes.
struct PlaneVertex {
    float x, y, z;
    DWORD colour;
    float u0, v0;
    float u1, v1;
};
static_assert(sizeof(PlaneVertex) == 32);

struct ScenePlane {
    static constexpr int kAnimatedFrames = 100;

    int frameCount = 0; // 100 for an animated plane
    float time = 0.0f;
    bool animated = false;
    int textureId = 0;
    std::vector<Vec3f> morphPoints; // every vertex of every frame, placed
    std::vector<PlaneVertex> vertices;
    int vertexCount = 0;
    int triangleCount = 0;
    std::vector<std::uint16_t> indices;
};

// One screen's resting planes resampled to its back buffer: each plane's picture as the device samples it
// at every pixel of the part of the screen it covers, so that drawing the plane reads one texel per pixel
// instead of filtering its painting. A swaying plane's slot, once BuildSwayingPlanes has filled it, holds the
// first two levels of its painting blended once as the screen's frames blend them (no vertices: the plane
// reads it as it reads the painting).
// Owned by the application per screen; the textures belong to that screen's device.
struct PlaneCache {
    static constexpr int kSlots = 3 * 15;
    std::array<IDirect3DTexture9*, kSlots> textures{};
    std::array<std::vector<PlaneVertex>, kSlots> vertices; // texture pair 0 at the vertex's screen point
    // For a back list of one resting plane: its two passes' terms that do not change from frame to frame,
    // texture factor t and painting P with alpha a: colour P, alpha about (1 - t) x (1 - a). Null otherwise.
    IDirect3DTexture9* mergedBack = nullptr;
    bool built = false;
    bool mergedTried = false;
    bool swayingTried = false;

    // Releases the textures and forgets the build.
    void Release();
};

// The swim limits at a depth.
struct DepthBounds {
    float xMin, xMax, yMin, yMax;
};

class AquariumScene {
public:
    static constexpr int kPlaneLists = 3;
    static constexpr int kPlanesPerList = 15;

    // Reads "<folder>/scene.akw" and the scene model it names. 0 on success; -1 when the file cannot be
    // opened (the scene keeps its defaults: no model, no water, no bubbles, no layers).
    int Load(const std::string& folder);

    // Makes the painted planes from the plane objects of the scene model, once, after the material textures
    // are registered. Objects beyond 15 of one list are left out. An animated plane's model part gives up
    // its morph frames (positions and normals) to the plane, which keeps them placed.
    void BuildPlanes();
    // Advances the animated planes by dt seconds and colours every plane with the current light colour.
    void UpdatePlanes(float dt);
    // Draws the planes of one layer slot (-1 is the opaque background, 0 .. 2 the lists; 3 and above only
    // set the states) with the caustic frame on stage 1, then restores the perspective projection.
    void DrawPlanes(int layerSlot, int causticTextureId);
    // The cover mask, drawn into a clear stencil without colour: every pixel that a resting (not animated)
    // plane paints opaquely (texture alpha 255) gets the level of the last such plane list: 1 for the back
    // list (its blended pass then hides the opaque one), 2 for the middle list, 3 for the front list, each
    // only when asked for. Draws that come before a list's planes can then skip the pixels of its level and
    // above with a stencil test, and the picture stays the same. Restores the projection and depth test as
    // DrawPlanes does.
    void DrawCoverMask(bool back, bool middle, bool front);
    // Fills `cache` for the current device: every resting plane drawn alone into the back buffer with the
    // frame's own sampler states and its part of the back buffer (ScreenBounds) copied into a texture (the
    // back buffer is cleared to black afterwards). The paintings that only cached planes read are then parked
    // in the current texture set (their memory given back; a draw that binds one creates it again). Call
    // inside the frame's scene, after the sampler states are set. False, with the cache left empty, when the
    // device cannot copy its back buffer. withMergedBack adds the merged back plane's picture before the
    // parking.
    bool BuildPlaneCache(PlaneCache& cache, UINT width, UINT height, bool withMergedBack = false);
    // Adds the merged back plane's picture (see PlaneCache::mergedBack) to a built cache, once per build:
    // later calls do nothing. Call as BuildPlaneCache; after it, this binds the back plane's painting, which
    // brings a parked one back. False when the back list is not one resting plane or the device cannot copy
    // its back buffer.
    bool BuildMergedBackPlane(PlaneCache& cache, UINT width, UINT height);
    // The back list in one pass instead of DrawPlanes(-1, ...) and DrawPlanes(0, ...) (the opaque pass, then
    // the caustic light blended with the painting's alpha), from the cache's merged picture: the same
    // picture but for the rounding of the stored terms, where nothing is drawn between the two passes.
    // False, drawing nothing, when the cache in use has no merged picture.
    bool DrawMergedBackPlane(int causticTextureId);
    // Adds the swaying planes' pictures to a built cache, once per build: for each swaying plane, the two
    // levels of its painting that a trilinear read on this back buffer blends (from the level of detail of
    // its triangles in this frame's pose), blended once into a picture of the first level's size, which
    // frames read with one bilinear level (the sway barely changes how far the plant is minified). Only
    // for a plant drawn between its first two levels; one minified further keeps its painting. The
    // paintings that no plane draws from any more are then parked. Call as BuildPlaneCache. False, adding
    // nothing, when no swaying plane qualifies or none's painting has two readable A8R8G8B8 levels.
    bool BuildSwayingPlanes(PlaneCache& cache, UINT width, UINT height);
    // The cache DrawPlanes and DrawCoverMask read resting planes from, and with `swaying` the swaying planes
    // too where it holds their pictures; null (the default) draws every plane from its painting.
    void UsePlaneCache(PlaneCache* cache, bool swaying = false)
    {
        cache_ = cache != nullptr && cache->built ? cache : nullptr;
        swayingFromCache_ = swaying;
    }

    // The layer slot a depth lies in: layerCount - i - 1 for the first layer i deeper than z, -1 when none.
    int LayerForDepth(float z) const;
    DepthBounds BoundsAtDepth(const D3DXVECTOR3& position) const;
    // True when the path from position over 1.5 x direction crosses a blocking quad of a layer between.
    bool PathCrossesLayerQuad(const D3DXVECTOR3& position, const D3DXVECTOR3& direction) const;
    // The first box holding position: true, with a sign per axis that points to the nearer face.
    bool InsideBox(const D3DXVECTOR3& position, D3DXVECTOR3& pushSigns) const;

    // The ray-crossing test of a point against a polygon of corners (x, y) (see the .cpp).
    static bool PointInPolygon(const float* corners, int cornerCount, float x, float y);

    int version = 1;
    std::vector<ObstacleBox> boxes;
    std::array<float, 3> bubbleSourceHeights{-10.0f, -13.0f, -5.0f};
    float floorHeight = -3.2f;
    std::vector<DepthLayer> layers;
    std::array<float, 2> depthRange{};
    std::array<float, 8> swimBounds{}; // xMin near/far, xMax near/far, yMin near/far, yMax near/far
    bool planesPending = true;
    bool bubblesEnabled = false;
    std::optional<WaterParams> waterParams;
    std::array<std::vector<ScenePlane>, kPlaneLists> planeLists;
    std::unique_ptr<SceneModel> sceneModel;

    int LayerCount() const { return static_cast<int>(layers.size()); }

private:
    static void SetPlaneStates(IDirect3DDevice9* device);
    void DrawList(IDirect3DDevice9* device, int list, bool restingOnly = false) const;
    void ParkCachedPaintings(const PlaneCache& cache, TextureSet& textures) const;
    // The part of a width x height back buffer that the plane covers, with a pixel more on each side (at
    // least one pixel, inside the back buffer).
    static RECT ScreenBounds(const ScenePlane& plane, UINT width, UINT height);
    // Draws one plane from its cached picture; false when the cache has none for it.
    bool DrawCached(IDirect3DDevice9* device, const ScenePlane& plane, int slot) const;
    PlaneCache* cache_ = nullptr;
    bool swayingFromCache_ = false;
    static void RestorePerspective(IDirect3DDevice9* device);
};

// The current light colour as an opaque vertex colour: red, green and blue x 255, truncated (each channel
// clamped to 0..1 first); white while the frame update has not set a colour.
DWORD CurrentLightVertexColour();
