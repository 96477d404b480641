/*
 * Mixes the light colour from two neighbouring palette entries, with a timer giving the share of
 * each. The mix is stored before brightness is applied, so a locked colour can be fed back in
 * every frame without brightness piling up on it.
 */
#include "app/ColourCycle.h"

namespace {

float Lerp(float a, float b, float f)
{
    return (1.0f - f) * a + f * b;
}

float Brighten(float c, float b)
{
    // Lightening 0.5 by 0.5 gives 0.75; darkening 0.8 by -0.25 gives 0.6.
    if (b > 0.0f) {
        return c * (1.0f - b) + b;
    }
    if (b < 0.0f) {
        return c * (1.0f + b);
    }
    return c;
}

} // namespace

const LightColour& ColourCycle::Advance(float dt, bool lock, LightColour& stored, float brightness,
                                        const Palette& palette)
{
    timer += dt;
    if (g_globals.firstFrame) {
        timer = 0.0f;
        g_globals.firstFrame = false;
    }
    if (!lock) {
        // At most one palette step per call: time beyond the period is dropped, which also keeps
        // the mix factor at or below 1.
        if (timer > period) {
            previous = current;
            current = (current + 1) % kPaletteSize;
            timer = 0.0f;
        }
        const float f = period > 0.0f ? timer / period : 0.0f;
        const LightColour& from = palette[static_cast<std::size_t>(previous)];
        const LightColour& to = palette[static_cast<std::size_t>(current)];
        colour_ = {Lerp(from.r, to.r, f), Lerp(from.g, to.g, f), Lerp(from.b, to.b, f),
                   Lerp(from.a, to.a, f)};
        stored = colour_;
    } else {
        colour_ = stored;
    }
    colour_ = {Brighten(colour_.r, brightness), Brighten(colour_.g, brightness),
               Brighten(colour_.b, brightness), Brighten(colour_.a, brightness)};
    return colour_;
}
