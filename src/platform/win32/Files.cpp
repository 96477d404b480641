// Files and folders over the Win32 file API: the system already matches names without regard to case and
// takes "\" and "/" alike, so what is left is the overlay of the program folder by the per-user folder
// (%LOCALAPPDATA%\Aquarium) and UTF-8 names, which go to the wide calls.
#include "platform/Files.h"
#include "platform/core/FileLayer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/win32/Win32Api.h"

namespace {

// The mutex guards both folders. Functions ending in "Locked", and OverlayFor, expect it to be
// held already. It is not recursive, so they must not call the public functions that take it.
struct FileLayerState {
    std::mutex mutex;
    // Without a value until it is first needed or set; then it is kept.
    std::optional<std::string> programFolder;
    std::string userFolder; // SetUserDataFolder's (empty: %LOCALAPPDATA%\Aquarium)
};

FileLayerState& State()
{
    // Made on first use, so a call from another file's static initialiser finds it ready.
    static FileLayerState state;
    return state;
}

std::string Normalize(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    // Doubled separators inside the path mean nothing; a leading "//" names a network share and stays.
    std::string squeezed;
    // Starting at index 2 keeps a leading "//" while later runs shrink to one: "//host//a" becomes
    // "//host/a", and "a//b" becomes "a/b".
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '/' && i > 1 && squeezed.back() == '/') {
            continue;
        }
        squeezed += out[i];
    }
    // Trailing separators go, except in "/" and after a drive: "C:" without its slash would mean
    // the drive's current folder, not its root.
    while (squeezed.size() > 1 && squeezed.back() == '/' && squeezed[squeezed.size() - 2] != ':') {
        squeezed.pop_back();
    }
    return squeezed;
}

