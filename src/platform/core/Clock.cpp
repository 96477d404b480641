// The layer's clocks over the system backend's (core/SystemClock.h): the test clock that replaces the
// monotonic one and drives the tick count too, the switch that takes the performance counter away, and the
// units and wrapping the contract promises.
#include "platform/Clock.h"
#include "platform/core/SystemClock.h"

#include <mutex>
#include <thread>

namespace {

struct ClockState {
    std::mutex mutex;
    std::function<std::uint64_t()> fake;
    bool counterAvailable = true;
};

ClockState& State()
{
    static ClockState state;
    return state;
}

std::uint64_t Nanoseconds()
{
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.fake ? s.fake() : systemclock::MonotonicNanoseconds();
}

bool CounterAvailable()
{
    std::lock_guard lock(State().mutex);
    return State().counterAvailable;
}

} // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr) {
        return FALSE;
    }
    if (!CounterAvailable()) {
        frequency->QuadPart = 0;
        return FALSE;
    }
    frequency->QuadPart = 1000000000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (count == nullptr) {
        return FALSE;
    }
    if (!CounterAvailable()) {
        count->QuadPart = 0;
        return FALSE;
    }
    count->QuadPart = static_cast<LONGLONG>(Nanoseconds());
    return TRUE;
}

// The multimedia timer counts from its first use; a test clock counts from its own zero.
DWORD timeGetTime()
{
    static const std::uint64_t start = systemclock::MonotonicNanoseconds();
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    const std::uint64_t ns = s.fake ? s.fake() : systemclock::MonotonicNanoseconds() - start;
    return static_cast<DWORD>(ns / 1000000ull);
}

// The system's own count since it started, so that two runs of the program read different ticks; a test
// clock counts from its own zero.
DWORD GetTickCount()
{
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return static_cast<DWORD>(s.fake ? s.fake() / 1000000ull : systemclock::UptimeMilliseconds());
}

void GetSystemTime(SYSTEMTIME* time)
{
    if (time != nullptr) {
        *time = systemclock::UtcNow();
    }
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    systemclock::SleepMilliseconds(milliseconds);
}

void SetMonotonicClockForTesting(std::function<std::uint64_t()> nanoseconds, bool counterAvailable)
{
    std::lock_guard lock(State().mutex);
    State().fake = std::move(nanoseconds);
    State().counterAvailable = counterAvailable;
}
