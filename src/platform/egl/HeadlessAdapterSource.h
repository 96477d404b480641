// An adapter source with one adapter whose devices render offscreen on EGL: what tests and the program's
// offscreen rendering use in place of the displays.
#pragma once

#include "platform/AdapterSource.h"

class HeadlessAdapterSource final : public AdapterSource {
public:
    // The desktop mode is width x height X8R8G8B8; the full-screen modes are that and the usual sizes up to
    // it, in X8R8G8B8 and R5G6B5.
    HeadlessAdapterSource(UINT width, UINT height);

    std::vector<AdapterDescription> Adapters() override;
    HRESULT CreateDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                         DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                         IDirect3DDevice9** device) override;

    // True when EGL gives a GL 3.3 core context on this machine.
    static bool Available();

private:
    UINT width_;
    UINT height_;
};

// Creates an offscreen device for an adapter description (used by this and by test sources): completes
// parameters (windowed size 0 means the adapter's desktop size) and builds the GL device.
HRESULT CreateOffscreenDevice(IDirect3D9* direct3d, const AdapterDescription& adapter, UINT ordinal,
                              D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                              D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device);
