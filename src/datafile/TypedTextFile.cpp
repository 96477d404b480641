// TypedTextFile: the "ORVT" checked text file, read by character scanners that ignore the layout and written
// record by record with CR CR LF line ends.
#include "datafile/TypedTextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "datafile/DataFilePath.h"
#include "datafile/NumberText.h"

namespace {

// Reads and writes a text file of records, each a "#" tag, its dimensions if it has any, its
// values and optional "{ }" comments. Open either loads the whole input into memory, where the
// scanners move one shared position forward, or opens an output stream, or does both. A typed read
// scans the tag, checks it against the type asked for, then scans the dimensions and values; a
// typed write builds the record as one string and hands it to Emit. Reads and writes alike leave
// the type and dimensions of the last record in lastType_, n_ and m_, and BEGIN and END markers
// drive the indentation of what is written. Open has to succeed before records can be read or
// written.
constexpr const char* kLineEnd = "\r\r\n";
constexpr int kFloatWrap = 11;
constexpr int kWrap = 21;
constexpr int kCannotOpenLine = 290;

// The characters that may follow the "#" of a tag. "#" itself is not among them, so a tag ends
// where the next one starts, and a lower-case letter or a blank ends it too.
bool IsTagChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// An integer of the file keeps the low bytes that fit the element, as a C conversion does.
template <typename T> T Narrow(std::int64_t value)
{
    // Going through the unsigned type drops the high bits: 300 becomes 44 in a BYTE, and 65535
    // becomes -1 in a short.
    return static_cast<T>(static_cast<std::uint64_t>(value));
}

} // namespace

// The run of tabs is built once; AppendIndentation copies as much of it as the current depth
// needs.
TypedTextFile::TypedTextFile() : indentText_(kMaxIndent, '\t')
{
    // Five bytes take the terminating zero along. Open later overwrites only the first four, so
    // the name stays terminated.
    std::memcpy(kindName_, "ORVT", 5);
}

// Goes through CloseFile and not Close, because destroying an object with nothing open is not an
// error.
TypedTextFile::~TypedTextFile()
{
    CloseFile();
}

// Releases both directions and may be called when nothing is open. It leaves fileName_ and
// systemError_ alone, so Open can still report them after cleaning up.
void TypedTextFile::CloseFile()
{
    if (output_) {
        std::fclose(output_);
        output_ = nullptr;
    }
    input_ = FileBytes{};
    inputPos_ = 0;
    reading_ = false;
}

// Bit 0 of `mode` asks for reading and bit 1 for writing, so 3 means both. Returns 0 or the error
// code; a null path is taken as an empty name.
int TypedTextFile::Open(const char* path, int mode)
{
    // An object can be opened again without Close: whatever was open before is dropped first, even
    // if the new open then fails.
    CloseFile();
    fileName_ = path ? path : "";
    const bool read = (mode & 1) != 0;
    const bool write = (mode & 2) != 0;
    if (read) {
        Message(kOpeningToRead);
    }
    if (write) {
        Message(kOpeningToWrite);
    }
    bool opened = read || write;
    // A mode with neither bit set touches no file. It is reported as an invalid argument through
    // the same error path as a file that cannot be opened.
    systemError_ = opened ? 0 : EINVAL;
    // With both directions the input is loaded before the output is opened, so records appended
    // later do not show up in the reads. A file that cannot be loaded fails the open before fopen
    // is reached.
    if (read && !LoadFileBytes(ResolveDataFilePath(fileName_.c_str(), false), input_, systemError_)) {
        opened = false;
    }
    if (opened && write) {
        // Writing only starts a new file; with both directions what is written goes after what is there.
        errno = 0;
        output_ = std::fopen(ResolveDataFilePath(fileName_.c_str(), true).c_str(), read ? "ab" : "wb");
        if (!output_) {
            // errno is saved at once, before a later library call can change it.
            systemError_ = errno;
            opened = false;
        }
    }
    if (!opened) {
        // With both directions the input may already be loaded when fopen fails; this releases it,
        // so a failed open leaves nothing half open.
        CloseFile();
        return Error(kCannotOpen, "%d", kCannotOpenLine);
    }
    reading_ = read;
    // A previous file may have been left with a BEGIN that had no END; the new one starts at the
    // left margin again.
    indentation_ = 0;

    if (read) {
        // The first four characters are read over the kind name, so a file of another kind is named by its
        // own magic in the error line.
        // Editors put a UTF-8 byte-order mark before the text; it is stepped over, never written.
        const std::size_t mark = SkipByteOrderMark(input_, "ORVT");
        // A file shorter than the magic gives fewer than four characters, possibly none.
        const std::size_t kind = std::min<std::size_t>(4, input_.size - mark);
        if (kind > 0) {
            std::memcpy(kindName_, input_.data.data() + mark, kind);
        }
        inputPos_ = mark + kind;
        // The length is tested as well because kindName_ starts out as "ORVT": a file holding just
        // "OR" would overwrite two letters with the same two and pass the comparison alone.
        const bool magic = std::memcmp(kindName_, "ORVT", 4) == 0 && kind == 4;
        if (!magic) {
            // From here on a failure leaves the input loaded and reading_ set, until Close or the
            // next Open.
            return Error(kBadFormat);
        }
        // The two version records follow the magic in the order in which they are written below.
        // ReadFloat reports failure only as null, so the code to return is taken from lastError_.
        if (!ReadFloat(&fileVersion_, 1) || !ReadFloat(&dataVersion_, 1)) {
            return lastError_;
        }
        // Returning here also matters when both directions are open: the file already has its
        // header, and a second one must not be appended.
        return 0;
    }
    // Magic, file version and data version must keep this order, since the read branch above
    // expects it. Dimensions of 1 by 1 make both versions scalar records.
    Emit(std::string("ORVT") + kLineEnd);
    WriteFloat(&fileVersion_, 1, 1, "Wersja pliku");
    WriteFloat(&dataVersion_, 1, 1, "Wersja danuch");
    return 0;
}

