// The installation flow.
#include "ui/InstallContent.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/System.h"
#include "platform/Translation.h"
#include "ui/ChooseFile.h"
#include "ui/ContentInstaller.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Installs a fish kind or scene: the archive's base name becomes the entry's name, the archive is
// unpacked below the matching data folder, and the entry joins the configuration, which is saved
// at once. The data and configuration paths are relative, so the program folder is made current
// before they are used and again at the end.
void MakeProgramFolderCurrent()
{
    SetCurrentDirectory(ProgramFolder().c_str());
}

// Names compared as the file layer compares them: ASCII letters without regard to case.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Every installation unpacks into a hidden folder of its own below data/fish or data/akw, named this and a
// random suffix, so two installations at once (two settings dialogs, or a dialog and a second copy of the
// program) never write into or remove each other's. No content takes a name starting so.
constexpr std::string_view kStagingPrefix = ".installing";

// A staging folder left this long is one whose installation was killed: an archive's size and entry
// limits keep a live one to minutes, so one this old is removed by the next installation beside it.
constexpr auto kStaleStagingAge = std::chrono::hours(24);

bool IsStagingName(const std::string& name)
{
    return name.size() >= kStagingPrefix.size() &&
           SameName(name.substr(0, kStagingPrefix.size()), std::string(kStagingPrefix));
}

// A name that can be a folder below data\fish or data\akw and comes back from config.cfg as one token: its
// text form splits at TABs and line ends.
bool UsableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.size() <= 255 &&
           name.find_first_of("\\/\t\n\r\v\f") == std::string::npos && !IsStagingName(name);
}

// Removes the staging folders in `parent` (the write location of "data/fish/" or "data/akw/") that killed
// installations left; younger ones may belong to an installation still running and are left alone.
void RemoveStaleStagingFolders(const std::string& parent)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path real = ResolvePath(parent, PathAccess::Write);
    std::vector<std::string> stale;
    for (fs::directory_iterator it(real, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (IsStagingName(name) && !timeError &&
            fs::file_time_type::clock::now() - written > kStaleStagingAge) {
            stale.push_back(name);
        }
    }
    for (const std::string& name : stale) {
        RemoveFolderTree((parent + name).c_str());
    }
}

// Creates a staging folder of a name no other installation has, in `parent`, as mkdtemp does: a random
// name is taken only when creating the folder succeeds, which fails when it is there already. Empty when
// no folder could be made.
std::string MakeStagingFolder(const std::string& parent)
{
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof(suffix), "-%016llx", static_cast<unsigned long long>(random()));
        const std::string folder = parent + std::string(kStagingPrefix) + suffix;
        if (CreateDirectory(folder.c_str(), nullptr) != FALSE) {
            return folder;
        }
    }
    return {};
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

// Unpacks the archive's folder `archiveName` to `target` (data/fish/NAME or data/akw/NAME, not there yet).
// The archive goes into a hidden staging folder of this installation's own beside the content first (one
// file system, so the move is a rename), and its folder is moved into place in one step once every entry
// is written, so an installation that is stopped (a quit signal, the archive's size or entry limit) or
// killed never leaves a half-unpacked folder under the name. Whatever else the archive holds goes with the
// staging folder, which is removed however the installation ends (but a kill): it must not land in another
// kind's or scene's folder. False, after an error box unless a quit signal stopped it, when no folder is in
// place.
bool Unpack(const std::string& archive, const std::string& archiveName, const std::string& target, HWND owner,
            bool fish)
{
    const std::string parent = target.substr(0, target.rfind('/') + 1);
    RemoveStaleStagingFolders(parent);
    const std::string staging = MakeStagingFolder(parent);
    ExtractResult extracted;
    if (!staging.empty()) {
        // The dialogs are drawn meanwhile, and a quit signal stops the unpacking between two chunks.
        DialogWork work;
        ContentInstaller installer;
        extracted = installer.ExtractArchive(archive, staging, [&work] {
            work.Serve();
            return !QuitRequested();
        });
    }
    MakeProgramFolderCurrent();
    const std::string unpacked = staging + "/" + archiveName;
    const bool whole =
        !staging.empty() && !extracted.interrupted && !extracted.overTotal && !extracted.tooMany;
    const bool moved = whole && MoveFileEx(unpacked.c_str(), target.c_str(), 0) != FALSE;
    // Another installation of the same name (a second dialog) may have moved its folder there first; that
    // folder is then the content, as a folder of the name found on disk is, and this copy goes.
    const bool installedMeanwhile =
        whole && !moved && DirectoryExists(unpacked.c_str()) && DirectoryExists(target.c_str());
    if (!staging.empty()) {
        RemoveFolderTree(staging.c_str());
    }
    if (extracted.interrupted) {
        return false; // the program is ending: nothing to tell
    }
    // A name listed without its folder would stand for content that is not there, and would keep the
    // right archive from being installed later under that name.
    if ((moved || installedMeanwhile) && DirectoryExists(target.c_str())) {
        return true;
    }
    std::string text;
    if (staging.empty()) {
        text = FormatText(Translate("Nothing was installed: no folder could be made in %s."),
                          {ResolvePath(parent, PathAccess::Write)});
    } else if (!extracted.opened) {
        text = FormatText(Translate("Nothing was installed: %s is not a ZIP archive that can be read."),
                          {archive});
    } else if (extracted.overTotal) {
        text = FormatText(Translate("Nothing was installed: %s would unpack more than %s MB."),
                          {archive, std::to_string(kMaxArchiveBytes >> 20)});
    } else if (extracted.tooMany) {
        text = FormatText(Translate("Nothing was installed: %s holds more than %s files and folders."),
                          {archive, std::to_string(kMaxArchiveEntries)});
    } else {
        text = FormatText(Translate("%s was not added: the archive %s holds no folder %s."),
                          {target.substr(target.rfind('/') + 1), archive, archiveName});
    }
    MessageBox(owner, text.c_str(), fish ? Translate("Add Fish") : Translate("Add Scene"), MB_ICONERROR);
    return false;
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
    const std::string folder = fish ? "data/fish/" : "data/akw/";
    // The file layer finds names without regard to case, so "clownfish" is the installed Clownfish: listed
    // under any spelling, it is not installed again. A folder of the name on disk that is not listed is
    // listed as it is, never unpacked into, so no archive replaces the files of content already there.
    const bool listed = fish ? std::any_of(config.fishKindList.begin(), config.fishKindList.end(),
                                           [&](const FishKind& k) { return SameName(k.name, name); })
                             : std::any_of(config.sceneList.begin(), config.sceneList.end(),
                                           [&](const SceneEntry& s) { return SameName(s.name, name); });
    if (listed) {
        return false;
    }
    if (!DirectoryExists((folder + name).c_str()) &&
        !Unpack(archive, archiveName, folder + name, owner, fish)) {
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
