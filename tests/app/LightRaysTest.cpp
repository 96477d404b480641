// The light rays: their shapes, their random places drawn in order, their 2-second cycles and geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "app/LightRays.h"
#include "common/Random.h"

namespace {

// Checks the hanging light quads against values worked out again in the tests. The fixture resets
// the shared globals and seeds the shared generator before a test; a second generator with the
// same seed then runs in step with it, so the draws made inside AdvanceLightRays can be predicted.
// That call keeps its rays in g_globals and returns one quad per ray, so results are read from
// both places.
class LightRaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_globals = Globals{};
        SeedRand(7);
    }
    void TearDown() override { g_globals = Globals{}; }

    LightRayShapes shapes = BuildLightRayShapes();
};

TEST_F(LightRaysTest, ShapesAreTheBaseStripTiltedAboutItsTop)
{
    const float a = 25.0f * 0.017453292519943295f;
    // Shape 5 is +25 degrees: the corner (-0.2, -1) turns to x' = x cos a - y sin a, y' = y cos a + x sin a.
    EXPECT_NEAR(shapes[5][0][0], -0.2f * std::cos(a) + std::sin(a), 1e-6f);
    EXPECT_NEAR(shapes[5][0][1], -std::cos(a) - 0.2f * std::sin(a), 1e-6f);
    EXPECT_NEAR(shapes[0][2][0], 0.2f * std::cos(-0.17453292f), 1e-6f)
        << "the top corners stay at the origin's height";
    // Corners 0 and 1 are the two ends of the lower edge, so their mean cancels the half widths of
    // 0.2 and leaves sin a, about 0.174 at 10 degrees.
    const auto hangingEndX = [&](int k) { return (shapes[k][0][0] + shapes[k][1][0]) / 2.0f; };
    EXPECT_NEAR(hangingEndX(1), std::sin(10.0f * 0.017453292519943295f), 1e-6f)
        << "+10 degrees swings the hanging end to the right";
    EXPECT_LT(hangingEndX(0), 0.0f);
}

TEST_F(LightRaysTest, TheFirstDrawPlacesEveryRayWithThreeDrawsInOrder)
{
    RandomGenerator expected;
    expected.Seed(7);
    const auto quads = AdvanceLightRays(0.0f, shapes);
    for (int r = 0; r < Globals::kLightRays; ++r) {
        const float length = static_cast<float>(expected.Next() % 20 * 5);
        const float x = static_cast<float>((expected.Next() % 31 + 1) * 10);
        const float phase = static_cast<float>(expected.Next() % 100) * 0.02f;
        const LightRay& ray = g_globals.lightRays[static_cast<std::size_t>(r)];
        ASSERT_EQ(ray.length, length) << r;
        ASSERT_EQ(ray.x, x) << r;
        ASSERT_FLOAT_EQ(ray.phase, phase) << r;

        // Even rays hang right of the centre with the outward (positive) tilt, odd rays mirror them.
        const int q = static_cast<int>(x / 134.0f);
        const bool even = r % 2 == 0;
        // x runs from 10 to 310, so q is 0, 1 or 2: an x of 140 gives q 1, hence shape 3 for an
        // even ray and shape 2 for an odd one.
        const LightRayShape& shape = shapes[static_cast<std::size_t>(even ? 2 * q + 1 : 2 * q)];
        const float s = std::sin(phase * 0.5f * 3.14f) * 0.9f;
        // With length 50 and phase 1, s is about 0.9, scale about 200 and top 275; at phase 0 the
        // scale falls to 20.
        const float scale = (s * 100.0f + 10.0f) * length * 0.04f;
        const float top = 300.0f - (1.0f - length * 0.01f) * 50.0f;
        const OverlayVertex& v = quads[static_cast<std::size_t>(r)][0];
        EXPECT_NEAR(v.x, scale * shape[0][0] + (even ? x : -x), 1e-3f) << r;
        EXPECT_NEAR(v.y, scale * shape[0][1] + top, 1e-3f) << r;
        EXPECT_EQ(v.z, 10.0f);
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_FLOAT_EQ(v.v, 0.95f);
    }
    EXPECT_EQ(g_random.Next(), expected.Next()) << "no draw beyond the 75";
}

TEST_F(LightRaysTest, ARayThatCompletesItsCycleMovesWithTwoDraws)
{
    AdvanceLightRays(0.0f, shapes);
    for (LightRay& ray : g_globals.lightRays) {
        ray.phase = 0.5f;
    }
    g_globals.lightRays[3].phase = 1.9f;
    // Seeding again after the rays are placed makes the wrapped ray's two draws the first of a
    // known sequence.
    SeedRand(99);
    RandomGenerator expected;
    expected.Seed(99);
    AdvanceLightRays(0.25f, shapes);
    const LightRay& moved = g_globals.lightRays[3];
    EXPECT_EQ(moved.length, static_cast<float>(expected.Next() % 20 * 5));
    EXPECT_EQ(moved.x, static_cast<float>((expected.Next() % 31 + 1) * 10));
    // 1.9 + 0.25 = 2.15 wraps to 0.15: the overshoot is carried over, not drawn anew.
    EXPECT_NEAR(moved.phase, 0.15f, 1e-5f);
    EXPECT_EQ(g_random.Next(), expected.Next()) << "only the wrapped ray draws";
    EXPECT_FLOAT_EQ(g_globals.lightRays[2].phase, 0.75f);
}

TEST_F(LightRaysTest, AVeryLongFrameWrapsAtOnce)
{
    // Near 1e9 neighbouring floats lie 64 apart, so taking off 2 at a time would never bring the
    // phase down.
    AdvanceLightRays(1e9f, shapes);
    for (const LightRay& ray : g_globals.lightRays) {
        EXPECT_GE(ray.phase, 0.0f);
        EXPECT_LT(ray.phase, 2.0f);
    }
    // fmod of infinity is NaN, so a bare remainder would fail this check.
    AdvanceLightRays(INFINITY, shapes);
    for (const LightRay& ray : g_globals.lightRays) {
        EXPECT_TRUE(std::isfinite(ray.phase));
    }
}

} // namespace
