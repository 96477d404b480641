// The aqdata tool: what it prints for each form, and conversions that keep every record, its type and shape.
#include "DataFileTool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TempFolder.h"
#include "datafile/DataTextFile.h"
#include "datafile/TypedTextFile.h"

namespace {

class DataFileToolTest : public ::testing::Test {
protected:
    // A file with every kind of record the program's writers produce, plus shapes they never choose.
    void WriteSample(const std::string& path, bool text)
    {
        DataTextFile out;
        ASSERT_EQ(out.Open(path.c_str(), true, text), 0);
        const float grid[4] = {1.0f, 2.0f, 3.0f, 4.5f};
        const bool flags[2] = {true, false};
        const std::int16_t shorts[1] = {-300};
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
    std::string Print(const std::string& path)
    {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(PrintDataFile(path, out, err), 0) << err.str();
        return out.str();
    }
    TempFolder folder;
};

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
    EXPECT_EQ(Print(path), "form: ORVT, file version 1.000000, data version 1.000000\n"
                           "#BOOL TAK\n#INT 1\n#STRING \"my song.mp3\"\n");
}

TEST_F(DataFileToolTest, RejectsWhatItCannotReadAndBadCommandLines)
{
    TempFolder::Write(folder.File("junk.dat"), "not a data file at all, not at all");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(PrintDataFile(folder.File("junk.dat"), out, err), 2);
    EXPECT_EQ(PrintDataFile(folder.File("missing.dat"), out, err), 2);
    EXPECT_NE(err.str().find("not a data file"), std::string::npos);
    const char* noArgs[] = {"aqdata"};
    EXPECT_EQ(RunDataFileTool(1, noArgs, out, err), 1);
    const char* badOption[] = {"aqdata", "--to-pdf", "a", "b"};
    EXPECT_EQ(RunDataFileTool(4, badOption, out, err), 1);
}

} // namespace
