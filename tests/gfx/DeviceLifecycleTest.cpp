// State blocks, the lost-device cycle and Reset.
#include "GfxTestSupport.h"

namespace {

using DeviceLifecycleTest = GfxTest;

TEST_F(DeviceLifecycleTest, RecordedBlockChangesNothingUntilApplied)
{
    REQUIRE_DEVICE();
    // Until EndStateBlock, the Set calls go into the block and not to the device. The reads after
    // it must therefore still show the defaults.
    ASSERT_EQ(D3D_OK, device_->BeginStateBlock());
    device_->SetRenderState(D3DRS_ALPHAREF, 8);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_LERP);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    IDirect3DStateBlock9* block = nullptr;
    ASSERT_EQ(D3D_OK, device_->EndStateBlock(&block));
    DWORD value = 0;
    device_->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(0u, value);
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    // Stages above 0 start out disabled; stage 0 alone defaults to modulate.
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_DISABLE), value);
    ASSERT_EQ(D3D_OK, block->Apply());
    device_->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(8u, value);
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_LERP), value);
    device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), value);
    // States the block did not record are left alone by Apply.
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // ZFUNC was set after the recording and differs from its default of LESSEQUAL, so a block that
    // rewrote more than its three recorded states would show up here.
    block->Apply();
    device_->GetRenderState(D3DRS_ZFUNC, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DCMP_ALWAYS), value);
    block->Release();
}

TEST_F(DeviceLifecycleTest, CaptureThenApplyRestoresEveryRecordedState)
{
    REQUIRE_DEVICE();
    // The texture font's pattern: a block recorded with its drawing states captures the caller's values,
    // the drawing happens, and applying the block puts the caller's values back.
    IDirect3DTexture9* callers = MakeTexture(1, 1, D3DFMT_A8R8G8B8, {0xFFFFFFFF});
    IDirect3DTexture9* fonts = MakeTexture(1, 1, D3DFMT_A4R4G4B4, {0xFFFF});
    // For this pattern the recording matters for which states it names. Capture replaces the
    // recorded values before the block is applied.
    device_->BeginStateBlock();
    device_->SetTexture(0, fonts);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetFVF(kRhwFvf);
    IDirect3DStateBlock9* saved = nullptr;
    device_->EndStateBlock(&saved);

    // The caller's values, each different from what was recorded above, so a Capture that did
    // nothing would be noticed.
    device_->SetTexture(0, callers);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetFVF(kPlaneFvf);
    // Capture reads the device's current values for the states the block already holds and adds no
    // new ones.
    ASSERT_EQ(D3D_OK, saved->Capture());

    // A further change, so that Apply has something to undo for each state. The cull mode, the
    // colour operation and the vertex format differ from both the recorded and the captured value,
    // which tells a stale block from an Apply without effect.
    device_->SetTexture(0, fonts);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetFVF(kTexFvf);
    ASSERT_EQ(D3D_OK, saved->Apply());

    DWORD value = 0;
    device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(static_cast<DWORD>(FALSE), value);
    device_->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DCULL_NONE), value);
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DTOP_SELECTARG1), value);
    device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DTEXF_LINEAR), value);
    device_->GetFVF(&value);
    EXPECT_EQ(kPlaneFvf, value);
    IDirect3DBaseTexture9* bound = nullptr;
    // GetTexture adds a reference for the caller, which is why bound is released separately from
    // callers.
    device_->GetTexture(0, &bound);
    EXPECT_EQ(static_cast<IDirect3DBaseTexture9*>(callers), bound);
    bound->Release();
    saved->Release();
    callers->Release();
    fonts->Release();
}

