// The scene model of an aquarium scene, read from its .o3s file: lights with their .light key files and
// objects with their transforms, links and key tracks; every mesh object gets a StaticModel from its object
// file. Transforms arrive in the modelling tool's Z-up axes and are converted to the scene's Y-up axes.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/D3DX.h"
#include "scene/StaticModel.h"

struct SceneLink {
    std::string name; // lower-case
    int value = 0;
};

struct TrackKey {
    float time = 0.0f; // seconds
    Vec3f position;
    Quaternion rotation;
};

// The header that lights and objects share.
struct SceneNode {
    int kind = 0;
    std::string name; // lower-case
    int value1 = 0, value2 = 0;
    bool flag1 = false, flag2 = false;
    std::array<float, 12> matrixA{}, matrixB{};
    Quaternion rotationA, rotationB;
    Vec3f positionA, positionB;
    D3DXMATRIX worldA, worldB;
    std::vector<SceneLink> links;
    std::vector<TrackKey> trackA, trackB;
};

struct LightKey {
    float time = 0.0f;
    int valueA = 0;
    std::array<float, 4> colour{};
    int valueB = 0;
    std::array<float, 5> values{};
    std::array<float, 12> extra{};
};

struct SceneLight : SceneNode {
    std::vector<LightKey> keys;
};

struct SceneObject : SceneNode {
    std::string fileName;
    bool flag3 = false;
    std::string text3;
    std::unique_ptr<StaticModel> model; // none unless the kind asks for one
};

// The converted form of a tool matrix: axes with y and z exchanged (and the second and third rows
// exchanged) in a matrix without translation, and the translation with y and z exchanged.
void ConvertToolMatrix(const std::array<float, 12>& tool, D3DXMATRIX& world, Vec3f& position);

// Reads the keys of a .light file into keys (none when the file does not open).
void ReadLightKeys(const std::string& path, std::vector<LightKey>& keys);

class SceneModel {
public:
    static constexpr int kMeshKind = 0x0F000000;

    // Loads the scene's materials into the process-wide material library, then reads
    // "<folder>\<sceneName>.o3s" with its light and track files, then the model of every mesh object.
    void Load(const std::string& sceneName, const std::optional<std::string>& folder);

    static std::string SceneFilePath(const std::string& sceneName, const std::optional<std::string>& folder);
    // The folder of the scene model loaded last, with a trailing backslash; external track files are found
    // in it.
    static const std::string& FolderPath();

    int version = 0;
    std::string sceneName;
    std::string folder;
    std::vector<SceneLight> lights;
    std::vector<SceneObject> objects;
};
