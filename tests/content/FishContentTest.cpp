// The generated fish kinds, loaded as the saver loads them (CFish::Load through the process-wide stores):
// complete and quiet, skinning data that the skinning can trust, a skeleton that is one tree, animations that
// loop and blend in phase, and the model-space conventions of the fish's draw transform (nose along the
// swimming direction, back up, turns bending toward the side the heading turns to).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <unzip.h>

#include "ContentFiles.h"
#include "common/Globals.h"
#include "fish/Fish.h"
#include "log/TraceLog.h"
#include "platform/Files.h"
#include "scene/LoaderMessages.h"
#include "scene/Material.h"
#include "scene/MaterialLibrary.h"
#include "scene/TextureSet.h"

namespace {

// Loads the fish kinds that config.cfg lists and checks the resulting models, skinning data,
// skeletons and animations, then their shape in world space. FishLoad owns the texture and
// material stores, points g_globals at them, runs the loader and gathers its messages and failed
// opens. The fixture does this once for the suite and sets the globals again for each test, so the
// tests share the same fish and a pose or heading set by one stays until another changes it. The
// geometry tests pose a fish, average slices of its body with Centroid, and compare the directions
// between them with CFish::Direction. The last test unpacks the example archive into a scratch
// folder and loads it through a FishLoad of its own.
constexpr float kPi = 3.14159265f;

// The message handler is a plain function without a context argument, so its target list is passed
// through this pointer. It is set only while FishLoad::Load runs and does not own the list.
std::vector<std::string>* g_messages = nullptr;

void CaptureMessage(const char* text, const char* caption)
{
    if (g_messages != nullptr) {
        g_messages->push_back(std::string(caption) + ": " + text);
    }
}

// Loads fish kinds from folders below the current directory's data/fish, collecting loader messages and the
// data files that would not open.
struct FishLoad {
    // The stores are declared before the fish, so they are destroyed after them: members go in
    // reverse order.
    TextureSet textures;
    MaterialLibrary library;
    std::vector<std::pair<std::string, std::unique_ptr<CFish>>> fish;
    std::vector<std::string> messages;
    std::vector<std::string> failedOpens;

    void Load(const std::vector<std::string>& kinds)
    {
        // A log folder of its own, so that the files.tra read afterwards holds the opens of this
        // load and nothing from earlier runs.
        const std::filesystem::path logs =
            std::filesystem::temp_directory_path() / ("aq_fish_logs_" + std::to_string(::getpid()));
        std::filesystem::remove_all(logs);
        std::filesystem::create_directories(logs);
        const std::string previousLogs = LogFolder();
        SetLogFolder(logs.string());
        // The loader works through the process-wide stores, so these pointers must be set before
        // the first CFish::Load.
        g_globals.textureSet = &textures;
        g_globals.materials = &library;
        UseFileLayerForDataFiles();
        g_messages = &messages;
        const LoaderMessageHandler previous = SetLoaderMessageHandler(&CaptureMessage);
        for (const std::string& kind : kinds) {
            auto f = std::make_unique<CFish>();
            f->Load("data/fish/" + kind);
            fish.emplace_back(kind, std::move(f));
        }
        library.SetPath(std::nullopt);
        // Textures are loaded once, after the kinds have been loaded, and before the previous
        // handler returns, so that messages about them are collected as well.
        library.LoadTextures(std::nullopt);
        SetLoaderMessageHandler(previous);
        g_messages = nullptr;
        SetDataFilePathResolver(nullptr);
        // Opens are judged from the log: the lines with this mark are kept as failures. If there
        // is no log file the loop does not run and the list stays empty.
        std::ifstream in(logs / "files.tra");
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("N I E") != std::string::npos) {
                failedOpens.push_back(line);
            }
        }
        // The earlier log folder is set again before this one is deleted, so later log lines do
        // not go to a removed folder.
        SetLogFolder(previousLogs);
        std::filesystem::remove_all(logs);
    }

    // The destructor's body runs before the members are destroyed, so the globals stop pointing at
    // the stores before these go.
    ~FishLoad() { g_globals = Globals{}; }
};

