// AquariumScene: scene.akw, the painted planes, and the spatial queries of fish, food and bubbles.
#include "scene/AquariumScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/Globals.h"
#include "scene/ContentProblems.h"
#include "scene/MaterialLibrary.h"
#include "scene/SceneFileReader.h"
#include "scene/TextureSet.h"

namespace {

constexpr float kBackPlaneDepth = 30.0f;  // lists 0 and 1
constexpr float kFrontPlaneDepth = 10.0f; // list 2
constexpr int kCycleMilliseconds = 5600;
constexpr float kFieldOfView = 1.0466666f; // 3.14 / 3
// How much of the lit painting the caustic light leaves: the planes' stage 1 mixes it with the caustic.
constexpr DWORD kPlaneTextureFactor = 0xDFDFDFDFu;
// The merged back plane's white term is (1 - this) x (1 - a), 31/255 where the two passes have 32/255: the
// two passes round down by about one level where the painting is translucent (the opaque pass is stored in
// 8 bits, then blended in 8 bits), which the single pass, computed in one go, would not.
constexpr DWORD kMergedWhiteFactor = 0xE0E0E0E0u;

DWORD ChannelByte(float value)
{
    // Written as a negated comparison so that NaN ends up here too and never reaches the cast to
    // an integer.
    if (!(value > 0.0f)) {
        return 0;
    }
    return value >= 1.0f ? 255u : static_cast<DWORD>(value * 255.0f);
}

void LowerAscii(std::string& text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

} // namespace

DWORD CurrentLightVertexColour()
{
    // White leaves a texture unchanged when the two are multiplied, so no light colour means no
    // tint.
    if (!g_globals.lightColour) {
        return 0xFFFFFFFFu;
    }
    const LightColour& c = *g_globals.lightColour;
    return D3DCOLOR_ARGB(255, ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b));
}

int AquariumScene::Load(const std::string& folder)
{
    SceneFileReader in;
    if (!in.Open(folder + "/scene.akw")) {
        return -1;
    }
    std::string tag;
    in.ReadString(tag);
    // The tags are compared exactly as spelled here. Correcting the spelling would make such files
    // count as version 1, and the fields at the end of this method would no longer be read. An
    // unknown tag also counts as version 1.
    version = tag == "Vesion_2.0" ? 2 : tag == "Vesion_3.0" ? 3 : 1;

    std::string modelName;
    in.ReadString(modelName);
    if (MaterialLibrary* materials = CurrentMaterialLibrary()) {
        materials->SetPath(folder);
    }
    sceneModel = std::make_unique<SceneModel>();
    // A refused name leaves sceneModel empty but not null, and reading goes on, so the bounds and
    // layers are still loaded.
    if (AcceptContentPath(modelName, folder + "/scene.akw")) {
        sceneModel->Load(modelName, folder);
    }

    bool hasWater = false;
    in.ReadBool(hasWater);
    if (hasWater) {
        WaterParams water;
        // Values are read in the order of the file, and Skip steps over one that is not kept.
        // Removing or moving a call shifts every value after it.
        in.Skip();
        in.ReadFloat(water.width);
        in.ReadFloat(water.depth);
        in.ReadFloat(water.heightNear);
        in.ReadFloat(water.heightFar);
        in.Skip();
        waterParams = water;
    }
    in.ReadBool(bubblesEnabled);
    // Each value fills at most its field; one with fewer elements leaves the rest as they were.
    in.ReadFloats(depthRange.data(), 2);
    // Four pairs, each with the value at depthRange[0] followed by the value at depthRange[1];
    // BoundsAtDepth blends within each pair.
    in.ReadFloats(swimBounds.data(), 8);

    int layerCount = 0;
    in.ReadInt(layerCount);
    for (int i = 0; i < layerCount; ++i) {
        if (!in.Skip()) {
            break; // the file ends before its count
        }
        DepthLayer layer;
        in.ReadFloat(layer.z);
        int quadCount = 0;
        in.ReadInt(quadCount);
        // The count only tells whether an array follows. The number of quads comes from the array
        // itself, eight floats to a row: four corners as x, y pairs.
        if (quadCount > 0) {
            NumericArray quads;
            in.ReadArray(quads);
            const int rows = quads.RowsOf(8);
            layer.quads.resize(static_cast<std::size_t>(rows));
            for (int q = 0; q < rows; ++q) {
                for (int c = 0; c < 8; ++c) {
                    layer.quads[static_cast<std::size_t>(q)][static_cast<std::size_t>(c)] = quads.At(q, c, 8);
                }
            }
        }
        in.Skip();
        layers.push_back(std::move(layer));
    }

    // For version 1 these fields keep the values they had before the call.
    if (version >= 2) {
        in.ReadFloat(floorHeight);
        in.ReadFloats(bubbleSourceHeights.data(), 3);
    }
    if (version == 3) {
        int boxCount = 0;
        in.ReadInt(boxCount);
        for (int i = 0; i < boxCount; ++i) {
            ObstacleBox box;
            // Leaves the loop before the box is stored, whatever boxCount says.
            if (in.ReadFloats(box.bounds.data(), 6) < 0) {
                break;
            }
            boxes.push_back(box);
        }
    }
    return 0;
}

