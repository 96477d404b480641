// Number conversions for the text forms, on std::from_chars and std::to_chars.
#include "datafile/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

std::int64_t ParseInteger(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    std::uint64_t magnitude = 0;
    const auto result = std::from_chars(first, last, magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        magnitude = std::numeric_limits<std::uint64_t>::max();
    } else if (result.ec != std::errc()) {
        return 0;
    }
    constexpr std::uint64_t kMaxPositive =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        return magnitude > kMaxPositive ? std::numeric_limits<std::int64_t>::min()
                                        : -static_cast<std::int64_t>(magnitude);
    }
    return magnitude > kMaxPositive ? std::numeric_limits<std::int64_t>::max()
                                    : static_cast<std::int64_t>(magnitude);
}

float ParseFloat(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // A sign is ours to read; from_chars would take a second "-" as part of the number.
    if (first != last && (*first == '+' || *first == '-')) {
        return 0.0f;
    }
    float value = 0.0f;
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a float: the mantissa and exponent tell which.
        double wide = 0.0;
        const auto retry = std::from_chars(first, last, wide, std::chars_format::general);
        if (retry.ec == std::errc() && std::fabs(wide) < 1.0) {
            value = 0.0f;
        } else if (retry.ec == std::errc() && std::fabs(wide) >= 1.0) {
            value = std::numeric_limits<float>::infinity();
        } else {
            // Beyond double as well: compare the exponent's sign to tell huge from tiny.
            const std::string_view rest(first, static_cast<std::size_t>(last - first));
            const auto e = rest.find_first_of("eE");
            const bool tiny = e != std::string_view::npos && e + 1 < rest.size() && rest[e + 1] == '-';
            value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
        }
    } else if (result.ec != std::errc()) {
        return 0.0f;
    }
    return negative ? -value : value;
}

void AppendInteger(std::string& out, std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendFloat(std::string& out, float value)
{
    // The largest float in fixed notation with six decimals takes 46 characters.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}
