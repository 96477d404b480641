// The Win32 calls that the Windows backends make, behind plain C++ types. Only Win32Api.cpp includes the
// system headers: the layer's own WinTypes.h defines the same names with the layer's types, and the two
// cannot meet in one translation unit. Every path is UTF-8 here and goes to the wide ("W") functions, so
// names outside the ANSI code page survive. Nothing here keeps state.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// ---- files
// -------------------------------------------------------------------------------------------------
inline constexpr std::uint32_t kNoAttributes = 0xFFFFFFFFu;
inline constexpr std::uint32_t kAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kAttributeDirectory = 0x10;
inline constexpr std::uint32_t kAttributeReparsePoint = 0x400;

// GetFileAttributesW; kNoAttributes when nothing is there.
std::uint32_t Attributes(const std::string& path);
bool MakeFolder(const std::string& path);
bool RemoveFile(const std::string& path);
bool RemoveFolder(const std::string& path);
// MoveFileExW with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH as asked.
bool Move(const std::string& from, const std::string& to, bool replace, bool writeThrough);
bool CopyReplacing(const std::string& from, const std::string& to);
bool ChangeCurrentFolder(const std::string& path);
// The current directory with "/" separators; empty on failure.
std::string CurrentFolder();
// The full path of the running executable, "/" separators.
std::string ExecutablePath();
// %LOCALAPPDATA% (the per-user, per-machine application data folder), "/" separators; empty when unknown.
std::string LocalAppDataFolder();
// Whether a file can be made in `folder` (tried with a probe file that is removed again).
bool FolderWritable(const std::string& folder);

struct FolderEntry {
    std::string name;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
};
// The entries of `folder` whose names match `pattern` ('*' and '?', any case, as FindFirstFileW matches
// them), "." and ".." left out; nullopt when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder, const std::string& pattern);

// _wfopen; null on failure.
std::FILE* OpenStream(const std::string& path, const char* mode);

enum class OpenResult { Opened, CannotOpen, NotRegular };
// Opens `path` for reading without waiting on it (a pipe or device is refused): a disk file only. `size`
// receives its size. The handle is returned as an opaque value for the calls below.
OpenResult OpenDiskFileForReading(const std::string& path, void*& handle, std::uint64_t& size, int& error);
// ReadFile: the bytes read (0 at the end), -1 on failure.
long long ReadSome(void* handle, void* buffer, std::size_t size);
void CloseHandleOf(void* handle);
// A C stream over a handle from OpenDiskFileForReading (which it then owns); null on failure.
std::FILE* StreamOver(void* handle);

// Writes `bytes` into a new file at `path` (created, replacing nothing that exists) and flushes it to disk.
bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error);
// The system's text for the last error of this thread.
std::string LastErrorText();
// GetLastError.
std::uint32_t LastError();
// Whether the process with this id still runs.
bool ProcessRuns(std::uint32_t id);
std::uint32_t CurrentProcessId();
// The file's last write as seconds since 1970; 0 when unknown.
long long LastWriteSeconds(const std::string& path);

// ---- clocks, priority, processes -----------------------------------------------------------------------
std::int64_t PerformanceFrequency();
std::int64_t PerformanceCounter();
std::uint64_t TickCount64();
struct UtcTime {
    std::uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
UtcTime SystemTimeNow();
void SleepFor(std::uint32_t milliseconds);
bool SetIdlePriority(bool idle);
int ThreadPriority();
std::string CommandLine();
// ShellExecuteW with the "open" verb; the value it returns.
std::intptr_t OpenWithShell(const std::string& file);
// SetConsoleCtrlHandler: `onQuit` runs (on the system's handler thread) for Ctrl+C, Ctrl+Break and the
// console window's close.
void HandleConsoleQuit(void (*onQuit)());

// ---- language ------------------------------------------------------------------------------------------
// The process's environment variable as it is now (the system's block, which SetEnvironmentVariable and a
// parent's block change, not the C runtime's copy taken at start), UTF-8; empty when unset.
std::string EnvironmentValue(const std::string& name);
// The user's interface languages, best first, as the system names them ("zh-CN"): the preferred list, or
// the default interface language alone where the list cannot be read; empty when neither answers.
std::vector<std::string> UserInterfaceLanguages();

// ---- registry ------------------------------------------------------------------------------------------
// Keys are the system's HKEY values carried as integers; results are Win32 error codes.
using Key = std::uintptr_t;
Key CurrentUserRoot();
long CreateKey(Key parent, const std::string& subKey, bool writable, Key& result, bool& created);
long OpenKey(Key parent, const std::string& subKey, bool writable, Key& result);
long CloseKey(Key key);
long FlushKey(Key key);
// The raw value: REG_SZ data in UTF-8 with its terminator (converted from the stored UTF-16).
long QueryValue(Key key, const std::string& name, std::uint32_t& type, std::vector<std::uint8_t>& data);
// REG_SZ data is UTF-8 (terminator optional) and stored as UTF-16.
long SetValue(Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
              std::size_t size);
long DeleteValue(Key key, const std::string& name);
long DeleteKey(Key parent, const std::string& subKey);
long DeleteTree(Key parent, const std::string& subKey);
long EnumKey(Key key, std::uint32_t index, std::string& name);

} // namespace win32
