// What the layer's DirectSound contract promises on every sound device, over whatever device is below
// (SDL2's output and the layer's mixer on Linux, the system's DirectSound on Windows): the argument checks,
// the answers of the primary buffer, the controls a buffer was made without, one lock at a time, and the PCM
// formats accepted. A backend derives its device and buffers from these bases and supplies only the calls
// that reach its device, which are made once the checks have passed.
#pragma once

#include "platform/DSound.h"
#include "platform/sdlaudio/SoundMixer.h"

// DirectSoundCreate's checks: DS_OK when the backend may open its device, else the answer (*sound is null
// whenever sound is not).
HRESULT CheckDirectSoundCreate(const GUID* device, IDirectSound** sound, LPVOID outer);

class SoundBufferBase : public IDirectSoundBuffer {
public:
    HRESULT GetCaps(DSBCAPS* caps) final;
    HRESULT GetVolume(LONG* volume) final;
    HRESULT GetFrequency(DWORD* frequency) final;
    HRESULT GetStatus(DWORD* status) final;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                 DWORD flags) final;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) final;
    HRESULT SetCurrentPosition(DWORD position) final;
    HRESULT SetFormat(const WAVEFORMATEX* format) final;
    HRESULT SetVolume(LONG volume) final;
    HRESULT Stop() final;
    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) final;

protected:
    // `flags` are the ones GetCaps reports (DSBCAPS_PRIMARYBUFFER for the primary buffer); `size` is 0 for
    // the primary buffer.
    SoundBufferBase(DWORD flags, DWORD size) : flags_(flags), size_(size) {}
    ~SoundBufferBase() override = default;

    bool IsPrimary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }
    DWORD Size() const { return size_; }

    // The pieces of the buffer's memory that a lock hands out.
    struct LockedParts {
        void* first = nullptr;
        DWORD firstBytes = 0;
        void* second = nullptr; // null when the range does not wrap
        DWORD secondBytes = 0;
    };

    // ---- the backend's device calls, for secondary buffers unless said otherwise -----------------------
    // The byte offset at which a DSBLOCK_FROMWRITECURSOR lock starts.
    virtual DWORD WriteCursor() = 0;
    // Locks `first` bytes at `offset` and `second` bytes from the start (the range is checked).
    virtual HRESULT LockBytes(DWORD offset, DWORD first, DWORD second, LockedParts& parts) = 0;
    // Gives back a lock; a failure leaves the buffer locked.
    virtual HRESULT UnlockBytes(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) = 0;
    virtual HRESULT ReadVolume(LONG* volume) = 0;
    virtual HRESULT ReadFrequency(DWORD* frequency) = 0;
    // DSBSTATUS_PLAYING and DSBSTATUS_LOOPING as they stand.
    virtual HRESULT ReadStatus(DWORD* status) = 0;
    virtual HRESULT StartPlaying(bool looping) = 0;
    virtual HRESULT StopPlaying() = 0;
    // `position` is below the buffer's size; the backend moves to the block it falls in.
    virtual HRESULT MovePlayPosition(DWORD position) = 0;
    virtual HRESULT ChangeVolume(LONG volume) = 0; // within DSBVOLUME_MIN to DSBVOLUME_MAX
    // The primary buffer's calls: the device's cooperative level, and a new output format (a PCM one).
    virtual DWORD CooperativeLevel() const = 0;
    virtual HRESULT ChangeOutputFormat(const WAVEFORMATEX& format, const PcmFormat& pcm) = 0;

private:
    DWORD flags_;
    DWORD size_;
    bool locked_ = false;
};

class DirectSoundBase : public IDirectSound {
public:
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, LPVOID outer) final;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) final;

protected:
    ~DirectSoundBase() override = default;

    // The device's one primary buffer, with a reference for the caller (the same object while it lives).
    virtual HRESULT CreatePrimaryBuffer(IDirectSoundBuffer** buffer) = 0;
    // A new secondary buffer of desc's size in `format`, silent, with a reference for the caller. desc
    // asks for no 3-D control.
    virtual HRESULT CreateSecondaryBuffer(const DSBUFFERDESC& desc, const PcmFormat& format,
                                          IDirectSoundBuffer** buffer) = 0;
    // `level` is from DSSCL_NORMAL to DSSCL_WRITEPRIMARY.
    virtual HRESULT ChangeCooperativeLevel(DWORD level) = 0;
};
