// frame_bench: whole frames of the default scenes drawn headless the way the saver composes them (the
// preview's composition), at a fixed time step, and beside them in the same run the yardstick: the pure fill
// of one opaque full-screen textured quad per painted plane of the scene, with the scene's own textures and
// filtering. Per frame it reports the CPU time of the whole process (llvmpipe's threads included), the wall
// time, and fragment-shader invocations per screen pixel; the ratio frame / yardstick; the scene's load time
// and the process's peak memory so far.
//
//
// With --app it draws the application's own frames instead (AquariumApp as the saver and --screenshot draw
// them: fish, flakes, overlay), alternating the frame's shortcuts off and on in the same process, so that
// each shortcut's gain is measured alone and with the others (CPU per frame against none and against the
// first two together).
//
// With --brilinear Mesa's llvmpipe filters between two mip levels only near their middle and reads the
// nearer level elsewhere (GALLIVM_PERF=brilinear, for this process); compare two runs for what that saves.
//
// Usage: frame_bench [--frames N] [--scene NAME]... [--size WxH]... [--program-folder DIR] [--app]
//                    [--brilinear]
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScenePreview.h"
#include "app/AquariumApp.h"
#include "app/Startup.h"
#include "common/Globals.h"
#include "platform/Files.h"
#include "platform/HeadlessDevice.h"
#include "scene/AquariumScene.h"
#include "scene/MaterialLibrary.h"
#include "scene/TextureSet.h"

namespace {

double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Stopwatch {
    double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    double wall = Seconds(CLOCK_MONOTONIC);
    double CpuMs() const { return (Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu) * 1000.0; }
    double WallMs() const { return (Seconds(CLOCK_MONOTONIC) - wall) * 1000.0; }
};

// Peak resident memory of the process in MB (VmHWM).
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0.0;
}

struct Figures {
    double cpuMs = 0.0;
    double wallMs = 0.0;
    double fragmentsPerPixel = 0.0;
};

struct TexturedVertex {
    float x, y, z, rhw;
    float u, v;
};

// The yardstick's frame: every painted plane as an opaque full-screen quad, trilinear, without blending.
void DrawFill(IDirect3DDevice9* device, unsigned width, unsigned height)
{
    const float w = static_cast<float>(width) - 0.5f;
    const float h = static_cast<float>(height) - 0.5f;
    const TexturedVertex quad[4] = {
        {-0.5f, -0.5f, 0.5f, 1.0f, 0.0f, 0.0f},
        {w, -0.5f, 0.5f, 1.0f, 1.0f, 0.0f},
        {w, h, 0.5f, 1.0f, 1.0f, 1.0f},
        {-0.5f, h, 0.5f, 1.0f, 0.0f, 1.0f},
    };
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    for (const auto& planes : g_globals.scene->planeLists) {
        for (const ScenePlane& plane : planes) {
            g_globals.textureSet->Bind(0, plane.textureId);
            device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex));
        }
    }
    device->EndScene();
}

// Runs draw for `frames` frames after a few warm-up frames and averages the figures per frame.
template <typename Draw> Figures Measure(IDirect3DDevice9* device, int frames, unsigned pixels, Draw draw)
{
    for (int i = 0; i < 3; ++i) {
        draw();
    }
    FinishRendering(device);
    Figures figures;
    unsigned long long fragments = 0;
    for (int i = 0; i < frames; ++i) {
        const bool counting = SUCCEEDED(BeginFragmentCount(device));
        const Stopwatch watch;
        draw();
        FinishRendering(device);
        figures.cpuMs += watch.CpuMs();
        figures.wallMs += watch.WallMs();
        unsigned long long count = 0;
        if (counting && SUCCEEDED(EndFragmentCount(device, &count))) {
            fragments += count;
        }
    }
    figures.cpuMs /= frames;
    figures.wallMs /= frames;
    figures.fragmentsPerPixel = static_cast<double>(fragments) / frames / pixels;
    return figures;
}

