/*
 * Reads the configured scenes into one `LoadedContent` and answers pixel questions about their
 * planes. `LoadScenes` points the log at a private folder, swaps in a message handler and loads
 * each scene under a `ProgramFolder`; it then searches the log for failed opens. Loading also
 * registers the textures, so `ImageOf` and `AlphaAt` need it to have run first. `AlphaAt` goes
 * from a view point through a triangle's texture coordinates to a texel of the picture that
 * `ImageOf` decodes and caches.
 */
#include "LoadedContent.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/Globals.h"
#include "log/TraceLog.h"
#include "scene/LoaderMessages.h"

namespace {

// Where `CaptureMessage` stores its text. The handler receives no context argument, so the target
// has to be a global; it is null outside the scene loop of `LoadScenes`, and messages are then
// dropped.
std::vector<std::string>* g_messages = nullptr;

void CaptureMessage(const char* text, const char* caption)
{
    if (g_messages != nullptr) {
        g_messages->push_back(std::string(caption) + ": " + text);
    }
}

} // namespace

ProgramFolder::ProgramFolder(LoadedContent& content) : previous_(std::filesystem::current_path().string())
{
    std::filesystem::current_path(AQ_CONTENT_DIR);
    g_globals.textureSet = &content.textures;
    g_globals.materials = &content.library;
    UseFileLayerForDataFiles();
}

// Sets the globals to null instead of putting back earlier values, so two of these must not
// overlap: the inner one would leave the outer one without textures and materials.
ProgramFolder::~ProgramFolder()
{
    SetDataFilePathResolver(nullptr);
    g_globals.textureSet = nullptr;
    g_globals.materials = nullptr;
    std::filesystem::current_path(previous_);
}

void LoadedContent::LoadScenes()
{
    // The process id keeps test programs that run at the same time out of each other's logs.
    const std::filesystem::path logs =
        std::filesystem::temp_directory_path() / ("aq_content_logs_" + std::to_string(::getpid()));
    std::filesystem::remove_all(logs);
    std::filesystem::create_directories(logs);
    const std::string previousLogs = LogFolder();
    SetLogFolder(logs.string());
    {
        ProgramFolder here(*this);
        g_messages = &messages;
        const LoaderMessageHandler previous = SetLoaderMessageHandler(&CaptureMessage);
        for (const std::string& name : ConfiguredScenes()) {
            auto scene = std::make_unique<AquariumScene>();
            // A scene that fails to load is noted but still goes through the steps below and into
            // `scenes`, so the size of `scenes` alone doesn't prove success; check `messages` as
            // well.
            if (scene->Load("data/akw/" + name) != 0) {
                messages.push_back("cannot load " + name);
            }
            library.SetPath(std::nullopt);
            library.LoadTextures(std::nullopt);
            scene->BuildPlanes();
            scenes.emplace_back(name, std::move(scene));
        }
        SetLoaderMessageHandler(previous);
        g_messages = nullptr;
    }
    std::ifstream in(logs / "files.tra");
    std::string line;
    while (std::getline(in, line)) {
        // The data file class reports a file that would not open, or is no data file, with "N I E".
        if (line.find("N I E") != std::string::npos) {
            failedOpens.push_back(line);
        }
    }
    SetLogFolder(previousLogs);
    std::filesystem::remove_all(logs);
}

// Returned references stay valid while more pictures are added, since a `std::map` doesn't move
// its elements.
const Picture& LoadedContent::ImageOf(int id)
{
    auto found = images.find(id);
    if (found == images.end()) {
        // Content paths join folders with "\"; the generated names match exactly otherwise.
        std::string path = std::string(AQ_CONTENT_DIR) + "/" + textures.PathOf(id);
        std::replace(path.begin(), path.end(), '\\', '/');
        found = images.emplace(id, ReadPicture(path)).first;
    }
    return found->second;
}

// Finds the first triangle holding the point through barycentric weights. With a (0,0), b (4,0), c
// (0,4) and point (1,1), det is 16 and the weights are 0.5, 0.25 and 0.25. An empty picture gives
// -1 too.
int LoadedContent::AlphaAt(const ScenePlane& plane, float x, float y)
{
    const Picture& image = ImageOf(plane.textureId);
    if (image.Empty()) {
        return -1;
    }
    for (int t = 0; t < plane.triangleCount; ++t) {
        const PlaneVertex& a = plane.vertices[plane.indices[3 * t]];
        const PlaneVertex& b = plane.vertices[plane.indices[3 * t + 1]];
        const PlaneVertex& c = plane.vertices[plane.indices[3 * t + 2]];
        const float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        // A triangle with almost no area would make the divisions below blow up.
        if (std::fabs(det) < 1e-6f) {
            continue;
        }
        const float wa = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
        const float wb = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
        const float wc = 1.0f - wa - wb;
        // The small slack keeps a point on an edge shared by two triangles from being rejected by
        // both through rounding.
        if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) {
            continue;
        }
        const float u = wa * a.u0 + wb * b.u0 + wc * c.u0;
        const float v = wa * a.v0 + wb * b.v0 + wc * c.v0;
        // A u of exactly 1 on a picture 2048 wide gives 2048, one past the last column, so it is
        // clamped to 2047.
        const int px = std::clamp(static_cast<int>(u * static_cast<float>(image.width)), 0, image.width - 1);
        const int py =
            std::clamp(static_cast<int>(v * static_cast<float>(image.height)), 0, image.height - 1);
        return image.At(px, py)[3];
    }
    return -1;
}
