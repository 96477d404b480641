// WaterSurface: the rippling, additively drawn water grid; the caustic frame clock.
#include "scene/Water.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "log/TraceLog.h"
#include "platform/D3D9.h"

namespace {

// Builds the grid once, then rewrites only its heights per frame and hands the arrays to the
// device from system memory. Create has to run first: it sets the row count, base height and slope
// that Update reads, and the colours and index lists that Draw reads. The caustic functions share
// no state with the grid; their caller holds the clock, advances it and turns it into a frame
// index.
constexpr float kFrontDistance = 10.0f; // the grid starts this far in front of the viewer
constexpr float kMaxAlpha = 165.0f;
// With the default waveNumber, 20 x 0.314 = 6.28, about one full sine period, so the repeated
// phases join smoothly. Another waveNumber can leave a step at every 20th row and column.
constexpr int kWavePeriodCells = 20;

} // namespace

void WaterSurface::Create(int columnCount, float width, float depth, float heightNear, float heightFar,
                          float fadeDistance, float uvScale)
{
    columns = columnCount;
    rows = 0;
    time = 0.0f;
    baseHeight = heightNear;
    rowSlope = 0.0f;
    vertices.clear();
    indices.clear();
    shownIndices.clear();
    if (columns <= 0) {
        return;
    }
    const float cell = width / static_cast<float>(columns);
    // Counted in double: 10 / 0.2f lies just below 50 and must give 50 rows, not 51.
    const double rowsExact = static_cast<double>(depth) / static_cast<double>(cell) + 1.0;
    // Negated so that NaN, which fails every comparison, is turned away too.
    if (!(rowsExact >= 1.0)) {
        return;
    }
    const double fullRows = std::min(std::trunc(rowsExact), 1.0e9);
    // Taken over the uncapped row count, so a grid cut to fit the vertex limit keeps its gradient
    // instead of reaching heightFar early.
    rowSlope = (heightFar - heightNear) / static_cast<float>(fullRows);
    rows = static_cast<int>(std::min(fullRows, static_cast<double>(kMaxVertices / columns)));

    vertices.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            WaterVertex& v = vertices[static_cast<std::size_t>(i * columns + j)];
            v.x = static_cast<float>(j) * cell;
            v.y = heightNear + static_cast<float>(i) * rowSlope;
            v.z = static_cast<float>(i) * cell + kFrontDistance;
            // The texture pair is taken before x is centred, so u starts at 0 on the left edge;
            // the fade below needs the centred x.
            v.u = uvScale * v.x;
            v.v = uvScale * v.z;
            v.x = v.x - width * 0.5f;
            const float fade = 1.0f - std::sqrt(v.x * v.x + v.z * v.z) / fadeDistance;
            const float alpha = fade > 0.0f ? std::min(fade, 1.0f) * kMaxAlpha : 0.0f;
            // The cast truncates: a fade of 0.9 gives 148.5, stored as 148, and anything below 1
            // becomes 0 and counts as clear below.
            v.colour = (static_cast<DWORD>(alpha) << 24) | 0x00FF00FFu;
        }
    }
    if (rows < 2 || columns < 2) {
        return;
    }
    indices.reserve(static_cast<std::size_t>(rows - 1) * static_cast<std::size_t>(columns - 1) * 6);
    for (int i = 0; i < rows - 1; ++i) {
        for (int j = 0; j < columns - 1; ++j) {
            const auto a = static_cast<std::uint16_t>(i * columns + j);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const auto c = static_cast<std::uint16_t>((i + 1) * columns + j + 1);
            const auto d = static_cast<std::uint16_t>((i + 1) * columns + j);
            // With 100 columns the first cell gives 0, 1, 101 and 101, 100, 0.
            indices.insert(indices.end(), {a, b, c, c, d, a});
        }
    }
    // Update changes only y, so this selection by alpha stays valid until the next Create.
    const auto clear = [this](std::uint16_t i) { return (vertices[i].colour >> 24) == 0; };
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (!(clear(indices[t]) && clear(indices[t + 1]) && clear(indices[t + 2]))) {
            shownIndices.insert(shownIndices.end(), {indices[t], indices[t + 1], indices[t + 2]});
        }
    }
}

void WaterSurface::Update(float dt)
{
    // sin(5 t) repeats every 2 pi / 5 s: the clock stays within that period, so that it still grows by a
    // frame time after days of running, as a running total in a float would not.
    constexpr float kRipplePeriod = 2.0f * std::numbers::pi_v<float> / 5.0f;
    time = std::fmod(time + dt, kRipplePeriod);
    // Both ripples take one of the same 20 phases: ((index mod 20) - 10) x waveNumber.
    std::array<float, kWavePeriodCells> wave;
    for (int m = 0; m < kWavePeriodCells; ++m) {
        wave[static_cast<std::size_t>(m)] = std::sin(5.0f * time + static_cast<float>(m - 10) * waveNumber);
    }
    for (int i = 0; i < rows; ++i) {
        const float rowWave = wave[static_cast<std::size_t>(i % kWavePeriodCells)];
        const float rowHeight = baseHeight + static_cast<float>(i) * rowSlope;
        WaterVertex* row = vertices.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(columns);
        for (int j = 0; j < columns; ++j) {
            const float columnWave = wave[static_cast<std::size_t>(j % kWavePeriodCells)];
            // Computed afresh from the resting height, so nothing accumulates. Amplitude counts
            // squared: at 0.4 the ripple reaches at most 0.4 x (0.4 + 0.4) x 0.5 = 0.16 either
            // way.
            row[j].y = rowHeight + amplitude * (amplitude * columnWave + amplitude * rowWave) * 0.5f;
        }
    }
}

void WaterSurface::Draw(IDirect3DDevice9* device)
{
    // Precedes the null check, so a call without a device is traced too.
    g_screenSaverLog.Printf("%s %s %d", "cos ", "src/scene/Water.cpp", 94);
    if (!device) {
        return;
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    const std::vector<std::uint16_t>& drawn = dropClear ? shownIndices : indices;
    if (drawn.size() >= 3) {
        // The vertex count covers the whole grid even for the shorter list, whose indices still
        // refer to the full array.
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(VertexCount()),
                                       static_cast<UINT>(drawn.size() / 3), drawn.data(), D3DFMT_INDEX16,
                                       vertices.data(), sizeof(WaterVertex));
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Fog and blending are left off, not restored to their earlier values.
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

float AdvanceCausticClock(float causticClock, float dt)
{
    constexpr float kCausticCycle = 32.0f / 20.0f;
    return std::fmod(causticClock + dt, kCausticCycle);
}

int CausticFrameIndex(float causticClock)
{
    const double frames = std::floor(static_cast<double>(causticClock) * 20.0);
    // Catches NaN as well as a negative clock.
    if (!(frames >= 0.0)) {
        return 0;
    }
    // Wrapped before the cast, so a large finite clock still fits an int; 1.7 s gives frame 34,
    // then 2.
    return static_cast<int>(std::fmod(frames, 32.0));
}

std::string CausticFramePath(int index)
{
    char path[32];
    std::snprintf(path, sizeof path, index < 10 ? "data/ss/caust0%d.tga" : "data/ss/caust%d.tga", index);
    return path;
}
