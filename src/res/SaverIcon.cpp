// Icon 101, drawn once from shapes: a rounded square of deep water with an orange fish swimming left.
#include "res/SaverIcon.h"

#include <array>
#include <cmath>

namespace {

// Computes a 32 x 32 ARGB icon from geometry instead of loading a bitmap. FindResourceIcon hands
// out a static IconImage whose pixels point into the static array of SaverIconPixels, which is
// filled on first use by calling PixelAt for each position; PixelAt tests the shapes and blends
// their colours with Mix. Both statics live until the program ends, so callers keep the pointers
// and free nothing. The shape coordinates in PixelAt are written for this size and do not scale
// with it.
constexpr int kSize = 32;

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t out = 0;
    // Blends alpha like the colour channels. `t` must lie in 0 to 1, or a channel could leave 0 to
    // 255 and spill into its neighbours. Halfway between 0x2A and 0x0B is 26.5, which rounds to
    // 0x1B.
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

std::uint32_t PixelAt(int x, int y)
{
    const float px = static_cast<float>(x) + 0.5f;
    const float py = static_cast<float>(y) + 0.5f;
    // Rounded square, radius 6.
    const float cx = std::fmax(std::fabs(px - 16.0f) - 10.0f, 0.0f);
    // cx and cy measure how far the pixel centre lies outside an inner square of 20 x 20. Pixel
    // (0, 0) gives 5.5 and 5.5, a distance of 7.8, so the corner stays transparent.
    const float cy = std::fmax(std::fabs(py - 16.0f) - 10.0f, 0.0f);
    if (std::sqrt(cx * cx + cy * cy) > 6.0f) {
        return 0;
    }
    std::uint32_t colour = Mix(0xFF2A8FD0u, 0xFF0B3A66u, py / kSize);
    // Body: an ellipse; tail: a triangle behind it on the right.
    const float bx = (px - 14.0f) / 9.0f;
    const float by = (py - 16.0f) / 5.5f;
    const bool body = bx * bx + by * by <= 1.0f;
    const bool tail = px >= 21.0f && px <= 28.0f && std::fabs(py - 16.0f) <= (px - 21.0f) * 0.9f;
    if (body || tail) {
        // The fish covers pixel centres from 10.5 to 21.5 in height, which keeps the blend factor
        // between 0.04 and 0.96.
        colour = Mix(0xFFFF9A1Fu, 0xFFE0570Cu, (py - 10.0f) / 12.0f);
    }
    const float ex = px - 9.5f;
    const float ey = py - 14.5f;
    if (ex * ex + ey * ey <= 2.0f) {
        colour = 0xFF10141Au;
    }
    return colour;
}

const std::array<std::uint32_t, kSize * kSize>& SaverIconPixels()
{
    static const auto pixels = [] {
        std::array<std::uint32_t, kSize * kSize> p{};
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                p[static_cast<std::size_t>(y * kSize + x)] = PixelAt(x, y);
            }
        }
        return p;
    }();
    return pixels;
}

} // namespace

const IconImage* FindResourceIcon(UINT id)
{
    if (id != 101) {
        return nullptr;
    }
    static const IconImage icon{kSize, kSize, SaverIconPixels().data()};
    return &icon;
}
