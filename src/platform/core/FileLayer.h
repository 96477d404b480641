// The parts of the file layer (platform/Files.h) that are the same on every system, for the system
// backends' Files.cpp: the find handle and its entries, the copy-out of a path into a caller's buffer, and
// the confinement check, to which a backend adds its system's own ways of leaving a folder.
#pragma once

#include "platform/Files.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

// The entries of one FindFirstFile as it lists its folders, the user's overlay before the program folder:
// a name, in any case, is reported once, from the first folder that has it.
class FindResults {
public:
    // Whether `name` is new to this search; it counts as seen from now on, added or not.
    bool Claim(std::string_view name);
    void Add(const WIN32_FIND_DATA& entry);
    // The handle FindNextFile and FindClose take, with the first entry copied into *first;
    // INVALID_HANDLE_VALUE (and *first untouched) when nothing was added. The entries move into the handle,
    // which owns them until FindClose.
    HANDLE Open(WIN32_FIND_DATA* first);

private:
    std::vector<WIN32_FIND_DATA> entries_;
    std::set<std::string> seen_;
};

// A FindFirstFile pattern, separators already "/", split at its last one: the folder part ("/" for a
// pattern in the root, empty for none) and the name pattern after it.
struct FindPattern {
    std::string folder;
    std::string names;
};
FindPattern SplitFindPattern(const std::string& pattern);

// GetCurrentDirectory's answer for `path`: copies it with its terminator into buffer and returns its
// length, or returns the size needed (terminator included) when buffer is null or too small, or 0 when path
// is empty (the folder could not be read).
DWORD CopyPathOut(const std::string& path, DWORD size, char* buffer);

// Whether one component of a relative path names a place outside its folder on this system by itself,
// beyond the ".." and absolute forms every system shares: defined by each system backend.
bool ComponentLeavesFolder(std::string_view component);
