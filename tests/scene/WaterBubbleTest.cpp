// The water grid and its ripple, the caustic frame clock, and the bubble system's modes and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "common/Globals.h"
#include "common/Random.h"
#include "scene/AquariumScene.h"
#include "scene/BubbleSystem.h"
#include "scene/Water.h"

namespace {

TEST(WaterSurface, GridCountsInSinglePrecision)
{
    struct Case {
        float width, depth;
        int rows;
    };
    // Width 25 over 100 columns gives a step of 0.25, exact in float, and 10 / 0.25 + 1 = 41 rows.
    // Width 20 gives 0.2, which float cannot hold exactly, and the expected 50 is one below the 51
    // of exact arithmetic.
    for (const Case c : {Case{25, 10, 41}, Case{20, 10, 50}}) {
        WaterSurface water;
        water.Create(100, c.width, c.depth, 1.0f, 2.0f, c.depth, 0.11764706f);
        EXPECT_EQ(water.rows, c.rows) << c.width;
        EXPECT_EQ(water.VertexCount(), 100 * c.rows);
        // Between 100 columns lie 99 cells, and between the rows one less than their number, with
        // two triangles per cell: 41 rows give 2 x 99 x 40 = 7920.
        EXPECT_EQ(water.TriangleCount(), 2 * 99 * (c.rows - 1));
    }
    WaterSurface water;
    water.Create(100, 25, 10, 1.0f, 2.0f, 10, 0.11764706f);
    EXPECT_EQ(water.vertices.front().z, 10.0f);
    EXPECT_EQ(water.vertices.back().z, 20.0f);
    // The height step is the difference divided by the number of rows, not by the gaps between
    // them, so the last of 41 rows has climbed only 40 steps of 1/41.
    EXPECT_FLOAT_EQ(water.vertices.back().y, 1.0f + 40.0f / 41.0f); // a little below heightFar
    // The first cell joins vertices 0 and 1 with 100 and 101 of the next row, as two triangles
    // sharing the edge 0 to 101.
    EXPECT_EQ((std::vector<std::uint16_t>(water.indices.begin(), water.indices.begin() + 6)),
              (std::vector<std::uint16_t>{0, 1, 101, 101, 100, 0}));
    const WaterVertex& first = water.vertices[1];
    // u is measured from the left edge, one step of 0.25 here, not from the centred x of -12.25. v
    // follows z, which is 10 in the first row.
    EXPECT_FLOAT_EQ(first.u, 0.11764706f * 0.25f);
    EXPECT_FLOAT_EQ(first.v, 0.11764706f * 10.0f);
    EXPECT_FLOAT_EQ(first.x, 0.25f - 12.5f);
}

TEST(WaterSurface, AlphaFadesWithDistanceFromTheViewer)
{
    WaterSurface water;
    water.Create(100, 25, 10, 1.0f, 2.0f, 10.0f, 0.11764706f);
    EXPECT_EQ(water.vertices[50].colour, 0x00FF00FFu); // x 0, z 10: at the fade distance
    WaterSurface wide;
    wide.Create(100, 25, 10, 1.0f, 2.0f, 20.0f, 0.11764706f);
    // x 0, z 10, fade 20: (1 - 0.5) x 165 = 82.
    EXPECT_EQ(wide.vertices[50].colour >> 24, 82u);
    // Vertex 0 has the same z but x -12.5, about 16 from the viewer instead of 10, so it is
    // fainter.
    EXPECT_GT(wide.vertices[50].colour >> 24, wide.vertices[0].colour >> 24);
    // The last vertex, at x 12.25 and z 20, is farther away than the fade distance of 20. Its
    // alpha has to stop at 0 instead of going negative and wrapping.
    EXPECT_EQ(wide.vertices.back().colour >> 24, 0u);
}

// The triangles drawn are those of the whole grid, in its order, that have a corner of alpha above 0: a
// grid that fades out within its far rows keeps its near ones and loses the rest, one that is clear
// everywhere draws nothing.
TEST(WaterSurface, DrawsOnlyTrianglesThatCanShow)
{
    struct Case {
        float fade;
        bool some, all;
    };
    // The farthest corner is about 23.6 away, so a fade of 1000 shows the whole grid. The nearest
    // vertex is 10 away, so a fade of 10 hides it all, and 20 falls in between.
    for (const Case c : {Case{20.0f, true, false}, Case{1000.0f, true, true}, Case{10.0f, false, false}}) {
        SCOPED_TRACE(c.fade);
        WaterSurface water;
        water.Create(100, 25, 10, 1.0f, 2.0f, c.fade, 0.11764706f);
        std::vector<std::uint16_t> expected;
        // Builds the expected list by testing every triangle of the full grid. One corner with
        // some alpha is enough, since colour is blended across the triangle.
        for (std::size_t t = 0; t < water.indices.size(); t += 3) {
            bool shows = false;
            for (std::size_t k = t; k < t + 3; ++k) {
                shows = shows || (water.vertices[water.indices[k]].colour >> 24) != 0;
            }
            if (shows) {
                expected.insert(expected.end(), water.indices.begin() + static_cast<std::ptrdiff_t>(t),
                                water.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
            }
        }
        EXPECT_EQ(water.shownIndices, expected);
        EXPECT_EQ(!water.shownIndices.empty(), c.some);
        EXPECT_EQ(water.shownIndices.size() == water.indices.size(), c.all);
    }
}

TEST(WaterSurface, UpdateRipplesHeightsOnly)
{
    WaterSurface water;
    water.Create(100, 25, 10, 1.0f, 2.0f, 10.0f, 0.11764706f);
    water.Update(0.0f);
    // Row 10, column 10 is where both phase offsets are zero, so at time 0 only the sloped base
    // height remains. v is a reference and shows the values after the next Update too.
    const WaterVertex& v = water.vertices[10 * 100 + 10];
    EXPECT_FLOAT_EQ(v.y, water.baseHeight + 10.0f * water.rowSlope); // both sines are sin 0
    const float x = v.x;
    water.Update(0.3f);
    const float expected =
        water.baseHeight + 3 * water.rowSlope +
        0.4f * (0.4f * std::sin(1.5f + (7 - 10) * 0.314f) + 0.4f * std::sin(1.5f + (3 - 10) * 0.314f)) * 0.5f;
    EXPECT_NEAR(water.vertices[3 * 100 + 27].y, expected, 1e-6f); // column 27 takes phase 7
    EXPECT_EQ(v.x, x);
}

// One step of four days stands for four days of frames: the ripples and the caustics still move by
// 1/100 s steps afterwards.
constexpr float kFourDays = 4.0f * 24.0f * 3600.0f;

TEST(WaterSurface, RipplesKeepMovingAfterDaysOfRunning)
{
    WaterSurface water;
    water.Create(100, 25, 10, 1.0f, 2.0f, 10.0f, 0.11764706f);
    // Four days are 345600 s, where neighbouring floats are 1/32 s apart. Adding 0.01 to such a
    // clock would round back to the same value, so the clock must be kept small for the ripple to
    // go on.
    water.Update(kFourDays);
    const float before = water.vertices[3 * 100 + 27].y;
    for (int i = 0; i < 5; ++i) {
        water.Update(0.01f);
    }
    EXPECT_NE(water.vertices[3 * 100 + 27].y, before);
}

TEST(WaterSurface, OversizedAndDegenerateGridsStayWithinSixteenBitIndices)
{
    WaterSurface huge;
    huge.Create(100, 1.0f, 1.0e6f, 0.0f, 1.0f, 10.0f, 0.1f);
    // The step is 0.01, so the full grid would have about 1e8 rows. 655 rows of 100 make 65500
    // vertices, and one more row would pass the 65536 that 16-bit indices can reach.
    EXPECT_EQ(huge.rows, 655);
    EXPECT_LE(huge.VertexCount(), WaterSurface::kMaxVertices);
    // Cutting rows must not steepen the surface: the slope stays 1 / 1e8 and is not 1 / 655.
    EXPECT_NEAR(huge.rowSlope, 1.0e-8f, 1.0e-10f); // the slope of the full grid
    // NaN is false in every ordered comparison, so it needs a case of its own beside the negative
    // depth. Both give an empty grid, on which Update must do nothing harmful.
    for (const float depth : {-5.0f, NAN}) {
        WaterSurface none;
        none.Create(100, 25.0f, depth, 0.0f, 1.0f, 10.0f, 0.1f);
        EXPECT_EQ(none.VertexCount(), 0);
        none.Update(0.1f);
    }
}

TEST(CausticFrames, TwentyPerSecondOverThirtyTwo)
{
    // 32 frames at 20 per second last 1.6 s, so 1.6 wraps to frame 0, while 1.575 x 20 = 31.5 is
    // still frame 31.
    EXPECT_EQ(CausticFrameIndex(1.6f), 0);
    EXPECT_EQ(CausticFrameIndex(1.575f), 31);
    EXPECT_EQ(CausticFrameIndex(0.0f), 0);
    EXPECT_EQ(CausticFrameIndex(AdvanceCausticClock(1.5f, 0.075f)), 31);
    // 1.5 + 0.175 = 1.675 s, and 1.675 x 20 = 33.5, which wraps from frame 33 to frame 1. The
    // times fall in the middle of a frame so that rounding cannot tip them over.
    EXPECT_EQ(CausticFrameIndex(AdvanceCausticClock(1.5f, 0.175f)), 1);

    float clock = AdvanceCausticClock(0.0f, kFourDays);
    const int first = CausticFrameIndex(clock);
    // Ten steps make 0.1 s, or two frames, so the index must change unless the small steps are
    // lost in a large clock.
    for (int i = 0; i < 10; ++i) {
        clock = AdvanceCausticClock(clock, 0.01f);
    }
    EXPECT_NE(CausticFrameIndex(clock), first);

    EXPECT_EQ(CausticFramePath(0), "data/ss/caust00.tga");
    EXPECT_EQ(CausticFramePath(31), "data/ss/caust31.tga");
}

class BubbleSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixed seed makes random draws repeat from test to test.
        SeedRand(0);
        g_globals.scene = &scene_;
        g_globals.lightColour = &colour_;
    }
    void TearDown() override
    {
        // Both globals point at members of the fixture and must not outlive it.
        g_globals.scene = nullptr;
        g_globals.lightColour = nullptr;
    }
    AquariumScene scene_;
    LightColour colour_{1.0f, 0.5f, 0.0f, 1.0f};
};

