// PNG files of pixels and back buffers, through stb_image_write.
#include "platform/HeadlessDevice.h"

#include <cstdint>

#include "platform/FileReplace.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

// Each pixel is 0xAARRGGBB, rows follow each other without padding, and the alpha is written as it
// stands. The error text is set, when error is not null, only for encoding and file failures;
// E_INVALIDARG comes back without one.
HRESULT WritePng(const std::string& path, const std::vector<DWORD>& pixels, UINT width, UINT height,
                 std::string* error)
{
    // The width is widened before the multiplication, so with a 64-bit size_t the product cannot
    // wrap and match a small vector by accident.
    if (width == 0 || height == 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
        return E_INVALIDARG;
    }
    std::vector<std::uint8_t> rgba(pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // PNG wants the bytes in the order R, G, B, A: 0x80FF4020 becomes FF 40 20 80.
        rgba[4 * i + 0] = static_cast<std::uint8_t>(pixels[i] >> 16);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
        rgba[4 * i + 3] = static_cast<std::uint8_t>(pixels[i] >> 24);
    }
    // Encoded in memory first: stb's own file writer does not check its writes.
    std::string png;
    // It captures nothing, so it converts to the plain function pointer stb takes; the string
    // travels through the context argument.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, static_cast<int>(width), static_cast<int>(height), 4,
                               rgba.data(), static_cast<int>(width * 4)) == 0) {
        if (error != nullptr) {
            *error = "the picture could not be encoded";
        }
        return E_FAIL;
    }
    std::string reason;
    if (!WriteFileReplacing(path, png, reason)) {
        if (error != nullptr) {
            *error = reason;
        }
        return E_FAIL;
    }
    return S_OK;
}

// When reading the back buffer fails, its HRESULT is returned and error stays as it was.
HRESULT SaveBackBufferPng(IDirect3DDevice9* device, const std::string& path, std::string* error)
{
    std::vector<DWORD> pixels;
    UINT width = 0;
    UINT height = 0;
    const HRESULT hr = ReadBackBuffer(device, pixels, &width, &height);
    if (FAILED(hr)) {
        return hr;
    }
    return WritePng(path, pixels, width, height, error);
}
