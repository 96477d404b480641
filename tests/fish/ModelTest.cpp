// Track sampling, the animation mixer's phase clock and cross-fades, the bone hierarchy, CPU skinning and
// level of detail, on models built in memory.
#include <gtest/gtest.h>

#include <cstring>

#include "fish/Model.h"

namespace {

CKey Key(float time, float x, Quat r = {})
{
    return CKey{time, {x, 0.0f, 0.0f}, r};
}

TEST(TrackSamplingTest, BeforeAtBetweenAndAfterKeys)
{
    CTrack track;
    track.keys = {Key(1.0f, 10.0f), Key(2.0f, 20.0f, {0, 1, 0, 0}), Key(4.0f, 40.0f)};
    struct Case {
        float t;
        float x;
    };
    for (const Case c : {Case{0.0f, 10.0f}, Case{1.0f, 10.0f}, Case{1.5f, 15.0f}, Case{2.0f, 20.0f},
                         Case{3.0f, 30.0f}, Case{4.0f, 40.0f}, Case{9.0f, 40.0f}}) {
        EXPECT_FLOAT_EQ(SampleTrack(track, c.t).position.x, c.x) << "t " << c.t;
    }
    // Between keys 0 and 1 the rotation is the slerp half way from identity to a half turn about y.
    const Quat mid = SampleTrack(track, 1.5f).rotation;
    EXPECT_NEAR(mid.y, 0.70710677f, 1e-6f);
    EXPECT_NEAR(mid.w, 0.70710677f, 1e-6f);

    CTrack single;
    single.keys = {Key(0.7f, 3.0f)};
    for (float t : {-1.0f, 0.7f, 5.0f}) {
        EXPECT_EQ(SampleTrack(single, t).position.x, 3.0f);
    }
}

// A chain of bones: bone i has parent i - 1 and sits 1 along y from it in the rest pose.
CSkeleton Chain(int bones)
{
    CSkeleton s;
    s.bones.resize(static_cast<std::size_t>(bones));
    for (int i = 0; i < bones; ++i) {
        CBone& b = s.bones[static_cast<std::size_t>(i)];
        b.parent = i - 1;
        if (i > 0) {
            b.localPosition = {0.0f, 1.0f, 0.0f};
        }
        if (i + 1 < bones) {
            b.children = {i + 1};
        }
    }
    return s;
}

CAnimationEntry Linear(float duration, float endX, int bone = 0)
{
    CAnimationEntry entry;
    entry.name = "linear";
    entry.object = std::make_unique<CAnimation>();
    entry.object->duration = duration;
    CTrack track;
    track.bone = bone;
    track.keys = {Key(0.0f, 0.0f), Key(duration, endX)};
    entry.object->tracks = {track};
    return entry;
}

class MixerTest : public ::testing::Test {
protected:
    void Build(std::vector<CAnimationEntry*> animations)
    {
        model_.skeleton = &skeleton_;
        for (CAnimationEntry* a : animations) {
            model_.AddAnimation(a);
        }
        instance_.Create(&model_);
    }
    const CBoneState& Bone(int i) const { return instance_.pose.bones[static_cast<std::size_t>(i)]; }

