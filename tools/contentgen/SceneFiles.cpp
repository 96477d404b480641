#include "SceneFiles.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "datafile/DataTextFile.h"

namespace {

constexpr int kMeshKind = 0x0F000000; // objects of this kind get a model
constexpr int kSwayFrames = 100;      // the plane animation steps through frames 0 to 99
constexpr float kSwayCycle = 5.6f;    // seconds per cycle of the plane animation

bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > 0;
}

void WriteFloats(DataTextFile& f, std::initializer_list<float> values)
{
    const std::vector<float> v(values);
    f.WriteFloat(v.data(), static_cast<int>(v.size()));
}

void WriteInt(DataTextFile& f, int value)
{
    f.WriteInt(&value);
}
void WriteBool(DataTextFile& f, bool value)
{
    f.WriteBool(&value);
}
void WriteFloat(DataTextFile& f, float value)
{
    f.WriteFloat(&value);
}

Vec2 PlaneCentre(const PlaneDesign& p)
{
    return {(p.area.left + p.area.right) * 0.5f, (p.area.bottom + p.area.top) * 0.5f};
}

// The scene object of a plane: translated in the modelling tool's Z-up system by (x, 0, y), so that its
// position after the y/z exchange is (x, y, 0).
void WriteObjectNode(DataTextFile& f, const PlaneDesign& plane)
{
    const Vec2 c = PlaneCentre(plane);
    WriteInt(f, kMeshKind);
    f.WriteString(plane.object.c_str());
    WriteInt(f, 0);
    WriteInt(f, 0);
    WriteBool(f, true);
    WriteBool(f, false);
    const float matrix[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, c.x, 0.0f, c.y};
    f.WriteFloat(matrix, 12);
    f.WriteFloat(matrix, 12);
    WriteFloats(f, {0.0f, 0.0f, 0.0f, 1.0f}); // no rotation
    WriteFloats(f, {0.0f, 0.0f, 0.0f, 1.0f});
    WriteFloats(f, {c.x, c.y, 0.0f});
    WriteFloats(f, {c.x, c.y, 0.0f});
    WriteInt(f, 0);    // no links
    f.WriteString(""); // no key-track file
}

bool WriteSceneModel(const SceneDesign& scene, const std::string& folder)
{
    const std::string path = folder + "/" + scene.name + ".o3s";
    {
        DataTextFile f;
        f.Open(path.c_str(), true, true);
        f.WriteString("Orv_Scene");
        f.WriteString("Wersja_8.0");
        f.WriteString("Scena");
        // One light, the sun above the water; its key file carries the light's colour.
        WriteInt(f, 1);
        f.WriteBegin();
        WriteInt(f, 3);
        f.WriteString("sun");
        WriteInt(f, 0);
        WriteInt(f, 0);
        WriteBool(f, true);
        WriteBool(f, false);
        const float matrix[12] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 400.0f};
        f.WriteFloat(matrix, 12);
        f.WriteFloat(matrix, 12);
        WriteFloats(f, {0.0f, 0.0f, 0.0f, 1.0f});
        WriteFloats(f, {0.0f, 0.0f, 0.0f, 1.0f});
        WriteFloats(f, {0.0f, 400.0f, 0.0f});
        WriteFloats(f, {0.0f, 400.0f, 0.0f});
        WriteInt(f, 0);
        f.WriteString("");
        f.WriteEnd();
        WriteInt(f, static_cast<int>(scene.planes.size()));
        for (const PlaneDesign& plane : scene.planes) {
            f.WriteBegin();
            WriteObjectNode(f, plane);
            f.WriteString(plane.material.c_str());
            WriteInt(f, kMeshKind);
            WriteBool(f, false);
            f.WriteString("");
            f.WriteEnd();
        }
    }
    const std::string lightPath = folder + "/" + scene.name + "_sun.light";
    {
        DataTextFile f;
        f.Open(lightPath.c_str(), true, true);
        WriteInt(f, 1);
        f.WriteBegin();
        WriteFloat(f, 0.0f);
        WriteInt(f, 0);
        WriteInt(f, 0);
        WriteFloats(f, {scene.light.r, scene.light.g, scene.light.b, 1.0f});
        for (int i = 0; i < 5; ++i) {
            WriteFloat(f, i == 0 ? 1.0f : 0.0f);
        }
        WriteFloats(f, {0.0f, -1.0f, 0.0f});
        f.WriteEnd();
    }
    return Exists(path) && Exists(lightPath);
}

