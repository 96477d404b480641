// The sound device's mixer: sums the playing sounds, each in its own PCM format, into one block of output in
// the output's format. Sample sizes and channel counts are converted on the way (8-bit is unsigned, 16-bit
// signed; mono is copied to both sides, stereo averaged into mono), sample rates by linear interpolation, so
// a sound at the output's own rate comes out sample for sample. Knows nothing of threads or of the output
// device: its owner serialises calls (Mix on the output's thread, everything else on the caller's).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/WaveFormat.h"

// Integer PCM, interleaved: 8 or 16 bits per sample, 1 or 2 channels.
struct PcmFormat {
    DWORD rate = 22050;
    WORD channels = 2;
    WORD bits = 16;

    DWORD BlockAlign() const { return static_cast<DWORD>(channels) * bits / 8; }
    bool operator==(const PcmFormat&) const = default;
};

// The PCM format that `format` describes (WAVE_FORMAT_PCM, or WAVE_FORMAT_EXTENSIBLE whose extra bytes name
// integer PCM); false for anything the mixer cannot play: other sample kinds, other sizes or channel counts,
// a rate outside 100 ... 200 000, or a block align that is not channels * bits / 8.
bool ParsePcmFormat(const WAVEFORMATEX& format, PcmFormat* out);

// One sound as the mixer sees it. Its owner keeps it alive while it is added and changes it only between
// Mix calls.
struct MixVoice {
    const BYTE* data = nullptr;
    DWORD frames = 0; // whole sample frames in data
    PcmFormat format;
    bool playing = false;
    bool looping = false;
    bool held = false;          // skipped without moving (its memory is being written in place)
    std::uint64_t position = 0; // in frames of the sound, 32.32 fixed point
    float gain = 1.0f;
};

class SoundMixer {
public:
    // Mix produces at most `maxFrames` frames per pass internally; longer blocks take several passes.
    SoundMixer(PcmFormat output, int maxFrames);

    const PcmFormat& Output() const { return output_; }
    // A new output format; every voice keeps its position.
    void SetOutput(PcmFormat output, int maxFrames);

    void Add(MixVoice* voice);
    void Remove(MixVoice* voice);
    // Room for `count` voices without allocating in Add.
    void Reserve(std::size_t count) { voices_.reserve(count); }

    // Fills `bytes` bytes of output (whole frames; a trailing part frame is silence) with the sum of the
    // playing voices and moves them on. A voice that is not looping stops at its end and goes back to its
    // first frame. Never allocates.
    void Mix(BYTE* out, std::size_t bytes);

private:
    void MixVoiceInto(MixVoice& voice, float* acc, int frames) const;

    PcmFormat output_;
    std::vector<MixVoice*> voices_;
    std::vector<float> accumulator_;
    int maxFrames_ = 0;
};

// The linear gain of a DirectSound volume in hundredths of a decibel: 10^(volume / 2000), and exactly 0 at
// -10000 and below.
float GainOfVolume(LONG volume);