// The system's own form of a path, with "\": what the layer hands out (resolved paths, the current
// directory, the program and user folders), so paths shown to the user or stored in the registry read as
// Windows writes them.
std::string Native(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A drive letter is enough, so "C:name" also counts as absolute and ResolveLocked does not put the
// current folder in front of it.
bool IsAbsolute(const std::string& norm)
{
    return (!norm.empty() && norm[0] == '/') ||
           (norm.size() >= 2 && norm[1] == ':' && std::isalpha(static_cast<unsigned char>(norm[0])));
}

// Works byte by byte and keeps the length, which lets OverlayFor cut the original text at a
// position found in the lowered one. Used for comparing, not for paths handed out.
std::string Lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool Exists(const std::string& path)
{
    return win32::Attributes(path) != win32::kNoAttributes;
}

bool IsDirectory(const std::string& path)
{
    const std::uint32_t a = win32::Attributes(path);
    // The marker for "no such path" is ruled out first, as it is not a set of attribute bits.
    return a != win32::kNoAttributes && (a & win32::kAttributeDirectory) != 0;
}

bool IsFile(const std::string& path)
{
    const std::uint32_t a = win32::Attributes(path);
    return a != win32::kNoAttributes && (a & win32::kAttributeDirectory) == 0;
}

// Only "/" is taken as a separator. "a/b" gives "a", "/a" gives "/", and "a" gives an empty
// string.
std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ExecutableFolder()
{
    const std::string parent = ParentOf(win32::ExecutablePath());
    return parent.empty() ? std::string(".") : parent;
}

// Resolves links and ".." as far as the path exists; when the system reports an error, the path is
// only normalised. FindProgramFolder needs this because folders are compared as text, and a path
// with "/../aquarium" in it would not match the current folder.
std::string Canonical(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(win32::Widen(path), error);
    return error ? Normalize(path) : Normalize(win32::Narrow(canonical.wstring()));
}

// The program folder: $AQUARIUM_PROGRAM_DIR, else the executable's folder or a build tree's ../aquarium when
// it holds data/, else the executable's folder. An installed copy keeps its data beside the executable.
std::string FindProgramFolder()
{
    // A variable that is set but empty counts as not set. The folder it names is taken without
    // looking for data/.
    if (const char* env = std::getenv("AQUARIUM_PROGRAM_DIR"); env != nullptr && *env != '\0') {
        return Normalize(env);
    }
    const std::string exeDir = ExecutableFolder();
    for (const std::string& candidate : {exeDir, exeDir + "/../aquarium"}) {
        if (IsDirectory(candidate + "/data")) {
            return Canonical(candidate);
        }
    }
    return exeDir;
}

const std::string& ProgramFolderLocked()
{
    // The search runs once, and SetProgramFolder can replace the result at any time. The returned
    // reference is therefore only good while the mutex is held.
    FileLayerState& s = State();
    if (!s.programFolder) {
        s.programFolder = FindProgramFolder();
    }
    return *s.programFolder;
}

bool SameFolderOrInside(const std::string& path, const std::string& folder)
{
    const std::string p = Lower(path);
    const std::string f = Lower(folder);
    // The character after the common part must be a separator: "C:/Aquarium/data" is inside
    // "C:/Aquarium", "C:/Aquarium2" is not.
    return p == f || (p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/');
}

// UserDataFolder with the state's mutex held.
std::string UserFolderLocked()
{
    if (!State().userFolder.empty()) {
        return State().userFolder;
    }
    const std::string base = win32::LocalAppDataFolder();
    // Empty when the system names no local folder, which OverlayFor takes as having no overlay.
    return base.empty() ? base : base + "/Aquarium";
}

std::optional<std::string> OverlayFor(const std::string& cwd, const std::string& programFolder)
{
    if (programFolder.empty() || !SameFolderOrInside(cwd, programFolder)) {
        return std::nullopt;
    }
    const std::string user = UserFolderLocked();
    if (user.empty()) {
        return std::nullopt;
    }
    // The part of the current folder below the program folder is repeated under the user folder:
    // with the program in "C:/Aquarium" and the current folder "C:/Aquarium/data", the overlay is
    // the user folder plus "/data".
    return user + cwd.substr(programFolder.size());
}

bool MakeFolderChain(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    const std::string norm = Normalize(path);
    std::size_t from = 0;
    if (norm.size() >= 2 && norm[1] == ':') {
        from = 3; // the drive's root exists
    } else if (norm.rfind("//", 0) == 0) {
        from = norm.find('/', norm.find('/', 2) + 1); // the share's root exists
    }
    // Makes each missing parent in turn. For "C:/a/b" the search starts at index 3, so "C:/a"
    // comes first and "C:/a/b" follows after the loop. For "/a/b" it starts at 1, to skip the
    // empty part before the first slash.
    for (std::size_t slash = norm.find('/', from == 0 ? 1 : from); slash != std::string::npos;
         slash = norm.find('/', slash + 1)) {
        const std::string part = norm.substr(0, slash);
        if (!IsDirectory(part)) {
            win32::MakeFolder(part);
        }
    }
    if (!IsDirectory(norm)) {
        win32::MakeFolder(norm);
    }
    // The final state decides, not the single results, so folders that existed before, or that
    // another process made meanwhile, count as success.
    return IsDirectory(norm);
}

std::string ResolveLocked(const std::string& norm, PathAccess access)
{
    // Absolute paths bypass the overlay, even those that point into the program folder.
    if (IsAbsolute(norm)) {
        return norm;
    }
    const std::string cwd = win32::CurrentFolder();
    const std::string& program = ProgramFolderLocked();
    const std::optional<std::string> overlay = OverlayFor(cwd, program);
    const std::string here = cwd.empty() || norm.empty() ? norm : cwd + "/" + norm;
    if (access == PathAccess::Read) {
        // The user's copy hides the program's file of the same name. Without one, reading falls
        // back to the current folder, whether the file exists there or not.
        if (overlay && Exists(*overlay + "/" + norm)) {
            return *overlay + "/" + norm;
        }
        return here;
    }
    // Writes go to the overlay only when the program folder cannot be written; otherwise they stay
    // in the current folder. The parent folders are made here, so that a new file can be opened
    // there.
    if (overlay && !win32::FolderWritable(program)) {
        const std::string target = *overlay + "/" + norm;
        MakeFolderChain(ParentOf(target));
        return target;
    }
    return here;
}

} // namespace

std::string ResolvePath(std::string_view path, PathAccess access)
{
    // The lock covers only the resolving; callers then use the path without it.
    std::lock_guard lock(State().mutex);
    return Native(ResolveLocked(Normalize(path), access));
}

std::FILE* OpenFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr || *path == '\0') {
        return nullptr;
    }
    // "r" and "rb" are reads. "r+", "w" and "a" can change the file, so they resolve as writes and
    // may lead to the overlay.
    const bool read = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    return win32::OpenStream(ResolvePath(path, read ? PathAccess::Read : PathAccess::Write), mode);
}

bool FileExists(const char* path)
{
    return path != nullptr && *path != '\0' && IsFile(ResolvePath(path, PathAccess::Read));
}

bool DirectoryExists(const char* path)
{
    return path != nullptr && *path != '\0' && IsDirectory(ResolvePath(path, PathAccess::Read));
}

