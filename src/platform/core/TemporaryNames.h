// The names of the temporary files that replacing a file writes beside it (platform/FileReplace.h), made
// alike on every system; each backend tells its own process's id and reads the names back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What stands between the target's name and the rest of a temporary name.
inline constexpr char kTemporaryMark[] = ".new-";
// How many random hexadecimal digits end a temporary name.
inline constexpr std::size_t kRandomDigits = 8;

// target + kTemporaryMark + `owner` (the writer's process id) + "-" + kRandomDigits random lower-case
// hexadecimal digits.
std::string TemporaryNameFor(const std::string& target, std::uint64_t owner);
