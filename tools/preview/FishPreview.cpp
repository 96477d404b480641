/*
 * Poses one fish, measures it and draws it twice into a single frame that is saved as a picture.
 * RunFishPreview turns the arguments into options; Render does the rest with a device, texture
 * set, material library and scene of its own, which it publishes through g_globals before the fish
 * is loaded. The camera distance is worked out from the posed vertices, so the pose has to be
 * final before anything is measured or placed. The globals are cleared while those objects still
 * live, and the device is released after they are gone.
 */
#include "FishPreview.h"
#include "PreviewSize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/Globals.h"
#include "datafile/DataFilePath.h"
#include "fish/Fish.h"
#include "log/TraceLog.h"
#include "platform/D3DX.h"
#include "platform/Files.h"
#include "platform/HeadlessDevice.h"
#include "scene/AquariumScene.h"
#include "scene/LoaderMessages.h"
#include "scene/MaterialLibrary.h"
#include "scene/TextureSet.h"

namespace {

// Vertical angle in radians, about 60 degrees. The fit in Render and the projection must use the
// same value, or the fish no longer fills its half as computed.
constexpr float kFieldOfView = 1.0466666f;
constexpr float kDrawScale = 0.06f; // the fish's world matrix scales the model by this

struct FishPreviewOptions {
    std::string programFolder;
    std::string kind;
    std::string output;
    unsigned width = 1280;
    unsigned height = 960;
    float seconds = 0.0f;
    int turn = 0;     // animation index: 0 swimming, 1 left, 2 right
    float yaw = 0.0f; // degrees the upper view turns the nose toward the viewer: 0 side on, 45 three quarters
};

// Messages counted since the process started. Render treats a count above zero as a failed load,
// and nothing sets it back.
int loaderMessages = 0;

void CountLoaderMessage(const char* text, const char* caption)
{
    std::fprintf(stderr, "aq_preview: %s: %s\n", caption, text);
    ++loaderMessages;
}

// Starts inside out, so the first vertex replaces both corners; with no vertices it stays
// inverted.
struct Box {
    D3DXVECTOR3 lo{1e9f, 1e9f, 1e9f};
    D3DXVECTOR3 hi{-1e9f, -1e9f, -1e9f};
};

// The model-space bounds of the fish as posed now.
Box PosedBounds(const CModelInstance& instance)
{
    Box box;
    for (const CMeshInstance& mesh : instance.meshes) {
        for (const CElementInstance& e : mesh.elements) {
            // The stride steps an index into the vertices, so it counts floats, not bytes. The
            // position is the first three of them, and the loop bound keeps the read of i + 2
            // inside the array.
            const int stride = e.element->stride;
            for (std::size_t i = 0; i + 2 < e.vertices.size(); i += static_cast<std::size_t>(stride)) {
                box.lo = {std::min(box.lo.x, e.vertices[i]), std::min(box.lo.y, e.vertices[i + 1]),
                          std::min(box.lo.z, e.vertices[i + 2])};
                box.hi = {std::max(box.hi.x, e.vertices[i]), std::max(box.hi.y, e.vertices[i + 1]),
                          std::max(box.hi.z, e.vertices[i + 2])};
            }
        }
    }
    return box;
}

// Row vector times matrix, as Direct3D lays it out, with the translation in the fourth row. There
// is no divide by w, so it suits world matrices but not a projection.
D3DXVECTOR3 Transformed(const D3DXMATRIX& m, const D3DXVECTOR3& v)
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43};
}

