// Fuzz target: any bytes read as config.cfg and as def.cfg into a configuration record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../FuzzScratch.h"
#include "config/Configuration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_scratch::ScratchFolder("config") + "/config.cfg";
    if (!fuzz_scratch::WriteInput(path, data, size)) {
        return 0;
    }
    Configuration config;
    config.LoadConfigFile(path.c_str());
    config.LoadDefaults(path.c_str());
    return 0;
}
