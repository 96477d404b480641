// Reading a whole file into memory, the first step of every data file read: the readers then scan the bytes
// without stream overhead, and every count they meet can be checked against what is left.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// Reads the file at `path`. Returns true with its bytes in `out`; false with `systemError` set to the errno
// of the failure (out is then empty).
bool LoadFileBytes(const std::string& path, FileBytes& out, int& systemError);
