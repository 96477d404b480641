// Forked children that end with the program: a fork handler asks the kernel to kill each child when the
// program's forking thread ends (PR_SET_PDEATHSIG).
#include "platform/System.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <mutex>

namespace {

// The process that forks, noted by the forking thread just before the fork; the child's copy of that thread
// reads it. A child that forks in turn notes itself.
thread_local pid_t t_forkingProcess = 0;

void NoteForkingProcess()
{
    t_forkingProcess = ::getpid();
}

void DieWithParent()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended between the fork and the line above, which the kernel then never signals.
    if (::getppid() != t_forkingProcess) {
        ::_exit(1);
    }
}

} // namespace

void EndForkedChildrenWithProgram()
{
    static std::once_flag installed;
    std::call_once(installed, [] { ::pthread_atfork(NoteForkingProcess, nullptr, DieWithParent); });
}
