// The program's icon resources: icon 101 is the saver's own (a fish in water), 32 x 32 pixels.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>

struct IconImage {
    int width;
    int height;
    const std::uint32_t* pixels; // 0xAARRGGBB, top row first
};

// The icon with resource id `id`; null when there is none.
const IconImage* FindResourceIcon(UINT id);
