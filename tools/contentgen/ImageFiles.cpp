/*
 * Builds a whole file in a byte vector, header first and then the pixels, and hands it to
 * WriteFileBytes in one go, so a failed compression touches no file. TGA and BMP store their
 * numbers low byte first and their pixels as blue, green, red; PNG stores numbers high byte first
 * and keeps the red, green, blue order. The writers do not check sizes: the pixel vector must hold
 * width * height * channels bytes, three per pixel for BMP.
 */
#include "ImageFiles.h"

#include <cstdio>
#include <cstdlib>

#include <zlib.h>

namespace {

// Bits above the lower 16 are dropped, which caps TGA sizes at 65535.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low half first: 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void Put32Big(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>((v >> 16) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// type must have four characters. The length counts the data alone, while the checksum covers type
// and data, hence start is taken after the length is written. Empty data is valid and gives length
// 0, as in IEND.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data)
{
    Put32Big(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32Big(out, static_cast<std::uint32_t>(crc));
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. With a =
// 100, b = 110, c = 100 the target is 110, so b wins. Ties must go to a, then b, because PNG
// readers repeat the same choice to undo the filter.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

} // namespace

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may fail to be written until then.
    return std::fclose(f) == 0 && ok;
}

bool WriteTga(const std::string& path, int width, int height, int channels,
              const std::vector<std::uint8_t>& pixels)
{
    std::vector<std::uint8_t> out;
    out.reserve(18 + pixels.size());
    out.push_back(0); // no image id
    out.push_back(0); // no colour map
    out.push_back(2); // uncompressed true colour
    // The colour map's description, empty here; with the fields after it the header comes to 18
    // bytes.
    for (int i = 0; i < 5; ++i) {
        out.push_back(0);
    }
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<std::uint32_t>(width));
    Put16(out, static_cast<std::uint32_t>(height));
    out.push_back(static_cast<std::uint8_t>(8 * channels));
    // Top-left origin (bit 5), and the count of alpha bits.
    out.push_back(static_cast<std::uint8_t>(0x20 | (channels == 4 ? 8 : 0)));
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &pixels[i * static_cast<std::size_t>(channels)];
        out.push_back(p[2]);
        out.push_back(p[1]);
        out.push_back(p[0]);
        if (channels == 4) {
            out.push_back(p[3]);
        }
    }
    return WriteFileBytes(path, out);
}

bool WriteBmp(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb)
{
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15, and (15 + 3) & ~3 gives 16, so
    // one zero byte follows the pixels.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3u + 3u) & ~3u;
    const std::uint32_t dataSize = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> out;
    out.reserve(54 + dataSize);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + dataSize);
    Put32(out, 0);
    // Offset of the pixels: 14 bytes of file header plus the 40-byte info header that starts next.
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height)); // positive: rows stored bottom-up
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, dataSize);
    Put32(out, 2835); // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // The input is top row first, so the rows are walked backwards to match the positive height.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = &rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3u];
        for (int x = 0; x < width; ++x) {
            out.push_back(row[3 * x + 2]);
            out.push_back(row[3 * x + 1]);
            out.push_back(row[3 * x]);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3u; pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    return WriteFileBytes(path, out);
}

bool WritePng(const std::string& path, int width, int height, int channels,
              const std::vector<std::uint8_t>& pixels)
{
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // Every row is stored with the Paeth predictor, which suits painted, noisy pictures well and costs one
    // pass; trying all five filters per row would double the generator's image time for a few per cent.
    std::vector<std::uint8_t> filtered;
    filtered.reserve((stride + 1) * static_cast<std::size_t>(height));
    // Serves as the row above the first one, which PNG counts as zeros.
    const std::vector<std::uint8_t> zeroRow(stride, 0);
    const auto ch = static_cast<std::size_t>(channels);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = &pixels[static_cast<std::size_t>(y) * stride];
        const std::uint8_t* up = y > 0 ? &pixels[static_cast<std::size_t>(y - 1) * stride] : zeroRow.data();
        // The filter type stored ahead of the row; 4 is Paeth.
        filtered.push_back(4);
        for (std::size_t i = 0; i < stride; ++i) {
            // Neighbours are a whole pixel away, hence ch rather than 1: red is predicted from
            // red.
            const int a = i >= ch ? row[i - ch] : 0;
            const int c = i >= ch ? up[i - ch] : 0;
            // The difference is kept modulo 256: 3 predicted as 10 gives -7, stored as 249, and
            // the reader's addition wraps back to 3.
            filtered.push_back(static_cast<std::uint8_t>(row[i] - Paeth(a, up[i], c)));
        }
    }
    // The worst-case size, so the buffer is large enough; compress2 then replaces it with the
    // actual size, to which the vector is cut below.
    uLongf compressedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<std::uint8_t> compressed(compressedSize);
    // A fast level: painted pictures gain little from harder searching, and the build waits for them.
    constexpr int kLevel = 2;
    if (compress2(compressed.data(), &compressedSize, filtered.data(), static_cast<uLong>(filtered.size()),
                  kLevel) != Z_OK) {
        return false;
    }
    compressed.resize(compressedSize);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    Put32Big(header, static_cast<std::uint32_t>(width));
    Put32Big(header, static_cast<std::uint32_t>(height));
    header.push_back(8);                                                // bits per channel
    header.push_back(static_cast<std::uint8_t>(channels == 4 ? 6 : 2)); // RGBA or RGB
    // Compression, filter and interlace methods: deflate, the standard filter set and no
    // interlacing.
    header.push_back(0);
    header.push_back(0);
    header.push_back(0);
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", compressed);
    PutChunk(out, "IEND", {});
    return WriteFileBytes(path, out);
}
