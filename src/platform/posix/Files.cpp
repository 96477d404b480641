// The file layer on POSIX: separator and letter-case resolution against what exists on disk, the program
// folder with its per-user overlay, folder listing with Win32 patterns, and a cache of resolved paths.
#include "platform/Files.h"
#include "platform/core/FileLayer.h"

#include "platform/posix/UserFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// A resolved read path and when it was last seen to exist. A stat costs microseconds, so a warm answer is
// trusted for kRecheckAfter before it is checked again; the functions below that open or test a file retry
// at once when a cached answer fails them.
struct CachedPath {
    std::string resolved;
    std::chrono::steady_clock::time_point checked;
};
constexpr auto kRecheckAfter = std::chrono::seconds(2);

struct ProgramFolderPlace {
    std::string path;
    bool installed = false; // found as ../share/aquarium from the executable's folder
};

// A folder's names by their letter-case-free form, for FolderListingScope: the first listed of each form.
using FolderListing = std::unordered_map<std::string, std::string>;

// The state shared by the whole file layer. Helpers such as CurrentDirectory and MatchEntry use it
// without locking and rely on the caller for that. The mutex is not recursive, so code that holds
// it must not call functions that take it themselves, such as ResolvePath or UserDataFolder.
struct FileLayerState {
    std::mutex mutex;
    std::optional<ProgramFolderPlace> programFolder;
    std::string cwd;        // what SetCurrentDirectory last made current (empty: ask the system)
    std::string userFolder; // SetUserDataFolder's (empty: the XDG rule)
    // Holds answers for reads only, under the keys CacheKey builds. Resolving a path for writing
    // empties it.
    std::unordered_map<std::string, CachedPath> cache;
    // The number of living FolderListingScope objects. The listings are used only while it is
    // above zero and are dropped when it returns to zero.
    int listingScopes = 0;
    std::unordered_map<std::string, FolderListing> listings; // by the folder's path as resolved
};

FileLayerState& State()
{
    static FileLayerState state;
    return state;
}

// Turns backslashes into slashes, merges runs of them and drops trailing ones: "data\\fish//a\"
// becomes "data/fish/a". A lone "/" stays, and "." and ".." are left for later steps.
std::string Normalize(std::string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\') {
            c = '/';
        }
        if (c == '/' && !out.empty() && out.back() == '/') {
            continue;
        }
        out.push_back(c);
    }
    while (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return out;
}

// Drops empty parts and "." but keeps "..": "/a/./b/../c" gives a, b, .., c. The leading slash is
// lost, so the caller must supply the root as a base.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string part =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

std::string Join(const std::string& base, const std::string& name)
{
    // An empty base means the current directory; adding a slash here would turn a relative name
    // into an absolute one.
    if (base.empty()) {
        return name;
    }
    return base.back() == '/' ? base + name : base + "/" + name;
}

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FoldCase(std::string name)
{
    for (char& c : name) {
        // tolower is undefined for negative values other than EOF, and bytes above 127 are
        // negative where char is signed, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return name;
}

// Gives nothing when the folder cannot be opened, which callers can tell apart from a folder that
// was read.
std::optional<FolderListing> ListFolder(const std::string& dir)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) {
        return std::nullopt;
    }
    FolderListing listing;
    while (dirent* e = ::readdir(d)) {
        listing.emplace(FoldCase(e->d_name), e->d_name);
    }
    ::closedir(d);
    return listing;
}

