// Fish benchmarks: skinning throughput with 2 and 4 influences a vertex, a tank of fish updated for one
// frame (behaviour, animation mixing, hierarchy and skinning), and loading a skinned mesh file.
#include <benchmark/benchmark.h>

#include <cmath>

#include "FishFixtures.h"
#include "SceneFixtures.h"
#include "common/Globals.h"
#include "common/Random.h"
#include "fish/Fish.h"
#include "scene/AquariumScene.h"
#include "scene/MaterialLibrary.h"

namespace {

// The mesh's indices are stored as 16-bit signed values, so this count must stay within 32,768.
constexpr int kVertices = 1500;
constexpr int kBones = 8;

// A chain of 8 bones along +y, each turned a little about z.
CSkeleton BenchSkeleton()
{
    CSkeleton s;
    s.version = 1.0f;
    s.bones.resize(kBones);
    for (int i = 0; i < kBones; ++i) {
        CBone& b = s.bones[static_cast<std::size_t>(i)];
        // Bone 0 gets parent -1 and is the root; every other bone hangs from the one before it.
        b.parent = i - 1;
        b.localPosition = {0.0f, i > 0 ? 1.0f : 0.0f, 0.0f};
        // Each bone is offset 1 from its parent, so bone i rests at y = i, and -i brings its
        // vertices back to its own origin: bone 3 rests at 0 + 1 + 1 + 1 = 3 and gets -3.
        b.invBindTranslation = {0.0f, -static_cast<float>(i), 0.0f};
        if (i + 1 < kBones) {
            b.children = {i + 1};
        }
    }
    return s;
}

// A swimming animation: every bone sways about z over 1 s with 5 keys.
CAnimation BenchAnimation(float duration)
{
    CAnimation a;
    a.duration = duration;
    for (int bone = 0; bone < kBones; ++bone) {
        CTrack t;
        t.bone = bone;
        for (int k = 0; k <= 4; ++k) {
            // The keys are a quarter turn apart, so key 4 repeats key 0 and the loop closes
            // without a jump; bone 0 goes through 0, 0.2, 0, -0.2, 0 radians. Adding the bone
            // number shifts each bone one radian further along the wave.
            const float angle =
                0.2f * std::sin(static_cast<float>(k) * 1.5707964f + static_cast<float>(bone));
            // The translation repeats the skeleton's own offset so the bones keep their spacing,
            // and the rotation is a quaternion about z, hence the half angles. With a duration of
            // 1.5 the keys fall 0.375 s apart.
            t.keys.push_back(CKey{duration * static_cast<float>(k) / 4.0f,
                                  {0.0f, bone > 0 ? 1.0f : 0.0f, 0.0f},
                                  {0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)}});
        }
        a.tracks.push_back(t);
    }
    return a;
}

// 1,500 vertices along the chain with `influences` bones each (weights summing to 1), one texture pair.
CSkinnedMesh BenchMesh(int influences)
{
    CSkinnedMesh mesh;
    mesh.version = 2.0f;
    CMeshElement e;
    e.stride = 8;
    e.vertexCount = kVertices;
    for (int v = 0; v < kVertices; ++v) {
        // Spreads the vertices over y from 0 to just under 7, the span between the first and last
        // bone: vertex 750 lands at 3.5 and vertex 1499 at about 6.995.
        const float y = static_cast<float>(v) * (kBones - 1) / kVertices;
        e.vertices.insert(e.vertices.end(), {std::cos(static_cast<float>(v)), y,
                                             std::sin(static_cast<float>(v)), 1.0f, 0.0f, 0.0f, 0.5f, 0.5f});
        CInfluence in;
        for (int j = 0; j < influences; ++j) {
            // Starts at the bone at or below the vertex and takes the following ones. The modulo
            // keeps the index inside the skeleton: at y = 6.9 with 4 influences the bones are 6,
            // 7, 0 and 1.
            in.bones.push_back((static_cast<int>(y) + j) % kBones);
            in.weights.push_back(1.0f / static_cast<float>(influences));
        }
        e.influences.push_back(in);
    }
    // Each triangle takes three consecutive vertices, so 1,500 vertices give 1,498 triangles and
    // 4,494 indices.
    for (int t = 0; t + 2 < kVertices; ++t) {
        e.indices.insert(e.indices.end(), {static_cast<std::int16_t>(t), static_cast<std::int16_t>(t + 1),
                                           static_cast<std::int16_t>(t + 2)});
    }
    e.triangleCount = static_cast<int>(e.indices.size() / 3);
    mesh.elements = {e};
    return mesh;
}

