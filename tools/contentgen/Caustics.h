// Caustics: the looping frames of underwater light. A sum of periodic surface waves refracts a grid of light
// rays onto the floor; where rays crowd together the floor is bright. Every wave has a whole number of
// cycles across the tile and goes a whole number of times round its phase during the loop, so each frame
// tiles seamlessly and the last frame leads into the first as smoothly as any two neighbours.
#pragma once

#include "Image.h"

// Frame `frame` of `frameCount`, `size` x `size` pixels: colour and alpha carry the light's intensity.
Image MakeCausticFrame(int frame, int frameCount, int size);
