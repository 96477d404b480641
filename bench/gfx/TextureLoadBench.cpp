// Texture loading at start-up: one painted layer of the generated content decoded, and a whole scene's
// images decoded with their mip chains on the worker threads (compare runs under taskset -c 0 and -c 0,1).
#include "platform/D3DX.h"
#include "platform/gl/ImageDecoder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kScene = std::string(AQ_PROGRAM_DIR) + "/data/akw/KelpForest/";

std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One 2048 x 1024 layer decoded (PNG, written at the generator's fast compression level).
void DecodeLayer(benchmark::State& state)
{
    const std::vector<char> bytes = ReadAll(kScene + "kelp_stands.png");
    if (bytes.empty()) {
        state.SkipWithError("no generated content");
        return;
    }
    for (auto _ : state) {
        DecodedImage image;
        if (!DecodeImage(bytes.data(), bytes.size(), image)) {
            state.SkipWithError("not decoded");
            return;
        }
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(DecodeLayer)->Unit(benchmark::kMillisecond);

// Every image of the scene folder with its mip chain, as a scene load decodes them; CPU time of the whole
// process, the workers included.
void DecodeScene(benchmark::State& state)
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(kScene)) {
        if (entry.path().extension() == ".png") {
            paths.push_back(entry.path().string());
        }
    }
    if (paths.empty()) {
        state.SkipWithError("no generated content");
        return;
    }
    for (auto _ : state) {
        D3DXDecodeTextureFiles(paths, 4096, 4096, [](std::size_t, D3DXDecodedTexture& decoded) {
            benchmark::DoNotOptimize(decoded.levels.data());
        });
    }
}
BENCHMARK(DecodeScene)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