// The frame's shortcuts, each on or off: the two that came first alone and together ("both"), then each
// later one alone on top of those, the defaults but one ("-caustic", "-sway"), then those the application
// uses by default, then all of them.
struct Levers {
    const char* name;
    bool coverMask;
    bool planeCache;
    bool nearestMip;
    bool waterCut;
    bool mergedBack;
    bool raysInOneDraw;
    bool causticNearestMip;
    bool swayingPictures;
};
constexpr Levers kLevers[] = {{"none", false, false, false, false, false, false, false, false},
                              {"mask", true, false, false, false, false, false, false, false},
                              {"resample", false, true, false, false, false, false, false, false},
                              {"both", true, true, false, false, false, false, false, false},
                              {"+nearest", true, true, true, false, false, false, false, false},
                              {"+water", true, true, false, true, false, false, false, false},
                              {"+merge", true, true, false, false, true, false, false, false},
                              {"+rays", true, true, false, false, false, true, false, false},
                              {"+caustic", true, true, false, false, false, false, true, false},
                              {"+sway", true, true, false, false, false, false, false, true},
                              {"-caustic", true, true, false, true, true, true, false, true},
                              {"-sway", true, true, false, true, true, true, true, false},
                              {"defaults", true, true, false, true, true, true, true, true},
                              {"all", true, true, true, true, true, true, true, true}};
constexpr std::size_t kBoth = 3;

