// Multimedia file I/O on a stdio file: a read position of our own, an optional I/O buffer, and RIFF chunk
// headers parsed from little-endian bytes.
#include "platform/Mmio.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/Files.h"

struct HMMIO__ {
    std::FILE* file = nullptr;
    std::int64_t size = 0;
    std::int64_t position = 0;
    std::vector<char> buffer; // empty: unbuffered
    std::int64_t bufferStart = 0;
    std::int64_t bufferLength = 0;
};

namespace {

constexpr LONG kDefaultBuffer = 8192;
constexpr std::int64_t kMaxPosition = std::numeric_limits<LONG>::max();

DWORD LittleEndian32(const unsigned char* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

// Reads from the file itself at `offset`; how many bytes arrived.
std::int64_t ReadAt(HMMIO mmio, std::int64_t offset, char* out, std::int64_t count)
{
    if (offset >= mmio->size || count <= 0) {
        return 0;
    }
    if (std::fseek(mmio->file, static_cast<long>(offset), SEEK_SET) != 0) {
        return -1;
    }
    const std::size_t got = std::fread(out, 1, static_cast<std::size_t>(count), mmio->file);
    if (got == 0 && std::ferror(mmio->file)) {
        return -1;
    }
    return static_cast<std::int64_t>(got);
}

// Reads `count` bytes at the position; false when fewer exist.
bool ReadExactly(HMMIO mmio, void* out, LONG count)
{
    return mmioRead(mmio, static_cast<char*>(out), count) == count;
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
    // A FIFO or device is refused rather than waited on; a folder has no bytes to give.
    std::FILE* file = OpenRegularFileForReading(ResolvePath(path, PathAccess::Read).c_str());
    if (file == nullptr) {
        return fail(FileExists(path) ? MMIOERR_CANNOTOPEN : MMIOERR_FILENOTFOUND);
    }
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        return fail(MMIOERR_CANNOTOPEN);
    }
    auto* mmio = new (std::nothrow) HMMIO__;
    if (mmio == nullptr) {
        std::fclose(file);
        return fail(MMIOERR_OUTOFMEMORY);
    }
    mmio->file = file;
    mmio->size = std::min<std::int64_t>(status.st_size, kMaxPosition);
    if ((flags & MMIO_ALLOCBUF) != 0) {
        const LONG size = info != nullptr && info->cchBuffer > 0 ? info->cchBuffer : kDefaultBuffer;
        try {
            mmio->buffer.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            mmioClose(mmio, 0);
            return fail(MMIOERR_OUTOFMEMORY);
        }
    }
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
    const bool closed = std::fclose(mmio->file) == 0;
    delete mmio;
    return closed ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}

LONG mmioRead(HMMIO mmio, char* buffer, LONG count)
{
    if (mmio == nullptr || count < 0 || (buffer == nullptr && count > 0)) {
        return -1;
    }
    std::int64_t done = 0;
    while (done < count && mmio->position < mmio->size) {
        const std::int64_t want = count - done;
        if (mmio->buffer.empty()) {
            const std::int64_t got = ReadAt(mmio, mmio->position, buffer + done, want);
            if (got < 0) {
                return -1;
            }
            if (got == 0) {
                break;
            }
            done += got;
            mmio->position += got;
            continue;
        }
        const std::int64_t inBuffer = mmio->position - mmio->bufferStart;
        if (inBuffer < 0 || inBuffer >= mmio->bufferLength) {
            const std::int64_t got = ReadAt(mmio, mmio->position, mmio->buffer.data(),
                                            static_cast<std::int64_t>(mmio->buffer.size()));
            if (got <= 0) {
                mmio->bufferLength = 0;
                if (got < 0) {
                    return -1;
                }
                break;
            }
            mmio->bufferStart = mmio->position;
            mmio->bufferLength = got;
            continue;
        }
        const std::int64_t take = std::min(want, mmio->bufferLength - inBuffer);
        std::memcpy(buffer + done, mmio->buffer.data() + inBuffer, static_cast<std::size_t>(take));
        done += take;
        mmio->position += take;
    }
    return static_cast<LONG>(done);
}

LONG mmioSeek(HMMIO mmio, LONG offset, int origin)
{
    if (mmio == nullptr) {
        return -1;
    }
    std::int64_t base = 0;
    switch (origin) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = mmio->position;
        break;
    case SEEK_END:
        base = mmio->size;
        break;
    default:
        return -1;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > kMaxPosition) {
        return -1;
    }
    mmio->position = target;
    return static_cast<LONG>(target);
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
    const FOURCC wantedId = chunk->ckid;
    const FOURCC wantedType = chunk->fccType;
    for (;;) {
        const std::int64_t start = mmio->position;
        if (start + 8 > end) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        unsigned char header[8];
        if (!ReadExactly(mmio, header, 8)) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        const FOURCC id = LittleEndian32(header);
        const DWORD size = LittleEndian32(header + 4);
        const bool hasForm = id == FOURCC_RIFF || id == FOURCC_LIST;
        FOURCC type = 0;
        if (hasForm) {
            unsigned char form[4];
            if (start + 12 > end || !ReadExactly(mmio, form, 4)) {
                return MMIOERR_CHUNKNOTFOUND;
            }
            type = LittleEndian32(form);
        }
        bool match = true;
        if ((flags & MMIO_FINDCHUNK) != 0) {
            match = id == wantedId;
        } else if ((flags & MMIO_FINDRIFF) != 0) {
            match = id == FOURCC_RIFF && type == wantedType;
        } else if ((flags & MMIO_FINDLIST) != 0) {
            match = id == FOURCC_LIST && type == wantedType;
        }
        if (match) {
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = type;
            chunk->dwDataOffset = static_cast<DWORD>(start + 8);
            chunk->dwFlags = 0;
            return MMSYSERR_NOERROR;
        }
        const std::int64_t next = start + 8 + size + (size & 1);
        if (next > end) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        mmio->position = next;
    }
}

MMRESULT mmioAscend(HMMIO mmio, MMCKINFO* chunk, UINT /*flags*/)
{
    if (mmio == nullptr || chunk == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    const std::int64_t next = std::int64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1);
    if (next > kMaxPosition) {
        return MMIOERR_CANNOTSEEK;
    }
    mmio->position = next;
    return MMSYSERR_NOERROR;
}