TEST_F(DeviceLifecycleTest, AllStateBlockRestoresDefaultsAfterManyChanges)
{
    REQUIRE_DEVICE();
    IDirect3DStateBlock9* defaults = nullptr;
    // A block of this type takes the device's values at the moment it is created, so it must be
    // made before the changes below.
    ASSERT_EQ(D3D_OK, device_->CreateStateBlock(D3DSBT_ALL, &defaults));
    // The value is the default of none of these states. Nothing is drawn while it is set, so it
    // need not make sense as a depth or lighting mode.
    for (DWORD rs : {D3DRS_ZENABLE, D3DRS_LIGHTING, D3DRS_AMBIENT, D3DRS_TEXTUREFACTOR, D3DRS_POINTSIZE}) {
        device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(rs), 0x12345);
    }
    D3DXMATRIX world;
    // The x offset of 1 lands in _41, which is 0 in the identity matrix that must come back.
    D3DXMatrixTranslation(&world, 1, 2, 3);
    device_->SetTransform(D3DTS_WORLD, &world);
    const D3DMATERIAL9 material{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, 5};
    device_->SetMaterial(&material);
    defaults->Apply();
    DWORD value = 0;
    device_->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(static_cast<DWORD>(TRUE), value);
    device_->GetRenderState(D3DRS_TEXTUREFACTOR, &value);
    EXPECT_EQ(0xFFFFFFFFu, value);
    device_->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(static_cast<DWORD>(D3DZB_TRUE), value); // the device has a depth buffer
    D3DMATRIX m{};
    device_->GetTransform(D3DTS_WORLD, &m);
    EXPECT_EQ(0.0f, m._41);
    D3DMATERIAL9 back{};
    device_->GetMaterial(&back);
    EXPECT_EQ(0.0f, back.Diffuse.r);
    defaults->Release();
}

TEST_F(DeviceLifecycleTest, LostCycleAndResetKeepManagedTextures)
{
    REQUIRE_DEVICE();
    IDirect3DTexture9* managed = MakeTexture(1, 1, D3DFMT_X8R8G8B8, {0xFF3366CC});
    IDirect3DVertexBuffer9* buffer = nullptr;
    // This default-pool buffer is kept alive on purpose to block the first Reset. The managed
    // texture above must not block it.
    ASSERT_EQ(D3D_OK, device_->CreateVertexBuffer(9600, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                                  D3DPOOL_DEFAULT, &buffer, nullptr));
    // The fixture hands over a device inside a scene. It is closed here, before the loss and the
    // Reset.
    device_->EndScene();
    // Any value but the default of 0 will do; it shows later that Reset put the states back.
    device_->SetRenderState(D3DRS_ALPHAREF, 99);

    EXPECT_EQ(D3D_OK, device_->TestCooperativeLevel());
    ASSERT_EQ(D3D_OK, ForceDeviceLoss(device_));
    // The order of these calls is part of the check. The device first reports lost, Present fails
    // with the same code, and then the device reports that it can be reset.
    EXPECT_EQ(D3DERR_DEVICELOST, device_->TestCooperativeLevel());
    EXPECT_EQ(D3DERR_DEVICELOST, device_->Present(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device_->TestCooperativeLevel());

    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    // A default-pool resource still alive makes Reset fail, as it does in Direct3D.
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->Reset(&p));
    // A refused Reset leaves the device waiting for another try, so releasing the buffer and
    // calling again with the same parameters is enough.
    EXPECT_EQ(D3DERR_DEVICENOTRESET, device_->TestCooperativeLevel());
    buffer->Release();
    ASSERT_EQ(D3D_OK, device_->Reset(&p));
    EXPECT_EQ(kSize, p.BackBufferWidth); // size 0 kept the back buffer's size
    EXPECT_EQ(D3D_OK, device_->TestCooperativeLevel());
    DWORD value = 0;
    device_->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(0u, value); // states are back at their defaults

    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    // The texture is bound again because Reset cleared the states, but its texels are not written
    // again. The colour read below must come from the contents kept across the Reset.
    device_->SetTexture(0, managed);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DrawRhwQuad(0, 0, 64, 64, 0xFFFFFFFF);
    device_->EndScene();
    EXPECT_TRUE(SameColour(Pixel(32, 32), 0xFF3366CC));
    // A lock reads back what was written before the Reset.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    EXPECT_EQ(0xFF3366CCu, *static_cast<const DWORD*>(locked.pBits));
    managed->UnlockRect(0);
    managed->Release();
    device_->BeginScene(); // TearDown expects nothing, the fixture ends the scene itself
    device_->EndScene();
}

