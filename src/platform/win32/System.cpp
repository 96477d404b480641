// System services on Windows: thread priority, the shell's verb, the command line as the system hands it
// over, and Ctrl+C, Ctrl+Break and a closed console as the quit signals.
#include "platform/System.h"
#include "platform/core/QuitSignals.h"
#include "platform/core/ShellProgram.h"

#include "platform/win32/Win32Api.h"

namespace {

const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-2));

} // namespace

HANDLE GetCurrentThread()
{
    return kCurrentThread;
}

// The process heap maps large blocks of its own and gives them back when freed.
void ReturnLargeBlocksWhenFreed() {}

void ReturnFreeHeapMemory() {}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (thread != kCurrentThread) {
        return FALSE;
    }
    return win32::SetIdlePriority(priority == THREAD_PRIORITY_IDLE) ? TRUE : FALSE;
}

int GetThreadPriority(HANDLE thread)
{
    return thread == kCurrentThread ? win32::ThreadPriority() : THREAD_PRIORITY_NORMAL;
}

// The launcher (the system's ShellExecuteW) takes the verb before the file.
const char* ShellOpenProgram()
{
    return "open";
}

LPCSTR GetCommandLine()
{
    static const std::string line = win32::CommandLine();
    return line.c_str();
}

// No process forks on Windows; the children a program starts are its own to end.
void EndForkedChildrenWithProgram() {}

void InstallQuitSignalHandlers()
{
    win32::HandleConsoleQuit(NoteQuitSignal);
}
