// Peak memory of decoding the worst images a small file can describe: each image is decoded in a child
// process of its own, and the child's peak resident memory above that of a child that decodes nothing is
// reported (counter peak_MB). The files are made here: PNGs of zeros (deflate packs them a thousandfold),
// the largest that the decoding budget still accepts and one far beyond it, and a run-length TGA of
// 16384 x 16384 pixels in 19 bytes.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <string>

#include "platform/gl/ImageDecoder.h"

namespace {

void PutBigEndian(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

void PutChunk(std::string& out, const char* type, const std::string& body)
{
    PutBigEndian(out, static_cast<std::uint32_t>(body.size()));
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                       static_cast<uInt>(typed.size()))));
}

std::string BlackPng(std::uint32_t width, std::uint32_t height, int colourType, int channels, int bitDepth)
{
    const std::size_t row = 1 + (static_cast<std::size_t>(width) * channels * bitDepth + 7) / 8;
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const std::string zeros(row, '\0');
    std::string compressed;
    char out[65536];
    for (std::uint32_t y = 0; y <= height; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        z.avail_in = y < height ? static_cast<uInt>(row) : 0;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            compressed.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header += static_cast<char>(bitDepth);
    header += static_cast<char>(colourType);
    header += std::string(3, '\0');
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", compressed);
    PutChunk(png, "IEND", "");
    return png;
}

std::string ImageOf(int kind)
{
    switch (kind) {
    case 0:
        return BlackPng(4096, 2048, 6, 4, 8); // the largest 8-bit RGBA image the budget accepts
    case 1:
        return BlackPng(2896, 1448, 6, 4, 16); // the largest 16-bit one
    case 2:
        return BlackPng(16384, 16384, 0, 1, 1); // a gigapixel in about 32 KB: refused
    default:
        return std::string("\0\0\x0a\0\0\0\0\0\0\0\0\0\0\x40\0\x40\x18\0\xff", 19); // RLE TGA: refused
    }
}

// The peak resident memory of a child that decodes `bytes` (nothing when empty), in kilobytes.
long ChildPeakKilobytes(const std::string& bytes, bool* decoded)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        char result = 0;
        if (!bytes.empty()) {
            DecodedImage image;
            result = DecodeImage(bytes.data(), bytes.size(), image) ? 1 : 0;
        }
        (void)!::write(pipeFds[1], &result, 1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char result = 0;
    (void)!::read(pipeFds[0], &result, 1);
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    *decoded = result == 1;
    return usage.ru_maxrss;
}

void ImageDecodePeakMemory(benchmark::State& state)
{
    const std::string bytes = ImageOf(static_cast<int>(state.range(0)));
    long peak = 0;
    long baseline = 0;
    bool decoded = false;
    for (auto _ : state) {
        bool unused = false;
        baseline = ChildPeakKilobytes(std::string(), &unused);
        peak = ChildPeakKilobytes(bytes, &decoded);
    }
    state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["peak_MB"] = static_cast<double>(peak - baseline) / 1024.0;
    state.counters["decoded"] = decoded ? 1.0 : 0.0;
}
BENCHMARK(ImageDecodePeakMemory)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
