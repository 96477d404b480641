// Strict reading of aq_preview's --size value.
#include "PreviewSize.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace {

// One side: digits only, within the limits; from_chars stops at the first non-digit and reports a value
// too large for unsigned instead of wrapping it, so "4294967312" is not read as 16.
bool ParseSide(const char* begin, const char* end, unsigned& side)
{
    if (begin == end || *begin < '0' || *begin > '9') {
        return false;
    }
    unsigned value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || value < kMinPreviewSide || value > kMaxPreviewSide) {
        return false;
    }
    side = value;
    return true;
}

} // namespace

std::string ParsePreviewSize(const char* text, unsigned& width, unsigned& height)
{
    const std::string limits = "--size takes WIDTHxHEIGHT, each side a whole number from " +
                               std::to_string(kMinPreviewSide) + " to " + std::to_string(kMaxPreviewSide);
    const char* end = text + std::strlen(text);
    const char* cross = std::strchr(text, 'x');
    unsigned w = 0;
    unsigned h = 0;
    if (cross == nullptr || !ParseSide(text, cross, w) || !ParseSide(cross + 1, end, h)) {
        return limits + ", not \"" + text + "\"";
    }
    width = w;
    height = h;
    return {};
}
