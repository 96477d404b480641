// DataTextFile: the reader and writer of the typed data files that hold every content and configuration
// file. It writes either form (text or binary) and reads both, telling them apart by the file's first bytes.
// A file holds typed records without names; the reader calls the reads in the writer's order.
//
// Usage: create one on the stack, Open, a fixed sequence of reads or writes, Close (or let it go out of
// scope). Failures are quiet: Open returns -1, and a read that found no record leaves LastType() at -1 and
// the caller's buffer as it was. Progress and failures of Open and Close are logged to files.tra.
//
// Limits on what a file may make a reader do (files come from outside, from content archives too):
// - A record's values must fit in the rest of the file: in the binary form at their element width, in the
//   text form at two bytes each (a character and a separator). A record that declares more, or whose values
//   run past the end of the file, is incomplete: nothing is stored or allocated, LastType() is -1, and the
//   reader is left at the end of the file. So an allocation never exceeds a small multiple of the file size.
// - Negative counts and dimensions count as 0; an element count above INT32_MAX is incomplete.
// - Reads into a caller's array never store more than its `capacity`; the extra values are consumed.
// - A text token of more than 255 characters is consumed whole and read as its first 255 (so as a tag it is
//   unknown); strings are cut to 255 characters on reading and on writing.
// - Blocks nested more than 255 deep are written at 255 TABs of indentation; reading does not count them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "datafile/DataTypes.h"
#include "datafile/FileBytes.h"

class DataTextFile {
public:
    // The text form indents nested blocks with one TAB each, at most this many; deeper blocks are written at
    // this depth (the format does not allow them, but they must not break the file).
    static constexpr int kMaxIndent = 255;

    DataTextFile() = default;
    virtual ~DataTextFile();
    DataTextFile(const DataTextFile&) = delete;
    DataTextFile& operator=(const DataTextFile&) = delete;

    // Opens `path` for reading (either form, found from the file), or for writing in the text form when
    // `textForm` is true, else in the binary form. Returns 0 when open; -1 when the file to read is missing,
    // not a regular file, larger than kMaxDataFileBytes, shorter than the 28 bytes of its header, has another
    // header or an unknown form. Opening for writing always returns 0
    // (a file that cannot be created loses the writes). An object that is still open is closed first.
    int Open(const char* path, bool forWriting = false, bool textForm = true);
    // Flushes and closes the file; harmless when nothing is open.
    void Close();

    // Numeric writes. With m > 1 a 2-D record of n rows and m columns (n x m values, row by row); otherwise
    // with n > 1 a 1-D record of n values; otherwise a scalar of values[0]. Writes with no file open for
    // writing are ignored.
    void WriteBool(const bool* values, int n = 1, int m = 1);
    void WriteInt(const int* values, int n = 1, int m = 1);
    void WriteFloat(const float* values, int n = 1, int m = 1);
    // A #STRING record; `text` is cut to 255 characters. The text form stores spaces (and any other white
    // space) as "_".
    void WriteString(const char* text);
    void WriteBegin();
    void WriteEnd();
    // An #IDENTYFIKATOR record, written like WriteString but without quotes in the text form (there an empty
    // identifier is written as an empty #STRING, since it has no token of its own).
    void WriteIdentifier(const char* text);
    // Any record, with its shape given by `typeCode` rather than chosen from n and m: numeric codes take
    // `values` in the binary form's layout (n values for 1-D, n x m for 2-D, one for a scalar), 24 and 25
    // take `values` as a NUL-terminated text, 26 and 27 nothing. Used to copy a file record by record.
    void WriteRecord(int typeCode, const void* values, int n, int m);

