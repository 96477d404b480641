// Number conversions for the text forms, on std::from_chars and std::to_chars.
#include "datafile/NumberText.h"

#include "datafile/DataTypes.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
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

namespace {

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common case of the text forms, a plain decimal such as "-12.500000", without from_chars: at most 15
// digits make an exact double mantissa, and a power of ten up to 1e22 is exact too, so one division rounds
// correctly to double. Rounding that double to float gives the correctly rounded float unless the double
// lies exactly halfway between two floats, which is left to the general path. Returns false when the text is
// not such a decimal (an exponent, too many digits, "inf" ...).
bool ParsePlainDecimal(const char* first, const char* last, float& value)
{
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool dot = false;
    const char* p = first;
    for (; p != last; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (++digits > 15) {
                return false;
            }
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            fraction += dot ? 1 : 0;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (digits == 0 || (p != last && (*p == 'e' || *p == 'E'))) {
        return false;
    }
    const double exact = static_cast<double>(mantissa) / kPowersOfTen[fraction];
    // A float has 24 significant bits of the double's 53: halfway between two floats the 29 bits below them
    // are 1000...0.
    if ((std::bit_cast<std::uint64_t>(exact) & 0x1FFFFFFFu) == 0x10000000u) {
        return false;
    }
    value = static_cast<float>(exact);
    return true;
}

} // namespace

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
    if (ParsePlainDecimal(first, last, value)) {
        return negative ? -value : value;
    }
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
    // A float times 10^6 is exact in a double (24 + 14 significant bits), so rounding it to an integer in the
    // default rounding mode (ties to even) gives exactly the six decimals that "%f" prints.
    if (std::isfinite(value) && std::fabs(value) < 1e12f) {
        const double scaled = std::nearbyint(std::fabs(static_cast<double>(value)) * 1e6);
        const auto units = static_cast<std::uint64_t>(scaled);
        char buffer[32];
        char* p = buffer;
        if (std::signbit(value)) {
            *p++ = '-';
        }
        p = std::to_chars(p, buffer + sizeof buffer, units / 1000000).ptr;
        *p++ = '.';
        std::uint64_t fraction = units % 1000000;
        for (int i = 5; i >= 0; --i) {
            p[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        out.append(buffer, p + 6);
        return;
    }
    // The largest float in fixed notation with six decimals takes 46 characters.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, result.ptr);
}

void AppendElementText(std::string& out, int typeCode, const unsigned char* element)
{
    const int type = ElementTypeOf(typeCode);
    switch (type) {
    case kTypeBool:
        out += *element ? "TAK" : "NIE";
        return;
    case kTypeByte:
        AppendInteger(out, *element);
        return;
    case kTypeChar:
        AppendInteger(out, static_cast<signed char>(*element));
        return;
    case kTypeWord:
    case kTypeShort: {
        std::uint16_t v = 0;
        std::memcpy(&v, element, sizeof v);
        AppendInteger(out, type == kTypeWord ? std::int64_t{v} : std::int64_t{static_cast<std::int16_t>(v)});
        return;
    }
    case kTypeDword:
    case kTypeInt: {
        std::uint32_t v = 0;
        std::memcpy(&v, element, sizeof v);
        AppendInteger(out, type == kTypeDword ? std::int64_t{v} : std::int64_t{static_cast<std::int32_t>(v)});
        return;
    }
    default: {
        float v = 0.0f;
        std::memcpy(&v, element, sizeof v);
        AppendFloat(out, v);
        return;
    }
    }
}
