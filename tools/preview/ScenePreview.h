// ScenePreview: loads a scene folder of a program folder and draws frames of it the way the saver composes
// its layers: the back planes opaque, then each depth layer's planes with the caustic light, the water
// surface and bubbles, and the front planes, under one light colour.
#pragma once

#include <memory>
#include <string>
#include <vector>

class IDirect3DDevice9;

// The longest animation time a frame may be taken at: an hour of 30 steps a second.
inline constexpr float kMaxPreviewSeconds = 3600.0f;

struct PreviewOptions {
    std::string programFolder; // holds data/
    std::string scene;         // folder name under data/akw
    std::string output;        // PNG file
    unsigned width = 1280;
    unsigned height = 720;
    float seconds = 3.0f;                // time the animation has run when the frame is taken
    float light[3] = {1.0f, 1.0f, 1.0f}; // light colour
    bool water = true;
    bool bubbles = true;
};

// A loaded scene on its own headless device, ready to draw frame after frame (the frame benchmark drives
// it). It fills the process-wide references (g_globals) while it lives; one at a time.
class PreviewComposition {
public:
    // Enters options.programFolder, creates the device and loads the scene, its textures, water and
    // bubbles, and runs the animation up to options.seconds (0 to kMaxPreviewSeconds). Null on failure,
    // with the reason in *error; a scene that loads in part comes back with what failed in Reports().
    static std::unique_ptr<PreviewComposition> Load(const PreviewOptions& options, std::string* error);
    ~PreviewComposition();
    PreviewComposition(const PreviewComposition&) = delete;
    PreviewComposition& operator=(const PreviewComposition&) = delete;

    // Moves the planes, water and bubbles on by seconds.
    void Advance(float seconds);
    // Draws one frame into the back buffer (Clear to EndScene).
    void Draw();
    // The device, owned by the composition.
    IDirect3DDevice9* Device() const;
    // Every content problem and loader message the loading reported, in order; empty when the scene loaded
    // whole.
    const std::vector<std::string>& Reports() const;

private:
    struct State;
    explicit PreviewComposition(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// 0 on success; otherwise prints why to stderr and returns 1: also when the scene loaded only in part (the
// frame is written, every report is printed).
int RenderScenePreview(const PreviewOptions& options);
