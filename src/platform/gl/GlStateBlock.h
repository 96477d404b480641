// A state block of the GL device: the values of the states its mask names.
#pragma once

#include "platform/gl/DeviceState.h"

class GlDevice;

class GlStateBlock final : public IDirect3DStateBlock9 {
public:
    // The block starts with the device's current values of the masked states (CreateStateBlock) or empty
    // for recording (BeginStateBlock: the mask grows as states are set).
    GlStateBlock(GlDevice* device, const StateMask& mask);

    DeviceState& State() { return state_; }
    StateMask& Mask() { return mask_; }
    void Orphan() { device_ = nullptr; }

    DWORD AddRef() override { return ++references_; }
    DWORD Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT Capture() override;
    HRESULT Apply() override;

private:
    ~GlStateBlock() override;

    GlDevice* device_;
    DeviceState state_;
    StateMask mask_;
    DWORD references_ = 1;
};
