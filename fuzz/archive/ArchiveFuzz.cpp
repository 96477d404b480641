// Fuzz target: any bytes unpacked as a content archive into a scratch destination. Besides memory errors it
// catches escapes: after each run nothing may exist in the scratch folder but the input and the
// destination.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "../FuzzScratch.h"
#include "platform/Files.h"
#include "ui/ContentInstaller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& scratch = fuzz_scratch::ScratchFolder("archive");
    const std::string input = scratch + "/input.zip";
    const std::string destination = scratch + "/out";
    std::error_code ignored;
    std::filesystem::remove_all(destination, ignored);
    std::filesystem::create_directories(destination + "/inner");
    if (size == 0 || !fuzz_scratch::WriteInput(input, data, size)) {
        return 0;
    }
    const std::filesystem::path previous = std::filesystem::current_path(ignored);
    SetCurrentDirectory(scratch.c_str());
    ContentInstaller installer;
    installer.ExtractArchive(input, "out\\inner");
    std::filesystem::current_path(previous, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(scratch)) {
        const std::string name = entry.path().filename().string();
        if (name != "input.zip" && name != "out") {
            std::abort(); // an entry was written outside its destination
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(destination)) {
        if (entry.path().filename() != "inner") {
            std::abort();
        }
    }
    return 0;
}