DWORD GetFileAttributes(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return INVALID_FILE_ATTRIBUTES;
    }
    const std::uint32_t a = win32::Attributes(ResolvePath(path, PathAccess::Read));
    if (a == win32::kNoAttributes) {
        return INVALID_FILE_ATTRIBUTES;
    }
    // The directory bit is tested first, so a read-only directory is reported simply as a
    // directory.
    if ((a & win32::kAttributeDirectory) != 0) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    return (a & win32::kAttributeReadOnly) != 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectory(const char* path, LPVOID /*security*/)
{
    if (path == nullptr || *path == '\0') {
        return FALSE;
    }
    return win32::MakeFolder(ResolvePath(path, PathAccess::Write)) ? TRUE : FALSE;
}

bool MakeDirectories(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return false;
    }
    // One lock covers resolving and making the chain, hence ResolveLocked: ResolvePath would try
    // to take the same mutex again.
    std::lock_guard lock(State().mutex);
    return MakeFolderChain(ResolveLocked(Normalize(path), PathAccess::Write));
}

BOOL DeleteFile(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return FALSE;
    }
    // When the program folder cannot be written, a relative path leads to the user's copy; the
    // program's own file of that name stays and is found again by reads.
    return win32::RemoveFile(ResolvePath(path, PathAccess::Write)) ? TRUE : FALSE;
}

bool RemoveFolderTree(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return false;
    }
    const std::string real = ResolvePath(path, PathAccess::Write);
    // Junctions and symbolic links inside are removed as links; remove_all does not follow them.
    std::error_code error;
    std::filesystem::remove_all(win32::Widen(real), error);
    // A tree that was not there is no error for remove_all, so it counts as removed.
    return !error && !Exists(real);
}

BOOL MoveFileEx(const char* existing, const char* newName, DWORD flags)
{
    if (existing == nullptr || newName == nullptr || *existing == '\0' || *newName == '\0') {
        return FALSE;
    }
    // The source is taken from wherever a read would find it, while the new name goes where writes
    // go.
    const std::string from = ResolvePath(existing, PathAccess::Read);
    const std::string to = ResolvePath(newName, PathAccess::Write);
    return win32::Move(from, to, (flags & MOVEFILE_REPLACE_EXISTING) != 0,
                       (flags & MOVEFILE_WRITE_THROUGH) != 0)
               ? TRUE
               : FALSE;
}

BOOL SetCurrentDirectory(const char* path)
{
    if (path == nullptr || *path == '\0') {
        return FALSE;
    }
    return win32::ChangeCurrentFolder(ResolvePath(path, PathAccess::Read)) ? TRUE : FALSE;
}

DWORD GetCurrentDirectory(DWORD size, char* buffer)
{
    return CopyPathOut(Native(win32::CurrentFolder()), size, buffer);
}

HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data)
{
    if (pattern == nullptr || data == nullptr || *pattern == '\0') {
        return INVALID_HANDLE_VALUE;
    }
    const std::string norm = Normalize(pattern);
    const auto [folder, namePattern] = SplitFindPattern(norm);

    // The overlay is listed before the real folder, so the user's entries reach Claim first and a
    // name it turns down later is skipped. An absolute pattern has just the one folder.
    std::vector<std::string> folders;
    {
        // Held only while the folders are chosen; the listing below runs without it.
        std::lock_guard lock(State().mutex);
        if (!IsAbsolute(norm)) {
            if (auto overlay = OverlayFor(win32::CurrentFolder(), ProgramFolderLocked())) {
                folders.push_back(folder.empty() ? *overlay : *overlay + "/" + folder);
            }
        }
        folders.push_back(folder.empty() ? std::string(".") : folder);
    }

    FindResults results;
    for (const std::string& dir : folders) {
        const auto entries = win32::ListFolder(dir, namePattern);
        // A folder that cannot be listed, such as an overlay not made yet, is passed over and the
        // other one still counts.
        if (!entries) {
            continue;
        }
        for (const win32::FolderEntry& e : *entries) {
            // The name and its terminating zero must fit into cFileName. The length is tested
            // first, so a name that is too long is not claimed.
            if (e.name.size() >= MAX_PATH || !results.Claim(e.name)) {
                continue;
            }
            WIN32_FIND_DATA entry;
            entry.dwFileAttributes = (e.attributes & win32::kAttributeDirectory) != 0
                                         ? FILE_ATTRIBUTE_DIRECTORY
                                         : FILE_ATTRIBUTE_NORMAL;
            // The 64-bit size is split in two halves: 5368709120 bytes give 1 in the high part and
            // 1073741824 in the low one.
            entry.nFileSizeLow = static_cast<DWORD>(e.size & 0xFFFFFFFFu);
            entry.nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
            std::memcpy(entry.cFileName, e.name.c_str(), e.name.size() + 1);
            results.Add(entry);
        }
    }
    return results.Open(data);
}

