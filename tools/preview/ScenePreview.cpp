/*
 * Builds a scene with its water and bubbles, runs it to a chosen moment and saves one frame.
 * RenderScenePreview has Load prepare the composition, calls Draw once, saves the back buffer and
 * then lets the collected reports decide the exit status. Load points g_globals at members of
 * State and moves the animation on through Advance; Draw uses the clock and positions that leaves.
 * Since the globals belong to the process and are cleared when a State goes, only one composition
 * can be in use at a time.
 */
#include "ScenePreview.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "datafile/DataFilePath.h"
#include "common/Globals.h"
#include "log/TraceLog.h"
#include "platform/D3DX.h"
#include "platform/Files.h"
#include "platform/HeadlessDevice.h"
#include "scene/AquariumScene.h"
#include "scene/BubbleSystem.h"
#include "scene/ContentProblems.h"
#include "scene/LoaderMessages.h"
#include "scene/MaterialLibrary.h"
#include "scene/TextureSet.h"
#include "scene/Water.h"

namespace {

// Leaves all but the ambient colour at zero, so a lit surface takes its colour from the ambient
// render state, where Draw puts the light.
void SetPlainMaterial(IDirect3DDevice9* device)
{
    D3DMATERIAL9 material{};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
}

void SetAdditiveBlending(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

// Holds the device's one reference; declared first in State, so everything else is gone before it goes.
struct DeviceReference {
    IDirect3DDevice9* device = nullptr;
    ~DeviceReference()
    {
        // The globals keep pointing at the other members of State while those are destroyed, and
        // are cleared only here, before the device goes.
        g_globals = Globals{};
        if (device != nullptr) {
            device->Release();
        }
    }
};

// What the loaders report while a composition loads: the content problems and the message boxes, in order.
std::vector<std::string>* g_reports = nullptr;

// Needs a living ReportCollector, since g_reports is null without one. The text is copied, so the
// caller's buffer need not outlast the call.
void CollectProblem(const char* text)
{
    g_reports->emplace_back(text);
}

void CollectMessage(const char* text, const char* caption)
{
    g_reports->push_back(std::string(caption) + ": " + text);
}

// Collects the reports into `reports` while it lives.
class ReportCollector {
public:
    // The target is set before the handlers are installed, and the destructor goes the other way
    // round, so a report never meets a null g_reports. Collectors must not nest: the handlers are
    // put back on the way out, but the earlier target is not.
    explicit ReportCollector(std::vector<std::string>& reports)
    {
        g_reports = &reports;
        previousProblem_ = SetContentProblemHandler(&CollectProblem);
        previousMessage_ = SetLoaderMessageHandler(&CollectMessage);
    }
    ~ReportCollector()
    {
        SetContentProblemHandler(previousProblem_);
        SetLoaderMessageHandler(previousMessage_);
        g_reports = nullptr;
    }
    // A copy would put the handlers back a second time when it was destroyed.
    ReportCollector(const ReportCollector&) = delete;
    ReportCollector& operator=(const ReportCollector&) = delete;

private:
    ContentProblemHandler previousProblem_ = nullptr;
    LoaderMessageHandler previousMessage_ = nullptr;
};

} // namespace

// Stays at one heap address for its whole life, because g_globals holds pointers to its members;
// handing on the unique_ptr does not disturb them.
struct PreviewComposition::State {
    DeviceReference owner;
    IDirect3DDevice9* device = nullptr;
    PreviewOptions options;
    TextureSet textures;
    MaterialLibrary library;
    LightColour light{};
    AquariumScene scene;
    WaterSurface water;
    BubbleSystem bubbles;
    int bubbleId = 0;
    std::array<int, 32> caustics{};
    float clock = 0.0f;
    std::vector<std::string> reports;
};

PreviewComposition::PreviewComposition(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here, where State is complete, as the unique_ptr needs to delete it.
PreviewComposition::~PreviewComposition() = default;

// The composition keeps the reference; the pointer is good only as long as the composition lives.
IDirect3DDevice9* PreviewComposition::Device() const
{
    return state_->device;
}

const std::vector<std::string>& PreviewComposition::Reports() const
{
    return state_->reports;
}

// On failure returns null with the reason in *error, so error must not be null. The process stays
// in the program folder afterwards.
std::unique_ptr<PreviewComposition> PreviewComposition::Load(const PreviewOptions& options,
                                                             std::string* error)
{
    // isfinite is needed besides the range, because a NaN would pass both comparisons.
    if (!std::isfinite(options.seconds) || options.seconds < 0.0f || options.seconds > kMaxPreviewSeconds) {
        *error = "the time must lie between 0 and " + std::to_string(static_cast<int>(kMaxPreviewSeconds)) +
                 " seconds";
        return nullptr;
    }
    SetLogsEnabled(false);
    std::error_code code;
    std::filesystem::current_path(options.programFolder, code);
    if (code) {
        *error = "cannot enter " + options.programFolder + ": " + code.message();
        return nullptr;
    }
    UseFileLayerForDataFiles();
    auto s = std::make_unique<State>();
    s->options = options;
    // Declared after s, so on an early return it stops collecting before the reports are
    // destroyed. On success State has moved to the composition, but the reports are still at the
    // same address.
    const ReportCollector collector(s->reports);
    s->device = CreateHeadlessDevice(options.width, options.height);
    // Handed over at once, so each later return releases the device through State.
    s->owner.device = s->device;
    if (s->device == nullptr) {
        *error = "no headless graphics device";
        return nullptr;
    }
    s->light = LightColour{options.light[0], options.light[1], options.light[2], 1.0f};
    g_globals.device = s->device;
    g_globals.textureSet = &s->textures;
    g_globals.materials = &s->library;
    g_globals.lightColour = &s->light;
    g_globals.scene = &s->scene;

    // The scene's images are decoded together on worker threads.
    s->textures.BeginBatch();
    // The saver registers the bubble first (id 0, the planes' default second texture), then the caustics.
    s->bubbleId = s->textures.Register("data/ss/bubble.tga");
    for (int i = 0; i < 32; ++i) {
        s->caustics[static_cast<std::size_t>(i)] = s->textures.Register(CausticFramePath(i));
    }
    const std::string sceneFile = "data/akw/" + options.scene + "/scene.akw";
    // Any result but 0 is a failure. The message tells a scene.akw that exists but cannot be read,
    // even one that is a folder, from one that is not there.
    if (s->scene.Load("data/akw/" + options.scene) != 0) {
        *error = FileExists(sceneFile.c_str()) || DirectoryExists(sceneFile.c_str())
                     ? sceneFile + " cannot be read: not a regular file, too large or not a data file"
                     : "no scene.akw in data/akw/" + options.scene;
        return nullptr;
    }
    s->library.SetPath(std::nullopt);
    // Comes before EndBatch, so that images the library registers fall into the same batch as the
    // scene's.
    s->library.LoadTextures(std::nullopt);
    s->textures.EndBatch();
    s->scene.BuildPlanes();
    // Water and bubbles are created whenever the scene has them; the options that hide them are
    // looked at only in Draw.
    if (s->scene.waterParams) {
        const WaterParams& w = *s->scene.waterParams;
        s->water.Create(100, w.width, w.depth, w.heightNear, w.heightFar, w.depth, 0.11764706f);
    }
    if (s->scene.bubblesEnabled) {
        s->bubbles.Create(60);
    }
    std::unique_ptr<PreviewComposition> composition(new PreviewComposition(std::move(s)));
    // Run the animation up to the chosen time in frame-sized steps, counted so that the clock's float
    // precision cannot stall the loop.
    const float step = 1.0f / 30.0f;
    // Rounds up, so the clock can pass the chosen time by less than one step: 0.05 seconds is 1.5
    // steps, runs 2 and ends near 0.067. A time of 0 runs none.
    const auto steps = static_cast<long>(std::ceil(options.seconds / step));
    for (long i = 0; i < steps; ++i) {
        composition->Advance(step);
    }
    // Gives the planes at least one update, even at time 0 when the loop does not run.
    composition->state_->scene.UpdatePlanes(0.0f);
    return composition;
}

// Moves the clock by the same amount as the planes, water and bubbles, because Draw picks the
// caustic frame from it; updating a part alone would put it out of step.
void PreviewComposition::Advance(float seconds)
{
    state_->scene.UpdatePlanes(seconds);
    state_->water.Update(seconds);
    state_->bubbles.Update(seconds);
    state_->clock += seconds;
}

// Reads the clock without moving it. The order of drawing matters, since each blended layer mixes
// with what is already in the frame.
void PreviewComposition::Draw()
{
    State& s = *state_;
    IDirect3DDevice9* device = s.device;
    const int caustic = s.caustics[static_cast<std::size_t>(CausticFrameIndex(s.clock))];
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    D3DXMATRIX projection;
    // The aspect is 1 whatever the picture's size, so a picture wider than it is high shows the
    // same view stretched sideways.
    D3DXMatrixPerspectiveFovLH(&projection, 1.0466666f, 1.0f, 0.1f, 100.0f);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    for (DWORD stage = 0; stage < 2; ++stage) {
        device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    SetAdditiveBlending(device);
    // The light reaches the picture as ambient colour, cut to whole steps: 0.5 becomes 127. Each
    // part keeps only eight bits, so the components belong between 0 and 1.
    device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(255, static_cast<int>(s.light.r * 255.0f),
                                                        static_cast<int>(s.light.g * 255.0f),
                                                        static_cast<int>(s.light.b * 255.0f)));
    SetPlainMaterial(device);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Starts at slot -1 and stops before LayerCount(): with three layers it draws -1, 0, 1 and 2.
    for (int slot = -1; slot < s.scene.LayerCount(); ++slot) {
        s.scene.DrawPlanes(slot, caustic);
    }
    if (s.options.water && s.scene.waterParams) {
        s.textures.Bind(0, caustic);
        s.water.Draw(device);
    }
    if (s.options.bubbles && s.scene.bubblesEnabled) {
        s.textures.Bind(0, s.bubbleId);
        // Replaces whatever texture the plane draws left on the second stage.
        s.textures.Bind(1, s.bubbleId);
        s.bubbles.Draw(device);
    }
    // Sets the blending up again for the planes, whatever the water and bubble draws left behind.
    SetAdditiveBlending(device);
    // Drawn after the water and bubbles so that these slots can cover them; one below LayerCount()
    // has already had its turn in the loop.
    s.scene.DrawPlanes(2, caustic);
    s.scene.DrawPlanes(4, caustic);
    device->EndScene();
}

int RenderScenePreview(const PreviewOptions& options)
{
    std::error_code code;
    // Must come before Load, which changes the directory that a relative output name is resolved
    // against.
    const std::filesystem::path output = std::filesystem::absolute(options.output, code);
    std::string error;
    std::unique_ptr<PreviewComposition> composition = PreviewComposition::Load(options, &error);
    if (!composition) {
        std::fprintf(stderr, "aq_preview: %s\n", error.c_str());
        return 1;
    }
    composition->Draw();
    if (FAILED(SaveBackBufferPng(composition->Device(), output.string()))) {
        std::fprintf(stderr, "aq_preview: cannot write %s\n", output.string().c_str());
        return 1;
    }
    // The frame is written either way; a scene that did not load whole fails, after saying what failed.
    for (const std::string& report : composition->Reports()) {
        std::fprintf(stderr, "aq_preview: %s\n", report.c_str());
    }
    if (!composition->Reports().empty()) {
        std::fprintf(stderr, "aq_preview: %s did not load whole\n", options.scene.c_str());
        return 1;
    }
    return 0;
}
