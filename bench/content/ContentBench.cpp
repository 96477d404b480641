// The costliest single assets of the content generator, one per kind.
#include <benchmark/benchmark.h>

#include "AmbientSound.h"
#include "Caustics.h"
#include "SceneDesign.h"

namespace {

void BM_CausticFrame(benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakeCausticFrame(frame++ % 32, 32, 256));
    }
}
BENCHMARK(BM_CausticFrame)->Unit(benchmark::kMillisecond);

// Each plane of the reef painted at its full size, back to front.
void BM_PaintReefPlane(benchmark::State& state)
{
    const std::vector<SceneDesign> scenes = MakeSceneDesigns();
    const PlaneDesign& plane = scenes[0].planes[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(plane.image);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PaintPlane(plane));
    }
}
BENCHMARK(BM_PaintReefPlane)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_AmbientSound(benchmark::State& state)
{
    const auto kind = static_cast<AmbientKind>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakeAmbientSound(kind, 22050, 24.0f));
    }
}
BENCHMARK(BM_AmbientSound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
