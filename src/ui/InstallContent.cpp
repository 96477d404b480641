// The installation flow.
#include "ui/InstallContent.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Translation.h"
#include "ui/ChooseFile.h"
#include "ui/ContentInstaller.h"

#include <algorithm>
#include <cstdio>

namespace {

void MakeProgramFolderCurrent()
{
    SetCurrentDirectory(ProgramFolder().c_str());
}

// A name that can be a folder below data\fish or data\akw and comes back from config.cfg as one token: its
// text form splits at TABs and line ends.
bool UsableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
           name.find_first_of("\\/\t\n\r\v\f") == std::string::npos;
}

// config.cfg writes a space of a name as '_' and reads the name back so, so content named with spaces is
// installed under the name it will be read back as.
std::string StoredName(std::string name)
{
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

HBITMAP LoadPicture(const char* format, const std::string& name)
{
    char path[600];
    std::snprintf(path, sizeof(path), format, name.c_str());
    return static_cast<HBITMAP>(LoadImage(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}

} // namespace

bool InstallArchive(ContentKind kind, const std::string& archive, Configuration& config, HWND owner)
{
    MakeProgramFolderCurrent();
    const std::string archiveName = BaseName(archive);
    const std::string name = StoredName(archiveName);
    if (!UsableName(name)) {
        return false;
    }
    const bool fish = kind == ContentKind::Fish;
    const bool installed = fish ? std::any_of(config.fishKindList.begin(), config.fishKindList.end(),
                                              [&](const FishKind& k) { return k.name == name; })
                                : std::any_of(config.sceneList.begin(), config.sceneList.end(),
                                              [&](const SceneEntry& s) { return s.name == name; });
    if (installed) {
        return false;
    }
    ExtractResult extracted;
    {
        ContentInstaller installer;
        extracted = installer.ExtractArchive(archive, fish ? "data\\fish" : "data\\akw");
    }
    MakeProgramFolderCurrent();
    const std::string folder = fish ? "data/fish/" : "data/akw/";
    if (name != archiveName) {
        // The archive's folder takes the stored name; a folder of that name already there is kept as it is.
        MoveFileEx((folder + archiveName).c_str(), (folder + name).c_str(), 0);
    }
    // A name listed without its folder would stand for content that is not there, and would keep the
    // right archive from being installed later under that name.
    if (!DirectoryExists((folder + name).c_str())) {
        const std::string text =
            !extracted.opened
                ? FormatText(Translate("Nothing was installed: %s is not a ZIP archive that can be read."),
                             {archive})
                : FormatText(Translate("%s was not added: the archive %s holds no folder %s."),
                             {name, archive, archiveName});
        MessageBox(owner, text.c_str(), fish ? Translate("Add Fish") : Translate("Add Scene"), MB_ICONERROR);
        return false;
    }
    if (fish) {
        FishKind added;
        added.name = name;
        added.carriedValue = 1.0f;
        added.count = 0;
        added.picture = LoadPicture("data/fish/%s/fish.bmp", name);
        config.fishKindList.push_back(std::move(added));
    } else {
        SceneEntry added;
        added.name = name;
        added.picture = LoadPicture("data/akw/%s/mini.bmp", name);
        config.sceneList.push_back(std::move(added));
    }
    config.SaveConfigFile("config.cfg");
    MakeProgramFolderCurrent();
    return true;
}

bool InstallContent(ContentKind kind, HWND dialog, Configuration& config)
{
    const bool fish = kind == ContentKind::Fish;
    std::string path;
    const bool picked = ChooseFile(fish ? Translate("Add Fish") : Translate("Add Scene"), "",
                                   ArchiveFilter(fish), path, true, dialog);
    if (!picked) {
        MakeProgramFolderCurrent();
        return false;
    }
    return InstallArchive(kind, path, config, dialog);
}
