// Replacing files on Windows: the new content goes to a temporary file beside the target, reaches the disk,
// and MoveFileEx with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH puts it in place. Symbolic links
// are not followed (a link of the system's stays a link only where FollowLinks is asked on Linux).
#include "platform/FileReplace.h"
#include "platform/core/TemporaryNames.h"

#include <cstring>
#include <ctime>

#include "platform/win32/Win32Api.h"

namespace {

// In seconds, like the times it is compared with: one hour.
constexpr long long kOwnerlessTemporaryAge = 60 * 60;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Accepts exactly kRandomDigits digits in lower case; "A" to "F" are refused.
bool AreHexDigits(std::string_view text)
{
    if (text.size() != kRandomDigits) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The writer's process id in a temporary name of `base`, 0 when the name is not one.
std::uint32_t TemporaryOwner(const std::string& name, const std::string& base)
{
    // The name must be the base, the mark, a decimal process id, a dash and the random digits. An
    // id of 1234 before the dash gives 1234; a missing id or a stray character gives 0, which
    // callers read as no owner.
    const std::string prefix = base + kTemporaryMark;
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || !AreHexDigits(std::string_view(rest).substr(dash + 1))) {
        return 0;
    }
    std::uint32_t id = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        id = id * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return id;
}

bool IsOwnerlessTemporary(const std::string& name, const std::string& base)
{
    // The form without a process id: the random digits follow the mark directly. No process can be
    // asked about such a file, so its age has to decide.
    const std::string prefix = base + kTemporaryMark;
    return name.compare(0, prefix.size(), prefix) == 0 &&
           AreHexDigits(std::string_view(name).substr(prefix.size()));
}

} // namespace

std::string FollowLinks(const std::string& realPath)
{
    return realPath;
}

std::string TemporaryNameBeside(const std::string& target)
{
    return TemporaryNameFor(target, win32::CurrentProcessId());
}

int RemoveStaleTemporaries(const std::string& target)
{
    const std::string folder = FolderOf(target);
    const std::string base = NameOf(target);
    // The wildcard only narrows the listing; the two name checks below decide what may be deleted.
    const auto entries = win32::ListFolder(folder, base + kTemporaryMark + "*");
    if (!entries) {
        return 0;
    }
    int removed = 0;
    const long long now = static_cast<long long>(std::time(nullptr));
    for (const win32::FolderEntry& entry : *entries) {
        const std::string path = folder + "/" + entry.name;
        const std::uint32_t owner = TemporaryOwner(entry.name, base);
        // Files of this process are kept, since one may still be in use here, and so are those of
        // a process that still runs.
        bool stale = owner > 0 && owner != win32::CurrentProcessId() && !win32::ProcessRuns(owner);
        // A file last written 3600 seconds ago stays; at 3601 it goes.
        stale = stale || (IsOwnerlessTemporary(entry.name, base) &&
                          now - win32::LastWriteSeconds(path) > kOwnerlessTemporaryAge);
        if (stale) {
            removed += win32::RemoveFile(path);
        }
    }
    return removed;
}

std::string KeepAsideCopy(const std::string& target)
{
    // Tries ".bad", then ".bad.2" up to ".bad.999", and takes the first free name, so earlier
    // copies are kept. The result is empty when the copy fails or no name is free.
    for (int n = 1; n < 1000; ++n) {
        const std::string bad = target + ".bad" + (n == 1 ? std::string() : "." + std::to_string(n));
        if (win32::Attributes(bad) != win32::kNoAttributes) {
            continue;
        }
        return win32::CopyReplacing(target, bad) ? bad : std::string();
    }
    return {};
}

bool WriteFileReplacing(const std::string& realPath, std::string_view bytes, std::string& error)
{
    const std::string target = FollowLinks(realPath);
    RemoveStaleTemporaries(target);
    const std::string temporary = TemporaryNameBeside(target);
    // The target is untouched until the move, so a failed write leaves the old content in place.
    if (!win32::WriteNewFile(temporary, bytes, error)) {
        return false;
    }
    if (!win32::Move(temporary, target, true, true)) {
        // The error text is fetched before the temporary is removed, because that call can replace
        // the system's last error.
        error = win32::LastErrorText();
        win32::RemoveFile(temporary);
        return false;
    }
    return true;
}
