// Fuzz target: any bytes loaded as the playlist file (mp3.cfg), then played through in both orders and
// saved again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../FuzzScratch.h"
#include "config/Playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string folder = fuzz_scratch::ScratchFolder("playlist");
    const std::string path = folder + "/mp3.cfg";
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
    list.Save((folder + "/saved.cfg").c_str());
    return 0;
}
