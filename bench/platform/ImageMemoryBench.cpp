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

#include "../../tests/support/BlackPng.h"
#include "platform/gl/ImageDecoder.h"

namespace {

using png_bomb::BlackPng;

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
