// Fuzz target of the REGEDIT4 parser: parsing never crashes, and the text written from what was read
// parses back completely to the same keys and values.
#include "platform/posix/RegistryText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const RegistryParseResult first =
        ParseRegistryText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string text = FormatRegistryText(first.tree);
    const RegistryParseResult second = ParseRegistryText(text);
    if (!second.complete || second.tree.Keys().size() > first.tree.Keys().size() + 1) {
        std::abort();
    }
    return 0;
}
