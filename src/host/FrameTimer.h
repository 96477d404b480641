// The process-wide frame clock: the performance counter in seconds, or the multimedia millisecond timer
// where no counter exists. One entry point takes a command and answers seconds.
#pragma once

enum class TimerCommand : int {
    Reset = 0,      // application time restarts at 0 and the clock runs; answers 0
    Start = 1,      // a stopped clock runs again, the stopped interval does not count; answers 0
    Stop = 2,       // the clock freezes; answers 0
    StepTenth = 3,  // the frozen time moves on by 0.1 s; answers 0
    Now = 4,        // absolute time in seconds
    SinceStart = 5, // application time in seconds
    SinceLast = 6,  // seconds since the previous SinceLast (or Reset, Start, Stop)
};

// Any other command value answers -1. Called from the saver's thread only.
double FrameTimer(TimerCommand command);

// Forgets everything, as at process start: the next call asks again whether a performance counter exists
// (tests switch between the two forms with SetMonotonicClockForTesting).
void ResetFrameTimerForTesting();
