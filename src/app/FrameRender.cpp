// The frame render: the painted layers back to front with the fish of each layer between them, the caustic
// light on planes and fish, the food flakes, water and bubbles, the front planes, the overlay and the frame
// text, on the current screen.
#include "app/AquariumApp.h"
#include "common/Globals.h"
#include "fish/FoodStore.h"
#include "host/TextureFont.h"
#include "platform/D3DX.h"
#include "scene/AquariumScene.h"
#include "scene/BubbleSystem.h"
#include "scene/Water.h"

#include <algorithm>

namespace {

// Reflects ambient light only, so a lit surface takes its colour from D3DRS_AMBIENT. Its diffuse
// alpha stays 0, which matters for the alpha stage set up in DrawFrame.
D3DMATERIAL9 PlainMaterial()
{
    D3DMATERIAL9 m{};
    m.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    return m;
}

D3DMATERIAL9 FishMaterial()
{
    D3DMATERIAL9 m{};
    m.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m.Ambient = {0.7f, 0.7f, 0.7f, 0.7f};
    return m;
}

void SetBlendFactors(IDirect3DDevice9* device)
{
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void SetIdentityWorld(IDirect3DDevice9* device)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
}

} // namespace

std::size_t AquariumApp::CurrentSetIndex() const
{
    const auto index = static_cast<std::size_t>(currentSet_ - textureSets_.data());
    return std::min(index, textureSets_.size() - 1);
}

int& AquariumApp::CoverMaskHeld()
{
    return coverMasks_[CurrentSetIndex()];
}

void AquariumApp::DrawWater()
{
    if (water_ == nullptr) {
        return;
    }
    currentSet_->Bind(0, CausticTextureId(CausticFrameIndex(causticClock_)));
    water_->dropClear = waterCut_;
    water_->Draw(g_globals.device);
}

void AquariumApp::DrawBubbles()
{
    if (bubbles_ == nullptr) {
        return;
    }
    currentSet_->Bind(0, bubbleId_);
    currentSet_->Bind(1, 0);
    bubbles_->Draw(g_globals.device);
}

