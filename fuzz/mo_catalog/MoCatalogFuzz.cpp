// Fuzz target of the .mo reader: any bytes either give no catalog or a catalog whose every answer is a
// non-empty NUL-terminated text; reading never crashes or reads outside the file (the sanitizers watch the
// bounds of the reader's copy).
#include "platform/catalog/MoCatalog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto catalog = MoCatalog::Parse(bytes);
    if (catalog == nullptr) {
        return 0;
    }
    // The header is never an answer.
    if (catalog->Find("") != nullptr) {
        std::abort();
    }
    // Every text of the input that could be a key is looked up; an answer is read to its end and is never
    // empty (an empty translation is no translation).
    for (std::size_t at = 0; at < size; ++at) {
        const std::size_t end = bytes.find('\0', at);
        if (end == std::string_view::npos) {
            break;
        }
        if (const char* text = catalog->Find(bytes.substr(at, end - at));
            text != nullptr && std::strlen(text) == 0) {
            std::abort();
        }
        at = end;
    }
    return 0;
}