void AquariumScene::BuildPlanes()
{
    if (!planesPending || !sceneModel) {
        return;
    }
    for (SceneObject& object : sceneModel->objects) {
        LowerAscii(object.name);
        int list;
        if (object.name.find("plane_1") != std::string::npos) {
            list = 0;
        } else if (object.name.find("plane_2") != std::string::npos) {
            list = 1;
        } else if (object.name.find("plane_3") != std::string::npos) {
            list = 2;
        } else {
            continue;
        }
        std::vector<ScenePlane>& planes = planeLists[static_cast<std::size_t>(list)];
        if (!object.model || object.model->parts.empty() || !object.model->parts[0].material ||
            static_cast<int>(planes.size()) >= kPlanesPerList) {
            continue;
        }
        StaticModelPart& part = object.model->parts[0];
        const MaterialMap& base = part.material->Map(MapSlot::Basemap);
        const float ox = object.positionA.x;
        const float oy = object.positionA.y;
        const float z = list == 2 ? kFrontPlaneDepth : kBackPlaneDepth;

        ScenePlane plane;
        plane.textureId = base.present ? base.textureId : 0;
        plane.vertexCount = part.vertexCount;
        plane.triangleCount = part.triangleCount;
        plane.indices = part.indices;
        if (part.morphCount > part.vertexCount) {
            plane.frameCount = ScenePlane::kAnimatedFrames;
            plane.animated = true;
            plane.morphPoints.reserve(part.morphPositions.size());
            for (const Vec3f& p : part.morphPositions) {
                plane.morphPoints.push_back({ox + p.x, oy + (list == 0 ? p.z : p.y), z});
            }
            // The plane animates from its own placed copy; nothing reads the model's frames again, and
            // with their normals they are megabytes per swaying plant.
            std::vector<Vec3f>().swap(part.morphPositions);
            std::vector<Vec3f>().swap(part.morphNormals);
        }
        plane.vertices.resize(static_cast<std::size_t>(part.vertexCount));
        for (int i = 0; i < part.vertexCount; ++i) {
            const Vec3f p = part.PositionOf(i);
            const auto uv = part.FirstPairOf(i);
            PlaneVertex& v = plane.vertices[static_cast<std::size_t>(i)];
            v.x = ox + p.x;
            v.y = oy + p.z;
            v.z = z;
            v.colour = 0;
            v.u0 = uv[0];
            v.v0 = uv[1];
            v.u1 = v.x * 0.005f;
            v.v1 = v.y * 0.01f;
        }
        planes.push_back(std::move(plane));
    }
    planesPending = false;
}

void AquariumScene::UpdatePlanes(float dt)
{
    const DWORD light = CurrentLightVertexColour();
    for (auto& planes : planeLists) {
        for (ScenePlane& plane : planes) {
            if (!plane.animated) {
                for (PlaneVertex& v : plane.vertices) {
                    v.colour = 0xFFFFFFFFu;
                }
                continue;
            }
            // Kept within the cycle: a running total in a float stops growing by a frame time after days.
            plane.time = std::fmod(plane.time + dt, static_cast<float>(kCycleMilliseconds) / 1000.0f);
            const long long ms = static_cast<long long>(plane.time * 1000.0f);
            int frame = static_cast<int>(static_cast<double>(ms % kCycleMilliseconds) *
                                         (1.0 / kCycleMilliseconds) * 101.0);
            // The last 1/101 of the cycle computes frame 100; a model with fewer morph frames than the
            // cycle shows frame 0 where it has none.
            const std::size_t vc = static_cast<std::size_t>(plane.vertexCount);
            const std::size_t frames = vc ? plane.morphPoints.size() / vc : 0;
            if (frame < 0 || frame >= plane.frameCount || static_cast<std::size_t>(frame) >= frames) {
                frame = 0;
            }
            const bool hasFrame = static_cast<std::size_t>(frame) < frames;
            for (std::size_t j = 0; j < plane.vertices.size(); ++j) {
                PlaneVertex& v = plane.vertices[j];
                if (hasFrame) {
                    const Vec3f& p = plane.morphPoints[j + vc * static_cast<std::size_t>(frame)];
                    v.x = p.x;
                    v.y = p.y;
                    v.z = p.z;
                }
                v.colour = light;
            }
        }
    }
}

