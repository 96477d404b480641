// The host's own cost per frame: one RenderFrameStep of the saver loop (frame clock, advance, frame rate,
// unit selection, device checks, draw, present) on fake windows with a headless 800 x 600 device. The body
// draws nothing (the host alone) or clears (the plain body). CPU time is the calling thread's: the GL
// driver's own worker threads are not counted.
#include "host/SaverHost.h"

#include "platform/AdapterSource.h"
#include "platform/HeadlessDevice.h"
#include "platform/System.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fakegfx/FakeAdapterSource.h"

#include <benchmark/benchmark.h>

namespace {

class BenchHost final : public SaverHost {
public:
    explicit BenchHost(bool clear) : clear_(clear) { useDepthBuffer_ = true; }
    HRESULT DrawFrame() override
    {
        if (clear_) {
            CurrentDevice()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
            CurrentDevice()->BeginScene();
            CurrentDevice()->EndScene();
        }
        return S_OK;
    }

private:
    bool clear_;
};

void RunFrames(benchmark::State& state, bool clear)
{
    InstallWindowBackend(std::make_unique<FakeWindowBackend>());
    InstallMonitorSource(std::make_unique<FakeMonitorSource>());
    const RECT screen{0, 0, 1920, 1080};
    FakeMonitors().AddMonitor(screen, true);
    // An offscreen device has no window to take its size from: its windowed back buffer is the adapter's
    // desktop size, here the test window's 800 x 600.
    auto source = std::make_shared<FakeAdapterSource>(std::vector<AdapterDescription>{
        FakeAdapterSource::MakeAdapter(800, 600, {D3DDISPLAYMODE{800, 600, 60, D3DFMT_X8R8G8B8}}, true, false,
                                       MonitorFromRect(&screen, MONITOR_DEFAULTTONULL))});
    InstallAdapterSource(source);
    {
        BenchHost host(clear);
        host.SetMode(SaverMode::WindowedTest);
        host.Setup(nullptr);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        host.CreateRenderUnits();
        if (host.RenderUnitCount() != 1) {
            state.SkipWithError("no headless device");
            return;
        }
        for (auto _ : state) {
            host.RenderFrameStep();
        }
        FinishRendering(host.Unit(0).device);
        host.ReleaseAllDevices();
    }
    InstallAdapterSource(nullptr);
}

void BM_HostFrameStep(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_HostFrameStep);

void BM_PlainBodyFrameStep(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_PlainBodyFrameStep);

} // namespace
