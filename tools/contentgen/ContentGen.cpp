// aq_contentgen: makes the default content pack into a program folder: the scenes under data/akw, the
// fish kinds under data/fish, the interface images under data/ss, the ambient sounds under data/sound,
// def.cfg and config.cfg, and an example scene archive and fish archive. The output is the same on every run.
//
// Usage: aq_contentgen <program folder> [--threads N] [--only TEXT]... [--icons FOLDER]
// (--help or -h: the usage line)
// With --only, just the assets whose name contains one of the texts are made (to check reproducibility).
// With --icons, the program's icon is also drawn into FOLDER as an icon theme's PNG files
// (hicolor/<size>x<size>/apps/aquarium.png), for installing beside the desktop entries.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sched.h>

#include "AmbientSound.h"
#include "AssetQueue.h"
#include "Caustics.h"
#include "FishDesign.h"
#include "FishFiles.h"
#include "ImageFiles.h"
#include "InterfaceImages.h"
#include "Random.h"
#include "SceneArchive.h"
#include "SceneDesign.h"
#include "SceneFiles.h"
#include "SettingsFiles.h"
#include "log/TraceLog.h"
#include "res/SaverIcon.h"

namespace {

// The dither seed of a picture: its folder and file name, so that the bytes do not depend on where the
// program folder lies.
std::uint32_t DitherSeed(const std::string& path)
{
    // Joins just the last folder and the file name, so /opt/a/data/ss/menu.bmp and
    // /tmp/b/data/ss/menu.bmp both hash "ss/menu.bmp" and get the same seed. Keeping the folder in
    // the name matters too: each scene has a mini.bmp, and the scene's folder tells their seeds
    // apart.
    const std::filesystem::path p(path);
    return static_cast<std::uint32_t>(Random::HashName((p.parent_path().filename() / p.filename()).string()));
}

// The channel count goes both to the byte conversion and to the writer; the two must agree, or the
// writer would read the buffer with the wrong pixel size.
bool SaveTga(const std::string& path, const Image& image, int channels)
{
    return WriteTga(path, image.Width(), image.Height(), channels, image.ToBytes(channels, DitherSeed(path)));
}

bool SaveBmp(const std::string& path, const Image& image)
{
    return WriteBmp(path, image.Width(), image.Height(), image.ToBytes(3, DitherSeed(path)));
}

// Nothing is painted here: each lambda runs later, on a queue thread, when this function has
// returned. That is why they capture their paths and numbers by value; a reference to a local such
// as ss would dangle.
void AddInterfaceAssets(AssetQueue& queue, const std::string& root)
{
    const std::string ss = root + "/data/ss/";
    // The loop's 32 is the same number as the frame count given to MakeCausticFrame below. Frame i
    // stands at i/32 of the loop, so frame 31 is one step before frame 0 again; changing one
    // number alone would make the animation jump where it repeats.
    for (int i = 0; i < 32; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "caust%02d.tga", i);
        const std::string path = ss + name;
        // The queued name is relative to the program folder, while the lambda holds the full path.
        // The relative name is what --only is matched against, so the folder given by the user
        // cannot cause a match.
        queue.Add("caustics", std::string("data/ss/") + name,
                  [path, i]() { return SaveTga(path, MakeCausticFrame(i, 32, 256), 4); });
    }
    queue.Add("interface", "data/ss/bubble.tga",
              [ss]() { return SaveTga(ss + "bubble.tga", MakeBubbleImage(64), 4); });
    queue.Add("interface", "data/ss/karma.tga",
              [ss]() { return SaveTga(ss + "karma.tga", MakeFoodFlakeImage(32), 4); });
    // Counts from 1 because the number is both the file's and the PointerImage value: cursor03.tga
    // is the picture for value 3.
    for (int i = 1; i <= 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "cursor%02d.tga", i);
        const std::string path = ss + name;
        queue.Add("interface", std::string("data/ss/") + name, [path, i]() {
            return SaveTga(path, MakePointerImage(static_cast<PointerImage>(i), 64), 4);
        });
    }
    // The position in this table is cast to MenuButton below, so the order must follow that
    // enumeration; swapping two names would put the pictures in each other's files.
    static const char* const kButtons[4] = {"menu_posyp_off.tga", "menu_glaskanie_off.tga",
                                            "menu_opcje_off.tga", "menu_wylacz_off.tga"};
    for (int i = 0; i < 4; ++i) {
        const std::string path = ss + kButtons[i];
        queue.Add("interface", std::string("data/ss/") + kButtons[i], [path, i]() {
            return SaveTga(path, MakeMenuButtonImage(static_cast<MenuButton>(i), 64), 4);
        });
    }
    queue.Add("interface", "data/ss/menu.bmp",
              [ss]() { return SaveBmp(ss + "menu.bmp", MakeMenuBackgroundImage(256, 64)); });
    queue.Add("interface", "data/ss/volume1.bmp",
              [ss]() { return SaveBmp(ss + "volume1.bmp", MakeLightRayImage(64, 256)); });
    queue.Add("interface", "data/ss/tlo.bmp",
              [ss]() { return SaveBmp(ss + "tlo.bmp", MakeDialogBackgroundImage(600, 600)); });
}

