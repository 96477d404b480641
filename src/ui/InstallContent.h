// Installing a fish kind or a scene from an archive the user picks ("Add fish" and "Add scene" of the
// settings dialog): unpack it into data\fish or data\akw below the program folder (the user folder where
// that is read-only), add the kind or scene to the configuration's list with its picture, and save
// config.cfg at once.
#pragma once

#include "config/Configuration.h"
#include "platform/WinTypes.h"

#include <string>

enum class ContentKind { Fish, Scene };

// The whole flow for `kind`, with the dialog as the file chooser's owner. The name is the archive's base
// name with spaces turned into '_', as config.cfg keeps names; the unpacked folder is renamed to it. Returns
// true when a new entry was appended to config.fishKindList (a FishKind with count 0) or config.sceneList;
// the caller then shows the grown list (scroll bar ranges, rows, the scene picture). False when the user
// picked nothing, or the name is installed already or cannot name a folder ("", ".", "..", longer than 255
// bytes, a TAB or line end in it, which config.cfg would split, or starting ".installing", as the hidden
// staging folders of installations do), and false after an error box (owned by the dialog) when no folder
// of that name is there after the unpacking (an unreadable archive, or one whose folder is named
// otherwise, or no staging folder could be made). The program folder is the current directory afterwards.
bool InstallContent(ContentKind kind, HWND dialog, Configuration& config);
inline bool InstallFish(HWND dialog, Configuration& config)
{
    return InstallContent(ContentKind::Fish, dialog, config);
}
inline bool InstallScene(HWND dialog, Configuration& config)
{
    return InstallContent(ContentKind::Scene, dialog, config);
}

// The part after the file was picked (steps shared with tests): installs the archive at `archive`, with
// `owner` as the owner of an error box.
bool InstallArchive(ContentKind kind, const std::string& archive, Configuration& config,
                    HWND owner = nullptr);
