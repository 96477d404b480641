// TypedTextFile and DataFileBase: the exact ORVT layout, round trips of every record type, the scanner's
// tolerance of comments and signs, and every error with its OrvFile.tra line.
#include "datafile/TypedTextFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "LogTail.h"
#include "TempFolder.h"
#include "datafile/DataFilePath.h"
#include "datafile/DataTextFile.h"

namespace {

using namespace std::string_literals;

// The start of a file written by TypedTextFile: the magic word, then two version records with
// their comments. Lines end in two carriage returns and a line feed, which the layout tests
// compare byte for byte.
const std::string kHeader =
    "ORVT\r\r\n#FLOAT\t1.000000\t{ Wersja pliku } \r\r\n#FLOAT\t1.000000\t{ Wersja danuch } \r\r\n";

// Shared set-up for the tests on real files. Written runs the writer and returns the bytes, Store
// prepares input for the reader, and Error builds the log line expected for this path.
class TypedTextFileTest : public ::testing::Test {
protected:
    template <typename Write> std::string Written(Write write)
    {
        // Mode 2 opens for writing; elsewhere 1 reads and 3 does both. Close is checked here
        // because, unlike that of DataTextFile, it returns a result code.
        TypedTextFile out;
        EXPECT_EQ(out.Open(path.c_str(), 2), 0);
        write(out);
        EXPECT_EQ(out.Close(), 0);
        return TempFolder::Read(path);
    }
    // Adds the header, without which Open fails before it reaches the body.
    void Store(const std::string& body) { TempFolder::Write(path, kHeader + body); }
    // The log names the path, the magic word and a detail text, in this order. The position is -1
    // in each line these tests expect.
    std::string Error(const std::string& text, const std::string& param) const
    {
        return "ERROR: " + text + " (" + path + ": ORVT code param " + param + ") position -1";
    }
    TempFolder folder;
    std::string path = folder.File("mp3.cfg");
};

TEST_F(TypedTextFileTest, WritesTheExactLayout)
{
    std::vector<float> floats(25, 0.5f);
    std::vector<int> ints(25, 7);
    const bool yes = true;
    const int grid[4] = {1, 2, 3, 4};
    // The calls cover both sides of each layout choice: with and without a comment, inside and
    // outside a block, wrapped and short, empty and filled.
    const std::string file = Written([&](TypedTextFile& out) {
        out.WriteBool(&yes, 1, 1, "random");
        out.WriteBegin("block");
        out.WriteFloat(floats.data(), 25);
        out.WriteInt(ints.data(), 25, 1);
        out.WriteInt(grid, 2, 2, "grid");
        out.WriteString("a song.mp3");
        out.WriteEnd();
        out.WriteEnd(); // not below zero
        // A count of zero still writes the tag, the count and one line holding just a tab.
        out.WriteInt(ints.data(), 0);
        out.WriteInt(grid, 1, 3);
    });
    // Every value is followed by a tab, the last one included, so a line of values ends in a tab
    // before its line break.
    const auto values = [](const std::string& v, int count) {
        std::string s;
        for (int i = 0; i < count; ++i) {
            s += v + "\t";
        }
        return s;
    };
    // Value lines are indented one tab deeper than their tag. The 25 floats break after 10 and
    // then after 11 more, leaving 4, while the 25 ints break after 20 and leave 5. Both END marks
    // stand at the margin, since the second finds the depth already at zero.
    const std::string expected =
        kHeader + "#BOOL\tTAK\t{ random } \r\r\n" + "#BEGIN\t\t{ block } \r\r\n" +
        "\t#FLOAT_ARRAY_1D\t\t25\t\r\r\n\t\t" + values("0.500000", 10) + "\r\r\n\t\t" +
        values("0.500000", 11) + "\r\r\n\t\t" + values("0.500000", 4) + "\r\r\n" +
        "\t#INT_ARRAY_1D\t\t25\t\r\r\n\t\t" + values("7", 20) + "\r\r\n\t\t" + values("7", 5) + "\r\r\n" +
        "\t#INT_ARRAY_2D\t2\t2\t\t{ grid } \r\r\n\t\t1\t2\t\r\r\n\t\t3\t4\t\r\r\n" +
        "\t#STRING\t\"a song.mp3\"\t\r\r\n" + "#END\t\t\r\r\n#END\t\t\r\r\n" +
        "#INT_ARRAY_1D\t\t0\t\r\r\n\t\r\r\n" + "#INT_ARRAY_2D\t1\t3\t\r\r\n\t1\t2\t3\t\r\r\n";
    EXPECT_EQ(file, expected);
}

TEST_F(TypedTextFileTest, EveryRecordTypeRoundTripsThroughWriteTypedAndReadAny)
{
    const bool bools[2] = {true, false};
    const BYTE bytes[2] = {200, 7};
    const signed char chars[2] = {-5, 65};
    const WORD words[2] = {65535, 258};
    const short shorts[2] = {-2, 300}; // the sign is written but not read back
    const DWORD dwords[2] = {4000000000u, 1};
    const int ints[2] = {-7, 12};
    const float floats[2] = {-0.25f, 1500000.0f};
    // Indexed by code / 3, the element type, while code % 3 gives the shape. Code 20 is thus the
    // ints array as a 2-D record of 1 by 2.
    const void* arrays[8] = {bools, bytes, chars, words, shorts, dwords, ints, floats};
    const int widths[8] = {1, 1, 1, 2, 2, 4, 4, 4};
    // What the reader gives back: magnitudes, since a minus sign is skipped.
    const signed char charsBack[2] = {5, 65};
    const short shortsBack[2] = {2, 300};
    const int intsBack[2] = {7, 12};
    const float floatsBack[2] = {0.25f, 1500000.0f};
    // Differs from the written arrays for the signed types: chars, shorts, ints and floats come
    // back without their minus sign.
    const void* expected[8] = {bools, bytes, charsBack, words, shortsBack, dwords, intsBack, floatsBack};

    Written([&](TypedTextFile& out) {
        for (int code = 0; code < 24; ++code) {
            const int shape = code % 3;
            EXPECT_EQ(out.WriteTyped(code, arrays[code / 3],
                                     shape == 0   ? 1
                                     : shape == 1 ? 2
                                                  : 1,
                                     shape == 2 ? 2 : 1, "c"),
                      0);
        }
        // Both the string with a space and the comment with braces of its own must leave the
        // reader able to find the identifier record behind them.
        out.WriteTyped(kTypeString, "with spaces", 1, 1, "{not a comment inside}");
        out.WriteTyped(kTypeIdentifier, "", 1, 1, nullptr);
        out.WriteTyped(kTypeBegin, nullptr, 1, 1, nullptr);
        out.WriteTyped(kTypeEnd, nullptr, 1, 1, "end");
    });
    TypedTextFile in;
    ASSERT_EQ(in.Open(path.c_str(), 1), 0);
    for (int code = 0; code < 24; ++code) {
        SCOPED_TRACE(FindDataType(code)->tag);
        int type = -1;
        int n = 0;
        int m = 0;
        DataValuePtr value = in.ReadAny(type, n, m);
        ASSERT_TRUE(value);
        // ReadAny and LastType of this class give the plain code, without the one that
        // DataTextFile adds in LastType.
        EXPECT_EQ(type, code);
        const int count = code % 3 == 0 ? 1 : 2;
        EXPECT_EQ(n * m, count);
        const auto w = static_cast<std::size_t>(widths[code / 3]);
        EXPECT_EQ(std::memcmp(value.get(), expected[code / 3], w * static_cast<std::size_t>(count)), 0);
    }
    int type = -1;
    int n = 0;
    int m = 0;
    DataValuePtr text = in.ReadAny(type, n, m);
    ASSERT_TRUE(text);
    EXPECT_STREQ(static_cast<const char*>(text.get()), "with spaces");
    text = in.ReadAny(type, n, m);
    EXPECT_EQ(type, kTypeIdentifier);
    EXPECT_STREQ(static_cast<const char*>(text.get()), "");
    EXPECT_FALSE(in.ReadAny(type, n, m));
    EXPECT_EQ(type, kTypeBegin);
    // Takes the END that closes the block and returns 0; with another record in its place it would
    // report a wrong type.
    EXPECT_EQ(in.ReadEnd(), 0);
    EXPECT_FALSE(in.ReadAny(type, n, m));
    // At the end of the file the type itself carries the error code, so a loop over ReadAny can
    // stop on it. The empty pointer alone would not do, as a block mark returns one too.
    EXPECT_EQ(type, DataFileBase::kEndOfFile);
}

TEST_F(TypedTextFileTest, TheScannerSkipsCommentsSignsAndLayout)
{
    // Comments stand between tag and value, between values and before a string. Quotes inside a
    // comment do not start a string, and braces inside quotes do not start a comment.
    Store("#INT { a comment } -3 #INT_ARRAY_1D 3 {n} 1 { inside } 2\n3 #BOOL TAK #BOOL NIE #BOOL Tek "
          "#STRING {\"no\"} \"x { y } z\" #FLOAT -2.5e3 #DWORD 4294967295");
    TypedTextFile in;
    ASSERT_EQ(in.Open(path.c_str(), 1), 0);
    int v = 0;
    EXPECT_EQ(in.ReadInt(&v, 1), &v);
    // The minus sign is passed over like layout, so "-3" reads as 3.
    EXPECT_EQ(v, 3);
    int list[3] = {};
    in.ReadInt(list, 3);
    EXPECT_EQ(in.N(), 3);
    EXPECT_EQ(list[2], 3);
    // Each flag starts as the opposite of its expected value. "Tek" is neither of the two words
    // and gives false.
    bool flags[3] = {false, true, true};
    in.ReadBool(flags, 1);
    in.ReadBool(flags + 1, 1);
    in.ReadBool(flags + 2, 1);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    EXPECT_FALSE(flags[2]);
    char text[256];
    EXPECT_STREQ(in.ReadString(text), "x { y } z");
    float f = 0.0f;
    in.ReadFloat(&f, 1);
    EXPECT_EQ(f, 2.5f); // digits and dots only: "e3" is left behind, and the next tag search skips it
    DWORD d = 0;
    in.ReadDword(&d, 1);
    // The largest 32-bit unsigned value, which a conversion through a signed int could not hold.
    EXPECT_EQ(d, 4294967295u);
}

TEST_F(TypedTextFileTest, CRLFAndLFFilesReadAlike)
{
    // The third ending is the one the writer produces itself. The reader treats all three as
    // layout between tokens.
    for (const char* end : {"\r\n", "\n", "\r\r\n"}) {
        TempFolder::Write(path, "ORVT"s + end + "#FLOAT\t2.0\t" + end + "#FLOAT\t3.0" + end + "#BOOL\tNIE" +
                                    end + "#INT\t1" + end + "#STRING\t\"a b\"" + end);
        TypedTextFile in;
        ASSERT_EQ(in.Open(path.c_str(), 1), 0);
        // The first float after the magic word is the file version and the second the data
        // version; distinct values show that they are not exchanged.
        EXPECT_EQ(in.FileVersion(), 2.0f);
        EXPECT_EQ(in.DataVersion(), 3.0f);
        bool random = true;
        int count = 0;
        char name[256];
        in.ReadBool(&random, 1);
        in.ReadInt(&count, 1);
        in.ReadString(name);
        EXPECT_FALSE(random);
        EXPECT_EQ(count, 1);
        EXPECT_STREQ(name, "a b");
    }
}

TEST_F(TypedTextFileTest, WrongTypesReportTheirErrorLines)
{
    // Each failed read uses up the tag it met, and the next search passes over the values left
    // behind. The six calls below therefore meet FLOAT, BEGIN, INT, NOPE, INT_ARRAY_1D and BYTE in
    // turn.
    Store("#FLOAT 1.5 #BEGIN #INT 4 #NOPE #INT_ARRAY_1D 2 1 2 #BYTE 1");
    TypedTextFile in;
    ASSERT_EQ(in.Open(path.c_str(), 1), 0);
    // Made after Open, so the opening message is not among the lines compared.
    const LogTail log(g_orvFileLog);
    int v = 9;
    EXPECT_EQ(in.ReadInt(&v, 1), nullptr);
    EXPECT_EQ(in.LastError(), DataFileBase::kWrongType);
    // After a type mismatch LastType tells what was found instead, so a caller can see which
    // record stood there.
    EXPECT_EQ(in.LastType(), kTypeFloat);
    EXPECT_EQ(in.ReadEnd(), DataFileBase::kWrongType);
    char text[256];
    EXPECT_EQ(in.ReadString(text), nullptr);
    EXPECT_EQ(in.ReadInt(&v, 1), nullptr);
    EXPECT_EQ(in.LastError(), DataFileBase::kUnknownType);
    int n = 0;
    int m = 0;
    EXPECT_FALSE(in.ReadArray2D(n, m));
    EXPECT_FALSE(in.ReadArray1D(n));
    EXPECT_EQ(in.LastType(), kTypeByte);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               Error("Bad data type.", "Powinien byc INT... jest #FLOAT"),
                               Error("Bad data type.", "Powinien byc END... jest #BEGIN"),
                               Error("Bad data type.", "Powinien byc STRING... jest #INT"),
                               Error("Invalide data type.", "#NOPE"),
                               Error("Bad data type.", "Powinien byc ...ARRAY_2D jest #INT_ARRAY_1D"),
                               Error("Bad data type.", "Powinien byc ...ARRAY_1D jest #BYTE"),
                           }));
    EXPECT_EQ(v, 9);
}

