// The light colour of the frame: a slow cross-fade through a palette of six colours (or a fixed colour when
// the user locks it), then lightened or darkened by the brightness setting. The planes, bubbles, ambient
// light and light rays of the frame are tinted with it.
#pragma once

#include <array>

#include "common/Globals.h"

// One channel of a light colour as a colour byte: channel x 255, truncated. A configuration file may hold
// colours and brightness outside their ranges: a channel below 0 (or not a number) gives 0, one above 1
// gives 255, rather than wrapping into another colour.
inline unsigned ColourByte(float channel)
{
    if (!(channel > 0.0f)) {
        return 0;
    }
    return channel >= 1.0f ? 255u : static_cast<unsigned>(channel * 255.0f);
}

class ColourCycle {
public:
    static constexpr int kPaletteSize = 6;
    using Palette = std::array<LightColour, kPaletteSize>;

    // Advances the fade by dt seconds and returns this frame's colour. With lock off the faded colour is
    // also written to `current` (the configuration's current colour); with lock on `current` is the colour.
    // The first call of the process (g_globals.firstFrame) starts its fade at 0 whatever dt is. Brightness in
    // -1..1 moves every channel, alpha included, towards white (b > 0) or black (b < 0).
    const LightColour& Advance(float dt, bool lock, LightColour& current, float brightness,
                               const Palette& palette);

    const LightColour& Colour() const { return colour_; }

    int previous = 0;
    int current = 1;
    float timer = 0.0f;
    float period = 5.0f;

private:
    LightColour colour_{};
};
