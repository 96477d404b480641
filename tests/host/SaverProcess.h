// The saver program run as a child process by the tests of the whole program: started with arguments and
// extra environment, signalled, waited for, killed when a test leaves it behind.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class SaverProcess {
public:
    // `environment` holds NAME=VALUE entries to set and bare names to remove.
    SaverProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
        : SaverProcess(std::string(AQ_PROGRAM_DIR) + "/aquarium", arguments, environment)
    {
    }
    // Another copy of the program; with an errorFile its standard error goes to that file.
    SaverProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& errorFile = {})
    {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        pid_ = fork();
        if (pid_ == 0) {
            if (!errorFile.empty()) {
                const int fd = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd >= 0) {
                    ::dup2(fd, STDERR_FILENO);
                    ::close(fd);
                }
            }
            // The saver would run at idle priority, which a parallel test run starves for as long as the
            // machine is busy and which a run without CAP_SYS_NICE cannot lift again once taken; the
            // behaviour under test does not depend on the priority.
            putenv(const_cast<char*>("AQUARIUM_PRIORITY=normal"));
            for (const std::string& e : environment) {
                putenv(const_cast<char*>(e.c_str()));
            }
            std::vector<char*> raw;
            for (std::string& a : argv) {
                raw.push_back(a.data());
            }
            raw.push_back(nullptr);
            execv(program.c_str(), raw.data());
            _exit(127);
        }
    }
    ~SaverProcess()
    {
        if (Running()) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    bool Running()
    {
        if (exited_ || pid_ <= 0) {
            return false;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        return true;
    }

    // The exit status once the program ended within timeoutMs; -1 while it still runs.
    int WaitExit(int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Running() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exited_ ? status_ : -1;
    }

    void Signal(int signal) { kill(pid_, signal); }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = -1;
};

// Polls until `done` holds (true) or the time is up (false), keeping the program's priority normal.
inline bool WaitFor(SaverProcess& saver, int ms, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        saver.Running();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
