// Loads the configured scenes of the generated content with the program's loaders, on the current
// device (none: textures are registered but not created). Messages of the loaders and failed opens of data
// files are collected.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ContentFiles.h"
#include "scene/AquariumScene.h"
#include "scene/MaterialLibrary.h"
#include "scene/TextureSet.h"

struct LoadedContent {
    TextureSet textures;
    MaterialLibrary library;
    std::vector<std::pair<std::string, std::unique_ptr<AquariumScene>>> scenes;
    std::vector<std::string> messages;
    std::vector<std::string> failedOpens;
    std::map<int, Picture> images;

    // Loads every scene of config.cfg (the current directory is restored afterwards).
    void LoadScenes();
    // The decoded image behind a texture id (cached).
    const Picture& ImageOf(int id);
    // Alpha (0..255) painted at view point (x, y) by a resting plane; -1 where the plane does not reach.
    int AlphaAt(const ScenePlane& plane, float x, float y);
};

// Runs `body` with the generated content as the current directory and the content's globals set.
class ProgramFolder {
public:
    explicit ProgramFolder(LoadedContent& content);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

private:
    std::string previous_;
};
