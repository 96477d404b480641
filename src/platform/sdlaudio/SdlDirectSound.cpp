// The sound device on SDL2 audio: one SDL output device opened in the primary buffer's format, whose callback
// (on SDL's audio thread) runs the mixer over the secondary buffers. The device's mutex guards everything the
// callback reads; the callback takes it for one block, allocates nothing and touches no other lock. The
// contract's checks and fixed answers come from core/SoundBase.h.
#include <SDL.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/SoundBase.h"

namespace {

// About 20 ms of output per callback: a power of two, as SDL asks.
Uint16 BlockFrames(DWORD rate)
{
    // Doubles from 256 until it covers rate / 50 or reaches 8192. At 22050 Hz the target is 441
    // frames, so 512 comes back; at 44100 Hz it is 882, so 1024, about 23 ms.
    Uint16 frames = 256;
    while (frames < 8192 && frames < rate / 50) {
        frames = static_cast<Uint16>(frames * 2);
    }
    return frames;
}

// SDL's output thread starts with the scheduling of the thread that opens the device. The program's thread
// may run at idle priority (SCHED_IDLE), which would let any busy process starve the sound; while one of
// these lives, the calling thread runs at the normal policy, so the output thread starts there.
class NormalSchedulingWhileOpening {
public:
    NormalSchedulingWhileOpening()
    {
        // Only SCHED_IDLE is lifted; any other policy, or a failed query, leaves the thread as it
        // was. The old policy and parameters are kept for the destructor.
        if (pthread_getschedparam(pthread_self(), &policy_, &param_) == 0 && policy_ == SCHED_IDLE) {
            const sched_param normal{};
            // Remembers whether the change took effect, so the destructor restores only what was
            // really changed.
            lifted_ = pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal) == 0;
        }
    }
    // Acts on the calling thread, so the object must be a local of the thread that opens the
    // device and end there.
    ~NormalSchedulingWhileOpening()
    {
        if (lifted_) {
            pthread_setschedparam(pthread_self(), policy_, &param_);
        }
    }
    NormalSchedulingWhileOpening(const NormalSchedulingWhileOpening&) = delete;
    NormalSchedulingWhileOpening& operator=(const NormalSchedulingWhileOpening&) = delete;

private:
    int policy_ = SCHED_OTHER;
    sched_param param_{};
    bool lifted_ = false;
};

