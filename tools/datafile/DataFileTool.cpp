// Printing and converting data files for content authors.
#include "DataFileTool.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "datafile/DataTextFile.h"
#include "datafile/NumberText.h"
#include "datafile/TypedTextFile.h"
#include "platform/Files.h"

namespace {

// Limits the indentation to 510 spaces however deeply a file nests; the depth itself goes on
// counting, so matching #END records still line up.
constexpr int kMaxShownDepth = 255;

std::string Indent(int depth)
{
    return std::string(static_cast<std::size_t>(std::clamp(depth, 0, kMaxShownDepth)) * 2, ' ');
}

// One record as text, written straight to `out` (an array may hold millions of values); `depth` is the
// nesting depth, updated by #BEGIN and #END.
void PrintRecord(std::ostream& out, int& depth, int typeCode, const void* value, int n, int m)
{
    // The result is used without a null test, so callers must sort out negative type codes first.
    const DataTypeInfo* info = FindDataType(typeCode);
    // #END steps back before its line is printed and #BEGIN steps in after its own, which puts the
    // pair in the same column. The lower bound keeps a surplus #END from making the depth
    // negative.
    if (typeCode == kTypeEnd) {
        depth = std::max(depth - 1, 0);
    }
    out << Indent(depth) << info->tag;
    switch (info->shape) {
    case DataShape::Marker:
        if (typeCode == kTypeBegin) {
            ++depth;
        }
        break;
    case DataShape::Text:
        out << (typeCode == kTypeString ? " \"" : " ") << static_cast<const char*>(value)
            << (typeCode == kTypeString ? "\"" : "");
        break;
    default: {
        const auto* bytes = static_cast<const unsigned char*>(value);
        const auto width = static_cast<std::size_t>(info->elementWidth);
        // A 2D array has n rows of m columns, a 1D array is one row of n, and a single value is
        // one row of one.
        const int cols = info->shape == DataShape::Array2D ? m : info->shape == DataShape::Array1D ? n : 1;
        // Rows without columns hold nothing and get no lines: a file of a few bytes may declare two
        // billion of them.
        const int rows = cols <= 0 ? 0 : info->shape == DataShape::Array2D ? n : 1;
        if (info->shape == DataShape::Array1D) {
            out << " [" << n << "]";
        } else if (info->shape == DataShape::Array2D) {
            out << " [" << n << " x " << m << "]";
        }
        // One short string is reused for each element, so memory use does not grow with the array.
        // For a 6 x 4 array, row 5 column 0 is element 5 * 4 + 0 = 20, found at byte 20 * width.
        std::string text;
        for (int r = 0; r < rows; ++r) {
            if (info->shape == DataShape::Array2D) {
                out << '\n' << Indent(depth + 1);
            }
            for (int c = 0; c < cols; ++c) {
                text = " ";
                AppendElementText(text, typeCode,
                                  bytes + (static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                                           static_cast<std::size_t>(c)) *
                                              width);
                out << text;
            }
        }
        break;
    }
    }
    out << '\n';
}

// A file that cannot be read gives false here, which sends the caller on to DataTextFile, whose
// failed Open produces the message.
bool IsOrvt(const std::string& path)
{
    std::vector<char> bytes;
    int error = 0;
    // Only the first four bytes matter, but the file must be one the readers would take at all.
    if (ReadRegularFile(path, kMaxDataFileBytes, bytes, error) != FileReadError::None) {
        return false;
    }
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "ORVT", 4) == 0;
}

std::string NotADataFile(const std::string& path)
{
    return path +
           ": not a data file (missing, not a regular file, too large, too short, another header or an "
           "unknown form)\n";
}

// Prints until the end of the file. An unknown tag is reported and passed over, while a record cut
// short ends the loop; either way the status stays 3, even if later records read well.
int PrintOrvt(const std::string& path, std::ostream& out, std::ostream& err)
{
    TypedTextFile file;
    if (file.Open(path.c_str(), 1) != 0) {
        err << path << ": " << file.ErrorText(file.LastError()) << '\n';
        return 2;
    }
    out << "form: ORVT, file version ";
    std::string versions;
    AppendFloat(versions, file.FileVersion());
    versions += ", data version ";
    AppendFloat(versions, file.DataVersion());
    out << versions << '\n';
    int depth = 0;
    int status = 0;
    for (int record = 1;; ++record) {
        int typeCode = 0;
        int n = 0;
        int m = 0;
        // Taken before the read, because afterwards the scan has moved past the record that a
        // message would have to locate.
        const std::size_t offset = file.ScanOffset();
        DataValuePtr value = file.ReadAny(typeCode, n, m);
        if (typeCode == DataFileBase::kEndOfFile) {
            break;
        }
        // A missing value means a cut record only for codes below kTypeBegin; a marker such as
        // #BEGIN has no value to bring.
        if (typeCode >= 0 && !value && typeCode < kTypeBegin) {
            err << path << ": record " << record << " (after byte " << offset << ") is cut short by the end "
                << "of the file\n";
            status = 3;
            break;
        }
        if (typeCode < 0) {
            err << path << ": record " << record << " (after byte " << offset << ") has an unknown tag\n";
            out << Indent(depth) << "(unknown tag)\n";
            status = 3;
            // Unknown tags go through the loop's own increment, so they count in the record
            // numbers.
            continue;
        }
        PrintRecord(out, depth, typeCode, value.get(), n, m);
    }
    return status;
}

