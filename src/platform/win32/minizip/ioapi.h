// A stand-in for minizip's ioapi.h on Windows (see unzip.h beside it): the file-function table that the
// content installer fills in.
#pragma once

#include <cstdint>

using voidp = void*;
using voidpf = void*;
using uLong = unsigned long;
using ZPOS64_T = std::uint64_t;

inline constexpr int ZLIB_FILEFUNC_MODE_READ = 1;
inline constexpr int ZLIB_FILEFUNC_MODE_READWRITEFILTER = 3;

struct zlib_filefunc64_def {
    voidpf (*zopen64_file)(voidpf opaque, const void* filename, int mode) = nullptr;
    voidpf opaque = nullptr;
};

inline void fill_fopen64_filefunc(zlib_filefunc64_def* functions)
{
    *functions = zlib_filefunc64_def{};
}