    // Numeric reads, accepting any numeric record: the record's tag gives the shape, the operation decides
    // the conversion (and in the binary form the bytes consumed per value: 1 for bool, 4 for int and float).
    // Without `allocate` the values go to `dest`, which holds `capacity` elements: values beyond it are
    // read and dropped, and LastN/LastM/LastElementCount still tell the record's size. With `allocate` they
    // go to a new array of exactly LastElementCount() elements that the caller frees with delete[]
    // (`dest` and `capacity` are then unused). Returns the array stored into. A read that finds no numeric
    // record, or a record whose values the rest of the file cannot hold, stores nothing, allocates nothing
    // and returns `dest` (nullptr with `allocate`); a missing or unknown record leaves LastType() at -1.
    bool* ReadBool(bool* dest, bool allocate, int capacity);
    int* ReadInt(int* dest, bool allocate, int capacity);
    float* ReadFloat(float* dest, bool allocate, int capacity);
    // Reads a #STRING or #IDENTYFIKATOR record into `buffer` (of `capacity` characters, 256 by default) as a
    // NUL-terminated text of at most 255 characters, spaces turned into "_". A numeric record is read as
    // signed 8-bit values into the buffer. No record: the buffer is untouched. Returns `buffer`.
    char* ReadString(char* buffer, int capacity = kMaxText + 1);
    // Reads the next record's tag only (where a layout has #BEGIN or #END) and keeps it as LastType().
    // Returns 0.
    int SkipTag();
    // Reads the next numeric record into a new array of the record's own element type (see DataValuePtr),
    // with its dimensions in n and m; null for no record, a non-numeric record or one the file cannot hold.
    DataValuePtr ReadValue(int& n, int& m);
    // As above; `count` receives the element count n x m.
    DataValuePtr ReadValue(int& count);
    // Reads the next record of any type: `typeCode` receives its typeCode (-1 for none, also for a record
    // whose values or text the file cannot deliver). Numeric records come back as ReadValue gives them,
    // #STRING and #IDENTYFIKATOR as a 256-character text as ReadString gives it, markers as null; so every
    // typeCode below 26 comes with a value.
    DataValuePtr ReadRecord(int& typeCode, int& n, int& m);
    // True when nothing but white space is left to read (or no file is open for reading).
    bool AtEnd() const;

    // Type number of the last record read: typeCode + 1 (1 "#BOOL" ... 28 "#END"), or -1 for none.
    int LastType() const { return lastType_; }
    int LastN() const { return lastN_; }
    int LastM() const { return lastM_; }
    int LastElementCount() const { return lastElementCount_; }
    int LastByteCount() const { return lastByteCount_; }
    bool IsTextForm() const { return textForm_; }
    // True from Open to Close, also after an Open for reading that failed (such an object reads nothing).
    bool IsOpen() const { return mode_ != 0; }
    // Where the last read's record began (its tag; for a read that found none, where the search started),
    // as a byte offset from the file's start, and its number counting from 1 for the first record after the
    // header. For messages that say where a file went wrong.
    std::size_t RecordOffset() const { return recordStart_; }
    int RecordNumber() const { return recordNumber_; }
    // True when the last read found a record whose dimensions or values the rest of the file does not hold
    // (a cut-off file); reading is then at the end of the file.
    bool LastRecordIncomplete() const { return incomplete_; }
    // True when the last read met a tag that is not one of the 28 (it is consumed; reading goes on after it).
    bool LastTagUnknown() const { return unknownTag_; }
    // True when the file open for writing could not be created or a write to it failed (a full disk); Close
    // reports the last of the buffered writes. The writes themselves stay quiet.
    bool WriteFailed() const { return writeFailed_; }
    const std::string& Path() const { return path_; }

private:
    enum : int { kClosed = 0, kReading = 1, kWriting = 2 };

    int ReadTag();
    // Goes back to `start`, where the tag just read began its search, to read the record again.
    void UnreadTag(std::size_t start);
    bool NextToken(const char*& begin, const char*& end);
    bool ReadDimensions(int typeCode, std::int64_t& n, std::int64_t& m);
    bool Fits(std::int64_t count, int width) const;
    void FailRecord();
    template <typename T, typename Convert>
    T* ReadNumeric(T* dest, bool allocate, int capacity, int binaryWidth, Convert convert);
    DataValuePtr ReadValueArray(int& n, int& m);

    void Emit(const char* text, std::size_t length);
    void Flush();
    void Emit(const std::string& text) { Emit(text.data(), text.size()); }
    void EmitLine(std::string& line);
    void AppendIndentation(std::string& line) const;
    template <typename BinaryAt, typename TextAt>
    void EmitNumeric(int typeCode, int rows, int cols, const void* raw, BinaryAt binaryAt, TextAt textAt);
    void WriteText(int typeCode, const char* text);
    template <typename T, typename Format>
    void WriteNumeric(int elementType, const T* values, int n, int m, Format format);

    std::string path_;
    FileBytes input_;
    std::size_t position_ = 0;
    std::size_t recordStart_ = 0;
    int recordNumber_ = 0;
    bool writeFailed_ = false;
    bool incomplete_ = false;
    bool unknownTag_ = false;
    std::FILE* output_ = nullptr;
    std::string outputBuffer_;
    int indentation_ = 0;
    int mode_ = kClosed;
    int lastType_ = -1;
    bool textForm_ = false;
    int lastByteCount_ = 0;
    int lastElementCount_ = 0;
    int lastN_ = 0;
    int lastM_ = 1;
};
