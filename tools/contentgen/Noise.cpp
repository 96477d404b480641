// Gradient noise with a quintic fade over hashed unit gradients.
#include "Noise.h"

#include <cmath>

namespace noise {
namespace {

// The slope and the curvature are zero at 0 and 1, so neighbouring cells join without a visible
// crease. Fade(0.5) is 0.5.
float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

float CornerDot(std::int32_t ix, std::int32_t iy, float dx, float dy, std::uint32_t seed)
{
    // Sixteen evenly spread unit gradients.
    static constexpr float kDirections[16][2] = {
        {1.0f, 0.0f},  {0.92388f, 0.38268f},   {0.70711f, 0.70711f},   {0.38268f, 0.92388f},
        {0.0f, 1.0f},  {-0.38268f, 0.92388f},  {-0.70711f, 0.70711f},  {-0.92388f, 0.38268f},
        {-1.0f, 0.0f}, {-0.92388f, -0.38268f}, {-0.70711f, -0.70711f}, {-0.38268f, -0.92388f},
        {0.0f, -1.0f}, {0.38268f, -0.92388f},  {0.70711f, -0.70711f},  {0.92388f, -0.38268f}};
    // The lowest four bits of the hash pick the gradient. The dot product with the offset from the
    // corner is zero at the corner itself.
    const float* g = kDirections[Hash(ix, iy, seed) & 15u];
    return g[0] * dx + g[1] * dy;
}

std::int32_t Wrap(std::int32_t v, int period)
{
    // The remainder keeps the sign of v, so -1 with period 4 gives -1 and is lifted to 3. The
    // period must be positive.
    const std::int32_t m = v % period;
    return m < 0 ? m + period : m;
}

} // namespace

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    // Unsigned products wrap, and negative coordinates convert modulo 2^32. The shifts further
    // down fold high bits into the low ones, on which CornerDot depends.
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float HashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed)
{
    // Dropping 8 bits leaves 24, which a float holds exactly. The largest result is
    // 16777215/16777216; with all 32 bits, rounding could reach 1.
    return static_cast<float>(Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float Gradient(float x, float y, std::uint32_t seed)
{
    // Floor rather than a plain cast, which rounds towards zero: -0.25 belongs to cell -1 with
    // offset 0.75.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx);
    const auto iy = static_cast<std::int32_t>(fy);
    const float dx = x - fx;
    const float dy = y - fy;
    const float u = Fade(dx);
    const float v = Fade(dy);
    const float a = CornerDot(ix, iy, dx, dy, seed);
    const float b = CornerDot(ix + 1, iy, dx - 1.0f, dy, seed);
    const float c = CornerDot(ix, iy + 1, dx, dy - 1.0f, seed);
    const float d = CornerDot(ix + 1, iy + 1, dx - 1.0f, dy - 1.0f, seed);
    // With unit gradients the blend peaks near 0.707, at the middle of a cell; the factor
    // stretches that to about 1.
    return 1.41421f * Lerp(Lerp(a, b, u), Lerp(c, d, u), v);
}

float GradientPeriodic(float x, float y, int periodX, int periodY, std::uint32_t seed)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const auto ix = static_cast<std::int32_t>(fx);
    const auto iy = static_cast<std::int32_t>(fy);
    const float dx = x - fx;
    const float dy = y - fy;
    const float u = Fade(dx);
    const float v = Fade(dy);
    const std::int32_t x0 = Wrap(ix, periodX);
    // The right corner is wrapped on its own: with period 4, cell 3 has corners 3 and 0. The
    // offsets stay unwrapped.
    const std::int32_t x1 = Wrap(ix + 1, periodX);
    const std::int32_t y0 = Wrap(iy, periodY);
    const std::int32_t y1 = Wrap(iy + 1, periodY);
    const float a = CornerDot(x0, y0, dx, dy, seed);
    const float b = CornerDot(x1, y0, dx - 1.0f, dy, seed);
    const float c = CornerDot(x0, y1, dx, dy - 1.0f, seed);
    const float d = CornerDot(x1, y1, dx - 1.0f, dy - 1.0f, seed);
    return 1.41421f * Lerp(Lerp(a, b, u), Lerp(c, d, u), v);
}

float Fractal(float x, float y, int octaves, std::uint32_t seed, float gain)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Gradient(x, y, seed + static_cast<std::uint32_t>(i) * 7919u);
        total += amplitude;
        amplitude *= gain;
        // A slight rotation between octaves hides the lattice's axes.
        const float nx = 1.6f * x + 1.2f * y + 17.3f;
        // Both rows have length 2 (1.6² + 1.2² = 4) and are perpendicular, so this turn also
        // doubles the frequency. The added constants move the origin between octaves.
        const float ny = -1.2f * x + 1.6f * y + 5.1f;
        x = nx;
        y = ny;
    }
    return sum / total;
}

float FractalPeriodic(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed, float gain)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    int scale = 1;
    for (int i = 0; i < octaves; ++i) {
        // Coordinates and periods grow together, so each octave still tiles: period 4 becomes 8,
        // then 16 cells. A rotation as in Fractal would break the tiling.
        sum += amplitude * GradientPeriodic(x * static_cast<float>(scale), y * static_cast<float>(scale),
                                            periodX * scale, periodY * scale,
                                            seed + static_cast<std::uint32_t>(i) * 7919u);
        total += amplitude;
        amplitude *= gain;
        scale *= 2;
    }
    return sum / total;
}

float Line(float x, std::uint32_t seed)
{
    // A cut through the plane between two lattice rows. On a row, the result would be zero at each
    // whole x.
    return Gradient(x, 0.37f, seed);
}

float LineFractal(float x, int octaves, std::uint32_t seed)
{
    float sum = 0.0f;
    float amplitude = 1.0f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude *
               Gradient(x, 0.37f + static_cast<float>(i) * 3.1f, seed + static_cast<std::uint32_t>(i));
        total += amplitude;
        amplitude *= 0.5f;
        // Slightly more than doubling keeps the lattice points of the octaves from lining up.
        x *= 2.03f;
    }
    return sum / total;
}

} // namespace noise
