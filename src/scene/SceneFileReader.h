// The typed-record reads that the scene loaders make, on top of DataTextFile, in a form that cannot overrun:
// every read allocates what the record itself holds and copies at most what the caller's field takes, and
// reports whether a record of a usable kind was there. Loaders of outside input use nothing else to read.
#pragma once

#include <string>
#include <vector>

#include "datafile/DataTextFile.h"

// A numeric record of any type and shape, converted to float (16-bit face indices and small integers are
// exact in float) together with its dimensions.
struct NumericArray {
    int rows = 0;              // count (1-D) or row count (2-D); 1 for a scalar
    int columns = 0;           // column count (2-D); 1 otherwise
    std::vector<float> values; // rows x columns values in row order

    // Rows usable as records of `width` values: the row count when the rows are at least that wide,
    // otherwise as many whole records as the values hold.
    int RowsOf(int width) const;
    // Value `column` of record `row` when records are `width` wide (0 outside the array).
    float At(int row, int column, int width) const;
};

class SceneFileReader {
public:
    SceneFileReader() = default;
    SceneFileReader(const SceneFileReader&) = delete;
    SceneFileReader& operator=(const SceneFileReader&) = delete;

    // Opens a data file for reading; false when it is missing or not a data file (reported as a content
    // problem). Reads on a reader whose file did not open all fail, as they do at the end of a file. The
    // file closes with the reader.
    bool Open(const std::string& path);

    // Each read takes the next record. On a missing record (end of file, unknown tag) or one of the wrong
    // kind the destination keeps its value and the result is false; the first such read of an open file is
    // reported as a content problem, with the record's number and byte offset.
    bool ReadString(std::string& out);
    bool ReadInt(int& out);
    bool ReadBool(bool& out);
    bool ReadFloat(float& out);
    // Stores up to `count` values of one float record into dest; returns the number of values the record
    // held (which may be more or fewer than count), or -1 when there was no numeric record.
    int ReadFloats(float* dest, int count);
    // A numeric record of any shape, as floats.
    bool ReadArray(NumericArray& out);
    // Steps over one #BEGIN or #END (or whatever record stands there); false when there was none.
    bool Skip();

    // The path given to Open.
    const std::string& Path() const { return path_; }

private:
    bool Failed(const char* expected);

    DataTextFile file_;
    std::string path_;
    bool open_ = false;
    bool reported_ = false;
};
