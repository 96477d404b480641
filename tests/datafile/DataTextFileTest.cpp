// DataTextFile: both forms written and read back, the exact bytes of each form, form recognition, and reads
// of malformed files (short records, huge counts, long tokens) that must neither crash nor over-read.
#include "datafile/DataTextFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LogTail.h"
#include "TempFolder.h"
#include "support/SystemFiles.h"

namespace {

using namespace std::string_literals;

// Runs a test once per form: the parameter is true for text and false for binary. GoogleTest
// builds a new fixture object for every run, so folder and path are made anew and the two forms do
// not share a file.
class DataTextFileTest : public ::testing::TestWithParam<bool> {
protected:
    bool Text() const { return GetParam(); }
    TempFolder folder;
    // Built from folder, which therefore has to stay declared above it: members are initialised in
    // declaration order.
    std::string path = folder.File("data.dat");
};

TEST_P(DataTextFileTest, EveryWrittenRecordReadsBack)
{
    const bool flags[3] = {true, false, true};
    const int scalar = -42;
    std::vector<int> ints(25);
    for (int i = 0; i < 25; ++i) {
        // Gives -7, 993, 1993 and so on up to 23993. No two values are equal, so a dropped or
        // swapped element shows in the comparison.
        ints[static_cast<std::size_t>(i)] = i * 1000 - 7;
    }
    std::vector<float> grid(3 * 25);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // Steps of 0.25 from -3.5 to 15 are exact in binary and fit in the six decimals of the
        // text form, so the grids can be compared with == after either round trip.
        grid[i] = static_cast<float>(i) * 0.25f - 3.5f;
    }
    const float half = 0.5f;
    {
        // The writer has a block of its own, so it is destroyed, and its file finished, before the
        // reader opens the same path.
        DataTextFile out;
        ASSERT_EQ(out.Open(path.c_str(), true, Text()), 0);
        out.WriteBool(flags, 3);
        out.WriteBool(flags + 1);
        out.WriteInt(&scalar);
        out.WriteBegin();
        out.WriteInt(ints.data(), 25);
        out.WriteBegin();
        out.WriteFloat(grid.data(), 3, 25);
        out.WriteEnd();
        out.WriteEnd();
        out.WriteFloat(&half);
        out.WriteString("my scene");
        out.WriteString("");
        // One row of four becomes a 2-D record, not a 1-D one. The reader below sees type 21 for
        // it, which is code 20 plus one.
        out.WriteInt(ints.data(), 1, 4);
    }

    DataTextFile in;
    ASSERT_EQ(in.Open(path.c_str()), 0);
    EXPECT_EQ(in.IsTextForm(), Text());
    bool gotFlags[3] = {};
    in.ReadBool(gotFlags, false, 3);
    // LastType is one more than the record's code: a 1-D bool array has code 1 and reports 2, and
    // a scalar int has code 18 and reports 19.
    EXPECT_EQ(in.LastType(), 2);
    EXPECT_TRUE(gotFlags[0] && !gotFlags[1] && gotFlags[2]);
    // Starts as the opposite of the stored false, so a read that stored nothing would fail the
    // check.
    bool single = true;
    in.ReadBool(&single, false, 1);
    EXPECT_FALSE(single);
    int gotScalar = 0;
    in.ReadInt(&gotScalar, false, 1);
    EXPECT_EQ(gotScalar, -42);
    EXPECT_EQ(in.LastType(), 19);
    // Block marks carry no value, so SkipTag steps over them. BEGIN has code 26 and reports 27;
    // END has code 27 and reports 28.
    in.SkipTag();
    EXPECT_EQ(in.LastType(), 27);
    // With true as the second argument the reader allocates an array of the record's own size, and
    // the capacity of 0 does not limit it. The caller owns the array and must release it with
    // delete[].
    int* gotInts = in.ReadInt(nullptr, true, 0);
    ASSERT_NE(gotInts, nullptr);
    EXPECT_EQ(in.LastElementCount(), 25);
    EXPECT_EQ(std::vector<int>(gotInts, gotInts + 25), ints);
    delete[] gotInts;
    in.SkipTag();
    std::vector<float> gotGrid(grid.size());
    // A 2-D record is read as one flat run of values. The capacity counts elements, here 3 * 25 =
    // 75, and the shape is available afterwards from LastN and LastM.
    in.ReadFloat(gotGrid.data(), false, static_cast<int>(gotGrid.size()));
    EXPECT_EQ(in.LastN(), 3);
    EXPECT_EQ(in.LastM(), 25);
    EXPECT_EQ(gotGrid, grid);
    in.SkipTag();
    EXPECT_EQ(in.LastType(), 28);
    in.SkipTag();
    float gotHalf = 0.0f;
    in.ReadFloat(&gotHalf, false, 1);
    EXPECT_EQ(gotHalf, 0.5f);
    char text[256] = "untouched";
    in.ReadString(text);
    // Both forms give an underscore for the space, but at different moments: the text writer
    // replaces it on the way out, the binary reader on the way in.
    EXPECT_STREQ(text, "my_scene");
    in.ReadString(text);
    EXPECT_STREQ(text, "");
    int row[4] = {};
    in.ReadInt(row, false, 4);
    EXPECT_EQ(in.LastType(), 21);
    EXPECT_EQ(in.LastN(), 1);
    EXPECT_EQ(in.LastM(), 4);
    EXPECT_EQ(row[3], ints[3]);
    // Past the last record a read reports type -1 and leaves the destination alone; 99 is a marker
    // that would show a stray store.
    int after = 99;
    in.ReadInt(&after, false, 1);
    EXPECT_EQ(in.LastType(), -1);
    EXPECT_EQ(after, 99);
}

