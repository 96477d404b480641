// Scene benchmarks: welding a large part (hashed first-match search against the plain linear search),
// loading a scene of 45 planes, and the per-frame update of planes, water and bubbles.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

#include "SceneFixtures.h"
#include "common/Globals.h"
#include "log/TraceLog.h"
#include "scene/AquariumScene.h"
#include "scene/BubbleSystem.h"
#include "scene/MaterialLibrary.h"
#include "scene/StaticModel.h"
#include "scene/VertexWelder.h"
#include "scene/Water.h"

namespace {

// A grid mesh of about `vertices` distinct vertices, two triangles per cell, as its distinct vertices and the
// file indices of the triangles' corners.
struct GridMesh {
    std::vector<WeldVertex> vertices;
    std::vector<int> corners;
};

GridMesh Grid(int vertices)
{
    const int side = static_cast<int>(std::sqrt(static_cast<double>(vertices)));
    GridMesh mesh;
    mesh.vertices.resize(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            WeldVertex& v = mesh.vertices[static_cast<std::size_t>(y * side + x)];
            v.position = {x * 0.05f, y * 0.05f, std::sin(x * 0.3f) * 0.2f};
            v.normal = {0.0f, 0.0f, 1.0f};
            v.pairs[0] = {x / static_cast<float>(side), 1.0f - y / static_cast<float>(side)};
        }
    }
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
            mesh.corners.insert(mesh.corners.end(), {a, b, c, c, d, a});
        }
    }
    return mesh;
}

// The corners as a modelling tool exports them: every vertex repeated by each triangle that uses it.
std::vector<WeldVertex> GridCorners(int vertices)
{
    const GridMesh mesh = Grid(vertices);
    std::vector<WeldVertex> corners;
    for (int i : mesh.corners) {
        corners.push_back(mesh.vertices[static_cast<std::size_t>(i)]);
    }
    return corners;
}

void BM_WeldHashed(benchmark::State& state)
{
    const std::vector<WeldVertex> corners = GridCorners(static_cast<int>(state.range(0)));
    const WeldRule rule{1, 1};
    for (auto _ : state) {
        VertexWelder welder(rule);
        for (const WeldVertex& v : corners) {
            if (welder.Find(v) < 0) {
                welder.Add(v);
            }
        }
        benchmark::DoNotOptimize(welder.Vertices().size());
    }
    state.counters["corners"] = static_cast<double>(corners.size());
}
BENCHMARK(BM_WeldHashed)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_WeldLinear(benchmark::State& state)
{
    const std::vector<WeldVertex> corners = GridCorners(static_cast<int>(state.range(0)));
    const WeldRule rule{1, 1};
    for (auto _ : state) {
        std::vector<WeldVertex> welded;
        for (const WeldVertex& v : corners) {
            if (FindFirstMatchLinear(welded, v, rule) < 0) {
                welded.push_back(v);
            }
        }
        benchmark::DoNotOptimize(welded.size());
    }
}
BENCHMARK(BM_WeldLinear)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// 65,000 vertices at one position that differ only in their texture coordinates (a flattened or degenerate
// mesh): one hash cell holds them all unless the search tells them apart by more than their position.
void BM_WeldOnePosition(benchmark::State& state)
{
    const int pairs = static_cast<int>(state.range(0));
    std::vector<WeldVertex> corners(65000);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        WeldVertex& v = corners[i];
        v.normal = {0.0f, 1.0f, 0.0f};
        v.pairs[0] = {static_cast<float>(i % 256) * 0.01f, static_cast<float>(i / 256) * 0.01f};
        v.pairs[1] = v.pairs[0];
    }
    const WeldRule rule{pairs, pairs};
    for (auto _ : state) {
        VertexWelder welder(rule);
        for (const WeldVertex& v : corners) {
            if (welder.Find(v) < 0) {
                welder.Add(v);
            }
        }
        benchmark::DoNotOptimize(welder.Vertices().size());
    }
}
BENCHMARK(BM_WeldOnePosition)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole Load of an object file (binary form) holding one such part of 20,000 vertices: reading, welding
// and building the vertex bytes.
void BM_LoadObjectPart(benchmark::State& state)
{
    static TempFolder folder;
    static const bool written = [] {
        const GridMesh mesh = Grid(20000);
        PartSpec part;
        part.material = "paint";
        part.vertexCount = static_cast<int>(mesh.vertices.size());
        std::vector<float> uv;
        for (const WeldVertex& v : mesh.vertices) {
            part.positions.insert(part.positions.end(), v.position.begin(), v.position.end());
            part.normals.insert(part.normals.end(), v.normal.begin(), v.normal.end());
            uv.insert(uv.end(), {v.pairs[0][0], 1.0f - v.pairs[0][1], 0.0f});
        }
        part.faces = mesh.corners;
        part.uvSets = {uv};
        ObjectSpec object;
        object.parts.push_back(part);
        WriteObjectFile(folder.Str() + "/part.o3o", object, false);
        MaterialSpec paint;
        paint.name = "paint";
        paint.maps[0] = {true, "paint.tga", false, ""};
        WriteMaterialFile(folder.Str() + "/part.Material", 1, {paint}, false);
        return true;
    }();
    benchmark::DoNotOptimize(written);
    MaterialLibrary materials;
    materials.Load("part", folder.Str());
    g_globals.materials = &materials;
    for (auto _ : state) {
        StaticModel model;
        model.Load("part", folder.Str());
        benchmark::DoNotOptimize(model.parts[0].vertexCount);
    }
    g_globals.materials = nullptr;
}
BENCHMARK(BM_LoadObjectPart)->Unit(benchmark::kMillisecond);