// The caller's way to close: unlike CloseFile it reports an error when nothing is open.
int TypedTextFile::Close()
{
    if (!IsOpen()) {
        return Error(kNotOpen);
    }
    CloseFile();
    return 0;
}

// ---- scanners ------------------------------------------------------------------------------------------

// A comment runs from "{" to the next "}"; one left open runs to the end of the file.
void TypedTextFile::SkipComment()
{
    // Called with the position on the "{". Comments do not nest: in "{a{b}c}" the first "}" ends
    // the comment and "c}" is scanned as ordinary text.
    const char* data = input_.data.data();
    const void* close = std::memchr(data + inputPos_, '}', input_.size - inputPos_);
    inputPos_ = close ? static_cast<std::size_t>(static_cast<const char*>(close) - data) + 1 : input_.size;
}

// Moves to the next "#", whatever lies between, and looks the tag up in the table. That is how
// leftover values of a record refused for its type are passed over by the next read. Callers take
// a negative result as failure.
int TypedTextFile::ScanTag(std::string& text)
{
    text.clear();
    const char* data = input_.data.data();
    while (!AtEnd() && data[inputPos_] != '#') {
        // Comments are skipped as a whole so that a "#" inside one is not mistaken for a tag.
        if (data[inputPos_] == '{') {
            SkipComment();
        } else {
            ++inputPos_;
        }
    }
    if (AtEnd()) {
        return Error(kEndOfFile);
    }
    // The "#" is kept as part of the text that is looked up. It is stepped over here because
    // IsTagChar would stop at it.
    const std::size_t start = inputPos_++;
    while (!AtEnd() && IsTagChar(data[inputPos_])) {
        ++inputPos_;
    }
    // A tag longer than any in the table is consumed whole; the error line shows its first 255 characters.
    text.assign(data + start, std::min<std::size_t>(inputPos_ - start, kMaxText));
    const int code = FindDataTag(text);
    if (code < 0) {
        return Error(kUnknownType, "%s", text.c_str());
    }
    return code;
}