// Runs the parameterised tests for both forms. The lambda turns the parameter into the suffix Text
// or Binary, so a failing test name tells which form broke.
INSTANTIATE_TEST_SUITE_P(BothForms, DataTextFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Text" : "Binary"; });

} // namespace

namespace {

const std::string kTextPreamble = "TXT\r\nORV_DATA_TEXT_FILE_v20\r\n";
// The s suffix keeps the zero bytes; a plain literal would end at the first one, after "BIN". The
// whole preamble is 5 + 22 + 1 = 28 bytes, a length the recognition cases below rely on when they
// cut it.
const std::string kBinaryPreamble = "BIN\0\0ORV_DATA_TEXT_FILE_v20\0"s;

// Copies the four bytes in the machine's own order, so 3 becomes 03 00 00 00 on a little-endian
// machine. The literal byte strings in this test program assume that order too.
std::string Int32Bytes(std::int32_t v)
{
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

class DataTextFileFixture : public ::testing::Test {
protected:
    // Writes one file through the callback and returns its bytes. The file is closed before it is
    // read, so nothing is left in a buffer. The Open check is an EXPECT because an ASSERT returns
    // without a value and does not compile in a function that returns a string.
    template <typename Write> std::string Written(bool text, Write write)
    {
        DataTextFile out;
        EXPECT_EQ(out.Open(path.c_str(), true, text), 0);
        write(out);
        out.Close();
        return TempFolder::Read(path);
    }
    // Places hand-made bytes at the path the tests open, so a reader can be given files that the
    // writer would not produce.
    void Store(const std::string& bytes) { TempFolder::Write(path, bytes); }
    TempFolder folder;
    std::string path = folder.File("data.dat");
};

TEST_F(DataTextFileFixture, TheDescribedExampleHasTheseExactBytesInBothForms)
{
    const auto example = [](DataTextFile& out) {
        const float half = 0.5f;
        const int values[3] = {1, 2, 3};
        out.WriteFloat(&half);
        out.WriteBegin();
        out.WriteInt(values, 3);
        out.WriteEnd();
        out.WriteString("my scene");
    };
    // Floats get six decimals, values are set off by two spaces, and a record inside a block is
    // indented by one tab. The block marks themselves stand at the outer level.
    EXPECT_EQ(Written(true, example), kTextPreamble +
                                          "#FLOAT  0.500000\r\n#BEGIN\r\n\t#INT_ARRAY_1D\t3\t  1  2  3\r\n"
                                          "#END\r\n#STRING  \"my_scene\"\r\n");
    const float half = 0.5f;
    // Each record starts with one byte holding its code: 0x15 is 21 for a scalar float, 0x1a is 26
    // for BEGIN, 0x13 is 19 for a 1-D int array with its count of 3, 0x1b is 27 for END and 0x18
    // is 24 for a string. The string length 9 counts eight characters and the closing zero, and
    // the space is stored unchanged.
    EXPECT_EQ(Written(false, example), kBinaryPreamble + "\x15"s +
                                           std::string(reinterpret_cast<const char*>(&half), 4) +
                                           "\x1a\x13"s + Int32Bytes(3) + Int32Bytes(1) + Int32Bytes(2) +
                                           Int32Bytes(3) + "\x1b\x18"s + Int32Bytes(9) + "my scene\0"s);
}

TEST_F(DataTextFileFixture, TextLayoutChoosesShapeWrapsAtTwentyOneAndIndentsBlocks)
{
    std::vector<int> ints(25);
    std::vector<float> grid(3 * 25, 1.0f);
    for (int i = 0; i < 25; ++i) {
        ints[static_cast<std::size_t>(i)] = i;
    }
    const std::string text = Written(true, [&](DataTextFile& out) {
        // The arguments n and m choose the shape: 1 by 1 is written as a scalar, n by 1 as a 1-D
        // array, and 1 by 4 as a 2-D array although it has a single row.
        out.WriteInt(ints.data(), 1, 1);
        out.WriteInt(ints.data(), 4, 1);
        out.WriteInt(ints.data(), 1, 4);
        // Exactly 21 values reach the wrapping point, so the wrap after the last value and the end
        // of the record give two line breaks in a row.
        out.WriteInt(ints.data(), 21);
        out.WriteBegin();
        out.WriteFloat(grid.data(), 3, 25);
        out.WriteEnd();
    });
    std::string one21;
    for (int i = 0; i < 21; ++i) {
        one21 += "  " + std::to_string(i);
    }
    std::string row = "\t";
    for (int i = 0; i < 21; ++i) {
        row += "  1.000000";
    }
    // A row of 25 values wraps after 21 and leaves four. The continuation line has no tab, even
    // inside a block; the indentation is written once at the start of a row.
    row += "\r\n  1.000000  1.000000  1.000000  1.000000\r\n";
    EXPECT_EQ(text,
              kTextPreamble +
                  "#INT  0\r\n#INT_ARRAY_1D\t4\t  0  1  2  3\r\n#INT_ARRAY_2D\t1\t4\r\n  0  1  2  3\r\n" +
                  "#INT_ARRAY_1D\t21\t" + one21 + "\r\n\r\n#BEGIN\r\n\t#FLOAT_ARRAY_2D\t3\t25\r\n" + row +
                  row + row + "#END\r\n");
}

TEST_F(DataTextFileFixture, DeepNestingStopsIndentingAt255Tabs)
{
    const std::string text = Written(true, [](DataTextFile& out) {
        // Goes deeper than the 255 tabs the writer puts out at most; the checks below look at the
        // record at the bottom and at the way back up.
        for (int i = 0; i < 300; ++i) {
            out.WriteBegin();
        }
        const bool yes = true;
        out.WriteBool(&yes);
        for (int i = 0; i < 300; ++i) {
            out.WriteEnd();
        }
        out.WriteEnd(); // one too many: the indentation stays at 0
        out.WriteBool(&yes);
    });
    // The line break in front makes this match exactly 255 tabs, and the next check rules out a
    // longer run anywhere in the file.
    EXPECT_NE(text.find("\r\n" + std::string(255, '\t') + "#BOOL  TAK\r\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(256, '\t')), std::string::npos);
    // The last matching END and the surplus one both stand at the margin, and so does the record
    // after them, so the depth did not go below zero.
    EXPECT_NE(text.find("\r\n#END\r\n#END\r\n#BOOL  TAK\r\n"), std::string::npos);
}

TEST_F(DataTextFileFixture, EveryNumericRecordTypeReadsBackWithItsOwnWidth)
{
    // Two values per type, read by ReadValue as scalar, 1-D (2 values) and 2-D (1 x 2) records of each form.
    struct Case {
        // Code of the scalar record. Adding 1 gives the 1-D code and adding 2 the 2-D code of the
        // same element type, which the binary file below uses directly.
        int element;
        const char* tokens[2];
        std::string bytes; // the two values in the record's own width
    };
    const std::int32_t minusSeven = -7;
    const float quarter = -0.25f;
    const float big = 1.5e6f;
    // The bytes are the little-endian values: 258 is 0x0102 and gives 02 01, -2 as a short gives
    // fe ff, and 4000000000 is 0xee6b2800 and gives 00 28 6b ee. That last value exceeds a signed
    // int, and "+12" checks that a leading plus is accepted.
    const std::vector<Case> cases = {
        {0, {"TAK", "NIE"}, "\x01\x00"s},
        {3, {"200", "7"}, "\xc8\x07"s},
        {6, {"-5", "65"}, "\xfb\x41"s},
        {9, {"65535", "258"}, "\xff\xff\x02\x01"s},
        {12, {"-2", "300"}, "\xfe\xff\x2c\x01"s},
        {15, {"4000000000", "1"}, "\x00\x28\x6b\xee\x01\x00\x00\x00"s},
        {18, {"-7", "+12"}, std::string(reinterpret_cast<const char*>(&minusSeven), 4) + Int32Bytes(12)},
        {21,
         {"-0.25", "1.5e6"},
         std::string(reinterpret_cast<const char*>(&quarter), 4) +
             std::string(reinterpret_cast<const char*>(&big), 4)},
    };
    for (const Case& c : cases) {
        const std::size_t width = c.bytes.size() / 2;
        const std::string tag = FindDataType(c.element)->tag;
        // Three records in a row from the same two tokens: a scalar with the first, then a 1-D and
        // a 2-D array with both.
        const std::string text = kTextPreamble + tag + "  " + c.tokens[0] + "\r\n" + tag +
                                 "_ARRAY_1D\t2\t  " + c.tokens[0] + "  " + c.tokens[1] + "\r\n" + tag +
                                 "_ARRAY_2D\t1\t2\r\n  " + c.tokens[0] + "  " + c.tokens[1] + "\r\n";
        // The binary twin of the text above: a code byte, then the dimensions with n before m,
        // then the values packed at their own width.
        const std::string binary = kBinaryPreamble + static_cast<char>(c.element) + c.bytes.substr(0, width) +
                                   static_cast<char>(c.element + 1) + Int32Bytes(2) + c.bytes +
                                   static_cast<char>(c.element + 2) + Int32Bytes(1) + Int32Bytes(2) + c.bytes;
        for (const std::string& file : {text, binary}) {
            SCOPED_TRACE(tag + (file == text ? " text" : " binary"));
            Store(file);
            DataTextFile in;
            ASSERT_EQ(in.Open(path.c_str()), 0);
            int n = 0;
            int m = 0;
            DataValuePtr scalar = in.ReadValue(n, m);
            ASSERT_TRUE(scalar);
            EXPECT_EQ(in.LastType(), c.element + 1);
            EXPECT_EQ(std::string(static_cast<const char*>(scalar.get()), width), c.bytes.substr(0, width));
            int count = 0;
            // This overload reports a single total count instead of a shape.
            DataValuePtr list = in.ReadValue(count);
            ASSERT_TRUE(list);
            EXPECT_EQ(count, 2);
            EXPECT_EQ(std::string(static_cast<const char*>(list.get()), 2 * width), c.bytes);
            DataValuePtr grid = in.ReadValue(n, m);
            ASSERT_TRUE(grid);
            EXPECT_EQ(in.LastType(), c.element + 3);
            EXPECT_EQ(n, 1);
            EXPECT_EQ(m, 2);
            // Counts bytes, not elements: two shorts give 4, two floats give 8.
            EXPECT_EQ(in.LastByteCount(), static_cast<int>(2 * width));
            EXPECT_EQ(std::string(static_cast<const char*>(grid.get()), 2 * width), c.bytes);
        }
    }
}

TEST_F(DataTextFileFixture, TextReadingSkipsNotesAndUnknownTagsAndConvertsTokens)
{
    // The first read has to pass over "a note", and the later records each carry a token form that
    // the expectations below explain one by one.
    Store(kTextPreamble + "a note #BOOL_ARRAY_1D 3 TAK NIE tak #NOT_A_TAG #BOOL_ARRAY_1D 3 TAK NIE tak "
                          "#STRING \"\" #STRING xy #IDENTYFIKATOR \"quoted\" #INT 12abc #FLOAT 2.5e2");
    DataTextFile in;
    ASSERT_EQ(in.Open(path.c_str()), 0);
    bool flags[3] = {};
    in.ReadBool(flags, false, 3);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    EXPECT_FALSE(flags[2]);
    int dummy = 5;
    in.ReadInt(&dummy, false, 1); // meets the unknown tag: consumed, nothing stored
    EXPECT_EQ(in.LastType(), -1);
    EXPECT_EQ(dummy, 5);
    int count = 0;
    // The tokens are the same as for ReadBool above, yet the third byte is 1 here: ReadValue takes
    // lower-case "tak" as true, while ReadBool gives false for it.
    DataValuePtr value = in.ReadValue(count);
    ASSERT_TRUE(value);
    EXPECT_EQ(std::string(static_cast<const char*>(value.get()), 3), "\x01\x00\x01"s);
    char text[256] = "x";
    EXPECT_STREQ(in.ReadString(text), "");
    strcpy(text, "x");
    // Text without quotes in a STRING record yields an empty string. The buffer was set to "x"
    // first, so the result shows that the terminator was stored.
    EXPECT_STREQ(in.ReadString(text), "");
    // An identifier is a bare token, so quotes around it are ordinary characters and stay in the
    // result.
    EXPECT_STREQ(in.ReadString(text), "\"quoted\"");
    int i = 0;
    in.ReadInt(&i, false, 1);
    // Conversion stops at the first character that is not part of the number, so "12abc" gives 12;
    // the float below does accept an exponent, and "2.5e2" gives 250.
    EXPECT_EQ(i, 12);
    float f = 0.0f;
    in.ReadFloat(&f, false, 1);
    EXPECT_EQ(f, 250.0f);
}

TEST_F(DataTextFileFixture, AReadStoresAtMostTheCapacityOrAllocatesExactly)
{
    const int values[6] = {1, 2, 3, 4, 5, 6};
    for (const bool text : {true, false}) {
        Written(text, [&](DataTextFile& out) {
            out.WriteInt(values, 2, 3);
            out.WriteInt(values, 6);
            out.WriteInt(values);
        });
        DataTextFile in;
        ASSERT_EQ(in.Open(path.c_str()), 0);
        // The fourth slot lies beyond the capacity of 3 passed below; its -1 must survive the
        // read.
        int small[4] = {0, 0, 0, -1};
        EXPECT_EQ(in.ReadInt(small, false, 3), small);
        EXPECT_EQ(small[2], 3);
        EXPECT_EQ(small[3], -1);
        // Reports the size declared in the file, 2 * 3 = 6, not the three values that were stored.
        // A caller can compare it with its capacity to notice that values were dropped.
        EXPECT_EQ(in.LastElementCount(), 6);
        // Asking for allocation takes precedence over the destination: small is ignored and a new
        // array comes back.
        int* all = in.ReadInt(small, true, 0);
        ASSERT_NE(all, small);
        EXPECT_EQ(std::vector<int>(all, all + 6), std::vector<int>(values, values + 6));
        delete[] all;
        int last = 0;
        in.ReadInt(&last, false, 1); // still in step after the dropped values
        EXPECT_EQ(last, 1);
    }
}

TEST_F(DataTextFileFixture, FormRecognition)
{
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        // Null stands for the general rejection line that is put together in the loop; otherwise
        // this is the exact second log line.
        const char* logLine;
    };
    const std::string header = "ORV_DATA_TEXT_FILE_v20";
    // The accepted cases each hold one int of 4, which the loop reads back. Three rejected ones
    // are shorter than the 28-byte binary preamble, with 20, 27 and 27 bytes, while the last one
    // is long enough and fails on its version digits.
    const std::vector<Case> cases = {
        {"text", kTextPreamble + "#INT  4\r\n", 0, "Plik jest plikiem TXT"},
        {"text with LF", "TXT\n" + header + "\n#INT 4\n", 0, "Plik jest plikiem TXT"},
        {"binary", kBinaryPreamble + "\x12\x04\0\0\0"s, 0, "Plik jest plikiem BIN"},
        {"unknown form", "ABC\0\0"s + header + '\0', -1,
         "############ N I E  Z N A N Y  R O D Z A J  P L I K U ############"},
        {"short", kBinaryPreamble.substr(0, 20), -1, nullptr},
        {"header without its terminator", kBinaryPreamble.substr(0, 27), -1, nullptr},
        {"text header without a record", "TXT\n" + header + "\n", -1, nullptr},
        {"other header", "TXT\r\nORV_DATA_TEXT_FILE_v21\r\n", -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.bytes);
        // Made before Open, because it returns what is logged after its construction.
        const LogTail log(g_filesLog);
        DataTextFile in;
        EXPECT_EQ(in.Open(path.c_str()), c.result);
        const std::string notAFile =
            "************ P L I K  N I E  J E S T  P L I K I E M  DataTextFile  L U B  B R A K"
            "  P L I K U: " +
            path + " ************ ";
        const std::vector<std::string> lines = log.Lines();
        // An ASSERT, since the next lines index both elements and must not run with fewer.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Otwieram plik " + path);
        EXPECT_EQ(lines[1], c.logLine ? c.logLine : notAFile);
        int v = 0;
        in.ReadInt(&v, false, 1);
        // After a rejected Open the read finds nothing and v keeps its 0.
        EXPECT_EQ(v, c.result == 0 ? 4 : 0);
    }
    const LogTail log(g_filesLog);
    DataTextFile in;
    EXPECT_EQ(in.Open(folder.File("missing.dat").c_str()), -1);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(DataTextFileFixture, OpenAndCloseLogTheirLines)
{
    const LogTail log(g_filesLog);
    // Empty callbacks, so the lines come from Open and Close alone. Four lines in total also show
    // that the destructor does not log a second close.
    Written(true, [](DataTextFile&) {});
    Written(false, [](DataTextFile&) {});
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Zapisyje plik TXT " + path, "Zamykam plik " + path,
                                                     "Zapisyje plik BIN " + path, "Zamykam plik " + path}));

    // An Open that fails leaves the object open for reading with nothing to read, so its Close logs too.
    const std::string missing = folder.File("missing.dat");
    const LogTail failed(g_filesLog);
    DataTextFile in;
    EXPECT_EQ(in.Open(missing.c_str()), -1);
    in.Close();
    // The second Close is silent: the three lines counted below are two from Open and one from the
    // first Close.
    in.Close();
    const std::vector<std::string> lines = failed.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "Zamykam plik " + missing);
}

