// SceneFileReader: bounded typed reads for the scene loaders.
#include "scene/SceneFileReader.h"

#include <cstring>

#include "scene/ContentProblems.h"

namespace {

// Turns the records of a DataTextFile into checked values. Each read lets file_ take one record,
// then judges it by LastType, which is one more than the data type's number, hence the subtraction
// of 1 before a type lookup. When the kind does not fit, the read goes through Failed, which
// reports the first mismatch since Open and returns false. The record has been taken even then, so
// callers must read in exactly the order of the file.
bool IsNumeric(int lastType)
{
    return lastType >= 1 && IsNumericType(lastType - 1);
}

bool IsText(int lastType)
{
    return lastType == kTypeString + 1 || lastType == kTypeIdentifier + 1;
}

// T must match the element type that the record was stored with, and data must hold count such
// elements, because nothing here can check either.
template <typename T> void Convert(const void* data, std::size_t count, std::vector<float>& out)
{
    const T* p = static_cast<const T*>(data);
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<float>(p[i]);
    }
}

} // namespace

int NumericArray::RowsOf(int width) const
{
    // The wider of the two counts as the record width. Twelve values in one column read with width
    // 3 make 4 records; twelve values in 4 columns make 3.
    const int w = columns >= width ? columns : width;
    return w > 0 ? static_cast<int>(values.size() / static_cast<std::size_t>(w)) : 0;
}

float NumericArray::At(int row, int column, int width) const
{
    const int w = columns >= width ? columns : width;
    if (row < 0 || column < 0 || column >= w) {
        return 0.0f;
    }
    // With 4 columns and width 3, row 2 column 1 is value 2 * 4 + 1 = 9. The extra column is
    // stepped over.
    const std::size_t index =
        static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(column);
    return index < values.size() ? values[index] : 0.0f;
}

bool SceneFileReader::Open(const std::string& path)
{
    path_ = path;
    // Each opened file gets one report of its own.
    reported_ = false;
    open_ = file_.Open(path.c_str(), false) == 0;
    if (!open_) {
        ReportContentProblem(path + ": missing, not a regular file, too large or not a data file");
    }
    return open_;
}

bool SceneFileReader::Failed(const char* expected)
{
    // After one mismatch the later reads tend to be out of step as well, so only the first is
    // worth reporting.
    if (!reported_) {
        reported_ = true;
        const int type = file_.LastType();
        // The two special cases come before the type, since a type number alone would not tell
        // them apart from other failures.
        const std::string found = file_.LastRecordIncomplete() ? "a record cut short by the end of the file"
                                  : file_.LastTagUnknown()     ? "an unknown tag"
                                  : type > 0                   ? std::string(FindDataType(type - 1)->tag)
                                                               : "the end of the file";
        ReportContentProblem(path_ + ": record " + std::to_string(file_.RecordNumber()) + " at byte " +
                             std::to_string(file_.RecordOffset()) + ": expected " + expected + ", found " +
                             found);
    }
    return false;
}

bool SceneFileReader::ReadString(std::string& out)
{
    if (!open_) {
        return false;
    }
    char buffer[kMaxText + 1] = {};
    file_.ReadString(buffer, static_cast<int>(sizeof buffer));
    const int type = file_.LastType();
    // A numeric record is accepted where text is expected.
    if (!IsText(type) && !IsNumeric(type)) {
        return Failed("a string");
    }
    // Guarantees an end mark within the buffer, so the result has at most kMaxText characters.
    buffer[kMaxText] = '\0';
    out.assign(buffer, strnlen(buffer, kMaxText));
    return true;
}

bool SceneFileReader::ReadInt(int& out)
{
    if (!open_) {
        return false;
    }
    // Reading into a copy that starts with the old value keeps out unchanged when the record is of
    // the wrong kind.
    int value = out;
    file_.ReadInt(&value, false, 1);
    if (!IsNumeric(file_.LastType())) {
        return Failed("a number");
    }
    out = value;
    return true;
}

bool SceneFileReader::ReadBool(bool& out)
{
    if (!open_) {
        return false;
    }
    bool value = out;
    file_.ReadBool(&value, false, 1);
    if (!IsNumeric(file_.LastType())) {
        return Failed("a bool");
    }
    out = value;
    return true;
}

bool SceneFileReader::ReadFloat(float& out)
{
    // Only -1 is a failure, so a numeric record with no elements still gives true.
    return ReadFloats(&out, 1) >= 0;
}

int SceneFileReader::ReadFloats(float* dest, int count)
{
    if (!open_ || count <= 0) {
        return -1;
    }
    file_.ReadFloat(dest, false, count);
    if (!IsNumeric(file_.LastType())) {
        Failed("a number");
        return -1;
    }
    return file_.LastElementCount();
}

bool SceneFileReader::ReadArray(NumericArray& out)
{
    if (!open_) {
        return false;
    }
    int n = 0;
    int m = 0;
    DataValuePtr data = file_.ReadValue(n, m);
    const int type = file_.LastType();
    if (!IsNumeric(type)) {
        return Failed("an array");
    }
    // Cleared only after the kind is known to fit; a mismatch leaves the caller's array as it was.
    out = NumericArray{};
    const int count = file_.LastElementCount();
    if (!data || count <= 0) {
        return true; // an empty array
    }
    out.rows = n;
    out.columns = m;
    const std::size_t elements = static_cast<std::size_t>(count);
    // The element type decides how the raw bytes are read. Whatever has no case of its own is
    // taken as float.
    switch (ElementTypeOf(type - 1)) {
    case kTypeBool:
    case kTypeByte:
        Convert<std::uint8_t>(data.get(), elements, out.values);
        break;
    case kTypeChar:
        Convert<std::int8_t>(data.get(), elements, out.values);
        break;
    case kTypeWord:
        Convert<std::uint16_t>(data.get(), elements, out.values);
        break;
    case kTypeShort:
        Convert<std::int16_t>(data.get(), elements, out.values);
        break;
    case kTypeDword:
        Convert<std::uint32_t>(data.get(), elements, out.values);
        break;
    case kTypeInt:
        Convert<std::int32_t>(data.get(), elements, out.values);
        break;
    default:
        Convert<float>(data.get(), elements, out.values);
        break;
    }
    return true;
}

bool SceneFileReader::Skip()
{
    if (!open_) {
        return false;
    }
    file_.SkipTag();
    // Data records pass here too, so one Skip too many swallows a value without a report.
    return file_.LastType() != -1 || Failed("#BEGIN or #END");
}
