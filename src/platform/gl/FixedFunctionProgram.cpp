// Generation, compilation and caching of the fixed-function shader variants.
#include "platform/gl/FixedFunctionProgram.h"

#include <cstdio>
#include <string>

// Turns a ProgramKey into a linked GLSL program and keeps it for later draws. Get looks the key up
// by its raw bytes; on a miss it generates a vertex and a fragment source, compiles and links
// them, looks up the uniform locations and stores the result. Choices that depend on the key are
// settled while the text is generated, so the shader itself does not branch on them. Argument and
// Operation return expression fragments, which the two chains of FragmentSource assemble into
// statements. Programs live until Clear, which has to run while the context is current.
std::size_t ProgramKeyHash::operator()(const ProgramKey& key) const
{
    // FNV-1a over the key's bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
    std::size_t hash = 1469598103934665603ull;
    // Hashing the raw bytes agrees with the memcmp equality because the key's constructor zeroes
    // the whole struct. A member that brought padding or a pointer into the key would make equal
    // states miss each other here.
    for (std::size_t i = 0; i < sizeof key; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

namespace {

// material is the name of the uniform to read when the colour does not come from a vertex
// attribute. BuildKey picks Diffuse or Specular only when the vertex format has that colour, so
// the attribute named here is one the vertex layout supplies.
const char* ColourSourceExpression(ColourSource source, const char* material)
{
    switch (source) {
    case ColourSource::Diffuse:
        return "a_diffuse";
    case ColourSource::Specular:
        return "a_specular";
    default:
        return material;
    }
}

// The GLSL value of a texture argument: its base register with the complement and alpha-replicate
// modifiers. tex is the stage's texture sample.
std::string Argument(std::uint8_t arg, const std::string& tex)
{
    std::string base;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        base = "diffuse";
        break;
    case D3DTA_CURRENT:
        base = "current";
        break;
    case D3DTA_TEXTURE:
        base = tex;
        break;
    case D3DTA_TFACTOR:
        base = "u_textureFactor";
        break;
    case D3DTA_SPECULAR:
        base = "specular";
        break;
    default: // TEMP and CONSTANT registers are never written here: they read as zero
        base = "vec4(0.0)";
        break;
    }
    if (arg & D3DTA_ALPHAREPLICATE) {
        base = "vec4(" + base + ".a)";
    }
    // The outer brackets matter: callers append .rgb or .a to the result, and that must select
    // from the whole difference. With both modifiers on the texture of stage 0 the text is
    // (vec4(1.0) - vec4(tex0.a)).
    if (arg & D3DTA_COMPLEMENT) {
        base = "(vec4(1.0) - " + base + ")";
    }
    return base;
}

// The result of a texture operation on the arguments a0, a1, a2 (already GLSL expressions of the part in
// question, .rgb or .a); tex and diffuse are the stage's texture sample and the diffuse colour.
std::string Operation(std::uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                      const std::string& part, const std::string& tex)
{
    // The result is neither clamped nor bracketed; callers wrap it in clamp(..., 0.0, 1.0). The
    // arguments can be joined by operators as they are, since each is a register, a constructor
    // call or a bracketed expression with its selector. With a1 = 0.75 and a2 = 0.5, MODULATE2X
    // gives 0.75, ADDSIGNED 0.75 and ADDSMOOTH 0.875.
    switch (op) {
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
        return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X:
        return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD:
        return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED:
        return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
        return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case D3DTOP_SUBTRACT:
        return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH:
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    // mix(a2, a1, f) is a1 * f + a2 * (1 - f), so the second argument goes first in the text and
    // the first argument wins at full alpha. The other blends and LERP follow the same order.
    case D3DTOP_BLENDDIFFUSEALPHA:
        return "mix(" + a2 + ", " + a1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
        return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
        return "mix(" + a2 + ", " + a1 + ", u_textureFactor.a)";
    case D3DTOP_BLENDCURRENTALPHA:
        return "mix(" + a2 + ", " + a1 + ", current.a)";
    // The first argument counts as already multiplied by its alpha, so only the second one is
    // scaled.
    case D3DTOP_BLENDTEXTUREALPHAPM:
        return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_DOTPRODUCT3:
        return "vec4(4.0 * dot(" + a1 + ".rgb - 0.5, " + a2 + ".rgb - 0.5))" + part;
    case D3DTOP_MULTIPLYADD:
        return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP:
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: // SELECTARG1, and the bump-mapping and premodulate operations this device does not run
        return a1;
    }
}

} // namespace

std::string ProgramCache::VertexSource(const ProgramKey& key)
{
    std::string s = "#version 330 core\n"
                    "layout(location = 0) in vec4 a_position;\n"
                    "layout(location = 1) in vec3 a_normal;\n"
                    "layout(location = 2) in vec4 a_diffuse;\n"
                    "layout(location = 3) in vec4 a_specular;\n"
                    "layout(location = 4) in vec4 a_tex[8];\n"
                    "uniform mat4 u_worldViewProjection;\n"
                    "uniform mat4 u_worldView;\n"
                    "uniform vec4 u_viewport;\n"
                    "uniform vec2 u_depthRange;\n"
                    "uniform vec4 u_ambientLight;\n"
                    "uniform vec4 u_materialDiffuse;\n"
                    "uniform vec4 u_materialAmbient;\n"
                    "uniform vec4 u_materialEmissive;\n"
                    "uniform mat4 u_textureMatrix[2];\n"
                    "uniform vec4 u_pointSize;\n"
                    "uniform vec3 u_pointScale;\n"
                    "out vec4 v_diffuse;\n"
                    "out vec4 v_specular;\n"
                    "out vec2 v_tex0;\n"
                    "out vec2 v_tex1;\n"
                    "void main() {\n";
    // Direct3D puts pixel centres on integers, GL half a pixel further right and down. Downwards the shift
    // stops 1/256 of a pixel short (the finest step GL rasterisers place vertices on), so an edge along a
    // row of pixel centres lies just above them: a top edge takes that row and a bottom edge leaves it, as
    // Direct3D's top-left rule has it. Exactly on the centres GL's own rule decides, which left the top row
    // of every frame (the top edge of the full-screen planes) undrawn. Texels move by 1/256 of a pixel.
    if (key.pretransformed) {
        // Screen pixels, y down, pixel centres on integers; z is the depth and w the reciprocal of rhw.
        s += "    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;\n"
             "    vec2 ndc = vec2((a_position.x + 0.5 - u_viewport.x) / u_viewport.z * 2.0 - 1.0,\n"
             "                    1.0 - (a_position.y + 0.49609375 - u_viewport.y) / u_viewport.w * 2.0);\n"
             "    gl_Position = vec4(ndc * w, (2.0 * a_position.z - 1.0) * w, w);\n"
             "    vec4 eye = vec4(a_position.xyz, 1.0);\n";
    } else {
        // Direct3D clip space has depth 0..w; the viewport's depth range is applied here so GL's depth range
        // stays 0..1.
        s += "    vec4 position = vec4(a_position.xyz, 1.0);\n"
             "    vec4 clip = u_worldViewProjection * position;\n"
             "    vec4 eye = u_worldView * position;\n"
             "    clip.x += clip.w / u_viewport.z;\n"
             "    clip.y -= clip.w * 0.9921875 / u_viewport.w;\n"
             "    float depth = u_depthRange.x * clip.w + clip.z * (u_depthRange.y - u_depthRange.x);\n"
             "    clip.z = 2.0 * depth - clip.w;\n"
             "    gl_Position = clip;\n";
    }
    if (key.lighting && !key.pretransformed) {
        // No light is ever enabled: the colour is the emissive plus the ambient reflection of the ambient
        // light; alpha comes from the diffuse source.
        s += std::string("    vec4 diffuseSource = ") +
             ColourSourceExpression(key.diffuseSource, "u_materialDiffuse") + ";\n" +
             "    vec4 ambientSource = " + ColourSourceExpression(key.ambientSource, "u_materialAmbient") +
             ";\n" +
             "    vec4 emissiveSource = " + ColourSourceExpression(key.emissiveSource, "u_materialEmissive") +
             ";\n" +
             "    v_diffuse = clamp(vec4(emissiveSource.rgb + ambientSource.rgb * u_ambientLight.rgb,\n"
             "                           diffuseSource.a), 0.0, 1.0);\n"
             "    v_specular = vec4(0.0);\n";
    } else {
        s += key.hasDiffuse ? "    v_diffuse = a_diffuse;\n" : "    v_diffuse = vec4(1.0);\n";
        s += key.hasSpecular ? "    v_specular = a_specular;\n" : "    v_specular = vec4(0.0);\n";
    }
    for (int i = 0; i < kPipelineStages; ++i) {
        const ProgramKey::Stage& stage = key.stages[i];
        // Only u and v reach the fragment shader (projection is done here): every interpolated component
        // costs llvmpipe set-up work per triangle.
        const std::string out = "tex" + std::to_string(i);
        if (stage.colourOp == D3DTOP_DISABLE) {
            s += "    v_" + out + " = vec2(0.0);\n";
            continue;
        }
        std::string coord;
        switch (stage.coordGen) {
        case D3DTSS_TCI_CAMERASPACEPOSITION >> 16:
            coord = "vec4(eye.xyz, 1.0)";
            break;
        case D3DTSS_TCI_CAMERASPACENORMAL >> 16:
            coord = key.hasNormal ? "vec4(normalize(mat3(u_worldView) * a_normal), 1.0)"
                                  : "vec4(0.0, 0.0, 0.0, 1.0)";
            break;
        case 0:
            // Two-component sets enter a texture matrix as (u, v, 1, 0).
            coord = stage.coordSet == 0xFF
                        ? "vec4(0.0, 0.0, 1.0, 0.0)"
                        : "vec4(a_tex[" + std::to_string(stage.coordSet) + "].xy, 1.0, 0.0)";
            break;
        default:
            coord = "vec4(0.0, 0.0, 1.0, 0.0)";
            break;
        }
        s += "    vec4 " + out + " = " + coord + ";\n";
        if (stage.transformCount > 0) {
            s += "    " + out + " = u_textureMatrix[" + std::to_string(i) + "] * " + out + ";\n";
            if (stage.projected) {
                const char component = "xyzw"[stage.transformCount - 1];
                s += "    " + out + ".xy /= " + out + "." + std::string(1, component) + ";\n";
            }
        }
        s += "    v_" + out + " = " + out + ".xy;\n";
    }
    if (key.points) {
        if (key.pointScale && !key.pretransformed) {
            s += "    float de = length(eye.xyz);\n"
                 "    float size = u_pointSize.w * u_pointSize.x *\n"
                 "                 sqrt(1.0 / max(u_pointScale.x + u_pointScale.y * de + u_pointScale.z * de "
                 "* de,\n"
                 "                                1e-12));\n";
        } else {
            s += "    float size = u_pointSize.x;\n";
        }
        s += "    gl_PointSize = clamp(size, u_pointSize.y, u_pointSize.z);\n";
    }
    s += "}\n";
    return s;
}

std::string ProgramCache::FragmentSource(const ProgramKey& key)
{
    std::string s = "#version 330 core\n";
    if (key.earlyTests) {
        s += "#extension GL_ARB_shader_image_load_store : require\n"
             "layout(early_fragment_tests) in;\n";
    }
    s += "uniform sampler2D u_texture0;\n"
                    "uniform sampler2D u_texture1;\n"
                    "uniform vec4 u_textureFactor;\n"
                    "uniform float u_alphaRef;\n"
                    "in vec4 v_diffuse;\n"
                    "in vec4 v_specular;\n"
                    "in vec2 v_tex0;\n"
                    "in vec2 v_tex1;\n"
                    "out vec4 o_colour;\n"
                    "void main() {\n"
                    "    vec4 diffuse = v_diffuse;\n"
                    "    vec4 specular = v_specular;\n"
                    "    vec4 current = diffuse;\n";
    int stages = 0;
    while (stages < kPipelineStages && key.stages[stages].colourOp != D3DTOP_DISABLE) {
        ++stages;
    }
    bool sampled[kPipelineStages] = {};
    // Emits the stage's texture sample before the first expression that reads it.
    const auto use = [&](int i, const std::string& expression) {
        const std::string tex = "tex" + std::to_string(i);
        if (!sampled[i] && expression.find(tex) != std::string::npos) {
            sampled[i] = true;
            const ProgramKey::Stage& stage = key.stages[i];
            if (stage.textured) {
                const std::string coord = key.points && key.pointSprite ? "gl_PointCoord" : "v_" + tex;
                s += "    vec4 " + tex + " = texture(u_texture" + std::to_string(i) + ", " + coord + ");\n";
            } else {
                // A stage without a texture reads opaque white, so the geometry draws untextured.
                s += "    vec4 " + tex + " = vec4(1.0);\n";
            }
        }
        return expression;
    };
    // The alpha chain first. Alpha cannot be disabled while colour runs: it then passes the current alpha
    // on.
    for (int i = 0; i < stages; ++i) {
        const ProgramKey::Stage& stage = key.stages[i];
        const std::string n = std::to_string(i);
        const std::string tex = "tex" + n;
        std::string alpha = "current.a";
        if (stage.alphaOp != D3DTOP_DISABLE) {
            const std::string x0 = Argument(stage.alphaArg[0], tex) + ".a";
            const std::string x1 = Argument(stage.alphaArg[1], tex) + ".a";
            const std::string x2 = Argument(stage.alphaArg[2], tex) + ".a";
            alpha = "clamp(" + Operation(stage.alphaOp, x0, x1, x2, ".a", tex) + ", 0.0, 1.0)";
        }
        s += "    float alpha" + n + " = " + use(i, alpha) + ";\n";
        s += "    current.a = alpha" + n + ";\n";
    }
    if (key.alphaFunc != 0 && key.alphaFunc != D3DCMP_ALWAYS) {
        // Direct3D compares the 8-bit alpha with the 8-bit reference.
        static const char* const kCompare[] = {"", "false", "<", "==", "<=", ">", "!=", ">=", "true"};
        s += "    float a8 = floor(current.a * 255.0 + 0.5);\n";
        if (key.alphaFunc == D3DCMP_NEVER) {
            s += "    discard;\n";
        } else {
            s += std::string("    if (!(a8 ") + kCompare[key.alphaFunc] + " u_alphaRef)) discard;\n";
        }
    }
    if (key.discardClear) {
        s += "    if (current.a <= 0.0) discard;\n";
    }
    // Then the colour chain, each stage seeing the alpha of the stage before it.
    s += "    current = diffuse;\n";
    for (int i = 0; i < stages; ++i) {
        const ProgramKey::Stage& stage = key.stages[i];
        const std::string n = std::to_string(i);
        const std::string tex = "tex" + n;
        const std::string c0 = Argument(stage.colourArg[0], tex) + ".rgb";
        const std::string c1 = Argument(stage.colourArg[1], tex) + ".rgb";
        const std::string c2 = Argument(stage.colourArg[2], tex) + ".rgb";
        const std::string colour = use(i, Operation(stage.colourOp, c0, c1, c2, ".rgb", tex));
        s += "    current = vec4(clamp(" + colour + ", 0.0, 1.0), alpha" + n + ");\n";
    }
    if (key.specularEnable) {
        s += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    }
    s += "    o_colour = current;\n"
         "}\n";
    return s;
}

namespace {

// On failure the log and the complete source go to stderr, the shader is deleted and 0 is
// returned. Otherwise the caller owns the shader.
GLuint Compile(GLenum type, const std::string& source)
{
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "gfx: fixed-function shader does not compile: %s\n%s\n", log, source.c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Frees the entries without any GL call. The program objects have to be deleted through Clear
// beforehand, which ~GlDevice does when it can make the context current.
ProgramCache::~ProgramCache() = default;

// Pointers handed out by Get are invalid afterwards, so a caller that remembers one must not use
// it again.
void ProgramCache::Clear()
{
    for (auto& entry : programs_) {
        glDeleteProgram(entry.second->program);
    }
    programs_.clear();
}

// The returned pointer stays good until Clear, because each entry is held by a unique_ptr and does
// not move when the map grows. A failure is not stored: the next call with the same key compiles
// again and logs again.
FixedFunctionProgram* ProgramCache::Get(const ProgramKey& key)
{
    auto found = programs_.find(key);
    if (found != programs_.end()) {
        return found->second.get();
    }
    GLuint vs = Compile(GL_VERTEX_SHADER, VertexSource(key));
    GLuint fs = Compile(GL_FRAGMENT_SHADER, FragmentSource(key));
    if (vs == 0 || fs == 0) {
        // One of the two may have compiled. glDeleteShader ignores 0, so both names can be passed.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are still attached, so this only flags them; GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "gfx: fixed-function program does not link: %s\n", log);
        glDeleteProgram(program);
        return nullptr;
    }
    auto entry = std::make_unique<FixedFunctionProgram>();
    entry->program = program;
    // A uniform this variant does not use has location -1, and glUniform calls ignore that
    // location. UploadUniforms can therefore set all groups without asking which variant it has.
    entry->worldViewProjection = glGetUniformLocation(program, "u_worldViewProjection");
    entry->worldView = glGetUniformLocation(program, "u_worldView");
    entry->viewport = glGetUniformLocation(program, "u_viewport");
    entry->depthRange = glGetUniformLocation(program, "u_depthRange");
    entry->ambientLight = glGetUniformLocation(program, "u_ambientLight");
    entry->materialDiffuse = glGetUniformLocation(program, "u_materialDiffuse");
    entry->materialAmbient = glGetUniformLocation(program, "u_materialAmbient");
    entry->materialEmissive = glGetUniformLocation(program, "u_materialEmissive");
    entry->textureMatrix[0] = glGetUniformLocation(program, "u_textureMatrix[0]");
    entry->textureMatrix[1] = glGetUniformLocation(program, "u_textureMatrix[1]");
    entry->textureFactor = glGetUniformLocation(program, "u_textureFactor");
    entry->alphaRef = glGetUniformLocation(program, "u_alphaRef");
    entry->pointSize = glGetUniformLocation(program, "u_pointSize");
    entry->pointScale = glGetUniformLocation(program, "u_pointScale");
    // glUniform1i writes to the program in use, so the new one is made current first and stays
    // current. The unit numbers match the stages and are set once, since they do not change
    // afterwards.
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture0"), 0);
    glUniform1i(glGetUniformLocation(program, "u_texture1"), 1);
    FixedFunctionProgram* result = entry.get();
    programs_.emplace(key, std::move(entry));
    return result;
}
