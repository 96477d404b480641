// An adapter source with one adapter whose devices render offscreen (on EGL on Linux, on the system's
// Direct3D 9 device behind a window never shown on Windows): what tests and the program's offscreen
// rendering use in place of the displays. The adapter's modes, the completion of present parameters and the
// device lookup are the same on every system (core/HeadlessAdapterSource.cpp); the graphics backend
// describes its driver and makes the devices.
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

    // True when this machine can make offscreen devices (a GL 3.3 core context from EGL, a Direct3D 9
    // adapter). Defined by the graphics backend.
    static bool Available();

private:
    UINT width_;
    UINT height_;
};

// Creates an offscreen device for an adapter description (used by this and by test sources): completes
// parameters (windowed size 0 means the adapter's desktop size) and builds the backend's device. Defined by
// the graphics backend, with the helpers below.
HRESULT CreateOffscreenDevice(IDirect3D9* direct3d, const AdapterDescription& adapter, UINT ordinal,
                              D3DDEVTYPE type, HWND focusWindow, DWORD behaviourFlags,
                              D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device);

// ---- supplied by the graphics backend ----------------------------------------------------------------
// Fills in what the offscreen driver tells of itself (names, identifiers, capabilities, monitor); false
// when this machine has no offscreen driver, and the source then has no adapter.
bool DescribeOffscreenDriver(AdapterDescription& adapter);

// ---- for the backends' CreateOffscreenDevice and CreateHeadlessDevice ---------------------------------
// The parameters an offscreen device is made with: a windowed size of 0 takes the adapter's desktop size,
// a back-buffer count of 0 is 1. CreateOffscreenDevice hands them back to its caller on success.
D3DPRESENT_PARAMETERS CompleteOffscreenParameters(const AdapterDescription& adapter,
                                                  const D3DPRESENT_PARAMETERS& parameters);
// The display mode an offscreen device reports for completed parameters: the desktop's when windowed, the
// back buffer's size, refresh rate and format when full-screen (the display itself never changes).
D3DDISPLAYMODE OffscreenDisplayMode(const AdapterDescription& adapter,
                                    const D3DPRESENT_PARAMETERS& parameters);
// CreateHeadlessDevice's parameters: a windowed width x height X8R8G8B8 back buffer, D24S8 depth, no wait
// for the vertical blank.
D3DPRESENT_PARAMETERS HeadlessPresentParameters(UINT width, UINT height);