// Keeps a listing the scope holds current with a name the layer made (or removed) at `path`, as resolved.
// Called with the layer's lock held.
void NoteMade(const std::string& path, bool made)
{
    // Without a living scope there are no listings to keep current.
    FileLayerState& s = State();
    if (s.listingScopes == 0) {
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto listing = s.listings.find(dir);
    if (listing == s.listings.end()) {
        return;
    }
    if (made) {
        listing->second.emplace(FoldCase(name), name);
    } else if (auto it = listing->second.find(FoldCase(name));
               it != listing->second.end() && it->second == name) {
        // The entry goes only if it has exactly the removed spelling. If "Fish" is listed and
        // "fish" was deleted, the listed name still exists and stays.
        listing->second.erase(it);
    }
}

// A file or folder at `path` (as resolved) is gone with everything below it: no listing keeps its names.
void NoteGone(const std::string& path)
{
    FileLayerState& s = State();
    if (s.listingScopes == 0) {
        return;
    }
    std::erase_if(s.listings, [&](const auto& listing) {
        const std::string& dir = listing.first;
        // The character after the prefix must be a slash: for "/a/b", the listings of "/a/b" and
        // "/a/b/c" go and that of "/a/bc" stays.
        return dir.size() >= path.size() && dir.compare(0, path.size(), path) == 0 &&
               (dir.size() == path.size() || dir[path.size()] == '/');
    });
    NoteMade(path, false);
}

// The entry of `dir` whose name equals `name` without regard to case; the exact name wins. Called with the
// layer's lock held.
std::optional<std::string> MatchEntry(const std::string& dir, const std::string& name)
{
    if (name == "..") {
        return name;
    }
    // Trying the exact name first costs one stat and spares reading the folder when the case is
    // already right.
    if (Exists(Join(dir.empty() ? "." : dir, name))) {
        return name;
    }
    FileLayerState& s = State();
    if (s.listingScopes > 0) {
        auto listing = s.listings.find(dir);
        if (listing == s.listings.end()) {
            std::optional<FolderListing> listed = ListFolder(dir);
            if (!listed) {
                return std::nullopt;
            }
            // The folder is read once and serves later lookups while a scope lives. Names the
            // layer makes or removes in the meantime must therefore be reported through NoteMade
            // and NoteGone.
            listing = s.listings.emplace(dir, std::move(*listed)).first;
        }
        const auto hit = listing->second.find(FoldCase(name));
        return hit != listing->second.end() ? std::optional<std::string>(hit->second) : std::nullopt;
    }
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (dirent* e = ::readdir(d)) {
        // Among several names that differ only in case, the first one the system lists is taken.
        if (strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// Resolves the components of `relative` below `base`. With `partial`, the components that do not exist
// are kept as written (a file or folder about to be made) and the result is always given.
std::optional<std::string> ResolveBelow(const std::string& base, const std::string& relative, bool partial)
{
    std::string current = base;
    bool missing = false;
    for (const std::string& part : Components(relative)) {
        if (!missing) {
            if (auto match = MatchEntry(current, part)) {
                current = Join(current, *match);
                continue;
            }
            if (!partial) {
                return std::nullopt;
            }
            // Nothing can exist below a missing folder, so the remaining parts are appended
            // without a lookup. With only "data" present in /p, "Data/New/x.txt" becomes
            // "/p/data/New/x.txt".
            missing = true;
        }
        current = Join(current, part);
    }
    return current;
}

std::string CurrentDirectory()
{
    FileLayerState& s = State();
    // Asks the system once and keeps the answer. A failed getcwd leaves the string empty, so the
    // next call asks again.
    if (s.cwd.empty()) {
        char buffer[PATH_MAX];
        if (::getcwd(buffer, sizeof buffer) != nullptr) {
            s.cwd = buffer;
        }
    }
    return s.cwd;
}

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return ".";
    }
    // readlink adds no terminator, so the length it returned marks the end of the text.
    std::string exe(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
}

// The program folder of this copy: the one named by $AQUARIUM_PROGRAM_DIR, else the first place beside the
// executable that holds data/ (its own folder or ../aquarium in a build tree, ../share/aquarium when
// installed), else the executable's folder.
ProgramFolderPlace FindProgramFolder()
{
    // A folder named by the variable is taken as it is, without looking for data/ in it.
    if (const char* env = std::getenv("AQUARIUM_PROGRAM_DIR"); env != nullptr && *env != '\0') {
        return {Normalize(env), false};
    }
    const std::string exeDir = ExecutableFolder();
    const struct {
        std::string path;
        bool installed;
    } candidates[] = {
        {exeDir, false}, {exeDir + "/../aquarium", false}, {exeDir + "/../share/aquarium", true}};
    for (const auto& candidate : candidates) {
        if (IsDirectory(candidate.path + "/data")) {
            char real[PATH_MAX];
            // The real path has no ".." or links left in it. OverlayFor compares it as text with
            // what getcwd returns, and "/opt/bin/../share/aquarium" would never match there.
            return {::realpath(candidate.path.c_str(), real) != nullptr ? std::string(real) : candidate.path,
                    candidate.installed};
        }
    }
    return {exeDir, false};
}

// UserDataFolder with the state's mutex held.
std::string UserFolderLocked()
{
    // A folder that was set explicitly goes before the XDG rule. An empty result means there is no
    // user folder, and OverlayFor then gives no overlay.
    if (!State().userFolder.empty()) {
        return State().userFolder;
    }
    const std::string base = XdgBaseFolder("XDG_DATA_HOME", "/.local/share");
    return base.empty() ? base : base + "/aquarium";
}

// The folder inside the user overlay that corresponds to `cwd`, or nothing when cwd is outside the
// program folder.
std::optional<std::string> OverlayFor(const std::string& cwd, const std::string& programFolder)
{
    if (programFolder.empty()) {
        return std::nullopt;
    }
    // The slash test keeps siblings out: with the program folder "/opt/aquarium",
    // "/opt/aquarium/data" is inside and "/opt/aquarium2" is not.
    const bool inside = cwd == programFolder || (cwd.size() > programFolder.size() &&
                                                 cwd.compare(0, programFolder.size(), programFolder) == 0 &&
                                                 cwd[programFolder.size()] == '/');
    if (!inside) {
        return std::nullopt;
    }
    const std::string user = UserFolderLocked();
    if (user.empty()) {
        return std::nullopt;
    }
    // With the user folder "/home/u/aq", a cwd of "/opt/aquarium/data" maps to "/home/u/aq/data";
    // the program folder itself maps to "/home/u/aq".
    return user + cwd.substr(programFolder.size());
}

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool MakeFolderChain(const std::string& path);

// Decides between the user overlay and the current directory. A read takes the overlay's file
// first and the one below cwd second. A write goes to the overlay only when the program folder is
// not writable. The caller holds the lock.
std::string ResolveUncached(const std::string& norm, PathAccess access)
{
    const bool write = access == PathAccess::Write;
    if (!norm.empty() && norm[0] == '/') {
        // Absolute paths skip the overlay and get only their letter case resolved. A partial
        // resolve always gives a value, so it can be dereferenced unchecked.
        return *ResolveBelow("/", norm, true);
    }
    const std::string cwd = CurrentDirectory();
    const std::optional<std::string> overlay = OverlayFor(cwd, ProgramFolder());
    if (!write) {
        if (overlay) {
            if (auto hit = ResolveBelow(*overlay, norm, false)) {
                return *hit;
            }
        }
        if (auto hit = ResolveBelow(cwd, norm, false)) {
            return *hit;
        }
        // Nothing was found, so the name goes back as normalized and the caller's own open or stat
        // reports the failure.
        return norm;
    }
    if (overlay && !ProgramFolderWritable()) {
        const std::string target = *ResolveBelow(*overlay, norm, true);
        // The overlay may not yet have the folders the program folder has, so they are made before
        // the caller creates the file.
        MakeFolderChain(ParentOf(target));
        return target;
    }
    return *ResolveBelow(cwd, norm, true);
}

// Creates every folder along `path`; the caller clears the path cache.
bool MakeFolderChain(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    const std::string norm = Normalize(path);
    std::string current = norm[0] == '/' ? "/" : "";
    for (const std::string& part : Components(norm)) {
        current = Join(current, part);
        if (::mkdir(current.c_str(), 0755) == 0) {
            NoteMade(current, true);
        } else if (errno != EEXIST) {
            // EEXIST is no failure, since the upper folders usually exist already. It is also
            // given for a plain file of that name, which the final IsDirectory catches.
            return false;
        }
    }
    return IsDirectory(norm);
}

bool FillFindData(const std::string& dir, const char* name, WIN32_FIND_DATA* out)
{
    struct stat st {};
    // stat follows links, so a link shows its target's type and size, and a dangling link gives
    // false with `out` left untouched.
    if (::stat(Join(dir, name).c_str(), &st) != 0) {
        return false;
    }
    *out = WIN32_FIND_DATA{};
    out->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    // Win32 splits the size into two 32-bit halves: 5368709120 bytes (5 GiB) give high 1 and low
    // 1073741824.
    out->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    // strncpy adds no terminator to a name that fills the count. The structure was zeroed above,
    // so the last character remains NUL.
    std::strncpy(out->cFileName, name, MAX_PATH - 1);
    return true;
}

std::string CacheKey(const std::string& norm)
{
    // The current directory is part of the key because the same relative name can mean another
    // file after a change of directory.
    std::string key = CurrentDirectory();
    key.push_back('\n');
    key += norm;
    return key;
}

std::string Resolve(std::string_view path, PathAccess access, bool* fromCache)
{
    FileLayerState& s = State();
    std::lock_guard lock(s.mutex);
    const std::string norm = Normalize(path);
    if (access == PathAccess::Write) {
        // The caller is about to change the disk, and that can alter earlier answers: a new file
        // in the overlay, for example, hides the one in the program folder.
        s.cache.clear();
        return ResolveUncached(norm, access);
    }
    std::string key = CacheKey(norm);
    const auto now = std::chrono::steady_clock::now();
    if (auto it = s.cache.find(key); it != s.cache.end()) {
        // An answer less than two seconds old is used without a stat; an older one must still
        // exist. Each hit restarts the period.
        if (now - it->second.checked < kRecheckAfter || Exists(it->second.resolved)) {
            it->second.checked = now;
            if (fromCache != nullptr) {
                *fromCache = true;
            }
            return it->second.resolved;
        }
        s.cache.erase(it);
    }
    std::string resolved = ResolveUncached(norm, access);
    // An unchanged name is also what a failed search returns, so it is stored only if it exists.
    // Otherwise a file that appears later could be missed for a while.
    if (resolved != norm || Exists(resolved)) {
        s.cache.insert_or_assign(std::move(key), CachedPath{resolved, now});
    }
    return resolved;
}

void Forget(std::string_view path)
{
    FileLayerState& s = State();
    std::lock_guard lock(s.mutex);
    // The key must be built just as in Resolve, or the entry would not be found.
    s.cache.erase(CacheKey(Normalize(path)));
}

// Resolves `path` for reading and hands the answer to `use`; when `use` fails on an answer that came from the
// cache, the entry is dropped and the path resolved once more, so a file renamed or removed behind the
// layer's back is found, or reported missing, at once.
template <typename Use> auto UseReadPath(const char* path, Use use)
{
    bool fromCache = false;
    auto result = use(Resolve(path, PathAccess::Read, &fromCache));
    // A failure on a fresh answer is final; only a cached one earns a second try. `use` must
    // return something that tests as false on failure.
    if (!result && fromCache) {
        Forget(path);
        result = use(Resolve(path, PathAccess::Read, nullptr));
    }
    return result;
}

} // namespace

std::string ResolvePath(std::string_view path, PathAccess access)
{
    return Resolve(path, access, nullptr);
}

std::FILE* OpenFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr || *path == '\0') {
        return nullptr;
    }
    // Only a plain "r" mode counts as reading. "r+" can change the file, so it is resolved for
    // writing like "w" and "a".
    const bool read = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    if (!read) {
        const std::string real = ResolvePath(path, PathAccess::Write);
        std::FILE* file = std::fopen(real.c_str(), mode);
        if (file != nullptr) {
            // The lock is taken only here because ResolvePath above locks the same mutex itself.
            std::lock_guard lock(State().mutex);
            NoteMade(real, true);
        }
        return file;
    }
    return UseReadPath(path, [mode](const std::string& real) { return std::fopen(real.c_str(), mode); });
}