void AquariumScene::SetPlaneStates(IDirect3DDevice9* device)
{
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, kPlaneTextureFactor);
    // A painted plane's picture ends at its edges: wrapping would blend the opposite edge's texels into the
    // outermost pixels (the bottom of the scene into its top row). The caustics on stage 1 tile.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_LERP);
    device->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    D3DXMATRIX projection;
    D3DXMatrixOrthoLH(&projection, 800.0f, 596.0f, 0.1f, 100.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2);
}

void PlaneCache::Release()
{
    for (IDirect3DTexture9*& texture : textures) {
        if (texture != nullptr) {
            texture->Release();
            texture = nullptr;
        }
    }
    if (mergedBack != nullptr) {
        mergedBack->Release();
        mergedBack = nullptr;
    }
    mergedTried = false;
    swayingTried = false;
    for (std::vector<PlaneVertex>& v : vertices) {
        v.clear();
        v.shrink_to_fit();
    }
    built = false;
}

RECT AquariumScene::ScreenBounds(const ScenePlane& plane, UINT width, UINT height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    float left = w;
    float right = 0.0f;
    float top = h;
    float bottom = 0.0f;
    for (const PlaneVertex& v : plane.vertices) {
        const float x = (v.x / 800.0f + 0.5f) * w;
        const float y = (0.5f - v.y / 596.0f) * h;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    RECT part{static_cast<LONG>(std::floor(left)) - 1, static_cast<LONG>(std::floor(top)) - 1,
              static_cast<LONG>(std::ceil(right)) + 1, static_cast<LONG>(std::ceil(bottom)) + 1};
    part.left = std::clamp<LONG>(part.left, 0, static_cast<LONG>(width) - 1);
    part.top = std::clamp<LONG>(part.top, 0, static_cast<LONG>(height) - 1);
    part.right = std::clamp<LONG>(part.right, part.left + 1, static_cast<LONG>(width));
    part.bottom = std::clamp<LONG>(part.bottom, part.top + 1, static_cast<LONG>(height));
    return part;
}

bool AquariumScene::BuildPlaneCache(PlaneCache& cache, UINT width, UINT height, bool withMergedBack)
{
    IDirect3DDevice9* device = g_globals.device;
    TextureSet* textures = g_globals.textureSet;
    cache.Release();
    if (!device || !textures) {
        return false;
    }
    SetPlaneStates(device);
    // The painting alone, unlit (the light colour changes every few frames), over nothing. Stage 1 stays
    // as the frame has it, with a texture factor of 1 that keeps stage 0's texel whole: a shader of another
    // shape could take another sampling path of the driver and round some texels the other way.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    textures->Bind(1, 0);
    bool copied = true;
    for (int list = 0; list < kPlaneLists && copied; ++list) {
        const auto& planes = planeLists[static_cast<std::size_t>(list)];
        for (std::size_t i = 0; i < planes.size() && copied; ++i) {
            const ScenePlane& plane = planes[i];
            const std::size_t slot = static_cast<std::size_t>(list * kPlanesPerList) + i;
            if (plane.animated || plane.vertexCount <= 0 || plane.triangleCount <= 0 ||
                slot >= cache.textures.size()) {
                continue;
            }
            // The orthographic projection maps x -400 .. 400 and y 298 .. -298 onto the back buffer. The
            // picture keeps only the pixels around the plane (a pixel more on each side): the middle and
            // front planes cover the lower part of the screen only.
            const RECT part = ScreenBounds(plane, width, height);
            IDirect3DTexture9* texture = nullptr;
            if (FAILED(device->CreateTexture(static_cast<UINT>(part.right - part.left),
                                             static_cast<UINT>(part.bottom - part.top), 1, 0, D3DFMT_A8R8G8B8,
                                             D3DPOOL_MANAGED, &texture, nullptr))) {
                copied = false;
                break;
            }
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            textures->Bind(0, plane.textureId);
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(plane.vertexCount),
                                           static_cast<UINT>(plane.triangleCount), plane.indices.data(),
                                           D3DFMT_INDEX16, plane.vertices.data(), sizeof(PlaneVertex));
            cache.textures[slot] = texture;
            copied = SUCCEEDED(CopyBackBufferToTexture(device, texture, &part));
            const float w = static_cast<float>(width);
            const float h = static_cast<float>(height);
            const float partWidth = static_cast<float>(part.right - part.left);
            const float partHeight = static_cast<float>(part.bottom - part.top);
            std::vector<PlaneVertex>& screen = cache.vertices[slot];
            screen = plane.vertices;
            // A picture of the whole screen keeps the screen's own coordinates, rounded as they always were.
            const bool whole = part.right - part.left == static_cast<LONG>(width) &&
                               part.bottom - part.top == static_cast<LONG>(height);
            for (PlaneVertex& v : screen) {
                const float u = v.x / 800.0f + 0.5f;
                const float t = 0.5f - v.y / 596.0f;
                v.u0 = whole ? u : (u * w - static_cast<float>(part.left)) / partWidth;
                v.v0 = whole ? t : (t * h - static_cast<float>(part.top)) / partHeight;
            }
        }
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    RestorePerspective(device);
    if (!copied) {
        cache.Release();
        return false;
    }
    cache.built = true;
    if (withMergedBack) {
        BuildMergedBackPlane(cache, width, height);
    }
    ParkCachedPaintings(cache, *textures);
    return true;
}

void AquariumScene::ParkCachedPaintings(const PlaneCache& cache, TextureSet& textures) const
{
    // A painting stays while any plane still draws from it: one the cache has no picture of.
    std::array<bool, TextureSet::kMaxTextures> needed{};
    std::array<bool, TextureSet::kMaxTextures> cached{};
    for (int list = 0; list < kPlaneLists; ++list) {
        const auto& planes = planeLists[static_cast<std::size_t>(list)];
        for (std::size_t i = 0; i < planes.size(); ++i) {
            const int id = planes[i].textureId;
            if (id < 0 || id >= TextureSet::kMaxTextures) {
                continue;
            }
            const std::size_t slot = static_cast<std::size_t>(list * kPlanesPerList) + i;
            const bool fromCache =
                slot < cache.textures.size() && cache.textures[slot] != nullptr &&
                (planes[i].animated || cache.vertices[slot].size() == planes[i].vertices.size());
            (fromCache ? cached : needed)[static_cast<std::size_t>(id)] = true;
        }
    }
    textures.Bind(0, -1);
    for (int id = 0; id < TextureSet::kMaxTextures; ++id) {
        if (cached[static_cast<std::size_t>(id)] && !needed[static_cast<std::size_t>(id)]) {
            textures.Park(id);
        }
    }
}

bool AquariumScene::BuildMergedBackPlane(PlaneCache& cache, UINT width, UINT height)
{
    IDirect3DDevice9* device = g_globals.device;
    TextureSet* textures = g_globals.textureSet;
    const std::vector<ScenePlane>& back = planeLists[0];
    cache.mergedTried = true;
    if (!device || !textures || !cache.built || cache.mergedBack != nullptr || back.size() != 1 ||
        back[0].animated || cache.textures[0] == nullptr) {
        return false;
    }
    // Of the back plane picture's part of the screen, as the merged pass draws with that picture's
    // vertices.
    const RECT part = ScreenBounds(back[0], width, height);
    if (FAILED(device->CreateTexture(static_cast<UINT>(part.right - part.left),
                                     static_cast<UINT>(part.bottom - part.top), 1, 0, D3DFMT_A8R8G8B8,
                                     D3DPOOL_MANAGED, &cache.mergedBack, nullptr))) {
        return false;
    }
    const ScenePlane& plane = back[0];
    SetPlaneStates(device);
    // Drawn as BuildPlaneCache draws the resampled planes, but for the alpha.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, kMergedWhiteFactor);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE | D3DTA_COMPLEMENT);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    textures->Bind(0, plane.textureId);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(plane.vertexCount),
                                   static_cast<UINT>(plane.triangleCount), plane.indices.data(),
                                   D3DFMT_INDEX16, plane.vertices.data(), sizeof(PlaneVertex));
    const bool copied = SUCCEEDED(CopyBackBufferToTexture(device, cache.mergedBack, &part));
    if (!copied) {
        cache.mergedBack->Release();
        cache.mergedBack = nullptr;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_LERP);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    RestorePerspective(device);
    return copied;
}

