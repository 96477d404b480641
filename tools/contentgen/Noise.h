// Noise: lattice gradient noise and its fractal sums, in a plain and a periodic (tiling) form. Values lie
// roughly in [-1, 1]; the same arguments give the same value on every run.
#pragma once

#include <cstdint>

namespace noise {

// Gradient noise at (x, y), one lattice cell per unit.
float Gradient(float x, float y, std::uint32_t seed);
// Gradient noise whose lattice repeats every periodX by periodY cells, so that the value at x + periodX
// equals the value at x.
float GradientPeriodic(float x, float y, int periodX, int periodY, std::uint32_t seed);
// Sum of `octaves` layers of gradient noise, each twice the frequency and `gain` times the amplitude of the
// one before, normalised to about [-1, 1].
float Fractal(float x, float y, int octaves, std::uint32_t seed, float gain = 0.5f);
// Fractal noise over a torus of periodX by periodY cells at the first octave.
float FractalPeriodic(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed,
                      float gain = 0.5f);
// One-dimensional smooth noise.
float Line(float x, std::uint32_t seed);
float LineFractal(float x, int octaves, std::uint32_t seed);
// A well-mixed 32-bit hash of three integers.
std::uint32_t Hash(std::int32_t x, std::int32_t y, std::uint32_t seed);
// Hash to [0, 1).
float HashUnit(std::int32_t x, std::int32_t y, std::uint32_t seed);

} // namespace noise