// Row vector times matrix, as Direct3D lays it out: the translation is in the fourth row and w is
// taken as 1. With identity axes and a fourth row of (1, 2, 8), the origin maps to (1, 2, 8).
D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y, float z)
{
    return {x * m._11 + y * m._21 + z * m._31 + m._41, x * m._12 + y * m._22 + z * m._32 + m._42,
            x * m._13 + y * m._23 + z * m._33 + m._43};
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 Minus(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The vector must not have zero length; callers pass differences between centroids of separate
// parts of the body.
D3DXVECTOR3 Unit(const D3DXVECTOR3& a)
{
    const float l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

// The opaque body element of a loaded fish as posed now.
const CElementInstance* Body(const CFish& fish)
{
    // Takes the first element whose material is not drawn in the blended pass, which leaves the
    // fins out of the measurements. The result is null when there is none, and Centroid relies on
    // finding one.
    for (const CMeshInstance& mesh : fish.instance->meshes) {
        for (const CElementInstance& e : mesh.elements) {
            if (e.material != nullptr && !e.material->blendedPass) {
                return &e;
            }
        }
    }
    return nullptr;
}

// World-space centroid of the posed body vertices whose model coordinate `axis` (0 x, 1 y, 2 z) lies in the
// given share [from, to] of the body's range along it.
D3DXVECTOR3 Centroid(const CFish& fish, int axis, float from, float to)
{
    const CElementInstance& e = *Body(fish);
    // The vertices are one flat float array; stride is the number of floats per vertex, and the
    // position is in the first three.
    const auto stride = static_cast<std::size_t>(e.element->stride);
    float lo = 1e9f, hi = -1e9f;
    // The range is taken from the vertices as posed, not from the rest pose, so the shares follow
    // the fish as it bends.
    for (std::size_t i = 0; i < e.vertices.size(); i += stride) {
        lo = std::min(lo, e.vertices[i + static_cast<std::size_t>(axis)]);
        hi = std::max(hi, e.vertices[i + static_cast<std::size_t>(axis)]);
    }
    const D3DXMATRIX world = fish.WorldMatrix();
    D3DXVECTOR3 sum;
    int n = 0;
    for (std::size_t i = 0; i < e.vertices.size(); i += stride) {
        // With a range from -2 to 2, a coordinate of 1.6 gives 3.6 / 4 = 0.9. The outermost
        // vertices give exactly 0 and 1, so a slice that reaches an end holds at least one vertex,
        // while an inner slice depends on the mesh having vertices there.
        const float f = (e.vertices[i + static_cast<std::size_t>(axis)] - lo) / (hi - lo);
        if (f >= from && f <= to) {
            // The slice is chosen in model space and averaged in world space, so the result
            // includes heading, pitch and position.
            const D3DXVECTOR3 p = Apply(world, e.vertices[i], e.vertices[i + 1], e.vertices[i + 2]);
            sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
            ++n;
        }
    }
    return {sum.x / static_cast<float>(n), sum.y / static_cast<float>(n), sum.z / static_cast<float>(n)};
}

// The kinds are loaded once for the suite. The members are static because googletest makes a new
// fixture object for each test.
class FishContentTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Through the file layer, which keeps its own idea of the current directory.
        previous_ = std::filesystem::current_path();
        // The loader is given paths relative to the current directory, so it must be the content
        // folder before Load and stay so while tests read "data/fish/..." themselves.
        SetCurrentDirectory(AQ_CONTENT_DIR);
        load_ = new FishLoad;
        load_->Load(ConfiguredFishKinds());
    }
    static void TearDownTestSuite()
    {
        // Deleting the load also resets g_globals, through its destructor.
        delete load_;
        load_ = nullptr;
        SetCurrentDirectory(previous_.c_str());
    }
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test's body, so too few kinds are reported here
        // instead of letting loops over an almost empty list pass.
        ASSERT_GE(load_->fish.size(), 8u) << "config.cfg lists the default kinds";
        // TearDown clears the globals after each test, so they are pointed at the shared stores
        // again here.
        g_globals.textureSet = &load_->textures;
        g_globals.materials = &load_->library;
    }
    void TearDown() override { g_globals = Globals{}; }

    static FishLoad* load_;
    static std::filesystem::path previous_;
};

FishLoad* FishContentTest::load_ = nullptr;
std::filesystem::path FishContentTest::previous_;

