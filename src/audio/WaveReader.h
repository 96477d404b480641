// CWaveReader: reads a RIFF WAVE file through the multimedia file functions: its format (with any extra
// format bytes) and the bytes of its "data" chunk, which it hands out piece by piece from an open file.
#pragma once

#include <memory>

#include "platform/Mmio.h"
#include "platform/WaveFormat.h"

class CWaveReader {
public:
    CWaveReader() = default;
    ~CWaveReader();
    CWaveReader(const CWaveReader&) = delete;
    CWaveReader& operator=(const CWaveReader&) = delete;

    // Opens `path` and leaves it open at the start of the sound data. Needs a "RIFF" chunk of form "WAVE",
    // a "fmt " chunk of at least 16 bytes inside it (for any format but PCM followed by a 16-bit count and
    // that many extra format bytes), and a "data" chunk. 0, or -1 when the file is missing or is not such a
    // file (any earlier open is closed first).
    int Open(const char* path);
    void Close();

    // Copies min(size, bytes left) bytes of sound data into `out`; *read says how many. 0, or -1 when the
    // file gives fewer bytes than it should.
    int Read(BYTE* out, DWORD size, DWORD* read);
    // Back to the start of the sound data. 0 or -1.
    int ResetFile();

    // Valid after a successful Open: the format, followed in memory by its cbSize extra bytes.
    const WAVEFORMATEX* Format() const { return format_.get(); }
    // The size of the "data" chunk, or of the part of it the file really holds when the file is shorter.
    DWORD DataSize() const { return dataSize_; }
    // Bytes of sound data not yet read.
    DWORD Remaining() const { return remaining_; }

private:
    int ReadFormat();
    int FindData();

    struct FormatBlock {
        void operator()(WAVEFORMATEX* format) const;
    };
    std::unique_ptr<WAVEFORMATEX, FormatBlock> format_;
    HMMIO mmio_ = nullptr;
    MMCKINFO riff_{};
    MMCKINFO data_{};
    DWORD dataSize_ = 0;
    DWORD remaining_ = 0;
};
