// PNG files of pixels and back buffers, through stb_image_write.
#include "platform/HeadlessDevice.h"

#include <cstdint>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

// Turns 32-bit ARGB pixels into a PNG file, either from a caller's array or from a device's back
// buffer. The back buffer is first read into the same kind of array, so both ways share the size
// check and the conversion here. The pixel count must equal width times height exactly, and empty
// images are refused.
HRESULT WritePng(const std::string& path, const std::vector<DWORD>& pixels, UINT width, UINT height)
{
    if (width == 0 || height == 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
        return E_INVALIDARG;
    }
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // PNG wants the bytes as R, G, B, A: 0xFF102030 becomes 10 20 30 FF.
        rgba[4 * i + 0] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(pixels[i] >> 24);
    }
    // The last argument is the row length in bytes, with no padding. The writer returns 0 on
    // failure.
    const int ok = stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4,
                                  rgba.data(), static_cast<int>(width * 4));
    return ok ? S_OK : E_FAIL;
}

// A failed read is returned as it is, and no file is written.
HRESULT SaveBackBufferPng(IDirect3DDevice9* device, const std::string& path)
{
    std::vector<DWORD> pixels;
    UINT width = 0;
    UINT height = 0;
    const HRESULT hr = ReadBackBuffer(device, pixels, &width, &height);
    if (FAILED(hr)) {
        return hr;
    }
    return WritePng(path, pixels, width, height);
}