bool WriteMaterials(const SceneDesign& scene, const std::string& folder)
{
    const std::string path = folder + "/" + scene.name + ".Material";
    DataTextFile f;
    f.Open(path.c_str(), true, true);
    WriteInt(f, 2);
    WriteInt(f, static_cast<int>(scene.planes.size()));
    static const char* const kMaps[5] = {"Basemap", "Envimap", "Displacemap", "BaseLightmap", "Bumpmap"};
    for (const PlaneDesign& plane : scene.planes) {
        f.WriteBegin();
        f.WriteString("Material");
        f.WriteString(plane.material.c_str());
        WriteInt(f, 0);
        WriteBool(f, false);
        WriteInt(f, 0);
        WriteFloat(f, 1.0f);
        WriteFloat(f, 0.0f);
        WriteFloat(f, 0.0f);
        WriteBool(f, false);
        WriteBool(f, plane.list > 0); // painted with alpha
        WriteFloat(f, 0.0f);
        WriteFloat(f, 0.0f);
        WriteBool(f, false);
        WriteBool(f, false);
        WriteBool(f, false);
        WriteFloats(f, {1.0f, 1.0f, 1.0f, 1.0f});
        WriteFloats(f, {1.0f, 1.0f, 1.0f, 1.0f});
        WriteFloats(f, {0.0f, 0.0f, 0.0f, 1.0f});
        WriteFloats(f, {0.0f, 0.0f, 0.0f, 1.0f});
        WriteInt(f, 0);
        WriteInt(f, 0);
        for (int m = 0; m < 5; ++m) {
            f.WriteBegin();
            f.WriteString(kMaps[m]);
            WriteBool(f, m == 0);
            if (m == 0) {
                f.WriteString(plane.image.c_str());
                static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                f.WriteFloat(kIdentity, 16);
                WriteBool(f, false);
                WriteBool(f, false);
                WriteInt(f, 0);
                WriteBool(f, false);
            }
            f.WriteEnd();
        }
        f.WriteString(""); // no material animation
        f.WriteEnd();
    }
    f.Close();
    return Exists(path);
}

} // namespace

std::vector<Vec2> SwayFrame(const PlaneDesign& plane, int frame, int frameCount)
{
    std::vector<Vec2> points;
    const float phase = 6.28318531f * static_cast<float>(frame) / static_cast<float>(frameCount);
    for (int j = 0; j <= plane.rows; ++j) {
        const float y = plane.area.bottom + (plane.area.top - plane.area.bottom) * static_cast<float>(j) /
                                                static_cast<float>(plane.rows);
        // Rooted at the base, the plants bend more the higher up they are.
        const float h = std::clamp((y - plane.swayBase) / (plane.area.top - plane.swayBase), 0.0f, 1.0f);
        const float weight = h * h * (1.5f - 0.5f * h);
        for (int i = 0; i <= plane.columns; ++i) {
            const float x = plane.area.left + (plane.area.right - plane.area.left) * static_cast<float>(i) /
                                                  static_cast<float>(plane.columns);
            if (!plane.animated) {
                points.push_back({x, y});
                continue;
            }
            // A slow sway with a gentle wave running through the stand, and a little of the second harmonic.
            const float wave = phase - x * 0.006f - h * 0.8f;
            const float dx =
                plane.swayAmplitude * weight * (std::sin(wave) + 0.25f * std::sin(2.0f * wave + 1.3f));
            // Leaning over, a stem reaches less high.
            const float dy = -std::fabs(dx) * 0.12f * weight;
            points.push_back({x + dx, y + dy});
        }
    }
    return points;
}

