// Multimedia file I/O on winmm's mmio functions. winmm reads, seeks and parses each chunk header; the chunk
// searches and the end of a chunk are worked out in 64 bits by core/MmioRules.h, because winmm adds chunk
// sizes in 32: a size near 4 GiB wraps its next position back onto the same header, and its search would
// never end.
#include "platform/Mmio.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "SystemSound.h"
#include "platform/Files.h"
#include "platform/core/MmioRules.h"
#include "platform/win32/Win32Api.h"

struct HMMIO__ {
    void* file = nullptr;
    std::int64_t size = 0;
};

namespace {

soundsys::Chunk ToChunk(const MMCKINFO& info)
{
    return {info.ckid, info.cksize, info.fccType, info.dwDataOffset, info.dwFlags};
}

class WinmmChunkReader final : public ChunkReader {
public:
    explicit WinmmChunkReader(void* file) : file_(file) {}

    std::int64_t Position() override { return soundsys::SeekFile(file_, 0, SEEK_CUR); }

    // One header at a time, as winmm reads it without a search.
    bool ReadHeader(ChunkHeader& header) override
    {
        soundsys::Chunk found{};
        if (soundsys::Descend(file_, &found, nullptr, 0) != MMSYSERR_NOERROR) {
            return false;
        }
        header = ChunkHeader{found.id, found.size, found.formType};
        return true;
    }

    bool MoveTo(std::int64_t position) override
    {
        return soundsys::SeekFile(file_, static_cast<long>(position), SEEK_SET) == position;
    }

private:
    void* file_;
};

} // namespace

HMMIO mmioOpen(LPSTR path, MMIOINFO* info, DWORD flags)
{
    const auto fail = [info](MMRESULT why) { return FailMmioOpen(info, why); };
    if (const MMRESULT why = CheckMmioOpen(path, flags); why != MMSYSERR_NOERROR) {
        return fail(why);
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
    const long bufferBytes = MmioBufferBytes(info, flags);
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
    return SucceedMmioOpen(info, mmio);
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
    if (base < 0 || target < 0 || target > kMaxMmioPosition) {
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
    if (mmio == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    WinmmChunkReader reader(mmio->file);
    return DescendChunks(reader, mmio->size, chunk, parent, flags);
}

MMRESULT mmioAscend(HMMIO mmio, MMCKINFO* chunk, UINT flags)
{
    if (mmio == nullptr || chunk == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    if (ChunkEnd(*chunk) < 0) {
        return MMIOERR_CANNOTSEEK;
    }
    // A chunk is never written here: winmm would rewrite a dirty chunk's size.
    soundsys::Chunk system = ToChunk(*chunk);
    system.flags = 0;
    return soundsys::Ascend(mmio->file, &system, flags);
}
