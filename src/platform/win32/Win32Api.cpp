// The Win32 calls behind Win32Api.h: the only translation unit of the layer's Windows backends that includes
// the system headers.
#include "platform/win32/Win32Api.h"

#include "platform/win32/WindowsHeaders.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

namespace win32 {

namespace {

// Windows hands paths back with backslashes, while the callers join and search them with '/':
// DefaultCatalogFolder cuts the program's name off ExecutablePath at the last '/'. So
// C:\Tank\aquarium.scr leaves here as C:/Tank/aquarium.scr.
std::string Slashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Registry values of REG_SZ kinds, as stored (UTF-16).
bool IsTextKind(DWORD type)
{
    // These kinds are converted between UTF-16 and UTF-8 by QueryValue and SetValue; values of
    // other kinds pass through as raw bytes.
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

HKEY AsKey(Key key)
{
    return reinterpret_cast<HKEY>(key);
}

} // namespace

std::wstring Widen(std::string_view utf8)
{
    // The conversion call treats a length of 0 as an error, so empty text is answered before it.
    if (utf8.empty()) {
        return {};
    }
    // The first call only measures, the second fills. The length is passed explicitly, so no
    // terminator is needed in the input and none is counted in n.
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string Narrow(std::wstring_view wide)
{
    if (wide.empty()) {
        return {};
    }
    // Measured and filled in two calls, as in Widen. For CP_UTF8 the last two arguments must be
    // null, or the call fails.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                        nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(n, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr,
                          nullptr);
    return utf8;
}

// A failed query gives a value with all bits set. A caller must rule it out before testing a
// single bit, as IsFolder does, or a missing path would pass for a folder.
std::uint32_t Attributes(const std::string& path)
{
    return ::GetFileAttributesW(Widen(path).c_str());
}

bool MakeFolder(const std::string& path)
{
    return ::CreateDirectoryW(Widen(path).c_str(), nullptr) != 0;
}

bool RemoveFile(const std::string& path)
{
    const std::wstring wide = Widen(path);
    if (::DeleteFileW(wide.c_str()) != 0) {
        return true;
    }
    // A read-only file is deleted as unlink deletes it: the folder's permission is what counts.
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    // INVALID_FILE_ATTRIBUTES has the read-only bit set too, so it is excluded first. Only that
    // one bit is cleared, and the deletion is tried once more.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        ::SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != 0) {
        return ::DeleteFileW(wide.c_str()) != 0;
    }
    return false;
}

// Only an empty folder can be removed this way; one with contents makes the call fail.
bool RemoveFolder(const std::string& path)
{
    return ::RemoveDirectoryW(Widen(path).c_str()) != 0;
}

// Without replace, an existing target makes the move fail. Copying is not allowed by the flags, so
// a file cannot be moved to another volume. With writeThrough the call returns only once the move
// has reached the disk.
bool Move(const std::string& from, const std::string& to, bool replace, bool writeThrough)
{
    DWORD flags = 0;
    flags |= replace ? MOVEFILE_REPLACE_EXISTING : 0;
    flags |= writeThrough ? MOVEFILE_WRITE_THROUGH : 0;
    return ::MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), flags) != 0;
}

bool CopyReplacing(const std::string& from, const std::string& to)
{
    // The FALSE turns off failing on an existing target, which is what makes this copy replace it.
    return ::CopyFileW(Widen(from).c_str(), Widen(to).c_str(), FALSE) != 0;
}

bool ChangeCurrentFolder(const std::string& path)
{
    return ::SetCurrentDirectoryW(Widen(path).c_str()) != 0;
}

std::string CurrentFolder()
{
    // With no buffer the call returns the length including the terminator, on success with a
    // buffer the length without it: 8 and then 7 for C:\Tank. The resize to the second count drops
    // the terminator.
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    if (n == 0) {
        return {};
    }
    std::wstring wide(n, L'\0');
    const DWORD written = ::GetCurrentDirectoryW(n, wide.data());
    wide.resize(written);
    return Slashes(Narrow(wide));
}

