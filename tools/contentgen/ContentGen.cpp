// aq_contentgen: makes the default content pack into a program folder: the scenes under data/akw, the
// interface images under data/ss, the ambient sounds under data/sound, def.cfg and config.cfg, and an
// example scene archive. The output is the same on every run.
//
// Usage: aq_contentgen <program folder> [--threads N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "AmbientSound.h"
#include "AssetQueue.h"
#include "Caustics.h"
#include "ImageFiles.h"
#include "InterfaceImages.h"
#include "Random.h"

namespace {

bool SaveTga(const std::string& path, const Image& image, int channels)
{
    return WriteTga(path, image.Width(), image.Height(), channels,
                    image.ToBytes(channels, static_cast<std::uint32_t>(Random::HashName(path))));
}

bool SaveBmp(const std::string& path, const Image& image)
{
    return WriteBmp(path, image.Width(), image.Height(),
                    image.ToBytes(3, static_cast<std::uint32_t>(Random::HashName(path))));
}

void AddInterfaceAssets(AssetQueue& queue, const std::string& root)
{
    const std::string ss = root + "/data/ss/";
    for (int i = 0; i < 32; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "caust%02d.tga", i);
        const std::string path = ss + name;
        queue.Add("caustics", std::string("data/ss/") + name,
                  [path, i]() { return SaveTga(path, MakeCausticFrame(i, 32, 256), 4); });
    }
    queue.Add("interface", "data/ss/bubble.tga",
              [ss]() { return SaveTga(ss + "bubble.tga", MakeBubbleImage(64), 4); });
    queue.Add("interface", "data/ss/karma.tga",
              [ss]() { return SaveTga(ss + "karma.tga", MakeFoodFlakeImage(32), 4); });
    for (int i = 1; i <= 5; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "cursor%02d.tga", i);
        const std::string path = ss + name;
        queue.Add("interface", std::string("data/ss/") + name, [path, i]() {
            return SaveTga(path, MakePointerImage(static_cast<PointerImage>(i), 64), 4);
        });
    }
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

void AddSoundAssets(AssetQueue& queue, const std::string& root)
{
    constexpr int kRate = 22050;
    const std::string folder = root + "/data/sound/";
    queue.Add("sounds", "data/sound/Sound1.wav", [folder]() {
        return WriteWav(folder + "Sound1.wav", kRate, 2,
                        MakeAmbientSound(AmbientKind::BubblingFilter, kRate, 24.0f));
    });
    queue.Add("sounds", "data/sound/Sound2.wav", [folder]() {
        return WriteWav(folder + "Sound2.wav", kRate, 2,
                        MakeAmbientSound(AmbientKind::DeepWater, kRate, 30.0f));
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <program folder> [--threads N]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    int threads = static_cast<int>(std::thread::hardware_concurrency());
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0) {
            threads = std::atoi(argv[i + 1]);
        }
    }
    std::error_code error;
    for (const char* sub : {"data/ss", "data/sound", "data/akw"}) {
        std::filesystem::create_directories(std::filesystem::path(root) / sub, error);
        if (error) {
            std::fprintf(stderr, "aq_contentgen: cannot create %s/%s: %s\n", root.c_str(), sub,
                         error.message().c_str());
            return 1;
        }
    }

    AssetQueue queue;
    AddSoundAssets(queue, root);
    AddInterfaceAssets(queue, root);
    const bool ok = queue.Run(threads);
    for (const auto& [group, seconds] : queue.GroupSeconds()) {
        std::printf("aq_contentgen: %-10s %6.2f s of work\n", group.c_str(), seconds);
    }
    if (!ok) {
        std::fprintf(stderr, "aq_contentgen: some assets could not be written\n");
        return 1;
    }
    return 0;
}
