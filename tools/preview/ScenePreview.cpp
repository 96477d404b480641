#include "ScenePreview.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "FileLayerPaths.h"
#include "app/Globals.h"
#include "log/TraceLog.h"
#include "platform/D3DX.h"
#include "platform/HeadlessDevice.h"
#include "scene/AquariumScene.h"
#include "scene/BubbleSystem.h"
#include "scene/MaterialLibrary.h"
#include "scene/TextureSet.h"
#include "scene/Water.h"

namespace {

void SetPlainMaterial(IDirect3DDevice9* device)
{
    D3DMATERIAL9 material{};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
}

void SetAdditiveBlending(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

} // namespace

int RenderScenePreview(const PreviewOptions& options)
{
    SetLogsEnabled(false);
    std::error_code error;
    const std::filesystem::path output = std::filesystem::absolute(options.output, error);
    std::filesystem::current_path(options.programFolder, error);
    if (error) {
        std::fprintf(stderr, "aq_preview: cannot enter %s: %s\n", options.programFolder.c_str(),
                     error.message().c_str());
        return 1;
    }
    UseFileLayerForDataFiles();
    IDirect3DDevice9* device = CreateHeadlessDevice(options.width, options.height);
    if (device == nullptr) {
        std::fprintf(stderr, "aq_preview: no headless graphics device\n");
        return 1;
    }
    TextureSet textures;
    MaterialLibrary library;
    const LightColour light{options.light[0], options.light[1], options.light[2], 1.0f};
    g_globals.device = device;
    g_globals.textureSet = &textures;
    g_globals.materials = &library;
    g_globals.lightColour = &light;

    // The saver registers the bubble first (id 0, the planes' default second texture), then the caustics.
    const int bubbleId = textures.Register("data/ss/bubble.tga");
    std::array<int, 32> caustics{};
    for (int i = 0; i < 32; ++i) {
        caustics[static_cast<std::size_t>(i)] = textures.Register(CausticFramePath(i));
    }
    int result = 0;
    {
        AquariumScene scene;
        g_globals.scene = &scene;
        if (scene.Load("data/akw/" + options.scene) != 0) {
            std::fprintf(stderr, "aq_preview: no scene.akw in data/akw/%s\n", options.scene.c_str());
            result = 1;
        } else {
            library.SetPath(std::nullopt);
            library.LoadTextures(std::nullopt);
            scene.BuildPlanes();
            WaterSurface water;
            if (scene.waterParams) {
                const WaterParams& w = *scene.waterParams;
                water.Create(100, w.width, w.depth, w.heightNear, w.heightFar, w.depth, 0.11764706f);
            }
            BubbleSystem bubbles;
            if (scene.bubblesEnabled) {
                bubbles.Create(60);
            }
            // Run the animation up to the chosen time in frame-sized steps.
            const float step = 1.0f / 30.0f;
            float clock = 0.0f;
            for (; clock < options.seconds; clock += step) {
                scene.UpdatePlanes(step);
                water.Update(step);
                bubbles.Update(step);
            }
            scene.UpdatePlanes(0.0f);
            const int caustic = caustics[static_cast<std::size_t>(CausticFrameIndex(clock))];

            D3DXMATRIX identity;
            D3DXMatrixIdentity(&identity);
            device->SetTransform(D3DTS_WORLD, &identity);
            device->SetTransform(D3DTS_VIEW, &identity);
            D3DXMATRIX projection;
            D3DXMatrixPerspectiveFovLH(&projection, 1.0466666f, 1.0f, 0.1f, 100.0f);
            device->SetTransform(D3DTS_PROJECTION, &projection);
            device->SetRenderState(D3DRS_LIGHTING, TRUE);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
            device->BeginScene();
            for (DWORD s = 0; s < 2; ++s) {
                device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
                device->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
                device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            }
            SetAdditiveBlending(device);
            device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_ARGB(255, static_cast<int>(light.r * 255.0f),
                                                                static_cast<int>(light.g * 255.0f),
                                                                static_cast<int>(light.b * 255.0f)));
            SetPlainMaterial(device);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
            for (int slot = -1; slot < scene.LayerCount(); ++slot) {
                scene.DrawPlanes(slot, caustic);
            }
            if (options.water && scene.waterParams) {
                textures.Bind(0, caustic);
                water.Draw(device);
            }
            if (options.bubbles && scene.bubblesEnabled) {
                textures.Bind(0, bubbleId);
                textures.Bind(1, bubbleId);
                bubbles.Draw(device);
            }
            SetAdditiveBlending(device);
            scene.DrawPlanes(2, caustic);
            scene.DrawPlanes(4, caustic);
            device->EndScene();
            if (FAILED(SaveBackBufferPng(device, output.string()))) {
                std::fprintf(stderr, "aq_preview: cannot write %s\n", output.string().c_str());
                result = 1;
            }
        }
        g_globals.scene = nullptr;
    }
    textures.ReleaseTextures();
    g_globals = Globals{};
    device->Release();
    return result;
}