std::string ExecutablePath()
{
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
        if (n == 0) {
            return {};
        }
        // A path that does not fit is cut off and the buffer's full size returned, so only a
        // smaller n proves the path complete. Otherwise the buffer doubles, 260 to 520 to 1040,
        // and the call is repeated.
        if (n < wide.size()) {
            wide.resize(n);
            return Slashes(Narrow(wide));
        }
        wide.resize(wide.size() * 2);
    }
}

std::string LocalAppDataFolder()
{
    wchar_t path[MAX_PATH] = {};
    // The create flag makes the folder if it does not exist yet. Failure is reported as an empty
    // string.
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path))) {
        return {};
    }
    return Slashes(Narrow(path));
}

// Finds out by really creating a file, since folder attributes say nothing about access rights.
// CREATE_NEW keeps an existing file from being opened, the process id keeps the probes of two
// running programs apart, and closing the handle deletes the file.
bool FolderWritable(const std::string& folder)
{
    const std::wstring probe =
        Widen(folder + "/.aquarium-write-probe-" + std::to_string(::GetCurrentProcessId()));
    const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(h);
    return true;
}

// An empty list means that the folder was searched and nothing matched; nullopt means that the
// search itself could not start, for instance because the path does not exist.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder, const std::string& pattern)
{
    WIN32_FIND_DATAW data{};
    // An empty folder name stands for the current folder. Without the dot the search would begin
    // with '/' and look in the root of the drive.
    const std::string full = (folder.empty() ? std::string(".") : folder) + "/" + pattern;
    const HANDLE h = ::FindFirstFileW(Widen(full).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) {
            return std::vector<FolderEntry>{};
        }
        return std::nullopt;
    }
    std::vector<FolderEntry> entries;
    do {
        // In a do-while loop, continue jumps to the condition, so the next entry is still fetched.
        if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0) {
            continue;
        }
        entries.push_back({Narrow(data.cFileName), data.dwFileAttributes,
                           (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
    } while (::FindNextFileW(h, &data) != 0);
    ::FindClose(h);
    return entries;
}

std::FILE* OpenStream(const std::string& path, const char* mode)
{
    return ::_wfopen(Widen(path).c_str(), Widen(mode).c_str());
}

// On Opened the caller owns the handle and must pass it to either CloseHandleOf or StreamOver. In
// the other cases handle stays null and there is nothing to close.
OpenResult OpenDiskFileForReading(const std::string& path, void*& handle, std::uint64_t& size, int& error)
{
    handle = nullptr;
    size = 0;
    error = 0;
    // Sharing for writing lets a file be read while another program has it open for writing. The
    // backup flag lets a folder be opened as well, so that it is told apart below as NotRegular
    // instead of failing here.
    const HANDLE h = ::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(::GetLastError());
        return OpenResult::CannotOpen;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || ::GetFileInformationByHandle(h, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // An error of 1 marks a folder, 0 anything else that is not a disk file. info starts
        // zeroed, so this test also holds when the file type check failed and info was not filled.
        error = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
        ::CloseHandle(h);
        return OpenResult::NotRegular;
    }
    // The size comes in two 32-bit halves: a high half of 1 and a low half of 0 make 4294967296
    // bytes.
    size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    handle = h;
    return OpenResult::Opened;
}

// Returns the bytes read, 0 at the end of the file and -1 on failure. One call reads at most 1
// GiB, because ReadFile takes a 32-bit count, so a caller that wants more has to loop.
long long ReadSome(void* handle, void* buffer, std::size_t size)
{
    DWORD read = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (::ReadFile(static_cast<HANDLE>(handle), buffer, ask, &read, nullptr) == 0) {
        return -1;
    }
    return read;
}

void CloseHandleOf(void* handle)
{
    ::CloseHandle(static_cast<HANDLE>(handle));
}

// Takes the handle over whether it succeeds or not: the descriptor owns the handle and the stream
// owns the descriptor, so fclose closes all three. On failure the handle is already closed, and
// the caller must not pass it to CloseHandleOf.
std::FILE* StreamOver(void* handle)
{
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(static_cast<HANDLE>(handle));
        return nullptr;
    }
    std::FILE* file = ::_fdopen(fd, "rb");
    if (file == nullptr) {
        ::_close(fd);
    }
    return file;
}

