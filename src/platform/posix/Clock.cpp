// The system clocks on Linux: CLOCK_MONOTONIC, CLOCK_BOOTTIME for the time since start (time suspended
// included), CLOCK_REALTIME for UTC.
#include "platform/core/SystemClock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace {

// Reads the Linux system clocks through clock_gettime and converts the results to the units the
// callers use. This helper folds seconds and nanoseconds into one 64-bit count, so 2 s and 5 ns
// give 2000000005. The monotonic and uptime readings go through it, while the UTC time and the
// sleep stand on their own.
std::uint64_t Nanoseconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}

} // namespace

namespace systemclock {

std::uint64_t MonotonicNanoseconds()
{
    return Nanoseconds(CLOCK_MONOTONIC);
}

std::uint64_t UptimeMilliseconds()
{
    return Nanoseconds(CLOCK_BOOTTIME) / 1000000ull;
}

SYSTEMTIME UtcNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm utc{};
    gmtime_r(&ts.tv_sec, &utc);
    SYSTEMTIME time{};
    // tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024 and 1.
    time.wYear = static_cast<WORD>(utc.tm_year + 1900);
    time.wMonth = static_cast<WORD>(utc.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    time.wDay = static_cast<WORD>(utc.tm_mday);
    time.wHour = static_cast<WORD>(utc.tm_hour);
    time.wMinute = static_cast<WORD>(utc.tm_min);
    time.wSecond = static_cast<WORD>(utc.tm_sec);
    time.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
    return time;
}

void SleepMilliseconds(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace systemclock
