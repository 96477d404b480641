// Feeding and stroking: sprinkling at the pointer ray, offering food, the hunt with eating, giving up and
// turning, flakes sinking below the floor, and the stroke that startles the nearest fish on the ray.
#include <gtest/gtest.h>

#include <cmath>

#include "FishTestScene.h"
#include "common/Random.h"

namespace {

// Runs the feeding code step by step on a small scene, without a frame loop. Each test has its own
// scene, reached through g_globals, and its own food store, which the fish it makes are given. A
// test places flakes by hand, sets a fish's hunting fields, calls one step and reads the result
// back from fish and store. Flake order matters throughout, because a fish remembers its flake by
// index and removal moves the last flake into the gap.
class FeedingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global points into this fixture, so TearDown has to clear it before scene_ is
        // destroyed. A test that changes scene_ changes what the fish and food code reads.
        g_globals.scene = &scene_;
        SeedRand(11);
    }
    void TearDown() override { g_globals.scene = nullptr; }

    void Fill(int n)
    {
        food_.count = n;
        for (int k = 0; k < n; ++k) {
            food_.flakes[static_cast<std::size_t>(k)] = FoodFlake{static_cast<float>(k), 0.0f, 30.0f, 0.0f};
        }
    }

    AquariumScene scene_ = MakeTestScene();
    FoodStore food_;
};

TEST_F(FeedingTest, AngleIsMeasuredFromPlusBTowardPlusA)
{
    // The result runs from 0 up to 360, so (-1, 1) gives 315 and not -45. Two zeros give 180, and
    // a tiny positive a stays near 0.
    struct Case {
        float a, b, degrees;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1, 0, 90}, Case{0, -1, 180}, Case{-1, 0, 270}, Case{-1, 1, 315},
                         Case{0, 0, 180}, Case{1e-20f, 1, 0}}) {
        EXPECT_NEAR(Angle(c.a, c.b), c.degrees, 1e-4f) << c.a << ", " << c.b;
    }
}

TEST_F(FeedingTest, SprinkleAddsUpToFifteenFlakesAndOffersTheFoodToEveryFish)
{
    const PointerRay ray = MakePointerRay(400.0f, -300.0f);
    EXPECT_EQ(ray.origin.z, 0.0f);
    EXPECT_NEAR(ray.direction.x, 1.0f / std::sqrt(3.0f), 1e-6f); // 0.0025 x 400 / cot(30 degrees)
    EXPECT_NEAR(ray.direction.y, -1.0f / std::sqrt(3.0f), 1e-6f);

    FishList fish;
    fish.push_back(CalmFish({0, 0, 8}, 0.0f, food_));
    fish.push_back(CalmFish({2, 0, 8}, 0.0f, food_));
    // Seeded after the fish are made, since the CFish constructor seeds the shared generator
    // itself. The private generator with the same seed then predicts each draw.
    SeedRand(5);
    RandomGenerator expect;
    expect.Seed(5);
    food_.Sprinkle(0.0f, 0.0f, fish);
    ASSERT_EQ(food_.count, 3);
    const FoodFlake& first = food_.flakes[0];
    // One draw each for x, y, z and phase, in this order; swapping two checks would compare the
    // wrong draws. A draw of 3 gives x = 3 x 0.375 - 0.75 = 0.375.
    EXPECT_FLOAT_EQ(first.x, static_cast<float>((expect.Next() % 4) * 0.375 - 0.75));
    EXPECT_FLOAT_EQ(first.y, static_cast<float>(-(expect.Next() % 4) * 0.25 - 0.5));
    EXPECT_FLOAT_EQ(first.z, static_cast<float>((expect.Next() % 4) * 0.375 + 7.5 - 0.75));
    EXPECT_FLOAT_EQ(first.phase, static_cast<float>((expect.Next() % 1000) * 0.00314));

    // With 14 flakes there is room for one of the new ones, with 15 for none; both must stop at
    // 15.
    for (const int before : {14, 15}) {
        Fill(before);
        for (auto& f : fish) {
            f->foodCountdown = -1.0f;
            f->hunting = true; // offered but not taken: the countdown restarts all the same
        }
        food_.Sprinkle(0.0f, 0.0f, fish);
        EXPECT_EQ(food_.count, 15) << before;
        for (auto& f : fish) {
            EXPECT_GE(f->foodCountdown, 1.5f);
            EXPECT_LT(f->foodCountdown, 6.5f);
        }
    }
}

