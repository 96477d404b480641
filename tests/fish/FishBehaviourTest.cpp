// The fish behaviour with a seeded generator and a small scene: construction, swimming, the rules that keep
// a fish in the volume in their order, avoidance turns with their animations, and pair separation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "../scene/SceneFixtures.h"
#include "FishFixtures.h"
#include "FishTestScene.h"
#include "common/Random.h"
#include "datafile/DataFilePath.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "scene/MaterialLibrary.h"

namespace {

// Drives single fish through Update with chosen time steps and checks the behaviour slots that
// steer them. A test makes a calm fish at a given place and heading, lets the volume, box and
// layer rules of the scene in g_globals act on it, and reads which slot they started and with what
// value. An avoidance turn suspends random turning until it ends, so several tests check both
// slots together. The derived fixture also loads a model from files, which makes the animation
// chosen for a turn visible.
class FishBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests may assign a whole new scene to scene_: the object stays in place, so this pointer
        // stays valid until TearDown clears it.
        g_globals.scene = &scene_;
        SeedRand(7);
    }
    void TearDown() override { g_globals.scene = nullptr; }

    AquariumScene scene_ = MakeTestScene();
    FoodStore food_;
};

// A scene's fish are made within one millisecond; the next tick must not repeat a seed either.
TEST_F(FishBehaviourTest, FishMadeInOneMillisecondStartApart)
{
    std::uint64_t nowMs = 4321;
    // The clock is in nanoseconds, hence the factor of a million. The function holds a reference
    // to the local nowMs.
    SetMonotonicClockForTesting([&nowMs] { return nowMs * 1000000u; });
    std::vector<std::unique_ptr<CFish>> fish;
    for (int i = 0; i < 8; ++i) {
        // Fish 0 to 3 are made at 4321 ms and 4 to 7 at 4322 ms. A seed made by adding a counter
        // to the time would collide here: 4321 + 1 equals 4322 + 0.
        nowMs = 4321 + i / 4;
        fish.push_back(std::make_unique<CFish>());
    }
    // The clock function must go before nowMs leaves scope, or a later reading would use a dead
    // variable.
    SetMonotonicClockForTesting(nullptr);
    std::set<std::uint32_t> seeds;
    // Different seeds alone are not enough, as nearby seeds give nearly equal first draws; the
    // places and slot durations must differ too.
    std::set<std::array<float, 7>> starts;
    for (const auto& f : fish) {
        seeds.insert(f->seed);
        starts.insert({f->position.x, f->position.y, f->position.z, f->heading, f->slots[0].duration,
                       f->slots[1].duration, f->slots[2].duration});
    }
    EXPECT_EQ(seeds.size(), fish.size());
    EXPECT_EQ(starts.size(), fish.size());
}

TEST_F(FishBehaviourTest, ConstructionDrawsItsPlaceAndSlotsInOrderFromItsSeed)
{
    CFish fish;
    // A second generator with the fish's own seed replays the constructor's draws. Each Next()
    // stands for one draw, so the statements must keep the constructor's order: z, y, x, heading,
    // then the slots.
    RandomGenerator expect;
    expect.Seed(fish.seed);
    EXPECT_FLOAT_EQ(fish.position.z, static_cast<float>(expect.Next() % 5 + 5.1));
    EXPECT_FLOAT_EQ(fish.position.y, static_cast<float>(expect.Next() % 7 - 2));
    EXPECT_FLOAT_EQ(fish.position.x, static_cast<float>(expect.Next() % 10 - 5));
    EXPECT_EQ(fish.heading, static_cast<float>((expect.Next() % 2) * 180 - 90));
    // Slot 0 (no instance: no animation, no direction drawn), then 1, then 2.
    const int r0 = expect.Next() % 1000;
    // A draw below 200 of 1000 starts the slot. The duration is drawn either way, so an inactive
    // slot uses up two draws as well.
    EXPECT_EQ(fish.slots[0].active, r0 < 200);
    EXPECT_FLOAT_EQ(fish.slots[0].duration, static_cast<float>((expect.Next() % 1000) * 0.001 * 3.5 + 0.1));
    const int r1 = expect.Next() % 1000;
    EXPECT_EQ(fish.slots[1].active, r1 < 50);
    EXPECT_FLOAT_EQ(fish.slots[1].duration, static_cast<float>((expect.Next() % 1000) * 0.001 * 1.5 + 0.1));
    // An active slot 1 draws its direction too. Its value is not checked here, but the draw has to
    // be used up or all later ones would be off by one.
    if (r1 < 50) {
        expect.Next();
    }
    const int r2 = expect.Next() % 1000;
    EXPECT_EQ(fish.slots[2].active, r2 < 800);
    EXPECT_FLOAT_EQ(fish.slots[2].duration, static_cast<float>((expect.Next() % 1000) * 0.001 * 2.0 + 0.1));
    // The second draw happens in the other branch alone: 0 to 50 gives speed 1 with no further
    // draw, 51 to 99 draws a speed from 1.0 to 2.9.
    const float target =
        expect.Next() % 100 <= 50 ? 1.0f : static_cast<float>((expect.Next() % 20) * 0.1 + 1.0);
    EXPECT_FLOAT_EQ(fish.slots[2].value, target);
    EXPECT_EQ(fish.slots[2].aux, 1.0f);
    EXPECT_TRUE(fish.slots[4].suspended);
    EXPECT_EQ(fish.slots[3].chance, 0.0f);
    EXPECT_EQ(fish.instance, nullptr);
    EXPECT_EQ(fish.food, &TheFoodStore());
    // The next draw is the generator's next value: nothing else drew.
    EXPECT_EQ(Rand(), expect.Next());
}