TEST_F(TypedTextFileTest, OpenAndCloseFailures)
{
    const LogTail log(g_orvFileLog);
    TypedTextFile file;
    EXPECT_EQ(file.Close(), DataFileBase::kNotOpen);
    const std::string missing = folder.File("missing.cfg");
    EXPECT_EQ(file.Open(missing.c_str(), 1), DataFileBase::kCannotOpen);
    // Four letters that differ from the magic word in the last one. The following Open works on
    // the same object without a Close in between.
    TempFolder::Write(path, "ORVX\r\r\n");
    EXPECT_EQ(file.Open(path.c_str(), 1), DataFileBase::kBadFormat);
    // The second version record is absent, so Open reports the end of the file. The file stays
    // open after this failure, and Close below succeeds with 0.
    TempFolder::Write(path, "ORVT\r\r\n#FLOAT 1.0");
    EXPECT_EQ(file.Open(path.c_str(), 1), DataFileBase::kEndOfFile);
    EXPECT_EQ(file.Close(), 0);
    // A successful Close adds no line, so the list ends with the error. The opening message shows
    // the word read last: ORVX from the failed attempt appears in the next message, until the new
    // file's own word replaces it.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "ERROR: Flie NOT open. (: ORVT ) position -1",
                               "Msg : Otwierami plik do odczytu (" + missing + " ORVT)",
                               "ERROR: Can't open file.(System error code 2) (" + missing +
                                   ": ORVT code param 290) position -1",
                               "Msg : Otwierami plik do odczytu (" + path + " ORVT)",
                               // The magic is read over the kind name: the file is named by its own.
                               "ERROR: Invalide file format. (" + path + ": ORVX ) position -1",
                               "Msg : Otwierami plik do odczytu (" + path + " ORVX)",
                               "ERROR: End of file. (" + path + ": ORVT ) position -1",
                           }));
}

