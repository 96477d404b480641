// The frame clock's commands in both forms: the performance counter and the millisecond timer.
#include "host/FrameTimer.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The bool parameter picks the clock form handed to SetMonotonicClockForTesting, so each test runs
// once on the counter and once on milliseconds. Time stands still until a test calls Advance,
// which is why exact elapsed times can be expected. The timer's state lives outside the fixture
// and is reset both before and after a test, so no base or stopped time leaks into the next one.
class FrameTimerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        ResetFrameTimerForTesting();
        SetMonotonicClockForTesting([this] { return now_; }, GetParam());
    }
    void TearDown() override
    {
        // The installed lambda captures this, so the clock must be taken out before the fixture
        // object is destroyed.
        SetMonotonicClockForTesting(nullptr);
        ResetFrameTimerForTesting();
    }
    // The clock counts nanoseconds: 0.25 adds 250,000,000. The cast drops any fraction and needs a
    // value that is not negative.
    void Advance(double seconds) { now_ += static_cast<std::uint64_t>(seconds * 1e9); }

    std::uint64_t now_ = 5'000'000'000ull; // 5 s
};

constexpr double kTolerance = 1e-6;

TEST_P(FrameTimerTest, StartStopStepAndQueries)
{
    EXPECT_EQ(FrameTimer(TimerCommand::Start), 0.0);
    Advance(0.25);
    EXPECT_NEAR(FrameTimer(TimerCommand::SinceLast), 0.25, kTolerance); // measured from Start
    EXPECT_NEAR(FrameTimer(TimerCommand::SinceStart), 0.25, kTolerance);
    EXPECT_NEAR(FrameTimer(TimerCommand::Now), 5.25, kTolerance);

    EXPECT_EQ(FrameTimer(TimerCommand::Stop), 0.0);
    Advance(1.0);
    EXPECT_NEAR(FrameTimer(TimerCommand::SinceStart), 0.25, kTolerance); // frozen
    EXPECT_NEAR(FrameTimer(TimerCommand::SinceLast), 0.0, kTolerance);
    EXPECT_NEAR(FrameTimer(TimerCommand::Now), 6.25, kTolerance); // Now always reads the clock
    FrameTimer(TimerCommand::StepTenth);
    // The step adds to the stopped time while the clock stands still: 0.25 + 0.1 = 0.35.
    EXPECT_NEAR(FrameTimer(TimerCommand::SinceStart), 0.35, kTolerance);

    FrameTimer(TimerCommand::Start); // the stopped interval does not count
    Advance(0.5);
    // The 0.35 carried over plus 0.5 of running gives 0.85; the second spent stopped is left out.
    EXPECT_NEAR(FrameTimer(TimerCommand::SinceStart), 0.85, kTolerance);
    EXPECT_NEAR(FrameTimer(TimerCommand::SinceLast), 0.5, kTolerance);

    FrameTimer(TimerCommand::Reset);
    EXPECT_NEAR(FrameTimer(TimerCommand::SinceStart), 0.0, kTolerance);
    Advance(0.2);
    EXPECT_NEAR(FrameTimer(TimerCommand::SinceStart), 0.2, kTolerance);
    EXPECT_EQ(FrameTimer(static_cast<TimerCommand>(7)), -1.0);
    EXPECT_EQ(FrameTimer(static_cast<TimerCommand>(-1)), -1.0);
}

TEST_P(FrameTimerTest, StepTenthOnARunningClockFreezesItAtATenthOfASecond)
{
    FrameTimer(TimerCommand::Reset); // base 5 s
    Advance(2.0);
    FrameTimer(TimerCommand::StepTenth);
    const double frozen = FrameTimer(TimerCommand::SinceStart);
    EXPECT_NEAR(frozen, 0.1 - 5.0, kTolerance);
    Advance(1.0);
    // Exact equality: the step also stopped the clock, so another second must not change the value
    // at all.
    EXPECT_EQ(FrameTimer(TimerCommand::SinceStart), frozen);
}

TEST_P(FrameTimerTest, ResolutionIsTheFormsOwn)
{
    FrameTimer(TimerCommand::Start);
    Advance(0.0004);
    const double elapsed = FrameTimer(TimerCommand::SinceLast);
    if (GetParam()) {
        EXPECT_NEAR(elapsed, 0.0004, 1e-9);
    } else {
        // The clock goes from 5,000,000,000 to 5,000,400,000 ns, and both are 5000 in whole
        // milliseconds.
        EXPECT_EQ(elapsed, 0.0); // whole milliseconds only
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, FrameTimerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Counter" : "Milliseconds"; });

} // namespace