// Reports what the last read of `file` could not read, if anything; true when it was a record.
bool ReportUnread(const DataTextFile& file, const std::string& path, std::ostream& err)
{
    if (file.LastRecordIncomplete()) {
        err << path << ": record " << file.RecordNumber() << " at byte " << file.RecordOffset()
            << " is cut short: the file ends before its values\n";
        return true;
    }
    if (file.LastTagUnknown()) {
        err << path << ": record " << file.RecordNumber() << " at byte " << file.RecordOffset()
            << " has an unknown tag\n";
        return true;
    }
    return false;
}

} // namespace

int PrintDataFile(const std::string& path, std::ostream& out, std::ostream& err)
{
    // The header decides the reader: ORVT files go through TypedTextFile, the others through
    // DataTextFile.
    if (IsOrvt(path)) {
        return PrintOrvt(path, out, err);
    }
    DataTextFile file;
    if (file.Open(path.c_str()) != 0) {
        err << NotADataFile(path);
        return 2;
    }
    out << "form: " << (file.IsTextForm() ? "text" : "binary") << '\n';
    int depth = 0;
    int status = 0;
    while (!file.AtEnd()) {
        int typeCode = 0;
        int n = 0;
        int m = 0;
        DataValuePtr value = file.ReadRecord(typeCode, n, m);
        if (typeCode < 0) {
            if (ReportUnread(file, path, err)) {
                status = 3;
                // An unknown tag leaves a placeholder in the listing, but a record cut short
                // appears only on `err`.
                if (!file.LastRecordIncomplete()) {
                    out << Indent(depth) << "(unknown tag)\n";
                }
            }
            continue;
        }
        PrintRecord(out, depth, typeCode, value.get(), n, m);
    }
    return status;
}

// Copies record by record without holding the whole content. A record that cannot be read is left
// out and makes the status 3, yet the ones after it are still copied.
int ConvertDataFile(const std::string& from, const std::string& to, bool textForm, std::ostream& err)
{
    DataTextFile in;
    if (in.Open(from.c_str()) != 0) {
        err << NotADataFile(from);
        return 2;
    }
    DataTextFile out;
    out.Open(to.c_str(), true, textForm);
    int status = 0;
    // Stops at the first failed write instead of reading the rest of the input for nothing.
    while (!in.AtEnd() && !out.WriteFailed()) {
        int typeCode = 0;
        int n = 0;
        int m = 0;
        DataValuePtr value = in.ReadRecord(typeCode, n, m);
        if (typeCode >= 0) {
            out.WriteRecord(typeCode, value.get(), n, m);
        } else if (ReportUnread(in, from, err)) {
            status = 3;
        }
    }
    // Closed before the test because buffered text may reach the disk only now, and fail there. A
    // write failure returns 2 even when unread records had already set 3.
    out.Close();
    if (out.WriteFailed()) {
        err << to << ": cannot be written (" << std::strerror(errno) << ")\n";
        return 2;
    }
    return status;
}

int RunDataFileTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    // Returns the exit status as well, so a wrong command line can end with a single return.
    const auto usage = [&err] {
        err << "usage: aqdata FILE                 print the records of a data file (either form, or ORVT)\n"
               "       aqdata --to-text IN OUT     write IN's records to OUT in the text form\n"
               "       aqdata --to-binary IN OUT   write IN's records to OUT in the binary form\n";
        return 1;
    };
    // A lone argument starting with a dash is taken for a mistyped option and gets the usage text,
    // not an attempt to open it.
    if (argc == 2 && argv[1][0] != '-') {
        const int status = PrintDataFile(argv[1], out, err);
        // Buffered output may fail only when flushed, for instance on a full disk. That failure
        // replaces whatever status the printing gave.
        if (!out.flush()) {
            err << "aqdata: the output cannot be written\n";
            return 2;
        }
        return status;
    }
    if (argc == 4 &&
        (std::string_view(argv[1]) == "--to-text" || std::string_view(argv[1]) == "--to-binary")) {
        // Tested before the conversion, so OUT is not opened for a file that cannot be converted.
        if (IsOrvt(argv[2])) {
            err << argv[2] << ": an ORVT file has one form only; it can be printed, not converted\n";
            return 2;
        }
        return ConvertDataFile(argv[2], argv[3], std::string_view(argv[1]) == "--to-text", err);
    }
    return usage();
}
