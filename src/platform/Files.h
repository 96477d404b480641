// Files and folders as the system's code names them: relative paths written with "\" or "/", in any letter
// case, resolve to the file that exists; the program folder (the one holding data/) is overlaid by a
// per-user folder, so reads find the user's files first and then the shipped ones, and writes never need a
// writable install folder. All paths are UTF-8.
//
// Overlay rule: while the current directory is the program folder or inside it, a relative path P is read
// from <user folder>/P when that exists, else from <current directory>/P; it is written to the current
// directory when the program folder is writable (a build tree), else to <user folder>/P (its folders are
// created). Outside the program folder only the letter-case and separator rules apply.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

inline constexpr DWORD MAX_PATH = 260;

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes = 0;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    CHAR cFileName[MAX_PATH] = {};
};

enum class PathAccess {
    Read,  // the file that exists (user folder first); the plain path when none does
    Write, // where a new or rewritten file goes (see the overlay rule)
};

// The real path for `path` under the rules above. Never fails: a path that matches nothing comes back with
// its separators turned into "/" (relative to the current directory), so opening it fails as it should.
// Read answers are remembered and trusted for two seconds before they are checked on disk again, so a file
// removed behind the layer's back may still be named for that long; OpenFile, FileExists, DirectoryExists
// and GetFileAttributes notice it at once. The layer's own writes and deletions forget every answer.
std::string ResolvePath(std::string_view path, PathAccess access);

// fopen with ResolvePath: modes starting with 'r' (without '+') read, all others write. Null on failure.
std::FILE* OpenFile(const char* path, const char* mode);

bool FileExists(const char* path); // a regular file
bool DirectoryExists(const char* path);
// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL (| READONLY when not writable); INVALID_FILE_ATTRIBUTES
// when nothing is there.
DWORD GetFileAttributes(const char* path);
// Creates one folder at the write location; FALSE when it exists already or cannot be made.
BOOL CreateDirectory(const char* path, LPVOID security);
// Creates every folder along the path (the last component too); true when the folder exists afterwards.
bool MakeDirectories(const char* path);
BOOL DeleteFile(const char* path);
// Deletes the folder at the write location of `path` with everything below it; links inside are removed,
// never followed. True when nothing is there afterwards.
bool RemoveFolderTree(const char* path);

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;
// Renames `existing` (a file to read) to `newName` (a place to write) in one step; with
// MOVEFILE_REPLACE_EXISTING a file already there is replaced, atomically, as the two must be in one folder
// for that. MOVEFILE_WRITE_THROUGH first puts the file's data on disk and afterwards the folder's entry,
// so a replacement survives a crash whole or not at all. FALSE when nothing was moved.
BOOL MoveFileEx(const char* existing, const char* newName, DWORD flags);

BOOL SetCurrentDirectory(const char* path);
// Copies the current directory into buffer; returns its length, or the size needed (terminator included)
// when the buffer is too small, or 0 on failure.
DWORD GetCurrentDirectory(DWORD size, char* buffer);

// FindFirstFile patterns: a folder part (any case, "\" or "/") and a last component with '*' and '?',
// matched without regard to case, e.g. "data/fish/Guppy/*.oa3". With the overlay both folders are listed,
// the user folder's entries first, each name once. "." and ".." are not reported.
// Returns INVALID_HANDLE_VALUE when nothing matches.
HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);

// The program folder: the folder that holds data/. Found once from $AQUARIUM_PROGRAM_DIR, else the
// executable's folder, its ../aquarium (a build tree) or ../share/aquarium (an installed copy) when they
// hold data/, else the executable's folder.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder); // tests and tools
// True when the program folder holds data/: this copy has a program folder of its own and follows no other
// copy's. False when nothing beside the executable held one (ProgramFolder() is then its bare folder).
bool HasOwnProgramFolder();
bool ProgramFolderWritable();
// $XDG_DATA_HOME/aquarium (~/.local/share/aquarium); created when first written to. Empty when the user has
// no home folder (no $HOME and no password database entry): there is then no overlay, and what would be
// written into it is not written.
std::string UserDataFolder();
// Replaces the per-user folder for the rest of the process (tests, each in a folder of its own); an empty
// path restores the system's.
void SetUserDataFolder(const std::string& folder);
// Where the trace logs go (the program hands it to SetLogFolder at start-up): the program folder of a
// writable build tree, else (an installed copy, for every user, root included, or a read-only folder)
// $XDG_STATE_HOME/aquarium (~/.local/state/aquarium), created by this call. Empty when the user has no home
// folder: nothing is logged then.
std::string DefaultLogFolder();

// ---- outside input ---------------------------------------------------------------------------------------
// Content files, settings files and archives come from outside; these two checks are where every loader of
// them (and the archive installer) draws the line.

// True when `path`, a path that a content file or an archive entry names ("\" or "/" separators), stays
// inside the folder it is relative to: it is not absolute (no leading separator, no drive letter such as
// "C:"), and its ".." components never climb above its start ("a/../b" is fine, "../b" and "a/../../b" are
// not). The check is on the text alone; loaders join a name that passes to their own folder.
bool IsConfinedPath(std::string_view path);

enum class FileReadError {
    None,
    CannotOpen, // missing, no permission, a symlink loop ... (systemError tells)
    NotRegular, // a folder, a FIFO, a device, a socket: nothing a loader should read
    TooLarge,   // larger than the caller's limit
    ReadFailed, // an I/O error, or the file changed size while it was read
};

// Reads the whole file at `realPath` (a path on disk, not resolved by the rules above) into `out`, when it is
// a regular file of at most `maxBytes` bytes. The file is opened without blocking, so a FIFO never hangs the
// reader, and its size is checked before anything is allocated or read. `systemError` receives the errno of
// the failure (EISDIR for a folder, EINVAL for another non-regular file, EFBIG for a file over the limit).
// On failure `out` is empty.
FileReadError ReadRegularFile(const std::string& realPath, std::size_t maxBytes, std::vector<char>& out,
                              int& systemError);

// Opens the file at `realPath` (a path on disk) for reading as fopen(..., "rb") does, when it is a regular
// file; a FIFO, device, socket or folder is refused without being waited on (null, errno EINVAL or EISDIR).
std::FILE* OpenRegularFileForReading(const char* realPath);

// While one of these lives, a name that is not on disk as written is looked for, without regard to case, in
// a listing of its folder made once, which the layer keeps current with what it creates, moves and deletes
// itself, instead of in a fresh scan of the folder for every name: writing N files into one folder costs N
// lookups, not N scans of a growing folder. For one bulk operation (an archive's installation): what other
// programs change in those folders meanwhile may go unseen. Scopes nest; the last one ended drops the
// listings.
class FolderListingScope {
public:
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;
};

// Forgets what the path cache knows (the file layer keeps resolved paths; it forgets them by itself when it
// writes, and checks each cached answer before using it).
void ClearPathCache();
