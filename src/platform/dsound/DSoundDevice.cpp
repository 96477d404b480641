// The sound device on the system's DirectSound (dsound.dll). The system mixes and converts; this layer keeps
// the promises of the layer's contract that the system does not make: buffers keep their device alive, the
// primary buffer is one object, the formats are the PCM ones the Linux device plays, a sound goes on when
// its window loses the focus, one lock at a time, and lost buffer memory is restored rather than reported.
#include <atomic>
#include <new>

#include "SystemSound.h"
#include "platform/DSound.h"
#include "platform/sdlaudio/SoundMixer.h"

namespace {

class DSoundDevice;

class DSoundBuffer final : public IDirectSoundBuffer {
public:
    DSoundBuffer(DSoundDevice* device, soundsys::Buffer* system, DWORD flags, DWORD size, DWORD blockAlign);

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    HRESULT GetCaps(DSBCAPS* caps) override
    {
        if (caps == nullptr || caps->dwSize != sizeof(DSBCAPS)) {
            return DSERR_INVALIDPARAM;
        }
        caps->dwFlags = flags_;
        caps->dwBufferBytes = size_;
        caps->dwUnlockTransferRate = 0;
        caps->dwPlayCpuOverhead = 0;
        return DS_OK;
    }

    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        std::uint32_t p = 0;
        std::uint32_t w = 0;
        const HRESULT result = soundsys::GetCurrentPosition(system_, &p, &w);
        if (play != nullptr) {
            *play = p;
        }
        if (write != nullptr) {
            *write = IsPrimary() ? w : p;
        }
        return result;
    }

    HRESULT GetVolume(LONG* volume) override
    {
        if (volume == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        if ((flags_ & DSBCAPS_CTRLVOLUME) == 0) {
            return DSERR_CONTROLUNAVAIL;
        }
        std::int32_t value = 0;
        const HRESULT result = soundsys::GetVolume(system_, &value);
        *volume = value;
        return result;
    }

    HRESULT GetFrequency(DWORD* frequency) override
    {
        if (frequency == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        if (IsPrimary() || (flags_ & DSBCAPS_CTRLFREQUENCY) == 0) {
            return DSERR_CONTROLUNAVAIL;
        }
        std::uint32_t value = 0;
        const HRESULT result = soundsys::GetFrequency(system_, &value);
        *frequency = value;
        return result;
    }

    HRESULT GetStatus(DWORD* status) override
    {
        if (status == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        std::uint32_t value = 0;
        const HRESULT result = soundsys::GetStatus(system_, &value);
        *status = IsPrimary() ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING
                              : value & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
        return IsPrimary() ? DS_OK : result;
    }

    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2, DWORD* bytes2,
                 DWORD flags) override
    {
        if (IsPrimary()) {
            return DSERR_PRIOLEVELNEEDED;
        }
        if (part1 == nullptr || bytes1 == nullptr) {
            return DSERR_INVALIDPARAM;
        }
        if (locked_) {
            return DSERR_INVALIDCALL;
        }
        if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
            offset = 0;
            bytes = size_;
        } else if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) {
            DWORD play = 0;
            GetCurrentPosition(&play, &offset);
        }
        if (offset >= size_ || bytes == 0 || bytes > size_) {
            return DSERR_INVALIDPARAM;
        }
        const DWORD second = bytes > size_ - offset ? bytes - (size_ - offset) : 0;
        if (second > 0 && (part2 == nullptr || bytes2 == nullptr)) {
            return DSERR_INVALIDPARAM;
        }
        void* first = nullptr;
        void* rest = nullptr;
        std::uint32_t firstBytes = 0;
        std::uint32_t restBytes = 0;
        HRESULT result = WithRestore([&] {
            return soundsys::Lock(system_, offset, bytes, &first, &firstBytes, &rest, &restBytes, 0);
        });
        if (FAILED(result)) {
            return result;
        }
        locked_ = true;
        *part1 = first;
        *bytes1 = firstBytes;
        if (part2 != nullptr) {
            *part2 = rest;
        }
        if (bytes2 != nullptr) {
            *bytes2 = restBytes;
        }
        return DS_OK;
    }

    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override
    {
        if (reserved != 0 || priority != 0) {
            return DSERR_INVALIDPARAM;
        }
        if (IsPrimary()) {
            return DS_OK; // the output always plays
        }
        return WithRestore([&] { return soundsys::Play(system_, flags & DSBPLAY_LOOPING); });
    }

