// Fuzz target: any bytes loaded as the playlist file (mp3.cfg), then played through in both orders and
// edited. (Saving is left out: it puts every file on disk, which would slow the fuzzer down a hundredfold.)
#include <cstddef>
#include <cstdint>
#include <string>

#include "../FuzzScratch.h"
#include "config/Playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_scratch::ScratchFolder("playlist") + "/mp3.cfg";
    if (!fuzz_scratch::WriteInput(path, data, size)) {
        return 0;
    }
    Playlist list;
    list.Load(path.c_str());
    for (int i = 0; i <= list.Count() && i < 64; ++i) {
        list.NextTrack();
    }
    list.random = !list.random;
    list.NextTrack();
    if (list.Count() > 0) {
        list.Remove(list.Entries().front().c_str());
    }
    return 0;
}