// The sizes desktops look for in the hicolor theme.
void AddIconAssets(AssetQueue& queue, const std::string& folder)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string name = "hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        // The folders are made while the queue is being filled, so they exist before a thread
        // writes into them, and they are made even if --only later drops the icon.
        std::filesystem::create_directories(std::filesystem::path(folder) / name, error);
        const std::string path = folder + "/" + name + "/aquarium.png";
        queue.Add("icons", "icons/" + name + "/aquarium.png", [path, size]() {
            std::vector<std::uint8_t> rgba;
            // Each pixel is one 32-bit number with alpha in the top byte, then red, green and
            // blue; the PNG writer gets the bytes as red, green, blue, alpha. For example
            // 0x80FF4020 becomes FF 40 20 80.
            for (const std::uint32_t p : DrawSaverIcon(size, 4)) {
                rgba.insert(rgba.end(),
                            {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
            }
            return WritePng(path, size, size, 4, rgba);
        });
    }
}

void AddSoundAssets(AssetQueue& queue, const std::string& root)
{
    constexpr int kRate = 22050;
    const std::string folder = root + "/data/sound/";
    // 24 seconds at 22050 samples per second and two channels are 1,058,400 samples, about 2.1 MB
    // at 16 bits. The 2 passed to WriteWav must stay, as MakeAmbientSound returns interleaved
    // stereo.
    queue.Add("sounds", "data/sound/Sound1.wav", [folder]() {
        return WriteWav(folder + "Sound1.wav", kRate, 2,
                        MakeAmbientSound(AmbientKind::BubblingFilter, kRate, 24.0f));
    });
    queue.Add("sounds", "data/sound/Sound2.wav", [folder]() {
        return WriteWav(folder + "Sound2.wav", kRate, 2,
                        MakeAmbientSound(AmbientKind::DeepWater, kRate, 30.0f));
    });
}

bool SavePlane(const PlaneDesign& plane, const std::string& path)
{
    Canvas canvas = PaintPlane(plane);
    // Has to come before ToBytes below, since the picture file and the mesh are both made from
    // those bytes.
    if (plane.list > 0) {
        canvas.Pixels().BleedColours(2);
    }
    const Image& image = canvas.Pixels();
    // One buffer serves both writers, so the mesh is cut to exactly the pixels in the file. The
    // mesh goes into the picture's own folder and is not attempted when the picture fails.
    const std::vector<std::uint8_t> rgba = image.ToBytes(4, DitherSeed(path));
    // The plane's mesh is cut to the painted picture, so it is written with it.
    return WritePng(path, image.Width(), image.Height(), 4, rgba) &&
           WritePlaneObject(plane, std::filesystem::path(path).parent_path().string(), rgba);
}

bool SaveScenePicture(const SceneDesign& scene, const std::string& path)
{
    // The settings dialog shows it in a button of about 150 x 92 pixels.
    return SaveBmp(path, PaintScenePicture(scene, 150, 92));
}

// The lambdas hold references to the elements of `scenes`, not copies, so the caller must keep
// that vector alive and unchanged until the queue has run. Passing a temporary would leave them
// dangling.
void AddSceneAssets(AssetQueue& queue, const std::string& root, const std::vector<SceneDesign>& scenes)
{
    for (const SceneDesign& scene : scenes) {
        const std::string folder = "data/akw/" + scene.name + "/";
        for (const PlaneDesign& plane : scene.planes) {
            const std::string path = root + "/" + folder + plane.image;
            queue.Add("layers", folder + plane.image, [path, &plane]() { return SavePlane(plane, path); });
        }
        const std::string mini = root + "/" + folder + "mini.bmp";
        queue.Add("layers", folder + "mini.bmp", [mini, &scene]() { return SaveScenePicture(scene, mini); });
        // The folder ends in a slash here, while MakeExampleArchive passes one without;
        // WriteSceneFiles has to cope with both.
        const std::string files = root + "/" + folder;
        // The text in brackets is part of the name that --only searches, so --only .o3s picks
        // these entries.
        queue.Add("scenes", folder + " (scene.akw, .o3s, .Material)",
                  [files, &scene]() { return WriteSceneFiles(scene, files); });
    }
}