// Finds the next run of digits, or of digits and dots, stepping over everything else. `run` points
// into the loaded input and holds no copy, so it must be used before the file is closed.
bool TypedTextFile::ScanRun(bool withDot, std::string_view& run)
{
    const char* data = input_.data.data();
    const auto inRun = [withDot](char c) { return IsDigit(c) || (withDot && c == '.'); };
    while (!AtEnd() && !inRun(data[inputPos_])) {
        if (data[inputPos_] == '{') {
            SkipComment();
        } else {
            ++inputPos_;
        }
    }
    if (AtEnd()) {
        Error(kEndOfFile);
        return false;
    }
    const std::size_t start = inputPos_;
    // The run takes every dot it meets, so "1.2.3" is consumed as one number, of which ParseFloat
    // uses 1.2.
    while (!AtEnd() && inRun(data[inputPos_])) {
        ++inputPos_;
    }
    // Digits beyond 255 are consumed but do not count; the value then saturates or keeps its first digits.
    run = std::string_view(data + start, std::min<std::size_t>(inputPos_ - start, kMaxText));
    // A comment that touches the number is consumed with it, leaving the position behind the "}".
    if (!AtEnd() && data[inputPos_] == '{') {
        SkipComment();
    }
    return true;
}

bool TypedTextFile::ScanInteger(std::int64_t& value)
{
    std::string_view run;
    if (!ScanRun(false, run)) {
        return false;
    }
    // The run has digits only, so the result is never negative, and a value too large for 64 bits
    // becomes the largest one. On a failed scan `value` is left as it was.
    value = ParseInteger(run);
    return true;
}

bool TypedTextFile::ScanFloat(float& value)
{
    std::string_view run;
    if (!ScanRun(true, run)) {
        return false;
    }
    value = ParseFloat(run);
    return true;
}

// The first "T" or "N" outside a comment starts the value and three characters are taken. Only
// "TAK" gives true: "TRUE" gives false and leaves its "E" to be skipped by the next scan.
bool TypedTextFile::ScanBool(bool& value)
{
    const char* data = input_.data.data();
    while (!AtEnd() && data[inputPos_] != 'T' && data[inputPos_] != 'N') {
        if (data[inputPos_] == '{') {
            SkipComment();
        } else {
            ++inputPos_;
        }
    }
    if (AtEnd()) {
        Error(kEndOfFile);
        return false;
    }
    // Fewer than three characters may be left at the end of the file. They count as false, and
    // testing `taken` first keeps memcmp inside the input.
    const std::size_t taken = std::min<std::size_t>(3, input_.size - inputPos_);
    value = taken == 3 && std::memcmp(data + inputPos_, "TAK", 3) == 0;
    inputPos_ += taken;
    return true;
}

// Copies the text between the next two double quotes, cut to fit and terminated. With a null
// `dest` or no capacity the string is consumed but not stored.
bool TypedTextFile::ScanString(char* dest, int capacity)
{
    const char* data = input_.data.data();
    while (!AtEnd() && data[inputPos_] != '"') {
        if (data[inputPos_] == '{') {
            SkipComment();
        } else {
            ++inputPos_;
        }
    }
    if (AtEnd()) {
        Error(kEndOfFile);
        return false;
    }
    // From the opening quote on only the closing quote counts, so a "{" inside a string is plain
    // text.
    const std::size_t start = ++inputPos_;
    const void* close = std::memchr(data + start, '"', input_.size - start);
    if (!close) {
        // The closing quote is missing: the string would run to the end of the file, which no writer makes.
        inputPos_ = input_.size;
        Error(kEndOfFile);
        return false;
    }
    const auto length = static_cast<std::size_t>(static_cast<const char*>(close) - (data + start));
    // The position moves by the full length and not by what is kept, so a shortened string does
    // not leave its tail to be scanned as the next record.
    inputPos_ = start + length + 1;
    // One place is reserved for the terminator: capacity 8 and a text of 20 characters keep 7. The
    // lower bound of 0 stops a capacity of 0 from turning into a huge unsigned size.
    const std::size_t keep = std::min(
        {length, static_cast<std::size_t>(kMaxText), static_cast<std::size_t>(std::max(capacity - 1, 0))});
    if (dest && capacity > 0) {
        std::memcpy(dest, data + start, keep);
        dest[keep] = '\0';
    }
    return true;
}

// ---- reads ---------------------------------------------------------------------------------------------