// Draws the unblended pass first, so that the blended one has the solid parts behind it to mix
// with. Blending is left on at the end, which is why each call switches it off again before pass
// 0.
void DrawFish(IDirect3DDevice9* device, CFish& fish, const D3DXMATRIX& world)
{
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    fish.instance->Draw(0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    fish.instance->Draw(1);
}

int Render(const FishPreviewOptions& options)
{
    std::error_code code;
    // Resolved before the directory changes below; a relative output name would otherwise land in
    // the program folder.
    const std::filesystem::path output = std::filesystem::absolute(options.output, code);
    SetLogsEnabled(false);
    if (!SetCurrentDirectory(options.programFolder.c_str())) {
        std::fprintf(stderr, "aq_preview: cannot enter %s\n", options.programFolder.c_str());
        return 1;
    }
    UseFileLayerForDataFiles();
    SetLoaderMessageHandler(&CountLoaderMessage);
    IDirect3DDevice9* device = CreateHeadlessDevice(options.width, options.height);
    if (device == nullptr) {
        std::fprintf(stderr, "aq_preview: no headless graphics device\n");
        return 1;
    }
    // Stays a failure until the picture is written. The block that follows ends before the device
    // is released, so the fish, scene, library and textures are destroyed while the device still
    // exists.
    int result = 1;
    {
        TextureSet textures;
        MaterialLibrary library;
        AquariumScene scene;
        const LightColour light{1.0f, 1.0f, 1.0f, 1.0f};
        g_globals.device = device;
        g_globals.textureSet = &textures;
        g_globals.materials = &library;
        g_globals.lightColour = &light;
        g_globals.scene = &scene;

        // Declared after the objects that g_globals points to, so it is destroyed before them.
        CFish fish;
        fish.Load("data/fish/" + options.kind);
        library.SetPath(std::nullopt);
        library.LoadTextures(std::nullopt);
        // Tested after the textures are loaded, so a message about a missing image fails the run
        // just like one about the model.
        if (!fish.instance || fish.instance->meshes.empty() || loaderMessages > 0) {
            std::fprintf(stderr, "aq_preview: the fish kind %s did not load\n", options.kind.c_str());
        } else {
            CModelInstance& instance = *fish.instance;
            instance.Update(0.0f);
            if (options.turn != 0) {
                // Fade into the turn fully before the chosen moment.
                instance.SelectAnimation(options.turn);
                instance.Update(0.5f);
            }
            // The chosen time counts from the end of the fade: a left turn at 1 second is updated
            // by 0, 0.5 and then 1 second.
            instance.Update(options.seconds);
            const Box box = PosedBounds(instance);
            const D3DXVECTOR3 centre{0.5f * (box.lo.x + box.hi.x), 0.5f * (box.lo.y + box.hi.y),
                                     0.5f * (box.lo.z + box.hi.z)};
            // Model y is the length, z the height, x the width; fit both views into their halves.
            const float aspect = static_cast<float>(options.width) / static_cast<float>(options.height);
            const float halfTan = std::tan(kFieldOfView * 0.5f);
            const float length = (box.hi.y - box.lo.y) * kDrawScale;
            const float across = std::max(box.hi.z - box.lo.z, box.hi.x - box.lo.x) * kDrawScale;
            // At distance d the view is 2 * d * halfTan high. The length may take 85% of the full
            // width, the larger of height and width 80% of half the height, and the greater
            // distance satisfies both. At 1280x960 a length of 1 needs about 0.76 and an across of
            // 0.5 about 1.08, so 1.08 is used.
            const float depth =
                std::max(length / (0.85f * 2.0f * halfTan * aspect), across / (0.8f * halfTan));

            fish.pitch = 0.0f;
            fish.position = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            fish.heading = -90.0f; // swimming toward +x: nose to the right
            D3DXMATRIX up;
            D3DXMatrixRotationX(&up, -1.5707963f); // the back toward the viewer
            // The fish's own matrix applies first, then the tilt. It is taken before the heading
            // changes, so the yaw turns only the side view.
            const D3DXMATRIX above = fish.WorldMatrix() * up;
            fish.heading = -90.0f - options.yaw;
            const D3DXMATRIX side = fish.WorldMatrix();
            // Appends a move that brings the centre of the posed box to (0, y, depth). The view
            // matrix is the identity, so the camera sits at the origin looking along +z.
            auto placed = [&](const D3DXMATRIX& view, float y) {
                const D3DXVECTOR3 c = Transformed(view, centre);
                D3DXMATRIX move;
                D3DXMatrixTranslation(&move, -c.x, y - c.y, depth - c.z);
                return view * move;
            };
            // Half the visible half-height, which is the middle of the upper half; its negative is
            // the middle of the lower one. At a depth of 1.08 it is about 0.31.
            const float halfView = 0.5f * depth * halfTan;

            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            device->SetTransform(D3DTS_VIEW, &identity);
            D3DXMATRIX projection;
            D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, aspect, 0.1f, 100.0f);
            device->SetTransform(D3DTS_PROJECTION, &projection);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF2C5A78, 1.0f, 0);
            device->BeginScene();
            for (DWORD stage = 0; stage < 2; ++stage) {
                device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
                device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
                device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            }
            device->SetRenderState(D3DRS_LIGHTING, TRUE);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            // Set once for both fish, since DrawFish only turns blending on and off and leaves the
            // factors alone.
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(255, 255, 255, 255));
            device->SetRenderState(D3DRS_ZENABLE, TRUE);
            D3DMATERIAL9 material{};
            material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
            material.Ambient = {0.7f, 0.7f, 0.7f, 0.7f};
            device->SetMaterial(&material);
            // Alpha comes from the texture alone, so neither material nor lighting changes how
            // transparent the second pass is.
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            DrawFish(device, fish, placed(side, halfView));
            DrawFish(device, fish, placed(above, -halfView));
            device->EndScene();
            if (FAILED(SaveBackBufferPng(device, output.string()))) {
                std::fprintf(stderr, "aq_preview: cannot write %s\n", output.string().c_str());
            } else {
                result = 0;
            }
        }
        // Drops the addresses of the local objects before the block ends, so none is left
        // dangling.
        g_globals = Globals{};
    }
    device->Release();
    SetLoaderMessageHandler(nullptr);
    return result;
}

} // namespace

