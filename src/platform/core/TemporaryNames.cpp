// Temporary names that carry their writer's process id and a random part.
#include "platform/core/TemporaryNames.h"

#include <random>

std::string TemporaryNameFor(const std::string& target, std::uint64_t owner)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string name = target + kTemporaryMark + std::to_string(owner) + "-";
    unsigned bits = random();
    for (std::size_t i = 0; i < kRandomDigits; ++i, bits >>= 4) {
        name.push_back(kDigits[bits & 0xF]);
    }
    return name;
}