template <typename T, typename ScanOne>
T* TypedTextFile::ReadTyped(T* dest, int capacity, int elementType, const char* name, ScanOne scanOne)
{
    // Shared body of the typed reads. `scanOne` reads one value and returns false once the input
    // runs out.
    if (!reading_) {
        Error(kNotOpen);
        return nullptr;
    }
    // A scalar record carries no dimensions, so 1 by 1 is what stays here for it.
    n_ = 1;
    m_ = 1;
    std::string tag;
    const int code = ScanTag(tag);
    lastType_ = code;
    if (code < 0) {
        return nullptr;
    }
    // Only the element type has to match. A scalar, a 1D and a 2D record of that type are all
    // accepted, and n_ and m_ tell the caller how much there was.
    if (!IsNumericType(code) || ElementTypeOf(code) != elementType) {
        Error(kWrongType, "Powinien byc %s... jest %s", name, tag.c_str());
        return nullptr;
    }
    std::int64_t count = 1;
    const DataShape shape = FindDataType(code)->shape;
    if (shape != DataShape::Scalar) {
        std::int64_t n = 0;
        std::int64_t m = 1;
        // The second dimension is scanned only for a 2D record; for a 1D one m stays 1.
        if (!ScanInteger(n) || (shape == DataShape::Array2D && !ScanInteger(m))) {
            return nullptr;
        }
        // With both dimensions cut to the int range their product still fits in 64 bits.
        n_ = static_cast<int>(std::min<std::int64_t>(n, std::numeric_limits<int>::max()));
        m_ = static_cast<int>(std::min<std::int64_t>(m, std::numeric_limits<int>::max()));
        count = static_cast<std::int64_t>(n_) * m_;
    }
    // Every value scanned consumes at least one character, so a count larger than the file ends at its end.
    for (std::int64_t i = 0; i < count; ++i) {
        T value{};
        if (!scanOne(value)) {
            return nullptr;
        }
        // Values beyond the capacity are scanned but dropped, so the position ends up behind the
        // record whatever the size of the buffer. If the input ends early, the values stored so
        // far remain in `dest`.
        if (dest && i < capacity) {
            dest[i] = value;
        }
    }
    // A null `dest` skips a record, and the result is then null on success too.
    return dest;
}

float* TypedTextFile::ReadFloat(float* dest, int capacity)
{
    return ReadTyped(dest, capacity, kTypeFloat, "FLOAT", [this](float& v) { return ScanFloat(v); });
}

int* TypedTextFile::ReadInt(int* dest, int capacity)
{
    return ReadTyped(dest, capacity, kTypeInt, "INT", [this](int& v) {
        std::int64_t wide = 0;
        // The comma expression stores the narrowed value only after a successful scan and then
        // yields true.
        return ScanInteger(wide) && ((v = Narrow<int>(wide)), true);
    });
}

DWORD* TypedTextFile::ReadDword(DWORD* dest, int capacity)
{
    return ReadTyped(dest, capacity, kTypeDword, "DWORD", [this](DWORD& v) {
        std::int64_t wide = 0;
        return ScanInteger(wide) && ((v = Narrow<DWORD>(wide)), true);
    });
}

short* TypedTextFile::ReadShort(short* dest, int capacity)
{
    return ReadTyped(dest, capacity, kTypeShort, "SHORT", [this](short& v) {
        std::int64_t wide = 0;
        return ScanInteger(wide) && ((v = Narrow<short>(wide)), true);
    });
}

WORD* TypedTextFile::ReadWord(WORD* dest, int capacity)
{
    return ReadTyped(dest, capacity, kTypeWord, "WORD", [this](WORD& v) {
        std::int64_t wide = 0;
        return ScanInteger(wide) && ((v = Narrow<WORD>(wide)), true);
    });
}

signed char* TypedTextFile::ReadChar(signed char* dest, int capacity)
{
    return ReadTyped(dest, capacity, kTypeChar, "CHAR", [this](signed char& v) {
        std::int64_t wide = 0;
        return ScanInteger(wide) && ((v = Narrow<signed char>(wide)), true);
    });
}

BYTE* TypedTextFile::ReadByte(BYTE* dest, int capacity)
{
    return ReadTyped(dest, capacity, kTypeByte, "BYTE", [this](BYTE& v) {
        std::int64_t wide = 0;
        return ScanInteger(wide) && ((v = Narrow<BYTE>(wide)), true);
    });
}

bool* TypedTextFile::ReadBool(bool* dest, int capacity)
{
    return ReadTyped(dest, capacity, kTypeBool, "BOOL", [this](bool& v) { return ScanBool(v); });
}