bool FileExists(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return false;
    }
    return UseReadPath(path, [](const std::string& real) {
        struct stat st {};
        return ::stat(real.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    });
}

bool DirectoryExists(const char* path)
{
    return path != nullptr && *path != '\0' && UseReadPath(path, IsDirectory);
}

DWORD GetFileAttributes(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    // The returned bool only tells UseReadPath whether to retry; the answer itself comes out
    // through `attributes`, which stays invalid if both tries fail.
    UseReadPath(path, [&attributes](const std::string& real) {
        struct stat st {};
        if (::stat(real.c_str(), &st) != 0) {
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            attributes = FILE_ATTRIBUTE_DIRECTORY;
        } else {
            attributes = ::access(real.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
        }
        return true;
    });
    return attributes;
}

BOOL CreateDirectory(const char* path, LPVOID /*security*/)
{
    if (path == nullptr || *path == '\0') {
        return FALSE;
    }
    const std::string real = ResolvePath(path, PathAccess::Write);
    // Only the last folder is made here, and one that already exists gives FALSE; MakeDirectories
    // accepts existing folders.
    if (::mkdir(real.c_str(), 0755) != 0) {
        return FALSE;
    }
    std::lock_guard lock(State().mutex);
    NoteMade(real, true);
    return TRUE;
}

bool MakeDirectories(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return false;
    }
    std::lock_guard lock(State().mutex);
    // New folders can change how names resolve, so cached answers are dropped before the chain is
    // made.
    State().cache.clear();
    return MakeFolderChain(path);
}