namespace {

// The level of detail the device samples a plane's painting at, averaged over its triangles by their area on
// a back buffer of width x height: log2 of the longer of the painting's texel steps along a pixel's x and y
// (levelWidth x levelHeight is its first level). 0 for a plane that covers nothing.
double PlaneLevelOfDetail(const ScenePlane& plane, UINT width, UINT height, UINT levelWidth, UINT levelHeight)
{
    const auto pixelX = [width](const PlaneVertex& v) { return (v.x / 800.0 + 0.5) * width; };
    const auto pixelY = [height](const PlaneVertex& v) { return (0.5 - v.y / 596.0) * height; };
    double weighted = 0.0;
    double area = 0.0;
    for (std::size_t t = 0; t + 2 < plane.indices.size(); t += 3) {
        const PlaneVertex& a = plane.vertices[plane.indices[t]];
        const PlaneVertex& b = plane.vertices[plane.indices[t + 1]];
        const PlaneVertex& c = plane.vertices[plane.indices[t + 2]];
        const double e1x = pixelX(b) - pixelX(a);
        const double e1y = pixelY(b) - pixelY(a);
        const double e2x = pixelX(c) - pixelX(a);
        const double e2y = pixelY(c) - pixelY(a);
        const double det = e1x * e2y - e2x * e1y;
        if (std::fabs(det) < 1e-9) {
            continue;
        }
        const double t1u = (b.u0 - a.u0) * levelWidth;
        const double t1v = (b.v0 - a.v0) * levelHeight;
        const double t2u = (c.u0 - a.u0) * levelWidth;
        const double t2v = (c.v0 - a.v0) * levelHeight;
        const double alongX = std::hypot((t1u * e2y - t2u * e1y) / det, (t1v * e2y - t2v * e1y) / det);
        const double alongY = std::hypot((t2u * e1x - t1u * e2x) / det, (t2v * e1x - t1v * e2x) / det);
        const double rho = std::max(alongX, alongY);
        if (rho > 0.0) {
            weighted += std::log2(rho) * std::fabs(det);
            area += std::fabs(det);
        }
    }
    return area > 0.0 ? weighted / area : 0.0;
}

// A one-level picture of the painting's first level's size holding (1 - f) x level 0 + f x level 1 (the
// second level read bilinearly at the first one's texel centres, f in 256ths): what a trilinear read at a
// level of detail of f blends, so that one bilinear read of it gives nearly the same. Null when the
// painting's levels cannot be read or the texture cannot be made. The caller owns the texture.
IDirect3DTexture9* BlendLevels(IDirect3DDevice9* device, IDirect3DTexture9* painting, unsigned f)
{
    constexpr UINT base = 0;
    D3DSURFACE_DESC fine{};
    D3DSURFACE_DESC coarse{};
    if (FAILED(painting->GetLevelDesc(base, &fine)) || FAILED(painting->GetLevelDesc(base + 1, &coarse)) ||
        fine.Format != D3DFMT_A8R8G8B8 || coarse.Format != D3DFMT_A8R8G8B8) {
        return nullptr;
    }
    IDirect3DTexture9* blended = nullptr;
    if (FAILED(device->CreateTexture(fine.Width, fine.Height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                     &blended, nullptr))) {
        return nullptr;
    }
    D3DLOCKED_RECT fineBits{};
    D3DLOCKED_RECT coarseBits{};
    D3DLOCKED_RECT out{};
    bool locked = SUCCEEDED(painting->LockRect(base, &fineBits, nullptr, D3DLOCK_READONLY));
    if (locked && FAILED(painting->LockRect(base + 1, &coarseBits, nullptr, D3DLOCK_READONLY))) {
        painting->UnlockRect(base);
        locked = false;
    }
    if (locked && FAILED(blended->LockRect(0, &out, nullptr, 0))) {
        painting->UnlockRect(base + 1);
        painting->UnlockRect(base);
        locked = false;
    }
    if (!locked) {
        blended->Release();
        return nullptr;
    }
    const auto row = [](const D3DLOCKED_RECT& bits, UINT y) {
        return reinterpret_cast<DWORD*>(static_cast<std::uint8_t*>(bits.pBits) +
                                        static_cast<std::size_t>(y) * static_cast<std::size_t>(bits.Pitch));
    };
    // A finer texel's centre lies a quarter of a coarser texel from the nearest coarser centre: weights 3/4
    // and 1/4 on each axis, the edges clamped.
    const auto neighbours = [](UINT i, UINT count, UINT& nearer, UINT& farther) {
        nearer = std::min(i / 2, count - 1);
        farther = (i % 2 == 0) ? (nearer > 0 ? nearer - 1 : 0) : std::min(nearer + 1, count - 1);
    };
    for (UINT y = 0; y < fine.Height; ++y) {
        UINT y0 = 0;
        UINT y1 = 0;
        neighbours(y, coarse.Height, y0, y1);
        const DWORD* source = row(fineBits, y);
        const DWORD* closer = row(coarseBits, y0);
        const DWORD* further = row(coarseBits, y1);
        DWORD* target = row(out, y);
        for (UINT x = 0; x < fine.Width; ++x) {
            UINT x0 = 0;
            UINT x1 = 0;
            neighbours(x, coarse.Width, x0, x1);
            DWORD texel = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                const auto at = [shift](const DWORD* r, UINT i) { return (r[i] >> shift) & 0xFFu; };
                const unsigned up =
                    9 * at(closer, x0) + 3 * at(closer, x1) + 3 * at(further, x0) + at(further, x1);
                const unsigned mixed = ((256 - f) * 16 * at(source, x) + f * up + 2048) / 4096;
                texel |= static_cast<DWORD>(std::min(mixed, 255u)) << shift;
            }
            target[x] = texel;
        }
    }
    blended->UnlockRect(0);
    painting->UnlockRect(base + 1);
    painting->UnlockRect(base);
    return blended;
}

} // namespace

