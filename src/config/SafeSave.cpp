// Settings files are replaced through a temporary file in the same folder, so the rename is atomic.
#include "config/SafeSave.h"

#include <cstdio>

#include "log/TraceLog.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"
#include "platform/Translation.h"

namespace {

// The one message of a settings file that is replaced although it was not read whole.
void TellKeptAside(const std::string& file, const std::string& copy)
{
    g_screenSaverLog.Printf("Not read whole, kept aside: %s", copy.c_str());
    const std::string told = FormatText(
        Translate("aquarium: %s could not be read whole; it is kept as %s and written anew"), {file, copy});
    std::fprintf(stderr, "%s\n", told.c_str());
}

} // namespace

bool SaveReplacing(const char* path,
                   const std::function<SettingsFileRead(const std::string& realPath)>& readBack,
                   const std::function<bool(const std::string& temporaryPath)>& write)
{
    if (path == nullptr || *path == '\0') {
        return false;
    }
    const std::string target = FollowLinks(ResolvePath(path, PathAccess::Write));
    RemoveStaleTemporaries(target);
    if (readBack && readBack(target) == SettingsFileRead::NotWhole) {
        const std::string copy = KeepAsideCopy(target);
        if (copy.empty()) {
            return false;
        }
        TellKeptAside(target, copy);
    }
    const std::string temporary = TemporaryNameBeside(target);
    if (write(temporary) &&
        MoveFileEx(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFile(temporary.c_str());
    return false;
}

void RemoveStaleSaves(const char* path)
{
    if (path != nullptr && *path != '\0') {
        RemoveStaleTemporaries(FollowLinks(ResolvePath(path, PathAccess::Write)));
    }
}