BOOL DeleteFile(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return FALSE;
    }
    const std::string real = ResolvePath(path, PathAccess::Write);
    std::lock_guard lock(State().mutex);
    // Resolving has cleared the cache already, but another thread may have stored an answer before
    // this lock was taken.
    State().cache.clear();
    if (::unlink(real.c_str()) != 0) {
        return FALSE;
    }
    NoteMade(real, false);
    return TRUE;
}

bool RemoveFolderTree(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return false;
    }
    const std::string real = ResolvePath(path, PathAccess::Write);
    std::error_code error;
    // The overload with an error code reports failures without throwing. A path that does not
    // exist is no error, so removing it succeeds.
    std::filesystem::remove_all(real, error);
    std::lock_guard lock(State().mutex);
    State().cache.clear();
    NoteGone(real);
    return !error && !Exists(real);
}

namespace {

bool SyncPath(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    // The close stands first so that the descriptor is released even when the sync failed.
    return ::close(fd) == 0 && synced;
}

} // namespace

BOOL MoveFileEx(const char* existing, const char* newName, DWORD flags)
{
    if (existing == nullptr || newName == nullptr || *existing == '\0' || *newName == '\0') {
        return FALSE;
    }
    // The source is looked up as a read, overlay first, while the destination follows the rules
    // for writing. The two can therefore lie in different trees.
    const std::string from = ResolvePath(existing, PathAccess::Read);
    const std::string to = ResolvePath(newName, PathAccess::Write);
    // rename replaces an existing file without asking, so the missing flag has to be enforced
    // beforehand.
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && Exists(to)) {
        return FALSE;
    }
    const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
    // The content must reach the disk before the new name does, or a crash could leave that name
    // on incomplete data.
    if (writeThrough && !SyncPath(from, O_RDONLY)) {
        return FALSE;
    }
    const bool moved = ::rename(from.c_str(), to.c_str()) == 0;
    {
        std::lock_guard lock(State().mutex);
        State().cache.clear();
        if (moved) {
            // The old name leaves the listings before the new one enters: adding never overwrites
            // an entry of the same folded form, and when both paths are equal the name must remain
            // listed.
            NoteGone(from);
            NoteMade(to, true);
        }
    }
    if (moved && writeThrough) {
        const std::string folder = ParentOf(to);
        // Makes the rename itself durable. The move has already happened, so a failure here does
        // not change the result.
        SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    }
    return moved ? TRUE : FALSE;
}