TEST_F(FishContentTest, EveryKindLoadsWholeAndQuietly)
{
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(load_->messages.empty()) << load_->messages.front();
    EXPECT_TRUE(load_->failedOpens.empty()) << load_->failedOpens.front();
    for (const auto& [kind, fish] : load_->fish) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(fish->instance);
        EXPECT_EQ(fish->model->animations.size(), 3u); // swimming, left, right
        ASSERT_EQ(fish->instance->meshes.size(), 1u);
        const auto& elements = fish->instance->meshes[0].elements;
        // Fatal, because the checks below index elements 0 and 1 directly.
        ASSERT_EQ(elements.size(), 2u);
        // An opaque body for the first pass and blended fins for the second, both textured.
        ASSERT_NE(elements[0].material, nullptr);
        ASSERT_NE(elements[1].material, nullptr);
        EXPECT_FALSE(elements[0].material->blendedPass);
        EXPECT_TRUE(elements[1].material->blendedPass);
        for (const CElementInstance& e : elements) {
            // Eight floats per vertex: three for the position, three for the normal and two for
            // the texture pair.
            EXPECT_EQ(e.element->stride, 8); // position, normal, one texture pair
            EXPECT_GT(e.triangleCount, 0);
        }
        const Picture picture = ReadPicture("data/fish/" + kind + "/fish.bmp");
        EXPECT_GT(picture.width, 60);
        EXPECT_GT(picture.height, 30);
    }
    // Every texture the kinds registered decodes, with alpha where the fins are see-through.
    ASSERT_GE(load_->textures.Count(), 8);
    for (int id = 0; id < load_->textures.Count(); ++id) {
        std::string path = load_->textures.PathOf(id);
        // The stored path may use backslashes, which are ordinary characters in file names here,
        // so they are turned into slashes before the file is opened directly.
        std::replace(path.begin(), path.end(), '\\', '/');
        const Picture skin = ReadPicture(path);
        ASSERT_FALSE(skin.Empty()) << path;
        int clear = 0;
        for (std::size_t i = 3; i < skin.rgba.size(); i += 4) {
            // Alpha below 128 counts as clear. One such pixel is enough, and a texture without an
            // alpha cut-out has none.
            clear += skin.rgba[i] < 128 ? 1 : 0;
        }
        EXPECT_GT(clear, 0) << path;
    }
}

TEST_F(FishContentTest, SkinningDataNamesRealBonesAndVertices)
{
    for (const auto& [kind, fish] : load_->fish) {
        SCOPED_TRACE(kind);
        const int bones = static_cast<int>(fish->model->skeleton->bones.size());
        for (const CElementInstance& instance : fish->instance->meshes[0].elements) {
            const CMeshElement& e = *instance.element;
            // Influences run parallel to the vertices, one entry for each, so the loop can use the
            // same index for both.
            ASSERT_EQ(static_cast<int>(e.influences.size()), e.vertexCount);
            for (int v = 0; v < e.vertexCount; ++v) {
                const CInfluence& inf = e.influences[static_cast<std::size_t>(v)];
                ASSERT_GE(inf.Count(), 1) << v;
                ASSERT_LE(inf.Count(), 4) << v;
                float sum = 0.0f;
                for (int i = 0; i < inf.Count(); ++i) {
                    EXPECT_GE(inf.bones[static_cast<std::size_t>(i)], 0) << v;
                    EXPECT_LT(inf.bones[static_cast<std::size_t>(i)], bones) << v;
                    EXPECT_GE(inf.weights[static_cast<std::size_t>(i)], 0.0f) << v;
                    sum += inf.weights[static_cast<std::size_t>(i)];
                }
                // Weights such as 0.5, 0.3 and 0.2 add up to 1. With a smaller sum, blending the
                // bones would shrink the vertex toward the origin instead of averaging their
                // movement.
                EXPECT_NEAR(sum, 1.0f, 1e-4f) << "vertex " << v;
            }
            EXPECT_EQ(instance.keptCount, e.vertexCount); // detail 1.0
            EXPECT_EQ(instance.triangleCount, e.triangleCount);
            for (std::int16_t index : instance.indices) {
                ASSERT_GE(index, 0);
                ASSERT_LT(index, e.vertexCount);
            }
            // The collapse order holds at every level: each collapsed vertex falls onto an earlier one, and
            // at the lowest detail every index still names a kept vertex.
            ASSERT_GT(e.collapsibleCount, 0);
            ASSERT_EQ(static_cast<int>(e.collapse.size()), e.vertexCount);
            // Collapsible vertices are at the end of the array: with 300 vertices and 250
            // collapsible ones, 0 to 49 are kept at the lowest level and 50 to 299 are checked
            // here.
            const int kept = e.vertexCount - e.collapsibleCount;
            for (int v = kept; v < e.vertexCount; ++v) {
                const int target = e.collapse[static_cast<std::size_t>(v)].Target();
                EXPECT_GE(target, 0) << v;
                // A target strictly below its own vertex means that following targets goes
                // downward and must end, at the latest among the kept vertices.
                EXPECT_LT(target, v) << v;
            }
            for (float level : {0.5f, 0.0f}) {
                // A separate instance takes the lower detail, so the shared fish keeps its full
                // detail for the other tests.
                CElementInstance lower(e, bones);
                lower.SetDetail(level);
                EXPECT_LT(lower.triangleCount, e.triangleCount) << level;
                EXPECT_GT(lower.triangleCount, 0) << level;
                // Three indices per triangle, and only the triangles of the current level are
                // looked at; entries beyond them are not part of it.
                for (int i = 0; i < 3 * lower.triangleCount; ++i) {
                    ASSERT_LT(lower.indices[static_cast<std::size_t>(i)], lower.keptCount) << level;
                }
            }
        }
    }
}