// Paths in content files may name anything; only regular files within the size limit are read, and
// nothing blocks or reads before the check.
TEST_F(DataTextFileFixture, OnlyRegularFilesWithinTheLimitOpen)
{
    const std::string huge = folder.File("huge.dat");
    // Starts from a valid preamble and grows the copy to one byte over the limit, so its size is
    // the reason for the rejection and not its contents.
    Store(kBinaryPreamble);
    std::filesystem::copy_file(path, huge);
    std::filesystem::resize_file(huge, kMaxDataFileBytes + 1); // sparse: nothing is written
    std::vector<std::string> targets = aq_test::NonRegularFiles(folder.File("pipe"));
    targets.push_back(folder.Path().string());
    targets.push_back(huge);
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        DataTextFile in;
        EXPECT_EQ(in.Open(target.c_str()), -1);
        // The marker shows that a read after the refused Open neither stores a value nor finds a
        // record.
        int v = 7;
        in.ReadInt(&v, false, 1);
        EXPECT_EQ(v, 7);
        EXPECT_EQ(in.LastType(), -1);
    }
}

// Malformed files: what is declared never outruns what is there.
TEST_F(DataTextFileFixture, RecordsTheFileCannotHoldStoreAndAllocateNothing)
{
    // The counts are picked to upset size arithmetic: 65536 * 65536 is 2^32, which wraps to 0 in
    // 32 bits and would look like an empty record, and 0x7fffffff floats need far more bytes than
    // an int can count.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"binary count beyond the file", kBinaryPreamble + "\x16"s + Int32Bytes(0x7fffffff) + "\0\0\0\0"s},
        {"binary 2-D beyond the file",
         kBinaryPreamble + "\x17"s + Int32Bytes(65536) + Int32Bytes(65536) + "\0\0"s},
        {"binary dimensions cut off", kBinaryPreamble + "\x17\x01\x00"s},
        {"text count beyond the file", kTextPreamble + "#FLOAT_ARRAY_1D\t1000000\t  1.0  2.0"},
        {"text values missing at the end", kTextPreamble + "#FLOAT_ARRAY_2D 2 2 1.0 2.0 3.0"},
        {"text dimensions missing", kTextPreamble + "#FLOAT_ARRAY_2D 2"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Store(bytes);
        // Opens the file anew for each way of reading, into a caller's buffer, into an allocated
        // array and through ReadValue, because one failed read uses up the file.
        for (int attempt = 0; attempt < 3; ++attempt) {
            DataTextFile in;
            ASSERT_EQ(in.Open(path.c_str()), 0);
            float dest[4] = {9.0f, 9.0f, 9.0f, 9.0f};
            int n = 0;
            int m = 0;
            if (attempt == 0) {
                EXPECT_EQ(in.ReadFloat(dest, false, 4), dest);
            } else if (attempt == 1) {
                EXPECT_EQ(in.ReadFloat(nullptr, true, 0), nullptr);
            } else {
                EXPECT_FALSE(in.ReadValue(n, m));
            }
            EXPECT_EQ(in.LastType(), -1);
            EXPECT_EQ(in.LastElementCount(), 0);
            // Holds even for the 2 by 2 text record with three of its four values present: they
            // are not stored before the record is known to be complete.
            EXPECT_EQ(dest[0], 9.0f);
            EXPECT_EQ(in.ReadFloat(nullptr, true, 0), nullptr); // the rest of the file is used up
        }
    }
    // A string that declares 1000 bytes with three left. The buffer keeps its old text instead of
    // receiving a part.
    Store(kBinaryPreamble + "\x18"s + Int32Bytes(1000) + "abc");
    DataTextFile in;
    ASSERT_EQ(in.Open(path.c_str()), 0);
    char text[256] = "keep";
    EXPECT_STREQ(in.ReadString(text), "keep");
    EXPECT_EQ(in.LastType(), -1);
}

