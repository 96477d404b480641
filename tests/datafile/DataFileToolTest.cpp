// The aqdata tool: what it prints for each form, and conversions that keep every record, its type and shape.
#include "DataFileTool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "datafile/DataTextFile.h"
#include "datafile/TypedTextFile.h"
#include "support/SystemFiles.h"

namespace {

// Writes one sample in either form and prints files through the tool, inside a temporary folder.
// The tests compare what comes out with kSampleRecords, so a record added to WriteSample needs its
// line there too.
class DataFileToolTest : public ::testing::Test {
protected:
    // A file with every kind of record the program's writers produce, plus shapes they never choose.
    void WriteSample(const std::string& path, bool text)
    {
        // No Close is called, so the file has to be complete once this object goes out of scope;
        // the tests read it straight after.
        DataTextFile out;
        ASSERT_EQ(out.Open(path.c_str(), true, text), 0);
        const float grid[4] = {1.0f, 2.0f, 3.0f, 4.5f};
        const bool flags[2] = {true, false};
        const std::int16_t shorts[1] = {-300};
        // Above 2147483647, the largest signed 32-bit value, so printing it as signed would show a
        // negative number.
        const std::uint32_t dword = 4000000000u;
        out.WriteFloat(grid, 2, 2);
        out.WriteBegin();
        out.WriteBool(flags, 2);
        out.WriteRecord(kTypeShort + 1, shorts, 1, 1); // a 1-D record of one value stays 1-D
        out.WriteRecord(kTypeDword, &dword, 1, 1);
        out.WriteIdentifier("oM3_");
        out.WriteEnd();
        out.WriteString("a b");
    }
    // Returns a value, and gtest's ASSERT macros work only in void functions, hence the EXPECT
    // here; on failure the tool's own message is shown.
    std::string Print(const std::string& path)
    {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(PrintDataFile(path, out, err), 0) << err.str();
        return out.str();
    }
    TempFolder folder;
};

// Records between #BEGIN and #END are indented by two spaces, and bools print as the Polish TAK
// and NIE. The string written as "a b" is expected as "a_b" in both forms.
const std::string kSampleRecords = "#FLOAT_ARRAY_2D [2 x 2]\n"
                                   "   1.000000 2.000000\n"
                                   "   3.000000 4.500000\n"
                                   "#BEGIN\n"
                                   "  #BOOL_ARRAY_1D [2] TAK NIE\n"
                                   "  #SHORT_ARRAY_1D [1] -300\n"
                                   "  #DWORD 4000000000\n"
                                   "  #IDENTYFIKATOR oM3_\n"
                                   "#END\n"
                                   "#STRING \"a_b\"\n";

TEST_F(DataFileToolTest, PrintsEveryRecordWithItsShapeAndNesting)
{
    WriteSample(folder.File("text.dat"), true);
    WriteSample(folder.File("binary.dat"), false);
    EXPECT_EQ(Print(folder.File("text.dat")), "form: text\n" + kSampleRecords);
    EXPECT_EQ(Print(folder.File("binary.dat")), "form: binary\n" + kSampleRecords);
}

TEST_F(DataFileToolTest, ConvertsBetweenTheFormsWithoutLosingARecord)
{
    const std::string text = folder.File("text.dat");
    const std::string binary = folder.File("binary.dat");
    const std::string back = folder.File("back.dat");
    WriteSample(text, true);
    std::ostringstream err;
    const char* toBinary[] = {"aqdata", "--to-binary", text.c_str(), binary.c_str()};
    std::ostringstream out;
    ASSERT_EQ(RunDataFileTool(4, toBinary, out, err), 0) << err.str();
    EXPECT_EQ(Print(binary), "form: binary\n" + kSampleRecords);
    const char* toText[] = {"aqdata", "--to-text", binary.c_str(), back.c_str()};
    ASSERT_EQ(RunDataFileTool(4, toText, out, err), 0) << err.str();
    // Compares raw bytes, so the round trip must restore separators and number spelling as well as
    // the values.
    EXPECT_EQ(TempFolder::Read(back), TempFolder::Read(text));
}

TEST_F(DataFileToolTest, PrintsOrvtFiles)
{
    const std::string path = folder.File("mp3.cfg");
    {
        TypedTextFile out;
        ASSERT_EQ(out.Open(path.c_str(), 2), 0);
        const bool random = true;
        const int count = 1;
        out.WriteBool(&random);
        out.WriteInt(&count);
        out.WriteString("my song.mp3");
        out.Close();
    }
    // Unlike the sample's string, this one keeps its space.
    EXPECT_EQ(Print(path), "form: ORVT, file version 1.000000, data version 1.000000\n"
                           "#BOOL TAK\n#INT 1\n#STRING \"my song.mp3\"\n");
}

TEST_F(DataFileToolTest, RejectsWhatItCannotReadAndBadCommandLines)
{
    TempFolder::Write(folder.File("junk.dat"), "not a data file at all, not at all");
    std::ostringstream out;
    std::ostringstream err;
    // Status 2 stands for a file that cannot be read, status 1 below for a bad command line, so a
    // caller can tell them apart.
    EXPECT_EQ(PrintDataFile(folder.File("junk.dat"), out, err), 2);
    EXPECT_EQ(PrintDataFile(folder.File("missing.dat"), out, err), 2);
    EXPECT_NE(err.str().find("not a data file"), std::string::npos);
    const char* noArgs[] = {"aqdata"};
    EXPECT_EQ(RunDataFileTool(1, noArgs, out, err), 1);
    const char* badOption[] = {"aqdata", "--to-pdf", "a", "b"};
    EXPECT_EQ(RunDataFileTool(4, badOption, out, err), 1);
}

// Crafted files: every one is printed and converted to its end, without a crash or a runaway loop, and the
// tool says what it could not read and where.
TEST_F(DataFileToolTest, CraftedFilesEndCleanlyAndSayWhereTheyFail)
{
    using namespace std::string_literals;
    // This header is 29 bytes long and the binary one 28, so the first record's offset in the
    // messages below is 29 or 28.
    const std::string text = "TXT\r\nORV_DATA_TEXT_FILE_v20\r\n";
    // The s suffix takes the length from the literal; without it the string would end at the first
    // NUL, right after BIN.
    const std::string binary = "BIN\0\0ORV_DATA_TEXT_FILE_v20\0"s;
    const std::string orvt = "ORVT\r\r\n#FLOAT\t1.0\t\r\r\n#FLOAT\t1.0\t\r\r\n";
    // With no columns there is nothing to print per row, but a plain loop over the rows would
    // still run 2147483647 times.
    const std::string manyEmptyRows = "\x14\xff\xff\xff\x7f\0\0\0\0"s; // #INT_ARRAY_2D 2147483647 x 0
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        const char* printed; // the records printed after the form line
        const char* message; // in what the tool says on stderr
    };
    // Offsets count from the start of the file: in the unknown tag case the 8 bytes of the first
    // #INT line follow the 29-byte header, so the bad tag is at 37. The ORVT header is 35 bytes,
    // and 31 is where its last value ends, before the tab and line end.
    const std::vector<Case> cases = {
        {"text scalar without its value", text + "#FLOAT", 3, "", "record 1 at byte 29 is cut short"},
        {"binary scalar without its value", binary + "\x15", 3, "", "record 1 at byte 28 is cut short"},
        {"binary string without its text", binary + "\x1a\x18\x09\0\0\0ab"s, 3, "#BEGIN\n",
         "record 2 at byte 29 is cut short"},
        {"unknown tag between records", text + "#INT 1\r\n#NOPE\r\n#INT 2\r\n", 3,
         "#INT 1\n(unknown tag)\n#INT 2\n", "record 2 at byte 37 has an unknown tag"},
        {"text rows without columns", text + "#INT_ARRAY_2D\t2147483647\t0\r\n", 0,
         "#INT_ARRAY_2D [2147483647 x 0]\n", ""},
        {"binary rows without columns", binary + manyEmptyRows, 0, "#INT_ARRAY_2D [2147483647 x 0]\n", ""},
        {"orvt rows without columns", orvt + "#INT_ARRAY_2D\t2147483647\t0\t\r\r\n", 0,
         "#INT_ARRAY_2D [2147483647 x 0]\n", ""},
        {"orvt record cut short", orvt + "#INT_ARRAY_1D\t\t3\t\r\r\n1\t2", 3, "",
         "record 1 (after byte 31) is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = folder.File("crafted.dat");
        TempFolder::Write(in, c.bytes);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(PrintDataFile(in, out, err), c.status);
        const std::string printed = out.str();
        // Drops the form line, which describes the file and is not a record.
        EXPECT_EQ(printed.substr(printed.find('\n') + 1), c.printed);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        if (c.bytes.starts_with("ORVT")) {
            continue;
        }
        // Converting keeps every whole record and no dangling tag of the broken one.
        const std::string converted = folder.File("converted.dat");
        for (const bool toText : {true, false}) {
            std::ostringstream convertErr;
            // Conversion reports the same status as printing, yet still leaves a file that reads
            // back with status 0 and holds the whole records.
            EXPECT_EQ(ConvertDataFile(in, converted, toText, convertErr), c.status) << convertErr.str();
            std::ostringstream again;
            EXPECT_EQ(PrintDataFile(converted, again, convertErr), 0) << convertErr.str();
            std::string expected = c.printed;
            // An unknown tag is printed as a marker but not converted, so the marker's 14
            // characters, line end included, are taken out: #INT 1, marker, #INT 2 becomes #INT 1,
            // #INT 2.
            for (std::size_t at; (at = expected.find("(unknown tag)\n")) != std::string::npos;) {
                expected.erase(at, 14);
            }
            const std::string reread = again.str();
            EXPECT_EQ(reread.substr(reread.find('\n') + 1), expected);
        }
    }
}

TEST_F(DataFileToolTest, WriteErrorsFailTheTool)
{
    WriteSample(folder.File("text.dat"), true);
    const std::string in = folder.File("text.dat");
    for (const char* option : {"--to-text", "--to-binary"}) {
        std::ostringstream out;
        std::ostringstream err;
        for (const std::string& device : aq_test::FullDevices()) {
            const char* args[] = {"aqdata", option, in.c_str(), device.c_str()};
            EXPECT_EQ(RunDataFileTool(4, args, out, err), 2) << option;
            // The messages of all devices tried with one option gather in err, so the search
            // includes the device's own path.
            EXPECT_NE(err.str().find(device + ": cannot be written"), std::string::npos);
        }
        // An existing folder cannot be opened as an output file, so this run fails on opening,
        // whatever the records are.
        const std::string folderOut = folder.Path().string();
        const char* intoFolder[] = {"aqdata", option, in.c_str(), folderOut.c_str()};
        EXPECT_EQ(RunDataFileTool(4, intoFolder, out, err), 2) << option;
    }
    std::ostringstream broken;
    // A stream with badbit set drops all output, so the tool must notice the stream's state and
    // not report success.
    broken.setstate(std::ios::badbit);
    std::ostringstream err;
    const char* print[] = {"aqdata", in.c_str()};
    EXPECT_EQ(RunDataFileTool(2, print, broken, err), 2);
}

} // namespace
