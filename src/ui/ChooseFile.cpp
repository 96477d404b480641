// ChooseFile over GetOpenFileName.
#include "ui/ChooseFile.h"

#include "platform/Dialogs.h"

#include <array>
#include <cstdio>
#include <cstring>

// Builds the filter and the start name from the extension, runs the platform's open-file dialog,
// and copies the pick to out only when the dialog succeeds. A null extension counts as empty, and
// a null or empty initialFolder is passed on as no folder.
bool ChooseFile(const char* title, const char* initialFolder, const char* extension, std::string& out,
                bool fullPath, HWND owner)
{
    const std::string ext = extension != nullptr ? extension : "";
    const std::string pattern = "*." + ext;
    const std::string defaultExtension = "." + ext;
    // One filter: the description "Plik (<pattern>)" and the pattern, ended by an empty description.
    std::string filter = "Plik (" + pattern + ")";
    // The separators are zero characters inside the string, so they are pushed singly: "mp3" gives
    // "Plik (*.mp3)", zero, "*.mp3", zero, zero.
    filter.push_back('\0');
    filter += pattern;
    filter.push_back('\0');
    filter.push_back('\0');

    std::array<char, 512> file{};
    std::snprintf(file.data(), file.size(), "%s", pattern.c_str());
    OPENFILENAME request;
    request.hwndOwner = owner;
    request.lpstrFilter = filter.c_str();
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
    // nFileOffset is where the name starts in the full path: 9 for "C:\music\a.mp3", which leaves
    // "a.mp3".
    out = fullPath ? std::string(file.data()) : std::string(file.data() + request.nFileOffset);
    return true;
}
