// The DirectSound contract's checks and fixed answers, ahead of the backend's device calls.
#include "platform/core/SoundBase.h"

// Checks the arguments and the buffer's state for DirectSound calls, answers what needs no device,
// and hands the rest to virtual calls that the backend supplies. CheckDirectSoundCreate covers the
// step before a device is opened. DirectSoundBase then sorts buffer requests into primary and
// secondary, and SoundBufferBase answers by that kind and by the flags given at construction. The
// one state that changes here is the lock flag, which Lock sets and Unlock clears, each only after
// the backend has succeeded.
HRESULT CheckDirectSoundCreate(const GUID* device, IDirectSound** sound, LPVOID outer)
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
    return DS_OK;
}

HRESULT SoundBufferBase::GetCaps(DSBCAPS* caps)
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

HRESULT SoundBufferBase::GetVolume(LONG* volume)
{
    if (volume == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if ((flags_ & DSBCAPS_CTRLVOLUME) == 0) {
        return DSERR_CONTROLUNAVAIL;
    }
    return ReadVolume(volume);
}

HRESULT SoundBufferBase::GetFrequency(DWORD* frequency)
{
    if (frequency == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (IsPrimary() || (flags_ & DSBCAPS_CTRLFREQUENCY) == 0) {
        return DSERR_CONTROLUNAVAIL;
    }
    return ReadFrequency(frequency);
}

HRESULT SoundBufferBase::GetStatus(DWORD* status)
{
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (IsPrimary()) {
        *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING; // the output always plays
        return DS_OK;
    }
    return ReadStatus(status);
}

HRESULT SoundBufferBase::Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2,
                              DWORD* bytes2, DWORD flags)
{
    if (IsPrimary()) {
        return DSERR_PRIOLEVELNEEDED;
    }
    if (part1 == nullptr || bytes1 == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // A second lock is refused until an Unlock has succeeded, even when the two ranges would not
    // overlap.
    if (locked_) {
        return DSERR_INVALIDCALL;
    }
    // DSBLOCK_ENTIREBUFFER wins when both flags are set, and the caller's offset and bytes are
    // then ignored. The write cursor replaces the offset alone.
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
        offset = 0;
        bytes = size_;
    } else if ((flags & DSBLOCK_FROMWRITECURSOR) != 0) {
        offset = WriteCursor();
    }
    // Refusing an offset at or past the end keeps the unsigned size_ - offset below from wrapping
    // around. The limit on bytes keeps the wrapped part from running past offset into the first
    // part.
    if (offset >= size_ || bytes == 0 || bytes > size_) {
        return DSERR_INVALIDPARAM;
    }
    // In a buffer of 1000 bytes, a lock of 300 at offset 900 gives 100 bytes up to the end and 200
    // from the start.
    const DWORD first = bytes > size_ - offset ? size_ - offset : bytes;
    const DWORD second = bytes - first;
    // A caller may leave out the second part only when the range does not wrap; otherwise it would
    // never learn of the remaining bytes.
    if (second > 0 && (part2 == nullptr || bytes2 == nullptr)) {
        return DSERR_INVALIDPARAM;
    }
    LockedParts parts;
    const HRESULT result = LockBytes(offset, first, second, parts);
    if (FAILED(result)) {
        return result;
    }
    // Set only now, so a failed LockBytes leaves the buffer free to lock again and the caller's
    // outputs untouched.
    locked_ = true;
    *part1 = parts.first;
    *bytes1 = parts.firstBytes;
    if (part2 != nullptr) {
        *part2 = parts.second;
    }
    if (bytes2 != nullptr) {
        *bytes2 = parts.secondBytes;
    }
    return DS_OK;
}

HRESULT SoundBufferBase::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2)
{
    if (!locked_) {
        return DSERR_INVALIDCALL;
    }
    const HRESULT result = UnlockBytes(part1, bytes1, part2, bytes2);
    // After a failure the buffer still counts as locked, so the caller can try Unlock again but
    // cannot Lock.
    if (SUCCEEDED(result)) {
        locked_ = false;
    }
    return result;
}

HRESULT SoundBufferBase::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (reserved != 0 || priority != 0) {
        return DSERR_INVALIDPARAM;
    }
    if (IsPrimary()) {
        return DS_OK; // the output always plays
    }
    return StartPlaying((flags & DSBPLAY_LOOPING) != 0);
}

HRESULT SoundBufferBase::SetCurrentPosition(DWORD position)
{
    if (IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    if (position >= size_) {
        return DSERR_INVALIDPARAM;
    }
    return MovePlayPosition(position);
}

HRESULT SoundBufferBase::SetFormat(const WAVEFORMATEX* format)
{
    if (!IsPrimary()) {
        return DSERR_INVALIDCALL;
    }
    if (format == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    // The cooperative levels are ordered numbers, so this refuses DSSCL_NORMAL and lets
    // DSSCL_PRIORITY and those above it through.
    if (CooperativeLevel() < DSSCL_PRIORITY) {
        return DSERR_PRIOLEVELNEEDED;
    }
    PcmFormat pcm;
    if (format->wFormatTag != WAVE_FORMAT_PCM || !ParsePcmFormat(*format, &pcm)) {
        return DSERR_BADFORMAT;
    }
    return ChangeOutputFormat(*format, pcm);
}

HRESULT SoundBufferBase::SetVolume(LONG volume)
{
    if ((flags_ & DSBCAPS_CTRLVOLUME) == 0 || IsPrimary()) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
        return DSERR_INVALIDPARAM;
    }
    return ChangeVolume(volume);
}

HRESULT SoundBufferBase::Stop()
{
    return IsPrimary() ? DS_OK : StopPlaying();
}

HRESULT DirectSoundBase::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                           LPVOID outer)
{
    if (outer != nullptr) {
        return DSERR_NOAGGREGATION;
    }
    if (desc == nullptr || buffer == nullptr || desc->dwSize != sizeof(DSBUFFERDESC)) {
        return DSERR_INVALIDPARAM;
    }
    *buffer = nullptr;
    if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
        // A primary buffer is asked for without a size or format; its format is changed later
        // through SetFormat.
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) {
            return DSERR_INVALIDPARAM;
        }
        return CreatePrimaryBuffer(buffer);
    }
    // The null test must come before ParsePcmFormat, which is handed the dereferenced format.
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
    return CreateSecondaryBuffer(*desc, format, buffer);
}

HRESULT DirectSoundBase::SetCooperativeLevel(HWND /*window*/, DWORD level)
{
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
        return DSERR_INVALIDPARAM;
    }
    return ChangeCooperativeLevel(level);
}
