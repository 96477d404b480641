// Random: the generator's seeded source of random numbers. Every asset seeds its own stream from its name,
// so the output does not depend on the order or the threads in which assets are made.
#pragma once

#include <cstdint>
#include <string_view>

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) { Next(); }
    explicit Random(std::string_view name) : Random(HashName(name)) {}

    // FNV-1a over the text: a stable seed for a named asset.
    static std::uint64_t HashName(std::string_view name)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (char c : name) {
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        return h;
    }

    // splitmix64: small, fast and identical on every platform.
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    // Uniform in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    // Uniform integer in [lo, hi].
    int Int(int lo, int hi)
    {
        return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    std::uint32_t Seed() { return static_cast<std::uint32_t>(Next()); }

private:
    std::uint64_t state_;
};