bool WriteNewFile(const std::string& path, std::string_view bytes, std::string& error)
{
    // CREATE_NEW fails if the path exists. That return deletes nothing, since the file there is
    // not ours.
    const HANDLE h = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = LastErrorText();
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        DWORD written = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        // A write that succeeds with no bytes counts as a failure; otherwise the loop would never
        // end.
        ok = ::WriteFile(h, bytes.data() + done, ask, &written, nullptr) != 0 && written > 0;
        done += written;
    }
    // True is returned only after the bytes have been flushed to the disk.
    ok = ok && ::FlushFileBuffers(h) != 0;
    if (!ok) {
        // The text is taken before the handle is closed and the partial file deleted, as both
        // calls may change the last error.
        error = LastErrorText();
    }
    ::CloseHandle(h);
    if (!ok) {
        ::DeleteFileW(Widen(path).c_str());
    }
    return ok;
}

std::string LastErrorText()
{
    // Read before anything else here, since later calls may overwrite the code. Callers likewise
    // have to ask straight after the call that failed.
    const DWORD code = ::GetLastError();
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree. Placeholders such as %1 are left as they stand, because no arguments are passed
    // for them.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n > 0 ? Narrow(std::wstring_view(text, n)) : "error " + std::to_string(code);
    ::LocalFree(text);
    // System messages end in a full stop and a line break; "Access is denied.\r\n" becomes "Access
    // is denied", which can be put inside a longer message.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) {
        out.pop_back();
    }
    return out;
}

std::uint32_t LastError()
{
    return ::GetLastError();
}

bool ProcessRuns(std::uint32_t id)
{
    const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, id);
    if (h == nullptr) {
        // Refused access means the process exists under another user.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    // An ended process can still be opened while someone holds a handle to it, so opening it
    // proves nothing. Its handle is signalled once it has ended; a wait of 0 ms that times out
    // means it still runs.
    const bool runs = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return runs;
}

std::uint32_t CurrentProcessId()
{
    return ::GetCurrentProcessId();
}

long long LastWriteSeconds(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data) == 0) {
        return 0;
    }
    const ULONGLONG ticks = (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                            data.ftLastWriteTime.dwLowDateTime;
    constexpr ULONGLONG kTicksTo1970 = 116444736000000000ull; // 100 ns ticks from 1601 to 1970
    // The comparison comes first because the unsigned subtraction would wrap for earlier times. A
    // file written 25000000 ticks after 1970 began gives 2 seconds. 0 stands for a failed query as
    // well as for a time up to 1970.
    return ticks > kTicksTo1970 ? static_cast<long long>((ticks - kTicksTo1970) / 10000000ull) : 0;
}

std::int64_t PerformanceFrequency()
{
    LARGE_INTEGER f{};
    // 0 means that the query failed, so check it before dividing by it.
    return ::QueryPerformanceFrequency(&f) != 0 ? f.QuadPart : 0;
}

std::int64_t PerformanceCounter()
{
    LARGE_INTEGER c{};
    ::QueryPerformanceCounter(&c);
    return c.QuadPart;
}

std::uint64_t TickCount64()
{
    return ::GetTickCount64();
}