bool AquariumScene::BuildSwayingPlanes(PlaneCache& cache, UINT width, UINT height)
{
    IDirect3DDevice9* device = g_globals.device;
    TextureSet* textures = g_globals.textureSet;
    if (!device || !textures || !cache.built || cache.swayingTried) {
        return false;
    }
    cache.swayingTried = true;
    bool added = false;
    for (int list = 0; list < kPlaneLists; ++list) {
        const auto& planes = planeLists[static_cast<std::size_t>(list)];
        for (std::size_t i = 0; i < planes.size(); ++i) {
            const ScenePlane& plane = planes[i];
            const std::size_t slot = static_cast<std::size_t>(list * kPlanesPerList) + i;
            if (!plane.animated || plane.vertexCount <= 0 || plane.triangleCount <= 0 ||
                slot >= cache.textures.size() || cache.textures[slot] != nullptr) {
                continue;
            }
            textures->Bind(0, plane.textureId);
            IDirect3DTexture9* painting = textures->TextureOf(plane.textureId);
            D3DSURFACE_DESC first{};
            if (painting == nullptr || painting->GetLevelCount() < 2 ||
                FAILED(painting->GetLevelDesc(0, &first))) {
                continue;
            }
            // The sway barely changes how far the plant is minified, so the pose of this frame serves. A
            // plant minified further (a screen smaller than 1280x720) keeps its painting: there its level of
            // detail varies more about the mean, and the blended picture costs the frame's picture too much.
            const double lod = PlaneLevelOfDetail(plane, width, height, first.Width, first.Height);
            if (lod >= 1.0) {
                continue;
            }
            const auto f = static_cast<unsigned>(std::lround(std::max(lod, 0.0) * 256.0));
            IDirect3DTexture9* blended = BlendLevels(device, painting, f);
            if (blended == nullptr) {
                continue;
            }
            cache.textures[slot] = blended;
            added = true;
        }
    }
    textures->Bind(0, -1);
    if (added) {
        ParkCachedPaintings(cache, *textures);
    }
    return added;
}

