// Forked children end with the program that forked them, however it ends, as SDL's message-box child must.
#include "platform/System.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

// How a stand-in for the program ends after forking a child that would wait for ever: by a signal it does
// not handle, by SIGKILL, or by ending itself (as the quit handler does while a message box waits).
enum class ProgramEnd { Terminated, Killed, EndedItself };

void EndItself(int /*signal*/)
{
    ::_exit(0);
}

// The stand-in program forks its child, which reports its id once it runs; then the program is ended, and
// the test, a subreaper, inherits the child and sees how it ends. Returns the signal that ended the child,
// 0 when it was still there after five seconds (it is then killed), -1 when the stand-in failed.
int SignalThatEndedTheChild(ProgramEnd end)
{
    int ends[2];
    if (::pipe(ends) != 0) {
        return -1;
    }
    const pid_t program = ::fork();
    if (program == 0) {
        ::close(ends[0]);
        ::signal(SIGUSR1, EndItself);
        EndForkedChildrenWithProgram();
        if (::fork() == 0) {
            const pid_t self = ::getpid();
            (void)!::write(ends[1], &self, sizeof self);
            for (;;) {
                ::pause();
            }
        }
        for (;;) {
            ::pause();
        }
    }
    ::close(ends[1]);
    pid_t child = 0;
    const bool read = ::read(ends[0], &child, sizeof child) == sizeof child;
    ::close(ends[0]);
    const int signals[] = {SIGTERM, SIGKILL, SIGUSR1};
    ::kill(program, signals[static_cast<int>(end)]);
    ::waitpid(program, nullptr, 0);
    if (!read) {
        return -1;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

TEST(ForkedChildrenTest, AChildEndsWithItsProgramHoweverTheProgramEnds)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (ProgramEnd end : {ProgramEnd::Terminated, ProgramEnd::Killed, ProgramEnd::EndedItself}) {
        SCOPED_TRACE(static_cast<int>(end));
        EXPECT_EQ(SignalThatEndedTheChild(end), SIGKILL);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