// The example archive's scene is made whole in a scratch folder, packed, and the folder removed again.
bool MakeExampleArchive(const std::string& root)
{
    namespace fs = std::filesystem;
    const SceneDesign scene = MakeExampleSceneDesign();
    // The fish archive uses a different scratch folder because both may be made at the same time
    // on two threads; with a shared one, the clearing below could delete the other's files
    // halfway.
    const fs::path scratch = fs::path(root) / "examples" / ".scratch" / scene.name;
    std::error_code error;
    // Clears what an interrupted run left behind, so that no stale file is packed. The error from
    // this call is overwritten by create_directories, whose result is the one checked.
    fs::remove_all(scratch.parent_path(), error);
    fs::create_directories(scratch, error);
    if (error) {
        return false;
    }
    // After the first failure the remaining steps are skipped through `ok` instead of returning,
    // so the scratch folder is still removed at the end.
    bool ok = WriteSceneFiles(scene, scratch.string());
    for (const PlaneDesign& plane : scene.planes) {
        ok = ok && SavePlane(plane, (scratch / plane.image).string());
    }
    ok = ok && SaveScenePicture(scene, (scratch / "mini.bmp").string());
    ok = ok && WriteSceneArchive(scratch.string(),
                                 (fs::path(root) / "examples" / (scene.name + ".scene")).string());
    // A failure to clean up does not change the result, which depends on the files alone.
    fs::remove_all(scratch.parent_path(), error);
    return ok;
}

// As with the scenes, the lambdas refer to the caller's `kinds`, which must outlive the run. A
// kind is one queue entry, so its files are made together on one thread.
void AddFishAssets(AssetQueue& queue, const std::string& root, const std::vector<FishDesign>& kinds)
{
    for (const FishDesign& kind : kinds) {
        const std::string folder = root + "/data/fish/" + kind.name;
        queue.Add("fish", "data/fish/" + kind.name,
                  [folder, &kind]() { return WriteFishFiles(kind, folder); });
    }
}

// The example fish archive: a kind that the default content does not install, made in a scratch folder.
bool MakeExampleFishArchive(const std::string& root)
{
    namespace fs = std::filesystem;
    const FishDesign kind = MakeExampleFishDesign();
    const fs::path scratch = fs::path(root) / "examples" / ".fish-scratch" / kind.name;
    std::error_code error;
    fs::remove_all(scratch.parent_path(), error);
    fs::create_directories(scratch, error);
    if (error) {
        return false;
    }
    // The archive is packed only once the fish files are complete, and the scratch folder is
    // removed whether or not this worked.
    const bool ok =
        WriteFishFiles(kind, scratch.string()) &&
        WriteSceneArchive(scratch.string(), (fs::path(root) / "examples" / (kind.name + ".fish")).string());
    fs::remove_all(scratch.parent_path(), error);
    return ok;
}

} // namespace