std::string ProgramFolder()
{
    std::lock_guard lock(State().mutex);
    return Native(ProgramFolderLocked());
}

void SetProgramFolder(const std::string& folder)
{
    std::lock_guard lock(State().mutex);
    // Replaces a folder found earlier. The text is normalised but links and ".." stay, so it
    // should be spelled like the current folder for the overlay to match.
    State().programFolder = Normalize(folder);
}

bool HasOwnProgramFolder()
{
    return IsDirectory(ProgramFolder() + "/data");
}

bool ProgramFolderWritable()
{
    return win32::FolderWritable(ProgramFolder());
}

std::string UserDataFolder()
{
    std::lock_guard lock(State().mutex);
    return Native(UserFolderLocked());
}

void SetUserDataFolder(const std::string& folder)
{
    std::lock_guard lock(State().mutex);
    // An empty folder brings back the default under the local application data.
    State().userFolder = folder.empty() ? folder : Normalize(folder);
}

std::string DefaultLogFolder()
{
    // Each call here takes the mutex by itself, so this must not be called with it held. The
    // result is empty when the program folder cannot be written and there is no user folder.
    if (ProgramFolderWritable()) {
        return ProgramFolder();
    }
    const std::string user = UserDataFolder();
    if (user.empty()) {
        return user;
    }
    const std::string folder = user + "\\logs";
    MakeFolderChain(folder);
    return folder;
}

// A stream name ("file:stream") or a drive inside the path would leave the folder on this system.
bool ComponentLeavesFolder(std::string_view component)
{
    return component.find(':') != std::string_view::npos;
}

FileReadError ReadRegularFile(const std::string& realPath, std::size_t maxBytes, std::vector<char>& out,
                              int& systemError)
{
    // Both outputs are reset first, so on an early return out is empty and systemError belongs to
    // this call.
    out.clear();
    systemError = 0;
    void* handle = nullptr;
    std::uint64_t size = 0;
    int openError = 0;
    switch (win32::OpenDiskFileForReading(realPath, handle, size, openError)) {
    case win32::OpenResult::CannotOpen:
        systemError = ENOENT;
        return FileReadError::CannotOpen;
    case win32::OpenResult::NotRegular:
        systemError = openError == 1 ? EISDIR : EINVAL;
        return FileReadError::NotRegular;
    case win32::OpenResult::Opened:
        break;
    }
    // Shared exit for errors after the file is open: it closes the handle and drops partly read
    // content, so callers get the whole file or nothing.
    const auto fail = [&](FileReadError error, int code) {
        win32::CloseHandleOf(handle);
        out.clear();
        systemError = code;
        return error;
    };
    // Tested before the buffer is sized, so an oversized file costs no memory. A file of exactly
    // maxBytes is accepted.
    if (size > maxBytes) {
        return fail(FileReadError::TooLarge, EFBIG);
    }
    out.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    // A single read may return less than asked, so reading goes on until the buffer is full or the
    // file ends.
    while (done < out.size()) {
        const long long n = win32::ReadSome(handle, out.data() + done, out.size() - done);
        if (n < 0) {
            return fail(FileReadError::ReadFailed, EIO);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    char extra = 0;
    // Catches a file that changed after its size was taken: if it was 100 bytes, an end after 99
    // or a further byte after 100 is a failed read. An empty file passes with empty content.
    if (done != out.size() || win32::ReadSome(handle, &extra, 1) != 0) {
        return fail(FileReadError::ReadFailed, EIO);
    }
    win32::CloseHandleOf(handle);
    return FileReadError::None;
}

std::FILE* OpenRegularFileForReading(const char* realPath)
{
    if (realPath == nullptr) {
        return nullptr;
    }
    void* handle = nullptr;
    std::uint64_t size = 0;
    int openError = 0;
    // Reports through errno in the manner of fopen, with the same codes as ReadRegularFile. A null
    // path returns earlier and leaves errno alone.
    switch (win32::OpenDiskFileForReading(realPath, handle, size, openError)) {
    case win32::OpenResult::CannotOpen:
        errno = ENOENT;
        return nullptr;
    case win32::OpenResult::NotRegular:
        errno = openError == 1 ? EISDIR : EINVAL;
        return nullptr;
    case win32::OpenResult::Opened:
        break;
    }
    return win32::StreamOver(handle);
}

// The system's own lookups are case-free and need no listing: the scope only marks the bulk operation.
FolderListingScope::FolderListingScope() = default;
FolderListingScope::~FolderListingScope() = default;

// Each lookup here asks the system anew, so there is nothing to drop. The folders in State are
// settings and stay.
void ClearPathCache() {}
