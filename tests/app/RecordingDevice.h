// A device that passes every call on to a real one and keeps a log of the scene brackets and the draws, each
// draw with the vertex format and the stage-0 texture in force, so tests can check the order a frame is
// built in. It can also refuse BeginScene.
#pragma once

#include <vector>

#include "platform/D3D9.h"

// Sits between the code under test and a working device, so that drawing goes on as usual while a
// test collects evidence. Calls that set the vertex format or the stage-0 texture leave a copy
// here, and each draw call joins the current copies to its log entry before it is forwarded. Scene
// calls add entries to the same list, so positions in it show which draws fall between a
// BeginScene and an EndScene. State set on the inner device directly does not reach the copies, so
// the code under test has to be given this object.
class RecordingDevice final : public IDirect3DDevice9 {
public:
    enum class Kind { Draw, BeginScene, EndScene };

    // For scene brackets only the kind is filled in, so fvf 0 and a null texture there say nothing
    // about the state in force.
    struct Call {
        Kind kind;
        DWORD fvf = 0;
        // A bare address with no reference taken. It is fit for comparing with a known texture,
        // but may be followed only while something else keeps that texture alive.
        const IDirect3DBaseTexture9* texture = nullptr; // on stage 0
    };

    // Takes no reference to the inner device, which must therefore outlive this object.
    explicit RecordingDevice(IDirect3DDevice9* inner) : inner_(inner) {}
    ~RecordingDevice() override = default;

    // In call order, and nothing in this class empties it. A test that wants a single frame has to
    // clear it before that frame.
    std::vector<Call> calls;
    // May be switched at any time between calls, and holds for every BeginScene until it is set
    // back.
    bool failBeginScene = false;

    // The count belongs to the inner device. Releasing through this object never deletes the
    // object itself, whose lifetime is up to whoever created it.
    ULONG AddRef() override { return inner_->AddRef(); }
    ULONG Release() override { return inner_->Release(); }
    // The inner device answers, so calls made through an interface obtained here do not pass
    // through the log.
    HRESULT QueryInterface(REFIID id, void** object) override { return inner_->QueryInterface(id, object); }

    HRESULT TestCooperativeLevel() override { return inner_->TestCooperativeLevel(); }
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override { return inner_->Reset(parameters); }
    // Not logged, like Clear and Reset: the log has no mark for the end of a frame beyond
    // EndScene.
    HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* dirty) override
    {
        return inner_->Present(source, destination, window, dirty);
    }
    HRESULT GetDirect3D(IDirect3D9** direct3d) override { return inner_->GetDirect3D(direct3d); }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override { return inner_->GetDeviceCaps(caps); }
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override
    {
        return inner_->GetDisplayMode(swapChain, mode);
    }
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override
    {
        return inner_->GetCreationParameters(parameters);
    }
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override
    {
        return inner_->GetBackBuffer(swapChain, index, type, surface);
    }
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override
    {
        return inner_->GetRenderTarget(index, surface);
    }
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void** shared) override
    {
        return inner_->CreateTexture(width, height, levels, usage, format, pool, texture, shared);
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void** shared) override
    {
        return inner_->CreateVertexBuffer(length, usage, fvf, pool, buffer, shared);
    }
    HRESULT BeginScene() override
    {
        // Logged before the outcome is known, so a refused attempt still leaves its entry and a
        // test can check that no draw and no EndScene come after it.
        calls.push_back({Kind::BeginScene});
        // On a refusal the inner device is not called, so it never enters a scene that would then
        // need an EndScene.
        return failBeginScene ? D3DERR_INVALIDCALL : inner_->BeginScene();
    }
    HRESULT EndScene() override
    {
        calls.push_back({Kind::EndScene});
        return inner_->EndScene();
    }
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil) override
    {
        return inner_->Clear(count, rects, flags, colour, z, stencil);
    }
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        return inner_->SetTransform(state, matrix);
    }
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override
    {
        return inner_->GetTransform(state, matrix);
    }
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override { return inner_->SetViewport(viewport); }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override { return inner_->GetViewport(viewport); }
    HRESULT SetMaterial(const D3DMATERIAL9* material) override { return inner_->SetMaterial(material); }
    HRESULT GetMaterial(D3DMATERIAL9* material) override { return inner_->GetMaterial(material); }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override { return inner_->SetLight(index, light); }
    HRESULT LightEnable(DWORD index, BOOL enable) override { return inner_->LightEnable(index, enable); }
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        return inner_->SetRenderState(state, value);
    }
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override
    {
        return inner_->GetRenderState(state, value);
    }
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) override
    {
        return inner_->CreateStateBlock(type, block);
    }
    // Setters called while a block is being recorded still update the copies here, although
    // Direct3D only stores them in the block.
    HRESULT BeginStateBlock() override { return inner_->BeginStateBlock(); }
    HRESULT EndStateBlock(IDirect3DStateBlock9** block) override { return inner_->EndStateBlock(block); }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override
    {
        return inner_->GetTexture(stage, texture);
    }
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    {
        // Other stages are forwarded without a trace: after texture A on stage 0 and B on stage 1,
        // a draw is logged with A. Setting null on stage 0 is copied too, so an untextured draw
        // shows as null.
        if (stage == 0) {
            stage0_ = texture;
        }
        return inner_->SetTexture(stage, texture);
    }
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override
    {
        return inner_->GetTextureStageState(stage, type, value);
    }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override
    {
        return inner_->SetTextureStageState(stage, type, value);
    }
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override
    {
        return inner_->GetSamplerState(sampler, type, value);
    }
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        return inner_->SetSamplerState(sampler, type, value);
    }
    HRESULT SetFVF(DWORD fvf) override
    {
        // Copied whatever the inner device returns, so the log shows the format that was asked
        // for.
        fvf_ = fvf;
        return inner_->SetFVF(fvf);
    }
    // Answered by the inner device and not from fvf_, so callers see the real state.
    HRESULT GetFVF(DWORD* fvf) override { return inner_->GetFVF(fvf); }
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override
    {
        return inner_->SetVertexShader(shader);
    }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override { return inner_->SetPixelShader(shader); }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override
    {
        return inner_->SetStreamSource(stream, buffer, offset, stride);
    }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start, UINT count) override
    {
        // Has to come first in each of the three draw methods, so that a draw the inner device
        // rejects is logged as well. The primitive type and counts are not kept.
        LogDraw();
        return inner_->DrawPrimitive(type, start, count);
    }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) override
    {
        LogDraw();
        return inner_->DrawPrimitiveUP(type, count, vertices, stride);
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT count,
                                   const void* indices, D3DFORMAT indexFormat, const void* vertices,
                                   UINT stride) override
    {
        LogDraw();
        return inner_->DrawIndexedPrimitiveUP(type, minIndex, vertexCount, count, indices, indexFormat,
                                              vertices, stride);
    }

private:
    // The state is copied by value at this moment, so a later SetFVF or SetTexture does not alter
    // entries already logged.
    void LogDraw() { calls.push_back({Kind::Draw, fvf_, stage0_}); }

    IDirect3DDevice9* inner_;
    // Starts at 0, and stage0_ at null, whatever the inner device has set already; a draw before
    // the first setter call is logged with these values.
    DWORD fvf_ = 0;
    const IDirect3DBaseTexture9* stage0_ = nullptr;
};
