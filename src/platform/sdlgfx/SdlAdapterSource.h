// The adapters of the system: one per SDL display, with the display's modes mapped to Direct3D formats, its
// monitor handle from the monitor functions, and the device type of the GL driver. Devices are made on the
// SDL windows of our windows (SdlGlContext).
#pragma once

#include "platform/AdapterSource.h"

#include <optional>

class SdlAdapterSource final : public AdapterSource {
public:
    SdlAdapterSource() = default;
    SdlAdapterSource(const SdlAdapterSource&) = delete;
    SdlAdapterSource& operator=(const SdlAdapterSource&) = delete;
    // Stops SDL's video again when this source started it.
    ~SdlAdapterSource() override;

    // Read from SDL on the first call and kept: a Direct3D object answers from one reading of the displays.
    // Empty when SDL's video cannot be started (no X server).
    std::vector<AdapterDescription> Adapters() override;
    HRESULT CreateDevice(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                         DWORD behaviourFlags, D3DPRESENT_PARAMETERS* parameters,
                         IDirect3DDevice9** device) override;

    // False when SDL's video could not be started for Adapters (no X server).
    bool DisplaysReached() const { return reached_; }

private:
    std::optional<std::vector<AdapterDescription>> adapters_;
    bool startedVideo_ = false;
    bool reached_ = false;
};

// The Direct3D format of an SDL pixel format: X8R8G8B8 for 24 and 32 bits, R5G6B5 for 16, X1R5G5B5 for 15;
// D3DFMT_UNKNOWN for anything else.
D3DFORMAT FormatOfSdlPixelFormat(unsigned int sdlFormat);
