// Loading and saving config.cfg as the program does at start-up and when the settings close: a
// configuration with 12 installed fish kinds, 4 scenes and 8 fish. The save includes writing the temporary
// file, reading it back, putting it on disk and the rename.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "config/Configuration.h"
#include "log/TraceLog.h"
#include "platform/Files.h"

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "aq_bench_config";
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

Configuration Typical()
{
    Configuration c;
    for (int i = 0; i < 12; ++i) {
        c.fishKindList.push_back({"Fish kind " + std::to_string(i), nullptr, 1.0f, i < 8 ? 1 : 0});
    }
    for (const char* scene : {"CoralReef", "KelpForest", "PlantedTank", "Lagoon"}) {
        c.sceneList.push_back({scene, nullptr});
    }
    c.maxFish = 10;
    c.fishCount = 8;
    for (int i = 0; i < 8; ++i) {
        c.fishKinds[i] = i;
    }
    return c;
}

void BM_SaveConfigFile(benchmark::State& state)
{
    SetLogsEnabled(false);
    const std::string path = Folder() + "/config.cfg";
    Configuration c = Typical();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.SaveConfigFile(path.c_str()));
    }
}
BENCHMARK(BM_SaveConfigFile)->Unit(benchmark::kMicrosecond);

void BM_LoadConfigFile(benchmark::State& state)
{
    SetLogsEnabled(false);
    const std::string path = Folder() + "/config.cfg";
    Typical().SaveConfigFile(path.c_str());
    for (auto _ : state) {
        Configuration c;
        c.LoadConfigFile(path.c_str());
        benchmark::DoNotOptimize(c.fishKindList.data());
    }
}
BENCHMARK(BM_LoadConfigFile)->Unit(benchmark::kMicrosecond);

} // namespace
