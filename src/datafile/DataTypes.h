// The 28 record types shared by both data file formats: their tags, shapes and element widths, looked up by
// typeCode (the 0-based position in the table).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

enum class DataShape { Scalar, Array1D, Array2D, Text, Marker };

// typeCodes with a meaning of their own; the numeric ones are 0..23 in threes (scalar, 1-D, 2-D) per
// element type: bool, byte, char, word, short, dword, int, float.
inline constexpr int kTypeBool = 0;
inline constexpr int kTypeByte = 3;
inline constexpr int kTypeChar = 6;
inline constexpr int kTypeWord = 9;
inline constexpr int kTypeShort = 12;
inline constexpr int kTypeDword = 15;
inline constexpr int kTypeInt = 18;
inline constexpr int kTypeFloat = 21;
inline constexpr int kTypeString = 24;
inline constexpr int kTypeIdentifier = 25;
inline constexpr int kTypeBegin = 26;
inline constexpr int kTypeEnd = 27;
inline constexpr int kTypeCount = 28;

// The longest #STRING or #IDENTYFIKATOR text; buffers that receive one hold kMaxText + 1 characters.
inline constexpr int kMaxText = 255;

struct DataTypeInfo {
    const char* tag;
    DataShape shape;
    int elementWidth; // bytes per element; 0 for text and markers
};

// The entry of a typeCode; nullptr outside 0..27.
const DataTypeInfo* FindDataType(int typeCode);
// The typeCode whose tag equals `tag` exactly, or -1.
int FindDataTag(std::string_view tag);

constexpr bool IsNumericType(int typeCode)
{
    return typeCode >= 0 && typeCode < kTypeString;
}
// The scalar typeCode of a numeric type's element (0, 3, ... 21).
constexpr int ElementTypeOf(int typeCode)
{
    return typeCode - typeCode % 3;
}

// An array that a read allocated for a caller who gets it without its element type in the C++ type: the
// memory comes from std::malloc and is freed by the pointer's deleter; cast get() to the element type of the
// record (std::uint8_t for bool, byte and char; std::uint16_t for word and short; std::uint32_t, std::int32_t
// or float for the 4-byte types; char for text).
struct DataValueFree {
    void operator()(void* p) const;
};
using DataValuePtr = std::unique_ptr<void, DataValueFree>;
DataValuePtr AllocateDataValue(std::size_t bytes);
