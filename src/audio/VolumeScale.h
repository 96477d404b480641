// The volume sliders' scale: a setting of 0 ... 1 is taken as an amplitude, so equal steps of the slider
// sound like equal steps to the ear instead of the lower four fifths falling below hearing.
#pragma once

#include <cmath>

#include "platform/WinTypes.h"

// Hundredths of a decibel for `volume` (0 ... 1): 2000 * log10(volume), rounded to the nearest, never below
// `floor` (the quietest the output takes). 0, and anything that is not above 0 (NaN too), gives `floor`;
// above 1 gives 0, full volume.
inline LONG VolumeToHundredthsOfDecibel(float volume, LONG floor)
{
    if (!(volume > 0.0f)) {
        return floor;
    }
    if (volume >= 1.0f) {
        return 0;
    }
    const double hundredths = 2000.0 * std::log10(static_cast<double>(volume));
    return hundredths <= static_cast<double>(floor) ? floor : static_cast<LONG>(std::lround(hundredths));
}
