// The settings' registry values and the config.cfg load and save around them.
#include "config/Settings.h"

#include <algorithm>
#include <array>

#include "config/SafeSave.h"
#include "platform/Files.h"
#include "platform/Registry.h"

namespace {

constexpr DWORD kMaxFolder = 511;
constexpr DWORD kMaxMusicText = 255;
// Beyond this many frames per second the cap no longer changes anything (the loop is bound by its frames).
constexpr DWORD kMaxStoredFrameRateCap = 1000;

// A REG_SZ value of at most `limit` characters; false (and `text` unchanged) when there is none.
bool QueryText(HKEY key, const char* name, DWORD limit, std::string& text)
{
    // One byte more than the limit, for the terminator. A longer value makes the query fail with
    // ERROR_MORE_DATA, so it is ignored rather than cut.
    std::string buffer(limit + 1, '\0');
    DWORD type = REG_NONE;
    DWORD size = limit + 1;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    // `size` now holds the bytes stored, which may or may not include a terminator. Going through
    // c_str() handles both: "abc" stored as 4 bytes or as 3 gives three characters.
    buffer.resize(std::min<DWORD>(size, limit + 1));
    text = buffer.c_str();
    return true;
}

void SetText(HKEY key, const char* name, const std::string& text, DWORD limit)
{
    // Cut to the limit QueryText reads with, so what is written can be read back: 511 characters
    // and the terminator fill its 512 bytes exactly.
    const std::string value = text.substr(0, limit);
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1));
}

} // namespace

SettingsContext::SettingsContext()
{
    std::array<char, 4096> folder{};
    const DWORD length = GetCurrentDirectory(folder.size(), folder.data());
    // When the buffer is too small the call returns the size it needs, and on failure 0; in both
    // cases programFolder stays empty.
    if (length > 0 && length < folder.size()) {
        programFolder.assign(folder.data(), length);
    }
}

bool LoadSettings(Configuration& config, SettingsContext& context)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ,
                       nullptr, &key, nullptr) == ERROR_SUCCESS) {
        DWORD version = 0;
        DWORD type = REG_NONE;
        DWORD size = sizeof version;
        if (RegQueryValueEx(key, "Wersja", nullptr, &type, reinterpret_cast<BYTE*>(&version), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD) {
            version = 0;
        }
        if (version >= kSettingsVersion) {
            // Another copy of the program (a build tree beside an installed one) writes its own folder
            // here: following it would read and rewrite that copy's settings, logs and content, so the
            // stored folder only leads a copy that has none of its own.
            std::string stored;
            if (QueryText(key, "Path", kMaxFolder, stored) && !HasOwnProgramFolder()) {
                context.programFolder = stored;
            }
            QueryText(key, "MP3", kMaxMusicText, config.musicText);
        }
        DWORD cap = 0;
        size = sizeof cap;
        context.frameRateCap = -1;
        if (RegQueryValueEx(key, "MaxFps", nullptr, &type, reinterpret_cast<BYTE*>(&cap), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD) {
            context.frameRateCap = static_cast<int>(std::min<DWORD>(cap, kMaxStoredFrameRateCap));
        }
        if (context.readDisplayValues) {
            context.readDisplayValues(key);
        }
        RegCloseKey(key);
    }
    SetCurrentDirectory(context.programFolder.c_str());
    // The playlist is saved only when it changes, so a start also clears what killed saves of it left.
    RemoveStaleSaves(kPlaylistFileName);
    config.LoadConfigFile(kConfigFileName);
    if (context.colourPeriodLoaded) {
        context.colourPeriodLoaded(config.colourPeriod);
    }
    return SaveSettings(config, context);
}

bool SaveSettings(Configuration& config, const SettingsContext& context)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                       nullptr, &key, nullptr) == ERROR_SUCCESS) {
        const DWORD version = kSettingsVersion;
        RegSetValueEx(key, "Wersja", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version), sizeof version);
        SetText(key, "Path", context.programFolder, kMaxFolder);
        SetText(key, "MP3", config.musicText, kMaxMusicText);
        if (context.writeDisplayValues) {
            context.writeDisplayValues(key);
        }
        RegCloseKey(key);
    }
    SetCurrentDirectory(context.programFolder.c_str());
    // The result speaks for config.cfg alone; when the key cannot be opened the file is still
    // written.
    return config.SaveConfigFile(kConfigFileName);
}