bool AquariumScene::DrawCached(IDirect3DDevice9* device, const ScenePlane& plane, int slot) const
{
    if (cache_ == nullptr || (plane.animated && !swayingFromCache_) || slot >= PlaneCache::kSlots) {
        return false;
    }
    const auto at = static_cast<std::size_t>(slot);
    IDirect3DTexture9* texture = cache_->textures[at];
    if (texture == nullptr || (!plane.animated && cache_->vertices[at].size() != plane.vertices.size())) {
        return false;
    }
    // A swaying plane reads its blended levels where it reads its painting; a resting plane's vertices are
    // white, but whatever UpdatePlanes gave them is what is drawn.
    std::vector<PlaneVertex>& screen = cache_->vertices[at];
    if (!plane.animated) {
        for (std::size_t i = 0; i < screen.size(); ++i) {
            screen[i].colour = plane.vertices[i].colour;
        }
    }
    const PlaneVertex* vertices = plane.animated ? plane.vertices.data() : screen.data();
    constexpr D3DSAMPLERSTATETYPE kFilters[] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER};
    DWORD filters[3] = {};
    for (int f = 0; f < 3; ++f) {
        device->GetSamplerState(0, kFilters[f], &filters[f]);
    }
    // A resting plane's pixels meet its picture's texels 1:1; a swaying plane's painting is minified.
    const DWORD filter = plane.animated ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(plane.vertexCount),
                                   static_cast<UINT>(plane.triangleCount), plane.indices.data(),
                                   D3DFMT_INDEX16, vertices, sizeof(PlaneVertex));
    for (int f = 0; f < 3; ++f) {
        device->SetSamplerState(0, kFilters[f], filters[f]);
    }
    return true;
}

void AquariumScene::DrawList(IDirect3DDevice9* device, int list, bool restingOnly) const
{
    TextureSet* textures = g_globals.textureSet;
    const auto& planes = planeLists[static_cast<std::size_t>(list)];
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const ScenePlane& plane = planes[i];
        if (plane.vertexCount <= 0 || plane.triangleCount <= 0 || (restingOnly && plane.animated)) {
            continue;
        }
        if (DrawCached(device, plane, list * kPlanesPerList + static_cast<int>(i))) {
            continue;
        }
        if (textures) {
            textures->Bind(0, plane.textureId);
        }
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(plane.vertexCount),
                                       static_cast<UINT>(plane.triangleCount), plane.indices.data(),
                                       D3DFMT_INDEX16, plane.vertices.data(), sizeof(PlaneVertex));
    }
}

