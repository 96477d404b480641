// The system clocks under the layer's clocks (core/Clock.cpp), supplied by each system backend. The core
// keeps the test hook, the availability switch of the performance counter and the units the contract
// promises; a backend only reads its system's clocks. Every function may be called from any thread.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

namespace systemclock {

// Nanoseconds of a clock that never goes back, from an unspecified zero.
std::uint64_t MonotonicNanoseconds();
// Milliseconds since the system started.
std::uint64_t UptimeMilliseconds();
// The current time in UTC.
SYSTEMTIME UtcNow();
// Blocks the calling thread for at least `milliseconds` (never 0: the core yields instead).
void SleepMilliseconds(DWORD milliseconds);

} // namespace systemclock
