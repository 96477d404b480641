// Fuzz target: any bytes as a scene model file (.o3s) of a folder whose object, light and track files
// are missing, loaded into a scene model.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/Globals.h"
#include "datafile/DataFilePath.h"
#include "log/TraceLog.h"
#include "scene/LoaderMessages.h"
#include "scene/MaterialLibrary.h"
#include "scene/SceneModel.h"

namespace {

void Quiet(const char*, const char*) {}

// Content paths are joined with "\"; the program's file layer resolves them, here they simply become "/".
std::string Slashes(const char* path, bool)
{
    std::string p(path);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// A scratch folder of this process; log lines land nowhere (the log folder does not exist).
const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        SetLogFolder("/nonexistent/aq_fuzz_logs");
        SetLoaderMessageHandler(&Quiet);
        SetDataFilePathResolver(&Slashes);
        std::random_device random;
        const auto path =
            std::filesystem::temp_directory_path() / ("aq_fuzz_o3s_" + std::to_string(random()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

void WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& folder = ScratchFolder();
    WriteInput(folder + "/fuzz.o3s", data, size);
    MaterialLibrary materials;
    g_globals.materials = &materials;
    SceneModel model;
    model.Load("fuzz", folder);
    g_globals.materials = nullptr;
    return 0;
}
