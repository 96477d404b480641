// SIGTERM and SIGINT end a program of the real dialog manager within two seconds in every modal state it
// can be in: a dialog whose procedure keeps it open, a dialog over another, the open-file dialog, a message
// box owned by a dialog, the colour chooser and the presenter's own box. Nothing of the program is left
// running afterwards.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

constexpr int kReadyMs = 60000; // GTK starts and the state opens, under ASan on a busy machine
constexpr int kQuitMs = 2000;

class StateProgram {
public:
    explicit StateProgram(const std::string& state)
    {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            // GTK's choosers store their settings; without a session bus that only fills the log.
            ::setenv("GSETTINGS_BACKEND", "memory", 1);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(AQ_QUIT_STATE_PROGRAM, AQ_QUIT_STATE_PROGRAM, state.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);
        ::close(out[1]);
        out_ = out[0];
    }
    ~StateProgram()
    {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            if (!exited_) {
                ::waitpid(pid_, nullptr, 0);
            }
        }
        if (out_ >= 0) {
            ::close(out_);
        }
    }
    StateProgram(const StateProgram&) = delete;
    StateProgram& operator=(const StateProgram&) = delete;

    // True once the program wrote "ready" within timeoutMs.
    bool WaitReady(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string seen;
        while (seen.find("ready") == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            char buffer[64];
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // The exit status once the program ended within timeoutMs; -1 while it runs.
    int WaitExit(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!exited_) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= end) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return exited_ ? status_ : -1;
    }

    // True while any live process of the program's process group is left. A child killed with the program is
    // a zombie until whatever adopted it reaps it, which an init that does not reap orphans never does.
    bool GroupLeft() const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            std::ifstream in(entry.path() / "stat");
            std::string stat;
            if (!std::getline(in, stat)) {
                continue;
            }
            // pid (comm) state ppid pgrp ...: comm may hold spaces and parentheses, so read after the last
            // ')'.
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos) {
                continue;
            }
            std::istringstream fields(stat.substr(close + 1));
            char state = 0;
            long ppid = 0;
            long group = 0;
            if (fields >> state >> ppid >> group && group == pid_ && state != 'Z' && state != 'X') {
                return true;
            }
        }
        return false;
    }

    void Signal(int signal) const { ::kill(pid_, signal); }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
    int status_ = -1;
};

TEST(QuitSignalTest, EveryModalStateEndsWithinTwoSeconds)
{
    AQ_REQUIRE_X_SERVER();
    struct Case {
        const char* state;
        int signal;
    } cases[] = {
        {"dialog", SIGTERM}, {"nested", SIGTERM}, {"chooser", SIGTERM},   {"chooser", SIGINT},
        {"box", SIGTERM},    {"colour", SIGTERM}, {"presenter", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " " + strsignal(c.signal));
        StateProgram program(c.state);
        ASSERT_TRUE(program.WaitReady(kReadyMs)) << "the state opens";
        program.Signal(c.signal);
        EXPECT_EQ(program.WaitExit(kQuitMs), 0) << "the program ends, with status 0";
        if (program.WaitExit(0) < 0) {
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(program.GroupLeft()) << "no process of it is left";
    }
}

} // namespace
