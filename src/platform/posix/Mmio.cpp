// Multimedia file I/O on a stdio file: a read position of our own, an optional I/O buffer, and RIFF chunk
// headers parsed from little-endian bytes.
#include "platform/Mmio.h"
#include "platform/core/MmioRules.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/Files.h"

// Each open file is one heap-allocated HMMIO__, created by mmioOpen and freed by mmioClose. Its
// position field is the one read cursor: mmioRead advances it, while seeking, ascending and the
// chunk reader's moves just assign it without touching the file. The stdio offset carries no
// meaning between calls, since ReadAt seeks before it reads. Chunk headers go through mmioRead
// too, so they share the cursor and the buffer with the caller's own reads. The size is taken once
// at open and bounds later reads.
struct HMMIO__ {
    std::FILE* file = nullptr;
    std::int64_t size = 0;
    std::int64_t position = 0;
    std::vector<char> buffer; // empty: unbuffered
    std::int64_t bufferStart = 0;
    // The buffer mirrors file bytes from bufferStart up to, not including, bufferStart +
    // bufferLength; a length of 0 means it holds nothing valid.
    std::int64_t bufferLength = 0;
};

namespace {

DWORD LittleEndian32(const unsigned char* p)
{
    // Each byte is widened before its shift, because an unsigned char promotes to int and a top
    // byte of 0x80 or more would reach the sign bit. Bytes 52 49 46 46 (hex) give 0x46464952.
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
    // Zero bytes without the error flag is end of file and returns 0; bytes that arrived before an
    // error are still returned.
    if (got == 0 && std::ferror(mmio->file)) {
        return -1;
    }
    return static_cast<std::int64_t>(got);
}

// Reads `count` bytes at the position; false when fewer exist.
bool ReadExactly(HMMIO mmio, void* out, LONG count)
{
    // A short read still advances the position; false does not rewind it.
    return mmioRead(mmio, static_cast<char*>(out), count) == count;
}

class FileChunkReader final : public ChunkReader {
public:
    explicit FileChunkReader(HMMIO mmio) : mmio_(mmio) {}

    std::int64_t Position() override { return mmio_->position; }

    // Consumes 8 bytes, or 12 for RIFF and LIST, whose form type follows the size. For other
    // chunks formType is left untouched.
    bool ReadHeader(ChunkHeader& header) override
    {
        unsigned char bytes[8];
        if (!ReadExactly(mmio_, bytes, 8)) {
            return false;
        }
        header.id = LittleEndian32(bytes);
        header.size = LittleEndian32(bytes + 4);
        if (header.id == FOURCC_RIFF || header.id == FOURCC_LIST) {
            unsigned char form[4];
            if (!ReadExactly(mmio_, form, 4)) {
                return false;
            }
            header.formType = LittleEndian32(form);
        }
        return true;
    }

    bool MoveTo(std::int64_t position) override
    {
        mmio_->position = position;
        return true;
    }

private:
    HMMIO mmio_;
};

} // namespace

HMMIO mmioOpen(LPSTR path, MMIOINFO* info, DWORD flags)
{
    const auto fail = [info](MMRESULT why) { return FailMmioOpen(info, why); };
    if (const MMRESULT why = CheckMmioOpen(path, flags); why != MMSYSERR_NOERROR) {
        return fail(why);
    }
    // A FIFO or device is refused rather than waited on; a folder has no bytes to give.
    std::FILE* file = OpenRegularFileForReading(ResolvePath(path, PathAccess::Read).c_str());
    if (file == nullptr) {
        return fail(FileExists(path) ? MMIOERR_CANNOTOPEN : MMIOERR_FILENOTFOUND);
    }
    struct stat status {};
    // Checks the opened file rather than the path, so type and size belong to the very file that
    // will be read.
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
    // Capped at the limit mmioSeek enforces, so seeking to the end stays within range.
    mmio->size = std::min<std::int64_t>(status.st_size, kMaxMmioPosition);
    if (const LONG size = MmioBufferBytes(info, flags); size > 0) {
        try {
            mmio->buffer.resize(static_cast<std::size_t>(size));
        } catch (const std::bad_alloc&) {
            // The handle owns the file by now, so mmioClose releases both.
            mmioClose(mmio, 0);
            return fail(MMIOERR_OUTOFMEMORY);
        }
    }
    return SucceedMmioOpen(info, mmio);
}

MMRESULT mmioClose(HMMIO mmio, UINT /*flags*/)
{
    if (mmio == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    const bool closed = std::fclose(mmio->file) == 0;
    // The handle is gone even when fclose reports failure, so the caller must not retry with it.
    delete mmio;
    return closed ? MMSYSERR_NOERROR : MMIOERR_CANNOTCLOSE;
}

// Loops until count is met or the file ends, so a short result is normal near the end. With an
// 8-byte buffer holding bytes 0 to 7 and the position at 6, a read of 5 copies 2, refills from 8,
// then copies 3. An error returns -1 even if earlier rounds already moved the position.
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
        // Negative after a seek backwards, too large once the buffer is used up or skipped past.
        // This test is why seeks need not discard the buffer.
        if (inBuffer < 0 || inBuffer >= mmio->bufferLength) {
            const std::int64_t got = ReadAt(mmio, mmio->position, mmio->buffer.data(),
                                            static_cast<std::int64_t>(mmio->buffer.size()));
            if (got <= 0) {
                // The failed refill may have overwritten the old contents.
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
    // Summed in 64 bits so the range check sees the true value: size 100 with offset -10 from the
    // end gives 90. A target past the file's end is accepted, and reads there return 0.
    const std::int64_t target = base + offset;
    if (target < 0 || target > kMaxMmioPosition) {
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
    if (mmio == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    FileChunkReader reader(mmio);
    // The reader borrows the handle, so its header reads and moves shift the caller's position.
    return DescendChunks(reader, mmio->size, chunk, parent, flags);
}

MMRESULT mmioAscend(HMMIO mmio, MMCKINFO* chunk, UINT /*flags*/)
{
    if (mmio == nullptr || chunk == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    const std::int64_t next = ChunkEnd(*chunk);
    if (next < 0) {
        return MMIOERR_CANNOTSEEK;
    }
    // Only the cursor moves; the next read finds out whether anything lies there.
    mmio->position = next;
    return MMSYSERR_NOERROR;
}