    CSkeleton skeleton_ = Chain(2);
    CModel model_;
    CModelInstance instance_;
};

TEST_F(MixerTest, OneChannelRunsAtItsAnimationsDuration)
{
    CAnimationEntry swim = Linear(2.0f, 8.0f);
    Build({&swim});
    instance_.mixer.SetChannel(0, 1.0f, 0.0f);
    instance_.Update(0.5f); // the first frame starts the clock at 0
    EXPECT_EQ(instance_.mixer.cycle, 2.0f);
    EXPECT_EQ(instance_.mixer.time, 0.0f);
    instance_.Update(0.5f);
    instance_.Update(0.25f);
    EXPECT_FLOAT_EQ(instance_.mixer.time, 0.75f);
    EXPECT_FLOAT_EQ(Bone(0).localPosition.x, 3.0f); // sampled at the phase clock itself
    instance_.Update(1.5f);                         // wraps: 2.25 mod 2
    EXPECT_FLOAT_EQ(instance_.mixer.time, 0.25f);
    // Bone 1 has no track: rest transform, placed below its animated parent.
    EXPECT_EQ(Bone(1).localPosition.y, 1.0f);
    EXPECT_FLOAT_EQ(Bone(1).modelPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(Bone(1).modelPosition.y, 1.0f);
}

TEST_F(MixerTest, CrossFadeOfOneAndTwoSecondsRunsAOneAndAHalfSecondCycleInPhase)
{
    CAnimationEntry shortOne = Linear(1.0f, 1.0f);
    CAnimationEntry longOne = Linear(2.0f, 10.0f);
    Build({&shortOne, &longOne});
    instance_.mixer.SetChannel(0, 1.0f, 0.0f);
    instance_.Update(0.25f);
    EXPECT_EQ(instance_.SelectAnimation(1), &model_.animations[1]);
    instance_.Update(0.25f); // half of the fixed 0.5 s fade
    ASSERT_TRUE(instance_.mixer.channels[0] && instance_.mixer.channels[1]);
    EXPECT_FLOAT_EQ(instance_.mixer.channels[0]->weight, 0.5f);
    EXPECT_FLOAT_EQ(instance_.mixer.channels[1]->weight, 0.5f);
    EXPECT_FLOAT_EQ(instance_.mixer.cycle, 1.5f);
    // Phase 0.25 of 1.5: both sampled at 1/6 of their durations (x 1/6 and 10/6), blended half and half.
    EXPECT_NEAR(Bone(0).localPosition.x, (1.0f / 6.0f + 10.0f / 6.0f) / 2.0f, 1e-6f);
    instance_.Update(0.25f); // the fade ends
    EXPECT_EQ(instance_.mixer.channels[0]->weight, 0.0f);
    EXPECT_EQ(instance_.mixer.cycle, 2.0f);
}

TEST_F(MixerTest, SelectingTheCurrentOrAMissingAnimationChangesNothing)
{
    CAnimationEntry a = Linear(1.0f, 1.0f);
    CAnimationEntry b = Linear(1.0f, 2.0f);
    Build({&a, &b, &a}); // a third addition of a only counts a use
    ASSERT_EQ(model_.animations.size(), 2u);
    EXPECT_EQ(model_.animations[0].useCount, 2);
    instance_.mixer.SetChannel(0, 1.0f, 0.0f);
    instance_.Update(0.1f);
    EXPECT_EQ(instance_.SelectAnimation(0), &model_.animations[0]);
    EXPECT_EQ(instance_.SelectAnimation(7), nullptr);
    instance_.Update(0.1f);
    EXPECT_EQ(instance_.mixer.channels[0]->weight, 1.0f);
    EXPECT_FALSE(instance_.mixer.channels[1].has_value());
    EXPECT_EQ(instance_.current, &model_.animations[0]);
    EXPECT_FALSE(instance_.mixer.SetChannel(3, 1.0f, 0.0f));
}

TEST_F(MixerTest, AllChannelsFadedOutStopTheClockAndRestTheBones)
{
    CAnimationEntry a = Linear(1.0f, 5.0f);
    Build({&a});
    instance_.mixer.SetChannel(0, 1.0f, 0.0f);
    instance_.Update(0.1f);
    instance_.Update(0.3f);
    EXPECT_NE(Bone(0).localPosition.x, 0.0f);
    instance_.mixer.SetChannel(0, 0.0f, 0.2f);
    instance_.Update(0.1f);
    instance_.Update(0.1f);
    EXPECT_EQ(instance_.mixer.cycle, 0.0f);
    instance_.Update(0.1f);
    EXPECT_EQ(instance_.mixer.time, 0.0f);
    EXPECT_EQ(Bone(0).localPosition.x, 0.0f);
    EXPECT_TRUE(instance_.mixer.channels[0].has_value()); // a channel stays once made
}

TEST_F(MixerTest, TracksOfMissingBonesAndLoopingChildListsAreHarmless)
{
    skeleton_.bones[1].children = {0, 1}; // back to the root and to itself
    CAnimationEntry a = Linear(1.0f, 5.0f, 9);
    Build({&a});
    instance_.mixer.SetChannel(0, 1.0f, 0.0f);
    instance_.Update(0.5f);
    instance_.Update(0.5f);
    EXPECT_EQ(Bone(0).W, 0.0f);
    EXPECT_FLOAT_EQ(Bone(1).modelPosition.y, 1.0f);
}

// One element of n vertices along x, each on bone 0 and bone 1 with the given weights.
CMeshEntry TwoBoneMesh(int n, float w0, float w1)
{
    CMeshEntry entry;
    entry.object = std::make_unique<CSkinnedMesh>();
    CMeshElement e;
    e.stride = 8;
    e.vertexCount = n;
    for (int v = 0; v < n; ++v) {
        const float x = static_cast<float>(v);
        e.vertices.insert(e.vertices.end(), {x, 0.5f, 0.0f, 0.0f, 0.0f, -1.0f, 0.25f, 0.75f});
        CInfluence in;
        in.bones = {0, 1};
        in.weights = {w0, w1};
        e.influences.push_back(in);
    }
    entry.object->elements = {e};
    return entry;
}

TEST_F(MixerTest, SkinningBlendsTheBonesAndRepeatsExactly)
{
    skeleton_.bones[0].localPosition = {1.0f, 0.0f, 0.0f};
    skeleton_.bones[1].localRotation = {0.0f, 0.0f, 0.70710677f, 0.70710677f}; // a quarter turn about z
    skeleton_.bones[1].invBindTranslation = {0.0f, -1.0f, 0.0f};
    CAnimationEntry a = Linear(1.0f, 1.0f, 5); // animates nothing here
    CMeshEntry mesh = TwoBoneMesh(3, 0.25f, 0.75f);
    Build({&a});
    instance_.AttachMesh(&mesh);
    instance_.AttachMesh(&mesh);
    ASSERT_EQ(instance_.meshes.size(), 1u);
    EXPECT_EQ(instance_.meshes[0].useCount, 2);
    instance_.mixer.SetChannel(0, 1.0f, 0.0f);
    instance_.Update(0.1f);
    const CElementInstance& e = instance_.meshes[0].elements[0];
    // Vertex 2 at (2, 0.5, 0): bone 0 moves it by (1, 0, 0); bone 1 takes (x, y - 1) through the quarter
    // turn (x, y) -> (y, -x) and adds its model position (1, 1, 0).
    const float* v = &e.vertices[16];
    EXPECT_NEAR(v[0], 0.25f * 3.0f + 0.75f * (1.0f - 0.5f), 1e-5f);
    EXPECT_NEAR(v[1], 0.25f * 0.5f + 0.75f * (1.0f - 2.0f), 1e-5f);
    EXPECT_NEAR(v[5], -1.0f, 1e-6f);
    EXPECT_EQ(v[6], 0.25f); // texture coordinates untouched
    // Every vertex bit for bit as the sum over influences of w (M b + t), row by row, from zero.
    for (int i = 0; i < 3; ++i) {
        const float* bind = &mesh.object->elements[0].vertices[8 * static_cast<std::size_t>(i)];
        float expected[6] = {};
        for (int j = 0; j < 2; ++j) {
            const CBoneState& s = Bone(j);
            const float w = j == 0 ? 0.25f : 0.75f;
            const float* t = &s.skinTranslation.x;
            for (int r = 0; r < 3; ++r) {
                const float* row = s.skinMatrix.m[r];
                expected[r] += w * (row[0] * bind[0] + row[1] * bind[1] + row[2] * bind[2] + t[r]);
                expected[3 + r] += w * (row[0] * bind[3] + row[1] * bind[4] + row[2] * bind[5]);
            }
        }
        EXPECT_EQ(std::memcmp(expected, &e.vertices[8 * static_cast<std::size_t>(i)], sizeof expected), 0)
            << i;
    }
    const std::vector<float> first = e.vertices;
    instance_.Draw(0); // skins again (no device: nothing drawn)
    EXPECT_EQ(std::memcmp(first.data(), e.vertices.data(), first.size() * sizeof(float)), 0);
}

TEST_F(MixerTest, InfluencesOfMissingBonesAndSkeletonsWithoutBonesAreSkipped)
{
    CMeshEntry mesh = TwoBoneMesh(2, 0.5f, 0.5f);
    mesh.object->elements[0].influences[1].bones = {1, 100};
    CAnimationEntry a = Linear(1.0f, 1.0f);
    Build({&a});
    instance_.AttachMesh(&mesh);
    instance_.mixer.SetChannel(0, 1.0f, 0.0f);
    instance_.Update(0.1f);
    const CElementInstance& e = instance_.meshes[0].elements[0];
    EXPECT_NEAR(e.vertices[8 + 1], 0.5f * (0.5f + 1.0f), 1e-5f); // bone 1's half only

    CSkeleton empty;
    CModel bare;
    bare.skeleton = &empty;
    bare.AddAnimation(&a);
    CModelInstance none;
    none.Create(&bare);
    none.AttachMesh(&mesh);
    none.mixer.SetChannel(0, 1.0f, 0.0f);
    none.Update(0.1f);
    none.Draw(0);
    EXPECT_TRUE(none.pose.bones.empty());
    EXPECT_EQ(none.meshes[0].elements[0].vertices, mesh.object->elements[0].vertices); // bind pose kept
}

TEST(ElementDetailTest, CollapsesFollowTheirChainsAndStayInsideTheVertices)
{
    CMeshElement e;
    e.stride = 6;
    e.vertexCount = 5;
    e.vertices.assign(30, 0.0f);
    e.influences.resize(5);
    e.triangleCount = 3;
    e.indices = {0, 1, 4, 1, 2, 3, 2, 3, 4};
    e.collapsibleCount = 2;
    // Vertex 4 collapses into 3, 3 into 2 (the target's high bits do not count); each takes a triangle.
    e.collapse = {{0, 0}, {0, 0}, {0, 0}, {0x10002, 1}, {3, 1}};
    CElementInstance full(e, 0);
    EXPECT_EQ(full.detail, 1.0f);
    EXPECT_EQ(full.keptCount, 5);
    EXPECT_EQ(full.triangleCount, 3);
    EXPECT_EQ(full.indices, e.indices);

    CElementInstance low(e, 0);
    low.SetDetail(-2.0f); // clamped to 0
    EXPECT_EQ(low.detail, 0.0f);
    EXPECT_EQ(low.keptCount, 3);
    EXPECT_EQ(low.triangleCount, 1);
    EXPECT_EQ(std::vector<std::int16_t>(low.indices.begin(), low.indices.begin() + 3),
              (std::vector<std::int16_t>{0, 1, 2}));
    low.SetDetail(0.5f); // trunc(2 x 0.5) = 1 collapsed vertex
    EXPECT_EQ(low.keptCount, 4);
    EXPECT_EQ(low.triangleCount, 2);
    EXPECT_EQ(low.indices[2], 3);

    e.collapse[3].target = 4; // a loop 3 -> 4 -> 3
    e.collapse[4].target = -7;
    CElementInstance looping(e, 0);
    looping.SetDetail(0.0f);
    for (int i = 0; i < 3 * looping.triangleCount; ++i) {
        EXPECT_GE(looping.indices[static_cast<std::size_t>(i)], 0);
        EXPECT_LT(looping.indices[static_cast<std::size_t>(i)], 5);
    }
}

} // namespace