HRESULT AquariumApp::DrawFrame()
{
    if (CurrentDevice() != nullptr && previewDevice_ == nullptr) {
        g_globals.device = CurrentDevice();
    }
    g_globals.textureSet = currentSet_;
    IDirect3DDevice9* device = g_globals.device;
    if (device == nullptr || currentSet_ == nullptr) {
        return S_OK;
    }
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The cover mask's layout: which plane lists are drawn after what they cover. With the bubble curtain the
    // water and bubbles come after the front planes, and would see the depth of fish the mask had left out.
    const int layerCount = scene_ != nullptr ? scene_->LayerCount() : 0;
    const bool maskBack = layerCount >= 1;
    const bool maskMiddle = layerCount >= 2;
    const bool maskFront = ShownBubbleMode() != 1;
    // Planes drawn from their paintings are sampled as the mip filter says, so it belongs to the layout too.
    const bool paintedNearest = nearestMip_ && !(planeCache_ && planeCaches_[CurrentSetIndex()].built);
    const int maskLayout =
        1 + (maskBack ? 1 : 0) + (maskMiddle ? 2 : 0) + (maskFront ? 4 : 0) + (paintedNearest ? 8 : 0);
    int& held = CoverMaskHeld();
    const bool buildMask = coverMask_ && scene_ != nullptr && held >= 0 && held != maskLayout;
    if (buildMask && FAILED(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0))) {
        held = -1;
    }
    if (!buildMask || held < 0) {
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
    const bool masked = coverMask_ && scene_ != nullptr && held >= 0;
    // Draws from here on skip the pixels of mask level `level` and above (0: skip nothing).
    const auto skipCovered = [&](DWORD level) {
        if (!masked) {
            return;
        }
        device->SetRenderState(D3DRS_STENCILENABLE, level > 0 ? TRUE : FALSE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_GREATER);
        device->SetRenderState(D3DRS_STENCILREF, level);
    };
    for (DWORD light = 0; light <= 6; ++light) {
        device->LightEnable(light, FALSE);
    }
    if (FAILED(device->BeginScene())) {
        return S_OK;
    }
    // The host draws every screen after one frame update: only the first screen drawn moves the flakes
    // and the light rays, so they keep their speed and every screen shows them in the same place.
    const float motion = drawMotion_;
    drawMotion_ = 0.0f;
    for (DWORD sampler = 0; sampler < 2; ++sampler) {
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const LightColour& light = cycle_.Colour();
    device->SetRenderState(D3DRS_AMBIENT,
                           D3DCOLOR_ARGB(255, ColourByte(light.r), ColourByte(light.g), ColourByte(light.b)));
    const int caustic = CausticTextureId(CausticFrameIndex(causticClock_));
    // The planes' caustic light from its nearest mip level (see SetCausticNearestMip); the sampler is put
    // back for the fish, which read the light on the same stage.
    const auto withPlaneCaustic = [&](auto draw) {
        DWORD mipFilter = D3DTEXF_LINEAR;
        if (causticNearestMip_) {
            device->GetSamplerState(1, D3DSAMP_MIPFILTER, &mipFilter);
            device->SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        }
        const auto result = draw();
        if (causticNearestMip_) {
            device->SetSamplerState(1, D3DSAMP_MIPFILTER, mipFilter);
        }
        return result;
    };
    const auto drawPlanes = [&](int slot) {
        withPlaneCaustic([&] {
            scene_->DrawPlanes(slot, caustic);
            return true;
        });
    };

    const D3DMATERIAL9 plain = PlainMaterial();
    const D3DMATERIAL9 fishMaterial = FishMaterial();
    device->SetMaterial(&plain);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    if (scene_ != nullptr) {
        const std::size_t set = CurrentSetIndex();
        PlaneCache& cache = planeCaches_[set];
        IDirect3DSurface9* target = nullptr;
        D3DSURFACE_DESC desc{};
        const bool buildCache = planeCache_ && !cache.built && !planeCacheTried_[set];
        const bool buildMerged = planeCache_ && mergedBackPlane_ && !cache.mergedTried;
        const bool buildSwaying = planeCache_ && swayingPictures_ && !cache.swayingTried;
        if ((buildCache || buildMerged || buildSwaying) && SUCCEEDED(device->GetRenderTarget(0, &target))) {
            if (SUCCEEDED(target->GetDesc(&desc))) {
                if (buildCache) {
                    planeCacheTried_[set] = true;
                    scene_->BuildPlaneCache(cache, desc.Width, desc.Height, mergedBackPlane_);
                }
                if (mergedBackPlane_ && cache.built && !cache.mergedTried) {
                    scene_->BuildMergedBackPlane(cache, desc.Width, desc.Height);
                }
                if (swayingPictures_ && cache.built && !cache.swayingTried) {
                    scene_->BuildSwayingPlanes(cache, desc.Width, desc.Height);
                }
            }
            target->Release();
        }
        scene_->UsePlaneCache(planeCache_ ? &cache : nullptr, swayingPictures_);
    }
    if (nearestMip_) {
        for (DWORD sampler = 0; sampler < 2; ++sampler) {
            device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
        }
    }
    if (masked && held != maskLayout) {
        scene_->DrawCoverMask(maskBack, maskMiddle, maskFront);
        held = maskLayout;
    }

    // The back list's two passes become one while no fish swims between them.
    const bool mergeBack =
        mergedBackPlane_ && planeCache_ && scene_ != nullptr && layerCount >= 1 &&
        std::none_of(fish_.begin(), fish_.end(), [](const auto& f) { return f->layer == -1; });
    bool backMerged = false;
    for (int slot = -1; slot < layerCount; ++slot) {
        // A slot's planes are painted over by the opaque parts of the lists drawn after them; the fish only
        // where the front planes paint over everything (elsewhere their depth still matters to the fish
        // drawn later).
        if (slot == -1 && mergeBack) {
            skipCovered(2);
            backMerged = withPlaneCaustic([&] { return scene_->DrawMergedBackPlane(caustic); });
        }
        skipCovered(static_cast<DWORD>(std::min(slot + 2, 3)));
        if (scene_ != nullptr && !(backMerged && slot <= 0)) {
            drawPlanes(slot);
        }
        skipCovered(3);
        SetIdentityWorld(device);
        device->SetMaterial(&fishMaterial);
        currentSet_->Bind(1, caustic);
        device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
        for (const std::unique_ptr<CFish>& fish : fish_) {
            if (fish->layer != slot) {
                continue;
            }
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            fish->Draw(0);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            fish->Draw(1);
        }
        device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        device->SetMaterial(&plain);
        SetIdentityWorld(device);
    }

    currentSet_->Bind(1, 0);
    TheFoodStore().AnimateAndDraw(motion);

    if (ShownBubbleMode() == 1) {
        skipCovered(0);
        SetBlendFactors(device);
        if (scene_ != nullptr) {
            drawPlanes(2);
        }
        DrawWater();
        DrawBubbles();
        SetBlendFactors(device);
    } else {
        DrawWater();
        DrawBubbles();
        SetBlendFactors(device);
        skipCovered(0);
        if (scene_ != nullptr) {
            drawPlanes(2);
        }
    }
    skipCovered(0);
    if (scene_ != nullptr) {
        drawPlanes(4);
    }
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);

    DrawOverlay(motion);
    // The settings' switch, or the screensaver protocol's -fps.
    if ((config_.showFrameRate || ShowFrameRate()) && currentSet_->font != nullptr) {
        currentSet_->font->DrawString(2.0f, 40.0f, 0xFFFFFF00, FrameText(), 0);
    }
    device->EndScene();
    return S_OK;
}
