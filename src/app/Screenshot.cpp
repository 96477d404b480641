#include "app/Screenshot.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "app/AquariumApp.h"
#include "common/Globals.h"
#include "common/Random.h"
#include "config/Settings.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/HeadlessDevice.h"

namespace {

constexpr float kFrameStep = 1.0f / 30.0f;
constexpr std::uint32_t kSeed = 20261218;
// A thirtieth of a second in whole nanoseconds, to keep the clock in step with kFrameStep; 30
// frames add 999,999,990.
constexpr std::uint64_t kNanosecondsPerStep = 33'333'333;

// Accepts a whole decimal number from 1 to 100000 and leaves value untouched otherwise. The end
// pointer rejects empty text and trailing characters such as "12x"; a number too big for long
// comes back as the largest long and fails the range test.
bool ReadCount(const char* text, int& value)
{
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < 1 || n > 100000) {
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

// One side of --size: decimal digits only, 16..8192 (a longer number is refused, never wrapped around).
bool ReadSide(std::string_view text, unsigned& side)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    unsigned value = 0;
    for (const char digit : text) {
        value = value * 10 + static_cast<unsigned>(digit - '0');
    }
    if (value < 16 || value > 8192) {
        return false;
    }
    side = value;
    return true;
}

bool ReadSize(std::string_view text, unsigned& width, unsigned& height)
{
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && ReadSide(text.substr(0, x), width) &&
           ReadSide(text.substr(x + 1), height);
}

} // namespace

bool WantsScreenshot(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0) {
            return true;
        }
    }
    return false;
}

bool ParseScreenshotOptions(int argc, char** argv, ScreenshotOptions& options)
{
    // Every switch takes a value: each step reads a pair.
    for (int i = 1; i < argc; i += 2) {
        const char* option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool good = value != nullptr;
        if (std::strcmp(option, "--screenshot") == 0 && good) {
            std::error_code error;
            options.output = std::filesystem::absolute(value, error).string();
            good = !error && *value != '\0';
        } else if (std::strcmp(option, "--size") == 0 && good) {
            good = ReadSize(value, options.width, options.height);
        } else if (std::strcmp(option, "--frames") == 0 && good) {
            good = ReadCount(value, options.frames);
        } else if (std::strcmp(option, "--scene") == 0 && good) {
            options.scene = value;
        } else {
            std::fprintf(stderr, "aquarium: bad screenshot option %s\n", option);
            return false;
        }
        if (!good) {
            std::fprintf(stderr,
                         "aquarium: bad value for %s (sizes 16x16 to 8192x8192, 1 to 100000 frames)\n",
                         option);
            return false;
        }
    }
    if (options.output.empty()) {
        std::fprintf(stderr, "aquarium: --screenshot needs an output file\n");
        return false;
    }
    return true;
}

int RunScreenshot(const ScreenshotOptions& options)
{
    // Every clock of the process reads a time that moves only with the frames, so the fish, which seed the
    // generator from the tick count, do the same on every run.
    std::uint64_t now = 1'000'000'000;
    SetMonotonicClockForTesting([&now] { return now; });
    SeedRand(kSeed);

    int result = 0;
    {
        AquariumApp app;
        app.SetAudioEnabled(false);
        app.SetFixedFrameTime(kFrameStep);
        app.Config().LoadConfigFile(kConfigFileName);
        g_globals.settingsSaved = true; // a screenshot writes no settings
        if (!options.scene.empty()) {
            const int found = app.Config().FindScene(options.scene);
            if (found < 0) {
                std::fprintf(stderr, "aquarium: no scene %s in config.cfg\n", options.scene.c_str());
                SetMonotonicClockForTesting(nullptr);
                return 2;
            }
            app.Config().sceneIndex = found;
        }
        IDirect3DDevice9* device = CreateHeadlessDevice(options.width, options.height);
        if (device == nullptr) {
            std::fprintf(stderr, "aquarium: no headless graphics device\n");
            SetMonotonicClockForTesting(nullptr);
            return 1;
        }
        app.UseDevice(device);
        app.OnScreenSelected(0);
        if (FAILED(app.RestoreDeviceResources())) {
            std::fprintf(stderr, "aquarium: the content could not be set up\n");
            result = 1;
        }
        for (int frame = 0; frame < options.frames && result == 0; ++frame) {
            now += kNanosecondsPerStep;
            app.AdvanceFrame();
            app.DrawFrame();
            // As a window's swap waits for the frame before, each frame is finished before the next one is
            // queued: unthrottled, the driver piles up the vertices streamed for frames not yet rendered.
            FinishRendering(device);
        }
        std::string error;
        if (result == 0 && FAILED(SaveBackBufferPng(device, options.output, &error))) {
            std::fprintf(stderr, "aquarium: cannot write %s: %s\n", options.output.c_str(), error.c_str());
            result = 1;
        }
        app.ReleaseDeviceResources();
        app.UseDevice(nullptr);
        device->Release();
    }
    SetMonotonicClockForTesting(nullptr);
    // A picture sent to a pipe or a device (/dev/stdout) is the whole output: the path would end up in it.
    if (result == 0 && FileExists(options.output.c_str())) {
        std::printf("%s\n", options.output.c_str());
    }
    return result;
}
