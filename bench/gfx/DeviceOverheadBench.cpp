// The device's overhead: frames of 2,000-vertex indexed batches from user memory with state changes between
// them, at 1920 x 1080 offscreen, drawn through the device and, as the yardstick, with plain GL. The ratio of
// the two times is the device's cost; batches per second are reported as draws_per_second. llvmpipe shares
// the machine's cores with everything else, so compare the two with
// --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true (the medians of interleaved runs).
#include "platform/D3DX.h"
#include "platform/HeadlessDevice.h"
#include "platform/egl/PlainGlBaseline.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Both benchmarks use these sizes and this batch count, so their times can be compared.
constexpr UINT kWidth = 1920;
constexpr UINT kHeight = 1080;
constexpr int kBatches = 20;

// The member order must match the FVF set in DeviceFrames: position, diffuse colour, then two
// texture coordinate pairs. That makes 12 + 4 + 16 = 32 bytes, and sizeof(Vertex) is passed as the
// stride.
struct Vertex {
    float x, y, z;
    DWORD colour;
    float u0, v0, u1, v1;
};

// A 40 x 50 grid (2,000 vertices) over a strip of the screen in clip space, its triangles as a list.
struct Batch {
    std::vector<Vertex> vertices;
    // Sixteen bits are enough, as the highest index is 1,999; the draw call names the matching
    // D3DFMT_INDEX16.
    std::vector<std::uint16_t> indices;
    Batch()
    {
        const int columns = 40;
        const int rows = 50;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // Dividing by columns - 1 puts the last column on the far edge: c = 0 gives -0.9
                // and c = 39 gives 0.9. Rows run from -0.3 to 0.3 in the same way.
                const float x = -0.9f + 1.8f * static_cast<float>(c) / (columns - 1);
                const float y = -0.3f + 0.6f * static_cast<float>(r) / (rows - 1);
                // The alpha of 0x80 is about one half, so blending has a visible share of both
                // colours. The second coordinate pair is the first one swapped.
                vertices.push_back({x, y, 0.5f, 0x80FFFFFF, x, y, y, x});
            }
        }
        // Cells lie between vertices, so both loops stop one short: 49 x 39 = 1,911 cells, 3,822
        // triangles and 11,466 indices.
        for (int r = 0; r + 1 < rows; ++r) {
            for (int c = 0; c + 1 < columns; ++c) {
                const auto a = static_cast<std::uint16_t>(r * columns + c);
                const auto b = static_cast<std::uint16_t>(a + 1);
                const auto d = static_cast<std::uint16_t>(a + columns);
                const auto e = static_cast<std::uint16_t>(d + 1);
                // The first cell has a = 0, b = 1, d = 40 and e = 41, giving triangles 0, 40, 1
                // and 1, 40, 41, both wound the same way.
                indices.insert(indices.end(), {a, d, b, b, d, e});
            }
        }
    }
};

void DeviceFrames(benchmark::State& state)
{
    IDirect3DDevice9* device = CreateHeadlessDevice(kWidth, kHeight);
    if (device == nullptr) {
        state.SkipWithError("no EGL device");
        return;
    }
    const Batch batch;
    IDirect3DTexture9* textures[3] = {};
    for (auto*& texture : textures) {
        device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    }
    // These states are set once and hold for every frame; only those set inside the batch loop
    // belong to the measured time.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The texture factor is the weight of the lerp: the result is factor x current + (1 - factor)
    // x texture. A factor byte of 0xDF keeps about 87% of stage 0's colour, 0xC0 about 75%.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_LERP);
    device->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    for (DWORD s = 0; s < 2; ++s) {
        device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (auto _ : state) {
        // Only depth is cleared, so the batches draw over the colours left by the frame before.
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < kBatches; ++i) {
            // Even and odd batches differ in blending, stage 0 texture and texture factor, so each
            // draw follows real state changes. The stage 1 texture and the world matrix are set
            // again to the same values, and those calls are timed too.
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 2 == 0);
            device->SetTexture(0, textures[i % 2]);
            device->SetTexture(1, textures[2]);
            device->SetRenderState(D3DRS_TEXTUREFACTOR, i % 2 == 0 ? 0xDFDFDFDF : 0xC0C0C0C0);
            device->SetTransform(D3DTS_WORLD, &identity);
            device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(batch.vertices.size()),
                                           static_cast<UINT>(batch.indices.size() / 3), batch.indices.data(),
                                           D3DFMT_INDEX16, batch.vertices.data(), sizeof(Vertex));
        }
        device->EndScene();
        // This stands inside the loop so that its time counts towards each frame.
        FinishRendering(device);
    }
    // A rate counter is divided by the elapsed time, so 100 frames in 4 seconds would show 100 x
    // 20 / 4 = 500.
    state.counters["draws_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBatches), benchmark::Counter::kIsRate);
    for (auto* texture : textures) {
        texture->Release();
    }
    device->Release();
}
// Wall time is used because rendering may run on threads whose work the calling thread's CPU time
// would miss.
BENCHMARK(DeviceFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainGlFrames(benchmark::State& state)
{
    std::unique_ptr<PlainGlBaseline> baseline = PlainGlBaseline::Create(kWidth, kHeight);
    if (!baseline) {
        state.SkipWithError("no EGL context");
        return;
    }
    const Batch batch;
    for (auto _ : state) {
        // One call draws all the batches of a frame, from the same vertices and indices that
        // DeviceFrames uses.
        baseline->DrawFrame(kBatches, batch.vertices.data(), static_cast<UINT>(batch.vertices.size()),
                            batch.indices.data(), static_cast<UINT>(batch.indices.size()));
    }
    state.counters["draws_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBatches), benchmark::Counter::kIsRate);
}
BENCHMARK(PlainGlFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
