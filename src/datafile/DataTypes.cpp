// The record type table.
#include "datafile/DataTypes.h"

#include <array>
#include <cstdlib>

namespace {

// A row's position is its typeCode, so the order must match the constants in DataTypes.h. Numeric
// rows run in threes, which lets ElementTypeOf turn 20 (#INT_ARRAY_2D) into 20 - 20 % 3 = 18,
// kTypeInt. Too few rows would still compile, leaving null tags that FindDataTag cannot compare.
constexpr std::array<DataTypeInfo, kTypeCount> kTypes{{
    {"#BOOL", DataShape::Scalar, 1},
    {"#BOOL_ARRAY_1D", DataShape::Array1D, 1},
    {"#BOOL_ARRAY_2D", DataShape::Array2D, 1},
    {"#BYTE", DataShape::Scalar, 1},
    {"#BYTE_ARRAY_1D", DataShape::Array1D, 1},
    {"#BYTE_ARRAY_2D", DataShape::Array2D, 1},
    {"#CHAR", DataShape::Scalar, 1},
    {"#CHAR_ARRAY_1D", DataShape::Array1D, 1},
    {"#CHAR_ARRAY_2D", DataShape::Array2D, 1},
    {"#WORD", DataShape::Scalar, 2},
    {"#WORD_ARRAY_1D", DataShape::Array1D, 2},
    {"#WORD_ARRAY_2D", DataShape::Array2D, 2},
    {"#SHORT", DataShape::Scalar, 2},
    {"#SHORT_ARRAY_1D", DataShape::Array1D, 2},
    {"#SHORT_ARRAY_2D", DataShape::Array2D, 2},
    {"#DWORD", DataShape::Scalar, 4},
    {"#DWORD_ARRAY_1D", DataShape::Array1D, 4},
    {"#DWORD_ARRAY_2D", DataShape::Array2D, 4},
    {"#INT", DataShape::Scalar, 4},
    {"#INT_ARRAY_1D", DataShape::Array1D, 4},
    {"#INT_ARRAY_2D", DataShape::Array2D, 4},
    {"#FLOAT", DataShape::Scalar, 4},
    {"#FLOAT_ARRAY_1D", DataShape::Array1D, 4},
    {"#FLOAT_ARRAY_2D", DataShape::Array2D, 4},
    {"#STRING", DataShape::Text, 0},
    {"#IDENTYFIKATOR", DataShape::Text, 0},
    {"#BEGIN", DataShape::Marker, 0},
    {"#END", DataShape::Marker, 0},
}};

} // namespace

const DataTypeInfo* FindDataType(int typeCode)
{
    // Checked before the cast to an unsigned index, so the -1 of a failed FindDataTag gives
    // nullptr.
    if (typeCode < 0 || typeCode >= kTypeCount) {
        return nullptr;
    }
    return &kTypes[static_cast<std::size_t>(typeCode)];
}

int FindDataTag(std::string_view tag)
{
    for (int i = 0; i < kTypeCount; ++i) {
        // Compares whole tags, case included, so "#INT" never matches "#INT_ARRAY_1D" and row
        // order cannot affect the result.
        if (tag == kTypes[static_cast<std::size_t>(i)].tag) {
            return i;
        }
    }
    return -1;
}

void DataValueFree::operator()(void* p) const
{
    // Pairs with the calloc in AllocateDataValue; memory from new must not be put in a
    // DataValuePtr.
    std::free(p);
}

// The bytes start zeroed and are aligned for every element type; when memory runs out the result
// is null, not an exception.
DataValuePtr AllocateDataValue(std::size_t bytes)
{
    // One byte at least, so that an empty array is still a valid, non-null result.
    return DataValuePtr(std::calloc(bytes > 0 ? bytes : 1, 1));
}
