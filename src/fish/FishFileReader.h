// The typed-record reads of the fish loaders (skeleton, animation and skinned-mesh files) on top of
// DataTextFile. Every numeric read takes the record in its own element type and converts it, so 16-bit index
// lists and 32-bit bone numbers keep their exact values in both file forms, and every array comes back as a
// vector of exactly the values the record holds: callers check counts against sizes, never the other way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datafile/DataTextFile.h"

// The captions of the loader messages of the skeleton and mesh files (the text is the path or the text read).
inline constexpr const char* kCantFindFile = "Cant find file.";
inline constexpr const char* kInvalidFileFormat = "Invalide file format.";
inline constexpr const char* kInvalidVersion = "Invalide version.";

class FishFileReader {
public:
    FishFileReader() = default;
    FishFileReader(const FishFileReader&) = delete;
    FishFileReader& operator=(const FishFileReader&) = delete;

    // Opens a data file for reading; false when it is missing or not a data file. On a reader whose file did
    // not open every read fails, as at the end of a file.
    bool Open(const std::string& path);

    // Each read takes the next record. A record of the wrong kind is consumed and the read fails; at the end
    // of the file (or at an unknown tag) the read fails and Exhausted() becomes true.
    // #STRING or #IDENTYFIKATOR (a numeric record is read as 8-bit characters, as DataTextFile does).
    bool ReadString(std::string& out);
    // The first value of a numeric record of any type; floats outside the int range give 0.
    bool ReadInt(int& out);
    bool ReadFloat(float& out);
    // Every value of a numeric record of any type and shape, in row order.
    bool ReadFloats(std::vector<float>& out);
    bool ReadInts(std::vector<std::int32_t>& out);
    bool ReadShorts(std::vector<std::int16_t>& out);
    // Steps over one record of any kind (a #BEGIN, an #END, a label, a discarded array).
    bool Skip();

    // True once a read found no record at all: nothing further can be read.
    bool Exhausted() const { return exhausted_; }

private:
    template <typename T> bool ReadNumbers(std::vector<T>& out);

    DataTextFile file_;
    bool open_ = false;
    bool exhausted_ = true;
};
