// The parts of the multimedia file I/O (platform/Mmio.h) that are the same over every system's files, for
// the backends' mmio functions: the checks of an open, the buffer size asked for, and the chunk search with
// its ends worked out in 64 bits, over a backend's reading of one chunk header at a time.
#pragma once

#include "platform/Mmio.h"

#include <cstdint>
#include <limits>

// The highest read position a LONG can report.
inline constexpr std::int64_t kMaxMmioPosition = std::numeric_limits<LONG>::max();

// mmioOpen's failure: `why` in info->wErrorRet (when info is given), and null.
HMMIO FailMmioOpen(MMIOINFO* info, MMRESULT why);
// mmioOpen's success: MMSYSERR_NOERROR in info->wErrorRet (when info is given), and `opened`.
HMMIO SucceedMmioOpen(MMIOINFO* info, HMMIO opened);
// MMSYSERR_NOERROR when mmioOpen may open `path` with `flags` (reading only), else the error to fail with.
MMRESULT CheckMmioOpen(LPSTR path, DWORD flags);
// The I/O buffer's size for MMIO_ALLOCBUF: info's cchBuffer when positive, else 8192; 0 without the flag.
LONG MmioBufferBytes(const MMIOINFO* info, DWORD flags);

// One chunk header as a backend reads it.
struct ChunkHeader {
    FOURCC id = 0;
    DWORD size = 0;
    FOURCC formType = 0; // read for RIFF and LIST chunks only
};

// How the chunk search reaches a backend's file.
class ChunkReader {
public:
    // The read position; negative when it cannot be told.
    virtual std::int64_t Position() = 0;
    // Reads the header at the read position, with the form type after it for a RIFF or LIST chunk, and
    // leaves the position after them; false when the file ends first.
    virtual bool ReadHeader(ChunkHeader& header) = 0;
    virtual bool MoveTo(std::int64_t position) = 0;

protected:
    ~ChunkReader() = default;
};

// mmioDescend for a file of `fileSize` bytes once the handle is known: from the read position, the first
// chunk that `flags` asks for (MMIO_FINDCHUNK by ckid, MMIO_FINDRIFF and MMIO_FINDLIST by fccType, else
// the next chunk) that lies inside `parent` (or the file), filled into chunk.
MMRESULT DescendChunks(ChunkReader& reader, std::int64_t fileSize, MMCKINFO* chunk, const MMCKINFO* parent,
                       UINT flags);
// Where mmioAscend leaves the read position: after the chunk's data and its pad byte; negative when that is
// beyond what a LONG position reaches.
std::int64_t ChunkEnd(const MMCKINFO& chunk);
