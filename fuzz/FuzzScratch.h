// What the fuzz targets of file loaders share: a scratch folder of this process that the input is written
// into (removed when the process ends) and logs that are formatted in full but land nowhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "log/TraceLog.h"

namespace fuzz_scratch {

struct Scratch {
    std::string folder;

    explicit Scratch(const char* target)
    {
        SetLogFolder("/nonexistent/aq_fuzz_logs");
        std::random_device random;
        const auto path = std::filesystem::temp_directory_path() /
                          ("aq_fuzz_" + std::string(target) + "_" + std::to_string(random()));
        std::filesystem::create_directories(path);
        folder = path.string();
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// The scratch folder, made on the first call; `target` names it.
inline const std::string& ScratchFolder(const char* target)
{
    static const Scratch scratch(target);
    return scratch.folder;
}

// Writes the input to `path`; false when it cannot be written.
inline bool WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool written = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && written;
}

} // namespace fuzz_scratch