TEST_F(BubbleSystemTest, ModeZeroStreamsStartFilled)
{
    BubbleSystem bubbles;
    bubbles.Create(1);
    ASSERT_EQ(bubbles.emitterSets[0].size(), 1u);
    EXPECT_EQ(bubbles.capacity, 80);
    // A copy, so the interval used below is the one from before Update.
    const BubbleEmitter e = bubbles.emitterSets[0][0];
    // Three intervals are already on the timer, so the first Update releases three bubbles at
    // once. Each starts with the age it would have had if released on time: 2, 1 and 0 intervals
    // plus the 0.1 s step, oldest first.
    EXPECT_EQ(e.timer, 3 * e.interval);
    EXPECT_EQ(e.startHeight, std::round(e.z / 15.0f) * -10.0f - 1.0f);
    bubbles.Update(0.1f);
    ASSERT_EQ(bubbles.liveCount, 3);
    EXPECT_EQ(bubbles.VertexCount(), 12);
    EXPECT_EQ(bubbles.TriangleCount(), 6);
    std::vector<float> ages;
    for (int k = 0; k < 3; ++k) {
        ages.push_back(bubbles.bubbles[static_cast<std::size_t>(k)].age);
    }
    EXPECT_NEAR(ages[0], 2 * e.interval + 0.1f, 1e-5f);
    EXPECT_NEAR(ages[1], e.interval + 0.1f, 1e-5f);
    EXPECT_NEAR(ages[2], 0.1f, 1e-5f);
    // The light colour (1, 0.5, 0, 1) packed as alpha, red, green, blue: 0.5 x 255 = 127.5 is cut
    // to 7F.
    EXPECT_EQ(bubbles.vertices[0].colour, 0xFFFF7F00u);
    EXPECT_EQ(bubbles.vertices[2].u, 1.0f);
    // Each bubble has four vertices and six indices, so index 6 opens the second bubble, which
    // uses vertices 4 to 7.
    EXPECT_EQ(bubbles.indices[6], 4);
    EXPECT_EQ(bubbles.indices[10], 7);
}

