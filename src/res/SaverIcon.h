// The program's icon resources: icon 101 is the saver's own (a fish in water), 32 x 32 pixels.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <vector>

struct IconImage {
    int width;
    int height;
    const std::uint32_t* pixels; // 0xAARRGGBB, top row first
};

// The icon with resource id `id`; null when there is none.
const IconImage* FindResourceIcon(UINT id);

// The saver's icon drawn at size x size pixels (0xAARRGGBB, top row first), each pixel the mean of samples x
// samples points (1: the plain 32 x 32 design's hard edges; more smooth them at larger sizes).
std::vector<std::uint32_t> DrawSaverIcon(int size, int samples);