// Shared body of ReadString and ReadIdentifier. The code must match exactly, so a string record is
// refused where an identifier is expected, and the other way round.
char* TypedTextFile::ReadText(char* dest, int capacity, int typeCode, const char* name)
{
    if (!reading_) {
        Error(kNotOpen);
        return nullptr;
    }
    n_ = 1;
    m_ = 1;
    std::string tag;
    const int code = ScanTag(tag);
    lastType_ = code;
    if (code < 0) {
        return nullptr;
    }
    if (code != typeCode) {
        Error(kWrongType, "Powinien byc %s... jest %s", name, tag.c_str());
        return nullptr;
    }
    return ScanString(dest, capacity) ? dest : nullptr;
}

char* TypedTextFile::ReadString(char* dest, int capacity)
{
    return ReadText(dest, capacity, kTypeString, "STRING");
}

char* TypedTextFile::ReadIdentifier(char* dest, int capacity)
{
    return ReadText(dest, capacity, kTypeIdentifier, "IDENTYFIKATOR");
}

// Returns 0 for a BEGIN and also when no known tag was found; a negative lastType_ tells the
// second case from the first.
int TypedTextFile::ReadBegin()
{
    std::string tag;
    const int code = ScanTag(tag);
    lastType_ = code;
    if (code < 0 || code == kTypeBegin) {
        return 0;
    }
    return Error(kWrongType, "Powinien byc BEGIN... jest %s", tag.c_str());
}

// Same contract as ReadBegin: 0 does not by itself mean that an END was found, lastType_ does. The
// indentation is left alone, as it belongs to writing.
int TypedTextFile::ReadEnd()
{
    std::string tag;
    const int code = ScanTag(tag);
    lastType_ = code;
    if (code < 0 || code == kTypeEnd) {
        return 0;
    }
    return Error(kWrongType, "Powinien byc END... jest %s", tag.c_str());
}

// Consumes nothing and returns 0; the result is visible only in lastError_.
int TypedTextFile::ReadReserved()
{
    lastError_ = kNotImplemented;
    return 0;
}

// Reads the next record whatever its type and allocates the value to fit. On null, n and m are 0,
// but typeCode still names the record if its tag was recognised.
DataValuePtr TypedTextFile::ReadAny(int& typeCode, int& n, int& m)
{
    n = 0;
    m = 0;
    typeCode = -1;
    if (!reading_) {
        Error(kNotOpen);
        return nullptr;
    }
    std::string tag;
    typeCode = ScanTag(tag);
    lastType_ = typeCode;
    const DataTypeInfo* info = FindDataType(typeCode);
    // A marker has no value, so BEGIN and END also give null; the caller recognises them by
    // typeCode.
    if (!info || info->shape == DataShape::Marker) {
        return nullptr;
    }
    n_ = 1;
    m_ = 1;
    if (info->shape == DataShape::Text) {
        // One more than the longest text kept, for the terminator ScanString writes.
        DataValuePtr text = AllocateDataValue(kMaxText + 1);
        if (!text || !ScanString(static_cast<char*>(text.get()), kMaxText + 1)) {
            return nullptr;
        }
        n = 1;
        m = 1;
        return text;
    }
    std::int64_t rows = 1;
    std::int64_t cols = 1;
    if (info->shape != DataShape::Scalar &&
        (!ScanInteger(rows) || (info->shape == DataShape::Array2D && !ScanInteger(cols)))) {
        return nullptr;
    }
    // Cutting both to the int range keeps the product below within 64 bits.
    rows = std::min<std::int64_t>(rows, std::numeric_limits<int>::max());
    cols = std::min<std::int64_t>(cols, std::numeric_limits<int>::max());
    n_ = static_cast<int>(rows);
    m_ = static_cast<int>(cols);
    // The allocation is bounded by the file: each value takes at least one character and a separator.
    const std::int64_t count = rows * cols;
    const auto left = static_cast<std::int64_t>(input_.size - inputPos_);
    // The last value needs no separator, hence the 1 added. With 5 characters left, as in "1 2 3",
    // up to 3 values are possible; a count of 4 would need 7 and is refused before anything is
    // allocated.
    if (count > (left + 1) / 2) {
        // Moving to the end leaves the same state as scanning the values until the input ran out.
        inputPos_ = input_.size;
        Error(kEndOfFile);
        return nullptr;
    }
    const auto width = static_cast<std::size_t>(info->elementWidth);
    DataValuePtr value = AllocateDataValue(static_cast<std::size_t>(count) * width);
    if (!value) {
        return nullptr;
    }
    auto* out = static_cast<unsigned char*>(value.get());
    const int element = ElementTypeOf(typeCode);
    for (std::int64_t i = 0; i < count; ++i) {
        unsigned char* slot = out + static_cast<std::size_t>(i) * width;
        // The element type is the same for the whole record; what is stored has the layout
        // WriteTyped expects for that type.
        if (element == kTypeBool) {
            bool b = false;
            if (!ScanBool(b)) {
                return nullptr;
            }
            *slot = b ? 1 : 0;
        } else if (element == kTypeFloat) {
            float f = 0.0f;
            if (!ScanFloat(f)) {
                return nullptr;
            }
            std::memcpy(slot, &f, sizeof f);
        } else {
            std::int64_t wide = 0;
            if (!ScanInteger(wide)) {
                return nullptr;
            }
            const auto bits = static_cast<std::uint64_t>(wide);
            // Copies the low `width` bytes, the same narrowing as Narrow: 300 in one byte gives
            // 44. This relies on the machine storing the low byte first.
            std::memcpy(slot, &bits, width);
        }
    }
    // Handed out only once every value has been read, so a record cut short leaves the caller's
    // dimensions at 0.
    n = n_;
    m = m_;
    return value;
}

