// The frame clock in its two forms: 64-bit counter arithmetic, or double seconds from timeGetTime.
#include "host/FrameTimer.h"

#include "platform/Clock.h"

#include <cstdint>

namespace {

// Keeps one process-wide clock that can be stopped, stepped and restarted, and answers in seconds.
// FrameTimer picks the counter or millisecond form on its first call and passes valid commands to
// it; both forms follow the same steps on g_timer. Stopping stores a stop time that most later
// commands read in place of the real time, and a restart shifts the base by the length of the
// pause.
struct TimerState {
    bool initialised = false;
    bool counter = false;
    std::int64_t frequency = 0;
    // Counter form.
    std::int64_t stopTime = 0;
    std::int64_t lastTime = 0;
    std::int64_t baseTime = 0;
    // Millisecond form.
    double stopSeconds = 0.0;
    double lastSeconds = 0.0;
    double baseSeconds = 0.0;
    bool stopped = true;
};

TimerState g_timer;

double CounterForm(TimerState& t, TimerCommand command)
{
    std::int64_t now = 0;
    // A stop time other than 0 marks a frozen clock. Start still needs the real time to measure
    // the pause, and Now is absolute.
    if (t.stopTime != 0 && command != TimerCommand::Start && command != TimerCommand::Now) {
        now = t.stopTime;
    } else {
        LARGE_INTEGER count{};
        QueryPerformanceCounter(&count);
        now = count.QuadPart;
    }
    const auto seconds = [&t](std::int64_t counts) {
        return static_cast<double>(counts) / static_cast<double>(t.frequency);
    };
    switch (command) {
    case TimerCommand::Reset:
        t.baseTime = now;
        t.lastTime = now;
        t.stopTime = 0;
        t.stopped = false;
        return 0.0;
    case TimerCommand::Start:
        if (t.stopped) {
            // With base 100, stopped at 300 and started at 450, the base becomes 250 and
            // SinceStart goes on from 200. On a first Start both values are 0, so the base becomes
            // the current count.
            t.baseTime += now - t.stopTime;
        }
        t.stopTime = 0;
        t.lastTime = now;
        t.stopped = false;
        return 0.0;
    case TimerCommand::Stop:
        // Without this test, a second Stop after StepTenth would move lastTime to the stepped
        // time, and SinceLast would miss that tenth.
        if (!t.stopped) {
            t.stopTime = now;
            t.lastTime = now;
            t.stopped = true;
        }
        return 0.0;
    case TimerCommand::StepTenth:
        t.stopTime += t.frequency / 10;
        return 0.0;
    case TimerCommand::Now:
        return seconds(now);
    case TimerCommand::SinceStart:
        // Subtracting as integers before the conversion keeps full precision however large the
        // counts are.
        return seconds(now - t.baseTime);
    case TimerCommand::SinceLast: {
        const double elapsed = seconds(now - t.lastTime);
        t.lastTime = now;
        return elapsed;
    }
    }
    return -1.0;
}

double MillisecondForm(TimerState& t, TimerCommand command)
{
    double now = 0.0;
    if (t.stopSeconds != 0.0 && command != TimerCommand::Start && command != TimerCommand::Now) {
        now = t.stopSeconds;
    } else {
        now = timeGetTime() * 0.001;
    }
    switch (command) {
    case TimerCommand::Reset:
        t.baseSeconds = now;
        t.lastSeconds = now;
        t.stopSeconds = 0.0;
        t.stopped = false;
        return 0.0;
    case TimerCommand::Start:
        if (t.stopped) {
            // The same shift as in CounterForm, here in seconds.
            t.baseSeconds += now - t.stopSeconds;
        }
        t.stopSeconds = 0.0;
        t.lastSeconds = now;
        t.stopped = false;
        return 0.0;
    case TimerCommand::Stop:
        if (!t.stopped) {
            t.stopSeconds = now;
            t.lastSeconds = now;
            t.stopped = true;
        }
        return 0.0;
    case TimerCommand::StepTenth:
        t.stopSeconds += 0.1;
        return 0.0;
    case TimerCommand::Now:
        return now;
    case TimerCommand::SinceStart:
        return now - t.baseSeconds;
    case TimerCommand::SinceLast: {
        const double elapsed = now - t.lastSeconds;
        t.lastSeconds = now;
        return elapsed;
    }
    }
    return -1.0;
}

} // namespace

double FrameTimer(TimerCommand command)
{
    TimerState& t = g_timer;
    if (!t.initialised) {
        t.initialised = true;
        LARGE_INTEGER frequency{};
        // Decided once and kept, because stored times of one form mean nothing in the other.
        // CounterForm divides by the frequency, so it must be above 0.
        t.counter = QueryPerformanceFrequency(&frequency) != FALSE && frequency.QuadPart > 0;
        t.frequency = frequency.QuadPart;
    }
    if (static_cast<int>(command) < 0 ||
        static_cast<int>(command) > static_cast<int>(TimerCommand::SinceLast)) {
        return -1.0;
    }
    return t.counter ? CounterForm(t, command) : MillisecondForm(t, command);
}

void ResetFrameTimerForTesting()
{
    g_timer = TimerState{};
}