// The application's frames of one scene at one size for every set of levers, the sets taking turns frame
// by frame so that a busy machine slows them alike. False when the content cannot be loaded.
bool MeasureApp(const std::string& programFolder, const std::string& scene, unsigned width, unsigned height,
                int frames)
{
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("aq_frame_bench_" + std::to_string(::getpid()));
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
    SetProgramFolder(programFolder);
    PrepareProcess();
    IDirect3DDevice9* device = CreateHeadlessDevice(width, height);
    if (device == nullptr) {
        return false;
    }
    g_globals.settingsSaved = true;
    bool loaded = false;
    {
        AquariumApp app;
        app.SetAudioEnabled(false);
        app.SetFixedFrameTime(1.0f / 30.0f);
        app.Config().LoadConfigFile("config.cfg");
        const auto& list = app.Config().sceneList;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (strcasecmp(list[i].name.c_str(), scene.c_str()) == 0) {
                app.Config().sceneIndex = static_cast<int>(i);
            }
        }
        app.UseDevice(device);
        app.OnScreenSelected(0);
        loaded = SUCCEEDED(app.RestoreDeviceResources());
        if (loaded) {
            std::vector<Figures> figures(std::size(kLevers));
            for (int i = 0; i < 3 + frames; ++i) {
                app.AdvanceFrame();
                for (std::size_t l = 0; l < std::size(kLevers); ++l) {
                    app.SetCoverMask(kLevers[l].coverMask);
                    app.SetPlaneCache(kLevers[l].planeCache);
                    app.SetNearestMip(kLevers[l].nearestMip);
                    app.SetWaterCut(kLevers[l].waterCut);
                    app.SetMergedBackPlane(kLevers[l].mergedBack);
                    app.SetRaysInOneDraw(kLevers[l].raysInOneDraw);
                    app.SetCausticNearestMip(kLevers[l].causticNearestMip);
                    app.SetSwayingPictures(kLevers[l].swayingPictures);
                    FinishRendering(device);
                    const Stopwatch watch;
                    app.DrawFrame();
                    FinishRendering(device);
                    if (i >= 3) {
                        figures[l].cpuMs += watch.CpuMs() / frames;
                        figures[l].wallMs += watch.WallMs() / frames;
                    }
                }
            }
            const std::string size = std::to_string(width) + "x" + std::to_string(height);
            for (std::size_t l = 0; l < std::size(kLevers); ++l) {
                std::printf("%-12s %-9s %-8s %8.1f %8.1f %6.2f %6.2f %7.0f\n", scene.c_str(), size.c_str(),
                            kLevers[l].name, figures[l].cpuMs, figures[l].wallMs,
                            figures[l].cpuMs / figures[0].cpuMs, figures[l].cpuMs / figures[kBoth].cpuMs,
                            PeakMegabytes());
            }
            std::fflush(stdout);
        }
        app.ReleaseDeviceResources();
        app.UseDevice(nullptr);
    }
    device->Release();
    MaterialLibrary* materials = g_globals.materials;
    g_globals = Globals{};
    g_globals.materials = materials;
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return loaded;
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 60;
    std::string programFolder = AQ_PROGRAM_DIR;
    std::vector<std::string> scenes;
    std::vector<std::pair<unsigned, unsigned>> sizes;
    bool application = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        unsigned w = 0;
        unsigned h = 0;
        if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--scene") == 0 && hasValue) {
            scenes.emplace_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--program-folder") == 0 && hasValue) {
            programFolder = argv[++i];
        } else if (std::strcmp(argv[i], "--app") == 0) {
            application = true;
        } else if (std::strcmp(argv[i], "--brilinear") == 0) {
            // Read by the driver once, as it starts: before the first device.
            setenv("GALLIVM_PERF", "brilinear", 1);
        } else if (std::strcmp(argv[i], "--size") == 0 && hasValue &&
                   std::sscanf(argv[i + 1], "%ux%u", &w, &h) == 2 && w >= 16 && h >= 16 && w <= 8192 &&
                   h <= 8192) {
            sizes.emplace_back(w, h);
            ++i;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--frames N] [--scene NAME]... [--size WxH]... [--program-folder DIR] "
                         "[--app] [--brilinear]\n",
                         argv[0]);
            return 2;
        }
    }
    if (scenes.empty()) {
        scenes = {"CoralReef", "KelpForest", "PlantedTank"};
    }
    if (sizes.empty()) {
        sizes = {{1920, 1080}, {1280, 720}};
    }
    if (application) {
        std::printf("%-12s %-9s %-8s %8s %8s %6s %6s %7s\n", "scene", "size", "levers", "cpu ms", "wall ms",
                    "/none", "/both", "peak MB");
        for (const std::string& scene : scenes) {
            for (const auto& [width, height] : sizes) {
                if (!MeasureApp(programFolder, scene, width, height, frames)) {
                    std::fprintf(stderr, "frame_bench: %s cannot be drawn\n", scene.c_str());
                    return 1;
                }
            }
        }
        return 0;
    }
    std::printf("%-12s %-9s %8s %8s %8s %7s | %8s %7s | %6s %6s %7s\n", "scene", "size", "load ms", "cpu ms",
                "wall ms", "frag/px", "fill cpu", "frag/px", "ratio", "layers", "peak MB");
    for (const std::string& scene : scenes) {
        // Plain names, not structured bindings, for the lambdas below: C++20 lets a lambda capture a binding,
        // but clang before 16 (the fuzzing build's compiler) refuses it.
        for (const std::pair<unsigned, unsigned>& wanted : sizes) {
            const unsigned width = wanted.first;
            const unsigned height = wanted.second;
            PreviewOptions options;
            options.programFolder = programFolder;
            options.scene = scene;
            options.width = width;
            options.height = height;
            options.seconds = 0.0f;
            std::string error;
            const Stopwatch loadWatch;
            std::unique_ptr<PreviewComposition> composition = PreviewComposition::Load(options, &error);
            if (!composition) {
                std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
                return 1;
            }
            IDirect3DDevice9* device = composition->Device();
            FinishRendering(device);
            const double loadMs = loadWatch.WallMs();
            int layers = 0;
            for (const auto& planes : g_globals.scene->planeLists) {
                layers += static_cast<int>(planes.size());
            }
            const unsigned pixels = width * height;
            const Figures frame = Measure(device, frames, pixels, [&]() {
                composition->Advance(1.0f / 30.0f);
                composition->Draw();
            });
            const Figures fill = Measure(device, frames, pixels, [&]() { DrawFill(device, width, height); });
            const std::string size = std::to_string(width) + "x" + std::to_string(height);
            std::printf("%-12s %-9s %8.1f %8.1f %8.1f %7.2f | %8.1f %7.2f | %6.2f %6d %7.0f\n", scene.c_str(),
                        size.c_str(), loadMs, frame.cpuMs, frame.wallMs, frame.fragmentsPerPixel, fill.cpuMs,
                        fill.fragmentsPerPixel, frame.cpuMs / fill.cpuMs, layers, PeakMegabytes());
            std::fflush(stdout);
        }
    }
    return 0;
}