UtcTime SystemTimeNow()
{
    SYSTEMTIME t{};
    ::GetSystemTime(&t);
    // The values go by position, with the day of the week before the day of the month as in
    // SYSTEMTIME.
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

void SleepFor(std::uint32_t milliseconds)
{
    ::Sleep(milliseconds);
}

// Affects only the calling thread. Passing false sets normal priority, not whatever the thread had
// before.
bool SetIdlePriority(bool idle)
{
    return ::SetThreadPriority(::GetCurrentThread(), idle ? THREAD_PRIORITY_IDLE : THREAD_PRIORITY_NORMAL) !=
           0;
}

int ThreadPriority()
{
    return ::GetThreadPriority(::GetCurrentThread());
}

std::string CommandLine()
{
    return Narrow(::GetCommandLineW());
}

std::string EnvironmentValue(const std::string& name)
{
    const std::wstring wide = Widen(name);
    const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (n == 0) {
        return {};
    }
    std::wstring value(n, L'\0');
    const DWORD written = ::GetEnvironmentVariableW(wide.c_str(), value.data(), n);
    // The first call counts the terminator, the second does not: 3 and then 2 for "de". A result
    // of n or more means the variable grew in between, and the value is then dropped. An unset
    // variable and an empty one both come back as an empty string.
    value.resize(written < n ? written : 0);
    return Narrow(value);
}

std::vector<std::string> UserInterfaceLanguages()
{
    std::vector<std::string> languages;
    ULONG count = 0;
    ULONG size = 0;
    if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) != 0 && size > 0) {
        // A list of NUL-terminated names ended by an empty one.
        std::wstring list(size, L'\0');
        if (::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, list.data(), &size) != 0) {
            // For "de-DE", NUL, "en-US", NUL, NUL the names start at 0 and 6; at 12 stands the
            // empty name that ends the list.
            for (std::size_t at = 0; at < list.size() && list[at] != L'\0';) {
                const std::size_t end = list.find(L'\0', at);
                languages.push_back(Narrow(std::wstring_view(list).substr(at, end - at)));
                at = end == std::wstring::npos ? list.size() : end + 1;
            }
        }
    }
    // When the preferred list cannot be had, the single interface language of the user takes its
    // place.
    if (languages.empty()) {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        if (::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                               LOCALE_NAME_MAX_LENGTH, 0) > 0) {
            languages.push_back(Narrow(name));
        }
    }
    return languages;
}

