// A found registry value copied out to the caller as RegQueryValueEx promises.
#include "platform/core/RegistryAnswers.h"

#include <cstring>

// Writes the type before any size check, so a caller that asked for it has it even when the answer
// is ERROR_MORE_DATA.
LONG CopyRegistryValueOut(DWORD valueType, const BYTE* bytes, std::size_t count, DWORD* type, BYTE* data,
                          DWORD* size)
{
    if (type != nullptr) {
        *type = valueType;
    }
    const auto needed = static_cast<DWORD>(count);
    if (data == nullptr) {
        if (size != nullptr) {
            *size = needed;
        }
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // memcpy needs valid pointers even for a count of zero, so an empty value skips it.
    if (needed > 0) {
        std::memcpy(data, bytes, needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}