BOOL SetCurrentDirectory(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return FALSE;
    }
    const std::string real = ResolvePath(path, PathAccess::Read);
    if (::chdir(real.c_str()) != 0) {
        return FALSE;
    }
    char buffer[PATH_MAX];
    std::lock_guard lock(State().mutex);
    // Stores what the system reports rather than the path given, so links are resolved and the
    // text can be compared with the program folder. If getcwd fails, the empty string makes the
    // next use ask again.
    State().cwd = ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
    return TRUE;
}

DWORD GetCurrentDirectory(DWORD size, char* buffer)
{
    std::string cwd;
    {
        std::lock_guard lock(State().mutex);
        cwd = CurrentDirectory();
    }
    return CopyPathOut(cwd, size, buffer);
}

HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data)
{
    if (pattern == nullptr || data == nullptr || *pattern == '\0') {
        return INVALID_HANDLE_VALUE;
    }
    const std::string norm = Normalize(pattern);
    auto [folder, namePattern] = SplitFindPattern(norm);
    if (namePattern == "*.*") {
        namePattern = "*"; // Win32 matches names without an extension too
    }

    std::vector<std::string> folders;
    {
        // The lock covers only the choice of folders; listing them below does not touch the shared
        // state.
        std::lock_guard lock(State().mutex);
        const std::string cwd = CurrentDirectory();
        const bool absolute = !norm.empty() && norm[0] == '/';
        if (absolute) {
            if (auto hit = ResolveBelow("/", folder, false)) {
                folders.push_back(*hit);
            }
        } else {
            // The overlay's folder goes in ahead of the one below cwd, the same order reads use.
            // Either may be missing, and the search then runs over what is left.
            if (auto overlay = OverlayFor(cwd, ProgramFolder())) {
                if (auto hit = ResolveBelow(*overlay, folder, false)) {
                    folders.push_back(*hit);
                }
            }
            if (auto hit = ResolveBelow(cwd, folder, false)) {
                folders.push_back(*hit);
            }
        }
    }

    FindResults results;
    for (const std::string& dir : folders) {
        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) {
            continue;
        }
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
                continue;
            }
            // FNM_CASEFOLD ignores letter case as Win32 does, and FNM_NOESCAPE keeps a backslash
            // from acting as an escape.
            if (::fnmatch(namePattern.c_str(), e->d_name, FNM_CASEFOLD | FNM_NOESCAPE) != 0) {
                continue;
            }
            WIN32_FIND_DATA entry;
            // A name that FillFindData cannot stat, such as a dangling link, is not added.
            if (results.Claim(e->d_name) && FillFindData(dir, e->d_name, &entry)) {
                results.Add(entry);
            }
        }
        ::closedir(d);
    }
    return results.Open(data);
}

