// The saver program's body until the aquarium application takes its place: the host with every screen
// cleared to a slowly cycling colour, and the frame text in the corner with -fps.
#pragma once

#include "host/SaverHost.h"
#include "host/TextureFont.h"

#include <array>
#include <memory>

class PlainSaver final : public SaverHost {
public:
    PlainSaver();

    // As the application does: Escape ends the test window too, and the pointer never ends the saver.
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT AdvanceFrame() override;
    HRESULT DrawFrame() override;
    void OnScreenSelected(int unit) override;
    HRESULT CreateDeviceResources() override;
    HRESULT RestoreDeviceResources() override;
    HRESULT ReleaseDeviceResources() override;
    HRESULT DestroyDeviceResources() override;

private:
    float phase_ = 0.0f; // seconds into the colour cycle
    int unit_ = 0;       // the screen being worked on
    std::array<std::unique_ptr<TextureFont>, kMaxRenderUnits> fonts_{};
};