TEST_F(FishContentTest, SkeletonIsOneTreeFromBoneZero)
{
    for (const auto& [kind, fish] : load_->fish) {
        SCOPED_TRACE(kind);
        const std::vector<CBone>& bones = fish->model->skeleton->bones;
        ASSERT_GT(bones.size(), 3u);
        EXPECT_EQ(bones[0].parent, -1);
        // Exactly one bone has no parent. Together with the check of bone 0 above, this makes bone
        // 0 the only root.
        EXPECT_EQ(std::count_if(bones.begin(), bones.end(), [](const CBone& b) { return b.parent == -1; }),
                  1);
        // Walking the child lists from bone 0 meets every bone exactly once, each from its own parent.
        std::vector<int> seen(bones.size(), 0);
        std::vector<int> stack{0};
        while (!stack.empty()) {
            const int b = stack.back();
            stack.pop_back();
            // The visit is counted inside the check, so a second arrival gives 2 and ends the
            // test; a loop in the child lists therefore cannot keep the walk running.
            ASSERT_EQ(++seen[static_cast<std::size_t>(b)], 1) << "bone " << b << " reached twice";
            for (int c : bones[static_cast<std::size_t>(b)].children) {
                ASSERT_EQ(bones[static_cast<std::size_t>(c)].parent, b);
                stack.push_back(c);
            }
        }
        // A bone that no child list leads to still has 0 here, so the count falls short of the
        // number of bones.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(bones.size()));
    }
}

TEST_F(FishContentTest, AnimationsLoopAndShareOneCycle)
{
    for (const auto& [kind, fish] : load_->fish) {
        SCOPED_TRACE(kind);
        const int bones = static_cast<int>(fish->model->skeleton->bones.size());
        // Animation 0 is the swimming cycle, and its duration is the measure for the two turns.
        const CAnimation& swim = *fish->model->FindAnimation(0)->entry->object;
        ASSERT_GT(swim.duration, 0.2f);
        for (int index : {0, 1, 2}) {
            const CAnimation& a = *fish->model->FindAnimation(index)->entry->object;
            // Turns blend with swimming in phase only when the cycles are equally long.
            EXPECT_FLOAT_EQ(a.duration, swim.duration) << index;
            ASSERT_FALSE(a.tracks.empty());
            for (const CTrack& t : a.tracks) {
                ASSERT_GE(t.bone, 0);
                ASSERT_LT(t.bone, bones);
                ASSERT_GE(t.keys.size(), 2u);
                EXPECT_FLOAT_EQ(t.keys.front().time, 0.0f);
                // Keys reach from 0 to the full duration, so there is no stretch of the cycle
                // before the first key or after the last.
                EXPECT_FLOAT_EQ(t.keys.back().time, a.duration);
                for (std::size_t k = 1; k < t.keys.size(); ++k) {
                    // Strictly rising times leave no interval of zero length between neighbouring
                    // keys, over which an interpolation would divide by zero.
                    EXPECT_GT(t.keys[k].time, t.keys[k - 1].time);
                }
                // The cycle closes without a jump.
                const CKey& first = t.keys.front();
                const CKey& last = t.keys.back();
                // The quaternions are compared component by component, so the last key must also
                // have the same sign as the first: q and -q are the same rotation but would fail
                // here.
                EXPECT_NEAR(first.rotation.x, last.rotation.x, 1e-6f);
                EXPECT_NEAR(first.rotation.y, last.rotation.y, 1e-6f);
                EXPECT_NEAR(first.rotation.z, last.rotation.z, 1e-6f);
                EXPECT_NEAR(first.rotation.w, last.rotation.w, 1e-6f);
                EXPECT_NEAR(first.position.x, last.position.x, 1e-6f);
                EXPECT_NEAR(first.position.y, last.position.y, 1e-6f);
                EXPECT_NEAR(first.position.z, last.position.z, 1e-6f);
            }
        }
    }
}

