// Replacing files: links followed to their target, temporary names that carry the writer's process id,
// kept copies as hard links, and writes whose every step is checked.
#include "platform/FileReplace.h"
#include "platform/core/TemporaryNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/Files.h"

namespace {

// Saves a file by writing a temporary beside it and renaming that over the target, so a reader
// sees either the old content or the new. WriteFileReplacing sends anything that exists and is not
// a regular file to an in-place write; otherwise it follows links to the real target, clears
// leftovers of dead writers, writes, syncs and renames. Temporary names carry a process id, which
// is how the cleanup tells a leftover from a save in progress. KeepAsideCopy separately preserves
// a target's content under a .bad name.
constexpr int kMaxLinks = 40; // the kernel's own limit on a chain of symbolic links
// 64 MiB. It limits only the byte copy in CopyInto; a hard link has no size limit.
constexpr std::size_t kMaxKeptCopyBytes = 64u << 20;
constexpr std::time_t kOwnerlessTemporaryAge = 60 * 60;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // A file directly below the root has "/" as its folder, because cutting "/name" at its slash
    // would leave an empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ErrorText(int code)
{
    char buffer[256] = {};
    // The GNU strerror_r returns its text (in the buffer or a static one).
    return strerror_r(code, buffer, sizeof buffer);
}

bool WriteAll(int fd, std::string_view bytes, int& error)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in for it and the caller still
            // gets an error code.
            error = n < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a new or renamed directory entry durable. It is best effort: a folder that cannot be
// opened or synced does not fail the save.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool AreHexDigits(const char* text)
{
    for (std::size_t i = 0; i < kRandomDigits; ++i) {
        if (!IsHexDigit(text[i])) {
            return false;
        }
    }
    // The terminator must follow directly, so longer names are refused. In a shorter name the loop
    // has already stopped at its NUL, which is not a hexadecimal digit.
    return text[kRandomDigits] == '\0';
}

// Temporary names of the form before the process id was part of them: base + ".new-" + eight hexadecimal
// digits.
bool IsOwnerlessTemporary(const char* name, const std::string& base)
{
    const std::string prefix = base + kTemporaryMark;
    return std::strncmp(name, prefix.c_str(), prefix.size()) == 0 &&
           std::strlen(name + prefix.size()) == kRandomDigits && AreHexDigits(name + prefix.size());
}

// The process id in a name that TemporaryNameBeside made for the file whose name is `base`; 0 for any
// other name.
pid_t TemporaryOwner(const char* name, const std::string& base)
{
    const std::string prefix = base + kTemporaryMark;
    if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) {
        return 0;
    }
    const char* p = name + prefix.size();
    long long pid = 0;
    const char* digits = p;
    // The loop stops once pid reaches 1'000'000'000, so the value never exceeds 9'999'999'999 and
    // cannot overflow. The range test at the end then refuses such values before the cast to
    // pid_t.
    while (*p >= '0' && *p <= '9' && pid < 1'000'000'000) {
        pid = pid * 10 + (*p++ - '0');
    }
    // With the mark ".new-", "a.cfg.new-4321-0011aabb" gives 4321 for the base "a.cfg". The older
    // form "a.cfg.new-12345678" has no dash after its digits and gives 0.
    if (p == digits || *p++ != '-' || std::strlen(p) != kRandomDigits || !AreHexDigits(p)) {
        return 0;
    }
    return pid > 0 && pid < 1'000'000'000 ? static_cast<pid_t>(pid) : 0;
}

bool CopyInto(const std::string& from, const std::string& to)
{
    std::vector<char> bytes;
    int error = 0;
    if (ReadRegularFile(from, kMaxKeptCopyBytes, bytes, error) != FileReadError::None) {
        return false;
    }
    // O_EXCL refuses a name that already exists, so the unlink after a failure below removes only
    // a file made here.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written =
        WriteAll(fd, std::string_view(bytes.data(), bytes.size()), error) && ::fsync(fd) == 0;
    // The close comes first in the test so that it runs even when the write failed.
    if (::close(fd) != 0 || !written) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

// Writes in place, for what is not a regular file. A pipe without a reader fails at once (the open does
// not wait for one).
bool WriteInPlace(const std::string& path, std::string_view bytes, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrorText(errno);
        return false;
    }
    // O_NONBLOCK was wanted for the open alone. With it left on, a full pipe would make WriteAll
    // fail with EAGAIN instead of waiting.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    int code = 0;
    const bool written = WriteAll(fd, bytes, code);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = ErrorText(written ? errno : code);
        return false;
    }
    return true;
}

} // namespace