TEST_F(FeedingTest, TheHuntChoosesTheFlakeNearestThePitch)
{
    auto fish = CalmFish({0, 0, 8}, 0.0f, food_);
    // The choice goes by angle and not by distance. Against a pitch of 5 the flakes are about 40,
    // 4.5 and 4.5 degrees off, although flake 0 is the closest in space (2.83 against 3.04).
    food_.count = 3;
    food_.flakes[0] = FoodFlake{0, 2, 10, 0};   // 45 degrees above
    food_.flakes[1] = FoodFlake{3, 0.5f, 8, 0}; // nearly level
    food_.flakes[2] = FoodFlake{0, 0.5f, 5, 0}; // as level: not strictly nearer, so not chosen
    fish->pitch = 5.0f;
    fish->ConsiderFood(1000);
    EXPECT_TRUE(fish->hunting);
    EXPECT_EQ(fish->foodIndex, 1);
    EXPECT_EQ(fish->huntTime, 0.0f);

    // The same three flakes are on offer, so the refusal comes from the argument 0.
    auto none = CalmFish({0, 0, 8}, 0.0f, food_);
    none->ConsiderFood(0);
    EXPECT_FALSE(none->hunting);
}

TEST_F(FeedingTest, AFishEatsWithinThreeTenthsAndThenLevelsOff)
{
    struct Case {
        float distance;
        bool eats;
    };
    // The reach is strict: a flake at exactly 0.3 is not eaten and the hunt goes on.
    for (const Case c : {Case{0.29f, true}, Case{0.3f, false}}) {
        auto fish = CalmFish({0, 0, 8}, 0.0f, food_);
        food_.count = 2;
        food_.flakes[0] = FoodFlake{c.distance, 0, 8, 0};
        food_.flakes[1] = FoodFlake{4, 1, 8, 0};
        fish->hunting = true;
        fish->foodIndex = 0;
        fish->pitch = 30.0f;
        fish->FoodStep(0.01f);
        EXPECT_EQ(fish->hunting, !c.eats) << c.distance;
        EXPECT_EQ(food_.count, c.eats ? 1 : 2) << c.distance;
        if (c.eats) {
            EXPECT_EQ(food_.flakes[0].x, 4.0f); // the last flake moved into the eaten one's slot
            // Eating starts the climbing slot with value 0, which means levelling: 30 - 35 x 0.2 =
            // 23 after the update.
            const BehaviourSlot& climb = fish->slots[CFish::kClimbing];
            EXPECT_TRUE(climb.active);
            EXPECT_EQ(climb.value, 0.0f);
            EXPECT_EQ(climb.duration, 3.0f);
            fish->Update(0.2f);
            EXPECT_FLOAT_EQ(fish->pitch, 23.0f); // levelling at 35 per second
        } else {
            EXPECT_EQ(fish->pitch, 0.0f); // a level flake
        }
    }
}

TEST_F(FeedingTest, AFlakeBelowEndsTheHuntWhileTheHeadingStillTurnsTowardIt)
{
    auto fish = CalmFish({0, 0, 8}, 0.0f, food_);
    food_.count = 1;
    food_.flakes[0] = FoodFlake{1, -2, 8, 0}; // below, to +x
    fish->hunting = true;
    fish->FoodStep(0.1f);
    EXPECT_FALSE(fish->hunting);
    EXPECT_EQ(fish->pitch, 0.0f);
    // From heading 0 toward 360 - 90 = 270, blended by 2 dt on the plain numbers.
    EXPECT_NEAR(fish->heading, 0.2f * 270.0f, 1e-3f);

    auto late = CalmFish({0, 0, 8}, 0.0f, food_);
    food_.flakes[0] = FoodFlake{1, 0.5f, 8, 0};
    late->hunting = true;
    late->huntTime = 0.5f;
    late->FoodStep(0.1f);
    EXPECT_TRUE(late->hunting);
    EXPECT_NEAR(late->heading, 270.0f, 1e-3f); // after half a second: straight at the flake
    // The height is taken over the straight distance: 0.5 / 1.118 = 0.447, a pitch of about 24.1
    // degrees.
    EXPECT_NEAR(late->pitch, Angle(0.5f / std::sqrt(1.25f), 1.0f), 1e-4f);
}

