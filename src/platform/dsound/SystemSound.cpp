// The system side of the sound backend: dsound.dll and winmm.dll through their own headers (see
// SystemSound.h).
#include "SystemSound.h"

#include <windows.h>

#include <dsound.h>
#include <mmsystem.h>

#include <cstdio>

#include "platform/win32/Win32Api.h"

// The fields add up to 2+2+4+4+2+2+2 = 18 bytes; ordinary padding would make it 20. Formats cross
// this boundary as untyped pointers, so a different layout would go unnoticed by the compiler.
static_assert(sizeof(WAVEFORMATEX) == 18, "the layer's WAVEFORMATEX is the system's packed header");
static_assert(sizeof(MMCKINFO) == sizeof(soundsys::Chunk));
// SeekFile hands its origin to mmioSeek unchanged, which relies on these values.
static_assert(SEEK_SET == 0 && SEEK_CUR == 1 && SEEK_END == 2);

namespace soundsys {
namespace {

// Device and Buffer are only opaque names for the system's interfaces. The cast is valid solely
// for pointers that CreateDevice or CreateBuffer handed out, as it reverses theirs.
IDirectSound* AsSystem(Device* device)
{
    return reinterpret_cast<IDirectSound*>(device);
}
IDirectSoundBuffer* AsSystem(Buffer* buffer)
{
    return reinterpret_cast<IDirectSoundBuffer*>(buffer);
}
HMMIO AsSystem(void* file)
{
    return static_cast<HMMIO>(file);
}

// Copied field by field, so neither struct is ever viewed as the other; FromSystem is the exact
// reverse.
MMCKINFO ToSystem(const Chunk& chunk)
{
    MMCKINFO info{};
    info.ckid = chunk.id;
    info.cksize = chunk.size;
    info.fccType = chunk.formType;
    info.dwDataOffset = chunk.dataOffset;
    info.dwFlags = chunk.flags;
    return info;
}

void FromSystem(const MMCKINFO& info, Chunk* chunk)
{
    chunk->id = info.ckid;
    chunk->size = info.cksize;
    chunk->formType = info.fccType;
    chunk->dataOffset = info.dwDataOffset;
    chunk->flags = info.dwFlags;
}

} // namespace

// Opens the default output device. On failure the output is null, and on success the caller owns
// one reference, to be given back through Release.
Result CreateDevice(Device** device)
{
    IDirectSound* made = nullptr;
    const HRESULT result = DirectSoundCreate(nullptr, &made, nullptr);
    *device = SUCCEEDED(result) ? reinterpret_cast<Device*>(made) : nullptr;
    return result;
}

void Release(Device* device)
{
    AsSystem(device)->Release();
}

Result SetCooperativeLevel(Device* device, std::uint32_t level)
{
    // DirectSound wants a window with the level, and this interface takes none from its caller, so
    // the desktop's stands in.
    return AsSystem(device)->SetCooperativeLevel(GetDesktopWindow(), level);
}

Result CreateBuffer(Device* device, std::uint32_t flags, std::uint32_t bytes, const void* format,
                    Buffer** buffer)
{
    DSBUFFERDESC desc{};
    // The system tells the structure's version by its size, so this must be set before the call.
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    // The system's field is not const, hence the cast. A primary buffer is asked for with a null
    // format and zero bytes, as DSoundDevice does.
    desc.lpwfxFormat = static_cast<WAVEFORMATEX*>(const_cast<void*>(format));
    IDirectSoundBuffer* made = nullptr;
    const HRESULT result = AsSystem(device)->CreateSoundBuffer(&desc, &made, nullptr);
    *buffer = SUCCEEDED(result) ? reinterpret_cast<Buffer*>(made) : nullptr;
    return result;
}

void Release(Buffer* buffer)
{
    AsSystem(buffer)->Release();
}

Result GetCaps(Buffer* buffer, std::uint32_t* flags, std::uint32_t* bytes)
{
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    const HRESULT result = AsSystem(buffer)->GetCaps(&caps);
    *flags = caps.dwFlags;
    *bytes = caps.dwBufferBytes;
    return result;
}

Result GetCurrentPosition(Buffer* buffer, std::uint32_t* play, std::uint32_t* write)
{
    // DWORD is unsigned long, a different type from std::uint32_t even at equal size, so the
    // system cannot write through the caller's pointers. The getters here and Lock go through
    // locals for this reason.
    DWORD p = 0;
    DWORD w = 0;
    const HRESULT result = AsSystem(buffer)->GetCurrentPosition(&p, &w);
    *play = p;
    *write = w;
    return result;
}

Result GetVolume(Buffer* buffer, std::int32_t* volume)
{
    LONG value = 0;
    const HRESULT result = AsSystem(buffer)->GetVolume(&value);
    *volume = value;
    return result;
}

Result GetFrequency(Buffer* buffer, std::uint32_t* frequency)
{
    DWORD value = 0;
    const HRESULT result = AsSystem(buffer)->GetFrequency(&value);
    *frequency = value;
    return result;
}

Result GetStatus(Buffer* buffer, std::uint32_t* status)
{
    DWORD value = 0;
    const HRESULT result = AsSystem(buffer)->GetStatus(&value);
    *status = value;
    return result;
}

// A range running past the buffer's end comes back in two parts. With a 1000-byte buffer, offset
// 900 and 300 bytes, part1 gets 100 bytes and part2 the 200 at the start. A lost buffer's error
// passes through unchanged, which DSoundBuffer's WithRestore depends on.
Result Lock(Buffer* buffer, std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1,
            void** part2, std::uint32_t* bytes2, std::uint32_t flags)
{
    DWORD first = 0;
    DWORD second = 0;
    const HRESULT result = AsSystem(buffer)->Lock(offset, bytes, part1, &first, part2, &second, flags);
    *bytes1 = first;
    *bytes2 = second;
    return result;
}

// Takes the pointers that Lock returned, with the number of bytes actually written to each part.
Result Unlock(Buffer* buffer, void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2)
{
    return AsSystem(buffer)->Unlock(part1, bytes1, part2, bytes2);
}

Result Play(Buffer* buffer, std::uint32_t flags)
{
    return AsSystem(buffer)->Play(0, 0, flags);
}
Result Stop(Buffer* buffer)
{
    return AsSystem(buffer)->Stop();
}
Result SetCurrentPosition(Buffer* buffer, std::uint32_t position)
{
    // The position is a byte offset. DSoundBuffer rounds it down to a whole block first: 1003 with
    // 4-byte blocks becomes 1000.
    return AsSystem(buffer)->SetCurrentPosition(position);
}
Result SetFormat(Buffer* buffer, const void* format)
{
    return AsSystem(buffer)->SetFormat(static_cast<const WAVEFORMATEX*>(format));
}
Result SetVolume(Buffer* buffer, std::int32_t volume)
{
    return AsSystem(buffer)->SetVolume(volume);
}
// Brings back the memory but not the sound that was in it.
Result Restore(Buffer* buffer)
{
    return AsSystem(buffer)->Restore();
}

void* OpenFile(const std::string& path, long bufferBytes, std::uint32_t* error)
{
    // Not const, because mmioOpenW takes a writable string.
    std::wstring wide = win32::Widen(path);
    MMIOINFO info{};
    DWORD flags = MMIO_READ | MMIO_DENYWRITE;
    // A positive size asks winmm to allocate an I/O buffer of that many bytes; zero or less leaves
    // the request out.
    if (bufferBytes > 0) {
        info.cchBuffer = bufferBytes;
        flags |= MMIO_ALLOCBUF;
    }
    // The reason for a failed open is reported only through info, so it has to be passed even when
    // no buffer size is set.
    HMMIO file = mmioOpenW(wide.data(), &info, flags);
    *error = file != nullptr ? MMSYSERR_NOERROR : info.wErrorRet;
    return file;
}

std::uint32_t CloseFile(void* file)
{
    return mmioClose(AsSystem(file), 0);
}

// Returns the number of bytes read, which is 0 at the end of the file and -1 on an error.
long ReadFile(void* file, char* buffer, long count)
{
    return mmioRead(AsSystem(file), buffer, count);
}

long SeekFile(void* file, long offset, int origin)
{
    return mmioSeek(AsSystem(file), offset, origin);
}

// chunk is both request and answer: depending on flags, its id or form type says what to look for,
// and parent, if given, bounds the search.
std::uint32_t Descend(void* file, Chunk* chunk, const Chunk* parent, std::uint32_t flags)
{
    MMCKINFO info = ToSystem(*chunk);
    MMCKINFO outer{};
    if (parent != nullptr) {
        outer = ToSystem(*parent);
    }
    const MMRESULT result = mmioDescend(AsSystem(file), &info, parent != nullptr ? &outer : nullptr, flags);
    // On failure the caller's chunk keeps its search values instead of a half-filled result.
    if (result == MMSYSERR_NOERROR) {
        FromSystem(info, chunk);
    }
    return result;
}

// Needs the chunk as Descend filled it, because the new position is worked out from its data
// offset and size. Data at 20 with size 5 ends at 25, and the pad byte to an even length moves the
// file to 26.
std::uint32_t Ascend(void* file, Chunk* chunk, std::uint32_t flags)
{
    MMCKINFO info = ToSystem(*chunk);
    const MMRESULT result = mmioAscend(AsSystem(file), &info, flags);
    FromSystem(info, chunk);
    return result;
}

} // namespace soundsys
