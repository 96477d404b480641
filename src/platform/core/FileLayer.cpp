// Find handles, the copy-out of paths and the confinement check, the same over every system's files.
#include "platform/core/FileLayer.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace {

// Backs a directory search with a heap-allocated list, and holds the path helpers that go with it.
// A backend collects names with Claim and Add, then Open moves the entries into a FindState whose
// address becomes the find handle. FindNextFile walks that state until it runs out, and FindClose
// frees it, so a handle must not be used after closing. The path functions keep no state.
struct FindState {
    std::vector<WIN32_FIND_DATA> entries;
    std::size_t next = 0;
};

} // namespace

FindPattern SplitFindPattern(const std::string& pattern)
{
    const std::size_t slash = pattern.rfind('/');
    if (slash == std::string::npos) {
        return {std::string(), pattern};
    }
    return {pattern.substr(0, slash == 0 ? 1 : slash), pattern.substr(slash + 1)};
}

bool FindResults::Claim(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return seen_.insert(std::move(lower)).second;
}

void FindResults::Add(const WIN32_FIND_DATA& entry)
{
    entries_.push_back(entry);
}

HANDLE FindResults::Open(WIN32_FIND_DATA* first)
{
    if (entries_.empty()) {
        return INVALID_HANDLE_VALUE;
    }
    auto state = std::make_unique<FindState>();
    state->entries = std::move(entries_);
    *first = state->entries[0];
    // Entry 0 has just been handed out, so FindNextFile starts at the second.
    state->next = 1;
    return state.release();
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data)
{
    if (find == nullptr || find == INVALID_HANDLE_VALUE || data == nullptr) {
        return FALSE;
    }
    auto* state = static_cast<FindState*>(find);
    if (state->next >= state->entries.size()) {
        return FALSE;
    }
    *data = state->entries[state->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    if (find == nullptr || find == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    delete static_cast<FindState*>(find);
    return TRUE;
}

DWORD CopyPathOut(const std::string& path, DWORD size, char* buffer)
{
    if (path.empty()) {
        return 0;
    }
    // The two results differ by the terminator: a 4-character path needs size 5 and returns 5 when
    // refused, 4 when copied.
    if (buffer == nullptr || size < path.size() + 1) {
        return static_cast<DWORD>(path.size() + 1);
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

bool IsConfinedPath(std::string_view path)
{
    if (path.empty()) {
        return true;
    }
    if (path.front() == '/' || path.front() == '\\' ||
        (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))) {
        return false;
    }
    // Depth counts the folders entered so far and may not drop below zero at any point: "a/../b"
    // runs 1, 0, 1 and passes, "a/../../b" reaches -1 and fails even though it descends again.
    long depth = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (ComponentLeavesFolder(part)) {
            return false;
        }
        if (part == "..") {
            if (--depth < 0) {
                return false;
            }
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}
