// Clocks on the system's performance counter and tick count, with the layer's test hook in front of them.
#include "platform/Clock.h"

#include <mutex>
#include <thread>

#include "platform/win32/Win32Api.h"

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

std::uint64_t CounterNanoseconds()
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

std::uint64_t Nanoseconds()
{
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return s.fake ? s.fake() : CounterNanoseconds();
}

} // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr) {
        return FALSE;
    }
    std::lock_guard lock(State().mutex);
    if (!State().counterAvailable) {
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
    static const std::uint64_t start = CounterNanoseconds();
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    const std::uint64_t ns = s.fake ? s.fake() : CounterNanoseconds() - start;
    return static_cast<DWORD>(ns / 1000000ull);
}

DWORD GetTickCount()
{
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    return static_cast<DWORD>(s.fake ? s.fake() / 1000000ull : win32::TickCount64());
}

void GetSystemTime(SYSTEMTIME* time)
{
    if (time == nullptr) {
        return;
    }
    const win32::UtcTime t = win32::SystemTimeNow();
    *time = SYSTEMTIME{t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.milliseconds};
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    win32::SleepFor(milliseconds);
}

void SetMonotonicClockForTesting(std::function<std::uint64_t()> nanoseconds, bool counterAvailable)
{
    std::lock_guard lock(State().mutex);
    State().fake = std::move(nanoseconds);
    State().counterAvailable = counterAvailable;
}
