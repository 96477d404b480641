// The registry functions over the system's own HKEY_CURRENT_USER. Key handles are the system's; the layer
// only adds UTF-8 names and data (stored as UTF-16), the root check, and a stand-in root for tests:
// SetRegistryFile names a key of its own under HKEY_CURRENT_USER\Software\Aquarium Tests instead of a file.
#include "platform/Registry.h"
#include "platform/core/RegistryAnswers.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win32/Win32Api.h"

namespace {

// The limit is compared with the number of backslashes in a subkey path, not with its length: 511
// of them (512 names) pass, 512 are refused.
constexpr std::size_t kMaxKeyDepth = 512;
// Parent key of the test roots, relative to the real HKEY_CURRENT_USER. TestKeyName appends one
// name to it for each test path.
constexpr const char* kTestRoots = "Software\\Aquarium Tests";

// The choice of root shared by the functions below. The mutex guards both file and root, which
// must change together: a root cached for one file must not be used for another.
struct RegistryState {
    std::mutex mutex;
    // The path last given to SetRegistryFile. Empty selects the user's real registry; otherwise it
    // is turned into a test key's name and no file is opened here.
    std::string file;
    win32::Key root = 0; // the key HKEY_CURRENT_USER stands for; 0 until first used
};

// A function-local static is built on the first call, and C++ makes that first call thread-safe,
// so the registry functions also work from the initialisers of other statics.
RegistryState& State()
{
    static RegistryState state;
    return state;
}

// The test root's key name: the path's characters that a key name cannot hold become '_'.
std::string TestKeyName(const std::string& path)
{
    std::string name = path;
    // A backslash separates keys, so leaving it in would spread one test root over several nested
    // keys. For example, C:\tmp\a becomes C:_tmp_a, and the result is Software\Aquarium
    // Tests\C:_tmp_a.
    std::replace(name.begin(), name.end(), '\\', '_');
    return std::string(kTestRoots) + "\\" + name;
}

// Gives the key that HKEY_CURRENT_USER stands for, opening it on first use and caching it until
// SetRegistryFile resets it. It takes the state's mutex, which is not recursive, so a caller must
// not already hold it.
win32::Key Root()
{
    RegistryState& s = State();
    // The lock stays held while the key is created, so two threads making the first call cannot
    // each open a root and lose one of the handles.
    std::lock_guard lock(s.mutex);
    if (s.root == 0) {
        if (s.file.empty()) {
            s.root = win32::CurrentUserRoot();
        } else {
            bool created = false;
            // The test key is opened for writing, since tests store values through it. On failure
            // root goes back to 0, so the caller gets 0 and the next call tries again instead of
            // using a half-set handle.
            if (win32::CreateKey(win32::CurrentUserRoot(), TestKeyName(s.file), true, s.root, created) != 0) {
                s.root = 0;
            }
        }
    }
    return s.root;
}

bool IsCurrentUser(HKEY key)
{
    return key == HKEY_CURRENT_USER;
}

// Recognises predefined roots by their number, 0x80000000 to 0x80000006, leaving out
// HKEY_CURRENT_USER. The functions below refuse these, so the layer does not reach outside the
// current user's part of the registry through them.
bool IsOtherRoot(HKEY key)
{
    const auto value = reinterpret_cast<std::uintptr_t>(key);
    return value >= 0x80000000u && value <= 0x80000006u && !IsCurrentUser(key);
}

// The system key for a handle of the caller's: HKEY_CURRENT_USER stands for the root.
win32::Key SystemKey(HKEY key)
{
    // Handles other than HKEY_CURRENT_USER came from the system through RegCreateKeyEx or
    // RegOpenKeyEx, so a cast is enough. Callers reject other predefined roots before they get
    // here.
    return IsCurrentUser(key) ? Root() : reinterpret_cast<win32::Key>(key);
}

// A null subkey counts as not too deep; the test for null comes first because strlen must not be
// given a null pointer.
bool TooDeep(LPCSTR subKey)
{
    return subKey != nullptr &&
           static_cast<std::size_t>(std::count(subKey, subKey + std::strlen(subKey), '\\')) >= kMaxKeyDepth;
}

// Building a std::string from a null pointer is undefined, so null becomes the empty name. In the
// Windows registry both mean the same: the key itself for a subkey, the default value for a value
// name.
std::string NameOf(LPCSTR name)
{
    return name != nullptr ? name : "";
}

// Either right is enough to ask for a writable key. KEY_WRITE and KEY_ALL_ACCESS contain both bits
// and so count as writable; KEY_READ contains neither.
bool Writable(REGSAM access)
{
    return (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
}

} // namespace

// Opens the subkey, creating it if it is missing. Class, options and security are ignored. On
// success the caller owns the handle in *result and gives it back through RegCloseKey; on failures
// after the null check *result is null.
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD /*reserved*/, LPSTR /*keyClass*/, DWORD /*options*/,
                    REGSAM access, LPVOID /*security*/, HKEY* result, DWORD* disposition)
{
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    if (IsOtherRoot(key)) {
        return ERROR_ACCESS_DENIED;
    }
    if (TooDeep(subKey)) {
        return ERROR_INVALID_PARAMETER;
    }
    win32::Key opened = 0;
    bool created = false;
    // An access of 0 is treated as a request to write here, unlike in RegOpenKeyEx, where it opens
    // the key without write access.
    const long status =
        win32::CreateKey(SystemKey(key), NameOf(subKey), Writable(access) || access == 0, opened, created);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    *result = reinterpret_cast<HKEY>(opened);
    // The disposition is optional and is written only on success, so a caller must check the
    // status before reading it.
    if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
}

