// Builds WAV files byte by byte for the tests: chunks, a "fmt " chunk of any size and kind, PCM data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wav {

inline std::string Le16(std::uint16_t v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
inline std::string Le32(std::uint32_t v)
{
    return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16));
}

// A chunk with its pad byte; `size` overrides the size written in the header.
inline std::string Chunk(const std::string& id, const std::string& data, std::int64_t size = -1)
{
    std::string out = id + Le32(static_cast<std::uint32_t>(size < 0 ? data.size() : size)) + data;
    if (data.size() % 2 != 0) {
        out.push_back('\0');
    }
    return out;
}

// The 16 bytes every "fmt " chunk starts with.
inline std::string FormatFields(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                std::uint16_t bits)
{
    const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) + Le16(bits);
}

inline std::string Riff(const std::string& chunks)
{
    return Chunk("RIFF", "WAVE" + chunks);
}

inline std::string Pcm16(const std::vector<std::int16_t>& samples)
{
    std::string out;
    for (std::int16_t s : samples) {
        out += Le16(static_cast<std::uint16_t>(s));
    }
    return out;
}

// A plain PCM file.
inline std::string PcmFile(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                           const std::string& data)
{
    return Riff(Chunk("fmt ", FormatFields(1, channels, rate, bits)) + Chunk("data", data));
}

// The extensible form: cbSize 22, valid bits, channel mask and the sub-format GUID (PCM unless told).
inline std::string ExtensibleFields(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                    bool pcm = true)
{
    const std::string pcmGuid("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    const std::string otherGuid("\x03\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    return FormatFields(0xFFFE, channels, rate, bits) + Le16(22) + Le16(bits) + Le32(channels == 2 ? 3 : 4) +
           (pcm ? pcmGuid : otherGuid);
}

} // namespace wav