TEST_F(DataTextFileFixture, NegativeCountsAreEmptyRecords)
{
    // Negative dimensions count as zero and no value bytes follow them. Multiplying first would go
    // wrong for the second record, as -1 * -1 is 1 and would swallow the start of the int record
    // behind it.
    Store(kBinaryPreamble + "\x16"s + Int32Bytes(-5) + "\x17"s + Int32Bytes(-1) + Int32Bytes(-1) + "\x12"s +
          Int32Bytes(8));
    DataTextFile in;
    ASSERT_EQ(in.Open(path.c_str()), 0);
    float dest = 3.0f;
    // An empty record still yields an array, not null, so a caller can tell it from a failed read;
    // it has to be released like any other.
    float* empty = in.ReadFloat(&dest, true, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(in.LastN(), 0);
    delete[] empty;
    in.ReadFloat(&dest, false, 1);
    EXPECT_EQ(in.LastElementCount(), 0);
    EXPECT_EQ(dest, 3.0f);
    int next = 0;
    in.ReadInt(&next, false, 1);
    EXPECT_EQ(next, 8);

    Store(kTextPreamble + "#INT_ARRAY_1D\t-4\t#INT  8");
    ASSERT_EQ(in.Open(path.c_str()), 0);
    in.ReadInt(&next, false, 1);
    EXPECT_EQ(in.LastElementCount(), 0);
    // Cleared because it still holds the 8 from the binary file, which would hide a read that
    // stored nothing.
    next = 0;
    in.ReadInt(&next, false, 1);
    EXPECT_EQ(next, 8);
}

TEST_F(DataTextFileFixture, StringsAreCutAt255Characters)
{
    const std::string longText(300, 'a');
    for (const bool text : {true, false}) {
        const std::string file = Written(text, [&](DataTextFile& out) { out.WriteString(longText.c_str()); });
        // The cut is made on writing: the file itself has no run of 256.
        EXPECT_EQ(file.find(std::string(256, 'a')), std::string::npos);
        DataTextFile in;
        ASSERT_EQ(in.Open(path.c_str()), 0);
        char buffer[256];
        in.ReadString(buffer);
        EXPECT_EQ(std::string(buffer), std::string(255, 'a'));
    }
    // Over-long tokens and binary strings from outside are cut the same way, and a small buffer is respected.
    Store(kTextPreamble + "#STRING \"" + longText + "\" #IDENTYFIKATOR " + longText + " #" + longText +
          " #STRING \"abcdef\"");
    DataTextFile in;
    ASSERT_EQ(in.Open(path.c_str()), 0);
    char buffer[256];
    EXPECT_EQ(std::string(in.ReadString(buffer)), std::string(255, 'a'));
    EXPECT_EQ(std::string(in.ReadString(buffer)), std::string(255, 'a'));
    in.SkipTag();
    EXPECT_EQ(in.LastType(), -1);
    // Room for three characters and the terminator, so "abcdef" comes back as "abc".
    char small[4] = "xyz";
    EXPECT_STREQ(in.ReadString(small, 4), "abc");

    // A negative length is read as an empty string and takes no bytes. The second string declares
    // six bytes but ends at its inner zero, and its space turns into an underscore, which gives
    // "a_b".
    Store(kBinaryPreamble + "\x18"s + Int32Bytes(-3) + "\x18"s + Int32Bytes(6) + "a b\0zz"s);
    ASSERT_EQ(in.Open(path.c_str()), 0);
    strcpy(buffer, "x");
    EXPECT_STREQ(in.ReadString(buffer), "");
    EXPECT_EQ(in.LastType(), 25);
    EXPECT_STREQ(in.ReadString(buffer), "a_b");
}

TEST_F(DataTextFileFixture, WhiteSpaceInTextStringsBecomesUnderscores)
{
    // Every white-space character is replaced singly, so the \r\n pair leaves two underscores.
    Written(true, [](DataTextFile& out) { out.WriteString("a b\tc\r\nd"); });
    DataTextFile in;
    ASSERT_EQ(in.Open(path.c_str()), 0);
    char buffer[256];
    EXPECT_STREQ(in.ReadString(buffer), "a_b_c__d");
    // The binary file keeps the spaces; its reader turns them into underscores.
    EXPECT_NE(Written(false, [](DataTextFile& out) { out.WriteString("a b"); }).find("a b"),
              std::string::npos);
}

// An identifier is an unquoted token in the text form, so an empty one (from a binary file being converted)
// must not let the next record's tag stand in for its text.
TEST_F(DataTextFileFixture, AnEmptyIdentifierKeepsTheRecordsAfterItInStep)
{
    for (const bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        Written(text, [](DataTextFile& out) {
            const int five = 5;
            out.WriteIdentifier("");
            // Serves as the check on position: it reads back as 5 only if the empty identifier
            // used up exactly its own record.
            out.WriteInt(&five);
        });
        DataTextFile in;
        ASSERT_EQ(in.Open(path.c_str()), 0);
        char buffer[256] = "x";
        EXPECT_STREQ(in.ReadString(buffer), "");
        int v = 0;
        in.ReadInt(&v, false, 1);
        EXPECT_EQ(v, 5);
        EXPECT_EQ(in.LastType(), kTypeInt + 1);
    }
}

TEST_F(DataTextFileFixture, ANumericRecordReadAsAStringGivesItsBytes)
{
    // The codes of 'H', 'i' and '!'. In text each number becomes one character. In binary the
    // three bytes taken are 48 00 00, the start of the first int, so the string ends after "H".
    const int codes[3] = {72, 105, 33};
    for (const bool text : {true, false}) {
        Written(text, [&](DataTextFile& out) { out.WriteInt(codes, 3); });
        DataTextFile in;
        ASSERT_EQ(in.Open(path.c_str()), 0);
        char buffer[256];
        in.ReadString(buffer);
        // The binary form consumes one byte per value, as the operation, not the tag, decides.
        EXPECT_STREQ(buffer, text ? "Hi!" : "H\0"s.c_str());
    }
}

TEST_F(DataTextFileFixture, NothingHappensWithoutAnOpenFile)
{
    DataTextFile file;
    const int v = 1;
    // Without an open file a write does nothing, and the read below hands back the caller's
    // pointer with its value intact.
    file.WriteInt(&v);
    int dest = 7;
    EXPECT_EQ(file.ReadInt(&dest, false, 1), &dest);
    EXPECT_EQ(dest, 7);
    EXPECT_EQ(file.LastType(), -1);
    file.Close();
    ASSERT_EQ(file.Open(path.c_str(), true, true), 0);
    file.ReadInt(&dest, false, 1); // open for writing: nothing to read
    EXPECT_EQ(file.LastType(), -1);
}

} // namespace

