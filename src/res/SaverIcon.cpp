// Icon 101, drawn once from shapes: a rounded square of deep water with an orange fish swimming left. The
// same shapes draw the icon at any size for the desktop's icon theme.
#include "res/SaverIcon.h"

#include <algorithm>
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
    // The tail's tip lies a little outside the gradient's span; a channel must not carry into the next.
    t = std::clamp(t, 0.0f, 1.0f);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// The colour at (px, py) in the 32 x 32 design.
std::uint32_t ColourAt(float px, float py)
{
    // Rounded square, radius 6.
    const float cx = std::fmax(std::fabs(px - 16.0f) - 10.0f, 0.0f);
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
        colour = Mix(0xFFFF9A1Fu, 0xFFE0570Cu, (py - 10.0f) / 12.0f);
    }
    const float ex = px - 9.5f;
    const float ey = py - 14.5f;
    if (ex * ex + ey * ey <= 2.0f) {
        colour = 0xFF10141Au;
    }
    return colour;
}

const std::vector<std::uint32_t>& SaverIconPixels()
{
    static const std::vector<std::uint32_t> pixels = DrawSaverIcon(kSize, 1);
    return pixels;
}

} // namespace

std::vector<std::uint32_t> DrawSaverIcon(int size, int samples)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const float scale = static_cast<float>(kSize) / static_cast<float>(size);
    const float count = static_cast<float>(samples * samples);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Alpha-weighted sums, so the water's colour does not darken towards the transparent corners.
            float sum[4] = {};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const float px =
                        (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / samples) * scale;
                    const float py =
                        (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / samples) * scale;
                    const std::uint32_t c = ColourAt(px, py);
                    const float a = static_cast<float>(c >> 24);
                    sum[0] += a;
                    for (int k = 1; k < 4; ++k) {
                        sum[k] += a * static_cast<float>((c >> (24 - 8 * k)) & 0xFF);
                    }
                }
            }
            std::uint32_t out = 0;
            if (sum[0] > 0.0f) {
                out = static_cast<std::uint32_t>(std::lround(sum[0] / count)) << 24;
                for (int k = 1; k < 4; ++k) {
                    out |= static_cast<std::uint32_t>(std::lround(sum[k] / sum[0])) << (24 - 8 * k);
                }
            }
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(x)] = out;
        }
    }
    return pixels;
}

const IconImage* FindResourceIcon(UINT id)
{
    if (id != 101) {
        return nullptr;
    }
    static const IconImage icon{kSize, kSize, SaverIconPixels().data()};
    return &icon;
}
