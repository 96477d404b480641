// System services on Linux: scheduling priority of the calling thread and the desktop's "open" handler as
// the program the shell's launcher starts.
#include "platform/System.h"

#include "platform/core/ShellProgram.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

thread_local int t_priority = THREAD_PRIORITY_NORMAL;

// AQUARIUM_PRIORITY=normal keeps every thread at the normal policy: unattended runs that share a busy machine
// (a parallel test run) ask for it, because a thread without CAP_SYS_NICE never leaves SCHED_IDLE again and a
// busy machine starves it for as long as it stays busy.
bool IdlePriorityRefused()
{
    const char* asked = std::getenv("AQUARIUM_PRIORITY");
    return asked != nullptr && std::strcmp(asked, "normal") == 0;
}

} // namespace

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (thread != kCurrentThread) {
        return FALSE;
    }
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    sched_param param{};
    if (priority == THREAD_PRIORITY_IDLE) {
        if (IdlePriorityRefused() || sched_setscheduler(0, SCHED_IDLE, &param) == 0 ||
            setpriority(PRIO_PROCESS, tid, 19) == 0) {
            t_priority = priority;
            return TRUE;
        }
        return FALSE;
    }
    // Leaving SCHED_IDLE, like lowering a raised nice value, needs CAP_SYS_NICE or an RLIMIT_NICE that allows
    // nice 0 (its default allows none): without them the thread stays where it is.
    sched_setscheduler(0, SCHED_OTHER, &param);
    setpriority(PRIO_PROCESS, tid, priority < 0 ? 10 : 0);
    t_priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    return thread == kCurrentThread ? t_priority : THREAD_PRIORITY_NORMAL;
}

const char* ShellOpenProgram()
{
    return "xdg-open";
}