void AquariumScene::RestorePerspective(IDirect3DDevice9* device)
{
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, 1.0f, 0.1f, 100.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

void AquariumScene::DrawPlanes(int layerSlot, int causticTextureId)
{
    IDirect3DDevice9* device = g_globals.device;
    TextureSet* textures = g_globals.textureSet;
    if (!device) {
        return;
    }
    SetPlaneStates(device);
    if (layerSlot == -1) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        if (textures) {
            textures->Bind(1, 0);
        }
        DrawList(device, 0);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    } else {
        if (textures) {
            textures->Bind(1, causticTextureId);
        }
        if (layerSlot >= 0 && layerSlot < kPlaneLists) {
            DrawList(device, layerSlot);
        }
    }
    RestorePerspective(device);
}

bool AquariumScene::DrawMergedBackPlane(int causticTextureId)
{
    IDirect3DDevice9* device = g_globals.device;
    TextureSet* textures = g_globals.textureSet;
    if (!device || !textures || cache_ == nullptr || cache_->mergedBack == nullptr ||
        planeLists[0].size() != 1) {
        return false;
    }
    const ScenePlane& plane = planeLists[0][0];
    std::vector<PlaneVertex>& screen = cache_->vertices[0];
    if (plane.animated || screen.size() != plane.vertices.size()) {
        return false;
    }
    for (std::size_t i = 0; i < screen.size(); ++i) {
        screen[i].colour = plane.vertices[i].colour;
    }
    SetPlaneStates(device);
    // With the lit colour L and caustic K the two passes give t L P + (1 - t) (1 - a) + (1 - t) a K: stage 0
    // makes the first two terms (t L is the diffuse colour with an ambient material of t) and the alpha
    // (1 - t) a, stage 1 adds that alpha times K.
    D3DMATERIAL9 material{};
    device->GetMaterial(&material);
    D3DMATERIAL9 scaled = material;
    const float t = static_cast<float>(kPlaneTextureFactor & 0xFF) / 255.0f;
    scaled.Ambient = {material.Ambient.r * t, material.Ambient.g * t, material.Ambient.b * t,
                      material.Ambient.a};
    device->SetMaterial(&scaled);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SUBTRACT);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    device->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    constexpr D3DSAMPLERSTATETYPE kFilters[] = {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER};
    DWORD filters[3] = {};
    for (int f = 0; f < 3; ++f) {
        device->GetSamplerState(0, kFilters[f], &filters[f]);
    }
    device->SetTexture(0, cache_->mergedBack);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    textures->Bind(1, causticTextureId);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(plane.vertexCount),
                                   static_cast<UINT>(plane.triangleCount), plane.indices.data(),
                                   D3DFMT_INDEX16, screen.data(), sizeof(PlaneVertex));
    for (int f = 0; f < 3; ++f) {
        device->SetSamplerState(0, kFilters[f], filters[f]);
    }
    device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_CURRENT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetMaterial(&material);
    SetPlaneStates(device);
    RestorePerspective(device);
    return true;
}

void AquariumScene::DrawCoverMask(bool back, bool middle, bool front)
{
    IDirect3DDevice9* device = g_globals.device;
    if (!device) {
        return;
    }
    // The planes' own states and stage 0 alpha, so each pixel's alpha is the one the planes draw with; only
    // stage 1's colour, which the alpha does not depend on, is left out.
    SetPlaneStates(device);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_EQUAL);
    device->SetRenderState(D3DRS_ALPHAREF, 255);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    const bool levels[kPlaneLists] = {back, middle, front};
    for (int list = 0; list < kPlaneLists; ++list) {
        if (levels[list]) {
            device->SetRenderState(D3DRS_STENCILREF, static_cast<DWORD>(list + 1));
            DrawList(device, list, true);
        }
    }
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_LERP);
    RestorePerspective(device);
}

int AquariumScene::LayerForDepth(float z) const
{
    const int count = LayerCount();
    // Relies on layers in ascending z, the order in which the file must list them, as Load does
    // not sort. The result counts from the far end: with layers at 10, 20 and 30, z 5 gives 2, z
    // 15 gives 1, z 25 gives 0 and z 30 or more gives -1.
    for (int i = 0; i < count; ++i) {
        if (z < layers[static_cast<std::size_t>(i)].z) {
            return count - i - 1;
        }
    }
    return -1;
}

DepthBounds AquariumScene::BoundsAtDepth(const D3DXVECTOR3& position) const
{
    // The two ends of depthRange must differ. `t` is not clamped, so a position outside the range
    // extends the bounds in a straight line. With a range of 10 to 30, z 15 gives t 0.25, and a
    // pair of 100 and 200 becomes 125.
    const float t = (position.z - depthRange[0]) / (depthRange[1] - depthRange[0]);
    const auto mix = [t](float nearValue, float farValue) { return (1.0f - t) * nearValue + t * farValue; };
    return DepthBounds{mix(swimBounds[0], swimBounds[1]), mix(swimBounds[2], swimBounds[3]),
                       mix(swimBounds[4], swimBounds[5]), mix(swimBounds[6], swimBounds[7])};
}