TEST_F(TypedTextFileTest, WritingStartsAFreshFile)
{
    // Longer than the header, so old contents left by an Open without truncation would show behind
    // it.
    TempFolder::Write(path, std::string(5000, 'x'));
    const std::string file = Written([](TypedTextFile&) {});
    EXPECT_EQ(file, kHeader);
}

TEST_F(TypedTextFileTest, ReadsNeverPassTheDestinationOrTheFile)
{
    // The first record declares five values and the caller has room for two; the other three are
    // skipped, so the int 6 is still found.
    Store("#INT_ARRAY_1D 5 1 2 3 4 5 #INT 6 #FLOAT_ARRAY_2D 99999 99999 1.0 #STRING \"" +
          std::string(300, 'q') + "\" #STRING \"open");
    TypedTextFile in;
    ASSERT_EQ(in.Open(path.c_str(), 1), 0);
    // The third slot lies outside the capacity of 2 and must keep its -1.
    int two[3] = {0, 0, -1};
    in.ReadInt(two, 2);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(two[2], -1);
    int six = 0;
    in.ReadInt(&six, 1);
    EXPECT_EQ(six, 6);
    int n = 0;
    int m = 0;
    EXPECT_FALSE(in.ReadArray2D(n, m)); // declared 10^10 values, the file holds a few bytes
    EXPECT_EQ(in.LastError(), DataFileBase::kEndOfFile);
    TypedTextFile again;
    Store("#FLOAT_ARRAY_2D 3 3 1.0 2.0 #STRING \"" + std::string(300, 'q') + "\" #STRING \"open");
    ASSERT_EQ(again.Open(path.c_str(), 1), 0);
    float grid[9] = {};
    EXPECT_EQ(again.ReadFloat(grid, 9),
              nullptr); // the "#STRING" between has no digits; the quotes' q neither
    char text[256] = "keep";
    Store("#STRING \"" + std::string(300, 'q') + "\" #STRING \"open");
    ASSERT_EQ(again.Open(path.c_str(), 1), 0);
    // The characters beyond 255 are consumed up to the closing quote, which lets the next read
    // reach the last record.
    EXPECT_EQ(std::string(again.ReadString(text)), std::string(255, 'q'));
    strcpy(text, "keep");
    // The last string has no closing quote. Its text is not handed out, and the buffer keeps what
    // it held.
    EXPECT_EQ(again.ReadString(text), nullptr);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(again.LastError(), DataFileBase::kEndOfFile);
}