int RunFishPreview(int argc, char** argv)
{
    // The caller passes "--fish" itself as argv[0], so three required arguments make four.
    if (argc < 4) {
        std::fprintf(
            stderr, "usage: aq_preview --fish <program folder> <kind> <out.png> [--size WxH] [--time SECONDS]"
                    " [--turn left|right] [--yaw DEGREES]\n");
        return 2;
    }
    FishPreviewOptions options;
    options.programFolder = argv[1];
    options.kind = argv[2];
    options.output = argv[3];
    for (int i = 4; i < argc; ++i) {
        // An option that needs a value but stands last matches no branch and ends as a bad option.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0 && hasValue) {
            const std::string refused = ParsePreviewSize(argv[++i], options.width, options.height);
            if (!refused.empty()) {
                std::fprintf(stderr, "aq_preview: %s\n", refused.c_str());
                return 2;
            }
        } else if (std::strcmp(argv[i], "--time") == 0 && hasValue) {
            // Negative times become 0, and text without a number also reads as 0.
            options.seconds = std::max(std::strtof(argv[++i], nullptr), 0.0f);
        } else if (std::strcmp(argv[i], "--turn") == 0 && hasValue &&
                   (std::strcmp(argv[i + 1], "left") == 0 || std::strcmp(argv[i + 1], "right") == 0)) {
            // The condition has let through only left and right, so whatever is not left is right.
            // Another word leaves i on --turn, which is then the option reported.
            options.turn = std::strcmp(argv[++i], "left") == 0 ? 1 : 2;
        } else if (std::strcmp(argv[i], "--yaw") == 0 && hasValue) {
            char* end = nullptr;
            options.yaw = std::strtof(argv[++i], &end);
            // Refuses text without a number, text after the number such as "45deg", and angles out
            // of range. The comparison is negated so that "nan", which compares false, is refused
            // too.
            if (end == argv[i] || *end != '\0' || !(std::fabs(options.yaw) <= 180.0f)) {
                std::fprintf(stderr, "aq_preview: --yaw takes degrees from -180 to 180, not %s\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "aq_preview: bad option %s\n", argv[i]);
            return 2;
        }
    }
    return Render(options);
}
