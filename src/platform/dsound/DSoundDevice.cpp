// The sound device on the system's DirectSound (dsound.dll). The system mixes and converts; the contract's
// checks and fixed answers come from core/SoundBase.h (the formats the Linux device plays, one lock at a
// time), and this device adds the promises that the system does not make: buffers keep their device alive,
// the primary buffer is one object, new buffers are silent, a sound goes on when its window loses the focus,
// and lost buffer memory is restored rather than reported.
#include <atomic>
#include <new>

#include "SystemSound.h"
#include "platform/core/SoundBase.h"

namespace {

class DSoundDevice;

class DSoundBuffer final : public SoundBufferBase {
public:
    DSoundBuffer(DSoundDevice* device, soundsys::Buffer* system, DWORD flags, DWORD size, DWORD blockAlign);

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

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

private:
    ~DSoundBuffer() override;

    DWORD WriteCursor() override
    {
        DWORD play = 0;
        DWORD write = 0;
        GetCurrentPosition(&play, &write);
        return write;
    }

    HRESULT LockBytes(DWORD offset, DWORD first, DWORD second, LockedParts& parts) override
    {
        std::uint32_t firstBytes = 0;
        std::uint32_t secondBytes = 0;
        const HRESULT result = WithRestore([&] {
            return soundsys::Lock(system_, offset, first + second, &parts.first, &firstBytes, &parts.second,
                                  &secondBytes, 0);
        });
        parts.firstBytes = firstBytes;
        parts.secondBytes = secondBytes;
        return result;
    }

    HRESULT UnlockBytes(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) override
    {
        return soundsys::Unlock(system_, part1, bytes1, part2, bytes2);
    }

    HRESULT ReadVolume(LONG* volume) override
    {
        std::int32_t value = 0;
        const HRESULT result = soundsys::GetVolume(system_, &value);
        *volume = value;
        return result;
    }

    HRESULT ReadFrequency(DWORD* frequency) override
    {
        std::uint32_t value = 0;
        const HRESULT result = soundsys::GetFrequency(system_, &value);
        *frequency = value;
        return result;
    }

    HRESULT ReadStatus(DWORD* status) override
    {
        std::uint32_t value = 0;
        const HRESULT result = soundsys::GetStatus(system_, &value);
        *status = value & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
        return result;
    }

    HRESULT StartPlaying(bool looping) override
    {
        return WithRestore([&] { return soundsys::Play(system_, looping ? DSBPLAY_LOOPING : 0); });
    }

    HRESULT StopPlaying() override { return soundsys::Stop(system_); }

    HRESULT MovePlayPosition(DWORD position) override
    {
        return soundsys::SetCurrentPosition(system_, position - position % blockAlign_);
    }

    HRESULT ChangeVolume(LONG volume) override { return soundsys::SetVolume(system_, volume); }

    DWORD CooperativeLevel() const override;

    HRESULT ChangeOutputFormat(const WAVEFORMATEX& format, const PcmFormat& /*pcm*/) override
    {
        WAVEFORMATEX plain = format;
        plain.cbSize = 0;
        return soundsys::SetFormat(system_, &plain);
    }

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
    DWORD blockAlign_;
};

class DSoundDevice final : public DirectSoundBase {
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

    DWORD Level() const { return level_; }
    void ForgetPrimary(DSoundBuffer* primary)
    {
        if (primary_ == primary) {
            primary_ = nullptr;
        }
    }

private:
    ~DSoundDevice() override { soundsys::Release(system_); }

    HRESULT CreateSecondaryBuffer(const DSBUFFERDESC& desc, const PcmFormat& format,
                                  IDirectSoundBuffer** buffer) override
    {
        // Sounds go on when the saver's window loses the focus; the contract's buffers are static.
        const DWORD flags = (desc.dwFlags & ~DSBCAPS_STICKYFOCUS) | DSBCAPS_GLOBALFOCUS | DSBCAPS_STATIC;
        soundsys::Buffer* system = nullptr;
        const HRESULT result =
            soundsys::CreateBuffer(system_, flags, desc.dwBufferBytes, desc.lpwfxFormat, &system);
        if (FAILED(result)) {
            return result;
        }
        auto* made = new (std::nothrow) DSoundBuffer(this, system, desc.dwFlags | DSBCAPS_STATIC,
                                                     desc.dwBufferBytes, format.BlockAlign());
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

    HRESULT ChangeCooperativeLevel(DWORD level) override
    {
        const HRESULT result = soundsys::SetCooperativeLevel(system_, level);
        if (SUCCEEDED(result)) {
            level_ = level;
        }
        return result;
    }

    static void FillSilence(BYTE* data, DWORD bytes, WORD bits)
    {
        const BYTE silence = bits == 8 ? 0x80 : 0x00;
        for (DWORD i = 0; i < bytes; ++i) {
            data[i] = silence;
        }
    }

    HRESULT CreatePrimaryBuffer(IDirectSoundBuffer** buffer) override
    {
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
    : SoundBufferBase(flags, size), device_(device), system_(system), blockAlign_(blockAlign)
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

DWORD DSoundBuffer::CooperativeLevel() const
{
    return device_->Level();
}

} // namespace

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** sound, LPVOID outer)
{
    if (const HRESULT refusal = CheckDirectSoundCreate(device, sound, outer); refusal != DS_OK) {
        return refusal;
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
