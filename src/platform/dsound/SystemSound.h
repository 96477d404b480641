// The calls the sound backend makes into the system's dsound.dll and winmm.dll, behind plain C++ types. Only
// SystemSound.cpp includes the system headers: the layer's DSound.h and Mmio.h define the same names with
// the layer's types, and the two cannot meet in one translation unit.
//
// Results are the system's HRESULT and MMRESULT numbers, which the layer's constants equal. WAVEFORMATEX
// travels as an untyped pointer: the layer's and the system's are the same packed 18 bytes (checked in
// SystemSound.cpp), followed by their cbSize extra bytes.
#pragma once

#include <cstdint>
#include <string>

namespace soundsys {

using Result = std::int32_t;

// IDirectSound and IDirectSoundBuffer of the system. Every call that hands one out gives it with one
// reference, which the caller gives back with Release.
struct Device;
struct Buffer;

// DirectSoundCreate for the default output.
Result CreateDevice(Device** device);
void Release(Device* device);
// The level on the desktop window: the layer's devices are not tied to a window.
Result SetCooperativeLevel(Device* device, std::uint32_t level);
// CreateSoundBuffer; format is null for the primary buffer.
Result CreateBuffer(Device* device, std::uint32_t flags, std::uint32_t bytes, const void* format,
                    Buffer** buffer);

void Release(Buffer* buffer);
Result GetCaps(Buffer* buffer, std::uint32_t* flags, std::uint32_t* bytes);
Result GetCurrentPosition(Buffer* buffer, std::uint32_t* play, std::uint32_t* write);
Result GetVolume(Buffer* buffer, std::int32_t* volume);
Result GetFrequency(Buffer* buffer, std::uint32_t* frequency);
Result GetStatus(Buffer* buffer, std::uint32_t* status);
Result Lock(Buffer* buffer, std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* bytes1,
            void** part2, std::uint32_t* bytes2, std::uint32_t flags);
Result Unlock(Buffer* buffer, void* part1, std::uint32_t bytes1, void* part2, std::uint32_t bytes2);
Result Play(Buffer* buffer, std::uint32_t flags);
Result Stop(Buffer* buffer);
Result SetCurrentPosition(Buffer* buffer, std::uint32_t position);
Result SetFormat(Buffer* buffer, const void* format);
Result SetVolume(Buffer* buffer, std::int32_t volume);
// IDirectSoundBuffer::Restore, after the system reported the buffer's memory lost.
Result Restore(Buffer* buffer);

// ---- multimedia file I/O (winmm)
// ---------------------------------------------------------------------------

// MMCKINFO, field for field.
struct Chunk {
    std::uint32_t id;
    std::uint32_t size;
    std::uint32_t formType;
    std::uint32_t dataOffset;
    std::uint32_t flags;
};

// mmioOpenW for reading a UTF-8 path; bufferBytes > 0 asks for an I/O buffer of that size (MMIO_ALLOCBUF).
// Null on failure, with the MMIOERR_* reason in `error`.
void* OpenFile(const std::string& path, long bufferBytes, std::uint32_t* error);
std::uint32_t CloseFile(void* file);
long ReadFile(void* file, char* buffer, long count);
long SeekFile(void* file, long offset, int origin);
std::uint32_t Descend(void* file, Chunk* chunk, const Chunk* parent, std::uint32_t flags);
std::uint32_t Ascend(void* file, Chunk* chunk, std::uint32_t flags);

} // namespace soundsys
