// Small scene content written by the tests with DataTextFile, in either form: a temporary folder, writers
// for object, material, scene model, light and scene description files, and a capture of loader messages.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "datafile/DataTextFile.h"

// A temporary folder removed at the end of the test. Data file paths with "\" separators resolve inside
// it while it lives.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Makes data file paths with "\" separators open as "/" paths (the tests' stand-in for the platform's
// resolver); TempFolder installs it while it lives.
void InstallBackslashResolver();

// Writes a data file through a callback that gets the open writer.
void WriteDataFile(const std::string& path, bool textForm, const std::function<void(DataTextFile&)>& body);

// Record helpers for the writer.
void PutString(DataTextFile& f, const std::string& s);
void PutInt(DataTextFile& f, int v);
void PutBool(DataTextFile& f, bool v);
void PutFloat(DataTextFile& f, float v);
void PutFloats(DataTextFile& f, const std::vector<float>& v, int rows = 0, int columns = 1);
void PutInts(DataTextFile& f, const std::vector<int>& v, int rows = 0, int columns = 1);

// One part of an object file.
struct PartSpec {
    std::string material;
    int vertexCount = 0;
    std::vector<float> positions; // x, y, z per row (vertexCount x frames rows)
    std::vector<float> normals;
    std::vector<std::vector<float>> uvSets; // u, v, w per vertex
    std::vector<int> faces;                 // 3 per triangle
};

struct ObjectSpec {
    std::string versionTag = "Wersja_3.0";
    std::vector<float> position{0.0f, 0.0f, 0.0f};
    std::vector<float> axisAngle{0.0f, 0.0f, 0.0f, 0.0f};
    bool hasAnimation = false;
    std::vector<PartSpec> parts;
};

void WriteObjectFile(const std::string& path, const ObjectSpec& spec, bool textForm);

// A map record: present, optional second image.
struct MapSpec {
    bool present = false;
    std::string file;
    bool hasSecond = false;
    std::string secondFile;
};

struct MaterialSpec {
    std::string name;
    bool blendedPass = false;
    bool sortedFaces = false;
    MapSpec maps[5];
    std::string animationFile; // version 2 files only
};

void WriteMaterialFile(const std::string& path, int version, const std::vector<MaterialSpec>& materials,
                       bool textForm);

// A node of a scene model.
struct NodeSpec {
    int kind = 0;
    std::string name;
    std::vector<float> matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; // tool axes and translation (Z-up)
    std::vector<std::pair<std::string, int>> links;
    std::vector<float> trackATimes; // one key per time
    std::string trackFile;          // version 8
    // Objects only:
    std::string fileName;
    int objectKind = 0x0F000000;
};

void WriteSceneModelFile(const std::string& path, int version, const std::vector<NodeSpec>& lights,
                         const std::vector<NodeSpec>& objects, bool textForm,
                         const std::string& versionTag = "");

// Writes a two-track key file of version 8 (times in milliseconds).
void WriteTrackFile(const std::string& path, const std::vector<float>& trackAMilliseconds, bool textForm);

// Writes a .light file with one key per time.
void WriteLightFile(const std::string& path, const std::vector<float>& times, bool textForm);

struct LayerSpec {
    float z = 0.0f;
    std::vector<float> quads; // 8 per quad
};

struct SceneSpec {
    std::string versionTag = "Vesion_3.0";
    std::string modelName = "scene";
    bool hasWater = false;
    float water[4] = {25.0f, 10.0f, 1.0f, 2.0f};
    bool bubbles = false;
    float depthRange[2] = {10.0f, 30.0f};
    float bounds[8] = {-10, -20, 10, 20, -5, -8, 5, 8};
    std::vector<LayerSpec> layers;
    float floor = -4.0f;
    float heights[3] = {-11.0f, -12.0f, -6.0f};
    std::vector<std::vector<float>> boxes;
};

void WriteSceneDescription(const std::string& folder, const SceneSpec& spec, bool textForm);

// Collects what loaders report while it lives.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    // (text, caption) in order.
    static std::vector<std::pair<std::string, std::string>>& Messages();
    int CountCaption(const std::string& caption) const;
};