TEST_F(FishContentTest, NosePointsAlongTheSwimmingDirectionWithTheBackUp)
{
    struct Course {
        float heading, pitch;
    };
    // Level courses to both sides and straight ahead, then two with pitch up and down, so that a
    // wrong sign or a swapped axis shows in at least one.
    const Course courses[] = {{-90.0f, 0.0f}, {90.0f, 0.0f}, {0.0f, 0.0f}, {35.0f, 25.0f}, {-150.0f, -30.0f}};
    for (const auto& [kind, fish] : load_->fish) {
        SCOPED_TRACE(kind);
        // A step of zero asks for a pose without moving the animation on.
        fish->instance->Update(0.0f);
        for (const Course& c : courses) {
            fish->heading = c.heading;
            fish->pitch = c.pitch;
            fish->position = D3DXVECTOR3(1.0f, 2.0f, 8.0f);
            const D3DXVECTOR3 d = fish->Direction();
            // Model y runs from tail to nose, so the last tenth minus the first 15 percent points
            // forward.
            const D3DXVECTOR3 forward =
                Unit(Minus(Centroid(*fish, 1, 0.9f, 1.0f), Centroid(*fish, 1, 0.0f, 0.15f)));
            // A dot product of unit vectors above 0.97 means an angle below about 14 degrees,
            // which leaves room for the bend of the swimming pose.
            EXPECT_GT(Dot(forward, d), 0.97f) << "heading " << c.heading << " pitch " << c.pitch;
            // The back is checked on level courses alone: at a pitch of 25 degrees the up vector's
            // y falls to about 0.91, below the limit, although the fish is posed correctly.
            if (c.pitch == 0.0f) {
                const D3DXVECTOR3 up =
                    Unit(Minus(Centroid(*fish, 2, 0.9f, 1.0f), Centroid(*fish, 2, 0.0f, 0.1f)));
                EXPECT_GT(up.y, 0.95f) << "heading " << c.heading;
            }
        }
        // A size that suits the swim volume (about 12 units across at mid depth).
        fish->heading = -90.0f;
        fish->pitch = 0.0f;
        // The length is measured along the swimming direction between the mean points of the two
        // end slices, so it comes out slightly shorter than the tips.
        const float length =
            Dot(Minus(Centroid(*fish, 1, 0.97f, 1.0f), Centroid(*fish, 1, 0.0f, 0.03f)), fish->Direction());
        EXPECT_GT(length, 0.2f);
        EXPECT_LT(length, 1.4f);
    }
}

