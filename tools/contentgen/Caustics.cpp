#include "Caustics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Random.h"

namespace {

constexpr float kTwoPi = 6.28318530718f;

struct Wave {
    float kx, ky;    // cycles across the tile
    float amplitude; // surface height, in tile units
    float phase;
    float turns; // whole phase turns over the loop
};

std::vector<Wave> MakeWaves()
{
    Random random("caustic waves");
    // Many short waves in every direction and no long ones: the light forms an even net of small cells with
    // nothing that stands out, so the tile's repeats across the water surface go unseen. Wave vectors are
    // whole numbers of cycles across the tile, so the frames tile seamlessly.
    std::vector<std::pair<int, int>> candidates;
    for (int kx = -8; kx <= 8; ++kx) {
        for (int ky = 0; ky <= 8; ++ky) {
            const int length2 = kx * kx + ky * ky;
            if ((ky > 0 || kx > 0) && length2 >= 9 && length2 <= 56) {
                candidates.emplace_back(kx, ky);
            }
        }
    }
    constexpr int kWaves = 30;
    std::vector<Wave> waves;
    while (static_cast<int>(waves.size()) < kWaves && !candidates.empty()) {
        const int pick = random.Int(0, static_cast<int>(candidates.size()) - 1);
        const auto [kx, ky] = candidates[static_cast<std::size_t>(pick)];
        candidates.erase(candidates.begin() + pick);
        const float length = std::sqrt(static_cast<float>(kx * kx + ky * ky));
        Wave w{};
        w.kx = static_cast<float>(kx);
        w.ky = static_cast<float>(ky);
        w.amplitude = 0.0062f / std::pow(length, 1.7f) * random.Range(0.8f, 1.2f);
        w.phase = random.Range(0.0f, kTwoPi);
        // Short waves travel more turns per loop than long ones, as on real water.
        w.turns = (length < 5.0f ? 1.0f : 2.0f) * (random.Unit() < 0.5f ? -1.0f : 1.0f);
        waves.push_back(w);
    }
    return waves;
}

} // namespace

Image MakeCausticFrame(int frame, int frameCount, int size)
{
    static const std::vector<Wave> waves = MakeWaves();
    const float t = static_cast<float>(frame) / static_cast<float>(frameCount);
    constexpr int kRaysPerPixel = 2; // per axis
    const int rays = size * kRaysPerPixel;
    std::vector<float> density(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.0f);
    // Distance from the surface to the floor: how far a tilt of the surface moves the light.
    constexpr float kDepth = 1.0f;

    // sin(X + Y + T) = sin X cos(Y + T) + cos X sin(Y + T): tables along u, and per row along v, keep the
    // inner loop free of trigonometry.
    const std::size_t waveCount = waves.size();
    std::vector<float> sinX(waveCount * static_cast<std::size_t>(rays));
    std::vector<float> cosX(waveCount * static_cast<std::size_t>(rays));
    for (std::size_t k = 0; k < waveCount; ++k) {
        for (int rx = 0; rx < rays; ++rx) {
            const float u = (static_cast<float>(rx) + 0.5f) / static_cast<float>(rays);
            const float x = kTwoPi * waves[k].kx * u;
            sinX[k * static_cast<std::size_t>(rays) + static_cast<std::size_t>(rx)] = std::sin(x);
            cosX[k * static_cast<std::size_t>(rays) + static_cast<std::size_t>(rx)] = std::cos(x);
        }
    }
    std::vector<float> sinYT(waveCount);
    std::vector<float> cosYT(waveCount);
    for (int ry = 0; ry < rays; ++ry) {
        const float v = (static_cast<float>(ry) + 0.5f) / static_cast<float>(rays);
        for (std::size_t k = 0; k < waveCount; ++k) {
            const Wave& w = waves[k];
            const float yt = kTwoPi * (w.ky * v + w.turns * t) + w.phase;
            sinYT[k] = std::sin(yt);
            cosYT[k] = std::cos(yt);
        }
        for (int rx = 0; rx < rays; ++rx) {
            const float u = (static_cast<float>(rx) + 0.5f) / static_cast<float>(rays);
            float gx = 0.0f;
            float gy = 0.0f;
            for (std::size_t k = 0; k < waveCount; ++k) {
                const std::size_t i = k * static_cast<std::size_t>(rays) + static_cast<std::size_t>(rx);
                const float sinP = sinX[i] * cosYT[k] + cosX[i] * sinYT[k];
                const float s = -waves[k].amplitude * kTwoPi * sinP;
                gx += s * waves[k].kx;
                gy += s * waves[k].ky;
            }
            // The ray lands displaced along the surface slope; splat it bilinearly on the torus.
            const float px = (u + kDepth * gx) * static_cast<float>(size) - 0.5f;
            const float py = (v + kDepth * gy) * static_cast<float>(size) - 0.5f;
            const float fx = std::floor(px);
            const float fy = std::floor(py);
            const float tx = px - fx;
            const float ty = py - fy;
            const int x0 = ((static_cast<int>(fx) % size) + size) % size;
            const int y0 = ((static_cast<int>(fy) % size) + size) % size;
            const int x1 = (x0 + 1) % size;
            const int y1 = (y0 + 1) % size;
            const auto at = [&](int x, int y) -> float& {
                return density[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                               static_cast<std::size_t>(x)];
            };
            at(x0, y0) += (1.0f - tx) * (1.0f - ty);
            at(x1, y0) += tx * (1.0f - ty);
            at(x0, y1) += (1.0f - tx) * ty;
            at(x1, y1) += tx * ty;
        }
    }

    Image raw(size, size, Color{0.0f, 0.0f, 0.0f, 1.0f});
    const float perPixel = static_cast<float>(kRaysPerPixel * kRaysPerPixel);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = density[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                    static_cast<std::size_t>(x)] /
                            perPixel;
            raw.Set(x, y, Color{d, d, d, 1.0f});
        }
    }
    // A slight blur softens the splatting grain and the infinitely sharp focal lines, as the sun's disc does.
    raw.Blur(1, true);

    Image out(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = raw.At(x, y).r;
            // Dim, even light between the bright, branching lines of focus.
            const float v =
                0.13f + 0.80f * (1.0f - std::exp(-0.45f * std::pow(std::max(d - 0.35f, 0.0f), 1.4f)));
            // The colour is what the painted planes take in (an eighth of it, blended over their paint): a
            // gentle rise from an even middle. The alpha is what the water surface adds: the full contrast.
            const float k = 0.42f + 0.36f * v;
            out.Set(x, y, Color{0.86f * k, 0.95f * k, k, v});
        }
    }
    return out;
}