std::string FollowLinks(const std::string& realPath)
{
    std::string current = realPath;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat st {};
        // A name that does not exist ends the walk too, so for a dangling link the result is the
        // missing target, and a save creates the file there.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size() - 1);
        if (n <= 0) {
            return current;
        }
        const std::string text(target.data(), static_cast<std::size_t>(n));
        // A relative link counts from the folder that holds the link: "../b/cfg" found at
        // /home/a/cfg gives /home/a/../b/cfg.
        current = text.front() == '/' ? text : FolderOf(current) + "/" + text;
    }
    // The chain was too long or a loop, so the path is returned as it was given.
    return realPath;
}

std::string TemporaryNameBeside(const std::string& target)
{
    return TemporaryNameFor(target, static_cast<std::uint64_t>(::getpid()));
}

int RemoveStaleTemporaries(const std::string& target)
{
    const std::string folder = FolderOf(target);
    const std::string base = NameOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    int removed = 0;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string path = folder + "/" + entry->d_name;
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH means it is
        // gone and its temporary is a leftover; this process's own id is passed over, as one of
        // its saves may be under way.
        const pid_t owner = TemporaryOwner(entry->d_name, base);
        // EPERM: the process runs, as another user.
        bool stale = owner > 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH;
        // A name without its writer's id cannot be asked about; a save takes far less than an hour.
        struct stat st {};
        stale = stale || (IsOwnerlessTemporary(entry->d_name, base) && ::lstat(path.c_str(), &st) == 0 &&
                          now - st.st_mtime > kOwnerlessTemporaryAge);
        if (stale) {
            removed += ::unlink(path.c_str()) == 0;
        }
    }
    ::closedir(dir);
    return removed;
}

std::string KeepAsideCopy(const std::string& target)
{
    for (int n = 1; n < 1000; ++n) {
        // The names tried are .bad, then .bad.2 up to .bad.999; when all are taken the result is
        // empty.
        const std::string bad = target + ".bad" + (n == 1 ? std::string() : "." + std::to_string(n));
        struct stat st {};
        if (::lstat(bad.c_str(), &st) == 0) {
            continue;
        }
        // The link gives the same content a second name without moving the target. A later save
        // renames a new file over the target's name and leaves the kept content alone.
        if (::link(target.c_str(), bad.c_str()) == 0) {
            SyncFolder(FolderOf(bad));
            return bad;
        }
        // Another process took the name between the lstat and the link, so the next number is
        // tried.
        if (errno == EEXIST) {
            continue;
        }
        // The link failed for some other reason, such as a file system without hard links, so the
        // bytes are copied instead.
        return CopyInto(target, bad) ? bad : std::string();
    }
    return {};
}

bool WriteFileReplacing(const std::string& realPath, std::string_view bytes, std::string& error)
{
    struct stat st {};
    const bool exists = ::stat(realPath.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        return WriteInPlace(realPath, bytes, error);
    }
    // Renaming onto a symbolic link would replace the link itself, so the target it leads to is
    // worked out first.
    const std::string target = FollowLinks(realPath);
    RemoveStaleTemporaries(target);
    const std::string temporary = TemporaryNameBeside(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = ErrorText(errno);
        return false;
    }
    int code = 0;
    // Keeps the errno of the first failed step, so the close during cleanup cannot hide the real
    // cause. WriteAll stores its own code in the same variable.
    const auto step = [&code](bool ok) {
        if (!ok && code == 0) {
            code = errno;
        }
        return ok;
    };
    // A replaced file keeps its permissions.
    bool done = (!exists || step(::fchmod(fd, st.st_mode & 07777) == 0)) && WriteAll(fd, bytes, code) &&
                step(::fsync(fd) == 0);
    done = step(::close(fd) == 0) && done;
    // The rename comes after a successful fsync and close; renaming earlier could leave the
    // target's name on incomplete data after a crash.
    done = done && step(::rename(temporary.c_str(), target.c_str()) == 0);
    if (!done) {
        ::unlink(temporary.c_str());
        error = ErrorText(code);
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}
