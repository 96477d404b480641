// The WAV reader. Sizes in the file are checked against the file before anything is allocated or read by
// them: a "data" chunk that claims more than the file holds yields what is there.
#include "audio/WaveReader.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr FOURCC kWave = mmioFOURCC('W', 'A', 'V', 'E');
constexpr FOURCC kFmt = mmioFOURCC('f', 'm', 't', ' ');
constexpr FOURCC kData = mmioFOURCC('d', 'a', 't', 'a');

// wFormatTag through wBitsPerSample: the part of the format every "fmt " chunk has.
constexpr LONG kBaseFormatBytes = 16;

// The format is read into the structure as it lies in the file: little-endian.
static_assert(std::endian::native == std::endian::little);

} // namespace

void CWaveReader::FormatBlock::operator()(WAVEFORMATEX* format) const
{
    format->~WAVEFORMATEX();
    ::operator delete(static_cast<void*>(format));
}

CWaveReader::~CWaveReader()
{
    Close();
}

void CWaveReader::Close()
{
    if (mmio_ != nullptr) {
        mmioClose(mmio_, 0);
        mmio_ = nullptr;
    }
}

int CWaveReader::Open(const char* path)
{
    Close();
    format_.reset();
    dataSize_ = 0;
    remaining_ = 0;
    mmio_ = mmioOpen(const_cast<LPSTR>(path), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (mmio_ == nullptr) {
        return -1;
    }
    riff_ = MMCKINFO{};
    MMCKINFO fmt{};
    fmt.ckid = kFmt;
    if (mmioDescend(mmio_, &riff_, nullptr, 0) != MMSYSERR_NOERROR || riff_.ckid != FOURCC_RIFF ||
        riff_.fccType != kWave || mmioDescend(mmio_, &fmt, &riff_, MMIO_FINDCHUNK) != MMSYSERR_NOERROR ||
        fmt.cksize < kBaseFormatBytes || ReadFormat() != 0 ||
        mmioAscend(mmio_, &fmt, 0) != MMSYSERR_NOERROR || FindData() != 0) {
        Close();
        format_.reset();
        return -1;
    }
    return 0;
}

int CWaveReader::ReadFormat()
{
    WAVEFORMATEX head{};
    if (mmioRead(mmio_, reinterpret_cast<char*>(&head), kBaseFormatBytes) != kBaseFormatBytes) {
        return -1;
    }
    WORD extra = 0;
    if (head.wFormatTag != WAVE_FORMAT_PCM) {
        if (mmioRead(mmio_, reinterpret_cast<char*>(&extra), sizeof extra) != sizeof extra) {
            return -1;
        }
        const LONG position = mmioSeek(mmio_, 0, SEEK_CUR);
        if (position < 0 || extra > mmioFileSize(mmio_) - position) {
            return -1; // more extra bytes than the file has left
        }
    }
    void* block = ::operator new(sizeof(WAVEFORMATEX) + extra, std::nothrow);
    if (block == nullptr) {
        return -1;
    }
    head.cbSize = extra;
    format_.reset(new (block) WAVEFORMATEX(head));
    char* extraBytes = static_cast<char*>(block) + sizeof(WAVEFORMATEX);
    if (extra > 0 && mmioRead(mmio_, extraBytes, extra) != extra) {
        return -1;
    }
    return 0;
}

int CWaveReader::FindData()
{
    if (mmioSeek(mmio_, static_cast<LONG>(riff_.dwDataOffset + sizeof(FOURCC)), SEEK_SET) < 0) {
        return -1;
    }
    data_ = MMCKINFO{};
    data_.ckid = kData;
    if (mmioDescend(mmio_, &data_, &riff_, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        return -1;
    }
    const std::int64_t inFile = std::int64_t{mmioFileSize(mmio_)} - data_.dwDataOffset;
    dataSize_ = inFile < data_.cksize ? static_cast<DWORD>(inFile > 0 ? inFile : 0) : data_.cksize;
    remaining_ = dataSize_;
    return 0;
}

int CWaveReader::Read(BYTE* out, DWORD size, DWORD* read)
{
    if (read != nullptr) {
        *read = 0;
    }
    if (mmio_ == nullptr) {
        return -1;
    }
    DWORD left = size < remaining_ ? size : remaining_;
    DWORD done = 0;
    // mmioRead counts in LONG: large reads go in pieces.
    while (left > 0) {
        const LONG piece = left > 0x40000000u ? 0x40000000 : static_cast<LONG>(left);
        const LONG got = mmioRead(mmio_, reinterpret_cast<char*>(out + done), piece);
        if (got != piece) {
            return -1;
        }
        done += static_cast<DWORD>(got);
        left -= static_cast<DWORD>(got);
    }
    remaining_ -= done;
    if (read != nullptr) {
        *read = done;
    }
    return 0;
}

int CWaveReader::ResetFile()
{
    if (mmio_ == nullptr) {
        return -1;
    }
    return FindData();
}
