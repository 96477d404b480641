// Multimedia file I/O on winmm's mmio functions. winmm reads, seeks and parses each chunk header; the chunk
// searches and the end of a chunk are worked out here in 64 bits, because winmm adds chunk sizes in 32: a
// size near 4 GiB wraps its next position back onto the same header, and its search would never end.
#include "platform/Mmio.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>

#include "SystemSound.h"
#include "platform/Files.h"
#include "platform/win32/Win32Api.h"

struct HMMIO__ {
    void* file = nullptr;
    std::int64_t size = 0;
};

namespace {

constexpr LONG kDefaultBuffer = 8192;
constexpr std::int64_t kMaxPosition = std::numeric_limits<LONG>::max();

soundsys::Chunk ToChunk(const MMCKINFO& info)
{
    return {info.ckid, info.cksize, info.fccType, info.dwDataOffset, info.dwFlags};
}

} // namespace

HMMIO mmioOpen(LPSTR path, MMIOINFO* info, DWORD flags)
{
    auto fail = [info](MMRESULT why) -> HMMIO {
        if (info != nullptr) {
            info->wErrorRet = why;
        }
        return nullptr;
    };
    if (path == nullptr || (flags & (MMIO_WRITE | MMIO_READWRITE)) != 0) {
        return fail(MMSYSERR_INVALPARAM);
    }
    if (!FileExists(path)) {
        return fail(DirectoryExists(path) ? MMIOERR_CANNOTOPEN : MMIOERR_FILENOTFOUND);
    }
    const std::string resolved = ResolvePath(path, PathAccess::Read);
    // Only a disk file is handed to winmm: a device name (CON reads the console) or a pipe would be waited
    // on, and the file layer takes such names for files.
    void* probe = nullptr;
    std::uint64_t bytes = 0;
    int why = 0;
    if (win32::OpenDiskFileForReading(resolved, probe, bytes, why) != win32::OpenResult::Opened) {
        return fail(MMIOERR_CANNOTOPEN);
    }
    win32::CloseHandleOf(probe);
    long bufferBytes = 0;
    if ((flags & MMIO_ALLOCBUF) != 0) {
        bufferBytes = info != nullptr && info->cchBuffer > 0 ? info->cchBuffer : kDefaultBuffer;
    }
    auto* mmio = new (std::nothrow) HMMIO__;
    if (mmio == nullptr) {
        return fail(MMIOERR_OUTOFMEMORY);
    }
    std::uint32_t error = 0;
    mmio->file = soundsys::OpenFile(resolved, bufferBytes, &error);
    if (mmio->file == nullptr) {
        delete mmio;
        return fail(error != 0 ? error : MMIOERR_CANNOTOPEN);
    }
    const long end = soundsys::SeekFile(mmio->file, 0, SEEK_END);
    if (end < 0 || soundsys::SeekFile(mmio->file, 0, SEEK_SET) != 0) {
        mmioClose(mmio, 0);
        return fail(MMIOERR_CANNOTSEEK);
    }
    mmio->size = end;
    if (info != nullptr) {
        info->wErrorRet = MMSYSERR_NOERROR;
    }
    return mmio;
}

MMRESULT mmioClose(HMMIO mmio, UINT /*flags*/)
{
    if (mmio == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    const MMRESULT result = soundsys::CloseFile(mmio->file);
    delete mmio;
    return result;
}

LONG mmioRead(HMMIO mmio, char* buffer, LONG count)
{
    if (mmio == nullptr || count < 0 || (buffer == nullptr && count > 0)) {
        return -1;
    }
    return count == 0 ? 0 : soundsys::ReadFile(mmio->file, buffer, count);
}

LONG mmioSeek(HMMIO mmio, LONG offset, int origin)
{
    if (mmio == nullptr || (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)) {
        return -1;
    }
    std::int64_t base = 0;
    if (origin == SEEK_CUR) {
        base = soundsys::SeekFile(mmio->file, 0, SEEK_CUR);
    } else if (origin == SEEK_END) {
        base = mmio->size;
    }
    const std::int64_t target = base + offset;
    if (base < 0 || target < 0 || target > kMaxPosition) {
        return -1;
    }
    return soundsys::SeekFile(mmio->file, static_cast<long>(target), SEEK_SET);
}

LONG mmioFileSize(HMMIO mmio)
{
    return mmio == nullptr ? -1 : static_cast<LONG>(mmio->size);
}

MMRESULT mmioDescend(HMMIO mmio, MMCKINFO* chunk, const MMCKINFO* parent, UINT flags)
{
    if (mmio == nullptr || chunk == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    std::int64_t end = mmio->size;
    if (parent != nullptr) {
        end = std::min<std::int64_t>(end, std::int64_t{parent->dwDataOffset} + parent->cksize);
    }
    for (;;) {
        const std::int64_t start = soundsys::SeekFile(mmio->file, 0, SEEK_CUR);
        if (start < 0 || start + 8 > end) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        // One header at a time, as winmm reads it without a search.
        soundsys::Chunk found{};
        if (soundsys::Descend(mmio->file, &found, nullptr, 0) != MMSYSERR_NOERROR) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        const bool hasForm = found.id == FOURCC_RIFF || found.id == FOURCC_LIST;
        if (hasForm && start + 12 > end) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        if (!hasForm) {
            found.formType = 0;
        }
        bool match = true;
        if ((flags & MMIO_FINDCHUNK) != 0) {
            match = found.id == chunk->ckid;
        } else if ((flags & MMIO_FINDRIFF) != 0) {
            match = found.id == FOURCC_RIFF && found.formType == chunk->fccType;
        } else if ((flags & MMIO_FINDLIST) != 0) {
            match = found.id == FOURCC_LIST && found.formType == chunk->fccType;
        }
        if (match) {
            chunk->ckid = found.id;
            chunk->cksize = found.size;
            chunk->fccType = found.formType;
            chunk->dwDataOffset = found.dataOffset;
            chunk->dwFlags = 0;
            return MMSYSERR_NOERROR;
        }
        const std::int64_t next = start + 8 + found.size + (found.size & 1);
        if (next > end || soundsys::SeekFile(mmio->file, static_cast<long>(next), SEEK_SET) != next) {
            return MMIOERR_CHUNKNOTFOUND;
        }
    }
}

MMRESULT mmioAscend(HMMIO mmio, MMCKINFO* chunk, UINT flags)
{
    if (mmio == nullptr || chunk == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    const std::int64_t next = std::int64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1);
    if (next > kMaxPosition) {
        return MMIOERR_CANNOTSEEK;
    }
    // A chunk is never written here: winmm would rewrite a dirty chunk's size.
    soundsys::Chunk system = ToChunk(*chunk);
    system.flags = 0;
    return soundsys::Ascend(mmio->file, &system, flags);
}