// Opens an existing subkey and hands the handle over as RegCreateKeyEx does, but creates nothing
// in the subkey's place: a missing one comes back as the status of the system's call, with *result
// left null.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD /*options*/, REGSAM access, HKEY* result)
{
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    if (IsOtherRoot(key)) {
        return ERROR_ACCESS_DENIED;
    }
    if (TooDeep(subKey)) {
        return ERROR_INVALID_PARAMETER;
    }
    win32::Key opened = 0;
    const long status = win32::OpenKey(SystemKey(key), NameOf(subKey), Writable(access), opened);
    if (status == ERROR_SUCCESS) {
        *result = reinterpret_cast<HKEY>(opened);
    }
    return status;
}

// Closes a handle obtained from RegCreateKeyEx or RegOpenKeyEx. The status of the system's close
// is passed on.
LONG RegCloseKey(HKEY key)
{
    // HKEY_CURRENT_USER is backed by the cached root that later calls share, so closing it does
    // nothing and reports success. A test root's handle is closed by SetRegistryFile instead.
    if (IsCurrentUser(key)) {
        return ERROR_SUCCESS;
    }
    if (IsOtherRoot(key) || key == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    return win32::CloseKey(reinterpret_cast<win32::Key>(key));
}

LONG RegFlushKey(HKEY key)
{
    // Null is rejected here because it is neither a predefined root nor an opened key, and
    // SystemKey would turn it into key 0.
    if (IsOtherRoot(key) || key == nullptr) {
        return ERROR_INVALID_HANDLE;
    }
    return win32::FlushKey(SystemKey(key));
}

// Reads the whole value into a local buffer first, then leaves the type, the size and the copy
// into the caller's buffer to CopyRegistryValueOut.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* size)
{
    // A buffer without a size gives no way to know how much fits. The reverse, a size without a
    // buffer, is let through.
    if (data != nullptr && size == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    // Reading from another root looks like a missing value, so a caller falls back as it would for
    // one; the functions that write or delete answer ERROR_ACCESS_DENIED instead.
    if (IsOtherRoot(key)) {
        return ERROR_FILE_NOT_FOUND;
    }
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> value;
    const long status = win32::QueryValue(SystemKey(key), NameOf(valueName), kind, value);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    return CopyRegistryValueOut(kind, value.data(), value.size(), type, data, size);
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD size)
{
    // Null data is accepted only with size 0, and a REG_DWORD must be exactly 4 bytes: a size of 2
    // or 8 is refused before the system is asked.
    if ((data == nullptr && size != 0) || (type == REG_DWORD && size != 4)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (IsOtherRoot(key)) {
        return ERROR_ACCESS_DENIED;
    }
    // Stands in for null data so that SetValue receives a valid pointer. The size is 0 in that
    // case, so this byte is no part of the stored value.
    static constexpr std::uint8_t kNothing = 0;
    return win32::SetValue(SystemKey(key), NameOf(valueName), type, data != nullptr ? data : &kNothing, size);
}

LONG RegDeleteValue(HKEY key, LPCSTR valueName)
{
    if (IsOtherRoot(key)) {
        return ERROR_ACCESS_DENIED;
    }
    return win32::DeleteValue(SystemKey(key), NameOf(valueName));
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey)
{
    if (IsOtherRoot(key)) {
        return ERROR_ACCESS_DENIED;
    }
    // An empty name would mean the key itself, so it is refused; otherwise a call with
    // HKEY_CURRENT_USER would be aimed at the root.
    if (subKey == nullptr || *subKey == '\0') {
        return ERROR_INVALID_PARAMETER;
    }
    return win32::DeleteKey(SystemKey(key), subKey);
}

// Gives the name of the subkey at the index. A caller walks the subkeys by raising the index from
// 0 until the status is no longer ERROR_SUCCESS.
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameSize)
{
    if (IsOtherRoot(key)) {
        return ERROR_ACCESS_DENIED;
    }
    std::string found;
    const long status = win32::EnumKey(SystemKey(key), index, found);
    if (status != ERROR_SUCCESS) {
        return status;
    }
    // The size must include the terminating zero: a subkey named Sound needs 6 bytes. If it does
    // not fit, nothing is written, not even a shortened name.
    if (name == nullptr || nameSize < found.size() + 1) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, found.c_str(), found.size() + 1);
    return ERROR_SUCCESS;
}

// A test's registry starts empty: its key is removed when the test names it and when it lets it go.
void SetRegistryFile(const std::string& path)
{
    RegistryState& s = State();
    std::lock_guard lock(s.mutex);
    // The file is tested as well as the root because a root without a file is the user's real
    // registry, which must be neither closed nor deleted. A root of 0 means the old test key was
    // not opened, so there is no handle to close.
    if (s.root != 0 && !s.file.empty()) {
        win32::CloseKey(s.root);
        // The handle is closed before the tree is deleted, and both happen before the new path is
        // stored, because the key's name is derived from the old one.
        win32::DeleteTree(win32::CurrentUserRoot(), TestKeyName(s.file));
    }
    s.file = path;
    // Makes the next call of Root open the key that suits the new path. With an empty path that is
    // the real HKEY_CURRENT_USER again.
    s.root = 0;
    // Removes what an earlier run may have left under the same name. The key is not created here
    // but in Root, when a registry function first needs it.
    if (!path.empty()) {
        win32::DeleteTree(win32::CurrentUserRoot(), TestKeyName(path));
    }
}

std::string RegistryFile()
{
    // The path is copied into the return value while the lock is held, so a SetRegistryFile on
    // another thread cannot change it halfway through the copy.
    std::lock_guard lock(State().mutex);
    return State().file;
}