// A scene folder of 15 planes per list, each its own object file of a 12 x 12 grid (121 vertices), five of
// them animated with 100 frames, plus water and bubbles.
class SceneFolder {
public:
    SceneFolder()
    {
        SetLogFolder("/nonexistent/aq_bench_logs");
        MaterialSpec paint;
        paint.name = "paint";
        paint.maps[0] = {true, "paint.tga", false, ""};
        WriteMaterialFile(Folder() + "/scene.Material", 1, {paint}, false);
        std::vector<NodeSpec> nodes;
        for (int i = 0; i < 45; ++i) {
            const bool animated = i % 9 == 0;
            WriteObjectFile(Folder() + "/plane" + std::to_string(i) + ".o3o", Plane(animated), false);
            NodeSpec n;
            n.name = "Plane_" + std::to_string(i / 15 + 1) + "_" + std::to_string(i);
            n.fileName = "plane" + std::to_string(i);
            n.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, static_cast<float>(i * 10), 0, -100};
            nodes.push_back(n);
        }
        WriteSceneModelFile(Folder() + "/scene.o3s", 8, {}, nodes, false);
        SceneSpec spec;
        spec.hasWater = true;
        spec.bubbles = true;
        spec.layers = {{25.0f, {}}, {15.0f, {}}};
        WriteSceneDescription(Folder(), spec, false);
    }
    std::string Folder() const { return folder_.Str(); }

private:
    static ObjectSpec Plane(bool animated)
    {
        constexpr int kSide = 11;
        ObjectSpec object;
        object.hasAnimation = animated;
        PartSpec part;
        part.material = "paint";
        part.vertexCount = (kSide + 1) * (kSide + 1);
        std::vector<float> uv;
        for (int frame = 0; frame < (animated ? 100 : 1); ++frame) {
            for (int y = 0; y <= kSide; ++y) {
                for (int x = 0; x <= kSide; ++x) {
                    part.positions.insert(part.positions.end(),
                                          {x * 10.0f, 0.0f, y * 10.0f + static_cast<float>(frame) * 0.1f});
                    part.normals.insert(part.normals.end(), {0, 1, 0});
                    if (frame == 0) {
                        uv.insert(uv.end(), {x / 11.0f, y / 11.0f, 0});
                    }
                }
            }
        }
        part.uvSets = {uv};
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int a = y * (kSide + 1) + x, b = a + 1, c = a + kSide + 2, d = a + kSide + 1;
                part.faces.insert(part.faces.end(), {a, b, c, c, d, a});
            }
        }
        object.parts.push_back(part);
        return object;
    }

    TempFolder folder_;
};

