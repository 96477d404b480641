// A material read from a .Material file: how a modelled surface is textured. Its present maps decide the
// vertex layout that models build their vertices in, and its Basemap texture is the one bound for drawing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

struct MaterialMap {
    std::string file; // image path, joined with the library path that was set while reading
    std::array<float, 16> matrix{};
    bool flagA = false;
    bool flagB = false;
    int state = 0;
    int textureId = 0; // TextureSet id (Basemap only)
    bool present = false;
    bool hasSecond = false;
    std::string secondFile;
    int secondState = 0;
    float secondValue = 0.0f;
    int secondTextureId = 0;
};

// One key of a material animation file.
struct MaterialAnimationKey {
    int frame = 0;
    float time = 0.0f; // frame x the file's scale
    std::array<std::array<float, 4>, 4> colours{};
    float value = 0.0f;
};

struct VertexLayoutInfo {
    DWORD vertexFormat = 0;
    int stride = 0;
    int texturePairs = 0; // texture-coordinate pairs the format declares
};

enum class MapSlot { Basemap = 0, Envimap, Displacemap, BaseLightmap, Bumpmap };

class Material {
public:
    static constexpr int kMapCount = 5;

    std::string label;
    std::string name;
    int value1 = 0;
    bool flag1 = false;
    int value2 = 0;
    float value3 = 0.0f, value4 = 0.0f, value5 = 0.0f;
    bool flag2 = false;
    bool blendedPass = false;
    float value6 = 0.0f, value7 = 0.0f;
    bool flag3 = false, flag4 = false;
    bool sortedFaces = false;
    std::array<std::array<float, 4>, 4> colours{};
    int value8 = 0, value9 = 0;
    std::array<MaterialMap, kMapCount> maps;
    std::vector<MaterialAnimationKey> animationKeys;

    const MaterialMap& Map(MapSlot slot) const { return maps[static_cast<int>(slot)]; }
    MaterialMap& Map(MapSlot slot) { return maps[static_cast<int>(slot)]; }

    // n = present maps + present maps with a second image (0 to 10). Position + normal with n texture
    // pairs for n = 1 .. 5, without texture coordinates otherwise; the stride is 24 + 8 n bytes either way.
    VertexLayoutInfo VertexLayout() const;

    // Pass 0 draws opaque, pass 1 blended materials. When pass matches blendedPass the Basemap texture (id 0
    // without a Basemap) is bound on stage 0 of the current texture set and the result is true; otherwise
    // nothing is bound and the result is false.
    bool BindForPass(int pass) const;
};
