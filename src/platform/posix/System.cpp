// System services on Linux: scheduling priority of the calling thread, the desktop's "open" handler
// started without a shell.
#include "platform/System.h"

#include "platform/PlatformDefaults.h"
#include "platform/posix/Spawn.h"

#include <sched.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>


namespace {

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

std::unique_ptr<ShellLauncher>& LauncherSlot()
{
    static std::unique_ptr<ShellLauncher> launcher;
    return launcher;
}

thread_local int t_priority = THREAD_PRIORITY_NORMAL;

} // namespace

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (thread != kCurrentThread) {
        return FALSE;
    }
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    sched_param param{};
    if (priority == THREAD_PRIORITY_IDLE) {
        if (sched_setscheduler(0, SCHED_IDLE, &param) == 0 || setpriority(PRIO_PROCESS, tid, 19) == 0) {
            t_priority = priority;
            return TRUE;
        }
        return FALSE;
    }
    // Leaving SCHED_IDLE is allowed without privileges; a raised nice value may stay where it is.
    sched_setscheduler(0, SCHED_OTHER, &param);
    setpriority(PRIO_PROCESS, tid, priority < 0 ? 10 : 0);
    t_priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    return thread == kCurrentThread ? t_priority : THREAD_PRIORITY_NORMAL;
}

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
    const bool started = ActiveShellLauncher().Launch({"xdg-open", file});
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

HRESULT CoInitialize(LPVOID /*reserved*/)
{
    return S_OK;
}

void CoUninitialize() {}

BOOL GetVersionEx(OSVERSIONINFO* info)
{
    if (info == nullptr || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) {
        return FALSE;
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}