SceneFolder& Scene45()
{
    static SceneFolder folder;
    return folder;
}

void BM_LoadSceneOf45Planes(benchmark::State& state)
{
    const std::string folder = Scene45().Folder();
    for (auto _ : state) {
        MaterialLibrary materials;
        g_globals.materials = &materials;
        AquariumScene scene;
        scene.Load(folder);
        scene.BuildPlanes();
        benchmark::DoNotOptimize(scene.planeLists[0].size());
        g_globals.materials = nullptr;
    }
}
BENCHMARK(BM_LoadSceneOf45Planes)->Unit(benchmark::kMillisecond);

// One frame of AdvanceFrame's scene work: UpdatePlanes, WaterSurface::Update and BubbleSystem::Update, on the
// scene above with the water of scene.akw (25 x 10, 4100 vertices) and 100 bubble emitters in mode 0.
void BM_FrameUpdate(benchmark::State& state)
{
    MaterialLibrary materials;
    g_globals.materials = &materials;
    AquariumScene scene;
    scene.Load(Scene45().Folder());
    scene.BuildPlanes();
    g_globals.scene = &scene;
    const LightColour colour{0.8f, 0.9f, 1.0f, 1.0f};
    g_globals.lightColour = &colour;
    WaterSurface water;
    water.Create(100, scene.waterParams->width, scene.waterParams->depth, scene.waterParams->heightNear,
                 scene.waterParams->heightFar, scene.waterParams->depth, 0.11764706f);
    std::srand(0);
    BubbleSystem bubbles;
    bubbles.Create(100);
    for (int i = 0; i < 600; ++i) { // ten seconds of frames so the streams are full
        bubbles.Update(1.0f / 60.0f);
    }
    for (auto _ : state) {
        scene.UpdatePlanes(1.0f / 60.0f);
        water.Update(1.0f / 60.0f);
        bubbles.Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(bubbles.liveCount);
    }
    state.counters["bubbles"] = bubbles.liveCount;
    g_globals = Globals{};
}
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond);

// The same frame work on the default scene of the generated content (CoralReef) with the application's
// default of 100 bubbles in mode 0, when the build has made the content.
void BM_FrameUpdateDefaultScene(benchmark::State& state)
{
    SetLogFolder("/nonexistent/aq_bench_logs");
    InstallBackslashResolver();
    MaterialLibrary materials;
    g_globals.materials = &materials;
    AquariumScene scene;
    if (scene.Load(std::string(AQ_PROGRAM_DIR) + "/data/akw/CoralReef") != 0 || !scene.waterParams) {
        state.SkipWithError("the default content is not built");
        g_globals = Globals{};
        return;
    }
    scene.BuildPlanes();
    g_globals.scene = &scene;
    const LightColour colour{0.8f, 0.9f, 1.0f, 1.0f};
    g_globals.lightColour = &colour;
    const WaterParams& w = *scene.waterParams;
    WaterSurface water;
    water.Create(100, w.width, w.depth, w.heightNear, w.heightFar, w.depth, 0.11764706f);
    std::srand(0);
    BubbleSystem bubbles;
    bubbles.Create(100);
    for (int i = 0; i < 600; ++i) {
        bubbles.Update(1.0f / 60.0f);
    }
    for (auto _ : state) {
        scene.UpdatePlanes(1.0f / 60.0f);
        water.Update(1.0f / 60.0f);
        bubbles.Update(1.0f / 60.0f);
        benchmark::DoNotOptimize(bubbles.liveCount);
    }
    state.counters["bubbles"] = bubbles.liveCount;
    state.counters["water vertices"] = water.VertexCount();
    g_globals = Globals{};
}
BENCHMARK(BM_FrameUpdateDefaultScene)->Unit(benchmark::kMicrosecond);

} // namespace
