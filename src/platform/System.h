// System services: thread priority, the shell's "open" verb, COM start-up, the platform version, run-time
// library loading (the optional password libraries of the original platform are never present here), the
// process's command line and the signals that end it.
#pragma once

#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;

// The pseudo handle of the calling thread.
HANDLE GetCurrentThread();
// THREAD_PRIORITY_IDLE: SCHED_IDLE for the calling thread, or nice 19 when that is refused, or nothing at all
// under AQUARIUM_PRIORITY=normal; THREAD_PRIORITY_NORMAL: back to the normal policy where the system lets the
// thread return. FALSE when nothing could be changed.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// Heap blocks of a megabyte and more (decoded images, the GL driver's textures and pictures) get pages of
// their own that go back to the system as soon as they are freed. Otherwise the allocator serves them from
// its arenas once a large block has been freed, and the freed blocks of images decoded on worker threads
// stay resident between smaller live blocks. Call once, early, before such blocks are made.
void ReturnLargeBlocksWhenFreed();
// Gives the memory the heap holds free back to the system (after a load whose worker threads are done).
void ReturnFreeHeapMemory();

// The shell's "open" verb (null verb means "open"): hands `file` (an address or a path) to the desktop's
// default handler, xdg-open, as one argument without a shell, so it can never run a command. Returns a value
// above 32 on success, as Win32 does; 2 (file not found) when the handler cannot be started, 31 for another
// verb or an empty or option-like address (starting with '-').
HINSTANCE ShellExecute(HWND window, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);

// Starts a program with an argument vector (no shell). Used by ShellExecute; replaced by a recorder in tests.
class ShellLauncher {
public:
    virtual ~ShellLauncher() = default;
    // Returns true when the program was started.
    virtual bool Launch(const std::vector<std::string>& argv) = 0;
};
void InstallShellLauncher(std::unique_ptr<ShellLauncher> launcher);
ShellLauncher& ActiveShellLauncher();

// COM needs no start-up here: both succeed and do nothing.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize = 0;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    CHAR szCSDVersion[128] = {};
};

// Always answers the NT family (never the 9x platform, whose password check does not exist here).
BOOL GetVersionEx(OSVERSIONINFO* info);

using FARPROC = void (*)();
// "USER32" is the one module that exists; LoadLibrary of anything else (PASSWORD.CPL, MPR.DLL) returns
// null. GetProcAddress on it answers the seven multi-monitor functions (as the functions of Monitors.h, cast
// to FARPROC) while a display can be asked, and null otherwise, so callers take their single-monitor path.
HMODULE GetModuleHandle(LPCSTR name);
HMODULE LoadLibrary(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

// The process's arguments joined back into one command line, as the original platform hands it over: the
// program path first, in double quotes when it holds a space, then the arguments separated by single spaces.
// Read once from /proc/self/cmdline; the text lives for the whole process.
LPCSTR GetCommandLine();
// The joining rule of GetCommandLine.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// Every process forked after this call, by the program or by a library (SDL shows its message box from a
// forked child), is killed when the program ends, however it ends (SIGTERM, SIGINT, a crash, SIGKILL), so
// none stays behind on the user's screen. Programs started with posix_spawn, as ShellExecute starts the
// desktop's handler, are not: they are meant to outlive the saver. Call once, early; later calls do nothing.
void EndForkedChildrenWithProgram();

// Makes SIGTERM and SIGINT end the program cleanly instead of killing it: the handler only notes the signal,
// and the message queue, the next time it is asked for a message, sends WM_CLOSE to each of the program's
// top-level windows (or posts WM_QUIT when there is none), so the normal shut-down releases everything.
void InstallQuitSignalHandlers();
// True once for every quit signal noted since the last call.
bool TakeQuitSignal();
// True from the first quit signal on, for the rest of the process. Every wait that the message queue does not
// see through ends when it holds: a modal loop gives up its dialog, chooser or box as cancelled, a long
// operation stops between its steps and undoes the step it was in, and no new application object starts.
bool QuitRequested();

// While one of these lives, a quit signal ends the process at once with status 0, and one noted but not yet
// acted on when it begins ends the process there. A message box shown by the presenter waits in its own loop,
// where no message queue asks for quit signals, so the program would otherwise outlive a SIGTERM for as long
// as nobody answers the box. Scopes nest; the last one ended restores the noting handler's behaviour.
class QuitSignalsEndProcess {
public:
    QuitSignalsEndProcess();
    ~QuitSignalsEndProcess();
    QuitSignalsEndProcess(const QuitSignalsEndProcess&) = delete;
    QuitSignalsEndProcess& operator=(const QuitSignalsEndProcess&) = delete;
};
