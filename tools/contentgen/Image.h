// Image: a floating-point RGBA picture that the painters draw into (straight, not premultiplied alpha,
// channels in [0, 1], row 0 at the top), and its conversion to 8-bit pixels with a fine dither so that
// smooth gradients show no bands.
#pragma once

#include <cstdint>
#include <vector>

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

Color Mix(const Color& x, const Color& y, float t);
Color Scale(const Color& c, float factor); // rgb only
Color Rgb(float r, float g, float b, float a = 1.0f);
// 0xRRGGBB as a colour.
Color Hex(std::uint32_t rgb, float a = 1.0f);

class Image {
public:
    Image() = default;
    Image(int width, int height, Color fill = Color{0.0f, 0.0f, 0.0f, 0.0f});

    int Width() const { return width_; }
    int Height() const { return height_; }
    Color At(int x, int y) const;
    void Set(int x, int y, const Color& c);
    // Straight-alpha "over": paints c with the given coverage on top of what is there.
    void BlendOver(int x, int y, const Color& c, float coverage = 1.0f);
    // Adds c * weight to the colour (light), leaving alpha alone.
    void AddLight(int x, int y, const Color& c, float weight);
    // Bilinear sample at pixel coordinates (pixel centres at +0.5), clamped or wrapped at the edges.
    Color Sample(float x, float y, bool wrap) const;

    // Gives pixels that are (nearly) transparent the colour of their opaque neighbourhood, so that filtering
    // a texture never pulls a dark fringe in from the invisible colour of its empty parts.
    void BleedColours(int passes);
    // Separable box blur of `radius` pixels (three passes approximate a Gaussian), wrapping or clamping.
    void Blur(int radius, bool wrap);

    // 8-bit pixels, top row first, `channels` 3 (RGB) or 4 (RGBA). The dither is a hashed sub-level offset
    // seeded by `seed`, so the same image always gives the same bytes.
    std::vector<std::uint8_t> ToBytes(int channels, std::uint32_t seed) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Color> pixels_;
};
