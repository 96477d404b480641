// ScenePreview: loads a scene folder of a program folder and draws one frame of it the way the saver
// composes its layers: the back planes opaque, then each depth layer's planes with the caustic light, the
// water surface and bubbles, and the front planes, under one light colour.
#pragma once

#include <string>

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

// 0 on success; otherwise prints why to stderr and returns 1.
int RenderScenePreview(const PreviewOptions& options);
