// The file chooser the playlist dialog and content installation share: the platform's open-file dialog with
// one filter, for files that exist.
#pragma once

#include "platform/WinTypes.h"

#include <string>

// The files a chooser offers: the filter's description as shown ("Music (MP3, ...)"), its patterns separated
// by ';' ("*.mp3;*.ogg"), and the extension a typed name without one gets ("mp3").
struct ChooserFilter {
    std::string description;
    std::string patterns;
    std::string defaultExtension;
};

// The filters of the choosers, described in the user's language: every format the music player plays, and
// the fish and scene archives.
ChooserFilter MusicFilter();
ChooserFilter ArchiveFilter(bool fish);

// Shows the open-file dialog titled `title` in `initialFolder` (empty: the current folder) for the files of
// `filter`. True when the user picked one: `out` is its full path when `fullPath`, else its name and
// extension. False when cancelled (out is left alone).
bool ChooseFile(const char* title, const char* initialFolder, const ChooserFilter& filter, std::string& out,
                bool fullPath, HWND owner = nullptr);