TEST_F(TypedTextFileTest, WritesNeedAFileAndAKnownType)
{
    const LogTail log(g_orvFileLog);
    TypedTextFile file;
    const int v = 1;
    EXPECT_EQ(file.WriteInt(&v), DataFileBase::kNotOpen);
    ASSERT_EQ(file.Open(path.c_str(), 2), 0);
    EXPECT_EQ(file.WriteTyped(99, &v, 1, 1, nullptr), DataFileBase::kUnknownType);
    EXPECT_EQ(file.WriteReserved(), DataFileBase::kNotImplemented);
    // The quote is the 301st character, so the cut at 255 removes it and the one quote after the
    // text is the closing one.
    const std::string text = std::string(300, 'z') + "\"";
    EXPECT_EQ(file.WriteString(text.c_str()), 0);
    file.Close();
    const std::vector<std::string> lines = log.Lines();
    // The refused write, the opening message and the two failures that follow make four. Writing
    // the string and closing the file log nothing.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "ERROR: Flie NOT open. (: ORVT ) position -1");
    EXPECT_EQ(lines[2], Error("Invalide data type.", "Type ID 99"));
    EXPECT_EQ(lines[3], Error("Funkcja nie nadpisana w tyej kalsie.", "line 1865"));
    // Cut to 255 characters, so the closing quote is never lost.
    EXPECT_NE(TempFolder::Read(path).find("\"" + std::string(255, 'z') + "\"\t"), std::string::npos);
}

