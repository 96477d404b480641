// The mixer's conversion and summing loops.
#include "platform/sdlaudio/SoundMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Positions are 32.32 fixed point: the whole frame is in the upper 32 bits and the part of a frame
// below, so kOne is one frame and kFraction turns the lower half into 0 ... 1.
constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
constexpr float kFraction = 1.0f / 4294967296.0f;

// One sample of channel `channel` of frame `frame`, on the 16-bit scale.
inline float SampleAt(const MixVoice& v, DWORD frame, int channel)
{
    const BYTE* p = v.data + static_cast<std::size_t>(frame) * v.format.BlockAlign();
    if (v.format.bits == 8) {
        // Unsigned 8-bit silence is 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        return static_cast<float>((static_cast<int>(p[channel]) - 128) * 256);
    }
    std::int16_t s;
    // Copied rather than read through a cast pointer, because data is a byte pointer with no
    // promise of 16-bit alignment.
    std::memcpy(&s, p + 2 * channel, 2);
    return static_cast<float>(s);
}

// The sound's value for output channel `out` of `outChannels` at frame `frame`.
inline float ChannelValue(const MixVoice& v, DWORD frame, int out, int outChannels)
{
    if (v.format.channels == 1) {
        return SampleAt(v, frame, 0);
    }
    if (outChannels == 1) {
        // Halving the sum keeps two full-scale sides within the 16-bit range.
        return 0.5f * (SampleAt(v, frame, 0) + SampleAt(v, frame, 1));
    }
    return SampleAt(v, frame, out);
}

} // namespace

bool ParsePcmFormat(const WAVEFORMATEX& format, PcmFormat* out)
{
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        // The extra bytes may be read only once cbSize says they are there.
        if (format.cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX)) {
            return false;
        }
        WAVEFORMATEXTENSIBLE extensible;
        std::memcpy(static_cast<void*>(&extensible), &format, sizeof extensible); // cbSize bytes follow
        // Padded samples, such as 12 valid bits in a 16-bit container, are refused here.
        if (!(extensible.SubFormat == KSDATAFORMAT_SUBTYPE_PCM) ||
            extensible.wValidBitsPerSample != format.wBitsPerSample) {
            return false;
        }
    } else if (format.wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    if ((format.nChannels != 1 && format.nChannels != 2) ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) || format.nSamplesPerSec < 100 ||
        format.nSamplesPerSec > 200000 ||
        format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) {
        return false;
    }
    // Written only after every check, so a refused format leaves *out as it was.
    out->rate = format.nSamplesPerSec;
    out->channels = format.nChannels;
    out->bits = format.wBitsPerSample;
    return true;
}

float GainOfVolume(LONG volume)
{
    if (volume <= -10000) {
        return 0.0f;
    }
    // For example, -2000 gives 10^-1 = 0.1, and 0 gives 1.
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

SoundMixer::SoundMixer(PcmFormat output, int maxFrames)
{
    SetOutput(output, maxFrames);
}

void SoundMixer::SetOutput(PcmFormat output, int maxFrames)
{
    output_ = output;
    // At least one frame, or a pass in Mix would be empty and its loop would not end.
    maxFrames_ = std::max(maxFrames, 1);
    accumulator_.assign(static_cast<std::size_t>(maxFrames_) * output_.channels, 0.0f);
}

void SoundMixer::Add(MixVoice* voice)
{
    // A voice listed twice would be summed twice and move at double speed.
    if (std::find(voices_.begin(), voices_.end(), voice) == voices_.end()) {
        voices_.push_back(voice);
    }
}

void SoundMixer::Remove(MixVoice* voice)
{
    // The list holds bare pointers, so a voice must be removed before its owner frees it. Removing
    // one that is not listed changes nothing.
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void SoundMixer::Mix(BYTE* out, std::size_t bytes)
{
    const std::size_t block = output_.BlockAlign();
    std::size_t frames = bytes / block;
    const int outChannels = output_.channels;
    while (frames > 0) {
        const int pass =
            static_cast<int>(std::min<std::size_t>(frames, static_cast<std::size_t>(maxFrames_)));
        float* acc = accumulator_.data();
        std::fill(acc, acc + static_cast<std::size_t>(pass) * outChannels, 0.0f);
        for (MixVoice* voice : voices_) {
            // MixVoiceInto takes a remainder by the sound's length, so an empty sound must not
            // reach it.
            if (voice->playing && !voice->held && voice->frames > 0) {
                MixVoiceInto(*voice, acc, pass);
            }
        }
        const std::size_t samples = static_cast<std::size_t>(pass) * outChannels;
        if (output_.bits == 16) {
            for (std::size_t i = 0; i < samples; ++i) {
                // Clipping waits until all voices are summed: 30000 + 10000 - 15000 comes out as
                // 25000, though the partial sum is out of range.
                const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
                const auto s = static_cast<std::int16_t>(std::lrint(v));
                std::memcpy(out + 2 * i, &s, 2);
            }
        } else {
            for (std::size_t i = 0; i < samples; ++i) {
                // 32767 / 256 rounds to 128, and adding 128 gives 256, so a second clamp is needed
                // to fit a byte.
                const long s = std::lrint(std::clamp(acc[i], -32768.0f, 32767.0f) / 256.0f) + 128;
                out[i] = static_cast<BYTE>(std::clamp(s, 0L, 255L));
            }
        }
        out += samples * (output_.bits / 8);
        frames -= static_cast<std::size_t>(pass);
    }
    // out now points past the whole frames. With 4-byte frames, a 4099-byte block ends in 3 bytes
    // of silence.
    std::memset(out, output_.bits == 8 ? 128 : 0, bytes % block);
}

void SoundMixer::MixVoiceInto(MixVoice& v, float* acc, int frames) const
{
    const std::uint64_t end = static_cast<std::uint64_t>(v.frames) * kOne;
    // Frames of the sound per output frame: 22050 Hz into 44100 Hz gives half of kOne. The output
    // rate must not be 0.
    const std::uint64_t step = (static_cast<std::uint64_t>(v.format.rate) << 32) / output_.rate;
    const int outChannels = output_.channels;
    const float gain = v.gain;
    // A position past the end wraps, so the first frame read lies inside the data.
    std::uint64_t pos = v.position % end;
    for (int f = 0; f < frames; ++f) {
        const auto frame = static_cast<DWORD>(pos >> 32);
        const auto fraction = static_cast<std::uint32_t>(pos);
        DWORD next = frame + 1;
        if (next >= v.frames) {
            // The last frame has no successor: a loop blends towards its first frame, while a
            // sound that ends blends with itself and so stays level.
            next = v.looping ? 0 : frame;
        }
        for (int c = 0; c < outChannels; ++c) {
            float s = ChannelValue(v, frame, c, outChannels);
            if (fraction != 0) {
                s += (ChannelValue(v, next, c, outChannels) - s) * (static_cast<float>(fraction) * kFraction);
            }
            acc[f * outChannels + c] += s * gain;
        }
        pos += step;
        if (pos >= end) {
            // The rest of the pass gets nothing from this voice, and later passes skip it because
            // playing is now false.
            if (!v.looping) {
                v.playing = false;
                v.position = 0;
                return;
            }
            // A remainder rather than one subtraction, since a step can exceed a very short sound:
            // in a 3-frame loop, position 10 becomes 1.
            pos %= end;
        }
    }
    v.position = pos;
}