DataValuePtr TypedTextFile::ReadShaped(DataShape shape, const char* name, int& typeCode, int& n, int& m)
{
    // The whole record is read before its shape is checked, so one of the wrong shape is consumed
    // too and the next read starts behind it.
    DataValuePtr value = ReadAny(typeCode, n, m);
    const DataTypeInfo* info = FindDataType(typeCode);
    if (!info) {
        return nullptr;
    }
    // This also catches the markers, for which ReadAny returns null although their type is known.
    if (info->shape != shape) {
        Error(kWrongType, "Powinien byc %s jest %s", name, info->tag);
        return nullptr;
    }
    return value;
}

// The type code is not handed out; the caller finds the element type of the returned values
// through lastType_.
DataValuePtr TypedTextFile::ReadArray1D(int& n)
{
    int typeCode = 0;
    int m = 0;
    return ReadShaped(DataShape::Array1D, "...ARRAY_1D", typeCode, n, m);
}

DataValuePtr TypedTextFile::ReadArray2D(int& n, int& m)
{
    int typeCode = 0;
    return ReadShaped(DataShape::Array2D, "...ARRAY_2D", typeCode, n, m);
}

// ---- writes --------------------------------------------------------------------------------------------

void TypedTextFile::Emit(const std::string& text)
{
    // Does nothing without an output file. The write methods test output_ themselves first, so
    // that they can report the error and leave the record state unchanged.
    if (output_) {
        std::fwrite(text.data(), 1, text.size(), output_);
    }
}

void TypedTextFile::AppendIndentation(std::string& line) const
{
    // Only the tabs are limited to kMaxIndent. indentation_ goes on counting, so the matching END
    // markers still lead back to the right depth.
    line.append(indentText_, 0, static_cast<std::size_t>(std::min(indentation_, kMaxIndent)));
}

void TypedTextFile::AppendComment(std::string& line, const char* comment) const
{
    // A null comment adds nothing. The "}" is where SkipComment stops, so the text passed in has
    // to do without one.
    if (comment) {
        AppendIndentation(line);
        line += "{ ";
        line += comment;
        line += " } ";
    }
}

