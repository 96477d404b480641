// TypedTextFile: the checked text file ("ORVT" form). Every read names the type it expects and fails with an
// error line in OrvFile.tra when the file holds another; strings keep their spaces; comments in braces may
// stand anywhere. Written with CR CR LF line ends; read with any line end, since the scanner ignores layout.
//
// Reading scans the whole file in memory. Limits on what a file may make a reader do:
// - Values that do not fit the caller's destination (its `capacity`) are scanned and dropped.
// - ReadAny (and the array reads) allocate only when the rest of the file can hold the declared values at
//   two characters each; a larger count is error -6 without an allocation.
// - The file ending inside a record (values missing, a string without its closing quote) is error -6; a
//   comment without its "}" runs to the end of the file.
// - Tags and digit runs longer than 255 characters are consumed whole and read as their first 255; strings
//   keep at most 255 characters, on reading and on writing.
// - Blocks nested more than 255 deep are written at 255 TABs of indentation.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "datafile/DataFileBase.h"
#include "datafile/FileBytes.h"

class TypedTextFile : public DataFileBase {
public:
    static constexpr int kMaxIndent = 255;

    TypedTextFile();
    ~TypedTextFile() override;

    // Mode 1 reads: checks the "ORVT" magic (-3) and reads the file and data versions. Mode 2 writes: the
    // file is created or emptied, then the magic and the two version records are written. Mode 3 does both
    // checks of mode 1 and appends what is written to the end of the file. -2 when the file cannot be opened.
    // An object that is still open is closed first.
    int Open(const char* path, int mode) override;
    int Close() override;

    char* ReadIdentifier(char* dest, int capacity = kMaxText + 1) override;
    int ReadEnd() override;
    int ReadBegin() override;
    float* ReadFloat(float* dest, int capacity) override;
    int* ReadInt(int* dest, int capacity) override;
    DWORD* ReadDword(DWORD* dest, int capacity) override;
    short* ReadShort(short* dest, int capacity) override;
    WORD* ReadWord(WORD* dest, int capacity) override;
    signed char* ReadChar(signed char* dest, int capacity) override;
    BYTE* ReadByte(BYTE* dest, int capacity) override;
    bool* ReadBool(bool* dest, int capacity) override;
    char* ReadString(char* dest, int capacity = kMaxText + 1) override;
    DataValuePtr ReadArray2D(int& n, int& m) override;
    DataValuePtr ReadArray1D(int& n) override;
    int ReadReserved() override;
    DataValuePtr ReadAny(int& typeCode, int& n, int& m) override;

    int WriteIdentifier(const char* text, const char* comment = nullptr) override;
    int WriteEnd(const char* comment = nullptr) override;
    int WriteBegin(const char* comment = nullptr) override;
    int WriteFloat(const float* values, int n = 1, int m = 1, const char* comment = nullptr) override;
    int WriteInt(const int* values, int n = 1, int m = 1, const char* comment = nullptr) override;
    int WriteDword(const DWORD* values, int n = 1, int m = 1, const char* comment = nullptr) override;
    int WriteShort(const short* values, int n = 1, int m = 1, const char* comment = nullptr) override;
    int WriteWord(const WORD* values, int n = 1, int m = 1, const char* comment = nullptr) override;
    int WriteChar(const signed char* values, int n = 1, int m = 1, const char* comment = nullptr) override;
    int WriteByte(const BYTE* values, int n = 1, int m = 1, const char* comment = nullptr) override;
    int WriteBool(const bool* values, int n = 1, int m = 1, const char* comment = nullptr) override;
    int WriteString(const char* text, const char* comment = nullptr) override;
    int WriteReserved() override;
    int WriteTyped(int typeCode, const void* values, int n, int m, const char* comment) override;

    bool IsOpen() const { return reading_ || output_ != nullptr; }
    // How far the scanners have read, in bytes from the file's start (for messages that say where a file went
    // wrong).
    std::size_t ScanOffset() const { return inputPos_; }
    // The nesting depth of the blocks written so far.
    int Indentation() const { return indentation_; }

private:
    // Scanners over the file in memory; each reports error -6 itself when the file ends first.
    int ScanTag(std::string& text);
    bool ScanRun(bool withDot, std::string_view& run);
    bool ScanInteger(std::int64_t& value);
    bool ScanFloat(float& value);
    bool ScanBool(bool& value);
    bool ScanString(char* dest, int capacity);
    void SkipComment();
    bool AtEnd() const { return inputPos_ >= input_.size; }

    template <typename T, typename ScanOne>
    T* ReadTyped(T* dest, int capacity, int elementType, const char* name, ScanOne scanOne);
    char* ReadText(char* dest, int capacity, int typeCode, const char* name);
    DataValuePtr ReadShaped(DataShape shape, const char* name, int& typeCode, int& n, int& m);

    template <typename T, typename Format>
    int WriteTypedValues(int elementType, const T* values, int n, int m, const char* comment, Format format);
    int WriteText(int typeCode, const char* text, const char* comment);
    int WriteMarker(int typeCode, const char* comment);
    void AppendIndentation(std::string& line) const;
    void AppendComment(std::string& line, const char* comment) const;
    void Emit(const std::string& text);
    void CloseFile();

    FileBytes input_;
    std::size_t inputPos_ = 0;
    bool reading_ = false;
    std::FILE* output_ = nullptr;
    std::string indentText_;
    int indentation_ = 0;
};
