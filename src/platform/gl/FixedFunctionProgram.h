// The fixed-function pipeline as GLSL: one shader source generated from the states that decide its shape
// (vertex layout, lighting sources, the two texture stages, texture-coordinate generation, alpha test,
// point sprites, blending that leaves the target alone where alpha is 0), compiled once per distinct set of
// those states and cached. Values that change often (matrices, colours, reference values) are uniforms.
// Each variant does the least work per fragment its states allow: a texture is sampled only where an
// argument or operation reads it, and the alpha chain runs first so that a fragment the alpha test (or a
// blend that would leave the target as it is) throws away is discarded before the colour is worked out.
#pragma once

#include "platform/D3D9Types.h"
#include "platform/gl/Gl.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

// The stages the pipeline runs; later stages are ignored.
inline constexpr int kPipelineStages = 2;

// Attribute locations of the vertex elements.
enum VertexAttribute : GLuint {
    kAttribPosition = 0,
    kAttribNormal = 1,
    kAttribDiffuse = 2,
    kAttribSpecular = 3,
    kAttribTexCoord0 = 4, // 4 .. 11
};

enum class ColourSource : std::uint8_t { Material, Diffuse, Specular };

// Every byte counts in comparisons, so the struct has no padding and is zeroed before it is filled.
struct ProgramKey {
    struct Stage {
        std::uint8_t colourOp; // D3DTOP_*, D3DTOP_DISABLE for a stage that is not run
        std::uint8_t alphaOp;
        std::uint8_t colourArg[3]; // arg0, arg1, arg2 with their modifiers
        std::uint8_t alphaArg[3];
        std::uint8_t textured;       // a texture is bound
        std::uint8_t coordSet;       // texture-coordinate set read, 0xFF when the vertex lacks it
        std::uint8_t coordGen;       // TCI mode >> 16
        std::uint8_t transformCount; // D3DTTFF_COUNTn, 0 when disabled
        std::uint8_t projected;
    };
    std::uint8_t pretransformed; // XYZRHW
    std::uint8_t hasNormal;
    std::uint8_t hasDiffuse;
    std::uint8_t hasSpecular;
    std::uint8_t lighting;
    ColourSource diffuseSource;
    ColourSource ambientSource;
    ColourSource emissiveSource;
    std::uint8_t specularEnable;
    std::uint8_t alphaFunc; // D3DCMP_*, 0 for no test
    // Blending source alpha over the target with nothing else written: a fragment of alpha 0 changes
    // nothing and is discarded.
    std::uint8_t discardClear;
    // The depth and stencil tests run before the shader although it may discard: with a stencil test and
    // nothing written but colour, fragments the test drops are never shaded (GL would otherwise test after
    // the shader once it can discard).
    std::uint8_t earlyTests;
    std::uint8_t points;
    std::uint8_t pointSprite;
    std::uint8_t pointScale;
    Stage stages[kPipelineStages];

    ProgramKey() { std::memset(this, 0, sizeof *this); }
    bool operator==(const ProgramKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

struct ProgramKeyHash {
    std::size_t operator()(const ProgramKey& key) const;
};

// One compiled variant and its uniform locations.
struct FixedFunctionProgram {
    GLuint program = 0;
    GLint worldViewProjection = -1;
    GLint worldView = -1;
    GLint viewport = -1;   // x, y, width, height of the viewport in GL window coordinates
    GLint depthRange = -1; // MinZ, MaxZ
    GLint ambientLight = -1;
    GLint materialDiffuse = -1;
    GLint materialAmbient = -1;
    GLint materialEmissive = -1;
    GLint textureMatrix[kPipelineStages] = {-1, -1};
    GLint textureFactor = -1;
    GLint alphaRef = -1;
    GLint pointSize = -1;  // size, min, max, viewport height
    GLint pointScale = -1; // A, B, C

    // Versions of the uniform groups last uploaded to this program (see GlDevice).
    std::uint64_t uploadedVersion[8] = {};
};

class ProgramCache {
public:
    ProgramCache() = default;
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;
    ~ProgramCache();

    // The program for key, compiled on first use; null when GL rejects it (the log goes to stderr).
    FixedFunctionProgram* Get(const ProgramKey& key);
    // Deletes all programs; the context is current.
    void Clear();

    // The generated sources, exposed for diagnostics.
    static std::string VertexSource(const ProgramKey& key);
    static std::string FragmentSource(const ProgramKey& key);

private:
    std::unordered_map<ProgramKey, std::unique_ptr<FixedFunctionProgram>, ProgramKeyHash> programs_;
};