TEST_F(FeedingTest, AGoneFlakeEndsTheHuntAndTheCountdownOffersFood)
{
    auto fish = CalmFish({0, 0, 8}, 0.0f, food_);
    food_.count = 1;
    fish->hunting = true;
    // Valid indices end at count - 1, so an index equal to the count means that the flake is gone.
    fish->foodIndex = 1; // another fish ate the last one
    fish->FoodStep(0.1f);
    EXPECT_FALSE(fish->hunting);
    EXPECT_EQ(fish->foodIndex, 0);

    fish->foodCountdown = 0.05f;
    fish->FoodStep(0.1f);
    EXPECT_GE(fish->foodCountdown, 1.5f); // ConsiderFood(500) ran
}

TEST_F(FeedingTest, FlakesSinkAndGoBelowTheFloor)
{
    scene_.floorHeight = -2.0f;
    food_.count = 3;
    food_.flakes[0] = FoodFlake{0, -2.0f, 8, 0};
    food_.flakes[1] = FoodFlake{1, -2.0001f, 8, 0};
    food_.flakes[2] = FoodFlake{2, 1.0f, 8, 0};
    // A step of zero time sinks nothing, so this call shows the floor test alone.
    food_.AnimateAndDraw(0.0f);
    ASSERT_EQ(food_.count, 2); // at the floor stays, below goes; the last moved in and was processed
    EXPECT_EQ(food_.flakes[1].x, 2.0f);
    food_.AnimateAndDraw(10.0f); // flake 0 sinks below; flake 1 moves into its slot and sinks 0.1
    ASSERT_EQ(food_.count, 1);
    EXPECT_EQ(food_.flakes[0].x, 2.0f);
    // Flakes sink 0.01 per second. A moved flake skipped in the loop would still be at 1.0, and
    // one handled twice at 0.8.
    EXPECT_FLOAT_EQ(food_.flakes[0].y, 0.9f);
    EXPECT_EQ(food_.flakes[0].phase, 10.0f);
}

TEST_F(FeedingTest, StrokeStartlesTheNearestFishWithinTwoTenthsOfTheRay)
{
    struct Case {
        float px;
        std::vector<D3DXVECTOR3> fish;
        int startled; // -1: nobody
    };
    // The last case needs the slanted ray: the fish at x = 0 is about 2.9 to the side of it at
    // that depth.
    const float farX = 5.0f / std::sqrt(3.0f); // the ray through px 400 at depth 5
    const Case cases[] = {
        {0.0f, {{0.19f, 0, 5}}, 0},
        {0.0f, {{0.21f, 0, 5}}, -1},
        {0.0f, {{0.1f, 0, 8}, {0, 0.1f, 6}, {0, 0.05f, 6}}, 1},
        {400.0f, {{farX - 0.1f, 0, 5}, {0, 0, 5}}, 0},
    };
    for (const Case& c : cases) {
        FishList fish;
        for (const D3DXVECTOR3& p : c.fish) {
            fish.push_back(CalmFish(p, 0.0f, food_));
        }
        Stroke(c.px, 0.0f, fish);
        for (std::size_t i = 0; i < fish.size(); ++i) {
            const bool startled = static_cast<int>(i) == c.startled;
            EXPECT_EQ(fish[i]->speed, startled ? 3.0f : 1.0f) << "fish " << i;
            if (startled) {
                const BehaviourSlot& pace = fish[i]->slots[CFish::kSpeed];
                EXPECT_TRUE(pace.active);
                // Start and target speed are equal, so the fish is at full pace at once instead of
                // speeding up.
                EXPECT_EQ(pace.value, 3.0f);
                EXPECT_EQ(pace.aux, 3.0f);
                EXPECT_TRUE(fish[i]->slots[CFish::kTurning].active ||
                            fish[i]->slots[CFish::kClimbing].active);
            }
        }
    }
}

} // namespace
