// Printing and converting data files for content authors.
#include "DataFileTool.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>

#include "datafile/DataTextFile.h"
#include "datafile/NumberText.h"
#include "datafile/TypedTextFile.h"

namespace {

constexpr int kMaxShownDepth = 255;

std::string Indent(int depth)
{
    return std::string(static_cast<std::size_t>(std::clamp(depth, 0, kMaxShownDepth)) * 2, ' ');
}

// One record as text; `depth` is the nesting depth, updated by #BEGIN and #END.
void PrintRecord(std::ostream& out, int& depth, int typeCode, const void* value, int n, int m)
{
    const DataTypeInfo* info = FindDataType(typeCode);
    if (typeCode == kTypeEnd) {
        depth = std::max(depth - 1, 0);
    }
    std::string line = Indent(depth);
    line += info->tag;
    switch (info->shape) {
    case DataShape::Marker:
        if (typeCode == kTypeBegin) {
            ++depth;
        }
        break;
    case DataShape::Text:
        line += typeCode == kTypeString ? " \"" : " ";
        line += static_cast<const char*>(value);
        line += typeCode == kTypeString ? "\"" : "";
        break;
    default: {
        const auto* bytes = static_cast<const unsigned char*>(value);
        const auto width = static_cast<std::size_t>(info->elementWidth);
        const int rows = info->shape == DataShape::Array2D ? n : 1;
        const int cols = info->shape == DataShape::Array2D ? m : info->shape == DataShape::Array1D ? n : 1;
        if (info->shape == DataShape::Array1D) {
            line += " [" + std::to_string(n) + "]";
        } else if (info->shape == DataShape::Array2D) {
            line += " [" + std::to_string(n) + " x " + std::to_string(m) + "]";
        }
        for (int r = 0; r < rows; ++r) {
            if (info->shape == DataShape::Array2D) {
                line += "\n" + Indent(depth + 1);
            }
            for (int c = 0; c < cols; ++c) {
                line += ' ';
                AppendElementText(line, typeCode,
                                  bytes + (static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                                           static_cast<std::size_t>(c)) *
                                              width);
            }
        }
        break;
    }
    }
    out << line << '\n';
}

bool IsOrvt(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    in.read(magic, sizeof magic);
    return in.gcount() == 4 && std::memcmp(magic, "ORVT", 4) == 0;
}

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
    for (;;) {
        int typeCode = 0;
        int n = 0;
        int m = 0;
        DataValuePtr value = file.ReadAny(typeCode, n, m);
        if (typeCode == DataFileBase::kEndOfFile || (typeCode >= 0 && !value && typeCode < kTypeBegin)) {
            // The end of the file, or a record cut short by it.
            break;
        }
        if (typeCode < 0) {
            out << Indent(depth) << "(unknown tag)\n";
            continue;
        }
        PrintRecord(out, depth, typeCode, value.get(), n, m);
    }
    return 0;
}

} // namespace

int PrintDataFile(const std::string& path, std::ostream& out, std::ostream& err)
{
    if (IsOrvt(path)) {
        return PrintOrvt(path, out, err);
    }
    DataTextFile file;
    if (file.Open(path.c_str()) != 0) {
        err << path << ": not a data file (missing, too short, another header or an unknown form)\n";
        return 2;
    }
    out << "form: " << (file.IsTextForm() ? "text" : "binary") << '\n';
    int depth = 0;
    while (!file.AtEnd()) {
        int typeCode = 0;
        int n = 0;
        int m = 0;
        DataValuePtr value = file.ReadRecord(typeCode, n, m);
        if (typeCode < 0) {
            if (!file.AtEnd()) {
                out << Indent(depth) << "(unknown tag)\n";
            }
            continue;
        }
        PrintRecord(out, depth, typeCode, value.get(), n, m);
    }
    return 0;
}

int ConvertDataFile(const std::string& from, const std::string& to, bool textForm, std::ostream& err)
{
    DataTextFile in;
    if (in.Open(from.c_str()) != 0) {
        err << from << ": not a data file (missing, too short, another header or an unknown form)\n";
        return 2;
    }
    if (!std::ofstream(to, std::ios::binary | std::ios::app)) {
        err << to << ": cannot be written\n";
        return 2;
    }
    DataTextFile out;
    out.Open(to.c_str(), true, textForm);
    while (!in.AtEnd()) {
        int typeCode = 0;
        int n = 0;
        int m = 0;
        DataValuePtr value = in.ReadRecord(typeCode, n, m);
        if (typeCode >= 0) {
            out.WriteRecord(typeCode, value.get(), n, m);
        }
    }
    return 0;
}

int RunDataFileTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    const auto usage = [&err] {
        err << "usage: aqdata FILE                 print the records of a data file (either form, or ORVT)\n"
               "       aqdata --to-text IN OUT     write IN's records to OUT in the text form\n"
               "       aqdata --to-binary IN OUT   write IN's records to OUT in the binary form\n";
        return 1;
    };
    if (argc == 2 && argv[1][0] != '-') {
        return PrintDataFile(argv[1], out, err);
    }
    if (argc == 4 &&
        (std::string_view(argv[1]) == "--to-text" || std::string_view(argv[1]) == "--to-binary")) {
        if (IsOrvt(argv[2])) {
            err << argv[2] << ": an ORVT file has one form only; it can be printed, not converted\n";
            return 2;
        }
        return ConvertDataFile(argv[2], argv[3], std::string_view(argv[1]) == "--to-text", err);
    }
    return usage();
}