template <typename T, typename Format>
int TypedTextFile::WriteTypedValues(int elementType, const T* values, int n, int m, const char* comment,
                                    Format format)
{
    // Shared body of the typed writes. `format` appends the text form of one value.
    if (!output_) {
        return Error(kNotOpen);
    }
    // The three shapes of an element type have consecutive codes: scalar, 1D, 2D. n=1, m=1 gives
    // the scalar, n=5, m=1 the 1D code, and n=1, m=5 the 2D code. The choice precedes the clamping
    // below, so n=-3, m=1 becomes a 1D record with no values.
    int typeCode = elementType + 2;
    if (n == 1 && m == 1) {
        typeCode = elementType;
    } else if (n != 1 && m == 1) {
        typeCode = elementType + 1;
    }
    n = std::max(n, 0);
    m = std::max(m, 0);
    lastType_ = typeCode;
    n_ = n;
    m_ = m;
    // Null `values` write a record of the requested size filled with zeros, or with "NIE" for
    // booleans.
    const auto valueAt = [values](std::int64_t i) { return values ? values[i] : T{}; };
    const char* tag = FindDataType(typeCode)->tag;
    std::string text;
    AppendIndentation(text);
    text += tag;
    text += '\t';
    if (typeCode == elementType) {
        format(text, valueAt(0));
        text += '\t';
        AppendComment(text, comment);
        text += kLineEnd;
    } else if (typeCode == elementType + 1) {
        const int wrap = elementType == kTypeFloat ? kFloatWrap : kWrap;
        text += '\t';
        AppendInteger(text, n);
        text += '\t';
        AppendComment(text, comment);
        text += kLineEnd;
        AppendIndentation(text);
        text += '\t';
        // k counts from 1 so that the wrap test does not break the line before the first value.
        for (int k = 1; k <= n; ++k) {
            if (k % wrap == 0) {
                text += kLineEnd;
                AppendIndentation(text);
                text += '\t';
            }
            format(text, valueAt(k - 1));
            text += '\t';
        }
        text += kLineEnd;
    } else {
        AppendInteger(text, n);
        text += '\t';
        AppendInteger(text, m);
        text += '\t';
        AppendComment(text, comment);
        // Rows without values would be empty lines only, which readers skip; a record of many empty rows
        // would otherwise turn a few bytes of a file read back into gigabytes written.
        for (int r = 0; m > 0 && r < n; ++r) {
            text += kLineEnd;
            AppendIndentation(text);
            text += '\t';
            for (int c = 0; c < m; ++c) {
                // Values are stored row by row: with m=3, row 1 and column 2 is element 5. The
                // index is computed in 64 bits because n times m may exceed an int.
                format(text, valueAt(static_cast<std::int64_t>(r) * m + c));
                text += '\t';
            }
        }
        text += kLineEnd;
    }
    // The record goes out in one piece, after it has been built completely.
    Emit(text);
    return 0;
}

int TypedTextFile::WriteFloat(const float* values, int n, int m, const char* comment)
{
    return WriteTypedValues(kTypeFloat, values, n, m, comment,
                            [](std::string& out, float v) { AppendFloat(out, v); });
}

int TypedTextFile::WriteInt(const int* values, int n, int m, const char* comment)
{
    return WriteTypedValues(kTypeInt, values, n, m, comment,
                            [](std::string& out, int v) { AppendInteger(out, v); });
}

// Unsigned, so that values from 2^31 up read back as written (the reader takes digits, never a sign).
int TypedTextFile::WriteDword(const DWORD* values, int n, int m, const char* comment)
{
    return WriteTypedValues(kTypeDword, values, n, m, comment,
                            [](std::string& out, DWORD v) { AppendInteger(out, v); });
}

int TypedTextFile::WriteShort(const short* values, int n, int m, const char* comment)
{
    return WriteTypedValues(kTypeShort, values, n, m, comment,
                            [](std::string& out, short v) { AppendInteger(out, v); });
}

int TypedTextFile::WriteWord(const WORD* values, int n, int m, const char* comment)
{
    return WriteTypedValues(kTypeWord, values, n, m, comment,
                            [](std::string& out, WORD v) { AppendInteger(out, v); });
}

// Written as a number and not as a character: 'A' appears as 65.
int TypedTextFile::WriteChar(const signed char* values, int n, int m, const char* comment)
{
    return WriteTypedValues(kTypeChar, values, n, m, comment,
                            [](std::string& out, signed char v) { AppendInteger(out, v); });
}

int TypedTextFile::WriteByte(const BYTE* values, int n, int m, const char* comment)
{
    return WriteTypedValues(kTypeByte, values, n, m, comment,
                            [](std::string& out, BYTE v) { AppendInteger(out, v); });
}

