// Clocks on CLOCK_MONOTONIC, the tick count on CLOCK_BOOTTIME, and the UTC wall clock.
#include "platform/Clock.h"

#include <time.h>

#include <chrono>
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

std::uint64_t Nanoseconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::uint64_t Nanoseconds()
{
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.fake ? s.fake() : Nanoseconds(CLOCK_MONOTONIC);
}

// The multimedia timer counts from its first use; a test clock counts from its own zero.
DWORD Milliseconds()
{
    static const std::uint64_t start = Nanoseconds(CLOCK_MONOTONIC);
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    const std::uint64_t ns = s.fake ? s.fake() : Nanoseconds(CLOCK_MONOTONIC) - start;
    return static_cast<DWORD>(ns / 1000000ull);
}

} // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr) {
        return FALSE;
    }
    {
        std::lock_guard lock(State().mutex);
        if (!State().counterAvailable) {
            frequency->QuadPart = 0;
            return FALSE;
        }
    }
    frequency->QuadPart = 1000000000;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (count == nullptr) {
        return FALSE;
    }
    {
        std::lock_guard lock(State().mutex);
        if (!State().counterAvailable) {
            count->QuadPart = 0;
            return FALSE;
        }
    }
    count->QuadPart = static_cast<LONGLONG>(Nanoseconds());
    return TRUE;
}

DWORD timeGetTime()
{
    return Milliseconds();
}

// The system's own count since it started, time suspended included, so that two runs of the program
// read different ticks; a test clock counts from its own zero.
DWORD GetTickCount()
{
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    const std::uint64_t ns = s.fake ? s.fake() : Nanoseconds(CLOCK_BOOTTIME);
    return static_cast<DWORD>(ns / 1000000ull);
}

void GetSystemTime(SYSTEMTIME* time)
{
    if (time == nullptr) {
        return;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm utc{};
    gmtime_r(&ts.tv_sec, &utc);
    time->wYear = static_cast<WORD>(utc.tm_year + 1900);
    time->wMonth = static_cast<WORD>(utc.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    time->wDay = static_cast<WORD>(utc.tm_mday);
    time->wHour = static_cast<WORD>(utc.tm_hour);
    time->wMinute = static_cast<WORD>(utc.tm_min);
    time->wSecond = static_cast<WORD>(utc.tm_sec);
    time->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetMonotonicClockForTesting(std::function<std::uint64_t()> nanoseconds, bool counterAvailable)
{
    std::lock_guard lock(State().mutex);
    State().fake = std::move(nanoseconds);
    State().counterAvailable = counterAvailable;
}
