// FishFileReader: exact, bounded record reads for the fish files.
#include "fish/FishFileReader.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Reads typed records from a file in sequence and converts their numbers to the element type the
// caller wants. Open must succeed before any read. The reads share exhausted_: once one of them
// finds no further record, the later ones fail at once until the next Open. A record of an
// unsuitable type only fails its own call, and reading can go on.
bool IsText(int lastType)
{
    return lastType == kTypeString + 1 || lastType == kTypeIdentifier + 1;
}

template <typename T> T FromFloat(float f)
{
    if constexpr (std::is_floating_point_v<T>) {
        return f;
    } else {
        // A float beyond the target's range (or NaN) has no integer value; such a file gets 0.
        const float low = static_cast<float>(std::numeric_limits<T>::min()); // -2^(bits - 1), exact
        // The range test is negated so that NaN, for which both comparisons are false, also gives
        // 0. For 16 bits, 32767.5 becomes 32767 and 40000 becomes 0. T must be signed: with an
        // unsigned type low is 0 and nothing passes.
        if (!(f >= low && f < -low)) {
            return 0;
        }
        return static_cast<T>(f);
    }
}

template <typename T, typename Element> void Convert(const void* data, std::size_t count, std::vector<T>& out)
{
    out.resize(count);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < count; ++i) {
        Element e;
        // Copying the bytes avoids reading the raw buffer through a pointer that may be
        // misaligned.
        std::memcpy(&e, bytes + i * sizeof(Element), sizeof(Element));
        if constexpr (std::is_same_v<Element, float>) {
            out[i] = FromFloat<T>(e);
        } else {
            // Integers keep their low bits in a narrower destination, as a C conversion does.
            out[i] = static_cast<T>(e);
        }
    }
}

} // namespace

bool FishFileReader::Open(const std::string& path)
{
    open_ = file_.Open(path.c_str(), false) == 0;
    // Setting this on each Open lets the same reader start on another file.
    exhausted_ = !open_;
    return open_;
}

template <typename T> bool FishFileReader::ReadNumbers(std::vector<T>& out)
{
    out.clear();
    if (!open_ || exhausted_) {
        return false;
    }
    int n = 0;
    int m = 0;
    DataValuePtr data = file_.ReadValue(n, m);
    const int type = file_.LastType();
    if (type < 0) {
        exhausted_ = true;
        return false;
    }
    // LastType is one above the type constants, hence type - 1 here and the + 1 in IsText.
    if (!IsNumericType(type - 1)) {
        return false;
    }
    if (!data) {
        exhausted_ = true;
        return false;
    }
    const auto count = static_cast<std::size_t>(file_.LastElementCount());
    switch (ElementTypeOf(type - 1)) {
    case kTypeBool:
    case kTypeByte:
        Convert<T, std::uint8_t>(data.get(), count, out);
        break;
    case kTypeChar:
        Convert<T, std::int8_t>(data.get(), count, out);
        break;
    case kTypeWord:
        Convert<T, std::uint16_t>(data.get(), count, out);
        break;
    case kTypeShort:
        Convert<T, std::int16_t>(data.get(), count, out);
        break;
    case kTypeDword:
        Convert<T, std::uint32_t>(data.get(), count, out);
        break;
    case kTypeInt:
        Convert<T, std::int32_t>(data.get(), count, out);
        break;
    default:
        Convert<T, float>(data.get(), count, out);
        break;
    }
    return true;
}

bool FishFileReader::ReadString(std::string& out)
{
    if (!open_ || exhausted_) {
        return false;
    }
    char buffer[kMaxText + 1] = {};
    file_.ReadString(buffer, static_cast<int>(sizeof buffer));
    const int type = file_.LastType();
    if (type < 0) {
        exhausted_ = true;
        return false;
    }
    if (!IsText(type) && !IsNumericType(type - 1)) {
        return false;
    }
    // The last byte is forced to zero, so the text ends inside the buffer and holds at most
    // kMaxText characters.
    buffer[kMaxText] = '\0';
    out.assign(buffer, strnlen(buffer, kMaxText));
    return true;
}

// Takes the first number of the record and ignores the rest. On failure out is left untouched, so
// the caller's default stays; ReadFloat does the same, which is how a missing file leaves a
// duration of 0.
bool FishFileReader::ReadInt(int& out)
{
    std::vector<std::int32_t> values;
    if (!ReadNumbers(values) || values.empty()) {
        return false;
    }
    out = values[0];
    return true;
}

bool FishFileReader::ReadFloat(float& out)
{
    std::vector<float> values;
    if (!ReadNumbers(values) || values.empty()) {
        return false;
    }
    out = values[0];
    return true;
}

bool FishFileReader::ReadFloats(std::vector<float>& out)
{
    return ReadNumbers(out);
}

bool FishFileReader::ReadInts(std::vector<std::int32_t>& out)
{
    return ReadNumbers(out);
}

bool FishFileReader::ReadShorts(std::vector<std::int16_t>& out)
{
    return ReadNumbers(out);
}

bool FishFileReader::Skip()
{
    if (!open_ || exhausted_) {
        return false;
    }
    int typeCode = -1;
    int n = 0;
    int m = 0;
    file_.ReadRecord(typeCode, n, m);
    // Both codes must be negative before the file counts as ended.
    if (typeCode < 0 && file_.LastType() < 0) {
        exhausted_ = true;
        return false;
    }
    return true;
}