// What the device object and its buffers share; lives until the last of them is released.
class SoundOutput {
public:
    SoundOutput() : mixer_(PcmFormat{}, 1) {}
    // Each constructed output owns one count of SDL's audio subsystem, taken in DirectSoundCreate.
    // The device goes first, since its callback uses the mutex and the mixer of this object.
    ~SoundOutput()
    {
        Close();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the SDL device in `format` (SDL converts to whatever the hardware takes); false when it cannot.
    bool Open(const PcmFormat& format)
    {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(format.rate);
        // 8-bit PCM is unsigned; anything else is handed over as signed 16-bit samples in the
        // machine's byte order.
        want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = BlockFrames(format.rate);
        want.callback = &SoundOutput::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // The mixer is sized before the device exists, so the callback never sees it change.
        mixer_.SetOutput(format, want.samples);
        {
            NormalSchedulingWhileOpening normal;
            // The final 0 permits no deviation from `want`, so SDL converts behind the callback
            // and `have` needs no reading.
            device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        if (device_ == 0) {
            return false;
        }
        // SDL opens a device paused; the callback begins to run only after this call.
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    // Must not be called with Mutex() held: closing waits for a running callback, which may itself
    // be waiting for that mutex. Calling it again is harmless, because device_ is cleared.
    void Close()
    {
        if (device_ != 0) {
            SDL_CloseAudioDevice(device_); // waits for the audio thread to finish
            device_ = 0;
        }
    }

    // A new output format; the old one comes back when the new one cannot be opened.
    HRESULT Reopen(const PcmFormat& format)
    {
        // A copy, because Open puts the new format into the mixer even when the device then fails
        // to open.
        const PcmFormat old = mixer_.Output();
        // The same format keeps the running device and avoids a gap in the sound. Without a
        // device, even the same format is tried again.
        if (device_ != 0 && format == old) {
            return DS_OK;
        }
        // The old device must be gone before Open resizes the mixer, or the callback could be
        // mixing during the change.
        Close();
        if (Open(format)) {
            return DS_OK;
        }
        // Also puts the old format back into the mixer. The caller gets the error whether or not
        // this succeeds; if it fails too, device_ stays 0 and a later call tries again.
        Open(old);
        return DSERR_GENERIC;
    }

    std::mutex& Mutex() { return mutex_; }
    SoundMixer& Mixer() { return mixer_; } // with Mutex() held
    // Shared here because the device object sets it and the primary buffer's SetFormat reads it.
    // The initial 0 counts as below priority level.
    DWORD level = 0;                       // cooperative level

private:
    // Static because SDL calls a plain function pointer; `self` is the userdata set in Open, and
    // `length` is in bytes.
    static void SDLCALL Callback(void* self, Uint8* stream, int length)
    {
        auto* output = static_cast<SoundOutput*>(self);
        std::lock_guard<std::mutex> lock(output->mutex_);
        output->mixer_.Mix(stream, static_cast<std::size_t>(length));
    }

    std::mutex mutex_;
    SoundMixer mixer_;
    SDL_AudioDeviceID device_ = 0;
};

class SdlSoundBuffer final : public SoundBufferBase {
public:
    // The primary buffer.
    explicit SdlSoundBuffer(std::shared_ptr<SoundOutput> output)
        : SoundBufferBase(DSBCAPS_PRIMARYBUFFER, 0), output_(std::move(output))
    {
    }
    // A secondary buffer of `size` bytes of silence; data() is null when the memory could not be had.
    SdlSoundBuffer(std::shared_ptr<SoundOutput> output, DWORD flags, DWORD size, const PcmFormat& format)
        : SoundBufferBase(flags | DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE, size), output_(std::move(output)),
          data_(new (std::nothrow) BYTE[size])
    {
        if (data_) {
            std::memset(data_.get(), format.bits == 8 ? 128 : 0, size);
        }
        voice_.data = data_.get();
        voice_.frames = size / format.BlockAlign();
        voice_.format = format;
    }

    // To be checked before Attach, so that a voice without memory never joins the mix.
    bool Made() const { return IsPrimary() || data_ != nullptr; }

    // Joins the mix; false when there is no memory for it.
    bool Attach()
    {
        std::lock_guard<std::mutex> lock(output_->Mutex());
        try {
            output_->Mixer().Add(&voice_);
        } catch (const std::bad_alloc&) {
            // attached_ stays false here, so a later Release does not try to remove a voice that
            // was not added.
            return false;
        }
        attached_ = true;
        return true;
    }

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is read from the atomic decrement itself, so just one caller sees it reach
        // zero.
        const ULONG left = --refs_;
        if (left == 0) {
            if (attached_) {
                // The voice leaves the mix before its memory is freed. The lock must end with this
                // block: deleting the buffer may drop the last reference to the output, which
                // destroys the mutex and waits for the callback.
                std::lock_guard<std::mutex> lock(output_->Mutex());
                output_->Mixer().Remove(&voice_);
            }
            delete this;
        }
        return left;
    }

    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        DWORD position = 0;
        if (!IsPrimary()) {
            std::lock_guard<std::mutex> lock(output_->Mutex());
            position = PlayPosition();
        }
        if (play != nullptr) {
            *play = position;
        }
        if (write != nullptr) {
            *write = position;
        }
        return DS_OK;
    }

private:
    ~SdlSoundBuffer() override = default;

    // In bytes, with the output's mutex held.
    DWORD PlayPosition() const
    {
        return static_cast<DWORD>(voice_.position >> 32) * voice_.format.BlockAlign();
    }

    DWORD WriteCursor() override
    {
        std::lock_guard<std::mutex> lock(output_->Mutex());
        return PlayPosition();
    }

    HRESULT LockBytes(DWORD offset, DWORD first, DWORD second, LockedParts& parts) override
    {
        std::lock_guard<std::mutex> lock(output_->Mutex());
        if (voice_.playing) {
            // The mix is reading this memory: the caller writes a copy that Unlock puts in place.
            staging_ = std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[first + second]);
            if (!staging_) {
                return DSERR_OUTOFMEMORY;
            }
            std::memcpy(staging_.get(), data_.get() + offset, first);
            std::memcpy(staging_.get() + first, data_.get(), second);
            parts.first = staging_.get();
            parts.second = second > 0 ? staging_.get() + first : nullptr;
        } else {
            // Written in place; should the buffer start playing meanwhile, the mix skips it until Unlock.
            voice_.held = true;
            parts.first = data_.get() + offset;
            parts.second = second > 0 ? data_.get() : nullptr;
        }
        parts.firstBytes = first;
        parts.secondBytes = second;
        lockOffset_ = offset;
        lockFirst_ = first;
        lockSecond_ = second;
        lockPart1_ = parts.first;
        return DS_OK;
    }

    HRESULT UnlockBytes(LPVOID part1, DWORD bytes1, LPVOID /*part2*/, DWORD bytes2) override
    {
        if (part1 != lockPart1_ || bytes1 > lockFirst_ || bytes2 > lockSecond_) {
            return DSERR_INVALIDPARAM;
        }
        std::lock_guard<std::mutex> lock(output_->Mutex());
        if (staging_) {
            std::memcpy(data_.get() + lockOffset_, staging_.get(), lockFirst_);
            std::memcpy(data_.get(), staging_.get() + lockFirst_, lockSecond_);
            staging_.reset();
        }
        voice_.held = false;
        return DS_OK;
    }