TEST_F(TypedTextFileTest, DeepNestingStopsIndentingAt255Tabs)
{
    const std::string file = Written([](TypedTextFile& out) {
        for (int i = 0; i < 300; ++i) {
            out.WriteBegin();
        }
        const int v = 1;
        out.WriteInt(&v);
        // The depth is counted in full while the tabs stop at 255, so 300 END records are needed
        // to return to the margin.
        EXPECT_EQ(out.Indentation(), 300);
    });
    EXPECT_NE(file.find("\n" + std::string(255, '\t') + "#INT\t1"), std::string::npos);
    EXPECT_EQ(file.find(std::string(256, '\t')), std::string::npos);
}

// The base class alone: error texts, line forms and the defaults that a subclass did not override.
TEST(DataFileBaseTest, ErrorTextsMessagesAndDefaults)
{
    DataFileBase base;
    EXPECT_STREQ(base.ErrorText(-3), "Invalide file format.");
    EXPECT_STREQ(base.ErrorText(-9), "Flie NOT open.");
    // Codes without a text of their own, zero and positive ones included, share one fallback.
    for (const int code : {0, -10, 7}) {
        EXPECT_STREQ(base.ErrorText(code), "Invalide error.");
    }
    const LogTail log(g_orvFileLog);
    // Error returns the code it was given, so a method can log a failure and return it in one
    // statement.
    EXPECT_EQ(base.Error(-6), -6);
    // The text works like a printf format: "x%dy" with 5 is logged as x5y.
    EXPECT_EQ(base.Error(-8, "x%dy", 5), -8);
    EXPECT_EQ(base.LastError(), -8);
    // The extra text "a" does not appear in the log for this message, while the one for writing
    // appends its formatted text.
    base.Message(DataFileBase::kOpeningToRead, "a");
    base.Message(DataFileBase::kOpeningToWrite, "%s", "extra");
    base.Message(DataFileBase::kClosing);
    // The base Open and ReadInt log a not-overridden error, the first returning its code and the
    // second null. ReadReserved returns 0 and adds no line to the list below.
    EXPECT_EQ(base.Open("x", 1), DataFileBase::kNotImplemented);
    int v = 0;
    EXPECT_EQ(base.ReadInt(&v, 1), nullptr);
    EXPECT_EQ(base.ReadReserved(), 0);
    EXPECT_EQ(log.Lines(),
              (std::vector<std::string>{
                  "ERROR: End of file. (: NULL ) position -1",
                  "ERROR: Bad data type. (: NULL code param x5y) position -1",
                  "Msg : Otwierami plik do odczytu ( NULL)",
                  "Msg : Otwierami plik do zapisu ( NULL) extra",
                  "Msg : Zamykam plik ( NULL)",
                  "ERROR: Funkcja nie nadpisana w tyej kalsie. (: NULL code param line 36) position -1",
                  "ERROR: Funkcja nie nadpisana w tyej kalsie. (: NULL code param line 45) position -1",
              }));
}

} // namespace

