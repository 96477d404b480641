// A value of the saver's settings key as text, for tests that check what the saver stored: the settings
// tests and the Windows program test.
#pragma once

#include <cstring>
#include <string>

#include "config/Settings.h"
#include "platform/Registry.h"

// The value's text ("<missing>" when absent, "<no key>" without the key); a DWORD as its decimal number.
inline std::string SettingsValueText(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return "<no key>";
    }
    char data[600] = {};
    DWORD type = REG_NONE;
    DWORD size = sizeof data;
    const LONG result = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        return "<missing>";
    }
    if (type == REG_DWORD) {
        DWORD number = 0;
        std::memcpy(&number, data, sizeof number);
        return std::to_string(number);
    }
    return data;
}
