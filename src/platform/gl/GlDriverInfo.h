// What the GL driver says about itself, turned into what the adapter lists need: the device type it
// stands for, its names, a stable identifier and the largest texture.
#pragma once

#include "platform/AdapterSource.h"

#include <string>

struct GlDriverInfo {
    std::string vendor;
    std::string renderer;
    std::string version;
    bool software = false; // llvmpipe, softpipe, swrast ...
    UINT maxTextureSize = 2048;
};

// Reads the strings of the current context.
GlDriverInfo ReadGlDriverInfo();

// Fills the driver fields of an adapter description: names, identifier, vendor id, HAL or SW, texture limit.
void DescribeDriver(const GlDriverInfo& info, AdapterDescription& adapter);
