#include "SceneFiles.h"

#include <algorithm>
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

// Cells of a see-through plane's mesh are about this many texels across, and a cell stays in the mesh when
// a texel with alpha above zero lies within kCutMargin texels of it: trilinear filtering of the two finest
// mip levels reads no further, so the cut leaves the picture as it was down to screens about a quarter of
// the image's width.
constexpr int kCellTexels = 32;
constexpr int kCutMargin = 8;

int RoundedSplit(float texels)
{
    return std::max(1, static_cast<int>(std::lround(texels / static_cast<float>(kCellTexels))));
}

// Summed counts of the texels with alpha above zero, (width + 1) x (height + 1), top row first.
struct PaintedTexels {
    int width = 0;
    int height = 0;
    std::vector<int> sums;

    PaintedTexels(int w, int h, const std::vector<std::uint8_t>& rgba)
        : width(w), height(h), sums(static_cast<std::size_t>(w + 1) * static_cast<std::size_t>(h + 1), 0)
    {
        for (int y = 0; y < h; ++y) {
            int row = 0;
            for (int x = 0; x < w; ++x) {
                row += rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(x)) *
                                4 +
                            3] > 0
                           ? 1
                           : 0;
                At(x + 1, y + 1) = At(x + 1, y) + row;
            }
        }
    }
    int& At(int x, int y)
    {
        return sums[static_cast<std::size_t>(y) * static_cast<std::size_t>(width + 1) +
                    static_cast<std::size_t>(x)];
    }
    // Whether a texel of columns x0..x1, rows y0..y1 has alpha above zero. The ranges wrap around the
    // image's edges as a repeating sampler does (the coarser mip levels reach across them).
    bool Any(int x0, int y0, int x1, int y1)
    {
        for (const auto& [ya, yb] : Wrapped(y0, y1, height)) {
            for (const auto& [xa, xb] : Wrapped(x0, x1, width)) {
                if (At(xb + 1, yb + 1) - At(xa, yb + 1) - At(xb + 1, ya) + At(xa, ya) > 0) {
                    return true;
                }
            }
        }
        return false;
    }
    // first..last (at most one size beyond either end) as up to two ranges inside 0..size - 1.
    static std::vector<std::pair<int, int>> Wrapped(int first, int last, int size)
    {
        if (last - first + 1 >= size) {
            return {{0, size - 1}};
        }
        std::vector<std::pair<int, int>> ranges;
        if (first < 0) {
            ranges.emplace_back(first + size, size - 1);
            first = 0;
        }
        if (last >= size) {
            ranges.emplace_back(0, last - size);
            last = size - 1;
        }
        ranges.emplace_back(first, last);
        return ranges;
    }
};

// Where texture coordinate f (0..1 across the plane) falls: the coordinates stop half a texel inside the
// image, so that a repeating sampler never blends in the opposite edge (a front plane's opaque bottom row
// would show as a line along its top).
float TexCoord(float f, int texels)
{
    const float d = 0.5f / static_cast<float>(texels);
    return d + f * (1.0f - 2.0f * d);
}

} // namespace

