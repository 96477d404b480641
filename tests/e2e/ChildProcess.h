// A program run to its end as a child process, with a chosen environment, its standard output collected.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace aq_test {

struct ChildResult {
    int status = -1; // the exit code, or 128 + the signal that ended the child
    std::string output;
    std::string errors; // standard error, when asked for
};

// Runs argv[0] (a path) with this process's environment changed by `changes`: a name mapped to an empty
// string is removed. Waits for the child to end. With `collectErrors` standard error is collected too
// (after standard output ends: for children that write little there), else it is this process's.
inline ChildResult RunChild(const std::vector<std::string>& argv,
                            const std::map<std::string, std::string>& changes, bool collectErrors = false)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (!changes.contains(entry.substr(0, entry.find('=')))) {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            env.push_back(name + "=" + value);
        }
    }
    std::vector<char*> rawArgv;
    for (const std::string& a : argv) {
        rawArgv.push_back(const_cast<char*>(a.c_str()));
    }
    rawArgv.push_back(nullptr);
    std::vector<char*> rawEnv;
    for (const std::string& e : env) {
        rawEnv.push_back(const_cast<char*>(e.c_str()));
    }
    rawEnv.push_back(nullptr);

    ChildResult result;
    int pipeEnds[2];
    int errorEnds[2] = {-1, -1};
    if (::pipe(pipeEnds) != 0 || (collectErrors && ::pipe(errorEnds) != 0)) {
        return result;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        if (collectErrors) {
            ::dup2(errorEnds[1], STDERR_FILENO);
            ::close(errorEnds[0]);
            ::close(errorEnds[1]);
        }
        ::execve(rawArgv[0], rawArgv.data(), rawEnv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (collectErrors) {
        ::close(errorEnds[1]);
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    if (collectErrors) {
        while ((n = ::read(errorEnds[0], buffer, sizeof buffer)) > 0) {
            result.errors.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(errorEnds[0]);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "aq-e2e-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The environment of a per-user run whose home and XDG folders all lie in `home`, and that finds its program
// folder by itself.
inline std::map<std::string, std::string> UserEnvironment(const std::filesystem::path& home)
{
    return {{"HOME", home.string()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"XDG_STATE_HOME", (home / "state").string()},
            {"XDG_CACHE_HOME", (home / "cache").string()},
            {"AQUARIUM_PROGRAM_DIR", ""}};
}

} // namespace aq_test
