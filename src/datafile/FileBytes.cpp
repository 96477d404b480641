// Whole-file reads with one allocation for files of known size.
#include "datafile/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

bool LoadFileBytes(const std::string& path, FileBytes& out, int& systemError)
{
    out = FileBytes{};
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        systemError = errno;
        return false;
    }
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const std::uintmax_t size = regular ? std::filesystem::file_size(path, ec) : 0;
    if (regular && !ec) {
        out.data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size) + 1);
        out.size = std::fread(out.data.get(), 1, static_cast<std::size_t>(size), file);
    } else {
        // Not a regular file (a pipe, a device, a folder, which fails here): read in pieces.
        std::vector<char> bytes;
        char chunk[65536];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        out.data = std::make_unique_for_overwrite<char[]>(bytes.size() + 1);
        std::memcpy(out.data.get(), bytes.data(), bytes.size());
        out.size = bytes.size();
    }
    const bool failed = std::ferror(file) != 0;
    systemError = failed ? errno : 0;
    std::fclose(file);
    if (failed) {
        out = FileBytes{};
        return false;
    }
    return true;
}
