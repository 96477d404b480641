// The system clocks on Windows: the performance counter (the tick count where it has no frequency), the
// 64-bit tick count for the time since start, and the system time in UTC.
#include "platform/core/SystemClock.h"

#include "platform/win32/Win32Api.h"

namespace systemclock {

std::uint64_t MonotonicNanoseconds()
{
    static const std::int64_t frequency = win32::PerformanceFrequency();
    const std::int64_t count = win32::PerformanceCounter();
    if (frequency <= 0) {
        return win32::TickCount64() * 1000000ull;
    }
    const auto whole = static_cast<std::uint64_t>(count / frequency);
    const auto part = static_cast<std::uint64_t>(count % frequency);
    return whole * 1000000000ull + part * 1000000000ull / static_cast<std::uint64_t>(frequency);
}

std::uint64_t UptimeMilliseconds()
{
    return win32::TickCount64();
}

SYSTEMTIME UtcNow()
{
    const win32::UtcTime t = win32::SystemTimeNow();
    return SYSTEMTIME{t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

void SleepMilliseconds(DWORD milliseconds)
{
    win32::SleepFor(milliseconds);
}

} // namespace systemclock
