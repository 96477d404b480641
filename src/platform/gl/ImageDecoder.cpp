// stb_image decoding and resampling.
#include "platform/gl/ImageDecoder.h"

#include <climits>
#include <cstdlib>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 16384
// The decoder's JPEG state holds Huffman tables that a file may use without defining; zeroed memory makes
// such a table decode every code as symbol 0 instead of indexing with leftover heap contents.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(p, size) std::realloc(p, size)
#define STBI_FREE(p) std::free(p)
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace {

// The system's stb_image builds a JPEG Huffman table without checking that the table's code counts fit its
// 256 symbols, and a crafted file then writes past them. Image files arrive in installed archives, so every
// table of a JPEG is checked here first, read the way the decoder reads it: a DHT segment's length counts
// down over tables of one class byte, 16 counts and that many symbols; bytes past the end of the data read
// as 0, as they do in the decoder.
bool JpegHuffmanTablesFit(const stbi_uc* p, std::size_t n)
{
    if (n < 2 || p[0] != 0xFF) {
        return true; // not a JPEG: the decoder takes one only when it starts with a marker
    }
    const auto at = [p, n](std::size_t i) -> unsigned { return i < n ? p[i] : 0u; };
    std::size_t i = 0;
    while (i + 1 < n) {
        const unsigned marker = p[i + 1];
        if (p[i] != 0xFF || marker == 0xFF || marker == 0x00 || marker == 0x01 ||
            (marker >= 0xD0 && marker <= 0xD8)) {
            ++i; // entropy-coded data, fill bytes and markers without a length
            continue;
        }
        if (marker == 0xD9) {
            return true;
        }
        const std::size_t length = (at(i + 2) << 8) | at(i + 3);
        if (marker == 0xC4) {
            long left = static_cast<long>(length) - 2;
            std::size_t table = i + 4;
            while (left > 0) {
                unsigned symbols = 0;
                for (std::size_t k = 1; k <= 16; ++k) {
                    symbols += at(table + k);
                }
                if (symbols > 256) {
                    return false;
                }
                left -= 17 + static_cast<long>(symbols);
                table += 17 + symbols;
            }
        }
        i += 2 + length;
    }
    return true;
}

} // namespace

bool ReadImageSize(const void* data, std::size_t size, UINT& width, UINT& height)
{
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    // Reading a JPEG's header builds its Huffman tables already.
    if (!JpegHuffmanTablesFit(static_cast<const stbi_uc*>(data), size)) {
        return false;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size), &w, &h,
                               &channels) ||
        w <= 0 || h <= 0) {
        return false;
    }
    width = static_cast<UINT>(w);
    height = static_cast<UINT>(h);
    return true;
}

bool DecodeImage(const void* data, std::size_t size, DecodedImage& image, const ImageLimits& limits)
{
    UINT width = 0;
    UINT height = 0;
    if (!ReadImageSize(data, size, width, height)) {
        return false;
    }
    const auto* bytes = static_cast<const stbi_uc*>(data);
    const int length = static_cast<int>(size);
    // 16-bit samples take twice the memory while decoding.
    const std::size_t budget =
        stbi_is_16_bit_from_memory(bytes, length) ? limits.maxPixels / 2 : limits.maxPixels;
    if (width > limits.maxWidth || height > limits.maxHeight || width > kMaxImageSide ||
        height > kMaxImageSide || static_cast<std::size_t>(width) * height > budget) {
        return false;
    }
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* rgba = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (rgba == nullptr) {
        return false;
    }
    if (static_cast<UINT>(w) != width || static_cast<UINT>(h) != height) {
        stbi_image_free(rgba); // the header read twice gave two answers: not a file to trust
        return false;
    }
    image.width = width;
    image.height = height;
    image.hasAlpha = channels == 2 || channels == 4;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const stbi_uc* p = rgba + 4 * i;
        image.pixels[i] = (static_cast<DWORD>(p[3]) << 24) | (static_cast<DWORD>(p[0]) << 16) |
                          (static_cast<DWORD>(p[1]) << 8) | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

DecodedImage ResizeImage(const DecodedImage& image, UINT width, UINT height)
{
    DecodedImage result;
    result.width = width;
    result.height = height;
    result.hasAlpha = image.hasAlpha;
    result.pixels.resize(static_cast<std::size_t>(width) * height);
    // The channel order inside the 32-bit pixel does not matter to the filter; alpha is channel 3 of the
    // little-endian bytes (B, G, R, A).
    stbir_resize_uint8_generic(reinterpret_cast<const unsigned char*>(image.pixels.data()),
                               static_cast<int>(image.width), static_cast<int>(image.height), 0,
                               reinterpret_cast<unsigned char*>(result.pixels.data()),
                               static_cast<int>(width), static_cast<int>(height), 0, 4, 3, 0,
                               STBIR_EDGE_CLAMP, STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr);
    return result;
}
