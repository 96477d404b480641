// Clocks: the performance counter, the multimedia millisecond timer, the tick count, UTC system time and
// sleeping. All run on CLOCK_MONOTONIC except the tick count (CLOCK_BOOTTIME) and the system time. Tests may
// replace the monotonic clock, which then drives the tick count too.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>

// Counts per second of the performance counter (1e9); FALSE when a test disabled the counter.
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// Milliseconds since the process started, wrapping at 2^32.
DWORD timeGetTime();
// Milliseconds since the system started, wrapping at 2^32.
DWORD GetTickCount();
// The current time in UTC.
void GetSystemTime(SYSTEMTIME* time);
void Sleep(DWORD milliseconds);

// Test hook: a source of monotonic nanoseconds replacing CLOCK_MONOTONIC (null restores it), and whether
// the performance counter is available (the millisecond fallback of callers is then taken).
void SetMonotonicClockForTesting(std::function<std::uint64_t()> nanoseconds, bool counterAvailable = true);