    HRESULT SetCurrentPosition(DWORD position) override
    {
        if (IsPrimary()) {
            return DSERR_INVALIDCALL;
        }
        if (position >= size_) {
            return DSERR_INVALIDPARAM;
        }
        return soundsys::SetCurrentPosition(system_, position - position % blockAlign_);
    }

    HRESULT SetFormat(const WAVEFORMATEX* format) override;

    HRESULT SetVolume(LONG volume) override
    {
        if ((flags_ & DSBCAPS_CTRLVOLUME) == 0 || IsPrimary()) {
            return DSERR_CONTROLUNAVAIL;
        }
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
            return DSERR_INVALIDPARAM;
        }
        return soundsys::SetVolume(system_, volume);
    }

    HRESULT Stop() override { return IsPrimary() ? DS_OK : soundsys::Stop(system_); }

    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override
    {
        if (!locked_) {
            return DSERR_INVALIDCALL;
        }
        const HRESULT result = soundsys::Unlock(system_, part1, bytes1, part2, bytes2);
        if (SUCCEEDED(result)) {
            locked_ = false;
        }
        return result;
    }

private:
    ~DSoundBuffer() override;
    bool IsPrimary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }

    // A static buffer's memory can be taken by the system (another program's exclusive output); it comes
    // back silent, and the sound manager fills its buffers once only, so the loss shows as silence.
    template <typename Call> HRESULT WithRestore(Call call)
    {
        HRESULT result = call();
        if (result == DSERR_BUFFERLOST && SUCCEEDED(soundsys::Restore(system_))) {
            result = call();
        }
        return result;
    }

    DSoundDevice* device_;
    soundsys::Buffer* system_;
    std::atomic<ULONG> refs_{1};
    DWORD flags_;
    DWORD size_;
    DWORD blockAlign_;
    bool locked_ = false;
};

class DSoundDevice final : public IDirectSound {
public:
    explicit DSoundDevice(soundsys::Device* system) : system_(system) {}

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, LPVOID outer) override
    {
        if (outer != nullptr) {
            return DSERR_NOAGGREGATION;
        }
        if (desc == nullptr || buffer == nullptr || desc->dwSize != sizeof(DSBUFFERDESC)) {
            return DSERR_INVALIDPARAM;
        }
        *buffer = nullptr;
        if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
            return CreatePrimary(*desc, buffer);
        }
        if (desc->lpwfxFormat == nullptr || desc->dwBufferBytes < DSBSIZE_MIN ||
            desc->dwBufferBytes > DSBSIZE_MAX) {
            return DSERR_INVALIDPARAM;
        }
        if ((desc->dwFlags & DSBCAPS_CTRL3D) != 0) {
            return DSERR_CONTROLUNAVAIL;
        }
        PcmFormat format;
        if (!ParsePcmFormat(*desc->lpwfxFormat, &format)) {
            return DSERR_BADFORMAT;
        }
        // Sounds go on when the saver's window loses the focus; the contract's buffers are static.
        const DWORD flags = (desc->dwFlags & ~DSBCAPS_STICKYFOCUS) | DSBCAPS_GLOBALFOCUS | DSBCAPS_STATIC;
        soundsys::Buffer* system = nullptr;
        const HRESULT result =
            soundsys::CreateBuffer(system_, flags, desc->dwBufferBytes, desc->lpwfxFormat, &system);
        if (FAILED(result)) {
            return result;
        }
        auto* made = new (std::nothrow) DSoundBuffer(this, system, desc->dwFlags | DSBCAPS_STATIC,
                                                     desc->dwBufferBytes, format.BlockAlign());
        if (made == nullptr) {
            soundsys::Release(system);
            return DSERR_OUTOFMEMORY;
        }
        // The system fills a new buffer with whatever its memory held; the contract's is silent.
        LPVOID part1 = nullptr;
        DWORD bytes1 = 0;
        if (made->Lock(0, 0, &part1, &bytes1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) == DS_OK) {
            FillSilence(static_cast<BYTE*>(part1), bytes1, format.bits);
            made->Unlock(part1, bytes1, nullptr, 0);
        }
        *buffer = made;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND /*window*/, DWORD level) override
    {
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
            return DSERR_INVALIDPARAM;
        }
        const HRESULT result = soundsys::SetCooperativeLevel(system_, level);
        if (SUCCEEDED(result)) {
            level_ = level;
        }
        return result;
    }

    DWORD Level() const { return level_; }
    void ForgetPrimary(DSoundBuffer* primary)
    {
        if (primary_ == primary) {
            primary_ = nullptr;
        }
    }

