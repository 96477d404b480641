// Wave formats: the 18-byte WAVEFORMATEX header that WAV files and sound buffers describe their samples with,
// and the extensible form whose extra bytes name the sample kind. Laid out byte for byte as in a WAV file's
// "fmt " chunk (no padding), so a header read from a file can be used as it is.
#pragma once

#include "platform/WinTypes.h"

inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    // How many bytes of the format's own data follow this header in memory (0 for PCM).
    WORD cbSize = 0;
};

// WAVE_FORMAT_EXTENSIBLE: a WAVEFORMATEX with cbSize >= 22 followed by these fields.
struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    WORD wValidBitsPerSample = 0;
    DWORD dwChannelMask = 0;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

// The sub-format of integer PCM samples in WAVEFORMATEXTENSIBLE.
inline constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
