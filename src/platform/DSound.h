// The sound device: the subset of DirectSound that the sound manager plays with, shaped as DirectSound shapes
// it. One device object per opened output; a primary buffer that stands for the output and carries its
// format; static secondary buffers that hold whole sounds in their own format (8- or 16-bit PCM, mono or
// stereo, any rate), which the device converts to the output format while it mixes them.
//
// Ownership follows the reference counting of the original: an object handed out through an out parameter
// carries one reference that the caller gives back with Release(). A buffer keeps its device alive. All calls
// come from one thread; the mixing runs on the output's own thread and never sees a half-made change.
#pragma once

#include "platform/WaveFormat.h"
#include "platform/WinTypes.h"

inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
inline constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
inline constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
inline constexpr HRESULT DSERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88780082u);
inline constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
inline constexpr HRESULT DSERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x887800A0u);
inline constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);

// Cooperative levels.
inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;
inline constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities (DSBUFFERDESC.dwFlags, DSBCAPS.dwFlags).
inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr DWORD DSBCAPS_STATIC = 0x00000002;
inline constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

inline constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

inline constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// Volume in hundredths of a decibel of attenuation: 0 is the sound as recorded, -10000 is silence.
inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 200000;
inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// What a buffer is made with. dwSize must be sizeof(DSBUFFERDESC). A primary buffer has no size and no
// format; a secondary buffer has both. lpwfxFormat points at a WAVEFORMATEX followed by its cbSize extra
// bytes; it is read during CreateSoundBuffer only.
struct DSBUFFERDESC {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
    GUID guid3DAlgorithm;
};

struct DSBCAPS {
    DWORD dwSize = 0; // sizeof(DSBCAPS)
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwUnlockTransferRate = 0;
    DWORD dwPlayCpuOverhead = 0;
};

class IDirectSoundBuffer {
public:
    virtual ULONG AddRef() = 0;
    // Gives one reference back; a buffer whose last reference goes stops and is freed. Returns the count
    // left.
    virtual ULONG Release() = 0;

    virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
    // The play position in bytes from the start of the buffer; the write position is the same here (a static
    // buffer may be written anywhere; what is written reaches the mix at once).
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    // The sample rate the buffer plays at (DSBCAPS_CTRLFREQUENCY).
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    // DSBSTATUS_PLAYING, with DSBSTATUS_LOOPING while it plays looping; 0 when stopped.
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // Gives `bytes` bytes from `offset` (DSBLOCK_ENTIREBUFFER: the whole buffer; DSBLOCK_FROMWRITECURSOR:
    // from the write position) for reading and writing until Unlock: the first part up to the end of the
    // buffer, the rest (if any) from its start. One lock at a time; secondary buffers only.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2,
                         DWORD* bytes2, DWORD flags) = 0;
    // Starts playing from the current position: to the end of the buffer (then it stops and goes back to the
    // start), or round and round with DSBPLAY_LOOPING. Playing a playing buffer only changes the looping.
    // reserved and priority must be 0.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    // Moves the play position (bytes, below the buffer size; rounded down to a whole sample frame).
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // Primary buffer only, at DSSCL_PRIORITY or above: sets the output format (PCM, 8 or 16 bits, 1 or 2
    // channels). Secondary buffers keep the format they were made with and return DSERR_INVALIDCALL.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    // DSBVOLUME_MIN ... DSBVOLUME_MAX (DSBCAPS_CTRLVOLUME); the gain is 10^(volume / 2000).
    virtual HRESULT SetVolume(LONG volume) = 0;
    // Stops playing; the position stays where it is, so Play goes on from there.
    virtual HRESULT Stop() = 0;
    // Ends a Lock; the pointers and sizes are the ones Lock gave (bytes2 = 0 when there was no second part).
    virtual HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    // A primary buffer (DSBCAPS_PRIMARYBUFFER: always the same object) or a static secondary buffer. outer
    // must be null (DSERR_NOAGGREGATION). Secondary: dwBufferBytes DSBSIZE_MIN ... DSBSIZE_MAX
    // (DSERR_INVALIDPARAM), format PCM or extensible PCM, 8 or 16 bits, 1 or 2 channels, a sample rate
    // DSBFREQUENCY_MIN ... DSBFREQUENCY_MAX and a block align of channels * bits / 8 (DSERR_BADFORMAT
    // otherwise). The new buffer is stopped at position 0, volume 0, filled with silence.
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                      LPVOID outer) = 0;
    // DSSCL_NORMAL ... DSSCL_WRITEPRIMARY. The window is not used: nothing is muted when it loses the focus.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;

protected:
    virtual ~IDirectSound() = default;
};

// Opens the default sound output (device must be null: there is one output) at 22 050 Hz, 16 bits, stereo
// until the primary buffer's SetFormat. DSERR_NODRIVER when the system has no sound output; callers then go
// on without sound. outer must be null.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** sound, LPVOID outer);