// A ray from (x, y) towards (x + 10000, y + 25000): an edge whose corners lie on both sides of the ray's line
// (side values of opposite sign, or zero) counts as crossed unless the point and the ray's far end lie
// strictly on the same side of the edge. An odd number of crossings means inside.
bool AquariumScene::PointInPolygon(const float* corners, int cornerCount, float x, float y)
{
    const float farX = x + 10000.0f;
    const float farY = y + 25000.0f;
    int crossings = 0;
    for (int j = 0; j < cornerCount; ++j) {
        // The last corner connects back to the first, so the corners are given without repeating
        // one.
        const int k = (j + 1) % cornerCount;
        const float ax = corners[2 * j], ay = corners[2 * j + 1];
        const float bx = corners[2 * k], by = corners[2 * k + 1];
        // This is the cross product of the ray's direction (10000, 25000) with the vector to the
        // corner, divided by 5000; only its sign is used.
        const float sa = 2.0f * (ay - y) - 5.0f * (ax - x);
        const float sb = 2.0f * (by - y) - 5.0f * (bx - x);
        if (sa * sb > 0.0f) {
            continue;
        }
        const float ex = bx - ax, ey = by - ay;
        const float crossPoint = ex * (y - ay) - ey * (x - ax);
        const float crossFar = ex * (farY - ay) - ey * (farX - ax);
        if (crossPoint * crossFar > 0.0f) {
            continue;
        }
        // For the square (0, 0) to (10, 10) and the point (5, 5), the ray's line meets the bottom
        // and top edges. The bottom edge has the point and the far end on the same side and is
        // passed over, so the count is 1: inside.
        ++crossings;
    }
    return (crossings & 1) != 0;
}

bool AquariumScene::PathCrossesLayerQuad(const D3DXVECTOR3& position, const D3DXVECTOR3& direction) const
{
    // The path looked at is 1.5 times `direction`, so the length of that vector matters, not just
    // where it points.
    const float endX = position.x + 1.5f * direction.x;
    const float endY = position.y + 1.5f * direction.y;
    const float endZ = position.z + 1.5f * direction.z;
    // A path at constant depth passes through no layer, and it would make the division below one
    // by zero.
    if (position.z == endZ) {
        return false;
    }
    const float nearZ = std::fmin(position.z, endZ);
    const float farZ = std::fmax(position.z, endZ);
    for (const DepthLayer& layer : layers) {
        // Both limits are strict, so a layer exactly at the start or end of the path does not
        // count as crossed.
        if (!(layer.z > nearZ && layer.z < farZ)) {
            continue;
        }
        // The fraction of the path at which it reaches the layer: from z 10 to 16 with a layer at
        // 12, t is 1/3. x and y are taken at that point.
        const float t = (position.z - layer.z) / (position.z - endZ);
        const float x = (1.0f - t) * position.x + t * endX;
        const float y = (1.0f - t) * position.y + t * endY;
        for (const auto& quad : layer.quads) {
            if (PointInPolygon(quad.data(), 4, x, y)) {
                return true;
            }
        }
    }
    return false;
}

bool AquariumScene::InsideBox(const D3DXVECTOR3& position, D3DXVECTOR3& pushSigns) const
{
    const float p[3] = {position.x, position.y, position.z};
    for (const ObstacleBox& box : boxes) {
        const auto& b = box.bounds;
        bool inside = true;
        for (int a = 0; a < 3 && inside; ++a) {
            // Bounds hold the three minima, then the three maxima, in the order x, y, z. A point
            // on a face counts as inside.
            inside = b[static_cast<std::size_t>(a)] <= p[a] && p[a] <= b[static_cast<std::size_t>(a + 3)];
        }
        if (!inside) {
            continue;
        }
        float signs[3];
        for (int a = 0; a < 3; ++a) {
            const float toMax = b[static_cast<std::size_t>(a + 3)] - p[a];
            const float fromMin = p[a] - b[static_cast<std::size_t>(a)];
            // Points towards the nearer face on each axis: in a box from 0 to 10, a point at 7 has
            // 3 left to the maximum and gets +1. A point exactly in the middle also gets +1.
            signs[a] = toMax <= fromMin ? 1.0f : -1.0f;
        }
        // Written only when a box contains the point; otherwise the caller's vector keeps its
        // value. Where boxes overlap, the first in file order decides.
        pushSigns = D3DXVECTOR3(signs[0], signs[1], signs[2]);
        return true;
    }
    return false;
}
