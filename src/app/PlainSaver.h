// The saver program's body until the aquarium application takes its place: the host with every screen
// cleared to a slowly cycling colour.
#pragma once

#include "host/SaverHost.h"

class PlainSaver final : public SaverHost {
public:
    PlainSaver();

    HRESULT AdvanceFrame() override;
    HRESULT DrawFrame() override;

private:
    float phase_ = 0.0f; // seconds into the colour cycle
};
