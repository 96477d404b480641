// The aquarium application on a headless device (EGL + llvmpipe) with the generated default content, set up
// as the program sets it up: the frame update (AdvanceFrame) and the frame render (DrawFrame, with the
// driver's work finished), and the resident memory after one and after a hundred device resets.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/AquariumApp.h"
#include "common/Globals.h"
#include "app/Startup.h"
#include "platform/Files.h"
#include "platform/HeadlessDevice.h"
#include "scene/MaterialLibrary.h"

namespace {

constexpr UINT kWidth = 1920;
constexpr UINT kHeight = 1080;

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A field of /proc/self/status in MB (VmRSS, VmHWM).
double StatusMegabytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atof(line.c_str() + field.size() + 1) / 1024.0;
        }
    }
    return -1.0;
}

// The application with its content loaded on one headless device; settings go to a temporary home.
class Aquarium {
public:
    Aquarium()
    {
        home_ = std::filesystem::temp_directory_path() / ("aq_app_bench_" + std::to_string(::getpid()));
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (home_ / "state").c_str(), 1);
        SetProgramFolder(AQ_PROGRAM_DIR);
        PrepareProcess();
        device_ = CreateHeadlessDevice(kWidth, kHeight);
        if (device_ == nullptr) {
            return;
        }
        g_globals.settingsSaved = true;
        app_ = std::make_unique<AquariumApp>();
        app_->SetAudioEnabled(false);
        app_->SetFixedFrameTime(1.0f / 30.0f);
        app_->Config().LoadConfigFile("config.cfg");
        app_->UseDevice(device_);
        app_->OnScreenSelected(0);
        ready_ = SUCCEEDED(app_->RestoreDeviceResources());
    }
    ~Aquarium()
    {
        if (app_ != nullptr) {
            app_->ReleaseDeviceResources();
            app_.reset();
        }
        if (device_ != nullptr) {
            device_->Release();
        }
        // The material library lives for the process, as the fish stores keep pointers into it.
        MaterialLibrary* materials = g_globals.materials;
        g_globals = Globals{};
        g_globals.materials = materials;
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
    Aquarium(const Aquarium&) = delete;
    Aquarium& operator=(const Aquarium&) = delete;

    bool Ready() const { return ready_; }
    AquariumApp& App() { return *app_; }
    IDirect3DDevice9* Device() { return device_; }

private:
    std::filesystem::path home_;
    IDirect3DDevice9* device_ = nullptr;
    std::unique_ptr<AquariumApp> app_;
    bool ready_ = false;
};

void BM_AdvanceFrame(benchmark::State& state)
{
    Aquarium aquarium;
    if (!aquarium.Ready()) {
        state.SkipWithError("no headless device or content");
        return;
    }
    for (auto _ : state) {
        aquarium.App().AdvanceFrame();
    }
}
BENCHMARK(BM_AdvanceFrame)->Unit(benchmark::kMicrosecond);

// The calling thread's CPU time is the render's submission; process_cpu_ms adds llvmpipe's threads, which
// do the rasterising before FinishRendering returns.
void BM_DrawFrame(benchmark::State& state)
{
    Aquarium aquarium;
    if (!aquarium.Ready()) {
        state.SkipWithError("no headless device or content");
        return;
    }
    aquarium.App().AdvanceFrame();
    double cpu = 0.0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        aquarium.App().DrawFrame();
        FinishRendering(aquarium.Device());
        cpu += ProcessCpuSeconds() - before;
        state.PauseTiming();
        aquarium.App().AdvanceFrame();
        state.ResumeTiming();
    }
    state.counters["process_cpu_ms"] =
        benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory after the first reset and after the hundredth (each a release and a restore of every
// device resource, with a frame drawn between), and the peak; the trimmed figures are read after
// malloc_trim, so memory the allocator holds free is left out and what a reset keeps remains.
void BM_DeviceResets(benchmark::State& state)
{
    Aquarium aquarium;
    if (!aquarium.Ready()) {
        state.SkipWithError("no headless device or content");
        return;
    }
    double afterFirst = 0.0;
    double afterFirstTrimmed = 0.0;
    for (auto _ : state) {
        for (int reset = 1; reset <= 100; ++reset) {
            aquarium.App().ReleaseDeviceResources();
            if (FAILED(aquarium.App().RestoreDeviceResources())) {
                state.SkipWithError("a restore failed");
                return;
            }
            aquarium.App().AdvanceFrame();
            aquarium.App().DrawFrame();
            FinishRendering(aquarium.Device());
            if (reset == 1) {
                afterFirst = StatusMegabytes("VmRSS");
                malloc_trim(0);
                afterFirstTrimmed = StatusMegabytes("VmRSS");
            }
        }
    }
    state.counters["rss_after_1_mb"] = afterFirst;
    state.counters["rss_after_100_mb"] = StatusMegabytes("VmRSS");
    state.counters["peak_mb"] = StatusMegabytes("VmHWM");
    malloc_trim(0);
    state.counters["trimmed_after_1_mb"] = afterFirstTrimmed;
    state.counters["trimmed_after_100_mb"] = StatusMegabytes("VmRSS");
}
BENCHMARK(BM_DeviceResets)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
