// DataFileBase: the base of the checked text file. It holds what a typed file object needs to describe itself
// in a log line (file name, kind name, versions) and its last error, reports errors and messages to
// OrvFile.tra, and gives the whole typed-file interface with default bodies that fail with error -1, so a
// subclass overrides only what it implements. Errors are negative codes; nothing is thrown.
#pragma once

#include <string>

#include "datafile/DataTypes.h"
#include "platform/WinTypes.h"

class DataFileBase {
public:
    // Error codes.
    static constexpr int kNotImplemented = -1;
    static constexpr int kCannotOpen = -2;
    static constexpr int kBadFormat = -3;
    static constexpr int kNoFileVersion = -4;
    static constexpr int kNoDataVersion = -5;
    static constexpr int kEndOfFile = -6;
    static constexpr int kUnknownType = -7;
    static constexpr int kWrongType = -8;
    static constexpr int kNotOpen = -9;

    // Message kinds.
    static constexpr int kOpeningToRead = 1;
    static constexpr int kOpeningToWrite = 2;
    static constexpr int kClosing = 3;

    DataFileBase() = default;
    DataFileBase(const DataFileBase&) = delete;
    DataFileBase& operator=(const DataFileBase&) = delete;

    // Writes a message line about opening (kind 1 read, 2 write) or closing (3) this file to OrvFile.tra,
    // with an optional extra text (printf format; at most 511 characters) appended when it has 2 or more
    // characters.
    virtual void Message(int kind, const char* format = nullptr, ...) __attribute__((format(printf, 3, 4)));
    // Records `code` as the last error and writes its error line to OrvFile.tra, with the parameter text made
    // from `format` (at most 511 characters) when one is given. Returns `code`.
    virtual int Error(int code, const char* format = nullptr, ...) __attribute__((format(printf, 3, 4)));
    virtual int LastError() { return lastError_; }
    // The text of an error code, in a buffer shared by all objects that the next call overwrites.
    virtual const char* ErrorText(int code);
    // Opens `path`; mode bits 1 read, 2 write. Returns 0 or an error code.
    virtual int Open(const char* path, int mode);
    // typeCode of the last record read or written (a negative error code when a tag could not be read).
    virtual int LastType() { return lastType_; }

    // Reads. Destinations hold `capacity` elements (text: characters, 256 by default); values beyond are
    // read and dropped. Results: the destination, or nullptr on failure.
    virtual char* ReadIdentifier(char* dest, int capacity = kMaxText + 1);
    virtual int ReadEnd();
    virtual int ReadBegin();
    virtual float* ReadFloat(float* dest, int capacity);
    virtual int* ReadInt(int* dest, int capacity);
    virtual DWORD* ReadDword(DWORD* dest, int capacity);
    virtual short* ReadShort(short* dest, int capacity);
    virtual WORD* ReadWord(WORD* dest, int capacity);
    virtual signed char* ReadChar(signed char* dest, int capacity);
    virtual BYTE* ReadByte(BYTE* dest, int capacity);
    virtual bool* ReadBool(bool* dest, int capacity);
    virtual char* ReadString(char* dest, int capacity = kMaxText + 1);
    // Reads that allocate: the result is a new array owned by the caller (see DataValuePtr), or null.
    virtual DataValuePtr ReadArray2D(int& n, int& m);
    virtual DataValuePtr ReadArray1D(int& n);
    // Reserved; nothing calls it. Sets the last error to -1 and returns 0.
    virtual int ReadReserved();
    // Reads any record: `typeCode` receives its typeCode; numeric records come back as an array of their own
    // element type with n and m, strings as 256 characters; markers and failures as null.
    virtual DataValuePtr ReadAny(int& typeCode, int& n, int& m);

    // Writes. Dimension rule: n = 1 and m = 1 a scalar; n = 1 and m != 1 a 2-D record of one row; n != 1 and
    // m = 1 a 1-D record of n values; otherwise 2-D. `comment` may be null. Results: 0 or an error code.
    virtual int WriteIdentifier(const char* text, const char* comment = nullptr);
    virtual int WriteEnd(const char* comment = nullptr);
    virtual int WriteBegin(const char* comment = nullptr);
    virtual int WriteFloat(const float* values, int n = 1, int m = 1, const char* comment = nullptr);
    virtual int WriteInt(const int* values, int n = 1, int m = 1, const char* comment = nullptr);
    virtual int WriteDword(const DWORD* values, int n = 1, int m = 1, const char* comment = nullptr);
    virtual int WriteShort(const short* values, int n = 1, int m = 1, const char* comment = nullptr);
    virtual int WriteWord(const WORD* values, int n = 1, int m = 1, const char* comment = nullptr);
    virtual int WriteChar(const signed char* values, int n = 1, int m = 1, const char* comment = nullptr);
    virtual int WriteByte(const BYTE* values, int n = 1, int m = 1, const char* comment = nullptr);
    virtual int WriteBool(const bool* values, int n = 1, int m = 1, const char* comment = nullptr);
    virtual int WriteString(const char* text, const char* comment = nullptr);
    // Reserved; nothing calls it.
    virtual int WriteReserved();
    // Writes a record of `typeCode`: numeric codes by their element type with (values, n, m), 24 and 25 as
    // strings with `values` as the text, 26 and 27 as markers. Another code gives error -7.
    virtual int WriteTyped(int typeCode, const void* values, int n, int m, const char* comment);
    virtual int Close();
    virtual ~DataFileBase() = default;

    float FileVersion() const { return fileVersion_; }
    float DataVersion() const { return dataVersion_; }
    const char* KindName() const { return kindName_; }
    const std::string& FileName() const { return fileName_; }
    // Dimensions of the last record read or written (1 and 1 for a scalar).
    int N() const { return n_; }
    int M() const { return m_; }

protected:
    int lastError_ = 0;
    int lastType_ = 0;
    float fileVersion_ = 1.0f;
    char kindName_[8] = "NULL";
    float dataVersion_ = 1.0f;
    int n_ = 0;
    int m_ = 0;
    int position_ = -1;
    std::string fileName_;
    int systemError_ = 0; // errno of the last failed open, for the text of error -2
};