TEST_F(BubbleSystemTest, CapacityStopsSpawningAtOneQuarterLessOne)
{
    BubbleSystem bubbles;
    bubbles.Create(1);
    BubbleEmitter& e = bubbles.emitterSets[0][0];
    e.riseSpeed = 0.0f; // nothing ever reaches the top
    e.timer = 0.0f;
    e.interval = 1.0f;
    // Twenty bubbles fall due in 20.5 s, but a capacity of 80 allows 80 / 4 - 1 = 19.
    bubbles.Update(20.5f);
    EXPECT_EQ(bubbles.liveCount, 19);
    EXPECT_FLOAT_EQ(e.timer, 0.5f); // the timer still advanced past the refused bubbles
    bubbles.Update(1.0f);
    EXPECT_EQ(bubbles.liveCount, 19);
}

TEST_F(BubbleSystemTest, BubblesAtTheTopStayAndAboveItGo)
{
    BubbleSystem bubbles;
    bubbles.Create(1);
    BubbleEmitter& e = bubbles.emitterSets[0][0];
    e.startHeight = 0.0f;
    e.topHeight = 2.0f;
    e.riseSpeed = 1.0f;
    e.interval = 100.0f;
    // A full timer with a long interval releases one bubble now and no other during the test.
    e.timer = 100.0f;
    bubbles.Update(0.0f); // one bubble of age 0
    ASSERT_EQ(bubbles.liveCount, 1);
    // At age 2 and speed 1 the bubble is exactly at the top height of 2 and stays. Only the next
    // step, to 2.01, removes it.
    bubbles.Update(2.0f);
    EXPECT_EQ(bubbles.liveCount, 1);
    EXPECT_EQ(bubbles.vertices[2].y, 2.0f + e.size);
    bubbles.Update(0.01f);
    EXPECT_EQ(bubbles.liveCount, 0);
}

