// Fuzz target: any bytes as an object file (.o3o), built into a static model against materials with
// no, one, two and seven texture pairs (named n0, n1, n2, n7); the animation file is the input as well.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "app/Globals.h"
#include "datafile/DataFilePath.h"
#include "datafile/DataTextFile.h"
#include "log/TraceLog.h"
#include "scene/LoaderMessages.h"
#include "scene/MaterialLibrary.h"
#include "scene/StaticModel.h"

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
            std::filesystem::temp_directory_path() / ("aq_fuzz_o3o_" + std::to_string(random()));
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
    static MaterialLibrary materials = [&] {
        // A material file written once: materials whose present maps give 0, 1, 2 and 7 texture pairs.
        DataTextFile f;
        const std::string path = folder + "/fuzz.Material";
        f.Open(path.c_str(), true, false);
        const int version = 1;
        const int counts[4] = {0, 1, 2, 7};
        const int count = 4;
        f.WriteInt(&version);
        f.WriteInt(&count);
        for (int pairs : counts) {
            const std::string name = "n" + std::to_string(pairs);
            const int zero = 0;
            const float value = 0.0f;
            const bool no = false;
            const float colour[4] = {1, 1, 1, 1};
            f.WriteBegin();
            f.WriteString("label");
            f.WriteString(name.c_str());
            f.WriteInt(&zero);
            f.WriteBool(&no);
            f.WriteInt(&zero);
            for (int i = 0; i < 3; ++i) {
                f.WriteFloat(&value);
            }
            for (int i = 0; i < 2; ++i) {
                f.WriteBool(&no);
            }
            for (int i = 0; i < 2; ++i) {
                f.WriteFloat(&value);
            }
            for (int i = 0; i < 3; ++i) {
                f.WriteBool(&no);
            }
            for (int i = 0; i < 4; ++i) {
                f.WriteFloat(colour, 4);
            }
            f.WriteInt(&zero);
            f.WriteInt(&zero);
            for (int map = 0; map < 5; ++map) {
                const bool present = map < pairs;
                const bool second = map + 5 < pairs;
                const float matrix[16] = {};
                f.WriteBegin();
                f.WriteString("map");
                f.WriteBool(&present);
                if (present) {
                    f.WriteString("image.tga");
                    f.WriteFloat(matrix, 16);
                    f.WriteBool(&no);
                    f.WriteBool(&no);
                    f.WriteInt(&zero);
                    f.WriteBool(&second);
                    if (second) {
                        f.WriteBegin();
                        f.WriteString("second.tga");
                        f.WriteInt(&zero);
                        f.WriteFloat(&value);
                        f.WriteEnd();
                    }
                }
                f.WriteEnd();
            }
            f.WriteEnd();
        }
        f.Close();
        MaterialLibrary library;
        library.Load("fuzz", folder);
        return library;
    }();
    WriteInput(folder + "/fuzz.o3o", data, size);
    WriteInput(folder + "/fuzz.o3o.o3a", data, size);
    g_globals.materials = &materials;
    StaticModel model;
    model.Load("fuzz", folder);
    g_globals.materials = nullptr;
    return 0;
}