// Uses one heading for both turns and switches back to swimming after each, because the fish are
// shared with the other tests.
TEST_F(FishContentTest, TurnsBendTheFishTowardTheNewHeading)
{
    // The behaviour plays animation 1 (left.oa3) while the heading falls and 2 while it rises: bent into a
    // C, nose and tail both lie on the side the heading turns to, at every moment of the cycle.
    for (const auto& [kind, fish] : load_->fish) {
        SCOPED_TRACE(kind);
        for (int animation : {1, 2}) {
            CFish& f = *fish;
            f.heading = 20.0f;
            f.pitch = 0.0f;
            f.position = D3DXVECTOR3(0.0f, 0.0f, 8.0f);
            const float turn = animation == 1 ? -1.0f : 1.0f;
            const D3DXVECTOR3 d = f.Direction();
            // A quarter turn from the heading toward the turn. For heading 20 and animation 1, h
            // is -70 degrees and side is about (0.94, 0, 0.34); for animation 2, h is 110 degrees
            // and side is the exact opposite.
            const float h = (f.heading + turn * 90.0f) * kPi / 180.0f;
            const D3DXVECTOR3 side{-std::sin(h), 0.0f, std::cos(h)}; // where the heading turns to
            f.instance->SelectAnimation(animation);
            // Some time passes after the switch before anything is measured, so that the pose is
            // not taken at the moment the turn starts.
            f.instance->Update(0.6f);
            const float cycle = f.instance->mixer.cycle;
            for (int step = 0; step < 4; ++step) {
                // Four steps of a quarter cycle cover one full cycle, so the bend is seen at
                // different phases of the tail beat.
                f.instance->Update(cycle * 0.25f);
                const D3DXVECTOR3 middle = Centroid(f, 1, 0.45f, 0.6f);
                const D3DXVECTOR3 nose = Unit(Minus(Centroid(f, 1, 0.92f, 1.0f), middle));
                const D3DXVECTOR3 tail = Unit(Minus(Centroid(f, 1, 0.0f, 0.08f), middle));
                // Both ends are measured from the middle. A straight fish gives about 0 for both
                // and fails; an S shape gives one positive and one negative value and fails too.
                EXPECT_GT(Dot(nose, side), 0.05f) << "animation " << animation << " step " << step;
                EXPECT_GT(Dot(tail, side), 0.05f) << "animation " << animation << " step " << step;
                // Despite the bend, the front half must still point within about 45 degrees of the
                // swimming direction.
                EXPECT_GT(Dot(nose, d), 0.7f);
            }
            f.instance->SelectAnimation(0);
            f.instance->Update(0.6f);
        }
    }
}

// The example fish archive unpacked as the installer does makes a kind that loads whole.
TEST(ExampleFishArchiveTest, UnpackedKindLoadsWhole)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("aq_fish_archive_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    // Creates the folder above the kind but not the kind's own, which has to come from the
    // archive's folder entry.
    std::filesystem::create_directories(root / "data/fish");
    unzFile zip = unzOpen(ContentPath("examples/Guppy.fish").c_str());
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    do {
        unz_file_info info{};
        char name[256] = {};
        ASSERT_EQ(unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        const std::filesystem::path target = root / "data/fish" / name;
        // A stored entry is taken as a folder. In a do-while loop, continue jumps to the
        // condition, so it still moves on to the next entry.
        if (info.compression_method == 0) {
            std::filesystem::create_directories(target);
            continue;
        }
        std::vector<char> data(info.uncompressed_size);
        ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
        ASSERT_EQ(unzReadCurrentFile(zip, data.data(), static_cast<unsigned>(data.size())),
                  static_cast<int>(data.size()));
        unzCloseCurrentFile(zip);
        // No folder is made for a file, so an archive that lists a file before its folder fails
        // here.
        ASSERT_TRUE(std::filesystem::is_directory(target.parent_path())) << name;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // completely written before the kind is loaded.
        std::ofstream(target, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    } while (unzGoToNextFile(zip) == UNZ_OK);
    unzClose(zip);

    const std::filesystem::path previous = std::filesystem::current_path();
    // The current directory now leads to the unpacked folder, so "data/fish/Guppy" cannot resolve
    // to the generated content.
    SetCurrentDirectory(root.c_str());
    {
        // The load lives in a block of its own, so on the normal path it is destroyed, and the
        // globals reset, before the directory is switched back and the files are removed.
        FishLoad load;
        load.Load({"Guppy"});
        EXPECT_TRUE(load.messages.empty()) << load.messages.front();
        EXPECT_TRUE(load.failedOpens.empty()) << load.failedOpens.front();
        ASSERT_TRUE(load.fish[0].second->instance);
        ASSERT_EQ(load.fish[0].second->instance->meshes.size(), 1u);
        EXPECT_EQ(load.fish[0].second->instance->meshes[0].elements.size(), 2u);
        // The kind's two elements register a single texture between them.
        EXPECT_EQ(load.textures.Count(), 1);
        EXPECT_FALSE(ReadPicture("data/fish/Guppy/fish.bmp").Empty());
    }
    SetCurrentDirectory(previous.c_str());
    std::filesystem::remove_all(root);
}

} // namespace
