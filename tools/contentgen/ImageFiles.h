// ImageFiles: writers of the picture formats the content uses: TGA (32-bit with alpha, or 24-bit),
// BMP (24-bit) and PNG (RGB or RGBA, compressed with zlib). Each returns false when the file cannot be
// written. Pixels come top row first, as Image::ToBytes gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool WriteTga(const std::string& path, int width, int height, int channels,
              const std::vector<std::uint8_t>& pixels);
bool WriteBmp(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);
bool WritePng(const std::string& path, int width, int height, int channels,
              const std::vector<std::uint8_t>& pixels);

// Writes bytes to a file whole; false on failure.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
