// The XDG base folders and the home folder behind them: $HOME, else the password database.
#include "platform/posix/UserFolders.h"

#include "platform/Translation.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The text stays in English here and goes through Translate only when it is printed.
constexpr const char* kNoHomeMessage = N_("aquarium: this user has no home folder (HOME is not set and the "
                                          "password database has no entry), so settings, logs and installed "
                                          "content are not saved");

// Null, empty and relative values all fail alike, so an unset variable and an unusable one take
// the same fallback.
bool Absolute(const char* path)
{
    return path != nullptr && path[0] == '/';
}

// Drops trailing slashes but keeps a lone one: "/home/a//" becomes "/home/a" and "///" becomes
// "/".
std::string Trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The password database's home folder of the real user, or empty. Looked up once: the answer does not
// change while the program runs.
std::string LookUpPasswordHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit; the buffer then has a fixed size.
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A missing entry is not an error code: the call returns 0 and leaves found null, so both are
    // tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        !Absolute(found->pw_dir)) {
        return {};
    }
    return found->pw_dir;
}

} // namespace

std::string XdgBaseFolderFrom(const char* xdgValue, const char* home, const char* passwordHome,
                              const char* homeRelative)
{
    if (Absolute(xdgValue)) {
        return Trimmed(xdgValue);
    }
    const char* base = Absolute(home) ? home : Absolute(passwordHome) ? passwordHome : nullptr;
    if (base == nullptr) {
        return {};
    }
    const std::string trimmed = Trimmed(base);
    // The root folder is reduced to nothing before joining, so "/" with "/.local/share" gives
    // "/.local/share" and not a double slash.
    return (trimmed == "/" ? std::string() : trimmed) + homeRelative;
}

std::string XdgBaseFolder(const char* variable, const char* homeRelative)
{
    const char* value = std::getenv(variable);
    const char* home = std::getenv("HOME");
    std::string folder;
    if (Absolute(value) || Absolute(home)) {
        folder = XdgBaseFolderFrom(value, home, nullptr, homeRelative);
    } else {
        // Reached only when neither variable is absolute, so the usual start never queries the
        // password database.
        static const std::string passwordHome = LookUpPasswordHome();
        folder = XdgBaseFolderFrom(nullptr, nullptr, passwordHome.c_str(), homeRelative);
    }
    static std::atomic<bool> told{false};
    // exchange lets exactly one thread print, and the flag stays untouched while a folder is
    // found.
    if (folder.empty() && !told.exchange(true)) {
        std::fprintf(stderr, "%s\n", Translate(kNoHomeMessage));
    }
    return folder;
}