// One kind's shared content and any number of instances of it.
struct BenchKind {
    explicit BenchKind(int influences)
    {
        skeleton = BenchSkeleton();
        for (int i = 0; i < 3; ++i) {
            animations[i] =
                CAnimationEntry{"a", std::make_unique<CAnimation>(BenchAnimation(1.0f + 0.5f * i)), 1};
        }
        meshInfluences = influences;
    }
    // The models point at this object's skeleton and animations, so the BenchKind must stay in
    // place and outlive every fish it makes. The mesh is not shared: each call builds another one.
    std::unique_ptr<CFish> NewFish()
    {
        auto fish = std::make_unique<CFish>();
        fish->model = std::make_unique<CModel>();
        fish->model->skeleton = &skeleton;
        for (CAnimationEntry& a : animations) {
            fish->model->AddAnimation(&a);
        }
        fish->instance = std::make_unique<CModelInstance>();
        fish->instance->Create(fish->model.get());
        // A deque keeps its existing elements in place on push_back, so the entry addresses given
        // to earlier fish stay valid; a vector could move them as it grows.
        meshes.push_back(CMeshEntry{"m", std::make_unique<CSkinnedMesh>(BenchMesh(meshInfluences)), 1});
        fish->instance->AttachMesh(&meshes.back());
        fish->instance->mixer.SetChannel(0, 1.0f, 0.0f);
        return fish;
    }
    CSkeleton skeleton;
    CAnimationEntry animations[3];
    std::deque<CMeshEntry> meshes;
    int meshInfluences = 2;
};

void BM_Skinning(benchmark::State& state)
{
    BenchKind kind(static_cast<int>(state.range(0)));
    auto fish = kind.NewFish();
    // One update poses the bones before the loop, which then skins the same pose repeatedly, so
    // animation and hierarchy stay out of the measured time.
    fish->instance->Update(0.3f);
    CElementInstance& element = fish->instance->meshes[0].elements[0];
    for (auto _ : state) {
        element.Skin(fish->instance->pose.bones);
        benchmark::DoNotOptimize(element.vertices.data());
    }
    // Items are vertices, so the 2 and 4 influence runs compare directly as vertices per second.
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_Skinning)->Arg(2)->Arg(4);

// One frame of a tank: pair separation, then every fish's update (behaviour step, animation at its speed,
// hierarchy, skinning), as the frame update runs them.
void BM_FishUpdate(benchmark::State& state)
{
    AquariumScene scene;
    scene.depthRange = {4.0f, 14.0f};
    scene.swimBounds = {-6.0f, -9.0f, 6.0f, 9.0f, -3.0f, -4.0f, 3.0f, 4.0f};
    g_globals.scene = &scene;
    // A fixed seed starts the random sequence at the same point for every run.
    SeedRand(1);
    // Declared before the fish list, so the fish are destroyed first, while the skeleton,
    // animations and meshes they use still exist.
    BenchKind kind(2);
    FishList fish;
    for (int i = 0; i < state.range(0); ++i) {
        fish.push_back(kind.NewFish());
    }
    for (auto _ : state) {
        SeparatePairs(fish);
        for (auto& f : fish) {
            f->Update(1.0f / 60.0f);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    g_globals.scene = nullptr;
}
BENCHMARK(BM_FishUpdate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_MeshLoad(benchmark::State& state)
{
    const bool text = state.range(0) != 0;
    TempFolder folder;
    MaterialSpec body;
    // The element below refers to its material by this same name, so the two must match.
    body.name = "Body";
    body.maps[0] = MapSpec{true, "body.tga", false, ""};
    WriteMaterialFile(folder.Str() + "/fish.Material", 1, {body}, true);
    MaterialLibrary materials;
    materials.Load("fish", folder.Str());
    g_globals.materials = &materials;
    MeshSpec spec;
    ElementSpec e;
    e.material = "Body";
    const CSkinnedMesh source = BenchMesh(2);
    const CMeshElement& s = source.elements[0];
    // Splits the interleaved 8-float vertices into the separate arrays of the file spec: floats 0
    // to 2 are the position and 3 to 5 the normal. The texture coordinates are not copied, as they
    // are 0.5 throughout and are filled in below.
    for (int v = 0; v < kVertices; ++v) {
        const float* p = &s.vertices[8 * static_cast<std::size_t>(v)];
        e.positions.insert(e.positions.end(), p, p + 3);
        e.normals.insert(e.normals.end(), p + 3, p + 6);
        const CInfluence& in = s.influences[static_cast<std::size_t>(v)];
        e.influences.push_back(InfluenceSpec{{in.bones.begin(), in.bones.end()}, in.weights});
    }
    e.textureSets = {std::vector<float>(2 * kVertices, 0.5f)};
    e.indices.assign(s.indices.begin(), s.indices.end());
    spec.elements = {e};
    const std::string path = folder.Str() + "/fish.om3";
    WriteMeshFile(path, spec, text);
    for (auto _ : state) {
        // A new mesh for each pass, so every load starts from an empty object; destroying the
        // previous one is part of the measured time.
        CSkinnedMesh mesh;
        mesh.Load(path);
        benchmark::DoNotOptimize(mesh.elements.data());
    }
    g_globals.materials = nullptr;
    state.SetLabel(text ? "text" : "binary");
}
BENCHMARK(BM_MeshLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