std::intptr_t OpenWithShell(const std::string& file)
{
    // The HINSTANCE is really a number: above 32 the file was opened, otherwise it is an error
    // code.
    const HINSTANCE result =
        ::ShellExecuteW(nullptr, L"open", Widen(file).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(result);
}

namespace {

void (*g_onQuit)() = nullptr;

// Windows calls this on a thread of its own, so the callback runs beside the program's other
// threads. TRUE keeps the default handler from ending the process on Ctrl+C; events not listed,
// such as logoff, go on to the next handler.
BOOL WINAPI ConsoleQuit(DWORD event)
{
    if (g_onQuit != nullptr &&
        (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT)) {
        g_onQuit();
        return TRUE;
    }
    return FALSE;
}

} // namespace

void HandleConsoleQuit(void (*onQuit)())
{
    // Set before the handler is registered, so that the first event already finds the callback.
    g_onQuit = onQuit;
    ::SetConsoleCtrlHandler(ConsoleQuit, TRUE);
}

Key CurrentUserRoot()
{
    return reinterpret_cast<Key>(HKEY_CURRENT_USER);
}

// Opens the key if it exists and creates it otherwise; created tells which. On failure result is
// null and created false. The status is the return value itself, not LastError, and an opened key
// must be given to CloseKey.
long CreateKey(Key parent, const std::string& subKey, bool writable, Key& result, bool& created)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LONG status =
        ::RegCreateKeyExW(AsKey(parent), Widen(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          writable ? KEY_READ | KEY_WRITE : KEY_READ, nullptr, &key, &disposition);
    result = reinterpret_cast<Key>(key);
    created = disposition == REG_CREATED_NEW_KEY;
    return status;
}

// Unlike CreateKey, this fails when the key does not exist.
long OpenKey(Key parent, const std::string& subKey, bool writable, Key& result)
{
    HKEY key = nullptr;
    const LONG status = ::RegOpenKeyExW(AsKey(parent), Widen(subKey).c_str(), 0,
                                        writable ? KEY_READ | KEY_WRITE : KEY_READ, &key);
    result = reinterpret_cast<Key>(key);
    return status;
}

long CloseKey(Key key)
{
    return ::RegCloseKey(AsKey(key));
}

// Waits until the key's changes are on the disk, which makes it costly to call often.
long FlushKey(Key key)
{
    return ::RegFlushKey(AsKey(key));
}

// Text comes back as UTF-8 ending in one NUL, other kinds as stored. type and data are changed
// only on success.
long QueryValue(Key key, const std::string& name, std::uint32_t& type, std::vector<std::uint8_t>& data)
{
    const std::wstring wideName = Widen(name);
    DWORD kind = 0;
    DWORD size = 0;
    LONG status = ::RegQueryValueExW(AsKey(key), wideName.c_str(), nullptr, &kind, nullptr, &size);
    std::vector<BYTE> raw;
    // The value may grow between measuring and reading. ERROR_MORE_DATA then brings the new size,
    // and the loop tries again with a larger buffer.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        raw.resize(size);
        status = ::RegQueryValueExW(AsKey(key), wideName.c_str(), nullptr, &kind, raw.data(), &size);
        if (status == ERROR_SUCCESS) {
            raw.resize(size);
            break;
        }
    }
    if (status != ERROR_SUCCESS) {
        return status;
    }
    type = kind;
    if (IsTextKind(kind)) {
        // Stored text may have any byte length, so an odd last byte is left out: 7 bytes give 3
        // characters.
        std::wstring wide(raw.size() / sizeof(wchar_t), L'\0');
        std::copy(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(wide.size() * sizeof(wchar_t)),
                  reinterpret_cast<BYTE*>(wide.data()));
        // The registry does not guarantee a terminator, and there may be several. All at the end
        // are removed here so that exactly one can be added after the conversion.
        while (!wide.empty() && wide.back() == L'\0') {
            wide.pop_back();
        }
        const std::string text = Narrow(wide);
        data.assign(text.begin(), text.end());
        data.push_back(0);
    } else {
        data.assign(raw.begin(), raw.end());
    }
    return ERROR_SUCCESS;
}

long SetValue(Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
              std::size_t size)
{
    if (IsTextKind(type)) {
        std::string text(reinterpret_cast<const char*>(data), size);
        // The terminators are optional in the input; they are removed here and one is written back
        // below. The size is in bytes and includes it: "Reef" takes (4 + 1) * 2 = 10.
        while (!text.empty() && text.back() == '\0') {
            text.pop_back();
        }
        const std::wstring wide = Widen(text);
        return ::RegSetValueExW(AsKey(key), Widen(name).c_str(), 0, type,
                                reinterpret_cast<const BYTE*>(wide.c_str()),
                                static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    }
    return ::RegSetValueExW(AsKey(key), Widen(name).c_str(), 0, type, data, static_cast<DWORD>(size));
}

long DeleteValue(Key key, const std::string& name)
{
    return ::RegDeleteValueW(AsKey(key), Widen(name).c_str());
}

// Fails if the key still has subkeys; DeleteTree removes those along with it.
long DeleteKey(Key parent, const std::string& subKey)
{
    return ::RegDeleteKeyW(AsKey(parent), Widen(subKey).c_str());
}

long DeleteTree(Key parent, const std::string& subKey)
{
    return ::RegDeleteTreeW(AsKey(parent), Widen(subKey).c_str());
}

long EnumKey(Key key, std::uint32_t index, std::string& name)
{
    wchar_t buffer[256] = {};
    // A key name has at most 255 characters, plus the terminator. On input size counts the
    // terminator, on success it returns without it. Callers count index up from 0 until the status
    // is no longer ERROR_SUCCESS; deleting keys meanwhile shifts the indexes.
    DWORD size = 256;
    const LONG status = ::RegEnumKeyExW(AsKey(key), index, buffer, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS) {
        name = Narrow(std::wstring_view(buffer, size));
    }
    return status;
}

} // namespace win32