namespace {

// A record of many rows without values, as a file may declare, is written back in a few bytes.
TEST(EmptyRowsTest, RowsWithoutValuesAreNotWrittenAsLines)
{
    TempFolder folder;
    const std::string orvt = folder.File("rows.cfg");
    const std::string data = folder.File("rows.dat");
    {
        TypedTextFile out;
        ASSERT_EQ(out.Open(orvt.c_str(), 2), 0);
        // With m = 0 there are no values, so the data pointer may be null. Ending a line for each
        // of the 999999999 rows would produce a file of about 3 GB.
        EXPECT_EQ(out.WriteTyped(kTypeWord + 2, nullptr, 999999999, 0, nullptr), 0);
        DataTextFile text;
        ASSERT_EQ(text.Open(data.c_str(), true, true), 0);
        text.WriteRecord(kTypeFloat + 2, nullptr, 999999999, 0);
    }
    // Skips the header to compare the record alone: the tag line with both dimensions and nothing
    // below it.
    EXPECT_EQ(TempFolder::Read(orvt).substr(kHeader.size()), "#WORD_ARRAY_2D\t999999999\t0\t\r\r\n");
    EXPECT_EQ(TempFolder::Read(data), "TXT\r\nORV_DATA_TEXT_FILE_v20\r\n#FLOAT_ARRAY_2D\t999999999\t0\r\n");
    TypedTextFile in;
    ASSERT_EQ(in.Open(orvt.c_str(), 1), 0);
    int n = 0;
    int m = 0;
    // A record without values still returns a pointer, and n and m keep the declared shape, so it
    // can be told from a failed read.
    EXPECT_TRUE(in.ReadArray2D(n, m));
    EXPECT_EQ(n, 999999999);
    EXPECT_EQ(m, 0);
}

} // namespace

namespace {

TEST_F(TypedTextFileTest, ReadingAndWritingAtOnceAppendsWhatIsWritten)
{
    Store("#INT\t5\t\r\r\n");
    TypedTextFile file;
    // Mode 3 keeps the existing contents, reads from the start and puts new records behind the old
    // ones; the header is not written again.
    ASSERT_EQ(file.Open(path.c_str(), 3), 0);
    int v = 0;
    file.ReadInt(&v, 1);
    EXPECT_EQ(v, 5);
    const int six = 6;
    EXPECT_EQ(file.WriteInt(&six), 0);
    file.Close();
    EXPECT_EQ(TempFolder::Read(path), kHeader + "#INT\t5\t\r\r\n#INT\t6\t\r\r\n");
}

// A resolver that places a path inside a fixed temporary folder. It ignores its bool argument, so
// reading and writing resolve to the same file.
std::string ResolveIntoFolder(const char* path, bool)
{
    return (std::filesystem::temp_directory_path() / "aq_datafile_resolved" / path).string();
}

// Both classes open through the process-wide resolver; log lines keep the caller's path.
TEST(DataFilePathTest, OpensGoThroughTheResolver)
{
    // "data\\scene.akw" is one name on Linux and a file in data/ on Windows: the folder serves both.
    std::filesystem::create_directories(std::filesystem::temp_directory_path() / "aq_datafile_resolved" /
                                        "data");
    // Applies to the whole process, so it must be taken back before the test ends, or later tests
    // would open their files in this folder.
    SetDataFilePathResolver(&ResolveIntoFolder);
    {
        DataTextFile out;
        ASSERT_EQ(out.Open("data\\scene.akw", true, true), 0);
        const int v = 3;
        out.WriteInt(&v);
    }
    // Made after the writer is gone, so the first line it returns belongs to the read below.
    const LogTail log(g_filesLog);
    DataTextFile in;
    EXPECT_EQ(in.Open("data\\scene.akw"), 0);
    int v = 0;
    in.ReadInt(&v, false, 1);
    EXPECT_EQ(v, 3);
    TypedTextFile orvt;
    EXPECT_EQ(orvt.Open("mp3.cfg", 2), 0);
    orvt.Close();
    SetDataFilePathResolver(nullptr);
    EXPECT_EQ(log.Lines().front(), "Otwieram plik data\\scene.akw");
    // Calls the function directly to learn the real location, since the file system knows nothing
    // of the resolver.
    EXPECT_TRUE(std::filesystem::exists(ResolveIntoFolder("mp3.cfg", true)));
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "aq_datafile_resolved");
}

} // namespace