private:
    ~DSoundDevice() override { soundsys::Release(system_); }

    static void FillSilence(BYTE* data, DWORD bytes, WORD bits)
    {
        const BYTE silence = bits == 8 ? 0x80 : 0x00;
        for (DWORD i = 0; i < bytes; ++i) {
            data[i] = silence;
        }
    }

    HRESULT CreatePrimary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer)
    {
        if (desc.dwBufferBytes != 0 || desc.lpwfxFormat != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        if (primary_ != nullptr) {
            primary_->AddRef();
            *buffer = primary_;
            return DS_OK;
        }
        soundsys::Buffer* system = nullptr;
        const HRESULT result = soundsys::CreateBuffer(system_, DSBCAPS_PRIMARYBUFFER, 0, nullptr, &system);
        if (FAILED(result)) {
            return result;
        }
        primary_ = new (std::nothrow) DSoundBuffer(this, system, DSBCAPS_PRIMARYBUFFER, 0, 1);
        if (primary_ == nullptr) {
            soundsys::Release(system);
            return DSERR_OUTOFMEMORY;
        }
        *buffer = primary_;
        return DS_OK;
    }

    soundsys::Device* system_;
    std::atomic<ULONG> refs_{1};
    DWORD level_ = 0;
    // Not a reference: the primary buffer holds the device, and tells it when it goes.
    DSoundBuffer* primary_ = nullptr;
};

DSoundBuffer::DSoundBuffer(DSoundDevice* device, soundsys::Buffer* system, DWORD flags, DWORD size,
                           DWORD blockAlign)
    : device_(device), system_(system), flags_(flags), size_(size), blockAlign_(blockAlign)
{
    device_->AddRef();
}

DSoundBuffer::~DSoundBuffer()
{
    soundsys::Release(system_);
    device_->ForgetPrimary(this);
    device_->Release();
}

ULONG DSoundBuffer::Release()
{
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT DSoundBuffer::SetFormat(const WAVEFORMATEX* format)
{
    if (!IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    if (format == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (device_->Level() < DSSCL_PRIORITY) {
        return DSERR_PRIOLEVELNEEDED;
    }
    PcmFormat pcm;
    if (format->wFormatTag != WAVE_FORMAT_PCM || !ParsePcmFormat(*format, &pcm)) {
        return DSERR_BADFORMAT;
    }
    WAVEFORMATEX plain = *format;
    plain.cbSize = 0;
    return soundsys::SetFormat(system_, &plain);
}

} // namespace

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** sound, LPVOID outer)
{
    if (sound == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *sound = nullptr;
    if (outer != nullptr) {
        return DSERR_NOAGGREGATION;
    }
    if (device != nullptr) {
        return DSERR_NODRIVER; // there is one output, the default one
    }
    soundsys::Device* system = nullptr;
    const HRESULT result = soundsys::CreateDevice(&system);
    if (FAILED(result)) {
        // No output, or none that the system can open: the callers go on without sound.
        return result == DSERR_OUTOFMEMORY ? result : DSERR_NODRIVER;
    }
    auto* made = new (std::nothrow) DSoundDevice(system);
    if (made == nullptr) {
        soundsys::Release(system);
        return DSERR_OUTOFMEMORY;
    }
    *sound = made;
    return DS_OK;
}
