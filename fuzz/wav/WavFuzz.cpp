// Fuzz target: any bytes opened as a WAV file; the sound data is read in pieces whose size the input's last
// byte chooses, read again after ResetFile (it must come out the same), and what the sound device could play
// is mixed, looping, into a block of output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../FuzzScratch.h"
#include "audio/WaveReader.h"
#include "platform/sdlaudio/SoundMixer.h"

namespace {

// All the sound data, read `piece` bytes at a time; false when a read fails.
bool ReadAll(CWaveReader& reader, DWORD piece, std::vector<BYTE>& out)
{
    std::vector<BYTE> block(piece);
    while (reader.Remaining() > 0) {
        DWORD read = 0;
        if (reader.Read(block.data(), piece, &read) != 0 || read == 0) {
            return false;
        }
        out.insert(out.end(), block.begin(), block.begin() + read);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_scratch::ScratchFolder("wav") + "/input.wav";
    if (!fuzz_scratch::WriteInput(path, data, size)) {
        return 0;
    }
    CWaveReader reader;
    if (reader.Open(path.c_str()) != 0) {
        return 0;
    }
    // The reader never promises more than the file holds.
    if (reader.DataSize() > size) {
        std::abort();
    }
    const DWORD piece = 1 + (size > 0 ? data[size - 1] : 0) * 37u;
    std::vector<BYTE> first;
    std::vector<BYTE> again;
    if (!ReadAll(reader, piece, first) || reader.ResetFile() != 0 || !ReadAll(reader, 4096, again)) {
        return 0;
    }
    if (first != again || first.size() != reader.DataSize()) {
        std::abort();
    }

    PcmFormat format;
    if (!ParsePcmFormat(*reader.Format(), &format) || first.size() < format.BlockAlign()) {
        return 0;
    }
    MixVoice voice;
    voice.data = first.data();
    voice.frames = static_cast<DWORD>(first.size() / format.BlockAlign());
    voice.format = format;
    voice.playing = true;
    voice.looping = (piece & 1) != 0;
    SoundMixer mixer(PcmFormat{22050, 2, 16}, 256);
    mixer.Add(&voice);
    std::vector<BYTE> out(1000 * 4);
    mixer.Mix(out.data(), out.size());
    return 0;
}