TEST_F(DeviceLifecycleTest, CallsOutsideTheirRulesAreRefused)
{
    REQUIRE_DEVICE();
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->BeginScene()); // already in the scene
    // The vertices can stay zero, because the draws that use them are expected to be refused.
    const RhwVertex v[3] = {};
    device_->SetFVF(kRhwFvf);
    // The draw names three vertices from 0, so valid indices are 0 to 2 and the 7 lies outside.
    const WORD outOfRange[3] = {0, 1, 7};
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, outOfRange,
                                                                  D3DFMT_INDEX16, v, sizeof v[0]));
    // A pretransformed position alone takes four floats, or 16 bytes, so vertices cannot be 8
    // bytes apart.
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 8)); // stride too small
    // With no vertex format set there is no position to read, so even a correct stride is refused.
    device_->SetFVF(0);
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]));
    // Switching a light on is reported as not available, while switching one off is accepted. The
    // index is still checked when switching off: 6 passes and 8 does not.
    EXPECT_EQ(D3DERR_NOTAVAILABLE, device_->LightEnable(0, TRUE));
    EXPECT_EQ(D3D_OK, device_->LightEnable(6, FALSE));
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->LightEnable(8, FALSE));
    IDirect3DTexture9* texture = nullptr;
    // A zero width and a depth format are each refused, and the output pointer must still be null
    // after both.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device_->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL,
              device_->CreateTexture(4, 4, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &texture, nullptr));
    EXPECT_EQ(nullptr, texture);
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->Present(nullptr, nullptr, nullptr, nullptr)); // inside the scene
    ASSERT_EQ(D3D_OK, device_->EndScene());
    EXPECT_EQ(D3DERR_INVALIDCALL, device_->EndScene());
    EXPECT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
    device_->BeginScene();
}

TEST_F(DeviceLifecycleTest, TextureLevelsAndLocks)
{
    REQUIRE_DEVICE();
    IDirect3DTexture9* texture = nullptr;
    // A level count of 0 asks for the full chain down to 1 x 1.
    ASSERT_EQ(D3D_OK,
              device_->CreateTexture(8, 2, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture, nullptr));
    EXPECT_EQ(4u, texture->GetLevelCount()); // 8x2, 4x1, 2x1, 1x1
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(3, &desc);
    EXPECT_EQ(1u, desc.Width);
    EXPECT_EQ(D3DFMT_A4R4G4B4, desc.Format);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    // Eight texels of two bytes make a row of 16 bytes without padding. The loops below rely on
    // this when they index both rows as one array of 16.
    EXPECT_EQ(16, locked.Pitch);
    // A level can be locked once at a time. The refused second lock leaves the first in force, so
    // one unlock succeeds and the next is refused.
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(0, &locked, nullptr, 0)); // locked twice
    EXPECT_EQ(D3D_OK, texture->UnlockRect(0));
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->UnlockRect(0));
    // Four levels have the indices 0 to 3.
    EXPECT_EQ(D3DERR_INVALIDCALL, texture->LockRect(4, &locked, nullptr, 0));

    // Writes through whole and partial locks are read back by later locks, texel for texel.
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    auto* texels = static_cast<WORD*>(locked.pBits);
    EXPECT_EQ(0u, texels[0]); // a new texture starts zeroed
    for (WORD i = 0; i < 16; ++i) {
        // Multiplying by 0x1111 repeats i in all four channels, so texel 5 is 0x5555 and no two
        // texels are alike.
        texels[i] = static_cast<WORD>(0x1111u * (i % 16));
    }
    ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
    // Right and bottom are exclusive, so this is the single texel x = 7, y = 1. In the flat array
    // it is 1 x 8 + 7 = 15. The lock returns a pointer to that texel and not to the start of the
    // level.
    const RECT corner{7, 1, 8, 2};
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, &corner, 0));
    *static_cast<WORD*>(locked.pBits) = 0xABCD;
    ASSERT_EQ(D3D_OK, texture->UnlockRect(0));
    ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
    texels = static_cast<WORD*>(locked.pBits);
    // The first 15 texels must be unchanged, which shows that the partial lock wrote back no more
    // than its own rectangle.
    for (WORD i = 0; i < 15; ++i) {
        EXPECT_EQ(static_cast<WORD>(0x1111u * i), texels[i]) << i;
    }
    EXPECT_EQ(0xABCDu, texels[15]);
    texture->UnlockRect(0);
    texture->Release();
}

} // namespace