// Exit codes: 0 for success or help, 1 when a folder or an asset could not be made, 2 for a wrong
// command line. The command line is checked in full before anything is created on disk.
int main(int argc, char** argv)
{
    constexpr const char* kUsage =
        "usage: %s <program folder> [--threads N] [--only TEXT]... [--icons FOLDER]\n";
    std::string root;
    // As many threads as processors this process may run on (a build limited to two cores gets two).
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    // The affinity call can fail, for instance when the kernel's processor mask does not fit
    // cpu_set_t; then the machine's processor count is used. --threads overrides either.
    int threads = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                      ? CPU_COUNT(&cpus)
                      : static_cast<int>(std::thread::hardware_concurrency());
    std::vector<std::string> only;
    std::string icons;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::printf(kUsage, argv[0]);
            return 0;
        }
        if (argument == "--threads" || argument == "--only" || argument == "--icons") {
            if (i + 1 == argc) {
                std::fprintf(stderr, "aq_contentgen: %s needs a value\n", argv[i]);
                return 2;
            }
            // Takes the next argument whatever it looks like, so "--only --icons" searches for the
            // text "--icons". --only adds up over repeats; for --threads and --icons the last one
            // wins.
            const char* value = argv[++i];
            if (argument == "--only") {
                only.emplace_back(value);
                continue;
            }
            if (argument == "--icons") {
                icons = value;
                continue;
            }
            char* end = nullptr;
            const long n = std::strtol(value, &end, 10);
            // `end == value` catches text without digits, `*end` catches a tail as in "4x", and
            // the range also catches overflow, since strtol then returns the largest or smallest
            // long.
            if (end == value || *end != '\0' || n < 1 || n > 1024) {
                std::fprintf(stderr, "aq_contentgen: --threads takes a number from 1 to 1024, not %s\n",
                             value);
                return 2;
            }
            threads = static_cast<int>(n);
            continue;
        }
        // Comes after the known options, so what is left with a dash is a mistake. A program
        // folder whose name starts with a dash has to be written as ./-name.
        if (argument.starts_with('-')) {
            std::fprintf(stderr, "aq_contentgen: unknown option %s\n", argv[i]);
            std::fprintf(stderr, kUsage, argv[0]);
            return 2;
        }
        if (!root.empty()) {
            std::fprintf(stderr, "aq_contentgen: one program folder only, not also %s\n", argv[i]);
            return 2;
        }
        root = argument;
    }
    if (root.empty()) {
        std::fprintf(stderr, kUsage, argv[0]);
        return 2;
    }
    // The data file writer traces what it writes; the generator keeps no trace files.
    SetLogsEnabled(false);
    std::error_code error;
    // An existing folder is no error for create_directories, so the program can run again over an
    // earlier result.
    for (const char* sub : {"data/ss", "data/sound", "data/akw", "data/fish", "examples"}) {
        std::filesystem::create_directories(std::filesystem::path(root) / sub, error);
        if (error) {
            std::fprintf(stderr, "aq_contentgen: cannot create %s/%s: %s\n", root.c_str(), sub,
                         error.message().c_str());
            return 1;
        }
    }

    // `scenes` and `fish` must live until Run returns and must not be changed, because queued
    // lambdas point into them.
    const std::vector<SceneDesign> scenes = MakeSceneDesigns();
    for (const SceneDesign& scene : scenes) {
        std::filesystem::create_directories(std::filesystem::path(root) / "data/akw" / scene.name, error);
    }
    const std::vector<FishDesign> fish = MakeFishDesigns();
    for (const FishDesign& kind : fish) {
        std::filesystem::create_directories(std::filesystem::path(root) / "data/fish" / kind.name, error);
    }

    AssetQueue queue;
    // The names here are for progress lines and --only; the file itself is named after the design,
    // so renaming the design means changing this text too.
    queue.Add("archive", "examples/Lagoon.scene", [root]() { return MakeExampleArchive(root); });
    queue.Add("archive", "examples/Guppy.fish", [root]() { return MakeExampleFishArchive(root); });
    AddSceneAssets(queue, root, scenes);
    AddFishAssets(queue, root, fish);
    std::vector<std::string> names;
    for (const SceneDesign& scene : scenes) {
        names.push_back(scene.name);
    }
    std::vector<std::string> fishNames;
    for (const FishDesign& kind : fish) {
        fishNames.push_back(kind.name);
    }
    queue.Add("settings", "def.cfg", [root]() { return WriteDefaultSettings(root + "/def.cfg"); });
    // Lists every scene and fish kind of the pack, even when --only leaves their files unmade.
    queue.Add("settings", "config.cfg", [root, names, fishNames]() {
        return WriteInitialConfiguration(root + "/config.cfg", names, fishNames, DefaultFishSelection());
    });
    AddSoundAssets(queue, root);
    AddInterfaceAssets(queue, root);
    if (!icons.empty()) {
        AddIconAssets(queue, icons);
    }
    if (!only.empty()) {
        // Must follow the last Add, since it can only drop what is already queued. For example,
        // --only .cfg leaves def.cfg and config.cfg.
        queue.Keep(only);
    }
    const bool ok = queue.Run(threads);
    // Printed after a failed run too. The seconds are summed over threads, so with several of them
    // the total can exceed the time that passed.
    for (const auto& [group, seconds] : queue.GroupSeconds()) {
        std::printf("aq_contentgen: %-10s %6.2f s of work\n", group.c_str(), seconds);
    }
    if (!ok) {
        std::fprintf(stderr, "aq_contentgen: some assets could not be written\n");
        return 1;
    }
    return 0;
}
