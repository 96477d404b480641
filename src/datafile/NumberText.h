// Number conversions shared by the text forms of both data file formats: locale-free, allocation-free,
// and defined for every input (no digits gives 0, out of range saturates).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A decimal integer with an optional "+" or "-" at the start of `text`, up to the first other character.
// No digits gives 0; a value beyond 64 bits saturates.
std::int64_t ParseInteger(std::string_view text);
// A decimal number (fraction and exponent accepted, "+" or "-" in front) at the start of `text`. No number
// gives 0; a magnitude beyond float range gives infinity, one below it 0.
float ParseFloat(std::string_view text);

// Appends the C "%d" form of `value` (unsigned 32-bit values print as "%u" when passed widened).
void AppendInteger(std::string& out, std::int64_t value);
// Appends the C "%f" form of `value` (fixed notation, six decimals).
void AppendFloat(std::string& out, float value);
// Appends the text form of one element of a numeric record of type `typeCode` (0..23), read from `element`
// in the binary layout: "TAK"/"NIE" for booleans, "%d" for integers (unsigned types as "%u"), "%f" for
// floats.
void AppendElementText(std::string& out, int typeCode, const unsigned char* element);
