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

namespace {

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

void AquariumApp::DrawWater()
{
    if (water_ == nullptr) {
        return;
    }
    currentSet_->Bind(0, CausticTextureId(CausticFrameIndex(causticClock_)));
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
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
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

    const D3DMATERIAL9 plain = PlainMaterial();
    const D3DMATERIAL9 fishMaterial = FishMaterial();
    device->SetMaterial(&plain);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);

    const int layerCount = scene_ != nullptr ? scene_->LayerCount() : 0;
    for (int slot = -1; slot < layerCount; ++slot) {
        if (scene_ != nullptr) {
            scene_->DrawPlanes(slot, caustic);
        }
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

    if (config_.bubbleMode == 1) {
        SetBlendFactors(device);
        if (scene_ != nullptr) {
            scene_->DrawPlanes(2, caustic);
        }
        DrawWater();
        DrawBubbles();
        SetBlendFactors(device);
    } else {
        DrawWater();
        DrawBubbles();
        SetBlendFactors(device);
        if (scene_ != nullptr) {
            scene_->DrawPlanes(2, caustic);
        }
    }
    if (scene_ != nullptr) {
        scene_->DrawPlanes(4, caustic);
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