TEST_F(FishBehaviourTest, HeadingGivesTheSwimmingDirection)
{
    struct Case {
        float heading;
        float dx, dz;
    };
    // The direction is (-sin, cos) of the heading in x and z. At speed 1 a fish covers 0.5 units a
    // second, so 0.2 seconds move it by 0.1.
    for (const Case c : {Case{-90.0f, 1.0f, 0.0f}, Case{90.0f, -1.0f, 0.0f}, Case{0.0f, 0.0f, 1.0f}}) {
        auto fish = CalmFish({-5.0f, 0.0f, 8.0f}, c.heading, food_);
        fish->Update(0.2f);
        EXPECT_NEAR(fish->position.x, -5.0f + c.dx * 0.1f, 1e-4f) << c.heading;
        EXPECT_NEAR(fish->position.z, 8.0f + c.dz * 0.1f, 1e-4f) << c.heading;
        EXPECT_EQ(fish->layer, -1); // no layers
    }
}

TEST_F(FishBehaviourTest, VolumeRulesStartTheirTurnsLastOneWinning)
{
    // Targets are not wrapped to one circle: a turn by -165 from -90 is stored as -255. The sign
    // of the rate agrees with the way from heading to target, as in 180 to 75 with rate -1.
    struct Case {
        const char* what;
        D3DXVECTOR3 position;
        float heading;
        void (*scene)(AquariumScene&);
        float target; // the avoidance slot's heading, NAN for no turn
        float rate;
    };
    const auto none = [](AquariumScene&) {};
    const Case cases[] = {
        {"in front of the volume, swimming nearer", {0, 0, 4}, 180.0f, none, 75.0f, -1.0f},
        {"behind the volume, swimming away", {0, 0, 13}, 0.0f, none, 105.0f, 1.0f},
        {"in a box, heading away from its nearer x face",
         {1.9f, 0, 8},
         90.0f,
         [](AquariumScene& s) {
             s.boxes = {ObstacleBox{{-1, -1, 7, 2, 1, 9}}};
         },
         290.0f,
         1.5f},
        {"a quad ahead",
         {0, 0, 5.5f},
         0.0f,
         [](AquariumScene& s) {
             s.layers = {DepthLayer{6.0f, {{-3, -3, 3, -3, 3, 3, -3, 3}}}};
         },
         95.0f,
         1.5f},
        {"near xMin, swimming toward it", {-5.6f, 0, 8}, 90.0f, none, 270.0f, 1.0f},
        {"near xMax, swimming toward it", {5.6f, 0, 8}, -90.0f, none, -255.0f, -1.0f},
        {"in front and near xMin: the side turn is started last", {-5.6f, 0, 4}, 135.0f, none, -45.0f, -1.0f},
        {"past xMin, swimming back", {-6.2f, 0, 8}, 0.0f, none, NAN, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from a fresh scene, so that the box or layer of an earlier case cannot
        // start a turn in a later one.
        scene_ = MakeTestScene();
        c.scene(scene_);
        auto fish = CalmFish(c.position, c.heading, food_);
        // The step is tiny so that the rules run while place and heading stay practically those of
        // the table.
        fish->Update(0.001f);
        const BehaviourSlot& turn = fish->slots[CFish::kAvoidance];
        // NAN marks the case without a turn; it needs isnan because NAN compares unequal even to
        // itself.
        if (std::isnan(c.target)) {
            EXPECT_TRUE(turn.suspended);
            EXPECT_EQ(fish->heading, -90.0f); // set straight back into the volume
            continue;
        }
        EXPECT_FALSE(turn.suspended);
        EXPECT_TRUE(turn.active);
        EXPECT_NEAR(turn.value, c.target, 0.01f);
        EXPECT_EQ(turn.aux, c.rate);
        // Random turning rests during an avoidance turn, otherwise both would change the heading
        // at once.
        EXPECT_TRUE(fish->slots[CFish::kTurning].suspended);
    }
}

TEST_F(FishBehaviourTest, BoxesAndVerticalLimitsMakeTheFishClimbOrDive)
{
    struct Case {
        D3DXVECTOR3 position;
        float value;
    };
    // The box spans y from -1 to 2. The fish at 1.8 is near its top and climbs out, the one at
    // -0.9 is near its bottom and dives. The other two are at x = 3, outside the box, and meet the
    // volume's own limits.
    scene_.boxes = {ObstacleBox{{-1, -1, 7, 1, 2, 9}}};
    for (const Case c : {Case{{0, 1.8f, 8}, 1.0f}, Case{{0, -0.9f, 8}, -1.0f}, Case{{3, -3.5f, 8}, 1.0f},
                         Case{{3, 3.5f, 8}, -1.0f}}) {
        auto fish = CalmFish(c.position, 0.0f, food_);
        fish->hunting = true;
        food_.count = 1;
        // The flake is level with the fish and 5 units away, so it is neither eaten nor below; the
        // hunt can end here through the climb or dive alone.
        food_.flakes[0] = FoodFlake{fish->position.x + 5.0f, fish->position.y, fish->position.z, 0.0f};
        fish->Update(0.001f);
        EXPECT_TRUE(fish->slots[CFish::kClimbing].active) << c.position.y;
        EXPECT_EQ(fish->slots[CFish::kClimbing].value, c.value) << c.position.y;
        EXPECT_FALSE(fish->hunting);
    }
}

TEST_F(FishBehaviourTest, SlotsActInTheirOwnWays)
{
    auto fish = CalmFish({0, 0, 8}, 0.0f, food_);
    fish->pitch = 30.0f;
    fish->speed = 2.5f;
    fish->Update(0.1f);
    EXPECT_EQ(fish->pitch, 30.0f); // slot 1 inactive: the pitch stays
    EXPECT_EQ(fish->speed, 1.0f);  // slot 2 inactive: speed 1
    BehaviourSlot& climb = fish->slots[CFish::kClimbing];
    climb.active = true;
    climb.value = 0.0f;
    // 30 - 35 x 0.5 = 12.5, and the next 0.1 seconds take off another 3.5. At 9 the following
    // update ends the slot instead of levelling further.
    fish->Update(0.5f);
    EXPECT_FLOAT_EQ(fish->pitch, 12.5f); // levelling at 35 per second
    fish->Update(0.1f);
    EXPECT_FLOAT_EQ(fish->pitch, 9.0f);
    fish->Update(0.1f);
    EXPECT_FALSE(climb.active); // below 10: done, the pitch left as it is
    EXPECT_FLOAT_EQ(fish->pitch, 9.0f);

    BehaviourSlot& pace = fish->slots[CFish::kSpeed];
    // A pace that goes from 1 to 3 and lasts 2 seconds, so the rise takes the first second. After
    // 0.5 seconds the speed is 1 + 2 x 0.5 = 2; after 1.25 the rise is over.
    pace = BehaviourSlot{true, false, 0.0f, 2.0f, 3.0f, 1.0f, 0.8f, 2.0f};
    fish->Update(0.5f);
    EXPECT_FLOAT_EQ(fish->speed, 2.0f); // half way up the first half
    fish->Update(0.75f);
    EXPECT_FLOAT_EQ(fish->speed, 3.0f);

    BehaviourSlot& turning = fish->slots[CFish::kTurning];
    turning.active = true;
    // The value scales a turn of 30 degrees a second and its sign gives the side: -1 x 30 x 0.2 =
    // -6.
    turning.value = -1.0f;
    const float before = fish->heading;
    fish->Update(0.2f);
    EXPECT_FLOAT_EQ(fish->heading, before - 6.0f);
}

TEST_F(FishBehaviourTest, RestartsWithoutChanceStayInactive)
{
    auto fish = CalmFish({0, 0, 8}, 0.0f, food_);
    for (int i : {3, 4, 5}) {
        // Without force the slot's own chance decides. Fifty tries would be likely to show up a
        // chance that is not zero, while the forced restart below must work at the first.
        for (int n = 0; n < 50; ++n) {
            fish->RestartSlot(i, false);
            EXPECT_FALSE(fish->slots[static_cast<std::size_t>(i)].active);
        }
        fish->RestartSlot(i, true);
        EXPECT_TRUE(fish->slots[static_cast<std::size_t>(i)].active);
    }
}

TEST_F(FishBehaviourTest, PairsCloserThanOnePartVertically)
{
    struct Case {
        D3DXVECTOR3 a, b;
        float aValue, bValue; // 0: no reaction
    };
    // The distance is taken in space and must be below 1, so exactly 1.0 does nothing. The last
    // pair is 0.58 apart. The higher fish climbs and the lower dives, which widens the gap.
    const Case cases[] = {
        {{0, 0, 8}, {1.0f, 0, 8}, 0.0f, 0.0f},
        {{0, 0, 8}, {0.99f, 0, 8}, -1.0f, 1.0f}, // equal heights: the later fish climbs
        {{0, 0.5f, 8}, {0, -0.49f, 8}, 1.0f, -1.0f},
        {{0, 0, 8}, {0, 0.3f, 8.5f}, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        FishList fish;
        fish.push_back(CalmFish(c.a, 0.0f, food_));
        fish.push_back(CalmFish(c.b, 0.0f, food_));
        // A bystander at least 3 units from both others, which has to stay untouched.
        fish.push_back(CalmFish({4, 0, 8}, 0.0f, food_));
        fish[0]->hunting = true;
        SeparatePairs(fish);
        EXPECT_EQ(fish[0]->slots[CFish::kClimbing].active, c.aValue != 0.0f);
        EXPECT_EQ(fish[0]->hunting, c.aValue == 0.0f);
        if (c.aValue != 0.0f) {
            EXPECT_EQ(fish[0]->slots[CFish::kClimbing].value, c.aValue);
            EXPECT_EQ(fish[1]->slots[CFish::kClimbing].value, c.bValue);
            const float d = fish[1]->slots[CFish::kClimbing].duration;
            EXPECT_GE(d, 0.5f);
            EXPECT_LT(d, 2.0f);
        }
        EXPECT_FALSE(fish[2]->slots[CFish::kClimbing].active);
    }
}

// A fish loaded from a fixture folder, so that turns select their animations.
class LoadedFishTest : public FishBehaviourTest {
protected:
    void SetUp() override
    {
        // The base goes first, as it installs the scene and the seed; TearDown undoes things in
        // the reverse order.
        FishBehaviourTest::SetUp();
        WriteFixtureFish(folder_.Str() + "/Kind", true);
        // Loading asks this resolver for each path. ResolvePath does the lookup, so names may
        // differ from the files in letter case.
        SetDataFilePathResolver([](const char* path, bool w) {
            return ResolvePath(path, w ? PathAccess::Write : PathAccess::Read);
        });
        g_globals.materials = &materials_;
    }
    void TearDown() override
    {
        g_globals.materials = nullptr;
        FishBehaviourTest::TearDown();
    }
    std::unique_ptr<CFish> Loaded(const D3DXVECTOR3& position, float heading)
    {
        // The store's materials and the resolver must be in place before Load, so this is for use
        // after SetUp.
        auto fish = CalmFish(position, heading, food_);
        fish->Load(folder_.Str() + "/Kind");
        return fish;
    }
    // Index 0 is swimming, 1 the left turn and 2 the right turn. The fish must have been loaded,
    // since instance is null otherwise.
    int Current(const CFish& fish) const { return fish.instance->current->index; }

    TempFolder folder_;
    MessageCapture messages_;
    MaterialLibrary materials_;
};

TEST_F(LoadedFishTest, LoadingUsesTheStoresAndStartsSwimming)
{
    auto a = Loaded({0, 0, 8}, 0.0f);
    auto b = Loaded({0, 0, 8}, 0.0f);
    EXPECT_TRUE(messages_.Messages().empty());
    ASSERT_NE(a->instance, nullptr);
    EXPECT_EQ(a->base, folder_.Str() + "/Kind/fish");
    // Two fish of one kind share the skeleton and the animations, but each has a mesh entry of its
    // own.
    EXPECT_EQ(a->model->skeleton, b->model->skeleton);
    ASSERT_EQ(a->model->animations.size(), 3u);
    EXPECT_EQ(a->model->animations[0].entry->name, folder_.Str() + "/Kind/fishSwim.oa3");
    EXPECT_EQ(a->model->animations[2].entry, b->model->animations[2].entry);
    ASSERT_EQ(a->instance->meshes.size(), 1u);
    EXPECT_NE(a->instance->meshes[0].entry, b->instance->meshes[0].entry);
    EXPECT_EQ(a->instance->meshes[0].elements.size(), 2u);
    ASSERT_TRUE(a->instance->mixer.channels[0].has_value()); // full weight at once, from the first frame
    EXPECT_EQ(a->instance->mixer.channels[0]->target, 1.0f);
    EXPECT_EQ(a->instance->mixer.channels[0]->remaining, 0.0f);
    EXPECT_EQ(a->instance->pose.bones.size(), 2u);

    // A folder without a fish leaves instance null, and Update has to cope with that.
    auto missing = CalmFish({0, 0, 8}, 0.0f, food_);
    missing->Load(folder_.Str() + "/None");
    EXPECT_EQ(missing->instance, nullptr);
    missing->Update(0.1f); // nothing animated
}

TEST_F(LoadedFishTest, FileNamesMatchInAnyLetterCase)
{
    const std::string kind = folder_.Str() + "/Upper";
    WriteFixtureFish(kind, false);
    // Both a name found by Load and the name of an animation are changed, so each lookup has to
    // ignore letter case.
    std::filesystem::rename(kind + "/fish.ob3", kind + "/FISH.OB3");
    std::filesystem::rename(kind + "/left.oa3", kind + "/Left.OA3");
    auto fish = CalmFish({0, 0, 8}, 0.0f, food_);
    fish->Load(kind);
    ASSERT_NE(fish->instance, nullptr);
    EXPECT_EQ(fish->model->skeleton->bones.size(), 2u);
    EXPECT_EQ(fish->model->animations.size(), 3u);
}

TEST_F(LoadedFishTest, ADepthTurnRunsToItsEndWhileOnlyTheEmergencyClampActs)
{
    // In front of the volume and swimming nearer: the turn goes from 180 by -105 to 75, to the
    // left.
    auto fish = Loaded({0, 0, 4}, 180.0f);
    fish->Update(0.01f);
    const BehaviourSlot& turn = fish->slots[CFish::kAvoidance];
    ASSERT_FALSE(turn.suspended);
    EXPECT_NEAR(turn.value, 75.0f, 1e-3f);
    EXPECT_EQ(Current(*fish), 1); // left
    // Still in front of the volume: no new turn is started while this one runs.
    for (int i = 0; i < 10; ++i) {
        fish->Update(0.1f);
        EXPECT_NEAR(turn.value, 75.0f, 1e-3f);
    }
    EXPECT_NEAR(fish->heading, 180.0f - 95.0f, 0.01f); // the turn began after the first step's slots
    // The turn runs at 95 degrees a second. From 85 one step reaches 75.5, still short, and the
    // next 66, which ends it; the heading may therefore pass the target, and the check allows for
    // it.
    for (int i = 0; i < 3 && !turn.suspended; ++i) {
        fish->Update(0.1f);
    }
    EXPECT_TRUE(turn.suspended);
    EXPECT_LE(fish->heading, 75.0f);
    EXPECT_FALSE(fish->slots[CFish::kTurning].suspended);
    EXPECT_EQ(Current(*fish), 0); // random turning inactive: back to swimming
}

TEST_F(LoadedFishTest, PassingXMinDuringATurnAbandonsIt)
{
    auto fish = Loaded({0, 0, 8}, 0.0f);
    // The turn is started by hand and the fish is then put beyond xMin, so the update has to break
    // off a running turn and not merely start another.
    fish->StartTurn(-95.0f, -1.5f, TurnAnimation::Left);
    // Set active so that the update's clearing of it can be seen.
    fish->slots[CFish::kTurning].active = true;
    fish->position.x = -6.6f;
    fish->Update(0.001f);
    EXPECT_EQ(fish->heading, -90.0f);
    EXPECT_TRUE(fish->slots[CFish::kAvoidance].suspended);
    EXPECT_FALSE(fish->slots[CFish::kTurning].active);
    EXPECT_TRUE(fish->slots[CFish::kTurning].suspended); // random turning waits for the next turn or a stroke
    EXPECT_EQ(Current(*fish), 1);                        // the animation is left as it was
}

TEST_F(LoadedFishTest, AStartledFishTurnsAtNinetyDegreesASecondOrClimbsOrDives)
{
    int turns = 0;
    int climbs = 0;
    for (std::uint32_t seed = 0; seed < 30; ++seed) {
        auto fish = Loaded({0, 0, 8}, 0.0f);
        // After the constructor, which seeds from the tick count; spread out, since the generator's first
        // draws after nearby seeds are nearly equal.
        SeedRand(seed * 2654435761u);
        fish->Startle();
        EXPECT_EQ(fish->speed, 3.0f);
        const BehaviourSlot& turning = fish->slots[CFish::kTurning];
        if (turning.active) {
            ++turns;
            ASSERT_EQ(std::fabs(turning.value), 3.0f);
            // A negative value turns left and a positive one right, and the animation has to match
            // the side.
            EXPECT_EQ(Current(*fish), turning.value < 0.0f ? 1 : 2);
            fish->Update(0.1f);
            // A value of 3 means 3 x 30 degrees a second, so 0.1 seconds turn the fish by 9, which
            // is the value times 3.
            EXPECT_NEAR(fish->heading, turning.value * 3.0f, 1e-4f); // 90 degrees a second
        } else {
            ++climbs;
            EXPECT_TRUE(fish->slots[CFish::kClimbing].active);
            EXPECT_NE(fish->slots[CFish::kClimbing].value, 0.0f);
        }
    }
    // Both outcomes must have come up among the seeds, or one branch above would pass without
    // having run.
    EXPECT_GT(turns, 0);
    EXPECT_GT(climbs, 0);
}

TEST_F(LoadedFishTest, TheWorldMatrixPlacesScalesAndTurnsTheModel)
{
    auto fish = Loaded({1, 2, 8}, 90.0f);
    fish->pitch = 0.0f;
    const D3DXMATRIX m = fish->WorldMatrix();
    D3DXVECTOR3 out;
    const D3DXVECTOR3 origin(0, 0, 0);
    // The model's origin is moved by the translation alone, so it must land on the fish's position
    // whatever the scale and turn.
    D3DXVec3TransformCoord(&out, &origin, &m);
    EXPECT_NEAR(out.x, 1.0f, 1e-5f);
    EXPECT_NEAR(out.y, 2.0f, 1e-5f);
    EXPECT_NEAR(out.z, 8.0f, 1e-5f);
    // Model +y is the nose: turned upright by -90 about x, then by 180 - heading about y.
    const D3DXVECTOR3 nose(0, 10, 0);
    D3DXVec3TransformCoord(&out, &nose, &m);
    EXPECT_NEAR(out.x - 1.0f, -0.6f, 1e-5f); // heading +90 swims toward -x
    EXPECT_NEAR(out.y - 2.0f, 0.0f, 1e-5f);
    EXPECT_NEAR(out.z - 8.0f, 0.0f, 1e-5f);
}

} // namespace
