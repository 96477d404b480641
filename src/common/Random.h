// The one random number generator of the aquarium, with the C library's rand()/srand() interface: the fish,
// the food and the bubbles draw from it in their fixed orders, so a seed fixes everything they do. It is the
// linear congruential generator of the system's original C runtime (15-bit results), the same on every
// machine, which lets tests seed it and predict each draw.
#pragma once

#include <cstdint>

class RandomGenerator {
public:
    static constexpr int kMax = 0x7FFF; // RAND_MAX

    void Seed(std::uint32_t seed) { state_ = seed; }
    // The next value in 0 .. kMax.
    int Next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t state_ = 1; // srand(1) is the C library's start
};

// The process-wide generator (one thread uses it).
inline RandomGenerator g_random;

// rand() and srand() on the process-wide generator.
inline int Rand()
{
    return g_random.Next();
}
inline void SeedRand(std::uint32_t seed)
{
    g_random.Seed(seed);
}