namespace {

// Every one of the 28 record types, written with WriteRecord and read with ReadRecord, in both forms.
TEST_P(DataTextFileTest, EveryRecordTypeRoundTripsWithItsShape)
{
    // Sixteen raw bytes that the types other than float view at their own width. The widest use is
    // two 4-byte values, so 8 bytes would do; the first two are 1 and 0, which are valid bools.
    const unsigned char raw[16] = {1,    0,    200,  7,    0xfb, 0x41, 0xff, 0xff,
                                   0x02, 0x01, 0x00, 0x28, 0x6b, 0xee, 0,    0};
    const float floats[4] = {-0.25f, 1.5e6f, 3.0f, 0.125f};
    // Floats need values of their own: the raw bytes taken as a float give a tiny number that six
    // decimals would print as zero.
    const auto valuesOf = [&](int code) -> const void* {
        return ElementTypeOf(code) == kTypeFloat ? static_cast<const void*>(floats) : raw;
    };
    {
        DataTextFile out;
        ASSERT_EQ(out.Open(path.c_str(), true, Text()), 0);
        for (int code = 0; code < kTypeString; ++code) {
            // A scalar, a 1-D record of one value and a 2-D record of 2 x 1: shapes the n/m rule never picks.
            out.WriteRecord(code, valuesOf(code), code % 3 == 2 ? 2 : 1, 1);
        }
        out.WriteRecord(kTypeString, "two words", 0, 0);
        out.WriteRecord(kTypeString, "", 0, 0);
        out.WriteRecord(kTypeIdentifier, "oM3_", 0, 0);
        out.WriteRecord(kTypeBegin, nullptr, 0, 0);
        out.WriteRecord(kTypeEnd, nullptr, 0, 0);
        out.WriteRecord(99, nullptr, 0, 0); // not a type: nothing written
    }
    DataTextFile in;
    ASSERT_EQ(in.Open(path.c_str()), 0);
    for (int code = 0; code < kTypeString; ++code) {
        SCOPED_TRACE(FindDataType(code)->tag);
        int type = -1;
        int n = 0;
        int m = 0;
        DataValuePtr value = in.ReadRecord(type, n, m);
        ASSERT_TRUE(value);
        // ReadRecord reports the plain code, unlike LastType, which adds one. The result can
        // therefore go straight back into WriteRecord.
        EXPECT_EQ(type, code);
        EXPECT_EQ(n, code % 3 == 2 ? 2 : 1);
        EXPECT_EQ(m, 1);
        // The byte count needs n alone because m is 1 for every record here.
        const auto bytes = static_cast<std::size_t>(n * FindDataType(code)->elementWidth);
        EXPECT_EQ(std::memcmp(value.get(), valuesOf(code), bytes), 0);
    }
    int type = -1;
    int n = 0;
    int m = 0;
    const char* texts[3] = {"two_words", "", "oM3_"};
    for (const char* text : texts) {
        DataValuePtr value = in.ReadRecord(type, n, m);
        ASSERT_TRUE(value);
        EXPECT_STREQ(static_cast<const char*>(value.get()), text);
    }
    EXPECT_EQ(type, kTypeIdentifier);
    // Block marks have no value, so the returned pointer is empty although the record was read;
    // the type tells which mark it was.
    EXPECT_FALSE(in.ReadRecord(type, n, m));
    EXPECT_EQ(type, kTypeBegin);
    EXPECT_FALSE(in.ReadRecord(type, n, m));
    EXPECT_EQ(type, kTypeEnd);
    // Also shows that the write with type 99 left nothing behind END.
    EXPECT_TRUE(in.AtEnd());
    // The empty string: in binary a length of 1 and no bytes; in text two double quotes.
    const std::string file = TempFolder::Read(path);
    // In the binary pattern 0x19 is the code of the identifier record that follows. It stands
    // directly after the length, so no terminator lies between them.
    EXPECT_NE(file.find(Text() ? "#STRING  \"\"\r\n"s : "\x18\x01\0\0\0\x19"s), std::string::npos);
}

} // namespace
