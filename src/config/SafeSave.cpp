// Settings files are replaced through a temporary file in the same folder, so the rename is atomic.
#include "config/SafeSave.h"

#include <random>

#include "platform/Files.h"

namespace {

std::string TemporaryNameFor(const std::string& target)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string name = target + ".new-";
    // Turns 32 random bits into eight hex digits, lowest four bits first: 0x1a2b3c4d gives
    // "d4c3b2a1".
    for (unsigned bits = random(), i = 0; i < 8; ++i, bits >>= 4) {
        name.push_back(kDigits[bits & 0xF]);
    }
    return name;
}

} // namespace

bool SaveReplacing(const char* path, const std::function<bool(const std::string& temporaryPath)>& write)
{
    if (path == nullptr || *path == '\0') {
        return false;
    }
    // Resolved before the temporary name is built from it, so both files share one folder.
    const std::string target = ResolvePath(path, PathAccess::Write);
    const std::string temporary = TemporaryNameFor(target);
    if (write(temporary) &&
        MoveFileEx(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    // Reached when `write` fails and also when the move fails, so neither leaves the temporary
    // file behind.
    DeleteFile(temporary.c_str());
    return false;
}
