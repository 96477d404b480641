// The mmio functions' checks and chunk search, over a backend's file.
#include "platform/core/MmioRules.h"

#include <algorithm>

// Supplies the system-independent decisions of the mmio calls: how an open is reported, which
// opens are refused, how large the buffer is, and how RIFF chunks are found. DescendChunks steps a
// ChunkReader from header to header until one matches or the parent's end is reached, and ChunkEnd
// gives the position for leaving a chunk again. Nothing is kept between calls; the reader's
// position is the state that carries over.
HMMIO FailMmioOpen(MMIOINFO* info, MMRESULT why)
{
    if (info != nullptr) {
        info->wErrorRet = why;
    }
    return nullptr;
}

HMMIO SucceedMmioOpen(MMIOINFO* info, HMMIO opened)
{
    if (info != nullptr) {
        info->wErrorRet = MMSYSERR_NOERROR;
    }
    return opened;
}

MMRESULT CheckMmioOpen(LPSTR path, DWORD flags)
{
    return path == nullptr || (flags & (MMIO_WRITE | MMIO_READWRITE)) != 0 ? MMSYSERR_INVALPARAM
                                                                           : MMSYSERR_NOERROR;
}

LONG MmioBufferBytes(const MMIOINFO* info, DWORD flags)
{
    constexpr LONG kDefaultBuffer = 8192;
    if ((flags & MMIO_ALLOCBUF) == 0) {
        return 0;
    }
    return info != nullptr && info->cchBuffer > 0 ? info->cchBuffer : kDefaultBuffer;
}

MMRESULT DescendChunks(ChunkReader& reader, std::int64_t fileSize, MMCKINFO* chunk, const MMCKINFO* parent,
                       UINT flags)
{
    if (chunk == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    std::int64_t end = fileSize;
    // A parent whose stated size runs past the file is cut back to the file's end.
    if (parent != nullptr) {
        end = std::min<std::int64_t>(end, std::int64_t{parent->dwDataOffset} + parent->cksize);
    }
    for (;;) {
        const std::int64_t start = reader.Position();
        if (start < 0 || start + 8 > end) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        ChunkHeader header;
        if (!reader.ReadHeader(header)) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        const bool hasForm = header.id == FOURCC_RIFF || header.id == FOURCC_LIST;
        // A RIFF or LIST header has 12 bytes, as the form type follows the id and size.
        if (hasForm && start + 12 > end) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        if (!hasForm) {
            header.formType = 0;
        }
        // With none of the three flags set this stays true, and the first chunk is taken.
        bool match = true;
        if ((flags & MMIO_FINDCHUNK) != 0) {
            match = header.id == chunk->ckid;
        } else if ((flags & MMIO_FINDRIFF) != 0) {
            match = header.id == FOURCC_RIFF && header.formType == chunk->fccType;
        } else if ((flags & MMIO_FINDLIST) != 0) {
            match = header.id == FOURCC_LIST && header.formType == chunk->fccType;
        }
        if (match) {
            chunk->ckid = header.id;
            chunk->cksize = header.size;
            chunk->fccType = header.formType;
            // For RIFF and LIST this points at the form type, which the chunk size counts as data.
            chunk->dwDataOffset = static_cast<DWORD>(start + 8);
            chunk->dwFlags = 0;
            return MMSYSERR_NOERROR;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a chunk at 12
        // with size 5 leads to 12 + 8 + 5 + 1 = 26.
        const std::int64_t next = start + 8 + header.size + (header.size & 1);
        if (next > end || !reader.MoveTo(next)) {
            return MMIOERR_CHUNKNOTFOUND;
        }
    }
}

std::int64_t ChunkEnd(const MMCKINFO& chunk)
{
    const std::int64_t next = std::int64_t{chunk.dwDataOffset} + chunk.cksize + (chunk.cksize & 1);
    return next > kMaxMmioPosition ? -1 : next;
}
