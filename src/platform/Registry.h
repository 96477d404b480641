// The registry: HKEY_CURRENT_USER keys with REG_DWORD, REG_SZ and REG_BINARY values, with the open, create,
// query, set, delete and close semantics of Win32. The keys live in one REGEDIT4 text file,
// $XDG_CONFIG_HOME/aquarium/registry.reg (~/.config/...; none for a user without a home folder, whose values
// then live in the process only). Changes are visible at once in this process and
// are saved when a changed key is closed or flushed (and at exit): every save takes a lock on the file
// against other processes, merges this process's changes into what is on disk, and replaces the file
// atomically (temporary file, fsync, rename). A malformed file is read as far as it is valid, and a file
// that cannot be read at all (no permission, a symlink loop, not a regular file, over 16 MB) reads as empty;
// either is never overwritten: the save that would replace it first moves it aside as registry.reg.bad
// (registry.reg.bad.2, ... when that exists), and fails when it cannot. Temporary files that a writer killed
// mid-save left behind are removed by the next save. Where registry.reg is a symbolic link, the file it leads
// to is replaced and the link stays.
#pragma once

#include "platform/WinTypes.h"

#include <string>

inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

using REGSAM = DWORD;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Key paths are "\"-separated and compared without regard to case; value names likewise ("" or null is
// the default value). Only HKEY_CURRENT_USER and keys opened below it are valid roots; other roots give
// ERROR_ACCESS_DENIED. Every function returns ERROR_SUCCESS or a Win32 error code.
// ERROR_INVALID_PARAMETER for a key path of more than 512 components (the registry's deepest).
LONG RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                    LPVOID security, HKEY* result, DWORD* disposition);
// ERROR_FILE_NOT_FOUND when the key does not exist.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);
LONG RegFlushKey(HKEY key);
// data null: only *size (and *type) are answered. A buffer smaller than the value gives ERROR_MORE_DATA
// with the size needed in *size. REG_SZ data comes back with its terminator.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
// REG_SZ: size counts the terminator (a missing one is added). REG_DWORD needs size 4.
LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValue(HKEY key, LPCSTR valueName);
// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// Subkey names of a key, in order; ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD nameSize);

// The file the registry lives in; tests point it elsewhere (this drops what was loaded, unsaved changes
// included). An empty path restores the default location.
void SetRegistryFile(const std::string& path);
std::string RegistryFile();
