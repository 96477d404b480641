// stb_image decoding and resampling.
#include "platform/gl/ImageDecoder.h"

#include <climits>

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
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

bool DecodeImage(const void* data, std::size_t size, DecodedImage& image)
{
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const auto* bytes = static_cast<const stbi_uc*>(data);
    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    if (!stbi_info_from_memory(bytes, length, &width, &height, &channels) || width <= 0 || height <= 0 ||
        static_cast<UINT>(width) > kMaxImageSide || static_cast<UINT>(height) > kMaxImageSide) {
        return false;
    }
    stbi_uc* rgba = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (rgba == nullptr) {
        return false;
    }
    image.width = static_cast<UINT>(width);
    image.height = static_cast<UINT>(height);
    image.hasAlpha = channels == 2 || channels == 4;
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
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
