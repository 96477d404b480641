// Reading a whole file into memory, the first step of every data file read: the readers then scan the bytes
// without stream overhead, and every count they meet can be checked against what is left.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Data files are outside input (content archives, settings files). The largest the system writes are object
// files of big meshes in the text form, a few megabytes; a file over this limit is refused before anything
// of it is read, so a hostile or mistaken path ("/dev/zero", a huge file) cannot exhaust memory.
inline constexpr std::size_t kMaxDataFileBytes = 64u << 20;

struct FileBytes {
    std::vector<char> data;
    std::size_t size = 0;
};

// Reads the regular file at `path` (at most kMaxDataFileBytes). Returns true with its bytes in `out`; false
// with `systemError` set to the errno of the failure (out is then empty). A folder, FIFO or device is
// refused without blocking (EISDIR, EINVAL); a file over the limit gives EFBIG.
bool LoadFileBytes(const std::string& path, FileBytes& out, int& systemError);
// The length of the UTF-8 byte-order mark at the start of `bytes` when the text `magic` follows it, else 0.
std::size_t SkipByteOrderMark(const FileBytes& bytes, std::string_view magic);
