// DataTextFile: both forms of the typed data file. Reading works on the whole file in memory, so every count
// a record declares is checked against the bytes that are left before anything is stored or allocated.
#include "datafile/DataTextFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "datafile/DataFilePath.h"
#include "datafile/NumberText.h"
#include "log/TraceLog.h"

// Reads or writes one typed data file at a time, in a text form of "#" tagged tokens or a binary
// form of one-byte type codes. Open sets the direction and, when reading, learns the form from the
// file's first bytes. A read takes the tag, the dimensions, a check that the values fit, then the
// values, each step moving the shared position_ forward; the last... fields describe the outcome
// until the next read. Writes build a line or record as a string, which Emit collects and Flush
// hands to the file, so an output error may show in writeFailed_ only after Close.
static_assert(std::endian::native == std::endian::little,
              "the binary form stores values little-endian and is copied straight to and from memory");

namespace {

constexpr char kHeader[] = "ORV_DATA_TEXT_FILE_v20";
// Leaves out the terminating NUL, because in the text form a line end follows the header instead.
constexpr std::size_t kHeaderLength = sizeof kHeader - 1; // 22
constexpr std::size_t kPreambleLength = 28;               // form marker (5) + header and its NUL (23)
// Counts values on a line, not characters.
constexpr int kWrapWidth = 21;
constexpr std::size_t kFlushSize = 256 * 1024;

// The white space that separates tokens of the text form.
constexpr std::array<bool, 256> MakeSpaceTable()
{
    std::array<bool, 256> table{};
    // The table is fixed here, so how a file splits into tokens does not depend on the locale.
    for (const unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) {
        table[c] = true;
    }
    return table;
}
constexpr std::array<bool, 256> kSpace = MakeSpaceTable();

bool IsSpace(char c)
{
    // Plain char may be signed: without the cast, byte 0xE9 would index the table at -23 instead
    // of 233.
    return kSpace[static_cast<unsigned char>(c)];
}

// Tokens are at most 255 characters: a longer one is consumed whole and seen as its first 255.
std::string_view TokenView(const char* begin, const char* end)
{
    // A token of 300 characters is seen as its first 255; the caller's position has already passed
    // all 300.
    return {begin, std::min<std::size_t>(static_cast<std::size_t>(end - begin), kMaxText)};
}

std::int32_t LoadInt32(const char* p)
{
    std::int32_t value = 0;
    // Copied rather than read through a cast pointer, since binary records start at any byte and p
    // need not be aligned.
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Appends the value in memory order, low byte first: 3 becomes 03 00 00 00, which LoadInt32 turns
// back into 3.
void AppendInt32(std::string& out, std::int32_t value)
{
    char bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

// Negative dimensions become 0 and large ones stop at INT32_MAX, so the product of two of them
// stays below 2^62 and cannot overflow the 64-bit count.
int ClampDimension(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

DataTextFile::~DataTextFile()
{
    // Writes out what is still buffered. A caller that needs to know whether the file was written
    // must call Close itself and look at writeFailed_ before the object goes.
    Close();
}

int DataTextFile::Open(const char* path, bool forWriting, bool textForm)
{
    // Must come before path_ changes, so that the previous file's closing is logged under its own
    // name.
    Close();
    path_ = path ? path : "";
    indentation_ = 0;
    lastType_ = -1;
    // Close may set this flag but does not clear it, so the result of a write can still be read
    // after closing, until the next Open.
    writeFailed_ = false;

    if (forWriting) {
        textForm_ = textForm;
        mode_ = kWriting;
        g_filesLog.Printf(textForm ? "Zapisyje plik TXT %s" : "Zapisyje plik BIN %s", path_.c_str());
        output_ = std::fopen(ResolveDataFilePath(path_.c_str(), true).c_str(), "wb");
        // A file that cannot be created still leaves the object in writing mode and Open returning
        // 0. Emit then drops everything, and this flag is what tells the caller.
        writeFailed_ = output_ == nullptr;
        if (textForm) {
            Emit("TXT\r\nORV_DATA_TEXT_FILE_v20\r\n");
        } else {
            // The explicit lengths carry the NUL bytes that a plain C string would stop at: 5 for
            // the marker plus 23 for the header and its NUL make the 28 bytes of kPreambleLength.
            Emit(std::string("BIN\0\0", 5) + std::string(kHeader, kHeaderLength + 1));
        }
        return 0;
    }

    // From here on the object is open for reading, also when the file turns out not to be a data file: its
    // Close then logs the file's closing like any other, and reads find nothing.
    g_filesLog.Printf("Otwieram plik %s", path_.c_str());
    mode_ = kReading;
    textForm_ = false;
    position_ = 0;
    recordStart_ = 0;
    recordNumber_ = 0;
    int systemError = 0;
    LoadFileBytes(ResolveDataFilePath(path_.c_str(), false), input_, systemError);
    // Editors put a UTF-8 byte-order mark before the text form; it is stepped over, never written.
    const std::size_t mark = SkipByteOrderMark(input_, "TXT");
    // data and size start after the byte-order mark, while position_ counts from the start of
    // input_; this is why the mark is added again where the text form sets position_.
    const char* data = input_.data.data() + mark;
    const std::size_t size = input_.size - mark;
    const auto headerAt = [&](std::size_t offset) {
        // The size is tested first so that the comparison stays inside the loaded bytes.
        return size >= offset + kHeaderLength && std::memcmp(data + offset, kHeader, kHeaderLength) == 0;
    };
    // The form marker and the header with its terminator take 28 bytes: anything shorter is not a data file.
    const bool longEnough = size >= kPreambleLength;
    const bool startsText = longEnough && std::memcmp(data, "TXT", 3) == 0;
    const auto notADataFile = [&] {
        g_filesLog.Printf("************ P L I K  N I E  J E S T  P L I K I E M  DataTextFile  L U B  B R A K "
                          " P L I K U: %s ************ ",
                          path_.c_str());
        input_ = FileBytes{};
        return -1;
    };

    // Both markers take five bytes as written here, "BIN" with two NULs or "TXT" with CR LF, so
    // one offset serves both forms.
    if (longEnough && headerAt(5)) {
        if (std::memcmp(data, "BIN", 3) == 0) {
            textForm_ = false;
            position_ = kPreambleLength;
            g_filesLog.Printf("Plik jest plikiem BIN");
        } else if (startsText) {
            textForm_ = true;
        } else {
            g_filesLog.Printf("############ N I E  Z N A N Y  R O D Z A J  P L I K U ############");
            input_ = FileBytes{};
            return -1;
        }
    } else {
        // A text file whose line ends were changed to LF (or CR CR LF) by an editor or a copy: the header
        // follows "TXT" and its line end rather than sitting at byte 5.
        std::size_t offset = 3;
        while (startsText && offset < size && (data[offset] == '\r' || data[offset] == '\n')) {
            ++offset;
        }
        // An offset still at 3 means no line end followed "TXT". With LF alone the header is
        // expected at 4, with CR CR LF at 6.
        if (!startsText || offset == 3 || !headerAt(offset)) {
            return notADataFile();
        }
        textForm_ = true;
    }
    if (textForm_) {
        // Goes back to just after "TXT" and lets NextToken pass whichever line ends are there, so
        // position_ ends right behind the header for every accepted variant.
        position_ = mark + 3;
        const char* begin = nullptr;
        const char* end = nullptr;
        NextToken(begin, end); // the header
        g_filesLog.Printf("Plik jest plikiem TXT");
    }
    recordStart_ = position_;
    return 0;
}

void DataTextFile::Close()
{
    // Makes a repeated Close, such as the destructor's after an explicit one, do nothing and log
    // nothing.
    if (mode_ == kClosed) {
        return;
    }
    g_filesLog.Printf("Zamykam plik %s", path_.c_str());
    if (mode_ == kWriting && output_) {
        Flush();
        // Closing can itself report a failed write, so it counts towards writeFailed_ just as the
        // flush before it does.
        if (std::fclose(output_) != 0) {
            writeFailed_ = true;
        }
    }
    output_ = nullptr;
    outputBuffer_.clear();
    input_ = FileBytes{};
    position_ = 0;
    indentation_ = 0;
    mode_ = kClosed;
}

// ---- reading -------------------------------------------------------------------------------------------

bool DataTextFile::NextToken(const char*& begin, const char*& end)
{
    const char* p = input_.data.data() + position_;
    const char* last = input_.data.data() + input_.size;
    while (p != last && IsSpace(*p)) {
        ++p;
    }
    if (p == last) {
        position_ = input_.size;
        return false;
    }
    // The token is not copied: begin and end point into input_ and hold only until that is
    // replaced by Close or Open. When there is no token both are left as they were.
    begin = p;
    while (p != last && !IsSpace(*p)) {
        ++p;
    }
    end = p;
    // Stops on the separator after the token, not past it; the next call skips it.
    position_ = static_cast<std::size_t>(p - input_.data.data());
    return true;
}

// Moves to the next record and returns its type code, or -1 at the end of the file, for an unknown
// tag, or when the file is not open for reading. unknownTag_ separates the unknown tag from the
// end. Only the tag is consumed, so the caller goes on with dimensions and values.
int DataTextFile::ReadTag()
{
    lastType_ = -1;
    if (mode_ != kReading) {
        return -1;
    }
    int code = -1;
    incomplete_ = false;
    unknownTag_ = false;
    recordStart_ = position_;
    if (textForm_) {
        const char* begin = nullptr;
        const char* end = nullptr;
        // Tokens that do not begin with "#" are passed over, so text between records and values
        // left by a record nobody read do not disturb the search.
        while (NextToken(begin, end)) {
            if (*begin == '#') {
                recordStart_ = static_cast<std::size_t>(begin - input_.data.data());
                code = FindDataTag(TokenView(begin, end));
                unknownTag_ = code < 0;
                break;
            }
        }
    } else if (position_ < input_.size) {
        // The tag byte is the type code itself. After an unknown byte the next call goes on with
        // the byte that follows, as nothing tells how long such a record is.
        const auto byte = static_cast<unsigned char>(input_.data[position_++]);
        code = byte < kTypeCount ? byte : -1;
        unknownTag_ = code < 0;
    }
    if (recordStart_ < input_.size) {
        ++recordNumber_;
    }
    // Stored one higher than the code, so a record that was found always has a positive lastType_,
    // even with code 0, and -1 means none.
    lastType_ = code >= 0 ? code + 1 : -1;
    return code;
}

// Puts back a tag that ReadTag accepted, so that another reader can take the same record from its
// start. `start` must be position_ from before that ReadTag; the record count is lowered under the
// same condition that raised it.
void DataTextFile::UnreadTag(std::size_t start)
{
    position_ = start;
    if (recordStart_ < input_.size) {
        --recordNumber_;
    }
}

bool DataTextFile::ReadDimensions(int typeCode, std::int64_t& n, std::int64_t& m)
{
    n = 1;
    m = 1;
    // The result is used without a null check, so callers pass only codes that ReadTag has
    // accepted.
    const DataShape shape = FindDataType(typeCode)->shape;
    const int wanted = shape == DataShape::Array2D ? 2 : shape == DataShape::Array1D ? 1 : 0;
    std::int64_t dims[2] = {1, 1};
    for (int i = 0; i < wanted; ++i) {
        if (textForm_) {
            const char* begin = nullptr;
            const char* end = nullptr;
            if (!NextToken(begin, end)) {
                return false;
            }
            dims[i] = ClampDimension(ParseInteger(TokenView(begin, end)));
        } else {
            // position_ does not pass input_.size, so this unsigned difference cannot wrap round.
            if (input_.size - position_ < 4) {
                return false;
            }
            dims[i] = ClampDimension(LoadInt32(input_.data.data() + position_));
            position_ += 4;
        }
    }
    n = dims[0];
    m = dims[1];
    return true;
}

// The limit on what a record may declare: its values must fit in the rest of the file. In the binary form
// that is `width` bytes per value; in the text form every value takes at least one character and one
// separator (the last may end the file). Counts beyond INT32_MAX are refused whatever the file size.
bool DataTextFile::Fits(std::int64_t count, int width) const
{
    const std::size_t left = input_.size - position_;
    if (count > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    const auto wanted = static_cast<std::size_t>(count);
    // Text "1 2 3" has 5 characters, and (5 + 1) / 2 allows 3 values. In binary, 10 bytes left
    // with a width of 4 allow 2 values.
    return textForm_ ? wanted <= (left + 1) / 2 : wanted <= left / static_cast<std::size_t>(width);
}

// Ends reading after a record that is cut short or declares more than the file holds. Moving to
// the end of the file keeps its remaining bytes from being taken for tags, so later reads find
// nothing; incomplete_ stays set until the next ReadTag.
void DataTextFile::FailRecord()
{
    incomplete_ = true;
    lastType_ = -1;
    position_ = input_.size;
    lastN_ = 0;
    lastM_ = 1;
    lastElementCount_ = 0;
    lastByteCount_ = 0;
}

// Reads one numeric record into `dest`, or into a new array the caller must delete when `allocate`
// is set. Any numeric type is accepted, and in the binary form values are taken `binaryWidth`
// bytes apart whatever the tag says, so callers must ask for the type that was written. A string
// or marker tag is consumed and gives no values.
template <typename T, typename Convert>
T* DataTextFile::ReadNumeric(T* dest, bool allocate, int capacity, int binaryWidth, Convert convert)
{
    lastN_ = 0;
    lastM_ = 1;
    lastElementCount_ = 0;
    lastByteCount_ = 0;
    // A read into the caller's buffer returns that buffer on failure too, so success has to be
    // judged from the last... fields and not from the pointer.
    T* const failed = allocate ? nullptr : dest;
    const int code = ReadTag();
    if (code < 0 || code >= kTypeString) {
        return failed;
    }
    std::int64_t n = 0;
    std::int64_t m = 0;
    // Checked before anything is allocated, so a short file that declares a huge count cannot
    // cause a huge allocation.
    if (!ReadDimensions(code, n, m) || !Fits(n * m, binaryWidth)) {
        FailRecord();
        return failed;
    }
    const std::int64_t count = n * m;
    std::unique_ptr<T[]> owned;
    T* target = dest;
    std::int64_t storeCount = 0;
    if (allocate) {
        owned = std::make_unique<T[]>(static_cast<std::size_t>(count));
        target = owned.get();
        storeCount = count;
    } else if (dest) {
        // With no destination nothing is stored, yet the record is still read to its end; a
        // negative capacity counts as 0.
        storeCount = std::min<std::int64_t>(count, std::max(capacity, 0));
    }

    if (textForm_) {
        // A record cut short by the end of the file stores nothing, so values are staged until all are
        // there; an allocated array is its own stage.
        std::array<T, 64> small{};
        std::unique_ptr<T[]> large;
        T* stage = target;
        if (!allocate) {
            if (storeCount > static_cast<std::int64_t>(small.size())) {
                // Only what the caller can hold is staged: a record of 1000 values read with
                // capacity 100 needs a stage of 100.
                large = std::make_unique<T[]>(static_cast<std::size_t>(storeCount));
                stage = large.get();
            } else {
                stage = small.data();
            }
        }
        const char* begin = nullptr;
        const char* end = nullptr;
        // Runs over the declared count, not the stored one, so that position_ ends behind the
        // record when values are dropped.
        for (std::int64_t i = 0; i < count; ++i) {
            if (!NextToken(begin, end)) {
                FailRecord();
                return failed;
            }
            if (i < storeCount) {
                // The null second argument tells `convert` that it gets a text token; in the
                // binary form it gets the bytes instead.
                stage[i] = convert(TokenView(begin, end), static_cast<const char*>(nullptr));
            }
        }
        if (!allocate && storeCount > 0) {
            std::copy(stage, stage + storeCount, target);
        }
    } else {
        const char* p = input_.data.data() + position_;
        // bool is kept out of the direct copy because a file byte may be something other than 0 or
        // 1, which must not end up in a bool; `convert` tests it against zero.
        if (!std::is_same_v<T, bool> && static_cast<int>(sizeof(T)) == binaryWidth) {
            // Values stored as they are in memory (the host is little-endian): one copy.
            if (storeCount > 0) {
                std::memcpy(target, p, static_cast<std::size_t>(storeCount) * sizeof(T));
            }
        } else {
            for (std::int64_t i = 0; i < storeCount; ++i) {
                target[i] = convert(std::string_view(), p + i * binaryWidth);
            }
        }
        // Steps over the whole record even if fewer values were stored: 10 ints read with capacity
        // 4 store 16 bytes but move 40.
        position_ += static_cast<std::size_t>(count) * static_cast<std::size_t>(binaryWidth);
    }
    lastN_ = static_cast<int>(n);
    lastM_ = static_cast<int>(m);
    lastElementCount_ = static_cast<int>(count);
    lastByteCount_ = static_cast<int>(storeCount) * binaryWidth;
    return allocate ? owned.release() : dest;
}

bool* DataTextFile::ReadBool(bool* dest, bool allocate, int capacity)
{
    return ReadNumeric(dest, allocate, capacity, 1, [](std::string_view token, const char* bytes) {
        // In the text form only the exact token "TAK" is true; any other token reads as false.
        return bytes ? *bytes != 0 : token == "TAK";
    });
}

int* DataTextFile::ReadInt(int* dest, bool allocate, int capacity)
{
    return ReadNumeric(dest, allocate, capacity, 4, [](std::string_view token, const char* bytes) {
        return bytes ? static_cast<int>(LoadInt32(bytes)) : static_cast<int>(ParseInteger(token));
    });
}

float* DataTextFile::ReadFloat(float* dest, bool allocate, int capacity)
{
    return ReadNumeric(dest, allocate, capacity, 4, [](std::string_view token, const char* bytes) {
        if (!bytes) {
            return ParseFloat(token);
        }
        float value = 0.0f;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    });
}

char* DataTextFile::ReadString(char* buffer, int capacity)
{
    // Leaves room for the terminator: capacity 16 keeps at most 15 characters, and no capacity
    // keeps more than kMaxText.
    const int keep = std::min(std::max(capacity - 1, 0), kMaxText);
    const std::size_t start = position_;
    const int code = ReadTag();
    if (code < 0 || !buffer || capacity < 1) {
        return buffer;
    }
    if (IsNumericType(code)) {
        // Signed 8-bit values, one byte each in the binary form; ReadNumeric reads the tag itself.
        UnreadTag(start);
        ReadNumeric(reinterpret_cast<signed char*>(buffer), false, keep, 1,
                    [](std::string_view token, const char* bytes) {
                        return static_cast<signed char>(bytes ? *bytes : ParseInteger(token));
                    });
        // After a failed record the buffer is left as it was, without a new terminator.
        if (lastType_ > 0) {
            buffer[std::min(lastElementCount_, keep)] = '\0';
        }
        return buffer;
    }
    if (code != kTypeString && code != kTypeIdentifier) {
        return buffer;
    }
    std::string_view text;
    std::string binaryText;
    if (textForm_) {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (!NextToken(begin, end)) {
            FailRecord();
            return buffer;
        }
        // Not cut through TokenView: a full string of 255 characters makes a token of 257 with its
        // quotes, and cutting first would lose the closing quote and then real characters. The
        // limit is applied below, after the quotes are gone.
        text = std::string_view(begin, static_cast<std::size_t>(end - begin));
        if (code == kTypeString) {
            // Drops the first and last character without checking that they are quotes; a token of
            // two characters or fewer is the empty string.
            text = text.size() <= 2 ? std::string_view() : text.substr(1, text.size() - 2);
        }
    } else {
        if (input_.size - position_ < 4) {
            FailRecord();
            return buffer;
        }
        const std::int32_t length = LoadInt32(input_.data.data() + position_);
        position_ += 4;
        // The stored length includes the NUL, so "ab" has length 3. WriteText stores an empty
        // string as length 1 with no bytes after it, which is why 1 must not consume a byte here.
        if (length >= 2) {
            if (!Fits(length, 1)) {
                FailRecord();
                return buffer;
            }
            const char* bytes = input_.data.data() + position_;
            const auto stored = static_cast<std::size_t>(length);
            // The text ends at the first NUL, or at the declared length when there is none;
            // position_ moves by the full length either way.
            const void* nul = std::memchr(bytes, '\0', stored);
            text = std::string_view(
                bytes, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes) : stored);
            position_ += stored;
        }
    }
    text = text.substr(0, static_cast<std::size_t>(keep));
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';
    // Text tokens hold no spaces, so this affects strings from the binary form, making both forms
    // read back alike.
    std::replace(buffer, buffer + text.size(), ' ', '_');
    lastN_ = static_cast<int>(text.size());
    lastM_ = 1;
    lastElementCount_ = lastN_;
    lastByteCount_ = lastN_;
    return buffer;
}

int DataTextFile::SkipTag()
{
    ReadTag();
    return 0;
}

// Reads a numeric record into new memory in the record's own element type, unlike ReadNumeric,
// where the caller fixes the type. A null result comes with n and m of 0, and a string or marker
// tag met here has been consumed.
DataValuePtr DataTextFile::ReadValueArray(int& n, int& m)
{
    n = 0;
    m = 0;
    lastN_ = 0;
    lastM_ = 1;
    lastElementCount_ = 0;
    lastByteCount_ = 0;
    const int code = ReadTag();
    if (code < 0 || code >= kTypeString) {
        return nullptr;
    }
    const int width = FindDataType(code)->elementWidth;
    std::int64_t rows = 0;
    std::int64_t cols = 0;
    if (!ReadDimensions(code, rows, cols) || !Fits(rows * cols, width)) {
        FailRecord();
        return nullptr;
    }
    const auto count = static_cast<std::size_t>(rows * cols);
    const std::size_t bytes = count * static_cast<std::size_t>(width);
    DataValuePtr value = AllocateDataValue(bytes);
    if (!value) {
        FailRecord();
        return nullptr;
    }
    auto* out = static_cast<unsigned char*>(value.get());
    if (textForm_) {
        const int element = ElementTypeOf(code);
        const char* begin = nullptr;
        const char* end = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            if (!NextToken(begin, end)) {
                FailRecord();
                return nullptr;
            }
            const std::string_view token = TokenView(begin, end);
            unsigned char* slot = out + i * static_cast<std::size_t>(width);
            if (element == kTypeBool) {
                *slot = token == "TAK" || token == "tak" ? 1 : 0;
            } else if (element == kTypeFloat) {
                const float f = ParseFloat(token);
                std::memcpy(slot, &f, sizeof f);
            } else {
                // Integers keep their low bytes, as a C conversion to the narrower type does.
                const auto bits = static_cast<std::uint64_t>(ParseInteger(token));
                // The low bytes come first in memory, so 300 stored in a one-byte type becomes 44.
                std::memcpy(slot, &bits, static_cast<std::size_t>(width));
            }
        }
    } else {
        std::memcpy(out, input_.data.data() + position_, bytes);
        position_ += bytes;
    }
    n = static_cast<int>(rows);
    m = static_cast<int>(cols);
    lastN_ = n;
    lastM_ = m;
    lastElementCount_ = static_cast<int>(count);
    lastByteCount_ = static_cast<int>(bytes);
    return value;
}

DataValuePtr DataTextFile::ReadValue(int& n, int& m)
{
    return ReadValueArray(n, m);
}

DataValuePtr DataTextFile::ReadValue(int& count)
{
    int n = 0;
    int m = 0;
    DataValuePtr value = ReadValueArray(n, m);
    // Cannot overflow: Fits refuses counts above INT32_MAX, and after a failure both factors are
    // 0.
    count = n * m;
    return value;
}

// Looks at the next tag, then puts it back so that the matching reader takes the record from its
// start. Numeric records keep their element type; strings come as a buffer of kMaxText + 1
// characters with n and m of 1.
DataValuePtr DataTextFile::ReadRecord(int& typeCode, int& n, int& m)
{
    n = 0;
    m = 0;
    const std::size_t start = position_;
    typeCode = ReadTag();
    if (IsNumericType(typeCode)) {
        UnreadTag(start);
        DataValuePtr value = ReadValueArray(n, m);
        if (!value) {
            typeCode = -1; // the values are missing: there is no record to hand back
        }
        return value;
    }
    if (typeCode == kTypeString || typeCode == kTypeIdentifier) {
        UnreadTag(start);
        DataValuePtr text = AllocateDataValue(kMaxText + 1);
        ReadString(static_cast<char*>(text.get()), kMaxText + 1);
        if (lastType_ < 0) {
            typeCode = -1;
            return nullptr;
        }
        n = 1;
        m = 1;
        return text;
    }
    // Begin and end markers have no value but keep their typeCode, so callers must test typeCode
    // for -1 rather than the pointer for null.
    return nullptr;
}

// Tells whether any data is left without moving position_. Trailing white space in the text form
// does not count, but any other leftover does, even text that ReadTag would skip.
bool DataTextFile::AtEnd() const
{
    if (mode_ != kReading) {
        return true;
    }
    if (!textForm_) {
        return position_ >= input_.size;
    }
    const char* p = input_.data.data() + position_;
    const char* last = input_.data.data() + input_.size;
    return std::all_of(p, last, IsSpace);
}

// ---- writing -------------------------------------------------------------------------------------------

void DataTextFile::Emit(const char* text, std::size_t length)
{
    if (!output_) {
        return;
    }
    outputBuffer_.append(text, length);
    // A record is appended whole before this test, so the buffer can grow past kFlushSize by the
    // size of one piece.
    if (outputBuffer_.size() >= kFlushSize) {
        Flush();
    }
}

// Needs an open output_; Emit and Close check that before calling. The buffer is emptied even
// after a failed write, so the lost part is not tried again and writeFailed_ alone records it.
void DataTextFile::Flush()
{
    if (!outputBuffer_.empty() &&
        std::fwrite(outputBuffer_.data(), 1, outputBuffer_.size(), output_) != outputBuffer_.size()) {
        writeFailed_ = true;
    }
    outputBuffer_.clear();
    if (std::fflush(output_) != 0) {
        writeFailed_ = true;
    }
}

void DataTextFile::EmitLine(std::string& line)
{
    line += "\r\n";
    Emit(line);
    // Leaves the string empty, so callers go on building the next line in it.
    line.clear();
}

void DataTextFile::AppendIndentation(std::string& line) const
{
    // Only the tabs written are limited; indentation_ keeps the true depth, so the #END lines
    // still match deeper nesting.
    line.append(static_cast<std::size_t>(std::min(indentation_, kMaxIndent)), '\t');
}

// One numeric record of `typeCode` with rows x cols values. `raw` (may be null) holds the values in the
// binary form's layout and is copied as it is; otherwise `binaryAt(out, i)` appends value i's bytes.
// `textAt(line, i)` appends its text.
template <typename BinaryAt, typename TextAt>
void DataTextFile::EmitNumeric(int typeCode, int rows, int cols, const void* raw, BinaryAt binaryAt,
                               TextAt textAt)
{
    const DataTypeInfo* info = FindDataType(typeCode);
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    if (!textForm_) {
        std::string record(1, static_cast<char>(typeCode));
        // A 1-D record has its length in cols with rows at 1, which is how both callers pass it.
        if (info->shape == DataShape::Array1D) {
            AppendInt32(record, cols);
        } else if (info->shape == DataShape::Array2D) {
            AppendInt32(record, rows);
            AppendInt32(record, cols);
        }
        if (raw) {
            Emit(record);
            Emit(static_cast<const char*>(raw), count * static_cast<std::size_t>(info->elementWidth));
            return;
        }
        record.reserve(record.size() + count * static_cast<std::size_t>(info->elementWidth));
        for (std::size_t i = 0; i < count; ++i) {
            binaryAt(record, i);
        }
        Emit(record);
        return;
    }

    std::string line;
    AppendIndentation(line);
    line += info->tag;
    if (info->shape == DataShape::Array1D) {
        line += '\t';
        AppendInteger(line, cols);
        line += '\t';
    } else if (info->shape == DataShape::Array2D) {
        line += '\t';
        AppendInteger(line, rows);
        line += '\t';
        AppendInteger(line, cols);
        EmitLine(line);
        AppendIndentation(line);
    }
    // Rows without values would be empty lines only, which readers skip; a record of many empty rows would
    // otherwise turn a few bytes of a file read back into gigabytes written.
    const int writtenRows = cols > 0 || info->shape != DataShape::Array2D ? rows : 0;
    for (int r = 0; r < writtenRows; ++r) {
        for (int c = 0; c < cols; ++c) {
            line += "  ";
            textAt(line, static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) +
                             static_cast<std::size_t>(c));
            // A row of 25 values is written as 21 and then 4. A row of exactly 21 is followed by
            // an empty line, which does no harm because readers skip white space.
            if ((c + 1) % kWrapWidth == 0) {
                EmitLine(line);
            }
        }
        EmitLine(line);
        AppendIndentation(line);
    }
}

// Picks the record's shape from n and m and writes it in the current form. The scalar, 1-D and 2-D
// codes of an element type follow one another, so adding 1 or 2 to `elementType` gives the array
// forms.
template <typename T, typename Format>
void DataTextFile::WriteNumeric(int elementType, const T* values, int n, int m, Format format)
{
    if (mode_ != kWriting) {
        return;
    }
    int typeCode = elementType;
    int rows = 1;
    int cols = 1;
    // m is tested first: n = 1 with m = 5 is a 2-D record of one row, n = 5 with m = 1 a 1-D
    // record of five. When neither is above 1, one scalar is written.
    if (m > 1) {
        typeCode = elementType + 2;
        rows = std::max(n, 0);
        cols = m;
    } else if (n > 1) {
        typeCode = elementType + 1;
        cols = n;
    }
    // A null `values` writes zeros (false for bool), so the record still has the number of values
    // it declares.
    const auto valueAt = [values](std::size_t i) { return values ? values[i] : T{}; };
    // Four-byte types lie in memory as the binary form stores them and are copied in one go; bool
    // goes value by value, as does a null array.
    const void* raw = sizeof(T) == 4 ? values : nullptr;
    EmitNumeric(
        typeCode, rows, cols, raw,
        [&](std::string& out, std::size_t i) {
            const T v = valueAt(i);
            if constexpr (std::is_same_v<T, bool>) {
                out.push_back(v ? 1 : 0);
            } else {
                out.append(reinterpret_cast<const char*>(&v), sizeof v);
            }
        },
        [&](std::string& line, std::size_t i) { format(line, valueAt(i)); });
}

void DataTextFile::WriteBool(const bool* values, int n, int m)
{
    WriteNumeric(kTypeBool, values, n, m, [](std::string& line, bool v) { line += v ? "TAK" : "NIE"; });
}

void DataTextFile::WriteInt(const int* values, int n, int m)
{
    WriteNumeric(kTypeInt, values, n, m, [](std::string& line, int v) { AppendInteger(line, v); });
}

void DataTextFile::WriteFloat(const float* values, int n, int m)
{
    WriteNumeric(kTypeFloat, values, n, m, [](std::string& line, float v) { AppendFloat(line, v); });
}

void DataTextFile::WriteString(const char* text)
{
    WriteText(kTypeString, text);
}

void DataTextFile::WriteIdentifier(const char* text)
{
    WriteText(kTypeIdentifier, text);
}

void DataTextFile::WriteText(int typeCode, const char* text)
{
    if (mode_ != kWriting) {
        return;
    }
    std::string value(text ? text : "");
    value.resize(std::min<std::size_t>(value.size(), kMaxText));
    if (!textForm_) {
        std::string record(1, static_cast<char>(typeCode));
        // Counts the terminator even for an empty string, which gets length 1 and no further
        // bytes; ReadString relies on this.
        AppendInt32(record, static_cast<std::int32_t>(value.size() + 1));
        if (!value.empty()) {
            record += value;
            record += '\0';
        }
        Emit(record);
        return;
    }
    // Any white space would split the token, so it is stored as "_" like a space.
    std::replace_if(value.begin(), value.end(), IsSpace, '_');
    std::string line;
    AppendIndentation(line);
    // An identifier's text is a token of its own; an empty one would leave the next record's tag to be read
    // as its text and that record lost. The empty string reads back the same through every reader.
    if (typeCode == kTypeString || value.empty()) {
        line += "#STRING  \"";
        line += value;
        line += '"';
    } else {
        line += "#IDENTYFIKATOR  ";
        line += value;
    }
    EmitLine(line);
}

// Writes a record from its type code, the counterpart of ReadRecord. The code alone fixes the
// shape: a 1-D record takes its length from n, a scalar ignores both dimensions, and negative ones
// count as 0. `values` must already be in the element type of `typeCode`.
void DataTextFile::WriteRecord(int typeCode, const void* values, int n, int m)
{
    if (mode_ != kWriting || typeCode < 0 || typeCode >= kTypeCount) {
        return;
    }
    switch (typeCode) {
    case kTypeString:
    case kTypeIdentifier:
        WriteText(typeCode, static_cast<const char*>(values));
        return;
    case kTypeBegin:
        WriteBegin();
        return;
    case kTypeEnd:
        WriteEnd();
        return;
    default:
        break;
    }
    const DataTypeInfo* info = FindDataType(typeCode);
    const int rows = info->shape == DataShape::Array2D ? std::max(n, 0) : 1;
    const int cols = info->shape == DataShape::Array2D   ? std::max(m, 0)
                     : info->shape == DataShape::Array1D ? std::max(n, 0)
                                                         : 1;
    const auto* bytes = static_cast<const unsigned char*>(values);
    const auto width = static_cast<std::size_t>(info->elementWidth);
    EmitNumeric(
        typeCode, rows, cols, values, [](std::string&, std::size_t) {},
        [&](std::string& line, std::size_t i) { AppendElementText(line, typeCode, bytes + i * width); });
}

void DataTextFile::WriteBegin()
{
    if (mode_ != kWriting) {
        return;
    }
    if (!textForm_) {
        // The marker is a bare tag byte, 26, with no length or values, which ReadTag takes
        // directly as the type code.
        Emit("\x1a", 1);
        return;
    }
    std::string line;
    AppendIndentation(line);
    line += "#BEGIN";
    EmitLine(line);
    // Raised after the line is written, so #BEGIN stands at the outer level and the records after
    // it one tab deeper.
    ++indentation_;
}

void DataTextFile::WriteEnd()
{
    if (mode_ != kWriting) {
        return;
    }
    if (!textForm_) {
        Emit("\x1b", 1);
        return;
    }
    // Lowered before the line is written, so #END lines up with its #BEGIN; an #END without one
    // stays at level 0.
    indentation_ = std::max(indentation_ - 1, 0);
    std::string line;
    AppendIndentation(line);
    line += "#END";
    EmitLine(line);
}