PlaneMesh MakePlaneMesh(const PlaneDesign& plane, const std::vector<std::uint8_t>* rgba)
{
    // A see-through plane's cells are split into cells of about kCellTexels; a swaying plane's cells the
    // same number of times across as up, so that every small cell lies inside one of its design cell's two
    // triangles (or along the diagonal between them) and the small cells bend exactly as the design cell.
    int splitX = 1;
    int splitY = 1;
    const bool cut =
        plane.list > 0 && rgba != nullptr &&
        rgba->size() == static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(plane.height) * 4;
    if (cut) {
        const float cellWidth = static_cast<float>(plane.width) / static_cast<float>(plane.columns);
        const float cellHeight = static_cast<float>(plane.height) / static_cast<float>(plane.rows);
        if (plane.animated) {
            splitX = splitY = RoundedSplit(std::max(cellWidth, cellHeight));
        } else {
            splitX = RoundedSplit(cellWidth);
            splitY = RoundedSplit(cellHeight);
        }
    }
    const int columns = plane.columns * splitX;
    const int rows = plane.rows * splitY;
    const int stride = columns + 1;

    // The cells kept, row by row from the bottom.
    std::vector<bool> keep(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), true);
    if (cut) {
        PaintedTexels painted(plane.width, plane.height, *rgba);
        const float w = static_cast<float>(plane.width);
        const float h = static_cast<float>(plane.height);
        for (int j = 0; j < rows; ++j) {
            // v runs up the image; image rows are counted from the top.
            const float v0 = TexCoord(static_cast<float>(j) / static_cast<float>(rows), plane.height);
            const float v1 = TexCoord(static_cast<float>(j + 1) / static_cast<float>(rows), plane.height);
            const int y0 = static_cast<int>(std::floor((1.0f - v1) * h - 0.5f)) - kCutMargin;
            const int y1 = static_cast<int>(std::ceil((1.0f - v0) * h - 0.5f)) + kCutMargin;
            for (int i = 0; i < columns; ++i) {
                const float u0 = TexCoord(static_cast<float>(i) / static_cast<float>(columns), plane.width);
                const float u1 =
                    TexCoord(static_cast<float>(i + 1) / static_cast<float>(columns), plane.width);
                const int x0 = static_cast<int>(std::floor(u0 * w - 0.5f)) - kCutMargin;
                const int x1 = static_cast<int>(std::ceil(u1 * w - 0.5f)) + kCutMargin;
                keep[static_cast<std::size_t>(j * columns + i)] = painted.Any(x0, y0, x1, y1);
            }
        }
    }

    // The vertices the kept cells use, numbered in grid order.
    std::vector<int> number(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows + 1), -1);
    PlaneMesh mesh;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            if (!keep[static_cast<std::size_t>(j * columns + i)]) {
                continue;
            }
            const int a = j * stride + i;
            for (int corner : {a, a + 1, a + stride, a + stride + 1}) {
                if (number[static_cast<std::size_t>(corner)] < 0) {
                    number[static_cast<std::size_t>(corner)] = 0;
                }
            }
        }
    }
    std::vector<int> gridOf;
    for (std::size_t g = 0; g < number.size(); ++g) {
        if (number[g] == 0) {
            number[g] = static_cast<int>(gridOf.size());
            gridOf.push_back(static_cast<int>(g));
        }
    }
    mesh.vertexCount = static_cast<int>(gridOf.size());
    for (int g : gridOf) {
        const int i = g % stride;
        const int j = g / stride;
        mesh.uvs.push_back({TexCoord(static_cast<float>(i) / static_cast<float>(columns), plane.width),
                            TexCoord(static_cast<float>(j) / static_cast<float>(rows), plane.height)});
    }
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            if (!keep[static_cast<std::size_t>(j * columns + i)]) {
                continue;
            }
            const int a = number[static_cast<std::size_t>(j * stride + i)];
            const int b = number[static_cast<std::size_t>(j * stride + i + 1)];
            const int d = number[static_cast<std::size_t>((j + 1) * stride + i)];
            const int e = number[static_cast<std::size_t>((j + 1) * stride + i + 1)];
            mesh.faces.insert(mesh.faces.end(), {a, b, e, e, d, a});
        }
    }

    // Positions frame by frame: each vertex where the design cell's triangle it lies in puts it.
    mesh.frames = plane.animated ? kSwayFrames : 1;
    const int designStride = plane.columns + 1;
    for (int frame = 0; frame < mesh.frames; ++frame) {
        const std::vector<Vec2> design = SwayFrame(plane, frame, mesh.frames);
        for (int g : gridOf) {
            const int i = g % stride;
            const int j = g / stride;
            const int ci = std::min(i / splitX, plane.columns - 1);
            const int cj = std::min(j / splitY, plane.rows - 1);
            const float s = static_cast<float>(i - ci * splitX) / static_cast<float>(splitX);
            const float t = static_cast<float>(j - cj * splitY) / static_cast<float>(splitY);
            const Vec2& a = design[static_cast<std::size_t>(cj * designStride + ci)];
            const Vec2& b = design[static_cast<std::size_t>(cj * designStride + ci + 1)];
            const Vec2& d = design[static_cast<std::size_t>((cj + 1) * designStride + ci)];
            const Vec2& e = design[static_cast<std::size_t>((cj + 1) * designStride + ci + 1)];
            // The triangles a b e (below the diagonal) and e d a.
            const Vec2 p =
                s >= t
                    ? Vec2{a.x + s * (b.x - a.x) + t * (e.x - b.x), a.y + s * (b.y - a.y) + t * (e.y - b.y)}
                    : Vec2{a.x + t * (d.x - a.x) + s * (e.x - d.x), a.y + t * (d.y - a.y) + s * (e.y - d.y)};
            mesh.positions.push_back(p);
        }
    }
    return mesh;
}

bool WritePlaneObject(const PlaneDesign& plane, const std::string& folder,
                      const std::vector<std::uint8_t>& rgba)
{
    const std::string path = folder + "/" + plane.material + ".o3o";
    const Vec2 c = PlaneCentre(plane);
    const PlaneMesh mesh = MakePlaneMesh(plane, &rgba);
    const int frames = mesh.frames;
    const int vertexCount = mesh.vertexCount;
    std::vector<float> positions;
    std::vector<float> normals;
    for (const Vec2& p : mesh.positions) {
        // Placed relative to the object; the height goes into both y and z: planes take it from z for
        // their resting vertices and, in the middle and front lists, from y for their morph frames.
        positions.insert(positions.end(), {p.x - c.x, p.y - c.y, p.y - c.y});
        normals.insert(normals.end(), {0.0f, -1.0f, 0.0f});
    }
    std::vector<float> uvs;
    for (const auto& uv : mesh.uvs) {
        // v runs up the image here; the model loader turns it into 1 - v, with 0 at the image's top.
        uvs.insert(uvs.end(), {uv[0], uv[1], 0.0f});
    }
    const int faceCount = static_cast<int>(mesh.faces.size() / 3);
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
        f.WriteInt(mesh.faces.data(), faceCount, 3);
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

namespace {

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
    return ok;
}
