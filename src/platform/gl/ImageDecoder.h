// Decoding of the image files textures are made from (BMP including 8-bit paletted, TGA including
// run-length coded and with alpha, JPEG, PNG), through stb_image.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <vector>

struct DecodedImage {
    UINT width = 0;
    UINT height = 0;
    std::vector<DWORD> pixels; // 0xAARRGGBB, top row first
    bool hasAlpha = false;     // the file carries an alpha channel
};

// Images larger than this on either side are refused rather than decoded.
inline constexpr UINT kMaxImageSide = 16384;

// What an image may decode to. Image files are outside input, and a small file can describe a huge image
// (deflate packs a 16384 x 16384 PNG into a few tens of kilobytes; run-length TGA likewise), so the bound is
// on what the image becomes, never a ratio to its file's size.
struct ImageLimits {
    // Neither side may exceed these: the sides of the device's largest texture.
    UINT maxWidth = kMaxImageSide;
    UINT maxHeight = kMaxImageSide;
    // The most pixels one image may decode to. The decoder's working memory is a small multiple of the
    // decoded size (a PNG's inflated rows and its pixels, 16-bit samples at twice the size), so this keeps
    // the worst image a file can describe near 100 MB of memory: 4096 x 2048 pixels at 8 bits a sample, half
    // that at 16. The content's largest painted layers are 2048 x 1024.
    std::size_t maxPixels = std::size_t{4096} * 2048;
};

// The largest image file read: an uncompressed 4096 x 2048 BMP or TGA of 32-bit pixels and its headers, the
// largest image the decoding budget lets through.
inline constexpr std::size_t kMaxImageFileBytes = (std::size_t{4096} * 2048 * 4) + (1u << 20);

// Decodes an image file held in memory. False for data that is not a whole image of a known format, and for
// an image beyond `limits` (refused from its header, before anything is decoded).
bool DecodeImage(const void* data, std::size_t size, DecodedImage& image, const ImageLimits& limits = {});

// The sides an image file's header declares, without decoding it; false when it is not an image of a known
// format.
bool ReadImageSize(const void* data, std::size_t size, UINT& width, UINT& height);

// The image resampled to width x height (box filter when shrinking, bilinear when growing).
DecodedImage ResizeImage(const DecodedImage& image, UINT width, UINT height);