TEST_F(BubbleSystemTest, ModesKeepTheirEmittersAndTheFirstArrays)
{
    BubbleSystem bubbles;
    bubbles.Create(2);
    const std::size_t arrays = bubbles.bubbles.size();
    EXPECT_EQ(arrays, 160u);
    bubbles.SetMode(1);
    EXPECT_EQ(bubbles.emitterSets[1].size(), 6u);
    EXPECT_EQ(bubbles.capacity, 160);
    EXPECT_EQ(bubbles.emitterSets[1][0].z, 20.0f);
    EXPECT_EQ(bubbles.emitterSets[1][0].startHeight, -13.0f);
    bubbles.SetMode(2);
    EXPECT_EQ(bubbles.emitterSets[2].size(), 6u);
    EXPECT_EQ(bubbles.capacity, 480);
    // The bubble array keeps the size from Create. By the quarter less one rule, a capacity of 480
    // allows 119 bubbles, which fit in the 160 entries.
    EXPECT_EQ(bubbles.bubbles.size(), arrays);
    const float timer = bubbles.emitterSets[0][0].timer;
    bubbles.SetMode(0); // reused, not created again
    EXPECT_EQ(bubbles.emitterSets[0].size(), 2u);
    EXPECT_EQ(bubbles.emitterSets[0][0].timer, timer);
    // Going back to mode 0 does not lower the capacity again.
    EXPECT_EQ(bubbles.capacity, 480);
    bubbles.SetMode(7);
    EXPECT_EQ(bubbles.mode, 0);
}

TEST_F(BubbleSystemTest, ColumnShiftMovesModeTwoEmitters)
{
    BubbleSystem bubbles;
    // The mode is set before Create, which fills the emitter set of the current mode.
    bubbles.mode = 2;
    bubbles.Create(3);
    const float x = bubbles.emitterSets[2][1].x;
    bubbles.ShiftColumn(0.5f);
    bubbles.ShiftColumn(1.0f);
    // The argument is a position, not a step: 0.5 and then 1.0 give 10 x 1.0 = 10, where adding
    // them up would give 15.
    EXPECT_FLOAT_EQ(bubbles.emitterSets[2][1].x, x + 10.0f);
    EXPECT_EQ(bubbles.columnOffset, 10.0f);
    bubbles.SetMode(1);
    // The mode 2 emitters follow the column even while mode 1 is active.
    bubbles.ShiftColumn(1.5f);
    EXPECT_FLOAT_EQ(bubbles.emitterSets[2][1].x, x + 15.0f);
}

TEST_F(BubbleSystemTest, LiveBubblesKeepTheirColour)
{
    BubbleSystem bubbles;
    bubbles.Create(1);
    bubbles.Update(0.1f);
    // Colour is taken when a bubble is released, so turning the light blue leaves the oldest one
    // orange.
    colour_ = {0.0f, 0.0f, 1.0f, 1.0f};
    bubbles.Update(0.1f);
    EXPECT_EQ(bubbles.vertices[0].colour, 0xFFFF7F00u);
}

TEST_F(BubbleSystemTest, ShallowCurtainDoesNotDivideByZero)
{
    BubbleSystem bubbles;
    // Depth and mode must be set before Create, which places the emitters. An infinity or NaN from
    // a zero divisor would fail the comparison with 0.
    bubbles.bubbleDepth = 10.0f;
    bubbles.mode = 1;
    bubbles.Create(1);
    EXPECT_EQ(bubbles.emitterSets[1][0].x, 0.0f);
}

} // namespace
