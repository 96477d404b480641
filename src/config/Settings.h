// LoadSettings and SaveSettings: the stored settings as a whole, the registry values under
// HKEY_CURRENT_USER "Orv\Screensavers\Fish" ("Wersja", "Path", "MP3" and the per-screen display values)
// followed by config.cfg in the program folder.
#pragma once

#include <functional>
#include <string>

#include "config/Configuration.h"
#include "platform/WinTypes.h"

inline constexpr char kSettingsKey[] = "Orv\\Screensavers\\Fish";
// "Wersja": the version of the stored settings this program writes; older ones keep no usable "Path".
inline constexpr DWORD kSettingsVersion = 1;
inline constexpr char kConfigFileName[] = "config.cfg";
inline constexpr char kDefaultsFileName[] = "def.cfg";
inline constexpr char kPlaylistFileName[] = "mp3.cfg";

// What the settings operations need beyond the record: the program folder and the application's hooks.
struct SettingsContext {
    // Starts as the current directory (the application makes this object when it starts); replaced by
    // "Path" when the stored settings are current and this copy has no program folder of its own. Every
    // settings file is opened relative to it.
    std::string programFolder;
    // The per-screen display values the host keeps in the same key. Called with the key open for reading
    // (after "MP3") and for writing (after "MP3"); not called when the key cannot be opened. Unset hooks
    // read and write nothing.
    std::function<void(HKEY key)> readDisplayValues;
    std::function<void(HKEY key)> writeDisplayValues;
    // Hands the loaded colour period (seconds) to the running colour cycle.
    std::function<void(float seconds)> colourPeriodLoaded;
    // The registry value "MaxFps" (REG_DWORD, read only, never written): the frames per second of the
    // saver on software devices, 0 for no cap; -1 when the value is not there or not a REG_DWORD.
    int frameRateCap = -1;

    SettingsContext();
};

// Reads the registry values (a missing "Wersja" counts as 0; "Path" and "MP3" are taken only when it is
// at least kSettingsVersion, and "Path" only when the program folder holds no data/ of its own; "MaxFps"
// always), makes the program folder current, removes what killed saves of mp3.cfg left, reads config.cfg
// (a missing file keeps the record as it is), hands over the colour period and ends with SaveSettings.
// Registry failures are ignored. Returns what SaveSettings returns.
bool LoadSettings(Configuration& config, SettingsContext& context);
// Writes "Wersja" = kSettingsVersion, "Path" and "MP3" (and the display values), then makes the program
// folder current and saves config.cfg (version 2.0). Returns false when config.cfg could not be replaced
// (the previous file is then kept); registry failures are ignored.
bool SaveSettings(Configuration& config, const SettingsContext& context);
