/*
 * Keeps a picture as one row-major array of float colours and offers the steps a painter runs on
 * it: blend or add light per pixel, sample between pixels, spread colour under clear parts, blur,
 * then convert to bytes. Channels may leave [0, 1] in between, since AddLight does not clamp;
 * ToBytes does so at the end. Pixel access has no bounds check, so callers stay inside Width and
 * Height. BleedColours belongs after the shapes are painted, as it reads their alpha to tell
 * visible pixels from empty ones.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"

// t is not clamped: values outside [0, 1] extrapolate. Alpha is mixed like the colour and does not
// weight it, so a clear black neighbour darkens the result.
Color Mix(const Color& x, const Color& y, float t)
{
    return Color{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color Scale(const Color& c, float factor)
{
    return Color{c.r * factor, c.g * factor, c.b * factor, c.a};
}

Color Rgb(float r, float g, float b, float a)
{
    return Color{r, g, b, a};
}

Color Hex(std::uint32_t rgb, float a)
{
    return Color{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f, a};
}

Image::Image(int width, int height, Color fill)
    : width_(width), height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill)
{
}

// The index is y * width + x, so an x past the row's end lands in the next row instead of failing.
Color Image::At(int x, int y) const
{
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

void Image::Set(int x, int y, const Color& c)
{
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = c;
}

void Image::BlendOver(int x, int y, const Color& c, float coverage)
{
    Color& d =
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    // The exit on zero also guards the divisions below: past it, a is at least as large as as, so
    // above zero.
    const float as = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (as <= 0.0f) {
        return;
    }
    // What stays visible of the old pixel. Half-covered opaque white on opaque black: as = 0.5, ad
    // = 0.5, a = 1, so the channels become 0.5.
    const float ad = d.a * (1.0f - as);
    const float a = as + ad;
    d.r = (c.r * as + d.r * ad) / a;
    d.g = (c.g * as + d.g * ad) / a;
    d.b = (c.b * as + d.b * ad) / a;
    d.a = a;
}

void Image::AddLight(int x, int y, const Color& c, float weight)
{
    Color& d =
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    d.r += c.r * weight;
    d.g += c.g * weight;
    d.b += c.b * weight;
}

Color Image::Sample(float x, float y, bool wrap) const
{
    // Shifts pixel centres onto whole numbers: x = 0.5 gives fx = 0 and takes column 0 unmixed,
    // while x = 0.25 gives x0 = -1 and tx = 0.75.
    const float fx = x - 0.5f;
    const float fy = y - 0.5f;
    // Needs floor, not a plain cast, which would turn -0.25 into 0 and make tx negative.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0);
    const float ty = fy - static_cast<float>(y0);
    auto fetch = [&](int px, int py) {
        if (wrap) {
            // The remainder of a negative number is negative in C++: with width 8, -1 % 8 is -1,
            // and adding 8 before the second remainder gives 7.
            px = ((px % width_) + width_) % width_;
            py = ((py % height_) + height_) % height_;
        } else {
            px = std::clamp(px, 0, width_ - 1);
            py = std::clamp(py, 0, height_ - 1);
        }
        return At(px, py);
    };
    return Mix(Mix(fetch(x0, y0), fetch(x0 + 1, y0), tx), Mix(fetch(x0, y0 + 1), fetch(x0 + 1, y0 + 1), tx),
               ty);
}

void Image::BleedColours(int passes)
{
    // A pixel counts as visible above one 8-bit step of alpha.
    constexpr float kEmpty = 1.0f / 255.0f;
    std::vector<char> known(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        known[i] = pixels_[i].a > kEmpty ? 1 : 0;
    }
    // A pass reads the current buffers and writes the next ones, so colour spreads outwards by one
    // pixel per pass; writing in place would smear it along the scan order.
    std::vector<Color> next = pixels_;
    std::vector<char> nextKnown = known;
    for (int pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(x);
                if (known[i]) {
                    continue;
                }
                float r = 0.0f, g = 0.0f, b = 0.0f;
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) {
                            continue;
                        }
                        const std::size_t j =
                            static_cast<std::size_t>(ny) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(nx);
                        if (known[j]) {
                            r += pixels_[j].r;
                            g += pixels_[j].g;
                            b += pixels_[j].b;
                            ++n;
                        }
                    }
                }
                if (n > 0) {
                    // The pixel keeps its own alpha; just the hidden colour changes.
                    next[i] = Color{r / static_cast<float>(n), g / static_cast<float>(n),
                                    b / static_cast<float>(n), pixels_[i].a};
                    nextKnown[i] = 1;
                    changed = true;
                }
            }
        }
        pixels_ = next;
        known = nextKnown;
        // No unknown pixel touches a known one any more, so further passes would do nothing.
        if (!changed) {
            break;
        }
    }
    // Whatever the passes did not reach takes the mean colour of the visible pixels.
    double r = 0.0, g = 0.0, b = 0.0, w = 0.0;
    for (const Color& c : pixels_) {
        // Bled pixels kept their low alpha, so this test leaves them out of the mean although they
        // are now known.
        if (c.a > kEmpty) {
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            w += c.a;
        }
    }
    // A picture with no visible pixel has no mean colour and stays as it was.
    if (w > 0.0) {
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            if (!known[i]) {
                pixels_[i] = Color{static_cast<float>(r / w), static_cast<float>(g / w),
                                   static_cast<float>(b / w), pixels_[i].a};
            }
        }
    }
}

void Image::Blur(int radius, bool wrap)
{
    if (radius <= 0) {
        return;
    }
    std::vector<Color> line;
    // Copies the line first because set overwrites pixels that later windows still read. Clamping
    // repeats the border pixel, so the divisor stays 2 * radius + 1 there too.
    auto blurLine = [&](int count, auto get, auto set) {
        line.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            line[static_cast<std::size_t>(i)] = get(i);
        }
        const float inv = 1.0f / static_cast<float>(2 * radius + 1);
        for (int i = 0; i < count; ++i) {
            Color sum{0.0f, 0.0f, 0.0f, 0.0f};
            for (int k = -radius; k <= radius; ++k) {
                int j = i + k;
                j = wrap ? ((j % count) + count) % count : std::clamp(j, 0, count - 1);
                const Color& c = line[static_cast<std::size_t>(j)];
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
                sum.a += c.a;
            }
            set(i, Color{sum.r * inv, sum.g * inv, sum.b * inv, sum.a * inv});
        }
    };
    // Rows, then columns, three times over: a pixel can draw on others up to 3 * radius away along
    // either axis.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height_; ++y) {
            blurLine(
                width_, [&](int i) { return At(i, y); }, [&](int i, const Color& c) { Set(i, y, c); });
        }
        for (int x = 0; x < width_; ++x) {
            blurLine(
                height_, [&](int i) { return At(x, i); }, [&](int i, const Color& c) { Set(x, i, c); });
        }
    }
}

std::vector<std::uint8_t> Image::ToBytes(int channels, std::uint32_t seed) const
{
    // Three bytes are written per pixel, and a fourth for 4 channels, so channels must be 3 or 4
    // for the size to match.
    std::vector<std::uint8_t> out(pixels_.size() * static_cast<std::size_t>(channels));
    std::size_t o = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Color& c = At(x, y);
            // A triangular dither of one level spreads the rounding error so that slow gradients do not band.
            const float d = noise::HashUnit(x, y, seed) + noise::HashUnit(x, y, seed + 1u) - 1.0f;
            // The three colour channels share d, so the noise shifts brightness more than hue. The
            // second clamp is needed because d can push past the ends: v = 1 with d = 0.7 gives
            // 256, which no byte holds.
            auto quantise = [d](float v) {
                const float q = std::floor(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f + d);
                return static_cast<std::uint8_t>(std::clamp(q, 0.0f, 255.0f));
            };
            out[o++] = quantise(c.r);
            out[o++] = quantise(c.g);
            out[o++] = quantise(c.b);
            if (channels == 4) {
                // Alpha is not dithered where it is fully on or off, so shapes keep clean, exact outsides.
                const float a = std::clamp(c.a, 0.0f, 1.0f);
                out[o++] = (a <= 0.0f || a >= 1.0f) ? static_cast<std::uint8_t>(a * 255.0f) : quantise(a);
            }
        }
    }
    return out;
}