namespace {

bool WriteObjectFile(const PlaneDesign& plane, const std::string& folder)
{
    const std::string path = folder + "/" + plane.material + ".o3o";
    const Vec2 c = PlaneCentre(plane);
    const int frames = plane.animated ? kSwayFrames : 1;
    const int columns = plane.columns + 1;
    const int vertexCount = columns * (plane.rows + 1);
    std::vector<float> positions;
    std::vector<float> normals;
    for (int frame = 0; frame < frames; ++frame) {
        for (const Vec2& p : SwayFrame(plane, frame, frames)) {
            // Placed relative to the object; the height goes into both y and z: planes take it from z for
            // their resting vertices and, in the middle and front lists, from y for their morph frames.
            positions.insert(positions.end(), {p.x - c.x, p.y - c.y, p.y - c.y});
            normals.insert(normals.end(), {0.0f, -1.0f, 0.0f});
        }
    }
    std::vector<float> uvs;
    for (int j = 0; j <= plane.rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            // v runs up the image here; the model loader turns it into 1 - v, with 0 at the image's top. The
            // coordinates stop half a texel inside the image, so that a repeating sampler never blends in the
            // opposite edge (a front plane's opaque bottom row would show as a line along its top).
            const float fu = static_cast<float>(i) / static_cast<float>(plane.columns);
            const float fv = static_cast<float>(j) / static_cast<float>(plane.rows);
            const float du = 0.5f / static_cast<float>(plane.width);
            const float dv = 0.5f / static_cast<float>(plane.height);
            uvs.insert(uvs.end(), {du + fu * (1.0f - 2.0f * du), dv + fv * (1.0f - 2.0f * dv), 0.0f});
        }
    }
    std::vector<int> faces;
    for (int j = 0; j < plane.rows; ++j) {
        for (int i = 0; i < plane.columns; ++i) {
            const int a = j * columns + i;
            const int b = a + 1;
            const int d = a + columns;
            const int e = d + 1;
            faces.insert(faces.end(), {a, b, e, e, d, a});
        }
    }
    const int faceCount = static_cast<int>(faces.size() / 3);
    {
        DataTextFile f;
        f.Open(path.c_str(), true, !plane.animated);
        f.WriteString("Orv_Object");
        f.WriteString("Wersja_3.0");
        WriteFloats(f, {c.x, c.y, 0.0f});
        WriteFloats(f, {1.0f, 1.0f, 1.0f});
        WriteFloats(f, {0.0f, 0.0f, 0.0f, 1.0f});
        WriteBool(f, plane.animated);
        f.WriteBegin();
        f.WriteString(plane.material.c_str());
        f.WriteString("Flagi");
        f.WriteBegin();
        for (int i = 0; i < 10; ++i) {
            WriteBool(f, false);
        }
        f.WriteEnd();
        f.WriteString("Czesci");
        f.WriteBegin();
        WriteInt(f, 1);
        f.WriteBegin();
        f.WriteString("Czesc");
        f.WriteBegin();
        f.WriteString(plane.material.c_str());
        f.WriteString("Wierzcholki");
        WriteInt(f, vertexCount);
        f.WriteFloat(positions.data(), vertexCount * frames, 3);
        f.WriteString("Dodatkowe");
        WriteFloat(f, 0.0f);
        f.WriteString("Normalne");
        f.WriteFloat(normals.data(), vertexCount * frames, 3);
        f.WriteString("Mapowanie");
        WriteInt(f, 1);
        f.WriteFloat(uvs.data(), vertexCount, 3);
        f.WriteString("Dodatkowe");
        WriteFloat(f, 0.0f);
        f.WriteString("Trojkaty");
        WriteInt(f, faceCount);
        f.WriteInt(faces.data(), faceCount, 3);
        f.WriteEnd();
        f.WriteEnd();
        f.WriteEnd();
        f.WriteEnd();
    }
    if (!Exists(path)) {
        return false;
    }
    if (!plane.animated) {
        return true;
    }
    // The animation file: key times for the frames (the plane builder plays the frames at its own pace).
    const std::string animation = path + ".o3a";
    {
        DataTextFile f;
        f.Open(animation.c_str(), true, true);
        WriteFloat(f, kSwayCycle / static_cast<float>(kSwayFrames));
        WriteInt(f, 2);
        for (int frame : {0, kSwayFrames - 1}) {
            f.WriteBegin();
            WriteInt(f, frame);
            WriteFloat(f, 0.0f); // 0: the time follows from the frame
            const float values[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
            f.WriteFloat(values, 12);
            f.WriteEnd();
        }
    }
    return Exists(animation);
}

bool WriteSceneDescription(const SceneDesign& scene, const std::string& folder)
{
    const std::string path = folder + "/scene.akw";
    DataTextFile f;
    f.Open(path.c_str(), true, true);
    f.WriteString("Vesion_3.0");
    f.WriteString(scene.name.c_str());
    WriteBool(f, true);
    f.WriteBegin();
    for (float v : scene.water) {
        WriteFloat(f, v);
    }
    f.WriteEnd();
    WriteBool(f, scene.bubbles);
    f.WriteFloat(scene.depthRange.data(), 2);
    f.WriteFloat(scene.bounds.data(), 8);
    WriteInt(f, static_cast<int>(scene.layers.size()));
    for (const LayerDesign& layer : scene.layers) {
        f.WriteBegin();
        WriteFloat(f, layer.z);
        WriteInt(f, static_cast<int>(layer.quads.size()));
        if (!layer.quads.empty()) {
            f.WriteFloat(layer.quads.front().data(), static_cast<int>(layer.quads.size()), 8);
        }
        f.WriteEnd();
    }
    WriteFloat(f, scene.floorHeight);
    f.WriteFloat(scene.bubbleHeights.data(), 3);
    WriteInt(f, static_cast<int>(scene.boxes.size()));
    for (const BoxDesign& box : scene.boxes) {
        f.WriteFloat(box.values.data(), 6);
    }
    f.Close();
    return Exists(path);
}

} // namespace

bool WriteSceneFiles(const SceneDesign& scene, const std::string& folder)
{
    bool ok = WriteSceneDescription(scene, folder);
    ok = WriteSceneModel(scene, folder) && ok;
    ok = WriteMaterials(scene, folder) && ok;
    for (const PlaneDesign& plane : scene.planes) {
        ok = WriteObjectFile(plane, folder) && ok;
    }
    return ok;
}