// The search runs on the first call and its result is kept until SetProgramFolder replaces it. The
// reference points into the shared state.
const ProgramFolderPlace& ProgramFolderOfThisCopy()
{
    FileLayerState& s = State();
    if (!s.programFolder) {
        s.programFolder = FindProgramFolder();
    }
    return *s.programFolder;
}

std::string ProgramFolder()
{
    return ProgramFolderOfThisCopy().path;
}

void SetProgramFolder(const std::string& folder)
{
    std::lock_guard lock(State().mutex);
    // A folder set this way does not count as installed, so DefaultLogFolder may use it when it is
    // writable. Cached answers depend on the old folder's overlay and are dropped.
    State().programFolder = ProgramFolderPlace{Normalize(folder), false};
    State().cache.clear();
}

bool HasOwnProgramFolder()
{
    return IsDirectory(ProgramFolder() + "/data");
}

bool ProgramFolderWritable()
{
    return ::access(ProgramFolder().c_str(), W_OK) == 0;
}

std::string UserDataFolder()
{
    std::lock_guard lock(State().mutex);
    return UserFolderLocked();
}

void SetUserDataFolder(const std::string& folder)
{
    std::lock_guard lock(State().mutex);
    // An empty folder is stored as empty, which brings the XDG rule back.
    State().userFolder = folder.empty() ? folder : Normalize(folder);
    State().cache.clear();
}

