// ChooseFile over GetOpenFileName.
#include "ui/ChooseFile.h"

#include "platform/Dialogs.h"
#include "platform/Translation.h"

#include <array>
#include <cstdio>
#include <cstring>

ChooserFilter MusicFilter()
{
    // What the music player's GStreamer plugins (those the set-up installs) decode.
    return {Translate("Music (MP3, Ogg Vorbis, Opus, FLAC, WAV)"), "*.mp3;*.ogg;*.oga;*.opus;*.flac;*.wav",
            "mp3"};
}

ChooserFilter ArchiveFilter(bool fish)
{
    return fish ? ChooserFilter{Translate("Fish archive (*.fish)"), "*.fish", "fish"}
                : ChooserFilter{Translate("Scene archive (*.scene)"), "*.scene", "scene"};
}

bool ChooseFile(const char* title, const char* initialFolder, const ChooserFilter& filter, std::string& out,
                bool fullPath, HWND owner)
{
    const std::string defaultExtension = "." + filter.defaultExtension;
    // One filter: the description and the patterns, ended by an empty description.
    std::string filters = filter.description;
    filters.push_back('\0');
    filters += filter.patterns;
    filters.push_back('\0');
    filters.push_back('\0');

    // A single pattern is also the initial name (it selects nothing); several would read as a file name.
    std::array<char, 512> file{};
    if (filter.patterns.find(';') == std::string::npos) {
        std::snprintf(file.data(), file.size(), "%s", filter.patterns.c_str());
    }
    OPENFILENAME request;
    request.hwndOwner = owner;
    request.lpstrFilter = filters.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    request.nMaxFile = static_cast<DWORD>(file.size());
    request.lpstrInitialDir = initialFolder != nullptr && initialFolder[0] != '\0' ? initialFolder : nullptr;
    request.lpstrTitle = title;
    request.lpstrDefExt = defaultExtension.c_str();
    request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileName(&request)) {
        return false;
    }
    out = fullPath ? std::string(file.data()) : std::string(file.data() + request.nFileOffset);
    return true;
}
