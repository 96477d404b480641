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
// No format describes more pixels per byte of file than this (deflate at its best ratio with one-bit PNG
// pixels comes to about 8,300); a header that claims more is a truncated or hostile file, whose decoding
// would read zeros past its end for a long time into a huge allocation.
inline constexpr std::size_t kMaxPixelsPerFileByte = 16384;

// Decodes an image file held in memory. False for data that is not a whole image of a known format.
bool DecodeImage(const void* data, std::size_t size, DecodedImage& image);

// The image resampled to width x height (box filter when shrinking, bilinear when growing).
DecodedImage ResizeImage(const DecodedImage& image, UINT width, UINT height);