std::string DefaultLogFolder()
{
    // An installed copy keeps its logs out of the program folder even when it could write there;
    // others use the XDG state folder only when theirs is not writable.
    if (!ProgramFolderOfThisCopy().installed && ProgramFolderWritable()) {
        return ProgramFolder();
    }
    const std::string base = XdgBaseFolder("XDG_STATE_HOME", "/.local/state");
    if (base.empty()) {
        return base;
    }
    const std::string folder = base + "/aquarium";
    MakeFolderChain(folder);
    return folder;
}

// Every other name, a colon in it included, is a name inside the folder on Linux.
bool ComponentLeavesFolder(std::string_view /*component*/)
{
    return false;
}

FileReadError ReadRegularFile(const std::string& realPath, std::size_t maxBytes, std::vector<char>& out,
                              int& systemError)
{
    out.clear();
    systemError = 0;
    // Opening a pipe that has no writer would wait without O_NONBLOCK. This way the open returns
    // at once and the type check below can refuse it.
    const int fd = ::open(realPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        systemError = errno;
        return FileReadError::CannotOpen;
    }
    // Each failure closes the descriptor and empties `out`, so no partial content reaches the
    // caller. The code is passed by value, so an errno given here is saved before close can change
    // it.
    const auto fail = [&](FileReadError error, int code) {
        ::close(fd);
        out.clear();
        systemError = code;
        return error;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return fail(FileReadError::CannotOpen, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return fail(FileReadError::NotRegular, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    // Checked before the buffer is sized, so maxBytes also limits the allocation. A file of
    // exactly maxBytes is accepted.
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        return fail(FileReadError::TooLarge, EFBIG);
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out.data() + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return fail(FileReadError::ReadFailed, errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // A file that shrank or grew while it was read is not the file that was measured.
    char extra = 0;
    // For a file measured at 100 bytes, an end after 60 leaves done at 60 and fails; after all
    // 100, one more read must return 0.
    if (done != size || ::read(fd, &extra, 1) != 0) {
        return fail(FileReadError::ReadFailed, EIO);
    }
    ::close(fd);
    return FileReadError::None;
}

std::FILE* OpenRegularFileForReading(const char* realPath)
{
    if (realPath == nullptr) {
        return nullptr;
    }
    const int fd = ::open(realPath, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    int refused = 0;
    if (::fstat(fd, &st) != 0) {
        refused = errno;
    } else if (!S_ISREG(st.st_mode)) {
        refused = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        refused = errno;
    }
    // On success the stream owns the descriptor, and fclose will close it. It is closed below only
    // when no stream was made.
    std::FILE* file = refused == 0 ? ::fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        refused = refused != 0 ? refused : errno;
        ::close(fd);
        // close may overwrite errno, so the cause is put back for the caller to read.
        errno = refused;
    }
    return file;
}

FolderListingScope::FolderListingScope()
{
    std::lock_guard lock(State().mutex);
    // Scopes are counted, so they may nest or overlap across threads; the listings last until the
    // final one ends.
    ++State().listingScopes;
}

FolderListingScope::~FolderListingScope()
{
    std::lock_guard lock(State().mutex);
    if (--State().listingScopes == 0) {
        State().listings.clear();
    }
}

void ClearPathCache()
{
    std::lock_guard lock(State().mutex);
    State().cache.clear();
    // The kept directory goes as well, so a chdir made outside this layer is noticed at the next
    // use.
    State().cwd.clear();
}
