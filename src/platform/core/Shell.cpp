// The shell's "open" verb over the installed launcher: the checks that keep a caller's file from becoming a
// command or an option, and the values ShellExecute returns, the same on every system. The launcher starts
// the backend's program (core/ShellProgram.h). In a file of its own: the default launcher belongs to the
// library flavour.
#include "platform/PlatformDefaults.h"
#include "platform/System.h"
#include "platform/core/ShellProgram.h"

#include <strings.h>

namespace {

std::unique_ptr<ShellLauncher>& LauncherSlot()
{
    static std::unique_ptr<ShellLauncher> launcher;
    return launcher;
}

} // namespace

HINSTANCE ShellExecute(HWND /*window*/, LPCSTR verb, LPCSTR file, LPCSTR /*parameters*/, LPCSTR /*directory*/,
                       int /*show*/)
{
    constexpr std::uintptr_t kNoAssociation = 31;
    constexpr std::uintptr_t kFileNotFound = 2;
    constexpr std::uintptr_t kSuccess = 42;
    if ((verb != nullptr && strcasecmp(verb, "open") != 0) || file == nullptr || file[0] == '\0' ||
        file[0] == '-') {
        return reinterpret_cast<HINSTANCE>(kNoAssociation);
    }
    const bool started = ActiveShellLauncher().Launch({ShellOpenProgram(), file});
    return reinterpret_cast<HINSTANCE>(started ? kSuccess : kFileNotFound);
}

void InstallShellLauncher(std::unique_ptr<ShellLauncher> launcher)
{
    LauncherSlot() = std::move(launcher);
}

ShellLauncher& ActiveShellLauncher()
{
    auto& slot = LauncherSlot();
    if (!slot) {
        slot = CreateDefaultShellLauncher();
    }
    return *slot;
}