// Writes the two words that ScanBool tells apart.
int TypedTextFile::WriteBool(const bool* values, int n, int m, const char* comment)
{
    return WriteTypedValues(kTypeBool, values, n, m, comment,
                            [](std::string& out, bool v) { out += v ? "TAK" : "NIE"; });
}

// A null text is written as an empty string.
int TypedTextFile::WriteText(int typeCode, const char* text, const char* comment)
{
    if (!output_) {
        return Error(kNotOpen);
    }
    lastType_ = typeCode;
    n_ = 1;
    m_ = 1;
    // A double quote would end the string early and shift every later record, so it is stored as "'".
    std::string value(text ? text : "");
    // Cut to the same limit that ScanString applies, so a reader with enough capacity gets back
    // all that was written.
    value.resize(std::min<std::size_t>(value.size(), kMaxText));
    std::replace(value.begin(), value.end(), '"', '\'');
    std::string line;
    AppendIndentation(line);
    line += FindDataType(typeCode)->tag;
    line += "\t\"";
    line += value;
    line += "\"\t";
    AppendComment(line, comment);
    line += kLineEnd;
    Emit(line);
    return 0;
}

int TypedTextFile::WriteString(const char* text, const char* comment)
{
    return WriteText(kTypeString, text, comment);
}

int TypedTextFile::WriteIdentifier(const char* text, const char* comment)
{
    return WriteText(kTypeIdentifier, text, comment);
}

int TypedTextFile::WriteMarker(int typeCode, const char* comment)
{
    if (!output_) {
        return Error(kNotOpen);
    }
    lastType_ = typeCode;
    // END steps back before its line is built and BEGIN steps in after its own, so the pair lines
    // up with the contents one tab deeper. An END without a BEGIN stays at the margin.
    if (typeCode == kTypeEnd) {
        indentation_ = std::max(indentation_ - 1, 0);
    }
    std::string line;
    AppendIndentation(line);
    line += FindDataType(typeCode)->tag;
    line += "\t\t";
    AppendComment(line, comment);
    line += kLineEnd;
    Emit(line);
    if (typeCode == kTypeBegin) {
        ++indentation_;
    }
    return 0;
}

int TypedTextFile::WriteBegin(const char* comment)
{
    return WriteMarker(kTypeBegin, comment);
}

int TypedTextFile::WriteEnd(const char* comment)
{
    return WriteMarker(kTypeEnd, comment);
}

// Writes nothing. Unlike ReadReserved it returns the error code as well.
int TypedTextFile::WriteReserved()
{
    return Error(kNotImplemented, "line %d", 1865);
}

// `values` must point to elements of the type the code names, or to a terminated string for the
// two text types; the markers ignore it.
int TypedTextFile::WriteTyped(int typeCode, const void* values, int n, int m, const char* comment)
{
    if (!IsNumericType(typeCode)) {
        switch (typeCode) {
        case kTypeString:
            return WriteString(static_cast<const char*>(values), comment);
        case kTypeIdentifier:
            return WriteIdentifier(static_cast<const char*>(values), comment);
        case kTypeBegin:
            return WriteBegin(comment);
        case kTypeEnd:
            return WriteEnd(comment);
        default:
            return Error(kUnknownType, "Type ID %d", typeCode);
        }
    }
    // Only the element type is taken from the code. The shape follows from n and m again, so a 2D
    // code with n=4 and m=1 is written as a 1D record.
    switch (ElementTypeOf(typeCode)) {
    case kTypeBool:
        return WriteBool(static_cast<const bool*>(values), n, m, comment);
    case kTypeByte:
        return WriteByte(static_cast<const BYTE*>(values), n, m, comment);
    case kTypeChar:
        return WriteChar(static_cast<const signed char*>(values), n, m, comment);
    case kTypeWord:
        return WriteWord(static_cast<const WORD*>(values), n, m, comment);
    case kTypeShort:
        return WriteShort(static_cast<const short*>(values), n, m, comment);
    case kTypeDword:
        return WriteDword(static_cast<const DWORD*>(values), n, m, comment);
    case kTypeInt:
        return WriteInt(static_cast<const int*>(values), n, m, comment);
    default:
        return WriteFloat(static_cast<const float*>(values), n, m, comment);
    }
}
