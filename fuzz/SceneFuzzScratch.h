// What the scene loader fuzz targets share: a scratch folder of this process that the input is written into
// (removed when the process ends), quiet message boxes, logs that land nowhere, and content paths joined
// with "\" turned into "/" as the program's file layer would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "datafile/DataFilePath.h"
#include "log/TraceLog.h"
#include "scene/LoaderMessages.h"

namespace scene_fuzz {

inline void Quiet(const char*, const char*) {}

inline std::string Slashes(const char* path, bool)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

struct Scratch {
    std::string folder;

    explicit Scratch(const char* target)
    {
        SetLogFolder("/nonexistent/aq_fuzz_logs");
        SetLoaderMessageHandler(&Quiet);
        SetDataFilePathResolver(&Slashes);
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

inline void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace scene_fuzz