    HRESULT ReadVolume(LONG* volume) override
    {
        *volume = volume_;
        return DS_OK;
    }

    HRESULT ReadFrequency(DWORD* frequency) override
    {
        *frequency = voice_.format.rate;
        return DS_OK;
    }

    HRESULT ReadStatus(DWORD* status) override
    {
        std::lock_guard<std::mutex> lock(output_->Mutex());
        *status = voice_.playing ? (DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }

    HRESULT StartPlaying(bool looping) override
    {
        std::lock_guard<std::mutex> lock(output_->Mutex());
        voice_.playing = true;
        voice_.looping = looping;
        return DS_OK;
    }

    HRESULT StopPlaying() override
    {
        std::lock_guard<std::mutex> lock(output_->Mutex());
        voice_.playing = false;
        return DS_OK;
    }

    HRESULT MovePlayPosition(DWORD position) override
    {
        std::lock_guard<std::mutex> lock(output_->Mutex());
        voice_.position = static_cast<std::uint64_t>(position / voice_.format.BlockAlign()) << 32;
        return DS_OK;
    }

    HRESULT ChangeVolume(LONG volume) override
    {
        const float gain = GainOfVolume(volume);
        std::lock_guard<std::mutex> lock(output_->Mutex());
        volume_ = volume;
        voice_.gain = gain;
        return DS_OK;
    }

    DWORD CooperativeLevel() const override { return output_->level; }

    HRESULT ChangeOutputFormat(const WAVEFORMATEX& /*format*/, const PcmFormat& pcm) override
    {
        return output_->Reopen(pcm);
    }

    std::shared_ptr<SoundOutput> output_;
    std::atomic<ULONG> refs_{1};
    std::unique_ptr<BYTE[]> data_;
    MixVoice voice_;
    LONG volume_ = 0;
    bool attached_ = false;
    DWORD lockOffset_ = 0;
    DWORD lockFirst_ = 0;
    DWORD lockSecond_ = 0;
    LPVOID lockPart1_ = nullptr;
    // Set only between a Lock made during playback and its Unlock.
    std::unique_ptr<BYTE[]> staging_;
};

class SdlDirectSound final : public DirectSoundBase {
public:
    explicit SdlDirectSound(std::shared_ptr<SoundOutput> output) : output_(std::move(output)) {}

    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0) {
            if (primary_ != nullptr) {
                // Gives up only the device's own reference; a caller that still holds the primary
                // buffer keeps it alive.
                primary_->Release();
            }
            delete this;
        }
        return left;
    }

private:
    ~SdlDirectSound() override = default;

    HRESULT CreatePrimaryBuffer(IDirectSoundBuffer** buffer) override
    {
        if (primary_ == nullptr) {
            primary_ = new (std::nothrow) SdlSoundBuffer(output_);
            if (primary_ == nullptr) {
                return DSERR_OUTOFMEMORY;
            }
        }
        primary_->AddRef();
        *buffer = primary_;
        return DS_OK;
    }

    HRESULT CreateSecondaryBuffer(const DSBUFFERDESC& desc, const PcmFormat& format,
                                  IDirectSoundBuffer** buffer) override
    {
        auto* made = new (std::nothrow) SdlSoundBuffer(output_, desc.dwFlags, desc.dwBufferBytes, format);
        if (made == nullptr || !made->Made() || !made->Attach()) {
            if (made != nullptr) {
                made->Release();
            }
            return DSERR_OUTOFMEMORY;
        }
        *buffer = made;
        return DS_OK;
    }

    HRESULT ChangeCooperativeLevel(DWORD level) override
    {
        output_->level = level;
        return DS_OK;
    }

    std::shared_ptr<SoundOutput> output_;
    std::atomic<ULONG> refs_{1};
    SdlSoundBuffer* primary_ = nullptr;
};

} // namespace

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** sound, LPVOID outer)
{
    if (const HRESULT refusal = CheckDirectSoundCreate(device, sound, outer); refusal != DS_OK) {
        return refusal;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return DSERR_NODRIVER;
    }
    std::shared_ptr<SoundOutput> output;
    try {
        output = std::make_shared<SoundOutput>();
    } catch (const std::bad_alloc&) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSERR_OUTOFMEMORY;
    }
    if (!output->Open(PcmFormat{})) {
        return DSERR_NODRIVER; // the output's destructor gives the subsystem back
    }
    auto* made = new (std::nothrow) SdlDirectSound(std::move(output));
    if (made == nullptr) {
        return DSERR_OUTOFMEMORY;
    }
    *sound = made;
    return DS_OK;
}
