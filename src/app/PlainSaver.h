// The saver program's body until the aquarium application takes its place: the host with every screen
// cleared to a slowly cycling colour.
#pragma once

#include "host/SaverHost.h"

class PlainSaver final : public SaverHost {
public:
    PlainSaver();

    // As the application does: Escape ends the test window too, and the pointer never ends the saver.
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    HRESULT AdvanceFrame() override;
    HRESULT DrawFrame() override;

private:
    float phase_ = 0.0f; // seconds into the colour cycle
};
