// The settings tests' fixture: a program folder and registry of their own, and the settings key's values
// written and read as the saver stores them.
#pragma once

#include <cstring>
#include <string>

#include "ConfigTestFolder.h"
#include "SettingsValueText.h"
#include "config/Settings.h"
#include "platform/Registry.h"

class SettingsTest : public ConfigTestFolder {
protected:
    static void SetValue(const char* name, DWORD type, const std::string& text, DWORD number = 0)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        if (type == REG_DWORD) {
            RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        } else {
            RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1));
        }
        RegCloseKey(key);
    }
    // The value's text ("<missing>" when absent); a DWORD as its decimal number.
    static std::string Value(const char* name) { return SettingsValueText(name); }
};
